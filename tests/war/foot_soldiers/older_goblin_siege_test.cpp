// The older goblin behaviour over the wall and at the gate, on the siege test
// field: it sets its own ladder or climbs one set by others, rides a siege
// tower, lands on the wall walk among the wall's enemies, falls from a
// ladder that breaks, vanishes with a tower that breaks, asks the gate for
// breakers, strikes the gate for 10, and lets go of its ladder and its gate
// place when it dies. A job or a call given during the war cries is carried
// out.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_zones.h"
#include "battle/enemy_unit.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/audio.h"
#include "siege_fixtures.h"
#include "war/foot_soldiers/goblin_sounds.h"
#include "war/foot_soldiers/new_goblin_ai.h"
#include "war/siege/new_gate_controller.h"
#include "war/siege/new_siege_tower_ai.h"
#include "war/siege/orc_laddar_ai.h"

namespace {

using engine::Vec3;
using war::NewGoblinAI;
using war::NewSiegeTowerAI;
using war::OrcLaddarAI;
using AS = NewGoblinAI::AttackStates;
using SS = NewGoblinAI::SiegeStates;

// Supplies goblins at chosen points of their attack, along with ladders, towers and a gate ready
// for use. Tests give an order and then follow the attack state, which is one int holding both
// AttackStates and SiegeStates values.
class OlderGoblinSiege : public wartest::SiegeField {
 protected:
  static constexpr float kUnderWall = -3.5f;  ///< The stop line under the wall.

