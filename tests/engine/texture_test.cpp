#include <gtest/gtest.h>

#include <vector>

#include "engine/assets.h"

namespace qt {
namespace {

// A renderer holding a texture at some version asks which rows changed since; the answer must
// cover every change after that version, or be "unknown" so that it sends the whole texture.
TEST(Texture, RowsChangedSinceCoverEveryLaterChangeOrAreUnknown) {
  struct Change {
    int first, count;  // count 0: a bare version bump, a change of unknown rows
  };
  const struct {
    const char* what;
    std::vector<Change> changes;  // made after version 1
    uint32_t since;
    bool known;
    int first, count;
  } cases[] = {
      {"one change", {{10, 5}}, 1, true, 10, 5},
      {"two changes, both wanted", {{10, 5}, {40, 2}}, 1, true, 10, 32},
      {"two changes, the copy has the first", {{10, 5}, {40, 2}}, 2, true, 40, 2},
      {"a bare bump after a row change", {{10, 5}, {0, 0}}, 1, false, 0, 0},
      {"a bare bump the copy already has", {{0, 0}, {10, 5}}, 2, true, 10, 5},
      {"a copy older than the record", {{3, 1}}, 0, false, 0, 0},
      {"twenty changes, the oldest merged", std::vector<Change>(20, {7, 2}), 1, true, 7, 2},
      {"twenty changes, only the last wanted",
       [] {
         std::vector<Change> c(19, {0, 1});
         c.push_back({60, 4});
         return c;
       }(),
       20, true, 60, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Texture t;
    t.width = 8;
    t.height = 64;
    t.version = 1;
    for (const Change& change : c.changes) {
      if (change.count == 0)
        ++t.version;
      else
        t.MarkRowsChanged(change.first, change.count);
    }
    EXPECT_EQ(t.version, 1 + c.changes.size());
    int first = -1, count = -1;
    ASSERT_EQ(t.RowsChangedSince(c.since, first, count), c.known);
    if (c.known) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(count, c.count);
    }
  }
}

}  // namespace
}  // namespace qt
