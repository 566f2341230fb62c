/*
 * Checks a preference store kept in one text file: values read back as written, damaged files are
 * salvaged, and failed, killed or competing writes leave a whole file behind. The usual path is to
 * change a store, let EndFrame or the destructor write it, then open another FilePrefs on the same
 * directory and compare entries. System faults come from replacing single functions in a
 * FilePrefs::Io before it is handed to the store. Loading happens in the constructor, so a
 * LogCapture has to exist before the store whose load errors it should count.
 */
#include "platform/storage/file_prefs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

namespace qt {
namespace {

namespace fs = std::filesystem;
using Entries = std::map<std::string, PrefStore::Value, std::less<>>;

// Gives an empty string when the file cannot be opened, so a missing and an empty file look the
// same to the caller.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Writes straight into the file, without a temporary or a rename, to plant whatever state a test
// wants the store to find.
void WriteText(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Each test gets a fresh directory of its own.
class FilePrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string
    // and holds the real path only after the call.
    std::string pattern = (fs::temp_directory_path() / "qt-prefs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  fs::path PrefsFile() const { return dir / "prefs"; }

  fs::path dir;
};

TEST_F(FilePrefsTest, EveryKindOfKeyAndValueSurvivesAReload) {
  // The keys and values with a NUL inside are given with their length, 7 and 6 bytes, because the
  // plain constructor would stop at the NUL and the case would test nothing.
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
    // An explicit EndFrame, so that Dirty can be checked before the destructor gets its own chance
    // to write.
    store.EndFrame();
    EXPECT_FALSE(store.Dirty());
  }
  LogCapture log;
  FilePrefs reloaded(dir.string());
  EXPECT_TRUE(log.Errors().empty());
  // Both sides are ordered maps, so the order of the rows above does not matter.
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
    // Puts the first state on disk. Without this write the type change and the erase would only
    // cancel changes in memory and never touch a saved line.
    store.EndFrame();
    store.WriteString("kind", "1");
    store.Erase("gone");
    store.EndFrame();
  }
  FilePrefs reloaded(dir.string());
  EXPECT_EQ(reloaded.Entries(), (Entries{{"kind", std::string("1")}, {"kept", int32_t{3}}}));
  // The key now holds the string "1", which is not converted: an integer read falls back to its
  // default.
  EXPECT_EQ(reloaded.ReadInt("kind", -1), -1);

  reloaded.EraseAll();
  reloaded.EndFrame();
  EXPECT_TRUE(FilePrefs(dir.string()).Entries().empty());
}

TEST_F(FilePrefsTest, HandWrittenFileInTheDocumentedFormatLoads) {
  // The layout is a header with the version, one line per entry of kind, key and value split by
  // tabs, then "end". The Mission value decodes to 7 bytes: the four of "AAE=", a newline, a NUL
  // and a backslash.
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
  // Each row strays from the format in one way. The end line is what shows a cut at a line
  // boundary, where the remaining lines are all well formed. 2147483648 is one above the largest
  // 32-bit integer, and the repeated key is refused even though its two lines differ in kind.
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
    // A refusal has to say why, besides returning false.
    EXPECT_FALSE(reason.empty()) << name;
  }
}

TEST_F(FilePrefsTest, MissingFileIsAnEmptyStoreWithoutErrorOrWrite) {
  LogCapture log;
  FilePrefs store(dir.string());
  EXPECT_TRUE(store.Entries().empty());
  EXPECT_FALSE(store.Dirty());
  // A clean store must not create the file, so looking at the preferences leaves no trace on disk.
  store.EndFrame();
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_FALSE(fs::exists(PrefsFile()));
}

// The copies a damaged file left beside the store, by name (oldest first).
std::vector<fs::path> KeptCopies(const fs::path& dir) {
  // Matches names that begin with the prefix, then sorts them, because a directory is iterated in
  // no particular order and callers rely on the oldest coming first.
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("prefs.damaged-", 0) == 0)
      out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

