#pragma once
// A work queue that any thread may fill and that the main thread drains once
// a frame, before the components' frame work. Actions run while the queue's
// lock is held: another thread that dispatches meanwhile waits for the drain
// to end, and an action that dispatches more has it run in the same drain.
// Threads that dispatch must end before the world does.

#include <deque>
#include <functional>
#include <mutex>

#include "engine/world.h"

namespace core {

class MainThreadDispatcher final : public engine::WorldSystem {
 public:
  explicit MainThreadDispatcher(engine::World& world) : world_(world) {}
  /// The load-time hook: sets the queue up now.
  static MainThreadDispatcher& Init(engine::World& world) { return world.System<MainThreadDispatcher>(); }
  static MainThreadDispatcher& Of(engine::World& world) { return world.System<MainThreadDispatcher>(); }

  /// Any thread.
  void Dispatch(std::function<void()> action);
  /// Main thread: runs the action one frame later, outside the queue.
  void DispatchOnNextFrame(std::function<void()> action);
  std::size_t Pending() const;

  /// The drain: every queued action, oldest first; a throwing one is logged
  /// (message, stack trace) and the next runs.
  void BeforeFrame(double dt) override { Drain(); }
  void Drain();

 private:
  engine::World& world_;
  mutable std::recursive_mutex mutex_;
  std::deque<std::function<void()>> queue_;  ///< Guarded by mutex_.
};

}  // namespace core