  /// An older goblin standing at `at`, its place under the wall straight ahead.
  NewGoblinAI* Goblin(Vec3 at, bool carrier = false) {
    // The place under the wall has the goblin's own x, so it walks straight ahead and goblins at
    // different x keep out of each other's way. The ladder is handed over after the initial values
    // are set.
    auto* u = world.Instantiate("OldGoblin", at)->GetComponent<NewGoblinAI>();
    auto place = std::make_shared<war::EnemyPlace>();
    place->position = at;
    u->InitValues(at, at, place, Vec3(at.x, 0, kUnderWall), at, spawner);
    if (carrier) u->CarryLadder();
    return u;
  }
  /// A goblin that has screamed at the war's start and set off for the wall,
  /// where the dispatcher's jobs find the wave's units.
  NewGoblinAI* Marching(Vec3 at) {
    NewGoblinAI* u = Goblin(at);
    Settle();
    u->SetWarMode(10);
    // The gtest ASSERT macros work only in functions returning void, so the helpers that return a
    // unit use EXPECT: a failure is recorded and the test goes on with the unit as it is.
    EXPECT_TRUE(RunUntil([&] { return u->GetOrderState() == NewGoblinAI::OrderState::ATTACK; }, 20));
    return u;
  }
  /// A goblin still in the war-start cries, its march to the wall to come.
  NewGoblinAI* Crying(Vec3 at, bool carrier = false, bool secondBlock = false) {
    NewGoblinAI* u = Goblin(at, carrier);
    if (secondBlock) u->IsSecondBlock();
    Settle();
    u->SetWarMode(10);
    // Five seconds is inside the cries, and the check below confirms that the march has not begun;
    // otherwise the tests of orders during the cries would be testing something else.
    world.RunSeconds(5);
    EXPECT_EQ(u->GetOrderState(), NewGoblinAI::OrderState::PREPARE_ATTACK) << "still crying";
    return u;
  }
  /// A ladder leaning on the wall's face at x.
  OrcLaddarAI* LadderAgainstWall(float x) {
    auto* ladder = world.Instantiate("SiegeLadder", Vec3(x, 0.925f, kWallFace - 0.9f))->GetComponent<OrcLaddarAI>();
    Settle();
    ladder->PlaceToWall(0, false);
    return ladder;
  }
  /// A tower of nobody's wave driven to the wall at x, its bridge down.
  NewSiegeTowerAI* TowerAtWall(float x) {
    const Vec3 at(x, 0, -8);
    auto* tower = world.Instantiate("SiegeTower1", at)->GetComponent<NewSiegeTowerAI>();
    auto place = std::make_shared<war::EnemyPlace>();
    place->position = at;
    // It stops at z -3.5 + 0.3 = -3.2, a drive of 4.8 m from its start. The null at the end leaves
    // it without a spawner, so it belongs to no wave.
    tower->InitValues(at, at, place, Vec3(x, 0, kUnderWall + 0.3f), at, at, nullptr);
    Settle();
    tower->GoToWall();
    // Returning only once the tower is active means a goblin sent to it finds the bridge down and
    // is not kept waiting by the drive.
    EXPECT_TRUE(RunUntil([&] { return tower->IsActive(); }, 60)) << "the tower opens on the wall";
    return tower;
  }
  war::NewGateController* Gate() {
    auto* gate = world.Instantiate("CastleGate", Vec3(0, 0, -1.5f))->GetComponent<war::NewGateController>();
    Settle();
    return gate;
  }
  // The wall's list holds battle records and not behaviours, so the goblin is looked up by its
  // record.
  bool OnWallList(const NewGoblinAI* u) {
    const auto& list = world.Instance<battle::InsideCasleEnemiesArea>()->EnemiesOnWall();
    return std::any_of(list.begin(), list.end(), [u](const auto& h) { return h.Get() == u->Record(); });
  }
  /// Runs until the goblin is in `state`, noting every attack state it passes through.
  bool RunUntilState(NewGoblinAI* u, int state, double seconds, std::vector<int>* seen = nullptr) {
    // A state is noted only when it differs from the last one noted, so a long climb is one entry.
    // It is noted before the comparison with the target, which makes the target the last entry of
    // a successful run.
    return RunUntil([&] {
      if (seen && (seen->empty() || seen->back() != u->GetAttackState())) seen->push_back(u->GetAttackState());
      return u->GetAttackState() == state;
    }, seconds);
  }
};

// Each way is a function that builds its own ladder or tower when its turn comes. The checks after
// landing are shared, so what the three ways must have in common is written once.
TEST_F(OlderGoblinSiege, OverTheWallByEachWayItLandsOnTheWalkAmongTheWallsEnemiesAndHeadsForWalkLine2) {
  war::NewGateController* gate = Gate();
  struct Way {
    const char* name;
    std::function<NewGoblinAI*()> send;
    std::vector<int> states;  ///< The attack states it passes through, from the order on.
  };
  const Way ways[] = {
      {"its own ladder, from the march",
       [&] {
         // This one is not taken through Marching, because its expected list starts at kNone,
         // before the cries are over. The other two are recorded from the order on, which replaces
         // the state at once.
         auto* u = Goblin({-9, 0, -10}, true);
         Settle();
         u->SetWarMode(10);
         return u;
       },
       {AS::kNone, AS::kToWall, AS::kClimbing, SS::kBeforeJump, SS::kJumpFromLadder, AS::kTowardsPrincess}},
      {"a ladder set by another",
       [&] {
         OrcLaddarAI* ladder = LadderAgainstWall(-5);
         auto* u = Marching({-5, 0, -12});
         u->GoToLadder(ladder);
         return u;
       },
       {AS::kToLadder, AS::kClimbing, SS::kBeforeJump, SS::kJumpFromLadder, AS::kTowardsPrincess}},
      {"a siege tower",
       [&] {
         NewSiegeTowerAI* tower = TowerAtWall(7);
         auto* u = Marching({7, 0, -12});
         u->GoToSiegeTower(tower);
         return u;
       },
       {AS::kToSiegeTower, SS::kIntoTower, SS::kOnTowerFloor, SS::kBeforeJump, SS::kJumpFromTower, AS::kTowardsPrincess}},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    NewGoblinAI* u = way.send();
    std::vector<int> seen;
    const bool landed = RunUntilState(u, AS::kTowardsPrincess, 90, &seen);
    // Compared before the landing is asserted, so a goblin that gets stuck still shows how far it
    // came.
    EXPECT_EQ(seen, way.states);
    ASSERT_TRUE(landed) << "it gets over the wall";
    const Vec3 at = u->transform().Position();
    EXPECT_NEAR(at.y, kWalkHeight, 0.05f) << "on the wall walk";
    EXPECT_GT(at.z, kWallFace);
    EXPECT_TRUE(OnWallList(u)) << "among the enemies on the wall";
    EXPECT_TRUE(u->_bodyCollider->Enabled());
    EXPECT_TRUE(u->_enemyDetectCollider->Enabled());
    EXPECT_FALSE(u->IsClimbingLadder());
    EXPECT_FALSE(u->IsInsideSiegeTower());
    EXPECT_TRUE(u->Agent()->IsActiveAndEnabled());
    // The agent was off during the crossing; being on again with a far destination shows that it
    // has been given its next walk and not merely been set down.
    EXPECT_GT(u->Agent()->Destination().z, 15.0f) << "on towards the second walk line";
    EXPECT_LT(engine::Distance(u->Agent()->Destination(), u->WalkTargetPoint()), 1e-4f);
    EXPECT_EQ(u->GetComponent<engine::Animator>()->LastTrigger(), "IsBattleWalkFast");
    // The goblin keeps its ladder pointer after the climb, while it is null for the tower's
    // passenger. The pointer therefore chooses which set of leftovers to check, and the tower has
    // its own branch below.
    if (OrcLaddarAI* ladder = u->MyLadder()) {
      EXPECT_EQ(ladder->State(), OrcLaddarAI::LadderState::ON_WALL);
      EXPECT_FALSE(war::IsListed(ladder->enemiesOnLadder, &u->gameObject())) << "off the ladder";
      EXPECT_FALSE(u->IsLadderCarrier());
    }
    // This needs the gate made at the start of the test: it is the one a goblin under the wall
    // would have called.
    EXPECT_FALSE(gate->GateBreakersCalled()) << "a carrier under the wall sets its ladder and asks for no breakers";
    if (NewSiegeTowerAI* tower = u->MySiegeTower()) {
      EXPECT_FALSE(war::IsListed(tower->enemiesInsideSiegeTower, &u->gameObject()));
    }
  }
}

TEST_F(OlderGoblinSiege, AJobOrACallDuringTheWarCriesTakesItOverTheWall) {
  // Either ends the cries and the march to come; the goblin must then go
  // through with it rather than stand at a ladder's foot or before a ramp for
  // good, or be sent off its ladder by a march it no longer belongs to.
  struct Way {
    const char* name;
    std::function<NewGoblinAI*()> send;
    std::vector<int> states;  ///< The attack states it passes through, from the order on.
  };
  // The goblins start from Crying, so the order arrives while the march is still pending. None of
  // the lists contains kUnderWall or a second kToWall, which is how a march that goes on after the
  // order would show.
  const Way ways[] = {
      {"a ladder set by another",
       [&] {
         OrcLaddarAI* ladder = LadderAgainstWall(-5);
         NewGoblinAI* u = Crying({-5, 0, -12});
         u->GoToLadder(ladder);
         return u;
       },
       {AS::kToLadder, AS::kClimbing, SS::kBeforeJump, SS::kJumpFromLadder, AS::kTowardsPrincess}},
      {"a siege tower",
       [&] {
         NewSiegeTowerAI* tower = TowerAtWall(7);
         NewGoblinAI* u = Crying({7, 0, -12});
         u->GoToSiegeTower(tower);
         return u;
       },
       {AS::kToSiegeTower, SS::kIntoTower, SS::kOnTowerFloor, SS::kBeforeJump, SS::kJumpFromTower, AS::kTowardsPrincess}},
      {"a second-row carrier called to its ladder's place",
       [&] {
         // The second-row flag is set before the cries. This carrier gets its order to go to the
         // wall from the test, and kToWall is then its first state.
         NewGoblinAI* u = Crying({-9, 0, -12}, true, true);
         u->GoToWallPlaceLadder();
         return u;
       },
       {AS::kToWall, AS::kClimbing, SS::kBeforeJump, SS::kJumpFromLadder, AS::kTowardsPrincess}},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    NewGoblinAI* u = way.send();
    std::vector<int> seen;
    const bool landed = RunUntilState(u, AS::kTowardsPrincess, 40, &seen);
    EXPECT_EQ(seen, way.states);
    EXPECT_TRUE(landed) << "it gets over the wall";
    // One way failing does not hide the others: the position checks are skipped and the loop goes
    // on.
    if (!landed) continue;
    EXPECT_NEAR(u->transform().Position().y, kWalkHeight, 0.05f) << "on the wall walk";
    EXPECT_TRUE(OnWallList(u));
    if (OrcLaddarAI* ladder = u->MyLadder()) {
      EXPECT_EQ(ladder->State(), OrcLaddarAI::LadderState::ON_WALL);
      // The limit is z -3.5 - 0.5 = -4. A ladder put up where the goblin stood crying would be
      // near -12 and fail.
      EXPECT_GT(ladder->transform().Position().z, kUnderWall - 0.5f) << "against the wall, not out in the field";
    }
  }
}

// Two frame lengths separate what is counted in frames from what depends on their duration. The
// climb must take the same number of frames in both, while the jump speed must double.
TEST_F(OlderGoblinSiege, ItClimbsOnceAFrameOutOfSightAndJumpsAtASpeedSetByTheFrameTheJumpBeganIn) {
  struct Case {
    double frame;
    // At 1/60 s: 0.95 x 120 / 60 = 1.9. At 1/30 s: 3.8.
    float jumpSpeed;  ///< 0.95 x 120 x the frame.
  };
  const Case cases[] = {{1.0 / 60, 1.9f}, {1.0 / 30, 3.8f}};
  std::vector<int> climbFrames;
  float x = -9;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    // Set before the goblin exists, so its march, climb and jump all run at this frame length.
    world.Clock().frameTime = c.frame;
    OrcLaddarAI* ladder = LadderAgainstWall(x);
    NewGoblinAI* u = Marching({x, 0, -12});
    x += 4;
    u->GoToLadder(ladder);
    // The ladder keeps two lists, walkers and climbers. The goblin must move from the first to the
    // second when it starts to climb, and never be on both.
    EXPECT_TRUE(war::IsListed(ladder->enemiesGoingToLadder, &u->gameObject()));
    ASSERT_TRUE(RunUntilState(u, AS::kClimbing, 20));
    EXPECT_TRUE(u->IsClimbingLadder());
    EXPECT_FALSE(u->_bodyCollider->Enabled());
    EXPECT_FALSE(u->_enemyDetectCollider->Enabled()) << "it sees nobody from the ladder";
    EXPECT_FALSE(u->Agent()->IsActiveAndEnabled());
    EXPECT_TRUE(war::IsListed(ladder->enemiesOnLadder, &u->gameObject()));
    EXPECT_FALSE(war::IsListed(ladder->enemiesGoingToLadder, &u->gameObject()));
    EXPECT_GT(u->transform().Forward().z, 0.999f);
    int frames = 0;
    // The cap ends the loop if the goblin never leaves the ladder; the count of 2000 then fails
    // the check on the number of frames.
    while (u->GetAttackState() == AS::kClimbing && frames < 2000) {
      world.Step();
      ++frames;
    }
    // 5.25 m at 0.75 m/s is 7 s. In physics steps of 0.02 s, each 0.015 m, that makes 350 frames,
    // and one more to see that the top is reached.
    climbFrames.push_back(frames);
    // 5.25 m at 0.75 m/s, a physics step's worth a frame.
    EXPECT_NEAR(frames, 351, 1);
    // The climb ends on a whole step, so it may overshoot by up to one step of 0.015 m.
    EXPECT_NEAR(u->DistClimbed(), u->_distToClimbe, 0.02f);
    ASSERT_TRUE(RunUntilState(u, SS::kJumpFromLadder, 1));
    EXPECT_NEAR(u->JumpSpeedCur(), c.jumpSpeed, 1e-4f);
    ASSERT_TRUE(RunUntilState(u, AS::kTowardsPrincess, 5));
    EXPECT_NEAR(u->transform().Position().y, kWalkHeight, 0.05f);
  }
  EXPECT_EQ(climbFrames[0], climbFrames[1]) << "the same climb in frames, whatever a frame lasts";
}

