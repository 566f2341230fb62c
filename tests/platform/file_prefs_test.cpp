#include "platform/storage/file_prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

namespace qt {
namespace {

namespace fs = std::filesystem;
using Entries = std::map<std::string, PrefStore::Value, std::less<>>;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteText(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Each test gets a fresh directory of its own.
class FilePrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qt-prefs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  fs::path PrefsFile() const { return dir / "prefs"; }

  fs::path dir;
};

TEST_F(FilePrefsTest, EveryKindOfKeyAndValueSurvivesAReload) {
  const std::pair<std::string, PrefStore::Value> cases[] = {
      {"StageCount", int32_t{0}},
      {"min", std::numeric_limits<int32_t>::min()},
      {"max", std::numeric_limits<int32_t>::max()},
      {"minus one", int32_t{-1}},
      {"lines", std::string("first\nsecond\r\nthird\n")},
      {"tabs and slashes", std::string("a\tb\\c\\n not a newline \\x41 \\")},
      {"unicode", std::string("ステージ \xE2\x9C\x93 \xC3\xA9")},
      {"empty", std::string()},
      {"", std::string("empty key")},
      {"key\nwith\tbreaks\\", int32_t{7}},
      {std::string("nul\0key", 7), std::string("a\0b\x01\x1f\x7f", 6)},
      {"raw bytes", std::string("\x80\xFF\xFE not utf-8")},
      {"looks like a number", std::string("42")},
  };
  {
    FilePrefs store(dir.string());
    for (const auto& [key, value] : cases) {
      if (auto* i = std::get_if<int32_t>(&value)) {
        store.WriteInt(key, *i);
      } else {
        store.WriteString(key, std::get<std::string>(value));
      }
    }
    store.EndFrame();
    EXPECT_FALSE(store.Dirty());
  }
  LogCapture log;
  FilePrefs reloaded(dir.string());
  EXPECT_TRUE(log.Errors().empty());
  Entries expected(std::begin(cases), std::end(cases));
  EXPECT_EQ(reloaded.Entries(), expected);
  // The string "42" stays a string: read as an integer it gives the default.
  EXPECT_EQ(reloaded.ReadInt("looks like a number", -5), -5);
}

TEST_F(FilePrefsTest, OverwriteWithTheOtherKindAndDeleteAreSaved) {
  {
    FilePrefs store(dir.string());
    store.WriteInt("kind", 1);
    store.WriteString("gone", "soon");
    store.WriteInt("kept", 3);
    store.EndFrame();
    store.WriteString("kind", "1");
    store.Erase("gone");
    store.EndFrame();
  }
  FilePrefs reloaded(dir.string());
  EXPECT_EQ(reloaded.Entries(), (Entries{{"kind", std::string("1")}, {"kept", int32_t{3}}}));
  EXPECT_EQ(reloaded.ReadInt("kind", -1), -1);

  reloaded.EraseAll();
  reloaded.EndFrame();
  EXPECT_TRUE(FilePrefs(dir.string()).Entries().empty());
}

TEST_F(FilePrefsTest, HandWrittenFileInTheDocumentedFormatLoads) {
  WriteText(PrefsFile(),
            "quarterturn-prefs 1\n"
            "i\tCurPage\t-3\n"
            "s\tMission\tAAE=\\n\\x00\\\\\n"
            "s\t\\tkey\t\n"
            "end\n");
  FilePrefs store(dir.string());
  EXPECT_EQ(store.Entries(), (Entries{{"CurPage", int32_t{-3}},
                                      {"Mission", std::string("AAE=\n\0\\", 7)},
                                      {"\tkey", std::string()}}));
  EXPECT_FALSE(store.Dirty());
}

TEST(FilePrefsParse, RejectsWhatTheWriterNeverWrites) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty file", ""},
      {"no header", "i\ta\t1\nend\n"},
      {"newer version", "quarterturn-prefs 2\nend\n"},
      {"no end line", "quarterturn-prefs 1\ni\ta\t1\n"},
      {"cut inside a line", "quarterturn-prefs 1\ni\ta\t1"},
      {"data after end", "quarterturn-prefs 1\nend\ni\ta\t1\n"},
      {"end without newline", "quarterturn-prefs 1\nend"},
      {"unknown kind", "quarterturn-prefs 1\nb\ta\t1\nend\n"},
      {"missing field", "quarterturn-prefs 1\ni\ta\nend\n"},
      {"extra field", "quarterturn-prefs 1\ns\ta\tb\tc\nend\n"},
      {"plus sign", "quarterturn-prefs 1\ni\ta\t+1\nend\n"},
      {"leading zero", "quarterturn-prefs 1\ni\ta\t01\nend\n"},
      {"minus zero", "quarterturn-prefs 1\ni\ta\t-0\nend\n"},
      {"too big for 32 bits", "quarterturn-prefs 1\ni\ta\t2147483648\nend\n"},
      {"empty integer", "quarterturn-prefs 1\ni\ta\t\nend\n"},
      {"unknown escape", "quarterturn-prefs 1\ns\ta\t\\q\nend\n"},
      {"escape cut short", "quarterturn-prefs 1\ns\ta\t\\x4\nend\n"},
      {"trailing backslash", "quarterturn-prefs 1\ns\ta\\\tb\nend\n"},
      {"raw carriage return", "quarterturn-prefs 1\ns\ta\tb\r\nend\n"},
      {"repeated key", "quarterturn-prefs 1\ni\ta\t1\ns\ta\tx\nend\n"},
  };
  for (const auto& [name, text] : cases) {
    Entries values;
    std::string reason;
    EXPECT_FALSE(FilePrefs::Parse(text, values, reason)) << name;
    EXPECT_FALSE(reason.empty()) << name;
  }
}

