// One foot soldier on the test field: walking speeds, what it sees, how it
// chases and strikes, and its voice.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "engine/navigation/navigation.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/audio.h"
#include "war/foot_soldiers/goblin_sounds.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war_fixtures.h"

namespace {

using engine::Vec3;
using war::NewOrcAI;
using A = NewOrcAI::Animations;
using AS = NewOrcAI::AttackStates;

// Fixture for tests of one unit. Each test starts from a freshly loaded WarTest scene whose
// navigation mesh is checked first. The tests place the unit and its defenders, let the world
// settle, then either call a unit method directly or advance the clock and watch the state change.
class OrcAI : public wartest::WarWorld {
 protected:
  void SetUp() override {
    world.LoadScene("WarTest");
    ASSERT_TRUE(world.System<engine::Navigation>().HasMesh());
  }
  /// A goblin standing inside the castle, its scan running as after the gate.
  NewOrcAI* Goblin(Vec3 at = {0, 0, 12}) {
    auto* o = world.Instantiate("Goblin1", at);
    auto* u = o->GetComponent<NewOrcAI>();
    auto place = std::make_shared<war::EnemyPlace>();
    place->position = at;
    // All walk points and the gather place are the unit's own position and there is no spawner, so
    // no order moves it at first. No scan starts here either: a test calls StartLookingForEnemies,
    // GoInsideCastle or FindNearbyEnemies itself.
    u->InitValues(at, at, place, at, at, nullptr);
    return u;
  }
  // The sources keep their order in the hierarchy, so an index into the result names one source.
  // The pointers belong to the unit and must not be used once it is removed.
  std::vector<engine::AudioSource*> Group(NewOrcAI* u, std::size_t child) {
    std::vector<engine::AudioSource*> out;
    for (auto* c : u->gameObject().Child(war::GoblinSounds::kSoundsChild)->Child(child)->Children())
      out.push_back(c->GetComponent<engine::AudioSource>());
    return out;
  }
  // Summed over the group, so a test can count sounds without knowing which source played each
  // one.
  static int Plays(const std::vector<engine::AudioSource*>& g) {
    int n = 0;
    for (auto* s : g) n += s->PlayCount();
    return n;
  }
};

TEST_F(OrcAI, WalkingSpeedsAreExclusiveModifiersOfTheBase) {
  auto* u = Goblin();
  Settle();
  auto* agent = u->Agent();
  // Read before any state is set, so it is the unmodified speed that the factors below refer to.
  const float base = agent->Speed();
  struct Step {
    A state;
    float factor;
    bool idle;
  };
  // The order matters, as one unit goes through all the steps. Two quarter-speed walks in a row
  // must give 0.25, not 0.0625, and a repeated fast walk must stay at 2/3. ATTACK and
  // BATTLE_IDLE_SHORT only turn idle on and keep the factor of the walk before them; WALK brings
  // back 1.
  const Step steps[] = {
      {A::BATTLE_WALK_1, 0.25f, false}, {A::BATTLE_WALK_2, 0.25f, false}, {A::BATTLE_WALK_FAST, 2.0f / 3, false},
      {A::BATTLE_WALK_FAST, 2.0f / 3, false}, {A::BATTLE_WALK_1, 0.25f, false}, {A::ATTACK, 0.25f, true},
      {A::WALK, 1, false}, {A::BATTLE_WALK_FAST, 2.0f / 3, false}, {A::BATTLE_IDLE_SHORT, 2.0f / 3, true},
      {A::WALK, 1, false}, {A::WALK, 1, false},
  };
  for (const auto& s : steps) {
    u->SetActionState(s.state);
    EXPECT_NEAR(agent->Speed(), base * s.factor, 1e-4) << "after state " << int(s.state);
    EXPECT_EQ(u->IsOnIdle(), s.idle) << "after state " << int(s.state);
    EXPECT_NEAR(u->BaseSpeed(), base, 1e-4);
  }
}

TEST_F(OrcAI, SeesOnlyDefendersAtItsOwnHeightAndNotTheDead) {
  auto* u = Goblin();
  auto* up = MakeDefender("OnTheWall", {0, 0.4f, 12.8f});
  auto* dead = MakeDefender("Dead", {0.8f, 0, 12});
  Settle();
  dead->GetDamage(1000);
  u->FindNearbyEnemies();
  EXPECT_EQ(u->GetNearbyDefenders(), 0);
  // Only the height changes, from 0.4 to 0.39, so the count going from 0 to 1 is due to the height
  // limit alone. The dead defender still lies 0.8 away and still isn't counted.
  up->transform().SetPosition({0, 0.39f, 12.8f});
  Settle();
  u->FindNearbyEnemies();
  EXPECT_EQ(u->GetNearbyDefenders(), 1);
}

TEST_F(OrcAI, BeforeTheWallTopOrTheGateAUnitChoosesNoTarget) {
  auto* u = Goblin();
  auto* d = MakeDefender("Near", {0, 0, 12.7f});
  Settle();
  // Long enough for several scans at their one-second period, with a living defender only 0.7
  // away.
  world.RunSeconds(3);
  EXPECT_FALSE(u->HasTarget()) << "no scan runs before the unit is over the wall";
  EXPECT_EQ(d->CurFightingEnemies(), 0);
}

TEST_F(OrcAI, ADefenderWithinReachIsStruckAtOnceForTheRolledDamage) {
  auto* u = Goblin();
  u->Record()->_minDamage = 10;
  // The upper bound is exclusive: a roll from 10 to 11 always gives 10, which lets the damage
  // taken be turned into a number of strikes.
  u->Record()->_maxDamage = 11;
  auto* d = MakeDefender("Near", {0, 0, 12.79f});
  d->_maxHP = 100;
  Settle();
  u->StartLookingForEnemies();
  // The first scan comes 0.1 s after the start, so 0.2 s leaves room for that scan and no second
  // one.
  ASSERT_TRUE(RunUntil([&] { return u->GetAttackState() == AS::kStriking; }, 0.2)) << "struck at once";
  EXPECT_EQ(u->Record()->CurrentTarget(), d);
  EXPECT_EQ(d->CurFightingEnemies(), 1);
  EXPECT_EQ(LogCount("target found"), 1);
  world.RunSeconds(10);
  const float taken = 100 - d->GetCurHP();
  EXPECT_GT(taken, 0);
  EXPECT_FLOAT_EQ(std::fmod(taken, 10.0f), 0) << "every strike deals exactly 10";
  // One swing lasts one attack clip plus 1.2 s.
  const int swings = int(taken / 10);
  // The tolerance of one swing covers a swing cut off at either end of the 10 s. With a 0.8 s
  // clip, for example, 10 / 2.0 expects 5 swings, and 4 to 6 pass.
  EXPECT_NEAR(swings, 10.0 / (u->AttackAnimTime() + 1.2), 1.01);
}

TEST_F(OrcAI, AChaseFollowsOverTheMeshAndIsGivenUpPastItsReach) {
  auto* u = Goblin();
  auto* d = MakeDefender("Runner", {0, 0, 13.2f});
  Settle();
  u->Agent()->SetSpeed(0);  // the unit holds still, so the distances are exact
  u->StartLookingForEnemies();
  ASSERT_TRUE(RunUntil([&] { return u->GetAttackState() == AS::kChasing; }, 0.3));
  world.Step();
  EXPECT_EQ(u->GetAttackState(), AS::kChasing) << "1.2 away: followed";
  EXPECT_LT(engine::FlatDistance(u->Agent()->Destination(), d->transform().Position()), 0.5f);
  // The distances below are measured from where the unit really stands, not from where it was
  // placed.
  const Vec3 at = u->transform().Position();
  // Within 1.25 times the radius (1.625) the chase goes on; past it, it is given up.
  d->transform().SetPosition(at + Vec3(0, 0, 1.62f));
  world.Step();
  EXPECT_EQ(u->GetAttackState(), AS::kChasing);
  // Just past the 1.625 limit. A single step is enough, since the distance is checked on the next
  // frame and not at the next scan.
  d->transform().SetPosition(at + Vec3(0, 0, 1.63f));
  world.Step();
  EXPECT_FALSE(u->HasTarget()) << "given up";
  EXPECT_EQ(u->Record()->CurrentTarget(), nullptr);
  EXPECT_EQ(d->CurFightingEnemies(), 0) << "it leaves the defender's list";
}

TEST_F(OrcAI, ANewChoiceSkipsFullDefendersAndTheCurrentTarget) {
  auto* u = Goblin();
  auto* full = MakeDefender("Full", {0, 0, 12.3f});
  auto* nearer = MakeDefender("Nearer", {0.6f, 0, 12});
  auto* farther = MakeDefender("Farther", {-0.9f, 0, 12});
  auto* a = MakeEnemy("OtherA", {5, 0, 5});
  auto* b = MakeEnemy("OtherB", {6, 0, 5});
  Settle();
  // Two attackers fill a defender. These two stand far off and serve only to take up its places.
  full->AddEnemy(a);
  full->AddEnemy(b);
  u->Agent()->SetSpeed(0);
  u->FindNearbyEnemies();
  // The full defender is counted as nearby as well: the scan lists it, and only the choice of a
  // target passes over it.
  ASSERT_EQ(u->GetNearbyDefenders(), 3);
  u->FindClosestTarget();
  EXPECT_EQ(u->Record()->CurrentTarget(), nearer) << "the nearest has as many attackers as it takes";
  // Works on the same list without a new scan. With the full one and the current target left out,
  // only the defender 0.9 away remains.
  u->FindClosestTarget();
  EXPECT_EQ(u->Record()->CurrentTarget(), farther) << "choosing again never takes the current target";
}

TEST_F(OrcAI, TheFallOfItsDefenderMakesTheUnitChooseAnew) {
  auto* u = Goblin();
  auto* first = MakeDefender("First", {0, 0, 12.6f});
  auto* second = MakeDefender("Second", {0.9f, 0, 12.3f});
  // Little health, so the first defender falls well within the time limit and the second, about
  // 0.95 away, is still there to be chosen.
  first->_maxHP = 30;
  Settle();
  u->StartLookingForEnemies();
  ASSERT_TRUE(RunUntil([&] { return u->Record()->CurrentTarget() == first; }, 0.3));
  ASSERT_TRUE(RunUntil([&] { return first->IsDead(); }, 30));
  ASSERT_TRUE(RunUntil([&] { return u->Record()->CurrentTarget() == second; }, 5)) << "the next defender is engaged";
  EXPECT_EQ(second->CurFightingEnemies(), 1);
}

TEST_F(OrcAI, BesideAFullDefenderTheSphereKeepsItsSizeAndTheScanItsPeriod) {
  auto* u = Goblin();
  auto* full = MakeDefender("Full", {0, 0, 12.5f});
  auto* a = MakeEnemy("OtherA", {5, 0, 5});
  auto* b = MakeEnemy("OtherB", {6, 0, 5});
  Settle();
  full->AddEnemy(a);
  full->AddEnemy(b);
  u->Agent()->SetSpeed(0);  // it waits beside the defender
  const float radius = u->DetectColliderRadius();
  // Starts the scan, which then runs at 0.1, 1.1, 2.1 and 3.1 s after this call.
  u->GoInsideCastle();
  const double start = world.Clock().time;
  world.RunSeconds(2.3);
  EXPECT_FLOAT_EQ(u->DetectColliderRadius(), radius) << "no step over the wall or inside was made";
  EXPECT_FALSE(u->HasTarget());
  // Freed between two scans (0.1 s after the start, then every second), the
  // defender is taken at the next scan, not sooner.
  full->RemoveEnemy(b);
  ASSERT_TRUE(full->AvailableToAttack());
  // Runs for what is left until 3.05 s after the start, so frame rounding in the earlier run
  // doesn't shift the check. The scan at 3.1 s then falls inside the last 0.1 s.
  world.RunSeconds(start + 3.05 - world.Clock().time);
  EXPECT_EQ(u->Record()->CurrentTarget(), nullptr) << "no scan between the periods";
  world.RunSeconds(0.1);
  EXPECT_EQ(u->Record()->CurrentTarget(), full);
}

TEST_F(OrcAI, TheSphereGrowsOnceWithAStepInsideAndNoFurther) {
  auto* u = Goblin();
  Settle();
  const float radius = u->DetectColliderRadius();
  ASSERT_FLOAT_EQ(radius, u->_enemyDetectRadius);
  // Sent in twice, it reaches the first walk line twice.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    u->GoInsideCastle();
    ASSERT_TRUE(RunUntil([&] { return u->GetAttackState() == AS::kToWalkLine2; }, 20));
    // The same value is expected on both passes; growth applied twice would give 3.24 times the
    // radius.
    EXPECT_FLOAT_EQ(u->DetectColliderRadius(), radius * 1.8f);
  }
}

