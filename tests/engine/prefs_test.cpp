#include "engine/prefs.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"

namespace qt {
namespace {

TEST(MemoryPrefs, IntegersAndStringsAreDistinctKinds) {
  MemoryPrefs prefs;
  prefs.SetInt("n", 5);
  prefs.SetString("s", "5");
  EXPECT_EQ(prefs.GetInt("n"), 5);
  EXPECT_EQ(prefs.GetString("n", "fallback"), "fallback");
  EXPECT_EQ(prefs.GetInt("s", -1), -1) << "a string that reads as a number is still a string";
  EXPECT_EQ(prefs.GetString("s"), "5");
  EXPECT_EQ(prefs.GetInt("missing", 42), 42);
  EXPECT_EQ(prefs.GetString("missing"), "");

  // Writing the other kind replaces the entry and its kind.
  prefs.SetString("n", "now text");
  EXPECT_EQ(prefs.GetInt("n", -1), -1);
  EXPECT_EQ(prefs.GetString("n"), "now text");
  prefs.SetInt("s", 6);
  EXPECT_EQ(prefs.GetString("s", "x"), "x");
  EXPECT_EQ(prefs.Entries().size(), 2u);
}

TEST(MemoryPrefs, DeleteAndHasKey) {
  MemoryPrefs prefs;
  prefs.SetInt("a", 0);
  prefs.SetString("b", "");
  EXPECT_TRUE(prefs.HasKey("a"));
  EXPECT_TRUE(prefs.HasKey("b")) << "an empty string is still an entry";
  prefs.DeleteKey("a");
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_EQ(prefs.GetInt("a", 9), 9);
  prefs.DeleteAll();
  EXPECT_TRUE(prefs.Entries().empty());
}

TEST(MemoryPrefs, OnlyRealChangesMakeTheStoreDirty) {
  struct Case {
    const char* name;
    void (*change)(PrefStore&);
    bool dirty;
  };
  const Case cases[] = {
      {"same integer", [](PrefStore& p) { p.SetInt("i", 1); }, false},
      {"same string", [](PrefStore& p) { p.SetString("s", "x"); }, false},
      {"delete a missing key", [](PrefStore& p) { p.DeleteKey("none"); }, false},
      {"new integer", [](PrefStore& p) { p.SetInt("i", 2); }, true},
      {"new string", [](PrefStore& p) { p.SetString("s", "y"); }, true},
      {"integer as string", [](PrefStore& p) { p.SetString("i", "1"); }, true},
      {"new key", [](PrefStore& p) { p.SetInt("j", 0); }, true},
      {"delete", [](PrefStore& p) { p.DeleteKey("i"); }, true},
      {"delete all", [](PrefStore& p) { p.DeleteAll(); }, true},
  };
  for (const Case& c : cases) {
    MemoryPrefs prefs;
    prefs.SetInt("i", 1);
    prefs.SetString("s", "x");
    prefs.EndFrame();
    ASSERT_FALSE(prefs.Dirty());
    c.change(prefs);
    EXPECT_EQ(prefs.Dirty(), c.dirty) << c.name;
  }
  MemoryPrefs empty;
  empty.DeleteAll();
  EXPECT_FALSE(empty.Dirty());
}

// A backend whose writes fail while `failing` is set.
class FlakyPrefs final : public PrefStore {
 public:
  int* attempts = nullptr;
  bool* failing = nullptr;

 protected:
  bool Persist() override {
    ++*attempts;
    return !*failing;
  }
};

TEST(PrefStore, EngineWritesAChangedStoreAtFrameEndAndRetriesAFailedWrite) {
  int attempts = 0;
  bool failing = true;
  Engine engine;
  auto store = std::make_unique<FlakyPrefs>();
  store->attempts = &attempts;
  store->failing = &failing;
  engine.SetPrefs(std::move(store));

  engine.Frame(0.1f);
  EXPECT_EQ(attempts, 0) << "nothing changed";
  engine.Prefs().SetInt("a", 1);
  engine.Frame(0.1f);
  engine.Frame(0.1f);
  EXPECT_EQ(attempts, 2);
  EXPECT_TRUE(engine.Prefs().Dirty());
  failing = false;
  engine.Frame(0.1f);
  engine.Frame(0.1f);
  EXPECT_EQ(attempts, 3);
  EXPECT_FALSE(engine.Prefs().Dirty());
}

}  // namespace
}  // namespace qt
