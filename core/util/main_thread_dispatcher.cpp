/*
 * Runs actions handed over from other threads through a locked queue, or one frame later through a
 * coroutine that bypasses the queue.
 */
#include "core/util/main_thread_dispatcher.h"

namespace core {

namespace {
// Taken by value so that the coroutine owns the action while suspended.
engine::Routine RunNextFrame(std::function<void()> action) {
  co_await engine::NextFrame();
  if (action) action();
}
}  // namespace

void MainThreadDispatcher::Dispatch(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(action));
}

void MainThreadDispatcher::DispatchOnNextFrame(std::function<void()> action) {
  world_.StartGlobalRoutine(RunNextFrame(std::move(action)), "DispatchOnNextFrame");
}

std::size_t MainThreadDispatcher::Pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void MainThreadDispatcher::Drain() {
  std::lock_guard lock(mutex_);
  while (!queue_.empty()) {
    // Taken off the queue before it runs, so an action that dispatches or drains again, which the
    // recursive mutex permits, cannot run itself twice.
    std::function<void()> action = std::move(queue_.front());
    queue_.pop_front();
    try {
      if (action) action();
    } catch (const std::exception& e) {
      world_.GetLog().Error(e.what());
      world_.GetLog().Error(engine::CurrentStackTrace(2));
    } catch (...) {
      world_.GetLog().Error("Unknown exception");
      world_.GetLog().Error(engine::CurrentStackTrace(2));
    }
  }
}

}  // namespace core
