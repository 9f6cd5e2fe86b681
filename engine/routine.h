#pragma once
// Stepwise routines as C++20 coroutines.
//
//   Routine Patrol() {
//     while (true) {
//       co_await Wait(1.5);      // game seconds
//       co_await NextFrame();    // the next frame
//       co_await NextPhysicsStep();
//       co_await Climb();        // a nested routine runs to its end first
//     }
//   }
//   StartRoutine(Patrol());     // the first step runs inside this call
//
// A routine belongs to a component (or to the world, for global routines),
// keeps running while that component is disabled and ends when its object is
// deactivated or destroyed. An exception ends only that routine and is logged.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;
class World;
struct RoutineEntry;

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using CoHandle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(CoHandle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineEntry* entry = nullptr;
    std::coroutine_handle<> parent;  ///< Set while nested inside another routine.
    std::exception_ptr error;
    Routine get_return_object() { return Routine(CoHandle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(CoHandle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// Hands the coroutine over to a scheduler.
  CoHandle Release() { auto h = handle_; handle_ = nullptr; return h; }
  bool Valid() const { return bool(handle_); }

  // Awaiting a routine runs it nested: the awaiting routine resumes when it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(CoHandle awaiting);
  void await_resume();

 private:
  CoHandle handle_;
};

/// Identifies a started routine; tests false once it has ended.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, Time, Frame, PhysicsStep, Until };

struct RoutineEntry {
  std::uint64_t id = 0;
  Component* owner = nullptr;       ///< Null for global routines.
  std::string name;                 ///< For log lines.
  Routine::CoHandle root;
  std::coroutine_handle<> top;      ///< Innermost nested routine, resumed next.
  WaitKind wait = WaitKind::None;
  double wakeAt = 0;                ///< Game time, for WaitKind::Time.
  std::uint64_t wakeFrame = 0;      ///< Frame number, for WaitKind::Frame.
  std::function<bool()> until;
  bool running = false;
  bool stopped = false;
  bool finished = false;
  World* world = nullptr;
};

// Awaitables.
struct Wait {
  double seconds;
  explicit Wait(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};
struct NextPhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};
/// Resumes on the first frame on which the predicate holds (tested once a frame).
struct WaitUntil {
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};

/// Runs the world's routines. Entries keep their start order.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(World& world) : world_(world) {}
  ~RoutineScheduler();

  RoutineHandle Start(Component* owner, Routine routine, std::string name = {});
  void Stop(RoutineHandle h);
  void StopAllOf(const Component* owner);
  /// Stops the owner's routines and forgets the owner (it is being destroyed).
  void DetachOwner(const Component* owner);
  bool IsRunning(RoutineHandle h) const;
  std::size_t Count() const;

  /// Resumes routines whose wait has ended: once a frame and once a physics step.
  void RunFrame();
  void RunPhysicsStep();
  /// Drops ended routines. Safe outside a resume.
  void Cleanup();

 private:
  void Resume(RoutineEntry& e);
  RoutineEntry* Find(std::uint64_t id) const;
  World& world_;
  std::vector<std::unique_ptr<RoutineEntry>> entries_;
  std::uint64_t nextId_ = 1;
  int depth_ = 0;
};

}  // namespace engine