TEST_F(OrcAI, OverlappingCriesLeaveOneRunOfSmallRoars) {
  auto* u = Goblin();
  auto small = Group(u, 5);
  Settle();
  // A long cry begins before the short one has ended; each gives the small roars back at its end.
  u->SetActionState(A::BATTLECRY_SHORT);
  world.RunSeconds(0.3);
  u->SetActionState(A::BATTLECRY_LONG);
  world.RunSeconds(u->BattlecryLongAnimTime() - 0.1);
  // From the end of the long cry on: 5 to 10 s between two small roars.
  std::vector<double> times;
  int last = Plays(small);
  // Small roars resume as the cry ends, about 0.1 s from here. Even with the longest gaps of 10 s,
  // four of them fit into 40 s.
  const double end = world.Clock().time + 40;
  while (world.Clock().time < end) {
    world.Step();
    // Records one time per play, so two roars in the same frame show up as a gap of zero.
    for (; last < Plays(small); ++last) times.push_back(world.Clock().time);
  }
  ASSERT_GE(times.size(), 4u);
  // Two runs going at once would mix their roars and give gaps shorter than 5 s.
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 5 - 1e-6) << "roar " << i;
}

TEST_F(OrcAI, StrikeSoundsCycleThroughTheirSourcesWhetherTheyLandOrNot) {
  auto* u = Goblin();
  Settle();
  auto* sounds = u->GetComponent<war::GoblinSounds>();
  auto hits = Group(u, 3);
  auto air = Group(u, 4);
  ASSERT_EQ(hits.size(), 3u);
  // Hits and misses share one counter, so both groups need the same number of sources for an index
  // to be valid in either.
  ASSERT_EQ(air.size(), hits.size());
  sounds->HitSound();     // 0
  sounds->HitAirSound();  // 1
  sounds->HitSound();     // 2
  sounds->HitAirSound();  // 0 again
  EXPECT_EQ(hits[0]->PlayCount(), 1);
  EXPECT_EQ(air[1]->PlayCount(), 1);
  EXPECT_EQ(hits[2]->PlayCount(), 1);
  EXPECT_EQ(air[0]->PlayCount(), 1);
  // The counter holds the next index: after 0, 1, 2 and 0 again it stands at 1.
  EXPECT_EQ(sounds->CurAttackNum(), 1);
}

