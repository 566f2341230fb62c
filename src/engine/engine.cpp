/*
 * Owns the objects of a scene tree and drives their life. Objects sit in a handle table, while
 * scenes, parents and the update order hold plain pointers to them, so creation and removal must
 * keep these in step. A frame samples input, starts new components, runs their steps, and only
 * then destroys objects and swaps scenes. Creation steps are held back while building_ is above
 * zero, and Awaken delivers them once the tree is complete. Flags on each component record which
 * lifecycle steps it has had, so that overlapping paths do not send one twice.
 */
#include "engine/engine.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/audio.h"
#include "engine/debug_draw.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "engine/ui_system.h"

namespace qt {
namespace {

// The engine that handles resolve against. Engines form a chain through previous_, so nested ones
// should be destroyed in the reverse order of their construction.
Engine* current = nullptr;

// Packs a slot id into one map key, index in the upper half: index 3 with generation 2 becomes
// 0x300000002.
uint64_t SlotKey(SlotId id) { return (uint64_t(id.index) << 32) | id.generation; }

}  // namespace

namespace detail {
// CreateCopy points this at its table while it clones components, then puts the former value back.
const RemapTable* activeRemap = nullptr;

// Generation 0 marks an empty handle, which resolves to null without a table lookup.
SceneObject* ResolveObject(SlotId id) {
  return current && id.generation ? current->ResolveObject(id) : nullptr;
}
Component* ResolveComponent(SlotId id) {
  return current && id.generation ? current->ResolveComponent(id) : nullptr;
}
SlotId IdOf(const SceneObject* object) { return object ? object->id_ : SlotId{}; }
SlotId IdOf(const Component* component) { return component ? component->id_ : SlotId{}; }
}  // namespace detail

// Redirects handles into a template to the matching parts of its copy.
class Engine::Remap final : public detail::RemapTable {
 public:
  std::unordered_map<uint64_t, SlotId> objects, components;
  SlotId MapObject(SlotId id) const override { return Find(objects, id); }
  SlotId MapComponent(SlotId id) const override { return Find(components, id); }