// A save as the game writes it: the progress keys of 13 cleared stages of 50, and a page.
const Entries& RealSave() {
  // Built once on first use and returned by reference; callers that want a variation copy it
  // first.
  static const Entries entries = [] {
    Entries e;
    e.emplace("ClearEffect", std::string("AjIAAAD/DwAAAAAA"));
    e.emplace("CurPage_highBits", int32_t{-1});
    e.emplace("CurPage_lowBits", int32_t{-1});
    e.emplace("Mission", std::string("AjIAAAD/HwAAAAAA"));
    e.emplace("SelectOK", std::string("AjIAAAD/PwAAAAAA"));
    e.emplace("Stage", std::string("AjIAAAD/HwAAAAAA"));
    e.emplace("StageCount_highBits", int32_t{0});
    e.emplace("StageCount_lowBits", int32_t{50});
    return e;
  }();
  return entries;
}

// The entries of `all` whose lines lie whole in the first `bytes` bytes of its text.
Entries WholeLinesOf(const Entries& all, size_t bytes) {
  Entries out;
  const std::string text = FilePrefs::Serialize(all);
  for (const auto& [key, value] : all) {
    // Serialises the entry alone, drops the header line and keeps the next one with its newline.
    // That gives the exact text to look for in the full save, and an entry counts only if its
    // newline also lies within the limit.
    Entries one{{key, value}};
    std::string line = FilePrefs::Serialize(one);
    line = line.substr(line.find('\n') + 1);
    line = line.substr(0, line.find('\n') + 1);
    const size_t at = text.find(line);
    if (at != std::string::npos && at + line.size() <= bytes) out.emplace(key, value);
  }
  return out;
}

TEST_F(FilePrefsTest, FromADamagedFileEveryLineThatParsesIsKeptAndTheDamageSetAside) {
  const std::string save = FilePrefs::Serialize(RealSave());
  struct Case {
    std::string name;
    std::string text;
    Entries survives;
  };
  // Cutting five bytes takes the four of "end" and its newline plus the newline of the last entry,
  // so that entry is lost too. The repeated-key row removes just those four bytes to append a
  // second StageCount_lowBits, and the value 50 must win over 1. The loop below stops before the
  // final newline, as a cut there would be no damage.
  std::vector<Case> cases = {
      {"five bytes cut off the end", save.substr(0, save.size() - 5),
       WholeLinesOf(RealSave(), save.size() - 5)},
      {"one line garbled",
       [&] {
         std::string t = save;
         // Turns the kind letter into an unknown one, which spoils this line and no other.
         t.replace(t.find("i\tCurPage_lowBits"), 1, "?");
         return t;
       }(),
       [] {
         Entries e = RealSave();
         e.erase("CurPage_lowBits");
         return e;
       }()},
      {"header lost", save.substr(5),
       [] {
         return RealSave();  // the first line is the header: every entry is still whole
       }()},
      {"a repeated key keeps the first",
       save.substr(0, save.size() - 4) + "i\tStageCount_lowBits\t1\nend\n", RealSave()},
  };
  // Cut at every line boundary of a real save: every line before the cut survives.
  for (size_t at = save.find('\n'); at + 1 < save.size(); at = save.find('\n', at + 1))
    cases.push_back({"cut after byte " + std::to_string(at + 1), save.substr(0, at + 1),
                     WholeLinesOf(RealSave(), at + 1)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copies from the previous case would upset the count of one below.
    for (const fs::path& p : KeptCopies(dir)) fs::remove(p);
    WriteText(PrefsFile(), c.text);
    LogCapture log;
    {
      FilePrefs store(dir.string());
      EXPECT_EQ(store.Entries(), c.survives);
      // ASSERT rather than EXPECT, since the next line indexes the first error.
      ASSERT_EQ(log.Errors().size(), 1u);
      EXPECT_NE(log.Errors()[0].find("kept as"), std::string::npos) << log.Errors()[0];
    }
    // The damage is kept as it was; the salvaged entries are saved in its place at once.
    const std::vector<fs::path> kept = KeptCopies(dir);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadText(kept[0]), c.text);
    Entries reread;
    std::string reason;
    EXPECT_TRUE(FilePrefs::Parse(ReadText(PrefsFile()), reread, reason)) << reason;
    EXPECT_EQ(reread, c.survives);
    // Still one: saving the salvaged entries and closing the store add no report.
    EXPECT_EQ(log.Errors().size(), 1u);
  }
}

