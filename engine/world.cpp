/*
 * Runs the simulation one frame at a time and owns the objects, components, timers and scenes each
 * frame works on. A new object goes from NewObject through Adopt and Birth into UpdateActive,
 * which fires creation hooks and lets RefreshLive decide whether a component joins the per-frame
 * lists that Step walks with RunList. Destroy and LoadScene calls made during a frame wait in
 * queues until EndOfFrame, after those walks are over. Leaving a list only writes a null, and
 * Compact closes the gaps later. The slot table ties each object to a generation number, so a
 * stale handle resolves to null instead of to whatever took the slot next.
 */
#include "engine/world.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <typeinfo>
#include <unordered_set>

#include "engine/reflect.h"
#include "engine/scene.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-9;  // game-time comparisons: float sums of 1/60 drift
// Caps how often RunTimers calls one repeating timer in a frame. A period of 0.00001 falls due
// about 1667 times in a 1/60 frame: 1000 calls run, and the rest stay due for the next frame.
constexpr int kMaxTimerCatchUp = 1000;
// Indexes into lists_ and each component's listIndex_; the order must match kFlags in AddToLists.
enum ListKind { kFrameList = 0, kPhysicsList = 1, kLateList = 2 };
}  // namespace

void RegisterPollable(World& world, Pollable* p) { world.pollables_.push_back(p); }
// Writes null instead of erasing, so a Poll call can unregister entries while Step walks
// pollables_ by index.
void UnregisterPollable(World& world, Pollable* p) {
  std::replace(world.pollables_.begin(), world.pollables_.end(), p, static_cast<Pollable*>(nullptr));
}

// Members initialise in the order the class declares them, so options_ must stay declared ahead of
// the random streams and asset store that read it.
World::World(WorldOptions options)
    : options_(std::move(options)),
      random_(options_.seed),
      cosmeticRandom_(options_.seed ^ 0x9e3779b97f4a7c15ull),
      assets_(options_.assetsDir.empty() ? AssetStore::DefaultRoot() : options_.assetsDir) {
  if (options_.captureLog) {
    log_.SetCapture(true);
    log_.SetEcho(false);
  }
  clock_.frameTime = options_.frameTime;
  files_ = std::make_unique<FileStore>(options_.dataDir.empty() ? FileStore::DefaultDataDir() : options_.dataDir, log_);
  if (options_.lockDataDir) files_->LockDataDir();  // before anything is read or moved aside
  files_->FinishInterruptedSave();
  // File timing follows unscaledTime, which goes on advancing while timeScale is 0. The lambda
  // reads clock_, which is declared before files_ and so outlives it.
  files_->SetClock([this] { return clock_.unscaledTime; });
  prefs_ = std::make_unique<Preferences>(*files_, log_, options_.gameSaveFile);
  routines_ = std::make_unique<RoutineScheduler>(*this);
}

// The order matters: ending a component calls into routines_, so objects go before the scheduler,
// and preferences are saved last to catch changes made by hooks or by systems as they are torn
// down.
World::~World() {
  shuttingDown_ = true;
  // Objects first (their hooks unregister from systems), children with their roots.
  std::vector<Handle<GameObject>> roots;
  // Handles, not pointers: a hook run while one root is destroyed may destroy another, whose
  // handle then yields null.
  for (auto* o : objects_)
    if (!o->Parent()) roots.emplace_back(o);
  for (auto& h : roots)
    if (auto* o = h.Get()) DestroyNow(o);
  ProcessDestroys();
  owned_.clear();
  routines_.reset();
  systems_.clear();
  if (prefs_) prefs_->Save();
}

// --- Slots and objects ---

std::uint32_t World::AllocSlot(void* ptr, bool isComponent) {
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    // A reused slot keeps the generation FreeSlot raised, so handles from its previous use no
    // longer match.
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = std::uint32_t(slots_.size());
    slots_.push_back({});
  }
  slots_[index].ptr = ptr;
  slots_[index].isComponent = isComponent;
  return index;
}

// Raising the generation is what invalidates old handles. If slot 5 is freed at generation 3, its
// next occupant gets 4, and Resolve(5, 3) returns null.
void World::FreeSlot(std::uint32_t index) {
  Slot& s = slots_[index];
  s.ptr = nullptr;
  ++s.gen;
  freeSlots_.push_back(index);
}