TEST_F(OrcAI, SmallRoarsFromTheFirstFrameAndRoarsTimedIntoALongCry) {
  auto* u = Goblin();
  auto small = Group(u, 5);
  auto roars = Group(u, 6);
  Settle();
  EXPECT_EQ(Plays(small), 1) << "the first small roar on the first frame";
  world.RunSeconds(4.9);
  EXPECT_EQ(Plays(small), 1);
  world.RunSeconds(5.2);
  EXPECT_EQ(Plays(small), 2) << "the next one 5 to 10 s later";

  const float l = u->BattlecryLongAnimTime();
  ASSERT_FLOAT_EQ(l, 2.4f);
  const double start = world.Clock().time;
  const int smallBefore = Plays(small);
  u->SetActionState(A::BATTLECRY_LONG);
  std::vector<double> roarTimes;
  int lastRoars = 0;
  // Runs 0.2 s past the end of the 2.4 s clip, so the first small roar after the cry is caught
  // too.
  while (world.Clock().time < start + 2.6) {
    world.Step();
    if (Plays(roars) > lastRoars) {
      lastRoars = Plays(roars);
      roarTimes.push_back(world.Clock().time - start);
    }
    if (world.Clock().time < start + l - 1e-6) {
      EXPECT_EQ(Plays(small), smallBefore) << "no small roar during the cry";
    }
  }
  ASSERT_EQ(roarTimes.size(), 2u);
  EXPECT_NEAR(roarTimes[0], 0.2, 1.0 / 60 + 1e-6);
  // Twice the tolerance of the first roar, as the second comes after two waits and each may end up
  // to a frame late.
  EXPECT_NEAR(roarTimes[1], 1.2, 2.0 / 60 + 1e-6);
  EXPECT_EQ(Plays(small), smallBefore + 1) << "small roars resume at the end of the clip";
}

