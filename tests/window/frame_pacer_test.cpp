// The window's pace on a made-up wall clock: the game's fixed steps follow
// the wall time whatever a frame costs to draw.

#include <gtest/gtest.h>

#include <algorithm>

#include "window/frame_pacer.h"

namespace {

constexpr double kStep = 1.0 / 60;

/// A wall clock that only moves when the pacer sleeps or a drawing costs time.
struct FakeWall {
  double now = 100;
  window::WallClock Clock() {
    return {[this] { return now; }, [this](double s) { now += std::max(0.0, s); }};
  }
};

/// Plays for `wall` seconds of the fake wall, each drawing costing drawCost; the steps played.
int StepsIn(FakeWall& wall, window::FramePacer& pacer, double seconds, double drawCost) {
  const double end = wall.now + seconds;
  int steps = 0;
  while (wall.now < end) {
    pacer.BeforeStep([&] { wall.now += drawCost; });
    ++steps;  // the step itself costs nothing here
  }
  return steps;
}

TEST(FramePacer, GameTimeKeepsToWallTimeWhateverAFrameCosts) {
  struct Case {
    const char* what;
    double drawCost;
    int mostDrawnPerSecond;
  };
  const Case cases[] = {
      {"a quick frame: one drawing a step", 0.001, 61},
      {"a frame of a step", kStep, 61},
      {"a slow frame: steps undrawn", 0.05, 21},
      {"a frame of five steps", 5 * kStep, 13},
  };
  for (const Case& c : cases) {
    FakeWall wall;
    window::FramePacer pacer(kStep, wall.Clock());
    const int steps = StepsIn(wall, pacer, 10, c.drawCost);
    EXPECT_NEAR(steps * kStep, 10.0, 0.1) << c.what;
    EXPECT_LE(pacer.Drawn(), c.mostDrawnPerSecond * 10) << c.what;
    EXPECT_GE(pacer.Drawn(), 10 * 10) << c.what << ": too few drawings";
  }
}

TEST(FramePacer, AStallIsLetGoAndAFrameIsDrawnEveryFewStepsWhileBehind) {
  FakeWall wall;
  window::FramePacer pacer(kStep, wall.Clock());
  StepsIn(wall, pacer, 1, 0.001);
  // Five seconds gone (a dragged window): the game owes only its bound.
  wall.now += 5;
  int drawn = 0, steps = 0, undrawnInARow = 0, mostUndrawn = 0;
  while (drawn < 3) {
    bool drew = false;
    pacer.BeforeStep([&] { drew = true; });
    ++steps;
    drawn += drew;
    undrawnInARow = drew ? 0 : undrawnInARow + 1;
    mostUndrawn = std::max(mostUndrawn, undrawnInARow);
  }
  EXPECT_LE(mostUndrawn, window::FramePacer::kMostStepsUndrawn);
  EXPECT_LE(steps * kStep, window::FramePacer::kMostOwed + 4 * kStep);
  EXPECT_LE(pacer.Owed(), kStep);
}

TEST(FramePacer, AheadOfTheWallItWaitsAndNeverStepsEarly) {
  FakeWall wall;
  window::FramePacer pacer(kStep, wall.Clock());
  const double start = wall.now;
  for (int i = 0; i < 120; ++i) {
    pacer.BeforeStep({});
    // Step i is due once i steps of wall time have gone (the first at once).
    EXPECT_GE(wall.now - start + 1e-9, i * kStep) << i;
  }
  EXPECT_NEAR(wall.now - start, 120 * kStep, kStep / 2);
}

}  // namespace