// The object has a slot but is in neither owned_ nor objects_, so searches miss it and no hooks
// run until Adopt and Birth. The slot's pointer stays good when the unique_ptr moves, because the
// object itself stays put on the heap.
std::unique_ptr<GameObject> World::NewObject(std::string name) {
  auto o = std::make_unique<GameObject>(*this, std::move(name));
  o->slot_ = AllocSlot(o.get(), false);
  o->gen_ = slots_[o->slot_].gen;
  return o;
}

// A component added to a born, active object gets its creation hook at once. On an unborn or
// inactive object it waits for UpdateActive, and created_ keeps the two paths from both calling
// OnCreated.
void World::ComponentAttached(Component* c) {
  c->slot_ = AllocSlot(c, true);
  c->gen_ = slots_[c->slot_].gen;
  GameObject& o = c->gameObject();
  if (o.born_ && o.activeInHierarchy_) {
    c->created_ = true;
    CallHook(c, &Component::OnCreated, "OnCreated");
    RefreshLive(c);
  }
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  auto o = NewObject(std::move(name));
  GameObject* raw = o.get();
  if (parent) {
    raw->parent_ = parent;
    raw->sceneId_ = parent->sceneId_;
    parent->children_.push_back(raw);
  } else {
    // With no scene loaded the id is 1, which is also the first id ApplyScene hands out.
    raw->sceneId_ = scenes_.empty() ? 1 : scenes_.front().second;
  }
  // Ownership moves to the world before Birth, because the hooks Birth fires may already act on
  // the object.
  Adopt(std::move(o));
  Birth(raw);
  return raw;
}

void World::Adopt(std::unique_ptr<GameObject> o) { owned_.push_back(std::move(o)); }

// Walks the subtree parents first, pushing children in reverse so they pop in their own order: A
// with children B and C is numbered A, B, C. The whole subtree is in objects_ before UpdateActive
// fires the first hook.
void World::Birth(GameObject* root) {
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->born_ = true;
    o->order_ = nextOrder_++;
    objects_.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  UpdateActive(root, root->parent_ ? root->parent_->activeInHierarchy_ : true);
}

void World::UpdateActive(GameObject* o, bool parentActive) {
  // A pending destroy counts as inactive, so an object already marked by Destroy cannot be
  // switched back on.
  const bool active = parentActive && o->activeSelf_ && !o->destroyPending_;
  if (active != o->activeInHierarchy_) {
    // Set before the hooks run, because RefreshLive reads it to decide whether each component is
    // live.
    o->activeInHierarchy_ = active;
    // Index loop: hooks may add components.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (active && !c->created_ && !c->destroyed_) {
        c->created_ = true;
        CallHook(c, &Component::OnCreated, "OnCreated");
      }
      RefreshLive(c);
      if (!active) routines_->StopAllOf(c);
    }
  }
  // An index loop here as well, since a hook may create children under this object.
  for (std::size_t i = 0; i < o->children_.size(); ++i) UpdateActive(o->children_[i], active);
}

// Call this after a change to anything in the live condition. Hooks fire only when the result
// flips, so enabling a component on an inactive object does nothing until the object becomes
// active.
void World::RefreshLive(Component* c) {
  const bool live = c->created_ && c->enabled_ && !c->destroyed_ && c->object_->activeInHierarchy_;
  if (live == c->live_) return;
  c->live_ = live;
  if (live) {
    // Per-frame lists take a component only after its first-frame call.
    if (c->started_) AddToLists(c);
    else pendingFirst_.push_back(c);
    CallHook(c, &Component::OnEnabled, "OnEnabled");
  } else {
    // An entry in pendingFirst_ is left behind on purpose; RunFirstFrames skips components that
    // are not live.
    RemoveFromLists(c);
    CallHook(c, &Component::OnDisabled, "OnDisabled");
  }
}

// The hooks_ bits pick the lists. A component already in a list is skipped, so a repeated call
// adds no duplicate.
void World::AddToLists(Component* c) {
  static constexpr std::uint8_t kFlags[3] = {kHookFrame, kHookPhysics, kHookLate};
  for (int k = 0; k < 3; ++k) {
    if (!(c->hooks_ & kFlags[k]) || c->listIndex_[k] >= 0) continue;
    c->listIndex_[k] = std::int32_t(lists_[k].size());
    lists_[k].push_back(c);
  }
}