 private:
  static SlotId Find(const std::unordered_map<uint64_t, SlotId>& map, SlotId id) {
    auto it = map.find(SlotKey(id));
    // An id that is not in the table belongs to something outside the copied tree and stays as it
    // is.
    return it == map.end() ? id : it->second;
  }
};

Engine::Engine()
    : active_(std::make_unique<Scene>()),
      survivors_(std::make_unique<Scene>(Scene{"Survivors", -1, {}})),
      templates_(std::make_unique<Scene>(Scene{"Templates", -1, {}})),
      steps_(time_),
      tweens_(std::make_unique<TweenSystem>(time_)),
      ui_(std::make_unique<UiSystem>()),
      audio_(std::make_unique<NullMixer>()),
      debug_(std::make_unique<DebugDraw>()),
      prefs_(std::make_unique<MemoryPrefs>()),
      previous_(current) {
  // previous_ has already saved the old value in the initialiser list.
  current = this;
  order_.reserve(256);
  startQueue_.reserve(256);
  startBatch_.reserve(256);
}

Engine::~Engine() {
  // Destruction steps still see a working engine; then every object goes.
  for (Scene* scene : {active_.get(), survivors_.get()}) {
    while (!scene->roots.empty()) DestroyTree(*scene->roots.back());
  }
  while (!templates_->roots.empty()) DestroyTree(*templates_->roots.back());
  // Restored only after the trees are gone, so that handles used in OnDisable and OnDestroy still
  // resolve here.
  current = previous_;
}

// Needs a living engine; HasCurrent tells whether there is one.
Engine& Engine::Current() { return *current; }
bool Engine::HasCurrent() { return current != nullptr; }

void Engine::SetAudio(std::unique_ptr<AudioMixer> mixer) { audio_ = std::move(mixer); }
void Engine::SetPrefs(std::unique_ptr<PrefStore> store) { prefs_ = std::move(store); }

// --- Frame -----------------------------------------------------------------------------------

void Engine::Frame(float realSeconds) {
  inFrame_ = true;
  time_.Advance(realSeconds);
  input_.Sample();
  ui_->Route(*this);
  // Starts come before the frame steps, so a component waiting in the queue can get Start and its
  // first OnFrame in the same frame.
  RunStarts();
  RunFrameSteps();
  tweens_->Update();
  steps_.Resume();
  RunAfterFrames();
  // Destruction and loading wait until the walks over order_ are done, because both free
  // components that it points to.
  CarryOutDestroys();
  CarryOutLoad();
  // Audio follows real time; sources destroyed or unloaded this frame are silent already.
  audio_->Tick(realSeconds);
  prefs_->EndFrame();
  inFrame_ = false;
}

void Engine::RunStarts() {
  // startBatch_ is empty here, so the swap leaves an empty queue. Components queued by a Start
  // call below land there and wait for the next frame.
  startBatch_.swap(startQueue_);
  for (const Ref<Component>& ref : startBatch_) {
    // The handle reads as null if the component was destroyed after it was queued.
    Component* c = ref.Get();
    if (!c) continue;
    // Cleared before the test below, so a component that is disabled now can be queued again when
    // it is next enabled.
    c->startQueued_ = false;
    if (c->started_ || c->object_->destroying_ || !c->IsLive()) continue;
    c->started_ = true;
    c->Start();
  }
  startBatch_.clear();
}

void Engine::RebuildOrder() {
  order_.clear();
  for (Scene* scene : {active_.get(), survivors_.get()})
    for (size_t i = 0; i < scene->roots.size(); ++i)
      VisitTree(*scene->roots[i], [this](SceneObject& o) {
        // Transforms are left out, so they get neither OnFrame nor AfterFrame.
        for (const auto& c : o.components_)
          if (c.get() != o.transform_) order_.push_back(c.get());
        return true;
      });
  orderDirty_ = false;
}

void Engine::RunFrameSteps() {
  if (orderDirty_) RebuildOrder();
  // Components added during the walk are not in order_ and join the next walk; destruction is
  // deferred to the end of the frame, so every pointer stays valid throughout.
  for (size_t i = 0, n = order_.size(); i < n; ++i) {
    Component* c = order_[i];
    if (c->started_ && !c->object_->destroying_ && c->IsLive()) c->OnFrame();
  }
}

void Engine::RunAfterFrames() {
  // The rebuilt order can include components attached since RunStarts, but their started_ is still
  // false, so their first AfterFrame comes in a later frame.
  if (orderDirty_) RebuildOrder();
  for (size_t i = 0, n = order_.size(); i < n; ++i) {
    Component* c = order_[i];
    if (c->started_ && !c->object_->destroying_ && c->IsLive()) c->AfterFrame();
  }
}

// --- Scenes ----------------------------------------------------------------------------------

int Engine::RegisterScene(std::string name, SceneBuilder build) {
  sceneList_.push_back({std::move(name), std::move(build)});
  return static_cast<int>(sceneList_.size()) - 1;
}

std::string_view Engine::SceneName(int index) const {
  if (index < 0 || index >= SceneCount()) return {};
  return sceneList_[static_cast<size_t>(index)].name;
}

// With duplicate names the scene registered first wins; an unknown name gives -1.
int Engine::SceneIndex(std::string_view name) const {
  for (size_t i = 0; i < sceneList_.size(); ++i)
    if (sceneList_[i].name == name) return static_cast<int>(i);
  return -1;
}

void Engine::LoadScene(std::string_view name) {
  int index = SceneIndex(name);
  if (index < 0) {
    LogError("No scene named \"" + std::string(name) + "\" is registered; nothing loaded");
    return;
  }
  // A later request in the same frame replaces this one, while a request that fails above leaves
  // an earlier one pending.
  pendingLoad_ = index;
}

void Engine::LoadScene(int index) {
  if (index < 0 || index >= SceneCount()) {
    LogError("No scene at list index " + std::to_string(index) + " (" +
             std::to_string(SceneCount()) + " registered); nothing loaded");
    return;
  }
  pendingLoad_ = index;
}

void Engine::LoadSceneNow(std::string_view name) {
  LoadScene(name);
  CarryOutLoad();
}

void Engine::LoadSceneNow(int index) {
  LoadScene(index);
  CarryOutLoad();
}

void Engine::CarryOutLoad() {
  if (pendingLoad_ < 0) return;
  int index = pendingLoad_;
  // Cleared before any callback runs, so a load requested by a destroy step or by the builder is
  // kept for the next CarryOutLoad.
  pendingLoad_ = -1;
  UnloadActive();
  BuildScene(index);
}

void Engine::UnloadActive() {
  while (!active_->roots.empty()) DestroyTree(*active_->roots.back());
  // Destroy steps run above may have queued further objects, such as survivors; they go before the
  // new scene is built.
  CarryOutDestroys();
}

void Engine::BuildScene(int index) {
  const SceneEntry& entry = sceneList_[static_cast<size_t>(index)];
  active_->name = entry.name;
  active_->listIndex = index;
  // A counter and not a flag, because CreateCopy inside the builder raises and lowers it too.
  ++building_;
  entry.build(*this);
  --building_;
  // Survivors are walked as well, since the builder may have moved new objects there. Components
  // already created are skipped by AwakenComponent.
  for (Scene* scene : {active_.get(), survivors_.get()})
    for (size_t i = 0; i < scene->roots.size(); ++i) Awaken(*scene->roots[i]);
}

// --- Objects ---------------------------------------------------------------------------------

SceneObject& Engine::NewObject(std::string name, SceneObject* parent, Scene* scene,
                               bool isTemplate) {
  // The object table owns the object; parents and scenes keep only plain pointers to it.
  SlotId id = objects_.Take();
  std::unique_ptr<SceneObject>& slot = objects_.At(id);
  slot.reset(new SceneObject());
  SceneObject& o = *slot;
  o.engine_ = this;
  o.id_ = id;
  o.name_ = std::move(name);
  // A parent decides both scene and template state, so the scene and isTemplate arguments count
  // only for roots. A copy made under a template is therefore itself part of that template.
  if (parent) {
    o.parent_ = parent;
    o.scene_ = parent->scene_;
    o.isTemplate_ = parent->isTemplate_;
    parent->children_.push_back(&o);
  } else {
    o.scene_ = scene;
    o.isTemplate_ = isTemplate;
    scene->roots.push_back(&o);
  }
  auto transform = std::make_unique<Transform>();
  o.transform_ = transform.get();
  o.Attach(std::move(transform));
  MarkOrderDirty();
  return o;
}

void Engine::RegisterComponent(Component& component) {
  // CreateCopy sets the id before attaching, because its remap table already sends handles to that
  // slot.
  if (!component.id_) component.id_ = components_.Take();  // else reserved
  components_.At(component.id_) = &component;
}

SceneObject& Engine::CreateObject(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent ? &parent->Object() : nullptr, active_.get(), false);
}