TEST_F(FilePrefsTest, MissingFileIsAnEmptyStoreWithoutErrorOrWrite) {
  LogCapture log;
  FilePrefs store(dir.string());
  EXPECT_TRUE(store.Entries().empty());
  EXPECT_FALSE(store.Dirty());
  store.EndFrame();
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_FALSE(fs::exists(PrefsFile()));
}

TEST_F(FilePrefsTest, CorruptFilesAreMovedAsideUnreadNeverOverwritten) {
  const std::string first = "quarterturn-prefs 1\ni\tStageCount\t12";  // cut short
  const std::string second = "garbage";
  WriteText(PrefsFile(), first);
  {
    LogCapture log;
    FilePrefs store(dir.string());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(PrefsFile().string()), std::string::npos);
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_FALSE(fs::exists(PrefsFile()));
    EXPECT_EQ(ReadText(dir / "prefs.corrupt"), first);

    store.WriteInt("StageCount", 1);
    store.EndFrame();
    EXPECT_EQ(log.Errors().size(), 1u);
  }
  EXPECT_EQ(FilePrefs(dir.string()).ReadInt("StageCount"), 1);

  WriteText(PrefsFile(), second);
  LogCapture log;
  FilePrefs store(dir.string());
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_TRUE(store.Entries().empty());
  EXPECT_EQ(ReadText(dir / "prefs.corrupt"), first);
  EXPECT_EQ(ReadText(dir / "prefs.corrupt.1"), second);
}

TEST_F(FilePrefsTest, UnreadableFileIsReportedOnceAndMovedAside) {
  // A directory where the file should be: opens, but cannot be read (root included).
  fs::create_directory(PrefsFile());
  WriteText(PrefsFile() / "inside", "x");
  LogCapture log;
  FilePrefs store(dir.string());
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_TRUE(store.Entries().empty());
  EXPECT_TRUE(fs::exists(dir / "prefs.corrupt" / "inside"));

  store.WriteString("a", "b");
  store.EndFrame();
  EXPECT_FALSE(store.Dirty());
  EXPECT_EQ(FilePrefs(dir.string()).ReadString("a"), "b");
}

TEST_F(FilePrefsTest, FailedWriteKeepsThePreviousFileAndTheStoreDirty) {
  FilePrefs store(dir.string());
  store.WriteInt("StageCount", 4);
  store.EndFrame();
  const std::string before = ReadText(PrefsFile());

  // A directory in the way of the temporary file makes the write fail, even for root.
  fs::create_directory(dir / "prefs.tmp");
  WriteText(dir / "prefs.tmp" / "block", "x");
  LogCapture log;
  store.WriteInt("StageCount", 5);
  store.EndFrame();
  EXPECT_TRUE(store.Dirty());
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(ReadText(PrefsFile()), before);
  EXPECT_EQ(FilePrefs(dir.string()).ReadInt("StageCount"), 4);

  store.EndFrame();
  EXPECT_EQ(log.Errors().size(), 1u) << "a failure that goes on is reported once";

  fs::remove_all(dir / "prefs.tmp");
  store.EndFrame();
  EXPECT_FALSE(store.Dirty());
  EXPECT_EQ(FilePrefs(dir.string()).ReadInt("StageCount"), 5);
  EXPECT_FALSE(fs::exists(dir / "prefs.tmp"));
}