TEST_F(FilePrefsTest, EveryDamageIsKeptUnderANameOfItsOwnUpToABound) {
  // Runs three times past the bound, so damages 0, 1 and 2 must have been dropped and the first
  // kept copy reads "damage 3". Each round writes over the file the store left, and opening a
  // store is enough to set the damage aside.
  for (int i = 0; i < FilePrefs::kKeptDamagedCopies + 3; ++i) {
    WriteText(PrefsFile(), "damage " + std::to_string(i));
    FilePrefs store(dir.string());
  }
  const std::vector<fs::path> kept = KeptCopies(dir);
  ASSERT_EQ(kept.size(), static_cast<size_t>(FilePrefs::kKeptDamagedCopies));
  // The newest are kept, oldest first by name.
  for (size_t i = 0; i < kept.size(); ++i)
    EXPECT_EQ(ReadText(kept[i]), "damage " + std::to_string(i + 3)) << kept[i];
}

// What is not a regular file, or is far too large, is never read whole: it is moved aside and
// the store goes on.
TEST_F(FilePrefsTest, WhatIsNotAFileOrTooLargeIsMovedAsideWithoutHanging) {
  struct Case {
    const char* name;
    // Creates the obstacle at the given path. An ASSERT inside it leaves only the lambda, not the
    // test.
    std::function<void(const fs::path&)> make;
    Entries survives;
  };
  // Opening a FIFO to read blocks while it has no writer, and /dev/zero never ends, so a store
  // that simply read to the end would hang here. The appended case keeps a good save at the front,
  // and its entries must still be recovered.
  const Case cases[] = {
      {"a folder",
       [](const fs::path& p) {
         fs::create_directory(p);
         WriteText(p / "inside", "x");
       },
       {}},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, {}},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, {}},
      {"a real save with 100 MB appended",
       [](const fs::path& p) {
         WriteText(p, FilePrefs::Serialize(RealSave()));
         // 100 << 20 is 104857600 bytes; growing the file this way leaves the save at the start
         // and fills the rest with zeros.
         ASSERT_EQ(::truncate(p.c_str(), 100 << 20), 0);  // sparse: quick to make
       },
       RealSave()},
      {"100 MB of random bytes",
       [](const fs::path& p) {
         // A fixed seed gives the same bytes on every run, so the expectation that no entry is
         // found cannot change by chance.
         std::mt19937 random(7);
         std::string chunk(1 << 20, '\0');
         std::ofstream out(p, std::ios::binary);
         for (int mb = 0; mb < 100; ++mb) {
           for (char& c : chunk) c = static_cast<char>(random());
           out << chunk;
         }
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the whole directory, as the last case may have left a folder, a link or a kept copy
    // in it.
    fs::remove_all(dir);
    fs::create_directory(dir);
    c.make(PrefsFile());
    LogCapture log;
    {
      FilePrefs store(dir.string());
      EXPECT_EQ(store.Entries(), c.survives);
      ASSERT_EQ(log.Errors().size(), 1u);
      EXPECT_NE(log.Errors()[0].find("kept as"), std::string::npos) << log.Errors()[0];
      // Left to the destructor to write, which shows that the path is usable again after the move.
      store.WriteInt("after", 1);
    }
    ASSERT_EQ(KeptCopies(dir).size(), 1u);
    // symlink_status does not follow links, so a link left at the path would fail here even if it
    // led to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(PrefsFile())));
    Entries expected = c.survives;
    expected.emplace("after", 1);
    EXPECT_EQ(FilePrefs(dir.string()).Entries(), expected);
  }
}

