#pragma once
// The world owns one run: scenes and objects, the clocks, routines and
// timers, the single-instance registry, preferences, files, assets, the log
// and the engine systems (physics, navigation, presentation). Tests make a
// fresh World each; nothing game-wide outlives it.
//
// One frame, in order:
//   systems' FrameStart (input sampling),
//   physics steps due by the new game time: first-frame calls, OnPhysicsStep,
//     systems' physics step (simulate, then triggers), physics-step routines
//   first-frame calls, systems' BeforeFrame, OnFrame, routines, timers,
//   systems' AfterFrame, polled values, OnLateFrame,
//   end of frame: deferred destroys and scene loads, preference write.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/assets.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/observable.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/storage.h"

namespace engine {

class LoadError;

struct WorldOptions {
  std::string assetsDir;        ///< Folders searched in order, ":" between; empty: the project's assets folder.
  std::string dataDir;          ///< Saves and preferences; empty: the user's data folder.
  /// Hold the data folder's lock for the world's life (a game run; tests
  /// that share a folder between worlds leave it off). A folder another
  /// copy holds makes the constructor throw DataFolderInUse.
  bool lockDataDir = false;
  std::uint64_t seed = 1;
  bool captureLog = false;      ///< Keep log lines for tests and stop echoing them.
  /// A data error that escapes a hook, routine, timer or scene load ends the
  /// run: Step() throws it once its frame is done, and it is not logged (the
  /// caller reports it). Off: it is logged as one error line and play goes on.
  bool dataErrorsEndTheRun = false;
  double frameTime = 1.0 / 60.0;
  /// The data folder's file (a name in it) that holds a begun game. Once a
  /// game has saved it the preferences are never emptied by play, so a
  /// preference file with no values beside it is damage: kept aside, its
  /// backup used. Empty: no such rule.
  std::string gameSaveFile;
};

/// An engine service driven at fixed points of the frame.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  /// At the very start of a frame, once the clock has advanced and before
  /// any physics step: where input is sampled.
  virtual void FrameStart(double dt) {}
  virtual void PhysicsStep(double dt) {}
  virtual void BeforeFrame(double dt) {}
  virtual void AfterFrame(double dt) {}
  virtual void EndOfFrame() {}
  /// After a scene's objects were born.
  virtual void SceneLoaded(int sceneId) {}
  /// Lower runs first.
  virtual int Order() const { return 0; }
};

/// Where a frame's time goes, gathered only while profiling is on: one part
/// per kind of per-frame call and per system hook ("Physics.PhysicsStep").
struct FrameProfile {
  struct Part {
    std::string name;
    std::int64_t nanos = 0;    ///< Monotonic time spent, summed.
    std::uint64_t calls = 0;
  };
  std::vector<Part> parts;     ///< In the order first met.
  std::uint64_t frames = 0;
};

/// Progress of an asynchronous scene load.
struct AsyncLoad {
  std::string scene;
  bool additive = false;
  float progress = 0;            ///< 0 to 0.9 while loading, 1 once activated.
  bool done = false;
  bool allowActivation = true;   ///< While false the load waits at 0.9.
  std::string error;             ///< Set (and done) when the load failed.
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- Objects ---
  /// A new active object, born at once (outside any scene file).
  GameObject* CreateObject(std::string name = "Object", GameObject* parent = nullptr);
  /// Destroys at the end of the frame; handles test false afterwards.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  /// Destroys at once. Not for use inside another object's hooks.
  void DestroyImmediate(GameObject* object);
  /// Live objects in creation order, hidden ones included.
  const std::vector<GameObject*>& Objects() const { return objects_; }
  std::size_t ObjectCount(bool includeHidden = false) const;
  /// An active object by name, or by a "top/child/grandchild" path.
  GameObject* Find(const std::string& nameOrPath) const;
  std::vector<GameObject*> FindWithTag(const std::string& tag) const;
  template <class T> T* FindObjectOfType(bool includeInactive = false) const;
  template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