// The standing gate has to come first, because the second case destroys it for good. Both cases
// break a ladder with one goblin on it and one still on its way.
TEST_F(OlderGoblinSiege, ABrokenLadderDropsItsClimberAndLeavesItsWalkerWaitingOrGoingInThroughAFallenGate) {
  struct Case {
    const char* gate;
    bool gateDown;
    int walkerState;  ///< After the break.
  };
  const Case cases[] = {{"standing", false, AS::kLostItsWay}, {"down", true, AS::kThroughGate}};
  war::NewGateController* gate = Gate();
  float x = -9;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gate);
    OrcLaddarAI* ladder = LadderAgainstWall(x);
    NewGoblinAI* climber = Marching({x, 0, -12});
    // It starts 28 m behind the climber, so it is still walking when the climber is on the rungs.
    // The two state checks before the break make sure of that.
    NewGoblinAI* walker = Marching({x, 0, -40});
    x += 4;
    climber->GoToLadder(ladder);
    ASSERT_TRUE(RunUntilState(climber, AS::kClimbing, 20));
    walker->GoToLadder(ladder);
    world.RunSeconds(2);
    ASSERT_EQ(climber->GetAttackState(), AS::kClimbing);
    ASSERT_EQ(walker->GetAttackState(), AS::kToLadder);
    if (c.gateDown) gate->DestroyGate();
    // Both tallies are taken just before the break, so earlier cases can't affect the comparison
    // after the fall.
    const int kills = world.Prefs().GetInt("GoblinsKilledNum", 0);
    const auto xpBefore = xp.grants.size();

    // No frame runs between this call and the state checks, so the ladder must tell both goblins
    // within the call itself.
    ladder->Break();
    EXPECT_EQ(walker->GetAttackState(), c.walkerState);
    if (!c.gateDown) {
      EXPECT_EQ(walker->GetComponent<engine::Animator>()->LastTrigger(), "IsBattleIdleShort");
      EXPECT_FALSE(walker->Agent()->HasPath()) << "it stands where it was";
    }
    EXPECT_EQ(climber->GetAttackState(), SS::kFalling);
    EXPECT_TRUE(climber->IsFalling());
    EXPECT_EQ(climber->GetComponent<engine::Animator>()->LastTrigger(), "IsFallFromLadder");
    const Vec3 to = climber->FallToPoint();
    EXPECT_LT(to.z, kWallFace) << "back onto the field";
    EXPECT_NEAR(to.y, 0, 0.01f);
    // Faster by 8 % a frame from 1.5, never up to 5, ending on its point.
    float speed = climber->CurFallSpeed();
    EXPECT_FLOAT_EQ(speed, 1.5f);
    // The speed goes 1.5, 1.62, 1.75 and so on. After 15 frames it is about 4.76, and the next
    // step would give 5.14, so the exact growth is checked only while the result stays below 5.
    // The final frame is left out, as the fall has ended by then.
    while (climber->IsFalling()) {
      world.Step();
      if (climber->IsFalling() && speed * 1.08f < 5) {
        EXPECT_FLOAT_EQ(climber->CurFallSpeed(), speed * 1.08f);
      }
      EXPECT_LT(climber->CurFallSpeed(), 5.0f);
      speed = climber->CurFallSpeed();
    }
    EXPECT_LT(engine::Distance(climber->transform().Position(), to), 1e-4f);
    // The goblin is destroyed during the waits below, so from here on it is asked about through a
    // handle.
    engine::Handle<NewGoblinAI> fallen(climber);
    // The two checks lie 0.1 s before and 0.1 s after the end of the 2 s rest plus the fade, which
    // pins the moment of removal to within 0.2 s.
    world.RunSeconds(2 + climber->_fadeOutTime - 0.1);
    EXPECT_TRUE(fallen) << "it lies 2 s, then fades";
    world.RunSeconds(0.2);
    EXPECT_FALSE(fallen) << "then it is gone";
    EXPECT_EQ(xp.grants.size(), xpBefore) << "a fall pays no experience";
    EXPECT_EQ(world.Prefs().GetInt("GoblinsKilledNum", 0), kills) << "nor counts a kill";
    if (c.gateDown) world.Destroy(&walker->gameObject());
  }
}

