/*
 * Steps a small world frame by frame and checks what tweens and view animations report through
 * their callbacks. Both fixtures build a fresh world for each test, add a component and step once
 * before the test body starts. A test then starts a tween or a play, advances the clock and
 * compares the values its lambdas captured. The tween tests measure against the clock's time, the
 * animation tests against its unscaledTime. The ease curves are evaluated directly, with no world.
 */
#include <gtest/gtest.h>

#include "engine/presentation/tween.h"
#include "engine/presentation/view_animation.h"
#include "presentation_test_support.h"

namespace {

using present_test::RunUntil;
using present_test::TempAssets;

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = assets.MakeWorld();
    owner = world->CreateObject("Owner")->AddComponent<engine::ViewAnimation>();  // any component will do
    world->Step();
  }
  engine::Tweens& Tweens() { return world->System<engine::Tweens>(); }
  // Declared before world, so it is destroyed after it and the assets outlast the world made from
  // them.
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  // Good only while its object lives; the destroy test uses it for the last time before the Step
  // that ends the object.
  engine::Component* owner = nullptr;
};

TEST_F(TweenTest, FloatIsHalfwayAtHalfTimeAndCompletesOnce) {
  const double t0 = world->Clock().time;
  // Lies outside the range 0 to 250, so a tween that never updates can't pass by chance.
  float value = -1;
  int updates = 0, completions = 0;
  Tweens().Float(owner, 0, 250, 1.0, [&](float v) { value = v; ++updates; }, {.onComplete = [&] { ++completions; }});
  // Half of the 1 s duration: 0 + 250 * 0.5 = 125 with no ease given.
  RunUntil(*world, t0 + 0.5);
  EXPECT_NEAR(value, 125, 1e-3);
  RunUntil(*world, t0 + 3);
  EXPECT_FLOAT_EQ(value, 250);
  EXPECT_EQ(completions, 1);
  const int after = updates;
  world->RunFrames(10);
  EXPECT_EQ(updates, after);  // nothing after completion
  EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, KillStopsEveryCallback) {
  int updates = 0, completions = 0;
  auto h = Tweens().Float(owner, 0, 1, 1.0, [&](float) { ++updates; }, {.onComplete = [&] { ++completions; }});
  world->RunFrames(10);
  const int before = updates;
  Tweens().Kill(h);
  EXPECT_FALSE(h);
  // Runs well past the 1 s the tween would have taken, so a late completion would show.
  world->RunSeconds(2);
  EXPECT_EQ(updates, before);
  EXPECT_EQ(completions, 0);

  // Killed with completion: the end value once, then the completion once.
  float last = 0;
  auto h2 = Tweens().Float(owner, 0, 8, 1.0, [&](float v) { last = v; }, {.onComplete = [&] { ++completions; }});
  world->RunFrames(2);
  // Only two frames have passed, so last can reach 8 only if Kill applies the end value itself.
  // completions was still 0, so the 1 below counts this tween alone.
  Tweens().Kill(h2, true);
  EXPECT_FLOAT_EQ(last, 8);
  EXPECT_EQ(completions, 1);
  world->RunSeconds(2);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillFromItsOwnUpdateEndsIt) {
  int updates = 0, completions = 0;
  engine::TweenHandle h;
  // The lambda is built before Float returns the handle, so it captures h by reference and finds
  // it assigned by the third update.
  h = Tweens().Float(owner, 0, 1, 0.5, [&](float) {
    if (++updates == 3) Tweens().Kill(h);
  }, {.onComplete = [&] { ++completions; }});
  world->RunSeconds(1);
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, OwnerDestroyedEndsItsTweensSilently) {
  int updates = 0;
  Tweens().Float(owner, 0, 1, 1.0, [&](float) { ++updates; });
  world->RunFrames(5);
  world->Destroy(&owner->gameObject());
  world->Step();  // the owner lives to the end of this frame
  const int before = updates;
  world->RunSeconds(2);
  EXPECT_EQ(updates, before);
  // The tween must also leave the active list, not just fall silent.
  EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, IntRotationDelayAndYoyo) {
  const double t0 = world->Clock().time;
  int coins = 0;
  Tweens().Int(owner, 0, 3, 1.0, [&](int v) { coins = v; });
  engine::Quat q;
  Tweens().Rotation(owner, engine::Quat(1, 0, 0, 0), engine::YawRotation(90), 1.0, [&](const engine::Quat& r) { q = r; });
  float delayed = -1;
  // Waits until t0 + 0.5 and ends at t0 + 1.5. The wait sends no start value, so delayed keeps its
  // -1.
  Tweens().Float(owner, 10, 20, 1.0, [&](float v) { delayed = v; }, {.delay = 0.5});
  float yoyo = -1;
  // Each pass takes 0.5 s: up to 1 at t0 + 0.5, then down, so t0 + 0.75 finds it halfway back at
  // 0.5.
  Tweens().Float(owner, 0, 1, 0.5, [&](float v) { yoyo = v; }, {.loops = 2, .yoyo = true});
  RunUntil(*world, t0 + 0.25);
  EXPECT_EQ(delayed, -1);  // still waiting
  RunUntil(*world, t0 + 0.5);
  EXPECT_EQ(coins, 2);     // 1.5 rounds to 2
  EXPECT_NEAR(engine::ToEulerDegrees(q).y, 45, 0.5);
  RunUntil(*world, t0 + 0.75);
  EXPECT_NEAR(yoyo, 0.5, 0.02);  // on its way back
  RunUntil(*world, t0 + 2);
  EXPECT_FLOAT_EQ(delayed, 20);
  EXPECT_FLOAT_EQ(yoyo, 0);      // a yoyo of two passes ends where it began
  EXPECT_EQ(coins, 3);
}