// The stored index finds the entry without a search. Nulling it keeps the other positions fixed,
// so a hook can disable components while RunList is in the middle of the same list.
void World::RemoveFromLists(Component* c) {
  for (int k = 0; k < 3; ++k) {
    if (c->listIndex_[k] < 0) continue;
    lists_[k][std::size_t(c->listIndex_[k])] = nullptr;
    c->listIndex_[k] = -1;
    listsDirty_ = true;
  }
}

// Must not run while a list is being walked, since it shifts entries.
void World::Compact() {
  if (listsDirty_) {
    for (int k = 0; k < 3; ++k) {
      auto& l = lists_[k];
      l.erase(std::remove(l.begin(), l.end(), nullptr), l.end());
      // Indexes are rewritten after the shift. In [A, null, B], B moves from 2 to 1; with the old
      // index RemoveFromLists would write to the wrong place.
      for (std::size_t i = 0; i < l.size(); ++i) l[i]->listIndex_[k] = std::int32_t(i);
    }
    listsDirty_ = false;
  }
  pollables_.erase(std::remove(pollables_.begin(), pollables_.end(), nullptr), pollables_.end());
}

void World::ReportDataError(const LoadError& error) {
  // Later errors do not replace the first, which is the one Step throws when data errors end the
  // run.
  if (!dataFailure_) dataFailure_ = std::make_unique<LoadError>(error);
  // Bad data is not a fault of the code: the file and path say all, no stack.
  if (!options_.dataErrorsEndTheRun) log_.Error(error.what());
}

// An exception derived from std::exception stops here and the caller carries on as if the hook had
// returned, so callers set their state flags before calling. The handlers still read c, so it must
// outlive its hook.
void World::CallHook(Component* c, void (Component::*hook)(), const char* hookName) {
  try {
    (c->*hook)();
  } catch (const LoadError& e) {
    ReportDataError(e);
  } catch (const std::exception& e) {
    log_.Error(std::string("Exception in ") + c->TypeName() + "." + hookName + " on " + c->gameObject().Name() + ": " + e.what());
    log_.Error(CurrentStackTrace(2));
  }
}

template <class Call>
void World::RunList(int list, Call call, const char* hookName) {
  // Components added during the pass wait for the next one. The try block
  // sits outside the loop so the loop itself stays a tight run of calls.
  auto& l = lists_[list];
  const std::size_t n = l.size();
  std::size_t i = 0;
  // Resumes the pass after an exception. If entry 2 of 5 throws, the handler reports it and moves
  // i to 3, and a new try block runs entries 3 and 4.
  while (i < n) {
    Component* current = nullptr;
    try {
      for (; i < n; ++i) {
        current = l[i];
        // Null entries are components that RemoveFromLists took out since the last Compact.
        if (current) call(current);
      }
    } catch (const LoadError& e) {
      ReportDataError(e);
      ++i;
    } catch (const std::exception& e) {
      log_.Error(std::string("Exception in ") + current->TypeName() + "." + hookName + " on " + current->gameObject().Name() + ": " +
                 e.what());
      log_.Error(CurrentStackTrace(2));
      ++i;
    }
  }
}

void World::RunFirstFrames() {
  if (pendingFirst_.empty()) return;
  std::vector<Component*> batch;
  // Components enabled by the hooks below land in the emptied queue and wait for the next call,
  // which may come later in the same Step.
  batch.swap(pendingFirst_);
  for (Component* c : batch) {
    // A component disabled and enabled again before its first frame is queued twice; started_
    // turns the second entry into a skip.
    if (!c || c->started_ || c->destroyed_) continue;
    if (!c->live_) continue;  // queued again when next enabled
    c->started_ = true;
    CallHook(c, &Component::OnFirstFrame, "OnFirstFrame");
    // The hook may have disabled its own component. In that case RefreshLive adds it to the lists
    // when it is next enabled, since started_ is now set.
    if (c->live_ && !c->destroyed_) AddToLists(c);
  }
}

// --- Destroy ---