// The passenger list and the goblin's own inside flag end at different times: the list when it
// appears on the upper floor, the flag when it lands. The break must take only a goblin that is
// still listed.
TEST_F(OlderGoblinSiege, ABrokenTowerTakesTheGoblinInsideButNotOneAlreadyOnItsUpperFloor) {
  struct Case {
    const char* where;
    int breakIn;  ///< The attack state in which the tower breaks.
    bool vanishes;
  };
  const Case cases[] = {{"inside", SS::kIntoTower, true}, {"on the upper floor", SS::kOnTowerFloor, false}};
  float x = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    NewSiegeTowerAI* tower = TowerAtWall(x);
    NewGoblinAI* u = Marching({x, 0, -12});
    x += 5;
    u->GoToSiegeTower(tower);
    EXPECT_TRUE(war::IsListed(tower->enemiesGoingToSiegeTower, &u->gameObject()));
    ASSERT_TRUE(RunUntilState(u, c.breakIn, 30));
    // A few frames into the state, so the tower breaks while the goblin is well in it and not in
    // the frame it changed.
    world.RunFrames(5);
    EXPECT_TRUE(u->IsInsideSiegeTower()) << "it is inside until it lands";
    EXPECT_EQ(war::IsListed(tower->enemiesInsideSiegeTower, &u->gameObject()), c.vanishes)
        << "it leaves the passengers when it shows up on the upper floor";
    engine::Handle<NewGoblinAI> h(u);
    const int kills = world.Prefs().GetInt("GoblinsKilledNum", 0);
    const auto xpBefore = xp.grants.size();
    tower->DestroySelf();
    world.Step();
    // In the vanishing case `u` no longer points to a living goblin, so only the handle may be
    // used; the other branch can go on with `u`.
    EXPECT_EQ(!h, c.vanishes);
    if (c.vanishes) {
      EXPECT_EQ(world.Prefs().GetInt("GoblinsKilledNum", 0), kills) << "no kill is counted";
      EXPECT_EQ(xp.grants.size(), xpBefore) << "no experience is paid";
    } else {
      ASSERT_TRUE(RunUntilState(u, SS::kJumpFromTower, 10)) << "it jumps on";
      EXPECT_TRUE(u->IsInsideSiegeTower()) << "until it lands";
      // The goal of the jump lies exactly the jump distance ahead in z, even with the tower gone
      // from under it.
      EXPECT_NEAR(u->JumpToPoint().z - u->transform().Position().z, u->_jumpDist, 1e-3f) << "its reach, no more";
      ASSERT_TRUE(RunUntilState(u, AS::kTowardsPrincess, 10)) << "onto the wall";
      EXPECT_FALSE(u->IsInsideSiegeTower());
      EXPECT_NEAR(u->transform().Position().y, kWalkHeight, 0.05f);
      EXPECT_TRUE(OnWallList(u));
    }
  }
}

