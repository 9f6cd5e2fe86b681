#pragma once
// Clocks: the simulated game clock that drives every frame, the device's local
// wall clock and a high-resolution stopwatch. The last two are injectable so
// that tests control real time.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace engine {

/// The fixed simulated clock. All game time is in seconds.
struct SimClock {
  double frameTime = 1.0 / 60.0;   ///< Unscaled frame length. [Limit: > 0]
  double physicsStep = 0.02;       ///< Fixed physics step. [Limit: > 0]
  double timeScale = 1.0;          ///< Scales game time; 0 pauses. [Limit: >= 0]
  double time = 0;                 ///< Game time at the start of the current frame.
  double deltaTime = 0;            ///< Scaled length of the current frame.
  double physicsTime = 0;          ///< Game time of the last physics step.
  double unscaledTime = 0;         ///< Sum of unscaled frame lengths.
  std::uint64_t frame = 0;         ///< Frames completed so far.
  bool inPhysicsStep = false;
};

/// The frame count of the game clock that plays on this thread (the newest
/// world's that lives here); nothing where none does. Stamps a value with the
/// frame of its making, as a message's Tick.
std::optional<std::uint64_t> PlayingFrame();

/// Makes a clock the one PlayingFrame reads on this thread for its own life.
class PlayingClock {
 public:
  explicit PlayingClock(const SimClock& clock);
  ~PlayingClock();
  PlayingClock(const PlayingClock&) = delete;
  PlayingClock& operator=(const PlayingClock&) = delete;

 private:
  friend std::optional<std::uint64_t> PlayingFrame();
  const SimClock& clock_;
  // The thread's clocks in the order they came: worlds may end in any order,
  // and one may outlive the thread's own statics, so no container holds them.
  PlayingClock* older_ = nullptr;
  PlayingClock* newer_ = nullptr;
};

/// 100 ns ticks since 0001-01-01 00:00 local time.
using WallTicks = std::int64_t;
constexpr WallTicks kTicksPerSecond = 10'000'000;
/// Ticks from 0001-01-01 to 1970-01-01.
constexpr WallTicks kUnixEpochTicks = 621'355'968'000'000'000;

class WallClock {
 public:
  using Source = std::function<WallTicks()>;
  /// The device's local time.
  WallTicks Now() const { return source_ ? source_() : SystemNow(); }
  void Inject(Source source) { source_ = std::move(source); }
  static WallTicks SystemNow();

 private:
  Source source_;
};

/// A monotonic stopwatch in nanoseconds.
class Stopwatch {
 public:
  using Source = std::function<std::int64_t()>;
  std::int64_t NowNanos() const {
    if (source_) return source_();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  double NowMillis() const { return double(NowNanos()) / 1e6; }
  void Inject(Source source) { source_ = std::move(source); }

 private:
  Source source_;
};

}  // namespace engine
