/*
 * Checks when handles to objects and components turn empty: not at the destroy request, but once a
 * frame has carried it out or a scene load has removed the target. The fixture's tests take
 * handles while the targets exist, run a frame, and then ask the handles, since plain references
 * to destroyed objects may no longer be used.
 */
#include "engine/handle.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace qt {
namespace {

class Thing : public ComponentOf<Thing> {};

class HandlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterScene("A", [](Engine& e) { e.CreateObject("a-object").AddComponent<Thing>(); });
    engine.RegisterScene("B", [](Engine&) {});
    engine.LoadSceneNow("A");
  }
  Engine engine;
};

TEST_F(HandlesTest, HandlesReadEmptyOnceTheDestructionIsCarriedOut) {
  SceneObject& parent = engine.CreateObject("parent");
  SceneObject& child = engine.CreateObject("child", &parent.GetTransform());
  ObjectRef parentRef = &parent, childRef = &child;
  Ref<Thing> thing = &child.AddComponent<Thing>();
  Ref<Transform> transform = &child.GetTransform();

  // Only the parent is named, but the child and its components go with it.
  engine.Destroy(parent);
  EXPECT_EQ(childRef.Get(), &child) << "until the end of the frame the object is still there";
  EXPECT_TRUE(child.IsDestroying());
  engine.Frame(0.1f);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(thing);
  EXPECT_FALSE(transform);
  EXPECT_EQ(thing.Get(), nullptr);
}

TEST_F(HandlesTest, ANewObjectInAFreedSlotDoesNotReviveOldHandles) {
  ObjectRef old = &engine.CreateObject("old");
  Ref<Thing> oldThing = &old->AddComponent<Thing>();
  engine.Destroy(*old);
  engine.Frame(0.1f);
  // Fill freed slots with new objects and components; none may answer the old handles.
  for (int i = 0; i < 8; ++i) engine.CreateObject("new").AddComponent<Thing>();
  EXPECT_FALSE(old);
  EXPECT_FALSE(oldThing);
}

TEST_F(HandlesTest, SceneLoadEmptiesHandlesIntoTheOldSceneButNotIntoSurvivors) {
  ObjectRef sceneObject = engine.Find("a-object");
  Ref<Thing> sceneThing = sceneObject->FindOwn<Thing>();
  SceneObject& keeper = engine.CreateObject("keeper");
  Ref<Thing> keptThing = &keeper.AddComponent<Thing>();
  engine.MarkSurvivesLoads(keeper);
  // This only requests the load, which the next frame carries out, so the handles above still
  // point into the old scene.
  engine.LoadScene("B");
  engine.Frame(0.1f);
  EXPECT_FALSE(sceneObject);
  EXPECT_FALSE(sceneThing);
  ASSERT_TRUE(keptThing);
  // The survivor is the same object at the same address, not a copy moved into the new scene.
  EXPECT_EQ(&keptThing->Object(), &keeper);
}

TEST(Handles, EmptyAndComparedByIdentity) {
  Engine engine;
  ObjectRef none;
  Ref<Thing> noThing;
  EXPECT_FALSE(none);
  EXPECT_EQ(noThing.Get(), nullptr);
  SceneObject& a = engine.CreateObject("a");
  SceneObject& b = engine.CreateObject("b");
  EXPECT_EQ(ObjectRef(&a), ObjectRef(&a));
  EXPECT_FALSE(ObjectRef(&a) == ObjectRef(&b));
  // A handle made from null equals a default one, so there is a single empty state to test for.
  EXPECT_EQ(ObjectRef(nullptr), none);
}

}  // namespace
}  // namespace qt
