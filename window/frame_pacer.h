#pragma once
// Keeps the game on the wall clock while it plays on its fixed clock: the
// game steps by the wall time that passed, whatever the frames cost to draw.
// Called before each fixed step, the pacer draws a frame and waits for the
// step's moment while the game is ahead; while it is behind (a slow frame, a
// stall) the steps follow each other undrawn until it has caught up, a frame
// drawn at least every few steps so that the window keeps answering. What
// the game owes is bounded: after a long stall (a dragged window, a debugger)
// it goes on from there instead of racing through the lost time.
//
//   window::FramePacer pacer(1.0 / 60);
//   each step: pacer.BeforeStep([&] { win.Draw(); }); world.Step();
//
// The game itself does not read the wall clock: the same inputs give the same
// game, only the drawn frames differ.

#include <functional>

namespace window {

struct WallClock {
  std::function<double()> now;             ///< Seconds, steadily rising.
  std::function<void(double)> sleep;       ///< Waits so many seconds.
  /// The machine's steady clock and a real sleep.
  static WallClock Steady();
};

class FramePacer {
 public:
  /// step: the game's fixed step in seconds.
  explicit FramePacer(double step, WallClock clock = WallClock::Steady());

  /// Before each fixed step: draws when the game is not behind (and at least
  /// every kMostStepsUndrawn steps), then waits until the step is due.
  void BeforeStep(const std::function<void()>& draw);

  /// Starts again from now, nothing owed (after a pause).
  void Restart() {
    started_ = false;
    owed_ = 0;
    undrawn_ = 0;
  }

  /// Game time owed to the wall clock, in seconds (negative: ahead).
  double Owed() const { return owed_; }
  int Drawn() const { return drawn_; }

  /// Steps in a row played without a drawing when the game is behind.
  static constexpr int kMostStepsUndrawn = 8;
  /// The most game time owed to the wall clock; a longer stall is let go.
  static constexpr double kMostOwed = 0.25;

 private:
  void Catch();

  double step_;
  WallClock clock_;
  double last_ = 0, owed_ = 0;
  bool started_ = false;
  int undrawn_ = 0, drawn_ = 0;
};

}  // namespace window