SceneObject& Engine::CreateTemplate(std::string name) {
  return NewObject(std::move(name), nullptr, templates_.get(), true);
}

// Copies the objects and their transforms but no other components, which CreateCopy adds later.
// Pairs are appended parent first, so the front one is the root of the copy.
void Engine::CopyTree(const SceneObject& from, SceneObject* parent, Scene* scene,
                      std::vector<std::pair<const SceneObject*, SceneObject*>>& pairs) {
  SceneObject& to = NewObject(from.name_, parent, scene, false);
  to.tag_ = from.tag_;
  to.activeFlag_ = from.activeFlag_;
  Transform& t = *to.transform_;
  // Local values keep the arrangement inside the tree whatever parent the copy gets.
  t.SetLocalPosition(from.transform_->LocalPosition());
  t.SetLocalRotation(from.transform_->LocalRotation());
  t.SetLocalScale(from.transform_->LocalScale());
  pairs.emplace_back(&from, &to);
  for (SceneObject* child : from.children_) CopyTree(*child, &to, scene, pairs);
}

SceneObject& Engine::CreateCopy(const SceneObject& original, Transform* parent) {
  ++building_;
  std::vector<std::pair<const SceneObject*, SceneObject*>> pairs;
  SceneObject* parentObject = parent ? &parent->Object() : nullptr;
  CopyTree(original, parentObject, active_.get(), pairs);

  // Reserve a slot for every copied component first, so that handles between them can be
  // redirected whatever their order.
  Remap remap;
  for (auto& [from, to] : pairs) {
    remap.objects[SlotKey(from->id_)] = to->id_;
    remap.components[SlotKey(from->transform_->id_)] = to->transform_->id_;
  }
  // Filled in the same order as the cloning loop below walks, so next picks the matching slot.
  // Both loops must skip the same components.
  std::vector<SlotId> reserved;
  for (auto& [from, to] : pairs)
    for (const auto& c : from->components_) {
      if (c.get() == from->transform_) continue;
      SlotId id = components_.Take();
      remap.components[SlotKey(c->id_)] = id;
      reserved.push_back(id);
    }

  // Saved and restored so that a copy made while another is being cloned does not lose the outer
  // table.
  const detail::RemapTable* outer = detail::activeRemap;
  detail::activeRemap = &remap;
  size_t next = 0;
  for (auto& [from, to] : pairs)
    for (const auto& c : from->components_) {
      if (c.get() == from->transform_) continue;
      std::unique_ptr<Component> copy = c->Clone();
      copy->id_ = reserved[next++];
      to->Attach(std::move(copy));
    }
  detail::activeRemap = outer;

  SceneObject& root = *pairs.front().second;
  --building_;
  // Inside a scene build or the positioned overload the counter is still above zero, and the outer
  // caller wakes the copy instead.
  if (building_ == 0) Awaken(root);
  return root;
}