TEST_F(OlderGoblinSiege, UnderTheWallWithoutALadderItAsksTheGateForBreakersAndTheWaveSendsThem) {
  war::NewGateController* gate = Gate();
  // Two gathered units are the only ones the wave can send, which gives the count of 2 below. The
  // goblin that asks is not among them.
  Gather(2, 0, 0);
  NewGoblinAI* u = Goblin({6, 0, -10});
  Settle();
  u->SetWarMode(10);
  ASSERT_TRUE(RunUntilState(u, AS::kUnderWall, 40));
  EXPECT_TRUE(gate->GateBreakersCalled()) << "asked on arrival";
  EXPECT_EQ(u->GetComponent<engine::Animator>()->LastTrigger(), "IsBattleIdleShort");
  // Checked in the same frame as the arrival, so the call and the sending are seen as two separate
  // moments.
  EXPECT_TRUE(InState(AS::kToGateBreakPlace).empty()) << "the breakers are sent a second later";
  world.RunSeconds(1.1);
  EXPECT_EQ(InState(AS::kToGateBreakPlace).size(), 2u) << "the wave's units go to break the gate";
  EXPECT_EQ(spawner->GateBreakers().size(), 2u);
  EXPECT_EQ(u->GetAttackState(), AS::kUnderWall) << "the goblin itself waits under the wall";
}