  // --- Single instances (the `I` of controllers and screen contexts) ---
  template <class T> void SetInstance(T* instance) { instances_[typeid(T)] = instance; }
  template <class T> void ClearInstance(const T* instance) {
    auto it = instances_.find(typeid(T));
    if (it != instances_.end() && it->second == instance) instances_.erase(it);
  }
  template <class T> T* Instance() const {
    auto it = instances_.find(typeid(T));
    return it == instances_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // --- Scenes and templates ---
  /// Loads a scene by name, replacing every scene but the kept objects.
  /// Throws LoadError; nothing of a failed load stays.
  int LoadScene(const std::string& name);
  int LoadSceneAdditive(const std::string& name);
  std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name, bool additive = false);
  /// Validates a scene and every template it uses without building it.
  void CheckScene(const std::string& name);
  std::vector<std::string> LoadedScenes() const;
  /// Clones a template; throws LoadError when the template is missing or bad.
  GameObject* Instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation = Quat(1, 0, 0, 0),
                          GameObject* parent = nullptr);
  GameObject* Instantiate(const std::string& templateName, GameObject* parent = nullptr);
  /// Throws LoadError unless the template loads.
  void CheckTemplate(const std::string& name);
  /// A layer number by name ("Default", or from the "Layers" configuration asset); -1 if unknown.
  /// Throws LoadError when a name other than "Default" is asked for and that
  /// asset is missing or malformed.
  int LayerByName(const std::string& name);
  std::string LayerName(int layer);

  // --- Time ---
  SimClock& Clock() { return clock_; }
  const SimClock& Clock() const { return clock_; }
  void Step();
  void RunFrames(std::uint64_t frames);
  /// Runs frames until game time has advanced by at least seconds.
  void RunSeconds(double seconds);
  /// Runs frames until done() holds, for at most seconds of game time; whether it held.
  template <class Done>
  bool RunUntil(Done done, double seconds) {
    const double end = clock_.time + seconds;
    while (!done()) {
      if (clock_.time >= end) return false;
      Step();
    }
    return true;
  }
  bool InFrame() const { return inFrame_; }
  /// Times every part of the frame from now on (a few clock reads a part).
  void SetProfiling(bool on) { profiling_ = on; }
  bool Profiling() const { return profiling_; }
  const FrameProfile& Profile() const { return profile_; }
  void ResetProfile();
  RoutineScheduler& Routines() { return *routines_; }
  RoutineHandle StartGlobalRoutine(Routine routine, std::string name = {});

  /// The first data error that escaped a hook, routine, timer or scene load,
  /// or null.
  const LoadError* DataFailure() const { return dataFailure_.get(); }
  /// Where those errors go: kept (the first), and logged as one line unless
  /// they end the run.
  void ReportDataError(const LoadError& error);

  // --- Services ---
  Log& GetLog() { return log_; }
  Random& Rng() { return random_; }
  /// Draws that only change what the player is told (which tip shows), from
  /// a stream of their own off the same seed: showing them or not never
  /// changes what happens in play.
  Random& CosmeticRng() { return cosmeticRandom_; }
  /// The seed the world's random streams start from.
  std::uint64_t Seed() const { return options_.seed; }
  WallClock& Wall() { return wall_; }
  Stopwatch& Watch() { return stopwatch_; }
  FileStore& Files() { return *files_; }
  Preferences& Prefs() { return *prefs_; }
  AssetStore& Assets() { return assets_; }

  /// The engine system of type T, created on first use.
  template <class T> T& System();
  template <class T> T* FindSystem() const;

  // Internal: slot table, used by handles.
  void* Resolve(std::uint32_t index, std::uint32_t gen) const {
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.gen == gen ? s.ptr : nullptr;
  }

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneBuilder;
  friend void RegisterPollable(World&, Pollable*);
  friend void UnregisterPollable(World&, Pollable*);

  struct Timer {
    Component* owner;
    std::string name;
    double due;
    double period;
    std::function<void()> fn;
    bool cancelled = false;
  };

  std::uint32_t AllocSlot(void* ptr, bool isComponent);
  void FreeSlot(std::uint32_t index);
  std::unique_ptr<GameObject> NewObject(std::string name);
  void Adopt(std::unique_ptr<GameObject> root);
  void Birth(GameObject* root);
  void UpdateActive(GameObject* o, bool parentActive);
  void ComponentAttached(Component* c);
  void RefreshLive(Component* c);
  void AddToLists(Component* c);
  void RemoveFromLists(Component* c);
  void RunFirstFrames();
  template <class Call> void RunList(int list, Call call, const char* hookName);
  void RunTimers();
  void EndOfFrame();
  void ProcessDestroys();
  void DestroyNow(GameObject* o);
  void DestroyComponentNow(Component* c);
  /// Runs a component's last hooks and cuts it from routines, timers and lists.
  void EndComponent(Component* c);
  void ReleaseObject(GameObject* o);
  void StartTimer(Component* owner, const std::string& name, double delay, double period, std::function<void()> fn);
  void CancelTimer(Component* owner, const std::string& name);
  void CancelAllTimers(Component* owner);
  bool IsTimerRunning(const Component* owner, const std::string& name) const;
  int ApplyScene(const std::string& name, bool additive);
  void AdvanceAsyncLoads();
  void CallHook(Component* c, void (Component::*hook)(), const char* hookName);
  void Compact();
  /// Runs fn, timed into the named part while profiling.
  template <class Fn> void Timed(std::size_t& part, const char* name, Fn&& fn);
  /// Each system's hook, each timed as "<system>.<hook>" while profiling.
  template <class Fn> void RunSystems(int hook, Fn&& fn);
  std::size_t ProfilePart(std::string name);
  template <class T> void CollectOfType(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  WorldOptions options_;
  Log log_;
  SimClock clock_;
  PlayingClock playing_{clock_};  // messages made on this thread take their Tick from it
  Random random_;
  Random cosmeticRandom_;
  WallClock wall_;
  Stopwatch stopwatch_;
  AssetStore assets_;
  std::unique_ptr<FileStore> files_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<RoutineScheduler> routines_;

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<std::unique_ptr<GameObject>> owned_;  ///< Every object, top-level or not.
  std::vector<GameObject*> objects_;                ///< Born objects in creation order.
  std::uint64_t nextOrder_ = 1;
  std::vector<Component*> lists_[3];                ///< Frame, physics, late; nulls are compacted.
  bool listsDirty_ = false;
  std::vector<Component*> pendingFirst_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> destroyComponentQueue_;
  std::vector<Timer> timers_;
  std::vector<Pollable*> pollables_;
  std::unordered_map<std::type_index, void*> instances_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::unordered_map<std::type_index, WorldSystem*> systemsByType_;
  std::vector<std::pair<std::string, int>> scenes_;  ///< Loaded scenes: name, id.
  int nextSceneId_ = 1;
  struct PendingLoad { std::string name; bool additive; };
  std::vector<PendingLoad> pendingLoads_;
  struct AsyncState { std::shared_ptr<AsyncLoad> load; int stage = 0; };
  std::vector<AsyncState> asyncLoads_;
  std::unordered_set<std::string> templatesChecked_;   ///< Templates that loaded once.
  std::unordered_set<std::string> templatesChecking_;  ///< Guards templates that name themselves.
  std::unordered_map<std::string, int> layerNames_;
  bool layerNamesLoaded_ = false;
  bool inFrame_ = false;
  std::unique_ptr<LoadError> dataFailure_;
  bool shuttingDown_ = false;
  bool profiling_ = false;
  FrameProfile profile_;
  std::unordered_map<std::string, std::size_t> profileIndex_;
  std::unordered_map<const WorldSystem*, std::array<std::size_t, 6>> systemParts_;
  struct { std::size_t firstFrames = SIZE_MAX, physicsList = SIZE_MAX, physicsRoutines = SIZE_MAX, frameList = SIZE_MAX,
           routines = SIZE_MAX, timers = SIZE_MAX, polls = SIZE_MAX, lateList = SIZE_MAX, endOfFrame = SIZE_MAX; } parts_;
};

template <class T>
void World::CollectOfType(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  for (GameObject* o : objects_) {
    if (o->destroyPending_ || (!includeInactive && !o->ActiveInHierarchy())) continue;
    for (auto& c : o->Components()) {
      if (c->Destroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) {
        out.push_back(t);
        if (firstOnly) return;
      }
    }
  }
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  std::vector<T*> out;
  CollectOfType(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  CollectOfType(out, includeInactive, false);
  return out;
}

template <class T>
T& World::System() {
  if (auto* s = FindSystem<T>()) return *s;
  auto sys = std::make_unique<T>(*this);
  T* raw = sys.get();
  systemsByType_[typeid(T)] = raw;
  systems_.push_back(std::move(sys));
  std::stable_sort(systems_.begin(), systems_.end(), [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
  return *raw;
}

template <class T>
T* World::FindSystem() const {
  auto it = systemsByType_.find(typeid(T));
  return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
}

template <class T>
T* Component::Instance() const {
  return world().Instance<T>();
}

}  // namespace engine