SceneObject& Engine::CreateCopy(const SceneObject& original, Vec3 position, Quat rotation,
                                Transform* parent) {
  // Place the copy before its creation steps run, so that they see where it stands.
  ++building_;
  SceneObject& copy = CreateCopy(original, parent);
  copy.GetTransform().SetPosition(position);
  copy.GetTransform().SetRotation(rotation);
  --building_;
  if (building_ == 0) Awaken(copy);
  return copy;
}

// Marks the whole tree at once, so finds and frame steps skip it from now on, but queues only its
// top object. A second call on any marked object does nothing.
void Engine::Destroy(SceneObject& object) {
  if (object.destroying_) return;
  VisitTree(object, [](SceneObject& o) {
    o.destroying_ = true;
    return true;
  });
  destroyQueue_.emplace_back(&object);
}

void Engine::CarryOutDestroys() {
  // Destroy steps can queue more objects, so batches are taken until none is left. Swapping the
  // queue out keeps those additions from disturbing the loop over the batch.
  while (!destroyQueue_.empty()) {
    std::vector<ObjectRef> batch;
    batch.swap(destroyQueue_);
    for (const ObjectRef& ref : batch)
      if (SceneObject* o = ref.Get()) DestroyTree(*o);
  }
}

// Works in three passes: collect the tree, send the closing steps, then free the memory. Every
// object of the tree thus still exists while any OnDisable or OnDestroy in it runs.
void Engine::DestroyTree(SceneObject& root) {
  std::vector<SceneObject*> tree;
  VisitTree(root, [&](SceneObject& o) {
    o.destroying_ = true;
    tree.push_back(&o);
    return true;
  });
  for (SceneObject* o : tree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.enableSent_) {
        // Cleared before the call, so that a change made inside OnDisable cannot send it again.
        c.enableSent_ = false;
        c.OnDisable();
      }
      // Only components that had OnCreate get OnDestroy, except those whose OnCreate destroyed
      // their own object.
      if (c.created_ && !c.skipDestroyStep_) c.OnDestroy();
    }
  // Unlinked before the release below, since the lookup reads the object's parent or scene.
  auto& siblings = SiblingsOf(root);
  siblings.erase(std::find(siblings.begin(), siblings.end(), &root));
  for (SceneObject* o : tree) ReleaseObject(*o);
  // order_ still points to the freed components until it is rebuilt, so the mark must not be
  // skipped.
  MarkOrderDirty();
}