TEST_F(FilePrefsTest, AFileThatCannotBeReadIsLeftAsItIsAndNeverWrittenOver) {
  const std::string save = FilePrefs::Serialize(RealSave());
  WriteText(PrefsFile(), save);
  struct Case {
    const char* name;
    // A function rather than a ready Io, so that the permissions change only when its row runs,
    // just before the store is built.
    std::function<FilePrefs::Io()> io;
    bool needsNonRoot;
  };
  const std::string path = PrefsFile().string();
  const Case cases[] = {
      {"permissions (chmod 000)",
       [&] {
         fs::permissions(PrefsFile(), fs::perms::none);
         return FilePrefs::Io::System();
       },
       true},
      {"reading refused by the system (EACCES), as root too",
       [&] {
         FilePrefs::Io io = FilePrefs::Io::System();
         // The init capture copies the real function before the member is replaced; calling
         // io.open from inside would not reach it.
         io.open = [path, open = io.open](const char* p, int flags, mode_t mode) {
           // Refuses only reads of the preference file itself. Other opens go through, so the
           // store could still create a temporary file and has to decide by itself not to replace
           // what it could not read.
           if (p == path && (flags & O_ACCMODE) == O_RDONLY) {
             errno = EACCES;
             return -1;
           }
           return open(p, flags, mode);
         };
         return io;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsNonRoot && ::geteuid() == 0) {
      // Root reads whatever the permission bits say; the next row fails the read for root.
      std::cout << "[ SKIPPED  ] " << c.name << ": running as root\n";
      continue;
    }
    LogCapture log;
    {
      FilePrefs store(dir.string(), c.io());
      EXPECT_TRUE(store.Entries().empty());
      store.WriteInt("CurPage_lowBits", 0);
      store.EndFrame();
      EXPECT_TRUE(store.Dirty()) << "nothing may be written over what could not be read";
    }
    // Counted after the store is gone: the load, EndFrame and the destructor together may report
    // only once.
    EXPECT_EQ(log.Errors().size(), 1u);
    // Undoes chmod 000, or ReadText would get an empty string and the next row would start from an
    // unreadable file.
    fs::permissions(PrefsFile(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadText(PrefsFile()), save);
    EXPECT_TRUE(KeptCopies(dir).empty());
  }
}

// A write that fails at any step leaves the previous file exactly as it was, keeps the store
// dirty and reports once; the next write after the fault goes away carries everything.
TEST_F(FilePrefsTest, AWriteThatFailsAnywhereLeavesThePreviousFileWhole) {
  struct Case {
    const char* name;
    // Wraps one Io function. The wrapper holds a reference to the flag, so the test can switch the
    // fault on and off while the store is in use.
    std::function<void(FilePrefs::Io&, bool& fail)> inject;
  };
  const Case cases[] = {
      {"full disk midway (half written, then ENOSPC)",
       [](FilePrefs::Io& io, bool& fail) {
         io.write = [&fail, write = io.write](int fd, const void* data, size_t size) -> ssize_t {
           if (!fail) return write(fd, data, size);
           // Static, so it lasts from one call to the next. The first failing call accepts half
           // the data, for example 50 of 100 bytes, and the call for the rest gets ENOSPC. The
           // pair leaves the toggle as it began, ready for the next attempt.
           static bool second = false;
           second = !second;
           if (!second) {
             errno = ENOSPC;
             return -1;
           }
           return write(fd, data, size / 2);
         };
       }},
      {"read-only folder (EROFS on create)",
       [](FilePrefs::Io& io, bool& fail) {
         io.open = [&fail, open = io.open](const char* p, int flags, mode_t mode) {
           // Refuses only the creation of temporaries, known by their name; any other file still
           // opens.
           if (fail && (flags & O_CREAT) &&
               std::string_view(p).find(".tmp.") != std::string_view::npos) {
             errno = EROFS;
             return -1;
           }
           return open(p, flags, mode);
         };
       }},
      {"flush fails (EIO)",
       [](FilePrefs::Io& io, bool& fail) {
         io.fsync = [&fail, fsync = io.fsync](int fd) {
           if (!fail) return fsync(fd);
           errno = EIO;
           return -1;
         };
       }},
      {"rename fails (EXDEV)",
       [](FilePrefs::Io& io, bool& fail) {
         io.rename = [&fail, rename = io.rename](const char* from, const char* to) {
           if (!fail) return rename(from, to);
           errno = EXDEV;
           return -1;
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directory(dir);
    // Declared before the store, whose Io refers to it and may still be called from the
    // destructor.
    bool fail = false;
    FilePrefs::Io io = FilePrefs::Io::System();
    c.inject(io, fail);
    FilePrefs store(dir.string(), io);
    store.WriteString("Stage", "AjIAAAD/HwAAAAAA");
    store.WriteInt("StageCount_lowBits", 50);
    // Written with the fault off, to have a previous file that the failing writes could harm.
    store.EndFrame();
    const std::string before = ReadText(PrefsFile());

    fail = true;
    LogCapture log;
    store.WriteString("Stage", "AjIAAAD/PwAAAAAA");
    store.EndFrame();
    // The second attempt fails as the first did, and must neither clear the dirty state nor log
    // again.
    store.EndFrame();
    EXPECT_TRUE(store.Dirty());
    EXPECT_EQ(log.Errors().size(), 1u) << "a failure that goes on is reported once";
    EXPECT_EQ(ReadText(PrefsFile()), before);
    // A failed write also has to clean up its own temporary file.
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos)
          << "left behind: " << entry.path();

    fail = false;
    // No new value is set: the change that failed must still be pending and go out on this call.
    store.EndFrame();
    EXPECT_FALSE(store.Dirty());
    EXPECT_EQ(FilePrefs(dir.string()).ReadString("Stage"), "AjIAAAD/PwAAAAAA");
  }
}

// Two stores on one file, as two running copies of the program: each write keeps what the
// other wrote to keys it did not change itself.
TEST_F(FilePrefsTest, AStoreOpenedEarlierWritesOnlyWhatItChanged) {
  // Both stores load before either writes, so neither has seen the other's entries. If b wrote its
  // whole map as it stood, "Stage" would vanish from the file.
  FilePrefs a(dir.string());
  FilePrefs b(dir.string());
  a.WriteString("Stage", "thirteen");
  a.EndFrame();
  b.WriteInt("CurPage_lowBits", -1);
  b.EndFrame();
  FilePrefs reread(dir.string());
  EXPECT_EQ(reread.ReadString("Stage"), "thirteen");
  EXPECT_EQ(reread.ReadInt("CurPage_lowBits"), -1);
  EXPECT_EQ(b.ReadString("Stage"), "thirteen") << "the write took in the other's entries";

  // The last writer wins a key both changed; a deletion is a change too.
  a.WriteInt("CurPage_lowBits", -2);
  // Erased after b has taken the key in, so the empty result for "Stage" can come only from a
  // recorded deletion.
  a.Erase("Stage");
  a.EndFrame();
  EXPECT_EQ(FilePrefs(dir.string()).Entries(), (Entries{{"CurPage_lowBits", -2}}));

  // Refresh takes in the other's writes and keeps this store's own unwritten change.
  b.WriteString("Mission", "mine");
  a.WriteInt("other", 3);
  a.EndFrame();
  b.Refresh();
  EXPECT_EQ(b.ReadInt("other"), 3);
  EXPECT_EQ(b.ReadString("Mission"), "mine");
  // Refresh reads without writing, so "Mission" is still to be saved.
  EXPECT_TRUE(b.Dirty());
}

// Processes writing one store at once, and a reader: every read finds a whole file, and
// nothing either writer wrote is lost.
TEST_F(FilePrefsTest, TwoProcessesWritingAtOnceNeverCorruptTheStoreOrLoseAWrite) {
  constexpr int kWrites = 150;
  std::vector<pid_t> writers;
  for (const char* name : {"a", "b"}) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child runs only this block and leaves through _exit, which skips the fixture's TearDown;
    // that would delete the directory under the other processes.
    if (pid == 0) {
      FilePrefs store(dir.string());
      for (int i = 0; i < kWrites; ++i) {
        // A new key for each write, so one lost update leaves a gap the final check can find. The
        // "last" key is overwritten each time instead.
        store.WriteInt(std::string(name) + std::to_string(i), i);
        store.WriteInt(std::string("last ") + name, i);
        store.EndFrame();
      }
      ::_exit(store.Dirty() ? 1 : 0);
    }
    writers.push_back(pid);
  }
  int reads = 0, bad = 0;
  // waitpid gives 0 only while a child still runs, and -1 once it has been collected, so asking
  // again is harmless. The read comes after the poll, so there is always one more after both
  // writers have ended, when the file is complete.
  for (bool running = true; running;) {
    running = false;
    for (pid_t pid : writers)
      if (::waitpid(pid, nullptr, WNOHANG) == 0) running = true;
    const std::string text = ReadText(PrefsFile());
    // No file exists until the first write lands, and that is not a bad read.
    if (text.empty()) continue;
    Entries values;
    std::string reason;
    ++reads;
    if (!FilePrefs::Parse(text, values, reason)) ++bad;
  }
  EXPECT_GT(reads, 0);
  EXPECT_EQ(bad, 0) << "of " << reads << " reads";
  // A new store sees only what reached the disk; all 2 * 150 = 300 numbered keys must be there.
  FilePrefs store(dir.string());
  for (const char* name : {"a", "b"})
    for (int i = 0; i < kWrites; ++i)
      EXPECT_TRUE(store.Contains(std::string(name) + std::to_string(i))) << name << i;
}

// A process killed while it writes leaves the previous file or the new one, never a mix.
TEST_F(FilePrefsTest, AKillDuringAWriteLeavesTheOldFileOrTheNew) {
  // The seed fixes the delays before the kill, between 1000 and 20999 microseconds, though where
  // in a write the kill lands still varies.
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    {
      FilePrefs store(dir.string());
      store.WriteString("round", std::to_string(round));
      // 65536 equal letters, lower case here and upper case in the child. Any mix of two writes
      // then shows as a second letter. The closing brace writes the file, and the store is gone
      // before the fork.
      store.WriteString("big", std::string(64 << 10, 'a' + round % 26));
    }
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FilePrefs store(dir.string());
      // Never ends by itself; the parent's SIGKILL is the only way out.
      for (int i = 0;; ++i) {
        store.WriteString("big", std::string(64 << 10, 'A' + i % 26));
        store.WriteInt("writes", i);
        store.EndFrame();
      }
    }
    ::usleep(1000 + random() % 20000);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    Entries values;
    std::string reason;
    ASSERT_TRUE(FilePrefs::Parse(ReadText(PrefsFile()), values, reason)) << reason;
    const std::string& big = std::get<std::string>(values.at("big"));
    EXPECT_EQ(big, std::string(big.size(), big[0])) << "a mix of two writes";
    // Only the parent sets this key, so it also shows that the child's writes carried over an
    // entry they did not change.
    EXPECT_EQ(std::get<std::string>(values.at("round")), std::to_string(round));
  }
}

TEST_F(FilePrefsTest, TemporaryFileLeftByACrashIsReplacedWhole) {
  // Far longer than the new save of 30 bytes, so leftover bytes would follow the end line and make
  // the reload report damage.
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

// A writer killed between making its temporary file and renaming it leaves that file behind.
// A later write removes it once it is stale, and never the one of a writer still at work.
TEST_F(FilePrefsTest, TemporaryFilesOfKilledWritersAreRemovedButNeverALiveOne) {
  // Lists everything whose name has the prefix, folders included, in sorted order.
  auto temporaries = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().rfind("prefs.tmp.", 0) == 0)
        found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
  };
  // Sets the modification time one second past the stale limit, which spares the test the wait.
  auto age = [](const fs::path& path) {
    fs::last_write_time(path, fs::file_time_type::clock::now() -
                                  std::chrono::seconds(FilePrefs::kStaleTemporarySeconds + 1));
  };
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FilePrefs::Io io = FilePrefs::Io::System();
    // Dies at the moment of renaming, when the temporary file exists but has not yet taken its
    // final name.
    io.rename = [](const char*, const char*) { return ::raise(SIGKILL); };
    FilePrefs store(dir.string(), io);
    store.WriteString("lost", "x");
    store.EndFrame();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Shows that the child died in the rename. Had no rename been tried, it would have reached _exit
  // and the rest would test nothing.
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<fs::path> left = temporaries();
  ASSERT_EQ(left.size(), 1u);
  // Has the prefix and is made old, so the only thing that can save it from removal is being a
  // folder.
  fs::create_directory(dir / "prefs.tmp.folder");
  age(dir / "prefs.tmp.folder");

  // Fresh, it may be a writer's that could not take the lock: kept.
  FilePrefs store(dir.string());
  store.WriteInt("a", 1);
  store.EndFrame();
  ASSERT_EQ(temporaries().size(), 2u);
  age(left[0]);
  // A different value is needed: EndFrame does nothing on a clean store, so without a change there
  // would be no clean-up either.
  store.WriteInt("a", 2);
  store.EndFrame();
  EXPECT_EQ(temporaries(), (std::vector<fs::path>{dir / "prefs.tmp.folder"}))
      << "the stale file removed, the folder that is not ours kept";
  fs::remove(dir / "prefs.tmp.folder");

  // A writer about to rename its temporary (however old) holds the lock: a write from another
  // store waits for it and gives up, leaving the temporary alone.
  FilePrefs other(dir.string());
  LogCapture log;
  FilePrefs::Io io = FilePrefs::Io::System();
  // Runs inside the writer's EndFrame. It makes the writer's own temporary look stale, so only the
  // lock can protect it, then lets the other store try a full write. That attempt has to return
  // for the real rename to go on; had it removed the file, the rename would fail and the writer
  // stay dirty.
  io.rename = [&, rename = io.rename](const char* from, const char* to) {
    age(from);
    other.WriteInt("b", 1);
    other.EndFrame();
    return rename(from, to);
  };
  FilePrefs writer(dir.string(), io);
  writer.WriteString("c", "live");
  writer.EndFrame();
  EXPECT_FALSE(writer.Dirty());
  EXPECT_TRUE(other.Dirty());
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("waiting for another copy"), std::string::npos);
  EXPECT_EQ(FilePrefs(dir.string()).ReadString("c"), "live");
  // The live temporary became the preference file, and the store that gave up left none of its
  // own.
  EXPECT_TRUE(temporaries().empty());
}