void World::Destroy(GameObject* object) {
  // Marks the whole subtree at once, so searches skip it for the rest of the frame, but queues
  // only the top object because DestroyNow takes the children along. Destroying it again, or
  // destroying a child of it, then returns here.
  if (!object || object->destroyPending_) return;
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    auto* o = stack.back();
    stack.pop_back();
    o->destroyPending_ = true;
    for (auto& c : o->components_) c->destroyPending_ = true;
    for (auto* ch : o->children_) stack.push_back(ch);
  }
  destroyQueue_.push_back(object);
}

void World::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  destroyComponentQueue_.push_back(component);
}

void World::DestroyImmediate(GameObject* object) {
  // A pending destroy is not tested: an object already queued is freed now, and DestroyNow takes
  // it out of the queue.
  if (!object) return;
  DestroyNow(object);
}

void World::ProcessDestroys() {
  // Hooks may queue more destroys, so this repeats until both queues are empty. Each round works
  // from handles because one destroy can free another entry, such as a child queued alongside its
  // parent.
  while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
    std::vector<Handle<GameObject>> objects;
    for (auto* o : destroyQueue_) objects.emplace_back(o);
    destroyQueue_.clear();
    std::vector<Handle<Component>> comps;
    for (auto* c : destroyComponentQueue_) comps.emplace_back(c);
    destroyComponentQueue_.clear();
    for (auto& h : comps)
      if (auto* c = h.Get()) DestroyComponentNow(c);
    for (auto& h : objects)
      if (auto* o = h.Get()) DestroyNow(o);
  }
}

// Leaves the component's memory and slot in place; the caller frees them. OnDestroyed runs only if
// OnCreated did, so a component that was never active ends without either.
void World::EndComponent(Component* c) {
  c->destroyPending_ = true;
  if (c->live_) {
    c->live_ = false;
    RemoveFromLists(c);
    CallHook(c, &Component::OnDisabled, "OnDisabled");
  }
  if (c->created_) CallHook(c, &Component::OnDestroyed, "OnDestroyed");
  c->destroyed_ = true;
  routines_->DetachOwner(c);
  CancelAllTimers(c);
  // Clearing the owner makes RunTimers pass the timer over and leaves no pointer to a component
  // about to be freed.
  for (auto& t : timers_)
    if (t.owner == c) t.owner = nullptr;
  std::replace(pendingFirst_.begin(), pendingFirst_.end(), c, static_cast<Component*>(nullptr));
}

void World::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  EndComponent(c);
  // The registry holds raw pointers, so entries for this component must go before it is freed.
  for (auto it = instances_.begin(); it != instances_.end();)
    it = it->second == static_cast<void*>(c) ? instances_.erase(it) : std::next(it);
  FreeSlot(c->slot_);
  auto& comps = c->object_->components_;
  // Erasing the owning pointer deletes the component, so c must not be used past this point.
  comps.erase(std::remove_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; }), comps.end());
}

void World::DestroyNow(GameObject* root) {
  // Hooks first, over the whole subtree, while every object still exists.
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    auto* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    o->destroyPending_ = true;
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  // Runs hooks in subtree order, parents before children. Components already ended are skipped, so
  // their last hooks do not run twice.
  for (auto* o : subtree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (!c->destroyed_) EndComponent(c);
    }
  }
  // Children created by the hooks above join the subtree too.
  subtree.clear();
  stack.push_back(root);
  while (!stack.empty()) {
    auto* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    for (auto* ch : o->children_) stack.push_back(ch);
  }
  // Holds the addresses of the doomed objects and components, so the registry, queues and lists
  // below can be purged by comparing pointers alone.
  std::unordered_set<void*> dead;
  for (auto* o : subtree) {
    dead.insert(o);
    for (auto& c : o->components_) {
      dead.insert(c.get());
      FreeSlot(c->slot_);
    }
    FreeSlot(o->slot_);
  }
  for (auto it = instances_.begin(); it != instances_.end();)
    it = dead.count(it->second) ? instances_.erase(it) : std::next(it);
  std::replace_if(pendingFirst_.begin(), pendingFirst_.end(), [&](Component* c) { return dead.count(c) != 0; }, nullptr);
  // A deferred destroy of an object freed here must not reach it later.
  std::erase_if(destroyQueue_, [&](GameObject* o) { return dead.count(o) != 0; });
  std::erase_if(destroyComponentQueue_, [&](Component* c) { return dead.count(c) != 0; });
  // Only the root needs unlinking from a surviving parent; links inside the subtree disappear with
  // it.
  if (auto* p = root->parent_) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), root), sib.end());
    root->parent_ = nullptr;
  }
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [&](GameObject* o) { return dead.count(o) != 0; }), objects_.end());
  // Comes last because it frees the memory, once the other containers no longer point at the
  // subtree.
  owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [&](const auto& o) { return dead.count(o.get()) != 0; }), owned_.end());
}