TEST_F(FilePrefsTest, TemporaryFileLeftByACrashIsReplacedWhole) {
  WriteText(dir / "prefs.tmp", std::string(4096, 'x'));
  {
    FilePrefs store(dir.string());
    store.WriteInt("a", 1);
    store.EndFrame();
  }
  LogCapture log;
  EXPECT_EQ(FilePrefs(dir.string()).ReadInt("a"), 1);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(FilePrefsTest, DirectoryUnderARegularFileFailsUntilThePathIsFree) {
  WriteText(dir / "file", "not a directory");
  fs::path target = dir / "file" / "quarterturn";
  LogCapture log;
  FilePrefs store(target.string());
  EXPECT_TRUE(log.Errors().empty()) << "nothing can be stored there, so nothing is missing";
  store.WriteInt("a", 1);
  store.EndFrame();
  EXPECT_TRUE(store.Dirty());
  EXPECT_EQ(log.Errors().size(), 1u);

  fs::remove(dir / "file");
  store.EndFrame();
  EXPECT_FALSE(store.Dirty());
  EXPECT_EQ(FilePrefs(target.string()).ReadInt("a"), 1);

  // A new failure after a success is a new report.
  fs::remove_all(dir / "file");
  WriteText(dir / "file", "in the way again");
  store.WriteInt("a", 2);
  store.EndFrame();
  EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(FilePrefsTest, EndFrameWritesOnlyWhenSomethingChanged) {
  {
    FilePrefs store(dir.string());
    store.WriteInt("a", 1);
    store.EndFrame();
  }
  FilePrefs store(dir.string());
  fs::remove(PrefsFile());  // any write from now on would bring it back
  store.EndFrame();
  EXPECT_FALSE(fs::exists(PrefsFile())) << "loading is not a change";
  store.WriteInt("a", 1);
  store.Erase("never there");
  store.EndFrame();
  EXPECT_FALSE(fs::exists(PrefsFile())) << "writing the stored value is not a change";
  store.WriteInt("a", 2);
  store.EndFrame();
  EXPECT_TRUE(fs::exists(PrefsFile()));
  fs::remove(PrefsFile());
  store.EndFrame();
  EXPECT_FALSE(fs::exists(PrefsFile())) << "a written store is clean";
}

TEST_F(FilePrefsTest, PendingChangesAreWrittenWhenTheStoreCloses) {
  {
    FilePrefs store(dir.string());
    store.WriteString("CurPage", "x");
  }
  EXPECT_EQ(FilePrefs(dir.string()).ReadString("CurPage"), "x");
}

TEST_F(FilePrefsTest, EngineWritesTheStoreAtTheEndOfAFrameThatChangedIt) {
  Engine engine;
  engine.SetPrefs(std::make_unique<FilePrefs>(dir.string()));
  engine.Prefs().WriteInt("StageCount", 9);
  EXPECT_FALSE(fs::exists(PrefsFile()));
  engine.Frame(1.0f / 60);
  EXPECT_EQ(FilePrefs(dir.string()).ReadInt("StageCount"), 9);
}

// Restores one environment variable when it goes out of scope.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvOverride() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(FilePrefsDirectory, FollowsXdgDataHomeElseHome) {
  struct Case {
    const char* xdg;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/here", "/data/here/quarterturn"},
      {"relative/path", "/home/someone/.local/share/quarterturn"},  // not absolute: ignored
      {"", "/home/someone/.local/share/quarterturn"},
      {nullptr, "/home/someone/.local/share/quarterturn"},
  };
  EnvOverride home("HOME", "/home/someone");
  for (const Case& c : cases) {
    EnvOverride xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(FilePrefs::DefaultDirectory(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace qt