TEST(TweenEase, EveryCurveRunsFromZeroToOne) {
  using engine::Ease;
  // Only the end points are common to all curves; the Back curves leave the range 0 to 1 in
  // between.
  for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,
                 Ease::OutCubic, Ease::InOutCubic, Ease::InBack, Ease::OutBack, Ease::OutBounce}) {
    EXPECT_NEAR(engine::Evaluate(e, 0), 0, 1e-5) << int(e);
    EXPECT_NEAR(engine::Evaluate(e, 1), 1, 1e-5) << int(e);
  }
  // InQuad is t * t, so 0.5 gives 0.25; OutQuad is 1 - (1 - t) * (1 - t), which gives 0.75.
  EXPECT_NEAR(engine::Evaluate(Ease::InQuad, 0.5f), 0.25f, 1e-6);
  EXPECT_NEAR(engine::Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
}

class ViewAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = assets.MakeWorld();
    anim = world->CreateObject("Panel")->AddComponent<engine::ViewAnimation>();
    anim->duration = 0.5f;
    // Keeps direction and time of each report, so tests can check how often, which way and when a
    // play ended.
    sub = anim->Finished.Subscribe([this](bool forward) { ends.push_back({forward, world->Clock().unscaledTime}); });
    world->Step();
  }
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  engine::ViewAnimation* anim = nullptr;
  engine::Subscription sub;
  std::vector<std::pair<bool, double>> ends;
};

TEST_F(ViewAnimationTest, ForwardReportsItsEndOnceAfterTheDuration) {
  const double t0 = world->Clock().unscaledTime;
  anim->PlayForward();
  RunUntil(*world, t0 + 0.45);
  EXPECT_TRUE(ends.empty());
  RunUntil(*world, t0 + 1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(ends[0].first);
  EXPECT_NEAR(ends[0].second, t0 + 0.5, 1e-6);
  EXPECT_FLOAT_EQ(anim->Progress(), 1);
}

TEST_F(ViewAnimationTest, BackwardMidwayReturnsFromWhereItStands) {
  const double t0 = world->Clock().unscaledTime;
  int openDone = 0, closeDone = 0;
  anim->PlayForward([&] { ++openDone; });
  RunUntil(*world, t0 + 0.2);
  // The play stands 0.2 s into its 0.5 s, so the way back takes 0.2 s and ends at t0 + 0.4, not t0
  // + 0.7.
  anim->PlayBackward([&] { ++closeDone; });  // a close before the open finished reverses it
  RunUntil(*world, t0 + 1);
  EXPECT_EQ(openDone, 0);  // replaced by the later play
  EXPECT_EQ(closeDone, 1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_FALSE(ends[0].first);
  EXPECT_NEAR(ends[0].second, t0 + 0.4, 1e-6);
}

TEST_F(ViewAnimationTest, PlayAtItsEndReportsOnTheNextFrameNotInsideTheCall) {
  anim->PlayBackward();  // already at the start
  EXPECT_TRUE(ends.empty());
  world->Step();
  ASSERT_EQ(ends.size(), 1u);
  anim->PlayForward();
  // Must cancel the play just started along with its report; otherwise a second entry would turn
  // up within the next second.
  anim->Rewind();  // reports nothing
  world->RunSeconds(1);
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(ViewAnimationTest, CopyComponentCopiesFieldByField) {
  anim->duration = 1.25f;
  anim->ease = engine::Ease::OutBack;
  auto* target = world->CreateObject("Icon");
  auto* copy = dynamic_cast<engine::ViewAnimation*>(engine::CopyComponent(*anim, *target));
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->duration, 1.25f);
  EXPECT_EQ(copy->ease, engine::Ease::OutBack);
  EXPECT_EQ(target->GetComponent<engine::ViewAnimation>(), copy);
}

}  // namespace
