/*
 * Checks that an id reaches only the value it was issued for, even though slot indexes are reused
 * and repeat from one pool to another. The tests obtain two ids with equal indexes and show that
 * the pool still tells them apart.
 */
#include "engine/handle_pool.h"

#include <gtest/gtest.h>

#include <string>

namespace qt {
namespace {

TEST(HandlePool, AStaleIdDoesNotReachTheValueThatTookItsSlot) {
  HandlePool<std::string> pool;
  SlotId old = pool.Add("old");
  pool.Release(old);
  SlotId fresh = pool.Add("fresh");
  ASSERT_EQ(fresh.index, old.index) << "the freed slot is taken again";
  EXPECT_FALSE(fresh == old);
  EXPECT_FALSE(pool.IsLive(old));
  EXPECT_EQ(pool.Get(old), nullptr);
  ASSERT_NE(pool.Get(fresh), nullptr);
  EXPECT_EQ(*pool.Get(fresh), "fresh");
  EXPECT_EQ(pool.Get(SlotId{}), nullptr);
  EXPECT_EQ(pool.Live(), 1);
}

TEST(HandlePool, IdsOfOneTableNeverMatchAnother) {
  HandlePool<int> first, second;
  SlotId a = first.Add(1);
  SlotId b = second.Add(2);
  ASSERT_EQ(a.index, b.index);
  EXPECT_EQ(second.Get(a), nullptr);
  EXPECT_EQ(first.Get(b), nullptr);
}

TEST(HandlePool, ReleasingAStaleIdLeavesTheNewTakerAlone) {
  HandlePool<int> pool;
  SlotId old = pool.Add(1);
  pool.Release(old);
  SlotId fresh = pool.Add(2);
  pool.Release(SlotId{});  // an empty id is no one's
#if GTEST_HAS_DEATH_TEST
  // A debug build must die here with this message, in a child process that leaves this pool
  // untouched. With NDEBUG the macro simply runs the statement, so the checks below follow a real
  // stale release.
  EXPECT_DEBUG_DEATH(pool.Release(old), "released twice");
#elif defined(NDEBUG)
  pool.Release(old);
#endif
  ASSERT_TRUE(pool.IsLive(fresh));
  EXPECT_EQ(*pool.Get(fresh), 2);
  EXPECT_EQ(pool.Live(), 1);
  SlotId next = pool.Add(3);
  EXPECT_NE(next.index, fresh.index) << "the live slot was not put back on the free list";
}

}  // namespace
}  // namespace qt
