// The engine: object and component tables, scenes, the frame loop and finds.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/steps.h"
#include "engine/time.h"

namespace qt {

class TweenSystem;
class UiSystem;
class AudioMixer;
class DebugDraw;

struct Scene {
  std::string name;
  int listIndex = -1;
  std::vector<SceneObject*> roots;
};

using SceneBuilder = std::function<void(Engine&)>;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that handles resolve against: the most recently constructed one still alive.
  static Engine& Current();
  static bool HasCurrent();

  // --- Frame -------------------------------------------------------------------------------
  // Runs one frame of `realSeconds` seconds (see docs/lifecycle.md for the order of phases).
  void Frame(float realSeconds);
  bool InFrame() const { return inFrame_; }

  Time& GetTime() { return time_; }
  const Time& GetTime() const { return time_; }
  Input& GetInput() { return input_; }
  StepRunner& Steps() { return steps_; }
  TweenSystem& Tweens() { return *tweens_; }
  UiSystem& Ui() { return *ui_; }
  AudioMixer& Audio() { return *audio_; }
  void SetAudio(std::unique_ptr<AudioMixer> mixer);
  DebugDraw& Debug() { return *debug_; }
  PrefStore& Prefs() { return *prefs_; }
  void SetPrefs(std::unique_ptr<PrefStore> store);

  // A short buzz of the device, for a refused move. The platform installs the vibrator where the
  // device has one (none headless or on the desktop); the effects setting switches it off with
  // SetVibrationEnabled(false).
  void SetVibrator(std::function<void(int milliseconds)> vibrate) {
    vibrator_ = std::move(vibrate);
  }
  void SetVibrationEnabled(bool enabled) { vibrationEnabled_ = enabled; }
  bool VibrationEnabled() const { return vibrationEnabled_; }
  void Vibrate(int milliseconds) const {
    if (vibrationEnabled_ && vibrator_) vibrator_(milliseconds);
  }

  // --- Scenes ------------------------------------------------------------------------------
  // Registers a scene; its scene-list index is the number of scenes registered before it.
  int RegisterScene(std::string name, SceneBuilder build);
  int SceneCount() const { return static_cast<int>(sceneList_.size()); }
  std::string_view SceneName(int index) const;
  int SceneIndex(std::string_view name) const;
  // Requests a load that replaces the loaded scene at the end of the frame. An unknown name
  // or index writes one error-log line and changes nothing.
  void LoadScene(std::string_view name);
  void LoadScene(int index);
  // Loads at once; for start-up and tests, never inside a frame.
  void LoadSceneNow(std::string_view name);
  void LoadSceneNow(int index);
  const Scene& ActiveScene() const { return *active_; }

  // --- Objects -----------------------------------------------------------------------------
  // A new empty object: a child of `parent`, or a root of the loaded scene.
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  // A new template root: inert, outside every scene, never found, never updated.
  SceneObject& CreateTemplate(std::string name);
  // Copies a template (or any object) with its components' field values. Handles that point
  // inside the original are redirected to the copy; the others are kept.
  SceneObject& CreateCopy(const SceneObject& original, Transform* parent = nullptr);
  SceneObject& CreateCopy(const SceneObject& original, Vec3 position, Quat rotation,
                          Transform* parent = nullptr);
  // Queues the object and its descendants for destruction at the end of the frame.
  void Destroy(SceneObject& object);
  // Keeps the object's root alive across scene loads.
  void MarkSurvivesLoads(SceneObject& object);

  // --- Finds (active objects of the loaded scenes, in hierarchy order) ----------------------
  // An object whose destruction is pending is never found.
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindTagged(std::string_view tag) const;
  void FindAllTagged(std::string_view tag, std::vector<SceneObject*>& out) const;
  template <class T>
  T* FindComponent() const {
    T* found = nullptr;
    VisitLoaded([&](SceneObject& o) {
      if (!found && !o.IsDestroying() && o.ActiveInTree()) found = o.FindOwn<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  void FindComponents(std::vector<T*>& out, bool includeInactive = false) const {
    VisitLoaded([&](SceneObject& o) {
      if (!o.IsDestroying() && (includeInactive || o.ActiveInTree()))
        for (const auto& c : o.Components())
          if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      return true;
    });
  }
  // Visits every object of the loaded scenes in hierarchy order (the loaded scene, then the
  // objects that survive loads) until `visit` returns false.
  void VisitLoaded(const std::function<bool(SceneObject&)>& visit) const;

  // --- Used by handles, objects and components ---------------------------------------------
  SceneObject* ResolveObject(SlotId id) const;
  Component* ResolveComponent(SlotId id) const;

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  struct SceneEntry {
    std::string name;
    SceneBuilder build;
  };
  class Remap;

  SceneObject& NewObject(std::string name, SceneObject* parent, Scene* scene, bool isTemplate);
  // Gives the component its slot (a new one, unless CreateCopy reserved it already).
  void RegisterComponent(Component& component);
  void ReleaseObject(SceneObject& object);
  void CopyTree(const SceneObject& from, SceneObject* parent, Scene* scene,
                std::vector<std::pair<const SceneObject*, SceneObject*>>& pairs);
  void MoveToScene(SceneObject& root, Scene* scene, bool isTemplate);

  // Lifecycle plumbing.
  void ComponentAttached(Component& component);
  void Awaken(SceneObject& root);
  void AwakenComponent(Component& component);
  void ActivationChanged(SceneObject& root, bool nowActive);
  void ComponentEnabledChanged(Component& component);
  void QueueStart(Component& component);
  void RunStarts();
  void RunFrameSteps();
  void RunAfterFrames();
  void RebuildOrder();
  void CarryOutDestroys();
  void DestroyTree(SceneObject& object);
  void CarryOutLoad();
  void UnloadActive();
  void BuildScene(int index);
  void MarkOrderDirty() { orderDirty_ = true; }
  std::vector<SceneObject*>& SiblingsOf(SceneObject& object);
  static bool VisitTree(SceneObject& object, const std::function<bool(SceneObject&)>& visit);

  HandlePool<std::unique_ptr<SceneObject>> objects_;
  // A slot taken for a component that is not attached yet (see Instantiate) holds null.
  HandlePool<Component*> components_;

  std::vector<SceneEntry> sceneList_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> survivors_;
  std::unique_ptr<Scene> templates_;
  int pendingLoad_ = -1;

  Time time_;
  Input input_;
  std::function<void(int)> vibrator_;
  bool vibrationEnabled_ = true;
  StepRunner steps_;
  std::unique_ptr<TweenSystem> tweens_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<AudioMixer> audio_;
  std::unique_ptr<DebugDraw> debug_;
  std::unique_ptr<PrefStore> prefs_;

  // Creation steps wait while a scene is being built, so that every object exists first.
  int building_ = 0;
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Component>> startBatch_;
  std::vector<Component*> order_;
  bool orderDirty_ = true;
  std::vector<ObjectRef> destroyQueue_;
  bool inFrame_ = false;
  Engine* previous_ = nullptr;
};

}  // namespace qt
