/*
 * Runs one create, destroy and create-again sequence, then a lost context, over four kinds of
 * resource on the null device. A table of callbacks turns each kind's typed handle into a bare
 * slot id, so one loop body checks them all the same way.
 */
#include <gtest/gtest.h>

#include <functional>

#include "render/null_device.h"

namespace qt::render {
namespace {

// One kind of device resource, reached through its handle's slot id.
struct Kind {
  const char* name;
  std::function<SlotId(Device&)> create;
  std::function<void(Device&, SlotId)> destroy;
  std::function<int(const NullDevice&)> live;
};

TEST(DeviceHandles, AStaleHandleDoesNotReachTheResourceThatTookItsSlot) {
  const Kind kinds[] = {
      {"buffer", [](Device& d) { return d.CreateBuffer({}).id; },
       [](Device& d, SlotId id) { d.DestroyBuffer({id}); },
       [](const NullDevice& d) { return d.LiveBuffers(); }},
      {"texture", [](Device& d) { return d.CreateTexture({}).id; },
       [](Device& d, SlotId id) { d.DestroyTexture({id}); },
       [](const NullDevice& d) { return d.LiveTextures(); }},
      {"target", [](Device& d) { return d.CreateTarget({}).id; },
       [](Device& d, SlotId id) { d.DestroyTarget({id}); },
       [](const NullDevice& d) { return d.LiveTargets(); }},
      {"pipeline",
       [](Device& d) {
         PipelineDesc desc;
         return d.CreatePipeline(desc).id;
       },
       [](Device& d, SlotId id) { d.DestroyPipeline({id}); },
       [](const NullDevice& d) { return d.LivePipelines(); }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    NullDevice device;
    SlotId old = k.create(device);
    k.destroy(device, old);
    SlotId fresh = k.create(device);
    ASSERT_EQ(fresh.index, old.index) << "the new resource takes the freed slot";
    // The index is the same, so some other part of the id has to differ; without that the old
    // handle would name the new resource.
    EXPECT_FALSE(fresh == old);
    // Destroying through the stale handle must leave the new resource alone.
#if GTEST_HAS_DEATH_TEST
    EXPECT_DEBUG_DEATH(k.destroy(device, old), "released twice");
#elif defined(NDEBUG)
    k.destroy(device, old);
#endif
    // In a debug build the stale destroy dies in the death test's child process and this device
    // never sees it. Under NDEBUG it ran right here and must have done nothing. Either way only
    // fresh is live.
    EXPECT_EQ(k.live(device), 1);

    // After a lost context the tables start again, and a handle from before names nothing.
    device.ContextRestored();
    SlotId afterLoss = k.create(device);
    // Nobody destroyed fresh, yet its index is handed out again, which shows that the restore
    // emptied the table.
    ASSERT_EQ(afterLoss.index, fresh.index);
    EXPECT_FALSE(afterLoss == fresh);
#if GTEST_HAS_DEATH_TEST
    EXPECT_DEBUG_DEATH(k.destroy(device, fresh), "released twice");
#elif defined(NDEBUG)
    k.destroy(device, fresh);
#endif
    EXPECT_EQ(k.live(device), 1);
    k.destroy(device, afterLoss);
    EXPECT_EQ(k.live(device), 0);
  }
}

}  // namespace
}  // namespace qt::render
