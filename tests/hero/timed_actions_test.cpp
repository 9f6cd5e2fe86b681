// The hero's timed actions in the default town: the hot dog eaten at a
// fireplace seat (whole in his hand, bitten 3.5 s later, put away when he
// stands up) and the one-second flag after he comes out of a door. The
// seat's part is played here directly: it switches his controller off while
// he sits, as the sitting places do.

#include <gtest/gtest.h>

#include "engine/object.h"
#include "hero_town.h"

namespace {

using herotest::Anim;
using herotest::State;

class HeroTimed : public herotest::HeroTown {
 protected:
  engine::GameObject* Stick() { return hero->_hotDogOnStick.Get(); }
  engine::GameObject* Hand() { return hero->_hotDogInHand.Get(); }
  engine::GameObject* Whole() { return Hand()->FindChild("Whole"); }
  engine::GameObject* Bitten() { return Hand()->FindChild("Bitten"); }
  engine::GameObject* EnergyGlow() { return hero->_energyRestoreParticle.Get(); }
  void SetUp() override {
    HeroTown::SetUp();
    ASSERT_NE(Stick(), nullptr);
    ASSERT_NE(Hand(), nullptr);
    ASSERT_NE(Whole(), nullptr);
    ASSERT_NE(Bitten(), nullptr);
    ASSERT_EQ(Hand()->Child(0), Whole()) << "the whole hot dog is the hand's first child";
    ASSERT_EQ(Hand()->Child(1), Bitten());
    ASSERT_NE(EnergyGlow(), nullptr);
  }
  /// Sits down by the fire (controller off), roasts, and starts eating; the time eating began.
  double SitRoastAndEat() {
    hero->SetEnabled(false);
    hero->SetPrepareFoodAnim();
    world.RunSeconds(1);
    hero->RestoreEnergyParticleOn();
    hero->SetEatAnim();
    return world.Clock().time;
  }
  /// Game time from start until the hand shows the bitten hot dog (or -1).
  double BiteAfter(double start, double seconds) {
    if (!RunUntil([&] { return Bitten()->ActiveSelf(); }, seconds)) return -1;
    return world.Clock().time - start;
  }
  static constexpr double kFrame = 1.0 / 60;
};

TEST_F(HeroTimed, EatingShowsTheWholeHotDogThenTheBittenOneAfterThreeAndAHalfSeconds) {
  EXPECT_FALSE(Stick()->ActiveSelf());
  EXPECT_FALSE(Hand()->ActiveSelf());
  hero->SetEnabled(false);
  hero->SetPrepareFoodAnim();
  EXPECT_TRUE(Stick()->ActiveSelf()) << "the stick over the fire";
  EXPECT_EQ(hero->CurrentState(), State::SIT);
  EXPECT_EQ(AnimState(), int(Anim::Sit_PrepareFood));
  world.RunSeconds(1);

  hero->SetEatAnim();
  const double start = world.Clock().time;
  EXPECT_FALSE(Stick()->ActiveSelf());
  EXPECT_TRUE(Hand()->ActiveSelf());
  EXPECT_TRUE(Whole()->ActiveSelf());
  EXPECT_FALSE(Bitten()->ActiveSelf());
  EXPECT_EQ(hero->CurrentState(), State::SIT);
  EXPECT_EQ(AnimState(), int(Anim::Sit_EatFood));

  world.RunSeconds(3.4);
  EXPECT_TRUE(Whole()->ActiveSelf()) << "still whole at 3.4 s";
  EXPECT_FALSE(Bitten()->ActiveSelf());
  EXPECT_NEAR(BiteAfter(start, 1), 3.5, kFrame + 1e-6);
  EXPECT_FALSE(Whole()->ActiveSelf());
  EXPECT_TRUE(Hand()->ActiveSelf());
  EXPECT_EQ(AnimState(), int(Anim::Sit_EatFood)) << "he goes on eating";
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

// He stands up after 2 s: both hot dogs are put away, the energy glow goes
// out and he stands idle; the bite still comes at 3.5 s, unseen in the hidden hand.
TEST_F(HeroTimed, StandingUpEarlyHidesBothAndTheBiteStillSwapsTheHiddenHand) {
  const double start = SitRoastAndEat();
  EXPECT_TRUE(EnergyGlow()->ActiveSelf());
  world.RunSeconds(2);
  const int idleTriggers = hero->_animator->TriggerCount(herotest::Hero::kIdleTrigger);
  hero->StopEatingHotDog();
  hero->SetEnabled(true);
  EXPECT_FALSE(Stick()->ActiveSelf());
  EXPECT_FALSE(Hand()->ActiveSelf());
  EXPECT_FALSE(EnergyGlow()->ActiveSelf());
  EXPECT_EQ(hero->CurrentState(), State::IDLE);
  EXPECT_EQ(AnimState(), int(Anim::Idle));
  EXPECT_EQ(hero->_animator->TriggerCount(herotest::Hero::kIdleTrigger), idleTriggers + 1);

  EXPECT_NEAR(BiteAfter(start, 2), 3.5, kFrame + 1e-6);
  EXPECT_FALSE(Whole()->ActiveSelf());
  EXPECT_FALSE(Hand()->ActiveSelf()) << "the bite shows nothing";
  EXPECT_EQ(hero->CurrentState(), State::IDLE);
}

// Eating again within the first hot dog's 3.5 s: the new one is whole for its own 3.5 s.
TEST_F(HeroTimed, ASecondHotDogStaysWholeForItsOwnThreeAndAHalfSeconds) {
  SitRoastAndEat();
  world.RunSeconds(2);
  hero->StopEatingHotDog();
  hero->SetEnabled(false);
  hero->SetPrepareFoodAnim();
  world.RunSeconds(0.5);
  hero->SetEatAnim();
  const double second = world.Clock().time;
  EXPECT_TRUE(Whole()->ActiveSelf());
  world.RunSeconds(2);
  EXPECT_TRUE(Whole()->ActiveSelf()) << "the first hot dog's bite is not this one's";
  EXPECT_FALSE(Bitten()->ActiveSelf());
  EXPECT_NEAR(BiteAfter(second, 2), 3.5, kFrame + 1e-6);
}

// Put away in the saddle: the props go, the horse keeps his pose and state.
TEST_F(HeroTimed, StopOnHorsebackKeepsTheRidingState) {
  SitRoastAndEat();
  hero->onHorse = true;
  hero->SetHorseIdleAnimation();
  ASSERT_EQ(hero->CurrentState(), State::SIT_HORSE);
  const int idleTriggers = hero->_animator->TriggerCount(herotest::Hero::kIdleTrigger);
  hero->StopEatingHotDog();
  EXPECT_FALSE(Stick()->ActiveSelf());
  EXPECT_FALSE(Hand()->ActiveSelf());
  EXPECT_FALSE(EnergyGlow()->ActiveSelf());
  EXPECT_EQ(hero->CurrentState(), State::SIT_HORSE);
  EXPECT_EQ(AnimState(), int(Anim::Sit_HorseIdle));
  EXPECT_EQ(hero->_animator->TriggerCount(herotest::Hero::kIdleTrigger), idleTriggers);
  hero->onHorse = false;
}

// Out of a door the flag holds 1 s; a second door within it does not
// stretch it: the flag drops 1 s after the first.
TEST_F(HeroTimed, TwoDoorsWithinASecondClearTheFlagASecondAfterTheFirst) {
  struct Case {
    const char* name;
    double secondDoorAt;  // < 0: one door only
  };
  for (const Case c : {Case{"one door", -1}, Case{"a second door 0.5 s later", 0.5},
                       Case{"a second door in the same frame", 0}}) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(hero->IsJustEnteredDoor());
    hero->JustEnteredDoor();
    const double first = world.Clock().time;
    EXPECT_TRUE(hero->IsJustEnteredDoor()) << "at once";
    if (c.secondDoorAt > 0) world.RunSeconds(c.secondDoorAt);
    if (c.secondDoorAt >= 0) hero->JustEnteredDoor();
    world.RunSeconds(0.9 - std::max(c.secondDoorAt, 0.0));
    EXPECT_TRUE(hero->IsJustEnteredDoor()) << "held at 0.9 s";
    ASSERT_TRUE(RunUntil([&] { return !hero->IsJustEnteredDoor(); }, 1));
    EXPECT_NEAR(world.Clock().time - first, 1, kFrame + 1e-6);
    world.RunSeconds(1);  // the second door's pause runs out before the next case
  }
}

}  // namespace
