/*
 * Drives coroutines step by step from the world's frame and physics loops. Start takes over a
 * coroutine, runs its first step at once and keeps an entry for it; each awaitable records in that
 * entry what the routine waits for, and RunFrame or RunPhysicsStep resumes it when that is due.
 * Nested routines share the root's entry, whose top names the innermost one. Stopping only marks
 * an entry; Cleanup destroys the frames later, when no routine is being resumed.
 */
#include "engine/routine.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {

// A nested routine that ends passes control straight to its parent, which becomes top again; a
// root has no parent, so control returns to Resume. The ended frame stays suspended until its
// owner destroys it.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(CoHandle h) noexcept {
  auto& p = h.promise();
  if (p.parent) {
    if (p.entry) p.entry->top = p.parent;
    return p.parent;
  }
  return std::noop_coroutine();
}

// Kept rather than thrown: await_resume rethrows it in the parent, and Resume reports it if it
// reaches the root.
void Routine::promise_type::unhandled_exception() { error = std::current_exception(); }

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(CoHandle awaiting) {
  auto& child = handle_.promise();
  child.parent = awaiting;
  // The child needs the entry before it runs, because its own waits are written there.
  child.entry = awaiting.promise().entry;
  if (child.entry) child.entry->top = handle_;
  return handle_;  // run the nested routine's first step right away
}

void Routine::await_resume() {
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

namespace {
// Needs an entry, so the awaiting routine must have been started by a scheduler or be nested in
// one that was.
World& WorldOf(Routine::CoHandle h) { return *h.promise().entry->world; }
}  // namespace

void Wait::await_suspend(Routine::CoHandle h) const {
  auto* e = h.promise().entry;
  e->wait = WaitKind::Time;
  // At game time 10, Wait(1.5) is due at 11.5.
  e->wakeAt = WorldOf(h).Clock().time + seconds;
}

void NextFrame::await_suspend(Routine::CoHandle h) const {
  auto* e = h.promise().entry;
  e->wait = WaitKind::Frame;
  // Between frames the counter already names the coming frame.
  World& w = WorldOf(h);
  // Inside frame 7 this gives 8; between frames, with the counter already at 7, it gives 7.
  e->wakeFrame = w.Clock().frame + (w.InFrame() ? 1 : 0);
}

void NextPhysicsStep::await_suspend(Routine::CoHandle h) const {
  h.promise().entry->wait = WaitKind::PhysicsStep;
}

void WaitUntil::await_suspend(Routine::CoHandle h) const {
  auto* e = h.promise().entry;
  e->wait = WaitKind::Until;
  e->until = predicate;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e->root) e->root.destroy();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, std::string name) {
  if (!routine.Valid()) return {};
  auto entry = std::make_unique<RoutineEntry>();
  // Ids only grow and entries are appended, so entries_ stays sorted for the binary search in
  // Find. Id 0 is never given out and marks an empty handle.
  entry->id = nextId_++;
  entry->owner = owner;
  entry->name = std::move(name);
  entry->world = &world_;
  entry->root = routine.Release();
  entry->root.promise().entry = entry.get();
  entry->top = entry->root;
  // The entry lives on the heap, so this reference survives entries_ growing when the first step
  // starts further routines.
  RoutineEntry& e = *entry;
  entries_.push_back(std::move(entry));
  if (owner) ++owner->routineCount_;
  Resume(e);
  return e.finished ? RoutineHandle{} : RoutineHandle{e.id};
}

RoutineEntry* RoutineScheduler::Find(std::uint64_t id) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id, [](const auto& e, std::uint64_t v) { return e->id < v; });
  if (it == entries_.end() || (*it)->id != id) return nullptr;
  return it->get();
}

void RoutineScheduler::Stop(RoutineHandle h) {
  // Only a mark, so a routine can stop itself while its frame is still executing.
  if (auto* e = Find(h.id)) e->stopped = true;
}

void RoutineScheduler::StopAllOf(const Component* owner) {
  if (!owner || owner->routineCount_ == 0) return;
  for (auto& e : entries_)
    if (e->owner == owner) e->stopped = true;
}

void RoutineScheduler::DetachOwner(const Component* owner) {
  if (!owner) return;
  for (auto& e : entries_)
    if (e->owner == owner) {
      e->stopped = true;
      // Keeps Cleanup from counting down on a component that is gone by then.
      e->owner = nullptr;
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
  auto* e = Find(h.id);
  return e && !e->stopped && !e->finished;
}

std::size_t RoutineScheduler::Count() const {
  return std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->stopped && !e->finished; });
}

void RoutineScheduler::Resume(RoutineEntry& e) {
  // Cleared before resuming, since the routine sets its next wait during the call.
  e.wait = WaitKind::None;
  e.until = nullptr;
  e.running = true;
  ++depth_;
  e.top.resume();
  --depth_;
  e.running = false;
  if (e.root.done()) {
    e.finished = true;
    if (auto err = e.root.promise().error) {
      std::string what = "unknown exception";
      try {
        std::rethrow_exception(err);
      } catch (const LoadError& ex) {
        world_.ReportDataError(ex);
        return;
      } catch (const std::exception& ex) {
        what = ex.what();
      } catch (...) {
      }
      std::string where = e.owner ? std::string(e.owner->TypeName()) + " on " + e.owner->gameObject().Name() : "global";
      world_.GetLog().Error("Routine " + (e.name.empty() ? std::string("(unnamed)") : e.name) + " of " + where + " failed: " + what);
      world_.GetLog().Error(CurrentStackTrace(2));
    }
  }
}

void RoutineScheduler::RunFrame() {
  const auto& clock = world_.Clock();
  // Routines started during the loop lie beyond n and wait for the next pass. Indexing is needed
  // because Start may reallocate the vector.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *entries_[i];
    if (e.stopped || e.finished || e.running) continue;
    bool due = false;
    switch (e.wait) {
      // The small tolerance lets a clock that falls short of wakeAt by rounding still count as
      // due.
      case WaitKind::Time: due = clock.time + 1e-9 >= e.wakeAt; break;
      case WaitKind::Frame: due = clock.frame >= e.wakeFrame; break;
      case WaitKind::Until: due = e.until && e.until(); break;
      case WaitKind::None: due = true; break;
      case WaitKind::PhysicsStep: break;
    }
    if (due) Resume(e);
  }
  Cleanup();
}

void RoutineScheduler::RunPhysicsStep() {
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *entries_[i];
    if (!e.stopped && !e.finished && !e.running && e.wait == WaitKind::PhysicsStep) Resume(e);
  }
  Cleanup();
}

void RoutineScheduler::Cleanup() {
  // An entry further up the call stack may still be in use by Resume.
  if (depth_ > 0) return;
  // Destroying a frame runs its locals' destructors, which may stop other
  // routines: mark first, then erase in one pass.
  std::vector<std::unique_ptr<RoutineEntry>> dead;
  // Stable, because Find relies on ascending ids.
  auto keep = std::stable_partition(entries_.begin(), entries_.end(), [](const auto& e) { return !(e->stopped || e->finished) || e->running; });
  for (auto it = keep; it != entries_.end(); ++it) dead.push_back(std::move(*it));
  entries_.erase(keep, entries_.end());
  for (auto& e : dead) {
    if (e->owner) --e->owner->routineCount_;
    auto root = e->root;
    e->root = nullptr;
    // Raised so that a destructor calling back into Cleanup returns at once.
    ++depth_;
    root.destroy();
    --depth_;
  }
}

}  // namespace engine