void Engine::ReleaseObject(SceneObject& object) {
  // The component slots are emptied while the object still owns its components, since their ids
  // are read from them.
  for (const auto& c : object.components_) {
    components_.At(c->id_) = nullptr;
    components_.Release(c->id_);
  }
  // Handles to the object read as empty before it goes, and its slot is left empty for reuse.
  std::unique_ptr<SceneObject> gone = std::move(objects_.At(object.id_));
  objects_.Release(object.id_);
  gone.reset();
}

// The whole tree moves, even when called on a child. Roots that already survive, and templates,
// are left alone.
void Engine::MarkSurvivesLoads(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent_) root = root->parent_;
  if (root->scene_ != active_.get()) return;
  auto& roots = active_->roots;
  roots.erase(std::find(roots.begin(), roots.end(), root));
  survivors_->roots.push_back(root);
  // Each object stores its scene, so the descendants must be updated along with the root list.
  MoveToScene(*root, survivors_.get(), false);
  MarkOrderDirty();
}

void Engine::MoveToScene(SceneObject& root, Scene* scene, bool isTemplate) {
  VisitTree(root, [&](SceneObject& o) {
    o.scene_ = scene;
    o.isTemplate_ = isTemplate;
    return true;
  });
}

std::vector<SceneObject*>& Engine::SiblingsOf(SceneObject& object) {
  if (object.parent_) return object.parent_->children_;
  return object.scene_->roots;
}

// Visits parents before children and stops everywhere once visit returns false. Indexing, with the
// size read each time, lets a visit append children, which are then visited too.
bool Engine::VisitTree(SceneObject& object, const std::function<bool(SceneObject&)>& visit) {
  if (!visit(object)) return false;
  for (size_t i = 0; i < object.children_.size(); ++i)
    if (!VisitTree(*object.children_[i], visit)) return false;
  return true;
}

// --- Lifecycle -------------------------------------------------------------------------------

void Engine::ComponentAttached(Component& component) {
  MarkOrderDirty();
  SceneObject& o = *component.object_;
  // Nothing is lost by returning: Awaken delivers the creation step after the build or when the
  // object becomes active.
  if (building_ > 0 || o.isTemplate_ || !o.ActiveInTree()) return;
  AwakenComponent(component);
}

void Engine::Awaken(SceneObject& root) {
  VisitTree(root, [this](SceneObject& o) {
    if (o.isTemplate_ || o.destroying_ || !o.activeFlag_) return true;
    if (!o.ActiveInTree()) return true;
    // OnCreate may add components or destroy the object, so the size and the flag are checked on
    // each round.
    for (size_t i = 0; i < o.components_.size() && !o.destroying_; ++i)
      AwakenComponent(*o.components_[i]);
    return true;
  });
}

void Engine::AwakenComponent(Component& c) {
  if (c.created_) return;
  SceneObject& o = *c.object_;
  // Set before the call, so that a nested Awaken does not create the component twice.
  c.created_ = true;
  bool wasDestroying = o.destroying_;
  c.OnCreate();
  if (o.destroying_) {
    // The component destroyed its own object in OnCreate: it gets no OnEnable, and DestroyTree
    // leaves out its OnDestroy.
    if (!wasDestroying) c.skipDestroyStep_ = true;
    return;
  }
  // Tested after OnCreate, which may have disabled the component or deactivated its object.
  if (c.enabled_ && o.ActiveInTree()) {
    c.enableSent_ = true;
    c.OnEnable();
    QueueStart(c);
  }
}

