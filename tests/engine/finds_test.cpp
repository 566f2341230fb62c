/*
 * Checks the engine-wide and per-object searches against one shared scene that mixes active,
 * inactive, surviving and doomed objects. The fixture builds it through a registered scene
 * builder, loads it, then requests one destruction without running a frame, so the searches have
 * to pass over an object whose destruction is still pending. Each object carries a marker whose id
 * is the object's name, which lets a list of found components be compared as a list of strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace qt {
namespace {

class Marker : public ComponentOf<Marker> {
 public:
  std::string id;
};
// Naming Marker as the base makes a search for Marker return this type as well.
class SpecialMarker : public ComponentOf<SpecialMarker, Marker> {};

std::vector<std::string> Ids(const std::vector<Marker*>& markers) {
  std::vector<std::string> ids;
  for (Marker* m : markers) ids.push_back(m->id);
  return ids;
}

// Scene:  keeper (survives loads)
//         root ─ first ─ deep
//              ├ off (inactive) ─ hidden
//              └ second
//         loose (inactive)   doomed (destroy requested)
class FindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterScene("S", [this](Engine& e) {
      SceneObject& keeper = Add("keeper", nullptr, "Player");
      e.MarkSurvivesLoads(keeper);
      SceneObject& root = Add("root");
      SceneObject& first = Add("first", &root, "Player");
      Add("deep", &first);
      SceneObject& off = Add("off", &root, "Player");
      Add("hidden", &off, "Player");
      off.SetActive(false);
      SceneObject& second = Add("second", &root);
      // This object ends up with two markers, the plain one from Add and then this one, and the
      // searches list them in that order.
      second.AddComponent<SpecialMarker>().id = "second-special";
      Add("loose", nullptr, "Player").SetActive(false);
      Add("doomed", nullptr, "Doomed");
    });
    engine.LoadSceneNow("S");
    engine.Destroy(*engine.Find("doomed"));
  }

  SceneObject& Add(const std::string& name, SceneObject* parent = nullptr,
                   const std::string& tag = kNoTag) {
    SceneObject& o = engine.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
    o.SetTag(tag);
    o.AddComponent<Marker>().id = name;
    return o;
  }
  // Walks the loaded objects directly, because Find passes over inactive ones. The visitor's
  // result turns false once a match is held. The name must exist in the scene, since the result is
  // dereferenced.
  SceneObject& Get(const std::string& name) {
    SceneObject* found = nullptr;
    engine.VisitLoaded([&](SceneObject& o) {
      if (o.Name() == name) found = &o;
      return !found;
    });
    return *found;
  }

  Engine engine;
};

TEST_F(FindsTest, FindByNameOrTagSeesOnlyActiveObjectsInHierarchyOrder) {
  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {{"root", true},    {"deep", true},   {"keeper", true},  {"off", false},
                        {"hidden", false}, {"loose", false}, {"doomed", false}, {"nobody", false}};
  for (const Case& c : cases) {
    SceneObject* o = engine.Find(c.name);
    EXPECT_EQ(o != nullptr, c.found) << c.name;
    if (o) {
      EXPECT_EQ(o->Name(), c.name);
    }
  }
  // The loaded scene comes before the objects that survive loads.
  EXPECT_EQ(engine.FindTagged("Player"), &Get("first"));
  std::vector<SceneObject*> players;
  engine.FindAllTagged("Player", players);
  EXPECT_EQ(players, (std::vector<SceneObject*>{&Get("first"), &Get("keeper")}));
  EXPECT_EQ(engine.FindTagged("Doomed"), nullptr);

  // Activating the parent is enough for "hidden", which was never switched off itself.
  Get("off").SetActive(true);
  EXPECT_EQ(engine.Find("hidden"), &Get("hidden"));
  // Switching off the root takes its whole subtree out of the searches, which leaves the survivor
  // as the only active "Player".
  Get("root").SetActive(false);
  EXPECT_EQ(engine.Find("first"), nullptr);
  EXPECT_EQ(engine.FindTagged("Player"), &Get("keeper"));
}

TEST_F(FindsTest, ComponentFindsWalkActiveObjectsAndMatchDerivedTypes) {
  EXPECT_EQ(engine.FindComponent<Marker>()->id, "root");
  EXPECT_EQ(engine.FindComponent<SpecialMarker>()->id, "second-special");
  std::vector<Marker*> all;
  engine.FindComponents(all);
  EXPECT_EQ(Ids(all), (std::vector<std::string>{"root", "first", "deep", "second", "second-special",
                                                "keeper"}));
  std::vector<Marker*> withInactive;
  engine.FindComponents(withInactive, true);
  EXPECT_EQ(withInactive.size(), all.size() + 3) << "off, hidden and loose; never doomed";

  // Once a destruction is requested, the finds look past the object at once.
  engine.Destroy(Get("root"));
  // With root's tree and "doomed" awaiting destruction and "loose" inactive, the walk gets as far
  // as the survivor.
  EXPECT_EQ(engine.FindComponent<Marker>()->id, "keeper");
  EXPECT_EQ(engine.Find("deep"), nullptr);
}

TEST_F(FindsTest, ComponentInChildrenIsDepthFirstSelfFirstAndSkipsInactive) {
  SceneObject& root = Get("root");
  EXPECT_EQ(root.FindBelow<Marker>()->id, "root");
  EXPECT_EQ(root.FindBelow<SpecialMarker>()->id, "second-special");
  std::vector<Marker*> found;
  root.CollectBelow(found);
  EXPECT_EQ(Ids(found),
            (std::vector<std::string>{"root", "first", "deep", "second", "second-special"}));
  found.clear();
  root.CollectBelow(found, true);
  EXPECT_EQ(Ids(found), (std::vector<std::string>{"root", "first", "deep", "off", "hidden",
                                                  "second", "second-special"}));
  // The object asked is itself inactive, so even its own marker is passed over unless inactive
  // objects are asked for.
  EXPECT_EQ(Get("off").FindBelow<Marker>(), nullptr);
  EXPECT_EQ(Get("off").FindBelow<Marker>(true)->id, "off");
}

TEST_F(FindsTest, ComponentInParentIsNearestFirst) {
  SceneObject& deep = Get("deep");
  EXPECT_EQ(deep.FindAbove<Marker>()->id, "deep");
  // The special marker sits on "second", a sibling branch that is not on the way up from "deep".
  EXPECT_EQ(deep.FindAbove<SpecialMarker>(), nullptr);
  std::vector<Marker*> found;
  deep.CollectAbove(found);
  EXPECT_EQ(Ids(found), (std::vector<std::string>{"deep", "first", "root"}));
  EXPECT_EQ(Get("hidden").FindAbove<Marker>()->id, "hidden")
      << "ancestors are searched whether active or not";
}

}  // namespace
}  // namespace qt
