// The subcommands' command lines, read one way: arguments in place, flags with values, whole
// and real numbers read entire and held to their ranges, `--help` on every command (its usage
// on standard output, exit 0), and every usage error as one line on standard error, exit 2.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qt {

// Reads all of `text` as a whole number (an optional '-' and decimal digits, nothing else).
bool ReadWhole(std::string_view text, long long& out);
// Reads all of `text` as a finite decimal number.
bool ReadReal(std::string_view text, double& out);
// `text` in single quotes with bytes that are not printable ASCII written as \xNN, so that an
// echoed argument keeps a message on one line.
std::string Quoted(std::string_view text);

class CommandLine {
 public:
  // Returns an empty string when it took the value, else why the value is refused.
  using Parse = std::function<std::string(const std::string& value)>;

  // `command` as typed after "quarterturn"; `summary` says in a line what it does.
  CommandLine(std::string command, std::string summary);

  // Arguments that are not flags, in their order.
  CommandLine& Argument(const char* name, std::string& out, const char* help);
  CommandLine& OptionalArgument(const char* name, std::string& out, const char* help);

  CommandLine& Switch(const char* flag, bool& out, const char* help);
  CommandLine& Text(const char* flag, const char* value, std::string& out, const char* help);
  CommandLine& Whole(const char* flag, const char* value, long long& out, long long min,
                     long long max, const char* help);
  CommandLine& Whole(const char* flag, const char* value, int& out, int min, int max,
                     const char* help);
  CommandLine& Real(const char* flag, const char* value, double& out, double min, double max,
                    const char* help);
  // Any other kind of value; `parse` runs for each time the flag is given.
  CommandLine& Value(const char* flag, const char* value, Parse parse, const char* help);

  // Reads argv[1] .. argv[argc - 1]. True: run the command. False: it is done, with `status`
  // the exit status (0 after --help, 2 after a usage error, which has been printed).
  bool Read(int argc, char** argv, int& status) const;
  // A usage error found after reading (values that do not go together): prints it, returns 2.
  int Fail(const std::string& message) const;
  // The usage text that --help prints.
  std::string Usage() const;

 private:
  struct Option {
    std::string flag;   // "--stage"; empty for an argument
    std::string value;  // "N"; empty for a switch
    std::string help;
    Parse parse;
    bool required = false;  // arguments only
  };
  const Option* FindFlag(std::string_view flag) const;

  std::string command_;
  std::string summary_;
  std::vector<Option> arguments_;
  std::vector<Option> flags_;
};

}  // namespace qt