TEST_F(FilePrefsTest, DirectoryUnderARegularFileFailsUntilThePathIsFree) {
  WriteText(dir / "file", "not a directory");
  // The parent of this path is a regular file, so the directory cannot be created.
  fs::path target = dir / "file" / "quarterturn";
  LogCapture log;
  FilePrefs store(target.string());
  EXPECT_TRUE(log.Errors().empty()) << "nothing can be stored there, so nothing is missing";
  store.WriteInt("a", 1);
  store.EndFrame();
  EXPECT_TRUE(store.Dirty());
  EXPECT_EQ(log.Errors().size(), 1u);

  fs::remove(dir / "file");
  // Retries the pending change and creates the missing directories, with no new write to the key.
  store.EndFrame();
  EXPECT_FALSE(store.Dirty());
  EXPECT_EQ(FilePrefs(target.string()).ReadInt("a"), 1);

  // A new failure after a success is a new report.
  fs::remove_all(dir / "file");
  WriteText(dir / "file", "in the way again");
  // Has to differ from the stored 1, or the store would stay clean and never try to write.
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
  // Removing the file behind the store's back makes its return the sign of a write. The open store
  // keeps its entries in memory.
  fs::remove(PrefsFile());  // any write from now on would bring it back
  store.EndFrame();
  EXPECT_FALSE(fs::exists(PrefsFile())) << "loading is not a change";
  store.WriteInt("a", 1);
  store.Erase("never there");
  store.EndFrame();
  EXPECT_FALSE(fs::exists(PrefsFile())) << "writing the stored value is not a change";
  // The counterpart to the checks above: a real change does bring the file back, so its absence
  // there means that no write took place.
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
    // There is no EndFrame, so only the destructor can write this.
    store.WriteString("CurPage", "x");
  }
  EXPECT_EQ(FilePrefs(dir.string()).ReadString("CurPage"), "x");
}

TEST_F(FilePrefsTest, EngineWritesTheStoreAtTheEndOfAFrameThatChangedIt) {
  Engine engine;
  // The engine takes ownership of the store; the test reaches it afterwards through Prefs().
  engine.SetPrefs(std::make_unique<FilePrefs>(dir.string()));
  engine.Prefs().WriteInt("StageCount", 9);
  // Setting a value changes memory only; the disk is touched when the frame ends.
  EXPECT_FALSE(fs::exists(PrefsFile()));
  engine.Frame(1.0f / 60);
  EXPECT_EQ(FilePrefs(dir.string()).ReadInt("StageCount"), 9);
}

// Restores one environment variable when it goes out of scope.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may stop being valid once the variable
    // is changed. A null value asks for the variable to be unset.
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
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  // Empty when the variable was not set, which differs from set to an empty string: the first is
  // unset again, the second restored.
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
  // Stays in force for every row, while the override inside the loop is undone at the end of each
  // pass, so no row sees the previous one's value.
  EnvOverride home("HOME", "/home/someone");
  for (const Case& c : cases) {
    EnvOverride xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(FilePrefs::DefaultDirectory(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace qt