// --- Finding ---

std::size_t World::ObjectCount(bool includeHidden) const {
  if (includeHidden) return objects_.size();
  return std::size_t(std::count_if(objects_.begin(), objects_.end(), [](GameObject* o) { return !o->Hidden(); }));
}

// Searches in creation order. A plain name matches at any depth, while a path must start at a
// top-level object: "Ui/Panel/Button" looks for a root "Ui" and asks it for "Panel/Button". If
// that root has no such active child, the search goes on to later roots of the same name.
GameObject* World::Find(const std::string& nameOrPath) const {
  auto slash = nameOrPath.find('/');
  std::string first = nameOrPath.substr(0, slash);
  for (GameObject* o : objects_) {
    if (o->destroyPending_ || !o->ActiveInHierarchy()) continue;
    if (slash == std::string::npos) {
      if (o->Name() == first) return o;
    } else if (!o->Parent() && o->Name() == first) {
      if (auto* c = o->FindChild(nameOrPath.substr(slash + 1)); c && c->ActiveInHierarchy()) return c;
    }
  }
  return nullptr;
}

std::vector<GameObject*> World::FindWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (GameObject* o : objects_)
    if (!o->destroyPending_ && o->ActiveInHierarchy() && o->Tag() == tag) out.push_back(o);
  return out;
}

// --- Timers ---

void World::StartTimer(Component* owner, const std::string& name, double delay, double period, std::function<void()> fn) {
  // A negative delay counts as zero, and a period of zero or less means the timer fires once.
  // Reusing a name adds a second timer beside the first, and CancelTimer then stops both. Inside a
  // physics step the delay counts from that step's time.
  timers_.push_back({owner, name, clock_.time + std::max(0.0, delay), std::max(0.0, period), std::move(fn)});
  ++owner->timerCount_;
}

void World::CancelTimer(Component* owner, const std::string& name) {
  // Only marks the entries, because this may be called from a callback while RunTimers is walking
  // the vector.
  for (auto& t : timers_)
    if (t.owner == owner && t.name == name) t.cancelled = true;
}

void World::CancelAllTimers(Component* owner) {
  if (owner->timerCount_ == 0) return;
  for (auto& t : timers_)
    if (t.owner == owner) t.cancelled = true;
}

bool World::IsTimerRunning(const Component* owner, const std::string& name) const {
  for (auto& t : timers_)
    if (t.owner == owner && t.name == name && !t.cancelled) return true;
  return false;
}

void World::RunTimers() {
  // Timers added by callbacks lie past n and wait for the next frame, even with a delay of zero.
  const std::size_t n = timers_.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (int guard = 0; guard < kMaxTimerCatchUp; ++guard) {
      Timer& t = timers_[i];
      // Tested again before each call, because the previous callback may have cancelled the timer
      // or ended its owner.
      if (t.cancelled || !t.owner || clock_.time + kTimeEpsilon < t.due) break;
      // Steps from the due time, not from the current time, so the rhythm does not drift. A timer
      // due at 0.005 with period 0.005 fires three times in a frame ending at 0.0167, for 0.005,
      // 0.010 and 0.015, and is next due at 0.020.
      if (t.period > 0) t.due += t.period;
      else t.cancelled = true;
      auto fn = t.fn;  // the callback may add timers and move the vector
      Component* owner = t.owner;
      try {
        fn();
      } catch (const LoadError& e) {
        ReportDataError(e);
      } catch (const std::exception& e) {
        log_.Error("Exception in timer " + timers_[i].name + " of " + owner->TypeName() + ": " + e.what());
        log_.Error(CurrentStackTrace(2));
      }
      // Indexes the vector afresh because t may dangle once the callback has added timers.
      if (timers_[i].period <= 0) break;
    }
  }
  auto dead = std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.cancelled || !t.owner; });
  for (auto it = dead; it != timers_.end(); ++it)
    if (it->owner) --it->owner->timerCount_;
  timers_.erase(dead, timers_.end());
}

