/*
 * Builds a template tree whose components refer to one another and to an object outside it, then
 * checks what CreateCopy makes of it. A copy takes the field values, has references within the
 * tree redirected to its own objects, is placed, and after that gets its creation steps. Holder
 * records what it sees in OnCreate, which shows that order; StepLog records the whole run of
 * steps. The template itself stays out of searches and gets no steps, but what is written into it
 * reaches copies made later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace qt {
namespace {

class Leaf : public ComponentOf<Leaf> {
 public:
  int number = 0;
};

// Holds every kind of reference a component keeps to others.
class Holder : public ComponentOf<Holder> {
 public:
  int count = 0;
  std::string label;
  Ref<Leaf> leaf;
  ObjectRef object;
  std::vector<Ref<Leaf>> leaves;
  Ref<Transform> transform;
  Ref<Holder> self;
  // What the creation step saw.
  Vec3 createdAt;
  Ref<Leaf> leafAtCreation;

 protected:
  void OnCreate() override {
    // Read here rather than after CreateCopy returns, so a placement or redirection that came too
    // late would show as a wrong position or a reference into the template.
    createdAt = GetTransform().Position();
    leafAtCreation = leaf;
  }
};

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterScene(
        "Scene", [](Engine& e) { e.CreateObject("outside").AddComponent<Leaf>().number = 99; });
    engine.LoadSceneNow("Scene");
    outside = engine.Find("outside")->FindOwn<Leaf>();

    // root (Holder, Leaf 1) with children a (Leaf 2) and b, whose child c has Leaf 3.
    root = &engine.CreateTemplate("root");
    holder = &root->AddComponent<Holder>();
    Leaf& p1 = root->AddComponent<Leaf>();
    p1.number = 1;
    // Objects created under a template's transform become part of the template and are as inert as
    // its root.
    SceneObject& a = engine.CreateObject("a", &root->GetTransform());
    a.AddComponent<Leaf>().number = 2;
    SceneObject& b = engine.CreateObject("b", &root->GetTransform());
    SceneObject& c = engine.CreateObject("c", &b.GetTransform());
    c.AddComponent<Leaf>().number = 3;
    c.GetTransform().SetLocalPosition({0, 5, 0});

    holder->count = 7;
    holder->label = "prefab";
    holder->leaf = a.FindOwn<Leaf>();
    holder->object = &c;
    // Four targets in different places: the root itself, a grandchild, an object outside and a
    // child, so each entry has to be resolved by its own target.
    holder->leaves = {&p1, c.FindOwn<Leaf>(), outside, a.FindOwn<Leaf>()};
    holder->transform = &b.GetTransform();
    holder->self = holder;
  }

  Engine engine;
  Leaf* outside = nullptr;
  SceneObject* root = nullptr;
  Holder* holder = nullptr;
};

TEST_F(TemplateTest, CopyTakesFieldValuesAndRedirectsInnerReferences) {
  SceneObject& copy = engine.CreateCopy(*root);
  Holder& h = *copy.FindOwn<Holder>();
  ASSERT_NE(&h, holder);
  SceneObject& a = *copy.Children()[0];
  SceneObject& b = *copy.Children()[1];
  SceneObject& c = *b.Children()[0];

  EXPECT_EQ(h.count, 7);
  EXPECT_EQ(h.label, "prefab");
  EXPECT_EQ(h.leaf.Get(), a.FindOwn<Leaf>());
  EXPECT_EQ(h.object.Get(), &c);
  ASSERT_EQ(h.leaves.size(), 4u);
  EXPECT_EQ(h.leaves[0].Get(), copy.FindOwn<Leaf>());
  EXPECT_EQ(h.leaves[1].Get(), c.FindOwn<Leaf>());
  EXPECT_EQ(h.leaves[2].Get(), outside) << "a reference out of the template is kept";
  EXPECT_EQ(h.leaves[3].Get(), a.FindOwn<Leaf>());
  EXPECT_EQ(h.transform.Get(), &b.GetTransform());
  EXPECT_EQ(h.self.Get(), &h);
  EXPECT_EQ(h.leafAtCreation.Get(), a.FindOwn<Leaf>())
      << "references are redirected before the creation step";
  EXPECT_EQ(c.FindOwn<Leaf>()->number, 3);
  EXPECT_EQ(c.GetTransform().LocalPosition(), (Vec3{0, 5, 0}));

  // The template itself still points into the template.
  EXPECT_EQ(holder->leaf.Get(), root->Children()[0]->FindOwn<Leaf>());
  EXPECT_EQ(holder->self.Get(), holder);
  EXPECT_FALSE(copy.IsTemplate());
  EXPECT_EQ(engine.Find("root"), &copy) << "the copy is in the scene, the template is not";
}

TEST_F(TemplateTest, ReferencesCopiedLaterAreNotRedirected) {
  SceneObject& copy = engine.CreateCopy(*root);
  Holder& h = *copy.FindOwn<Holder>();
  // Redirection lasts no longer than CreateCopy itself; if it stayed in force, this reference
  // would land on the leaf of the new copy.
  Ref<Leaf> toTemplate = holder->leaf;  // an ordinary copy, outside any instantiation
  EXPECT_EQ(toTemplate.Get(), holder->leaf.Get());
  EXPECT_NE(toTemplate.Get(), h.leaf.Get());
}

TEST_F(TemplateTest, WritesIntoTheTemplateReachLaterCopiesOnly) {
  SceneObject& before = engine.CreateCopy(*root);
  holder->count = 8;
  // outside does not belong to the template, so the later copy keeps this reference as it stands,
  // while the earlier copy still points at its own leaf.
  holder->leaf = outside;
  root->Children()[0]->FindOwn<Leaf>()->number = 20;
  SceneObject& after = engine.CreateCopy(*root);

  EXPECT_EQ(before.FindOwn<Holder>()->count, 7);
  EXPECT_EQ(before.Children()[0]->FindOwn<Leaf>()->number, 2);
  EXPECT_EQ(before.FindOwn<Holder>()->leaf.Get(), before.Children()[0]->FindOwn<Leaf>());
  EXPECT_EQ(after.FindOwn<Holder>()->count, 8);
  EXPECT_EQ(after.Children()[0]->FindOwn<Leaf>()->number, 20);
  EXPECT_EQ(after.FindOwn<Holder>()->leaf.Get(), outside);
}

TEST_F(TemplateTest, CopyOfACopyRedirectsIntoTheNewestCopy) {
  SceneObject& first = engine.CreateCopy(*root);
  // The inner references of first point into first, so they are resolved against that tree and not
  // against the template it came from.
  SceneObject& second = engine.CreateCopy(first);
  Holder& h = *second.FindOwn<Holder>();
  EXPECT_EQ(h.leaf.Get(), second.Children()[0]->FindOwn<Leaf>());
  EXPECT_EQ(h.leaves[2].Get(), outside);
  EXPECT_EQ(first.FindOwn<Holder>()->leaf.Get(), first.Children()[0]->FindOwn<Leaf>());
}

TEST_F(TemplateTest, PlacedCopyIsInPlaceForItsCreationStepAndUnderItsParent) {
  Transform& parent = engine.CreateObject("parent").GetTransform();
  parent.SetPosition({10, 0, 0});
  // The position is in world space: under a parent at (10, 0, 0) the copy stands at (1, 2, 3),
  // which makes its local position (-9, 2, 3).
  SceneObject& copy = engine.CreateCopy(*root, {1, 2, 3}, Quat::Euler(0, 90, 0), &parent);
  Holder& h = *copy.FindOwn<Holder>();
  EXPECT_EQ(copy.Parent(), &parent.Object());
  EXPECT_LT(Distance(h.createdAt, Vec3{1, 2, 3}), 1e-5f);
  EXPECT_LT(Distance(copy.GetTransform().Position(), Vec3{1, 2, 3}), 1e-5f);
  EXPECT_LT(Angle(copy.GetTransform().Rotation(), Quat::Euler(0, 90, 0)), 1e-3f);
}

TEST_F(TemplateTest, TemplatesStayInert) {
  // The template's components never get a step and the template is never found.
  struct Counter : ComponentOf<Counter> {
    int* calls = nullptr;
    void OnCreate() override { ++*calls; }
    void OnFrame() override { ++*calls; }
  };
  int calls = 0;
  SceneObject& t = engine.CreateTemplate("inert");
  // calls is set after AddComponent returns, so a creation step run on the template at that point
  // would write through a null pointer.
  t.AddComponent<Counter>().calls = &calls;
  engine.CreateObject("child", &t.GetTransform()).AddComponent<Counter>().calls = &calls;
  engine.Frame(0.1f);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(engine.Find("inert"), nullptr);
  EXPECT_EQ(engine.Find("child"), nullptr);
  EXPECT_EQ(engine.FindComponent<Counter>(), nullptr);

  // The pointer is copied before OnCreate runs, so the copies of root and child both count into
  // the same variable: 0 + 2 = 2.
  engine.CreateCopy(t);
  EXPECT_EQ(calls, 2) << "each copied component gets its creation step";
}

// Records its steps as "object:step"; `destroyOwnObject` makes it act like a duplicate
// singleton that removes itself in its creation step.
class StepLog : public ComponentOf<StepLog> {
 public:
  std::vector<std::string>* log = nullptr;
  bool destroyOwnObject = false;

 protected:
  void OnCreate() override {
    Log("create");
    // Destroy is queued, so the object still exists when this step returns.
    if (destroyOwnObject) Object().GetEngine().Destroy(Object());
  }
  void OnEnable() override { Log("enable"); }
  void Start() override { Log("start"); }
  void OnFrame() override { Log("update"); }
  void OnDisable() override { Log("disable"); }
  void OnDestroy() override { Log("destroy"); }

 private:
  void Log(const char* step) { log->push_back(Name() + ":" + step); }
};

TEST_F(TemplateTest, CopyThatDestroysItselfInCreationGetsNoLaterStep) {
  std::vector<std::string> log;
  SceneObject& t = engine.CreateTemplate("dup");
  t.AddComponent<StepLog>().log = &log;  // created before the self-destroying one
  StepLog& self = t.AddComponent<StepLog>();
  self.log = &log;
  self.destroyOwnObject = true;
  t.AddComponent<StepLog>().log = &log;  // never created
  engine.CreateObject("dup-child", &t.GetTransform()).AddComponent<StepLog>().log = &log;

  // Held as an ObjectRef because the object goes away during the frames below; the reference then
  // reads as empty, where a plain pointer would dangle.
  ObjectRef copy = &engine.CreateCopy(t);
  EXPECT_EQ(log, (std::vector<std::string>{"dup:create", "dup:enable", "dup:create"}));
  // No start or update appears although two frames run, and the component that asked for the
  // destruction, having never been enabled, gets neither disable nor destroy.
  engine.Frame(0.1f);
  engine.Frame(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"dup:create", "dup:enable", "dup:create", "dup:disable",
                                           "dup:destroy"}))
      << "only the component created before it is disabled and destroyed";
  EXPECT_FALSE(copy);
}

}  // namespace
}  // namespace qt