TEST_F(OrcAI, DeathStopsTheScanFadesOutAndRemovesTheBody) {
  auto* u = Goblin();
  Settle();
  world.RunSeconds(2.1);
  EXPECT_NEAR(u->Alpha(), 1, 1e-4) << "faded in over 2 s";
  u->StartLookingForEnemies();
  // A handle turns empty when the object is removed, so the end can be checked without touching
  // the unit's pointer.
  engine::Handle<engine::GameObject> body(&u->gameObject());
  auto deaths = Group(u, 7);
  u->Record()->GetDamage(1000);
  // Checked without a step in between: the scan stops, the death sound plays and the number
  // changes within GetDamage itself.
  EXPECT_FALSE(u->IsTimerRunning("FindNearbyEnemies"));
  EXPECT_EQ(Plays(deaths), 1);
  EXPECT_EQ(u->Record()->NumbersText(), "0");
  // One second into the 2 s fade that follows the death clip, so alpha should be near 0.5.
  world.RunSeconds(u->DeathAnimTime() + 1);
  EXPECT_GT(u->Alpha(), 0.4f);
  EXPECT_LT(u->Alpha(), 0.6f);
  // Brings the total to 2.2 s after the clip, just past the 2 s fade and the extra tenth.
  world.RunSeconds(1.2);
  EXPECT_FALSE(body) << "gone after the clip, the fade and a tenth";
}