TEST_F(OlderGoblinSiege, AsABreakerItStrikesTheGateForTenUntilItFallsThenGoesIn) {
  war::NewGateController* gate = Gate();
  // Thirty health is three blows of 10, with no guards here to soften them.
  gate->DecreaseHP(gate->CurHP() - 30);
  NewGoblinAI* u = Goblin({0, 0, -9});
  // Half a roll from this range would be 20 or more, so a blow drawn from it could not be mistaken
  // for the fixed 10.
  u->Record()->_minDamage = 40;  // its own range plays no part
  u->Record()->_maxDamage = 60;
  Settle();
  u->GoBreakGate();
  EXPECT_TRUE(u->IsGateBreaker());
  EXPECT_EQ(u->GateBreakPos(), gate->GateBreakersPlaces().front());
  EXPECT_FALSE(gate->GateBreakersPlaces().front()->empty);
  EXPECT_EQ(u->GetAttackState(), AS::kToGateBreakPlace);
  std::vector<float> blows;
  float hp = gate->CurHP();
  // The difference is stored before the gate is asked whether it has fallen, so the blow that
  // fells it is in the list too.
  ASSERT_TRUE(RunUntil([&] {
    if (gate->CurHP() != hp) {
      blows.push_back(hp - gate->CurHP());
      hp = gate->CurHP();
    }
    return gate->GateDestroyed();
  }, 30));
  EXPECT_EQ(blows, (std::vector<float>{10, 10, 10}));
  EXPECT_GT(u->transform().Forward().z, 0.999f) << "facing the gate";
  ASSERT_TRUE(RunUntilState(u, AS::kThroughGate, 3)) << "in through the fallen gate";
  EXPECT_FALSE(u->IsGateBreaker());
  // Adds up the plays of every source under one child of the sounds object, so a single strike
  // sound on any of them would show.
  int woodHits = 0;
  for (auto* c : u->gameObject().Child(war::GoblinSounds::kSoundsChild)->Child(2)->Children())
    woodHits += c->GetComponent<engine::AudioSource>()->PlayCount();
  EXPECT_EQ(woodHits, 0) << "it has no voice";
}

