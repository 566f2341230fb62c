/*
 * Checks a key-value store that keeps integers and strings apart and knows whether it has changes
 * still to be written. A call that alters an entry marks the store dirty, EndFrame tries to write
 * it, and a successful write clears the mark. The last test swaps the backend for one that can
 * fail and lets Engine::Frame drive the writes.
 */
#include "engine/prefs.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"

namespace qt {
namespace {

TEST(MemoryPrefs, IntegersAndStringsAreDistinctKinds) {
  MemoryPrefs prefs;
  prefs.WriteInt("n", 5);
  prefs.WriteString("s", "5");
  EXPECT_EQ(prefs.ReadInt("n"), 5);
  EXPECT_EQ(prefs.ReadString("n", "fallback"), "fallback");
  EXPECT_EQ(prefs.ReadInt("s", -1), -1) << "a string that reads as a number is still a string";
  EXPECT_EQ(prefs.ReadString("s"), "5");
  EXPECT_EQ(prefs.ReadInt("missing", 42), 42);
  EXPECT_EQ(prefs.ReadString("missing"), "");

  // Writing the other kind replaces the entry and its kind.
  prefs.WriteString("n", "now text");
  EXPECT_EQ(prefs.ReadInt("n", -1), -1);
  EXPECT_EQ(prefs.ReadString("n"), "now text");
  prefs.WriteInt("s", 6);
  EXPECT_EQ(prefs.ReadString("s", "x"), "x");
  EXPECT_EQ(prefs.Entries().size(), 2u);
}

TEST(MemoryPrefs, DeleteAndHasKey) {
  MemoryPrefs prefs;
  prefs.WriteInt("a", 0);
  prefs.WriteString("b", "");
  EXPECT_TRUE(prefs.Contains("a"));
  EXPECT_TRUE(prefs.Contains("b")) << "an empty string is still an entry";
  prefs.Erase("a");
  EXPECT_FALSE(prefs.Contains("a"));
  EXPECT_EQ(prefs.ReadInt("a", 9), 9);
  prefs.EraseAll();
  EXPECT_TRUE(prefs.Entries().empty());
}

TEST(MemoryPrefs, OnlyRealChangesMakeTheStoreDirty) {
  struct Case {
    const char* name;
    void (*change)(PrefStore&);
    bool dirty;
  };
  const Case cases[] = {
      {"same integer", [](PrefStore& p) { p.WriteInt("i", 1); }, false},
      {"same string", [](PrefStore& p) { p.WriteString("s", "x"); }, false},
      {"delete a missing key", [](PrefStore& p) { p.Erase("none"); }, false},
      {"new integer", [](PrefStore& p) { p.WriteInt("i", 2); }, true},
      {"new string", [](PrefStore& p) { p.WriteString("s", "y"); }, true},
      {"integer as string", [](PrefStore& p) { p.WriteString("i", "1"); }, true},
      {"new key", [](PrefStore& p) { p.WriteInt("j", 0); }, true},
      {"delete", [](PrefStore& p) { p.Erase("i"); }, true},
      {"delete all", [](PrefStore& p) { p.EraseAll(); }, true},
  };
  // Each case gets a fresh store holding i = 1 and s = "x", cleaned by EndFrame, so what Dirty
  // reports comes from that one change.
  for (const Case& c : cases) {
    MemoryPrefs prefs;
    prefs.WriteInt("i", 1);
    prefs.WriteString("s", "x");
    prefs.EndFrame();
    ASSERT_FALSE(prefs.Dirty());
    c.change(prefs);
    EXPECT_EQ(prefs.Dirty(), c.dirty) << c.name;
  }
  MemoryPrefs empty;
  empty.EraseAll();
  EXPECT_FALSE(empty.Dirty());
}

// A backend whose writes fail while `failing` is set.
class FlakyPrefs final : public PrefStore {
 public:
  // The counter and the switch live in the test, which keeps control of them after the engine has
  // taken ownership of the store.
  int* attempts = nullptr;
  bool* failing = nullptr;

 protected:
  bool Persist() override {
    ++*attempts;
    return !*failing;
  }
};

TEST(PrefStore, EngineWritesAChangedStoreAtFrameEndAndRetriesAFailedWrite) {
  // Declared before the engine, so they outlive the store that points at them.
  int attempts = 0;
  bool failing = true;
  Engine engine;
  auto store = std::make_unique<FlakyPrefs>();
  store->attempts = &attempts;
  store->failing = &failing;
  engine.SetPrefs(std::move(store));

  engine.Frame(0.1f);
  EXPECT_EQ(attempts, 0) << "nothing changed";
  engine.Prefs().WriteInt("a", 1);
  // Both frames try and fail, which makes two attempts and leaves the store dirty. Once writing
  // works, the third attempt succeeds and the frame after it finds nothing to write, so the count
  // stays at 3.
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