// --- Routines ---

RoutineHandle World::StartGlobalRoutine(Routine routine, std::string name) {
  return routines_->Start(nullptr, std::move(routine), std::move(name));
}

// --- Frame ---

void World::Step() {
  // While this is set, LoadScene and LoadSceneAdditive queue their work for EndOfFrame.
  inFrame_ = true;
  if (profiling_) ++profile_.frames;
  const double dt = clock_.frameTime * clock_.timeScale;
  clock_.deltaTime = dt;
  clock_.unscaledTime += clock_.frameTime;
  clock_.time += dt;
  RunSystems(0, [dt](WorldSystem& s) { s.FrameStart(dt); });

  // Runs as many fixed steps as game time has reached, possibly none. With a step of 0.02,
  // physicsTime 0 and time 0.05, it steps to 0.02 and 0.04 and leaves 0.01 for later frames.
  while (clock_.physicsTime + clock_.physicsStep <= clock_.time + kTimeEpsilon) {
    clock_.physicsTime += clock_.physicsStep;
    const double frameTime = clock_.time;
    // Hooks in the step read its own time from the clock; the frame's time is put back once the
    // step ends.
    clock_.time = clock_.physicsTime;
    clock_.inPhysicsStep = true;
    // Runs inside each step so a newly enabled component gets OnFirstFrame before its first
    // OnPhysicsStep.
    Timed(parts_.firstFrames, "first frames", [&] { RunFirstFrames(); });
    Timed(parts_.physicsList, "OnPhysicsStep", [&] { RunList(kPhysicsList, [](Component* c) { c->OnPhysicsStep(); }, "OnPhysicsStep"); });
    const double step = clock_.physicsStep;
    RunSystems(1, [step](WorldSystem& s) { s.PhysicsStep(step); });
    Timed(parts_.physicsRoutines, "physics-step routines", [&] { routines_->RunPhysicsStep(); });
    clock_.inPhysicsStep = false;
    clock_.time = frameTime;
  }

  // Covers components enabled during the physics steps, and frames in which no step was due.
  Timed(parts_.firstFrames, "first frames", [&] { RunFirstFrames(); });
  RunSystems(2, [dt](WorldSystem& s) { s.BeforeFrame(dt); });
  Timed(parts_.frameList, "OnFrame", [&] { RunList(kFrameList, [](Component* c) { c->OnFrame(); }, "OnFrame"); });
  Timed(parts_.routines, "routines", [&] { routines_->RunFrame(); });
  Timed(parts_.timers, "timers", [&] { RunTimers(); });
  RunSystems(3, [dt](WorldSystem& s) { s.AfterFrame(dt); });
  Timed(parts_.polls, "polled values", [&] {
    // The size is read on each pass, so a value registered by a Poll call is polled in this same
    // frame, unlike additions to the component lists.
    for (std::size_t i = 0; i < pollables_.size(); ++i)
      if (Pollable* p = pollables_[i]) p->Poll();
  });
  Timed(parts_.lateList, "OnLateFrame", [&] { RunList(kLateList, [](Component* c) { c->OnLateFrame(); }, "OnLateFrame"); });

  Timed(parts_.endOfFrame, "end of frame", [&] { EndOfFrame(); });
  ++clock_.frame;
  inFrame_ = false;
  // Thrown after the frame is counted and inFrame_ is cleared, so the world is between frames when
  // the caller catches it. The failure is kept, so a further Step throws it again.
  if (dataFailure_ && options_.dataErrorsEndTheRun) throw LoadError(*dataFailure_);
}

void World::ResetProfile() {
  // Zeroes the parts instead of removing them, because parts_, profileIndex_ and systemParts_ keep
  // indexes into this vector.
  for (auto& p : profile_.parts) {
    p.nanos = 0;
    p.calls = 0;
  }
  profile_.frames = 0;
}

// Returns a stable index, since parts are only ever appended; equal names share one part.
std::size_t World::ProfilePart(std::string name) {
  auto [it, added] = profileIndex_.try_emplace(name, profile_.parts.size());
  if (added) profile_.parts.push_back({std::move(name), 0, 0});
  return it->second;
}