TEST_F(OlderGoblinSiege, ADyingGoblinLetsGoOfItsLadderAndOfItsGatePlace) {
  war::NewGateController* gate = Gate();
  struct Case {
    const char* what;
    std::function<void(NewGoblinAI*)> order;
    std::function<void(NewGoblinAI*)> afterDeath;
  };
  // The ladder and the place are noted while the goblin lives and are shared by the functions
  // below, because a dying goblin lets go of both.
  engine::Handle<OrcLaddarAI> ladder;
  war::EnemyPlacePtr place;
  const Case cases[] = {
      {"a carrier", [&](NewGoblinAI* u) { ladder = engine::Handle<OrcLaddarAI>(u->MyLadder()); },
       [&](NewGoblinAI*) {
         ASSERT_TRUE(ladder);
         EXPECT_TRUE(ladder->IsBroken()) << "its ladder goes with it";
         EXPECT_FALSE(ladder->IsActive());
       }},
      {"a gate breaker",
       [&](NewGoblinAI* u) {
         u->GoBreakGate();
         place = u->GateBreakPos();
         // An ASSERT inside a lambda leaves only that lambda; the test itself would go on to the
         // damage.
         ASSERT_NE(place, nullptr);
         EXPECT_FALSE(place->empty);
       },
       [&](NewGoblinAI*) { EXPECT_TRUE(place->empty) << "its place is free again"; }},
  };
  float x = -9;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made into a std::string so that the text is compared and not two pointers. Only the first
    // case carries a ladder.
    NewGoblinAI* u = Goblin({x, 0, -10}, std::string(c.what) == "a carrier");
    x += 6;
    Settle();
    c.order(u);
    // Half a second lets the order take hold without giving the breaker time to finish its work,
    // so it dies with its place still reserved.
    world.RunSeconds(0.5);
    u->Record()->GetDamage(1000);
    world.Step();
    ASSERT_TRUE(u->IsDying());
    EXPECT_EQ(u->GetAttackState(), AS::kNone);
    c.afterDeath(u);
  }
  EXPECT_FALSE(gate->GateDestroyed());
}

}  // namespace
