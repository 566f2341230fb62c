// Debug and error logs. Lines go to every registered sink; tools and tests capture them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qt {

enum class LogLevel { Debug, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void LogDebug(std::string_view line);
void LogError(std::string_view line);

// Adds a sink; returns an id for RemoveLogSink.
int AddLogSink(LogSink sink);
void RemoveLogSink(int id);

// Debug lines are dropped while one of these lives (error lines still go out): for work that
// repeats what was logged once already, as the undo's replay of moves the player made.
class DebugLogHold {
 public:
  DebugLogHold();
  ~DebugLogHold();
  DebugLogHold(const DebugLogHold&) = delete;
  DebugLogHold& operator=(const DebugLogHold&) = delete;
};

// Records every line while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& Debug() const { return debug_; }
  const std::vector<std::string>& Errors() const { return errors_; }
  void Clear() {
    debug_.clear();
    errors_.clear();
  }

 private:
  int id_;
  std::vector<std::string> debug_;
  std::vector<std::string> errors_;
};

}  // namespace qt