TEST_F(OrcAI, AUnitRemovedMidStrideFiresNoStepIntoItsRemovedSounds) {
  // The replay and the clean-ups remove units between frames and inside them;
  // the frame that removes one must not play its walk's step events into a
  // sound set that is already on its way out.
  for (const char* name : {"Goblin1", "Orc1"}) {
    SCOPED_TRACE(name);
    auto* o = world.Instantiate(name, Vec3(0, 0, 12));
    engine::Handle<engine::GameObject> unit(o);
    Settle();
    auto* animator = o->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    const std::string clip = std::string(name).rfind("Orc", 0) == 0 ? "Orcs_BattleWalkFast" : "Goblin_BattleWalkFast";
    animator->Play(clip);
    // Up to the frame before a step (at a quarter and three quarters of the clip).
    auto stepDue = [&] {
      const double t = animator->ClipTime(), dt = 1.0 / 60 + 1e-6;
      return (t < 0.2 && t + dt >= 0.2) || (t < 0.6 && t + dt >= 0.6);
    };
    // At most 2 s, which is more than two rounds of the clip, so a step must come due; the check
    // after the loop confirms it.
    for (int i = 0; i < 120 && !stepDue(); ++i) world.Step();
    ASSERT_TRUE(stepDue());
    // Drops earlier lines, so an error found below comes from the removal or the frame after it.
    world.GetLog().ClearCaptured();
    world.Destroy(o);
    world.Step();
    EXPECT_FALSE(unit);
    // The first error line is read only when the check fails, so front() isn't called on an empty
    // list.
    EXPECT_TRUE(world.GetLog().LinesAt(engine::LogLevel::Error).empty())
        << world.GetLog().LinesAt(engine::LogLevel::Error).front();
  }
}

}  // namespace