namespace {
std::int64_t MonotonicNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
// Turns "engine::Physics" into "Physics", falling back to the mangled name if demangling fails.
// The demangled buffer comes from malloc, hence the free.
std::string SystemName(const WorldSystem& s) {
  const char* mangled = typeid(s).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && plain ? plain : mangled;
  std::free(plain);
  if (const auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}
}  // namespace

template <class Fn>
void World::Timed(std::size_t& part, const char* name, Fn&& fn) {
  if (!profiling_) {
    fn();
    return;
  }
  if (part == SIZE_MAX) part = ProfilePart(name);
  const std::int64_t start = MonotonicNanos();
  fn();
  // Looked up after fn, which may add parts and move the vector. Parts can nest: "end of frame"
  // includes the time of the systems' EndOfFrame hooks, so the totals overlap.
  auto& p = profile_.parts[part];
  p.nanos += MonotonicNanos() - start;
  ++p.calls;
}

template <class Fn>
void World::RunSystems(int hook, Fn&& fn) {
  if (!profiling_) {
    // An index loop, because a hook may create a system through System<T>() and make systems_
    // reallocate.
    for (std::size_t i = 0; i < systems_.size(); ++i) fn(*systems_[i]);
    return;
  }
  // Positions must match the hook numbers callers pass and the size of the arrays in systemParts_.
  static constexpr const char* kHooks[] = {"FrameStart", "PhysicsStep", "BeforeFrame", "AfterFrame", "EndOfFrame", "SceneLoaded"};
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    WorldSystem* s = systems_[i].get();
    auto [it, added] = systemParts_.try_emplace(s);
    if (added) it->second.fill(SIZE_MAX);
    std::size_t& part = it->second[std::size_t(hook)];
    if (part == SIZE_MAX) part = ProfilePart(SystemName(*s) + "." + kHooks[hook]);
    const std::int64_t start = MonotonicNanos();
    fn(*s);
    auto& p = profile_.parts[part];
    p.nanos += MonotonicNanos() - start;
    ++p.calls;
  }
}

void World::EndOfFrame() {
  // Queued destroys finish before scene loads, so a new scene is not born alongside objects that
  // were already condemned.
  ProcessDestroys();
  routines_->Cleanup();
  if (!pendingLoads_.empty()) {
    // Moved out first: hooks run by ApplyScene may ask for another scene, and that request waits
    // for the next frame's end.
    auto loads = std::move(pendingLoads_);
    pendingLoads_.clear();
    for (auto& l : loads) {
      try {
        ApplyScene(l.name, l.additive);
      } catch (const LoadError& e) {
        ReportDataError(e);
      }
    }
  }
  AdvanceAsyncLoads();
  Compact();
  RunSystems(4, [](WorldSystem& s) { s.EndOfFrame(); });
  prefs_->SaveChanges();
}

void World::RunFrames(std::uint64_t frames) {
  for (std::uint64_t i = 0; i < frames; ++i) Step();
}

void World::RunSeconds(double seconds) {
  const double end = clock_.time + seconds;
  // With time stopped or running backwards the end would never be reached.
  if (clock_.timeScale <= 0) return;
  while (clock_.time + kTimeEpsilon < end) Step();
}

// --- Scenes ---

int World::LoadScene(const std::string& name) {
  if (inFrame_) {
    // Checks now so a bad scene throws to the caller instead of failing at the end of the frame.
    // The 0 returned means no id has been given yet, as real ids start at 1.
    CheckScene(name);
    pendingLoads_.push_back({name, false});
    return 0;
  }
  return ApplyScene(name, false);
}

int World::LoadSceneAdditive(const std::string& name) {
  if (inFrame_) {
    CheckScene(name);
    pendingLoads_.push_back({name, true});
    return 0;
  }
  return ApplyScene(name, true);
}

void World::CheckScene(const std::string& name) {
  SceneBuilder builder(*this);
  builder.BuildScene(name);  // discarded unborn: no hooks ran
}

