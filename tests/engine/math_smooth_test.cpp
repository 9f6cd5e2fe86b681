// The critically damped approach the cameras use: it settles in about its
// smoothing time, never overshoots, respects its speed cap, and angles take
// the short way round.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math.h"

namespace {

using engine::DeltaAngle;
using engine::SmoothDamp;
using engine::SmoothDampAngle;

TEST(MathDeltaAngle, TakesTheShortWayRound) {
  struct Case {
    float from, to, want;
  } cases[] = {
      {350, 10, 20}, {10, 350, -20}, {0, 180, -180}, {0, 190, -170}, {720, 5, 5}, {-30, 30, 60}, {45, 45, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(DeltaAngle(c.from, c.to), c.want, 1e-4f) << c.from << " -> " << c.to;
}

TEST(MathSmoothDamp, SettlesWithoutOvershootInAboutItsSmoothingTime) {
  float x = 0, v = 0;
  float highest = 0;
  float at01 = 0;
  for (int i = 1; i <= 120; ++i) {
    x = SmoothDamp(x, 10, v, 0.1f, 1.0f / 60);
    highest = std::max(highest, x);
    if (i == 6) at01 = x;
  }
  EXPECT_LE(highest, 10.0f);
  EXPECT_NEAR(x, 10, 1e-3f);
  // A tenth of a second in, most of the way there but not yet arrived.
  EXPECT_GT(at01, 5.0f);
  EXPECT_LT(at01, 9.9f);
}

TEST(MathSmoothDamp, ALongStepLandsOnTheTargetAndAZeroStepChangesNothing) {
  float v = 0;
  EXPECT_FLOAT_EQ(SmoothDamp(0, 10, v, 0.1f, 0), 0);
  const float x = SmoothDamp(0, 10, v, 0.1f, 5.0f);
  EXPECT_LE(x, 10.0f);
  EXPECT_NEAR(x, 10, 0.01f);
}

TEST(MathSmoothDamp, SpeedStaysWithinTheCap) {
  float x = 0, v = 0;
  for (int i = 0; i < 30; ++i) {
    const float before = x;
    x = SmoothDamp(x, 1000, v, 0.1f, 1.0f / 60, 100);
    EXPECT_LE((x - before) * 60, 100.5f);
  }
  EXPECT_GT(x, 20.0f);
}

TEST(MathSmoothDamp, AnglesGoThroughZeroFrom350To10) {
  float a = 350, v = 0;
  bool passedHalfTurn = false;
  for (int i = 0; i < 120; ++i) {
    a = SmoothDampAngle(a, 10, v, 0.1f, 1.0f / 60);
    const float wrapped = std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f);
    if (wrapped > 20 && wrapped < 340) passedHalfTurn = true;
  }
  EXPECT_FALSE(passedHalfTurn);
  EXPECT_NEAR(DeltaAngle(a, 10), 0, 1e-2f);
}

TEST(MathSmoothDamp, APointSettlesOnItsTarget) {
  engine::Vec3 p(0), v(0);
  const engine::Vec3 goal(3, -4, 12);
  for (int i = 0; i < 120; ++i) p = SmoothDamp(p, goal, v, 0.1f, 1.0f / 60);
  EXPECT_NEAR(engine::Distance(p, goal), 0, 1e-3f);
}

}  // namespace
