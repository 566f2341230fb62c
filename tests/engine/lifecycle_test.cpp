/*
 * Checks the order of lifecycle hooks with a component that appends (object name, phase) pairs to
 * a list shared by the whole fixture. Tests register a scene builder, load the scene, run frames
 * and compare the list, clearing it to drop earlier calls. Callbacks set on a recorder create,
 * destroy, reparent or load from inside a hook, to show what takes effect at once and what waits.
 * Within a frame the order is pending starts, updates, after-frame steps, then requested
 * destructions and scene loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

namespace qt {
namespace {

using Calls = std::vector<std::pair<std::string, std::string>>;

// Records every lifecycle hook as (object name, phase).
class Recorder : public ComponentOf<Recorder> {
 public:
  explicit Recorder(Calls* calls) : calls_(calls) {}
  // Both callbacks run after their phase is logged, so calls they cause are recorded behind it.
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onCreate;

 protected:
  void OnCreate() override {
    Log("create");
    if (onCreate) onCreate(*this);
  }
  void OnEnable() override { Log("enable"); }
  void OnDisable() override { Log("disable"); }
  void Start() override { Log("start"); }
  void OnFrame() override {
    Log("update");
    if (onUpdate) onUpdate(*this);
  }
  void AfterFrame() override { Log("after"); }
  void OnDestroy() override { Log("destroy"); }

 private:
  void Log(const char* phase) { calls_->emplace_back(Name(), phase); }
  // Borrowed from the fixture; it must outlive the component, which still logs while being torn
  // down.
  Calls* calls_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  Calls calls;  // outlives the engine, whose teardown still records
  Engine engine;

  Recorder& Add(const std::string& name, Transform* parent = nullptr) {
    return engine.CreateObject(name, parent).AddComponent<Recorder>(&calls);
  }
};

TEST_F(LifecycleTest, LoadedSceneRunsCreationStepsInHierarchyOrderBeforeAnyStart) {
  engine.RegisterScene("A", [&](Engine&) {
    Recorder& root = Add("root");
    Add("child", &root.GetTransform());
    Add("second");
    calls.emplace_back("builder", "done");
  });
  engine.LoadSceneNow("A");
  // The builder finishes before any hook runs. Each object then gets create and enable together
  // before the next object has its turn.
  EXPECT_EQ(calls, (Calls{{"builder", "done"},
                          {"root", "create"},
                          {"root", "enable"},
                          {"child", "create"},
                          {"child", "enable"},
                          {"second", "create"},
                          {"second", "enable"}}));
  calls.clear();
  engine.Frame(0.1f);
  // Each phase goes through the whole scene before the next one begins, so no object updates
  // before the others have started.
  EXPECT_EQ(calls, (Calls{{"root", "start"},
                          {"child", "start"},
                          {"second", "start"},
                          {"root", "update"},
                          {"child", "update"},
                          {"second", "update"},
                          {"root", "after"},
                          {"child", "after"},
                          {"second", "after"}}));
}

TEST_F(LifecycleTest, ObjectMadeDuringFrameStepIsCreatedAtOnceAndStartsNextFrame) {
  // The template itself records no calls. Only the copy does, under the template's name.
  SceneObject& prefab = engine.CreateTemplate("spawned");
  prefab.AddComponent<Recorder>(&calls);
  engine.RegisterScene("A", [&](Engine& e) {
    Recorder& spawner = Add("spawner");
    spawner.onUpdate = [&e, &prefab, this](Recorder& self) {
      // The count is 1 during the first frame, so just one copy is made and the second frame shows
      // how it settles in.
      if (e.GetTime().framesBegun == 1) {
        e.CreateCopy(prefab);
        calls.emplace_back("spawner", "instantiated");
      }
      (void)self;
    };
  });
  engine.LoadSceneNow("A");
  calls.clear();
  engine.Frame(0.1f);
  EXPECT_EQ(calls, (Calls{{"spawner", "start"},
                          {"spawner", "update"},
                          {"spawned", "create"},
                          {"spawned", "enable"},
                          {"spawner", "instantiated"},
                          {"spawner", "after"}}))
      << "the copy joins the after-frame walk but has not started, so it gets no after-frame "
         "step before its start";
  calls.clear();
  engine.Frame(0.1f);
  EXPECT_EQ(calls, (Calls{{"spawned", "start"},
                          {"spawner", "update"},
                          {"spawned", "update"},
                          {"spawner", "after"},
                          {"spawned", "after"}}));
}

TEST_F(LifecycleTest, DestroyDuringFrameIsCarriedOutAtItsEnd) {
  ObjectRef victimRef;
  engine.RegisterScene("A", [&](Engine& e) {
    Recorder& killer = Add("killer");
    Recorder& victim = Add("victim");
    Add("victim-child", &victim.GetTransform());
    victimRef = &victim.Object();
    // The handle is copied into the callback, so it has to be set on the line before. The killer
    // still updates in the second frame, when a raw pointer would dangle but the handle reads
    // empty.
    killer.onUpdate = [&e, victimRef](Recorder&) {
      if (SceneObject* v = victimRef.Get()) e.Destroy(*v);
    };
  });
  engine.LoadSceneNow("A");
  engine.Frame(0.1f);  // starts, and the destroy
  EXPECT_FALSE(victimRef);
  calls.clear();
  engine.Frame(0.1f);
  // The victim's child is gone as well, though only the victim was destroyed by name.
  EXPECT_EQ(calls, (Calls{{"killer", "update"}, {"killer", "after"}}));
}

TEST_F(LifecycleTest, DestroyedObjectSkipsTheRestOfTheFrameAndGetsDisableThenDestroy) {
  engine.RegisterScene("A", [&](Engine& e) {
    Recorder& killer = Add("killer");
    Add("victim");
    killer.onUpdate = [&e](Recorder&) {
      if (SceneObject* v = e.Find("victim")) e.Destroy(*v);
    };
  });
  engine.LoadSceneNow("A");
  calls.clear();
  engine.Frame(0.1f);
  // The killer comes first in the walk, so the victim has started but gets neither its update nor
  // its after-frame step. Its disable and destroy wait until the after-frame walk is over.
  EXPECT_EQ(calls, (Calls{{"killer", "start"},
                          {"victim", "start"},
                          {"killer", "update"},
                          {"killer", "after"},
                          {"victim", "disable"},
                          {"victim", "destroy"}}));
}

TEST_F(LifecycleTest, SceneLoadReplacesTheSceneAndKeepsSurvivors) {
  engine.RegisterScene("A", [&](Engine& e) {
    Add("a-object");
    Recorder& keeper = Add("keeper");
    e.MarkSurvivesLoads(keeper.Object());
    Recorder& loader = Add("loader");
    loader.onUpdate = [&e](Recorder&) { e.LoadScene("B"); };
  });
  engine.RegisterScene("B", [&](Engine&) { Add("b-object"); });
  engine.LoadSceneNow("A");
  engine.Frame(0.1f);  // requests B at the end of this frame
  EXPECT_EQ(engine.ActiveScene().name, "B");
  // Scenes are numbered from zero in the order they were registered, so A is 0 and B is 1.
  EXPECT_EQ(engine.ActiveScene().listIndex, 1);
  Calls tail(calls.end() - 8, calls.end());
  // Survivors are walked after the scene's own objects, so the keeper comes behind the loader
  // although it was added earlier. The old scene is then taken down from its last root to its
  // first, and only after that are the new scene's objects created.
  EXPECT_EQ(tail, (Calls{{"loader", "after"},
                         {"keeper", "after"},
                         {"loader", "disable"},
                         {"loader", "destroy"},
                         {"a-object", "disable"},
                         {"a-object", "destroy"},
                         {"b-object", "create"},
                         {"b-object", "enable"}}));
  calls.clear();
  engine.Frame(0.1f);
  // The keeper started in the frame before the load and is not started again.
  EXPECT_EQ(calls, (Calls{{"b-object", "start"},
                          {"b-object", "update"},
                          {"keeper", "update"},
                          {"b-object", "after"},
                          {"keeper", "after"}}));
  EXPECT_NE(engine.Find("keeper"), nullptr);
  EXPECT_EQ(engine.Find("a-object"), nullptr);
}

TEST_F(LifecycleTest, UnknownSceneIsOneErrorLineAndNothingElse) {
  LogCapture log;
  engine.RegisterScene("A", [&](Engine&) { Add("a-object"); });
  engine.LoadSceneNow("A");
  engine.LoadScene("Nowhere");
  // Only one scene is registered, so index 7 is out of range. Each of the two bad requests logs
  // its own error and leaves the running scene in place.
  engine.LoadScene(7);
  engine.Frame(0.1f);
  EXPECT_EQ(engine.ActiveScene().name, "A");
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_NE(log.Errors()[0].find("Nowhere"), std::string::npos);
  EXPECT_NE(engine.Find("a-object"), nullptr);
}

TEST_F(LifecycleTest, DuplicateDestroyingItselfInCreationGetsNoLaterStep) {
  engine.RegisterScene("A", [&](Engine& e) {
    Add("first");
    Recorder& dup = Add("dup");
    // The recorder already exists at this point, but its create hook waits for the builder to
    // finish, so the callback is set in time.
    dup.onCreate = [&e](Recorder& self) { e.Destroy(self.Object()); };
  });
  engine.LoadSceneNow("A");
  engine.Frame(0.1f);
  for (const auto& [object, phase] : calls) {
    if (object == "dup") {
      // This rules out destroy as well: an object destroyed in its own create hook was never
      // enabled, and it goes without enable, disable or destroy.
      EXPECT_EQ(phase, "create");
    }
  }
  EXPECT_EQ(engine.Find("dup"), nullptr);
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedWhenFirstActivated) {
  engine.RegisterScene("A", [&](Engine&) {
    Recorder& r = Add("sleeper");
    r.Object().SetActive(false);
  });
  engine.LoadSceneNow("A");
  engine.Frame(0.1f);
  EXPECT_TRUE(calls.empty());
  // The object is reached through the scene's roots because Find does not return inactive objects.
  engine.ActiveScene().roots[0]->SetActive(true);
  // Both hooks run inside SetActive, before another frame begins. Start still waits for the next
  // frame.
  EXPECT_EQ(calls, (Calls{{"sleeper", "create"}, {"sleeper", "enable"}}));
  calls.clear();
  engine.Frame(0.1f);
  EXPECT_EQ(calls, (Calls{{"sleeper", "start"}, {"sleeper", "update"}, {"sleeper", "after"}}));
  calls.clear();
  engine.ActiveScene().roots[0]->SetActive(false);
  engine.Frame(0.1f);
  // The object stays in the scene, but the frame's walks pass it by and it gets no destroy.
  EXPECT_EQ(calls, (Calls{{"sleeper", "disable"}}));
}

TEST_F(LifecycleTest, ReparentingDuringTheWalkTakesEffectInTheNextWalk) {
  engine.RegisterScene("A", [&](Engine& e) {
    Recorder& a = Add("a");
    Add("b");
    a.onUpdate = [&e](Recorder& self) {
      // The names are looked up when the callback runs, so it can refer to "c", which the builder
      // adds only afterwards. The check on the count keeps the move to the first frame.
      if (e.GetTime().framesBegun == 1)
        e.Find("b")->GetTransform().SetParent(&e.Find("c")->GetTransform());
      (void)self;
    };
    Add("c");
  });
  engine.LoadSceneNow("A");
  engine.Frame(0.1f);
  calls.clear();
  engine.Frame(0.1f);
  Calls updates;
  for (auto& c : calls)
    if (c.second == "update") updates.push_back(c);
  // As a root, "b" stood between "a" and "c". As a child of "c" it is now visited after it.
  EXPECT_EQ(updates, (Calls{{"a", "update"}, {"c", "update"}, {"b", "update"}}));
}

}  // namespace
}  // namespace qt
