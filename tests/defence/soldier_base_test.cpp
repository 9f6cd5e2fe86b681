// The soldier base on its own: the action-state switch and its run-speed
// toggle, the celebration's rolls, the patrol's order of areas, the war
// boosts of the statues, and the sound set of a melee unit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defence/soldier/soldier_sounds.h"
#include "engine/presentation/audio.h"
#include "soldier_fixtures.h"

namespace {

using defence::SoldierBase;
using A = SoldierBase::Animations;

class SoldierBaseTest : public soldiertest::SoldierWorld {};

// The steps run one after another on the same unit, so each row's expectations depend on the rows
// before it. Moving or removing a row can change what later rows should see.
TEST_F(SoldierBaseTest, RunSpeedIsAToggleAndEachStateFiresItsTrigger) {
  auto* u = Unit("Swordsman", {0, 0, 0});
  Settle();
  auto* agent = u->Agent();
  auto* animator = u->GetComponent<engine::Animator>();
  const float walk = agent->Speed();
  const float run = walk * u->_runSpeedCoef;
  struct Step {
    A state;
    const char* trigger;
    float speed;
    bool idle;
    // What CurrentAnimation() reports after the call, which need not be the state asked for:
    // BATTLE_IDLE, SHOOT_FRONT and TRAIN leave the earlier value standing.
    A recorded;
  };
  const Step steps[] = {
      {A::RUN, "IsRun", run, false, A::RUN},
      {A::RUN, "IsRun", run, false, A::RUN},  // twice: multiplied once
      {A::BATTLE_IDLE, "IsBattleIdle", run, true, A::RUN},  // not recorded, keeps the run speed
      {A::WALK, "IsWalk", walk, false, A::WALK},
      {A::WALK, "IsWalk", walk, false, A::WALK},  // divided once
      {A::SIT_IDLE_SHORT, "IsSit", walk, true, A::SIT_IDLE_SHORT},
      {A::START_HOLDING_DOOR, "IsHoldGate", walk, true, A::START_HOLDING_DOOR},
      {A::SHOOT_FRONT, "IsShootFront", walk, true, A::START_HOLDING_DOOR},
      {A::TRAIN, "TrainTrigger", walk, true, A::START_HOLDING_DOOR},
      {A::DEATH_2, "IsDeath2", walk, true, A::DEATH_2},
  };
  for (const auto& s : steps) {
    u->SetActionState(s.state);
    EXPECT_EQ(animator->LastTrigger(), s.trigger) << int(s.state);
    // The walk speed is reached again by dividing what was multiplied, so the comparison allows
    // for float rounding.
    EXPECT_NEAR(agent->Speed(), s.speed, 1e-4) << int(s.state);
    EXPECT_EQ(u->IsOnIdle(), s.idle) << int(s.state);
    EXPECT_EQ(u->CurrentAnimation(), s.recorded) << int(s.state);
  }
  // The count is compared rather than the last trigger, because firing the same trigger a second
  // time would leave LastTrigger() unchanged.
  const auto fired = animator->FiredTriggers().size();
  u->SetActionState(22);
  u->SetActionState(-1);
  EXPECT_EQ(animator->FiredTriggers().size(), fired) << "other values do nothing";
}

TEST_F(SoldierBaseTest, CelebrationRollsPickOneOfThreeVictories) {
  // The rolls sit on both sides of each boundary: up to 32 gives the first victory, 33 to 66 the
  // third and from 67 the second, so the trigger numbers do not rise with the roll.
  const std::pair<int, const char*> rolls[] = {{0, "IsVictory1"},  {32, "IsVictory1"}, {33, "IsVictory3"},
                                               {66, "IsVictory3"}, {67, "IsVictory2"}, {99, "IsVictory2"}};
  for (const auto& [r, trigger] : rolls) EXPECT_STREQ(SoldierBase::CelebrationTrigger(r), trigger) << r;
  auto* u = Unit("Knight", {0, 0, 0});
  Settle();
  // The test does not choose the roll here, so any of the three triggers is accepted.
  u->StartCelebrating();
  const std::string fired = u->GetComponent<engine::Animator>()->LastTrigger();
  EXPECT_TRUE(fired == "IsVictory1" || fired == "IsVictory2" || fired == "IsVictory3") << fired;
  EXPECT_TRUE(u->IsOnIdle());
}

TEST_F(SoldierBaseTest, PatrolAreasFollowEachOtherAndSwingInWar) {
  struct Case {
    int areas;
    bool war;
    std::vector<int> visits;  ///< From area 0.
  };
  // In war the patrol swings between areas 0 and 1 by way of the last one: with four areas it goes
  // 0, 3, 2, 1, then back 2, 3, 0 and out again. Outside war it goes round in rising order.
  const Case cases[] = {
      {4, true, {0, 3, 2, 1, 2, 3, 0, 3, 2}},
      {3, true, {0, 2, 1, 2, 0, 2, 1}},
      {2, true, {0, 1, 0, 1, 0}},
      {1, true, {0, 0, 0}},
      {0, true, {0, 0}},
      {4, false, {0, 1, 2, 3, 0, 1}},
      {2, false, {0, 1, 0}},
      {1, false, {0, 0}},
  };
  for (const auto& c : cases) {
    // The direction is carried from call to call in this variable. From area 2 of 4 in war the
    // next is 1 on the way out and 3 on the way back, with the other arguments the same. Each case
    // must start afresh with false.
    bool backwards = false;
    int at = 0;
    std::vector<int> walked = {at};
    while (walked.size() < c.visits.size()) {
      at = SoldierBase::NextPatrolArea(at, c.areas, c.war, backwards);
      // With no areas there is no valid index and the answer has to stay 0. The assert stops the
      // case before a bad index is fed into the next call.
      ASSERT_TRUE(c.areas == 0 ? at == 0 : at >= 0 && at < c.areas) << c.areas;
      walked.push_back(at);
    }
    EXPECT_EQ(walked, c.visits) << c.areas << " areas, war " << c.war;
  }
  bool backwards = true;
  // Index 5 of 3 areas counts as area 0, and the war step from 0 goes to the last area, 2.
  EXPECT_EQ(SoldierBase::NextPatrolArea(5, 3, true, backwards), 2) << "an index past the list starts again from the first";
}

TEST_F(SoldierBaseTest, StatuesRaiseTheWarDamageAndHealthOnceFromTheBase) {
  auto* melee = Melee("Swordsman", {0, 0, 0});
  auto* shooter = Unit("Archer", {2, 0, 0});
  Settle();
  auto* m = melee->Record();
  auto* s = shooter->Record();
  // Read before any statue is set, so that every later expectation is worked out from the
  // unboosted values.
  const float mMin = m->GetMinDamage(), mMax = m->GetMaxDamage(), sMax = s->GetMaxDamage();
  statues.melee = 1;
  // The second pass enters war again without leaving it. A boost put on top of the boosted value
  // would give 1.5 * 1.5 = 2.25 times the base and fail here.
  for (int twice = 0; twice < 2; ++twice) {
    melee->SetMode(2);
    shooter->SetMode(2);
    EXPECT_FLOAT_EQ(m->GetMinDamage(), mMin * 1.5f);
    EXPECT_FLOAT_EQ(m->GetMaxDamage(), mMax * 1.5f);
    EXPECT_FLOAT_EQ(s->GetMaxDamage(), sMax) << "the melee statue leaves shooters alone";
  }
  statues.range = 1;
  statues.defence = 1;
  // The shooter is in war already, so this also shows that a repeated SetMode(2) takes up statues
  // added since the last one.
  shooter->SetMode(2);
  EXPECT_FLOAT_EQ(s->GetMaxDamage(), sMax * 1.5f);
  EXPECT_FLOAT_EQ(s->GetCurMaxHP(), float(s->_maxHP) * 1.5f);
  EXPECT_EQ(shooter->CurMode(), core::WorldModes::WAR);
  melee->SetMode(1);
  EXPECT_EQ(melee->CurMode(), core::WorldModes::PREPARE);
  melee->SetMode(7);
  EXPECT_EQ(melee->CurMode(), core::WorldModes::PREPARE) << "other values change nothing";
}

TEST_F(SoldierBaseTest, ADeadUnitIgnoresModesReturnsAndCelebrations) {
  auto* u = Melee("Swordsman", {0, 0, 0});
  Settle();
  // GetDamage deals damage to the unit, and 10000 is enough to kill it.
  u->Record()->GetDamage(10000);
  ASSERT_TRUE(u->IsDead());
  auto* animator = u->GetComponent<engine::Animator>();
  // Counted after the death, so a trigger fired by dying itself does not matter.
  const auto fired = animator->FiredTriggers().size();
  u->SetMode(2);
  u->ReturnToPosition();
  u->StartCelebrating();
  world.Step();
  EXPECT_NE(u->CurMode(), core::WorldModes::WAR);
  EXPECT_EQ(animator->FiredTriggers().size(), fired);
}

class Sounds : public soldiertest::SoldierWorld {
 protected:
  // Groups are found by their position under the sounds parent, not by name: the tests use 0 for
  // the step, 1 for the hits and 3 for the armour.
  std::vector<engine::AudioSource*> Group(engine::GameObject& unit, std::size_t child) {
    std::vector<engine::AudioSource*> out;
    for (auto* c : unit.Child(defence::SoldierSounds::kSoundsChild)->Child(child)->Children())
      out.push_back(c->GetComponent<engine::AudioSource>());
    return out;
  }
};

TEST_F(Sounds, HitsPlayInTurnAndTalkIsOptional) {
  auto* o = world.Instantiate("Swordsman", {0, 0, 0});
  auto* sounds = o->GetComponent<defence::SoldierSounds>();
  auto hits = Group(*o, 1);
  ASSERT_EQ(hits.size(), 3u);
  // Five hits over three sources play 0, 1, 2, 0, 1, which gives the counts 2, 2, 1 and leaves
  // index 2 as the next.
  for (int i = 0; i < 5; ++i) sounds->HitMeleeSound();
  EXPECT_EQ(hits[0]->PlayCount(), 2);
  EXPECT_EQ(hits[1]->PlayCount(), 2);
  EXPECT_EQ(hits[2]->PlayCount(), 1);
  EXPECT_EQ(sounds->CurAttackNum(), 2);
  EXPECT_EQ(sounds->InteractCount(), 2u);

  // The same unit with only four groups under its sounds parent: silent when it talks.
  engine::GameObject* plain = world.CreateObject("Plain");
  // Kept inactive while it is built, so the children are in place before the sounds component
  // comes alive.
  plain->SetActive(false);
  // These fillers take places 0 to 4, so the sounds parent made after them becomes child 5.
  for (int i = 0; i < 5; ++i) world.CreateObject("Child" + std::to_string(i), plain);
  engine::GameObject* parent = plain->Child(5);
  ASSERT_EQ(parent, nullptr);
  parent = world.CreateObject("Sounds", plain);
  // The order matters, as the groups go by position. The hits group stays empty, so
  // HitMeleeSound() below has no source to turn to.
  for (const char* g : {"Step", "Hits", "Deaths", "Armour"}) world.CreateObject(g, parent);
  parent->Child(0)->AddComponent<engine::AudioSource>();
  auto* quiet = plain->AddComponent<defence::SoldierSounds>();
  plain->SetActive(true);
  EXPECT_EQ(quiet->InteractCount(), 0u);
  quiet->InteractSound();
  quiet->HitMeleeSound();
  EXPECT_EQ(quiet->HitCount(), 0u);
}

TEST_F(Sounds, TheKnightsArmourRattlesAfterTheStepLouderWhenRunning) {
  auto* o = world.Instantiate("Knight", {0, 0, 0});
  auto* sounds = o->GetComponent<defence::SoldierSounds>();
  auto armour = Group(*o, 3);
  auto* step = o->Child(defence::SoldierSounds::kSoundsChild)->Child(0)->GetComponent<engine::AudioSource>();
  Settle();
  auto rattles = [&] {
    int n = 0;
    for (auto* s : armour) n += s->PlayCount();
    return n;
  };
  // Gives -1 when no armour source is playing, which matches neither of the expected volumes.
  auto rattleVolume = [&] {
    for (auto* s : armour)
      if (s->IsPlaying()) return s->Volume();
    return -1.0f;
  };
  sounds->KnightStepSound();
  EXPECT_EQ(step->PlayCount(), 1);
  // Silence at 0.15 s and one rattle by 0.25 s place the delay after the step between the two.
  world.RunSeconds(0.15);
  EXPECT_EQ(rattles(), 0);
  world.RunSeconds(0.1);
  EXPECT_EQ(rattles(), 1);
  EXPECT_FLOAT_EQ(rattleVolume(), defence::SoldierSounds::kWalkArmourVolume);
  // Lets the first rattle end. If it were still playing, rattleVolume() could return its walking
  // volume for the run.
  world.RunSeconds(1);
  sounds->KnightStepSoundRun();
  world.RunSeconds(0.25);
  EXPECT_EQ(rattles(), 2);
  EXPECT_FLOAT_EQ(rattleVolume(), defence::SoldierSounds::kRunArmourVolume);
}

}  // namespace