void Engine::ActivationChanged(SceneObject& root, bool nowActive) {
  if (building_ > 0 || root.isTemplate_) return;
  if (nowActive) {
    Awaken(root);  // components that never had their creation step get it now
    VisitTree(root, [this](SceneObject& o) {
      // A child whose own flag is off stays inactive under an active parent and gets nothing.
      if (!o.ActiveInTree() || o.destroying_) return true;
      for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        // enableSent_ filters out the components that Awaken has just enabled.
        if (c.created_ && c.enabled_ && !c.enableSent_) {
          c.enableSent_ = true;
          c.OnEnable();
          QueueStart(c);
        }
      }
      return true;
    });
  } else {
    VisitTree(root, [](SceneObject& o) {
      for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        // Only components that were told of being enabled are told of the opposite, so the two
        // calls stay paired.
        if (c.enableSent_) {
          c.enableSent_ = false;
          c.OnDisable();
        }
      }
      return true;
    });
  }
}

void Engine::ComponentEnabledChanged(Component& c) {
  SceneObject& o = *c.object_;
  // A change during a build or before creation needs no call, because AwakenComponent reads
  // enabled_ later.
  if (building_ > 0 || o.isTemplate_ || !c.created_ || o.destroying_ || !o.ActiveInTree()) return;
  if (c.enabled_ && !c.enableSent_) {
    c.enableSent_ = true;
    c.OnEnable();
    QueueStart(c);
  } else if (!c.enabled_ && c.enableSent_) {
    c.enableSent_ = false;
    c.OnDisable();
  }
}

void Engine::QueueStart(Component& c) {
  // Start comes once in a component's life, so enabling it again after it has started queues
  // nothing. Transforms are never queued.
  if (c.started_ || c.startQueued_ || &c == c.object_->transform_) return;
  c.startQueued_ = true;
  startQueue_.emplace_back(&c);
}

// --- Finds -----------------------------------------------------------------------------------

void Engine::VisitLoaded(const std::function<bool(SceneObject&)>& visit) const {
  for (Scene* scene : {active_.get(), survivors_.get()})
    for (size_t i = 0; i < scene->roots.size(); ++i)
      if (!VisitTree(*scene->roots[i], visit)) return;
}

SceneObject* Engine::Find(std::string_view name) const {
  SceneObject* found = nullptr;
  VisitLoaded([&](SceneObject& o) {
    // Returning false below ends the walk, so the first match in hierarchy order wins.
    if (!o.destroying_ && o.name_ == name && o.ActiveInTree()) found = &o;
    return found == nullptr;
  });
  return found;
}

SceneObject* Engine::FindTagged(std::string_view tag) const {
  SceneObject* found = nullptr;
  VisitLoaded([&](SceneObject& o) {
    if (!o.destroying_ && o.tag_ == tag && o.ActiveInTree()) found = &o;
    return found == nullptr;
  });
  return found;
}

void Engine::FindAllTagged(std::string_view tag, std::vector<SceneObject*>& out) const {
  VisitLoaded([&](SceneObject& o) {
    if (!o.destroying_ && o.tag_ == tag && o.ActiveInTree()) out.push_back(&o);
    return true;
  });
}

SceneObject* Engine::ResolveObject(SlotId id) const {
  const std::unique_ptr<SceneObject>* object = objects_.Get(id);
  return object ? object->get() : nullptr;
}

Component* Engine::ResolveComponent(SlotId id) const {
  Component* const* component = components_.Get(id);
  // Two different nulls meet here: no entry for the id, or a slot that is reserved but has no
  // component attached yet.
  return component ? *component : nullptr;
}

}  // namespace qt