int World::ApplyScene(const std::string& name, bool additive) {
  SceneBuilder builder(*this);
  builder.BuildScene(name);  // throws before anything changes
  if (!additive) {
    // Collects top-level objects only, since children go with their roots. The new scene's objects
    // are not in objects_ until Birth, so they cannot be caught here.
    std::vector<Handle<GameObject>> old;
    for (auto* o : objects_)
      if (!o->Parent() && !o->Persistent()) old.emplace_back(o);
    for (auto& h : old)
      if (auto* o = h.Get()) DestroyNow(o);
    ProcessDestroys();
    // Persistent objects live on with their old scene id even though that scene is no longer
    // listed.
    scenes_.clear();
  }
  const int id = nextSceneId_++;
  scenes_.push_back({name, id});
  std::vector<GameObject*> born = builder.TakeRoots(id);
  // The whole scene is owned before the first Birth, so hooks never run while part of it still
  // belongs to the builder.
  for (auto& o : builder.TakeAll()) Adopt(std::move(o));
  for (auto* r : born) Birth(r);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->SceneLoaded(id);
  return id;
}

std::vector<std::string> World::LoadedScenes() const {
  std::vector<std::string> out;
  for (auto& [n, id] : scenes_) out.push_back(n);
  return out;
}

// Loads nothing yet. Asked for during a frame, it reaches 0.45 at that frame's end, 0.9 at the
// next and 1 at the one after, if activation is allowed. A LoadError ends up in the returned
// object's error field instead of being thrown from here.
std::shared_ptr<AsyncLoad> World::LoadSceneAsync(const std::string& name, bool additive) {
  auto load = std::make_shared<AsyncLoad>();
  load->scene = name;
  load->additive = additive;
  asyncLoads_.push_back({load, 0});
  return load;
}

void World::AdvanceAsyncLoads() {
  // One stage a frame: read and check, then wait for activation, then build.
  for (auto& a : asyncLoads_) {
    auto& l = *a.load;
    if (l.done) continue;
    try {
      if (a.stage == 0) {
        assets_.Get("scenes", l.scene);
        l.progress = 0.45f;
        a.stage = 1;
      } else if (a.stage == 1) {
        CheckScene(l.scene);
        l.progress = 0.9f;
        a.stage = 2;
      } else if (a.stage == 2 && l.allowActivation) {
        ApplyScene(l.scene, l.additive);
        l.progress = 1.0f;
        l.done = true;
      }
    } catch (const LoadError& e) {
      l.error = e.what();
      l.done = true;
      ReportDataError(e);
    }
  }
  // Drops only the world's share; a caller holding the pointer can still read the result.
  asyncLoads_.erase(std::remove_if(asyncLoads_.begin(), asyncLoads_.end(), [](const AsyncState& a) { return a.load->done; }),
                    asyncLoads_.end());
}

// Position and rotation are in world space even under a parent: they are set as local values while
// the root stands alone, then applied again through SetPosition and SetRotation once it is linked.
GameObject* World::Instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation, GameObject* parent) {
  SceneBuilder builder(*this);
  // Throws before the parent is touched, so a bad template leaves no half-linked child.
  GameObject* root = builder.BuildTemplate(templateName);
  root->transform.SetLocalPosition(position);
  root->transform.SetLocalRotation(rotation);
  if (parent) {
    root->parent_ = parent;
    parent->children_.push_back(root);
    root->transform.SetPosition(position);
    root->transform.SetRotation(rotation);
  }
  const int sceneId = parent ? parent->sceneId_ : (scenes_.empty() ? 1 : scenes_.front().second);
  builder.TakeRoots(sceneId);
  for (auto& o : builder.TakeAll()) Adopt(std::move(o));
  // The parent link must already be in place, because Birth takes the starting active state from
  // the parent.
  Birth(root);
  return root;
}

// Unlike the overload above, keeps the template's own position and rotation as local values, so
// the clone is placed relative to its parent.
GameObject* World::Instantiate(const std::string& templateName, GameObject* parent) {
  SceneBuilder builder(*this);
  GameObject* root = builder.BuildTemplate(templateName);
  Vec3 p = root->transform.LocalPosition();
  Quat q = root->transform.LocalRotation();
  if (parent) {
    root->parent_ = parent;
    parent->children_.push_back(root);
    root->transform.SetLocalPosition(p);
    root->transform.SetLocalRotation(q);
  }
  const int sceneId = parent ? parent->sceneId_ : (scenes_.empty() ? 1 : scenes_.front().second);
  builder.TakeRoots(sceneId);
  for (auto& o : builder.TakeAll()) Adopt(std::move(o));
  Birth(root);
  return root;
}


}  // namespace engine
