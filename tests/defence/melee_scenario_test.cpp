// Swordsmen and knights on the war test field, on the fixed clock, against
// the wave's own goblins: they take their places, engage what comes within
// reach and kill it by the hit cycle, share enemies by the attackers' limit,
// die, patrol and rest.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "core/bus/message_bus.h"
#include "core/flow/mode_changer.h"
#include "defence/army/army_state_controller.h"
#include "engine/navigation/navigation.h"
#include "soldier_fixtures.h"
#include "war/foot_soldiers/new_orc_ai.h"

namespace {

using core::UnitLocation;
using core::UnitType;
using defence::NewSoldierAI;
using defence::SoldierBase;
using engine::Vec3;
using OS = SoldierBase::OrderState;

// Shared ground for the melee tests: each one places units at fixed points, gives an order by
// number and runs the clock until a state is reached. Orders used here are 1 for the defence line,
// 2 for the guard post, 3 for patrol and 4 for rest.
class MeleeField : public soldiertest::SoldierWorld {
 protected:
  void SetUp() override {
    world.LoadScene("WarTest");
    // Units walk on the mesh, so a scene without one ends the set-up here and gtest skips the test
    // body.
    ASSERT_TRUE(world.System<engine::Navigation>().HasMesh());
    AddArmyPartners();
  }
  /// A defence line of one row of three inside the gate.
  defence::CastleDefenceLineManager* Line(Vec3 at = {0, 1, 10}) {
    // One row of three gives places 0 to 2, and the tests rely on place 0 being handed out first.
    return Make<defence::CastleDefenceLineManager>("Line", at, [](defence::CastleDefenceLineManager& m) {
      m._soldiersPosQuantity = 3;
      m._distanceBetweenPos = 1.5f;
      m._distanceBetweenLines = 2;
      m._linesSoldiers = 1;
    });
  }
  /// A wave goblin standing where it is put; it fights back only when told to scan.
  war::NewOrcAI* Goblin(Vec3 at) {
    auto* u = world.Instantiate("Goblin1", at)->GetComponent<war::NewOrcAI>();
    auto place = std::make_shared<war::EnemyPlace>();
    place->position = at;
    // Every position handed over is the same point, so the goblin has no route to walk and stays
    // within the soldiers' reach.
    u->InitValues(at, at, place, at, at, nullptr);
    return u;
  }
  NewSoldierAI* Soldier(const char* templ, Vec3 at, int damage = 0) {
    auto* s = Melee(templ, at);
    // Equal minimum and maximum make each blow the same size, so blows to a kill can be counted.
    // Zero keeps the template's own damage.
    if (damage > 0) s->Record()->_minDamage = s->Record()->_maxDamage = damage;
    return s;
  }
  // True only for a unit that has stopped at a place of its own. The place is tested first because
  // a unit without one has a null pointer, and idling is required so that a unit merely passing
  // the spot does not count.
  bool AtPlace(const SoldierBase* s) {
    return s->MyDefendPlace() && s->IsOnIdle() &&
           engine::FlatDistance(s->transform().Position(), s->MyDefendPlace()->position) < 0.3f;
  }
};

TEST_F(MeleeField, SoldiersTakeTheirPlacesAndKillWhatComesWithinReachByTheHitCycle) {
  auto* line = Line();
  auto* s = Soldier("Swordsman", {0, 0, 6}, 10);
  s->SetOrderState(1);
  ASSERT_TRUE(RunUntil([&] { return AtPlace(s); }, 10)) << "walks to the first free place";
  EXPECT_EQ(s->MyDefendPlace(), line->castleDefLineMeleePositions[0]);
  EXPECT_TRUE(s->MyDefendPlace()->onPlace);
  EXPECT_EQ(s->GetComponent<engine::Animator>()->LastTrigger(), "IsIdle");

  const Vec3 p = s->MyDefendPlace()->position;
  // The goblins stand about 0.98 and 1.0 from the place, too close to say which is chosen, so the
  // checks below accept either.
  auto* first = Goblin(p + Vec3(0.4f, 0, 0.9f));
  auto* second = Goblin(p + Vec3(-0.6f, 0, 0.8f));
  // A handle turns false once its object is destroyed, which the last check needs; the raw pointer
  // could not tell.
  const engine::Handle<war::NewOrcAI> firstLeft(first);
  ASSERT_TRUE(RunUntil([&] { return s->BattleState() == NewSoldierAI::kHitting; }, 3)) << "engaged at the next scan";
  battle::EnemyUnit* struck = s->Record()->CurrentTarget();
  ASSERT_TRUE(struck == first->Record() || struck == second->Record());
  // An engagement is counted on the enemy's side too, and that count is what the attackers' limit
  // works from.
  EXPECT_EQ(struck->CurFightingEnemies(), 1);
  // Timing starts at the step in which the hitting state is first seen, so the wait for the scan
  // is not part of the measured time.
  const double contact = world.Clock().time;
  // 40 health, 10 a blow: the fourth blow kills, three whole cycles and a
  // swing's first part later (a cycle is one attack clip plus 1.2 s).
  ASSERT_TRUE(RunUntil([&] { return struck->IsDead(); }, 12));
  const double took = world.Clock().time - contact;
  // The clip may last 1.0 to 1.2 s, giving cycles of 2.2 to 2.4 s, and the blow lands 0.6 of the
  // way through. With 0.05 s of slack for the step size, the kill must take between 7.15 and 7.97
  // s.
  EXPECT_GE(took, 3 * 2.2 + 0.6 * 1.0 - 0.05);
  EXPECT_LE(took, 3 * 2.4 + 0.6 * 1.2 + 0.05);
  // Compared with the struck goblin and not with null, since the soldier may already have taken
  // the second one.
  EXPECT_NE(s->Record()->CurrentTarget(), struck) << "the killing blow drops the target in the same step";

  battle::EnemyUnit* other = struck == first->Record() ? second->Record() : first->Record();
  ASSERT_TRUE(RunUntil([&] { return other->IsDead(); }, 15)) << "then the other one";
  ASSERT_TRUE(RunUntil([&] { return AtPlace(s); }, 8))
      << "and back to its place";
  EXPECT_EQ(s->Record()->CurrentTarget(), nullptr);
  world.RunSeconds(5);
  EXPECT_FALSE(firstLeft) << "the fallen goblins fade out and go";
}

TEST_F(MeleeField, KnightsBeatGoblinsThatFightBackAndTheFallenAreReleased) {
  auto* line = Line();
  std::vector<NewSoldierAI*> knights = {Soldier("Knight", {-1, 0, 7}), Soldier("Knight", {1, 0, 7})};
  for (auto* k : knights) k->SetOrderState(1);
  ASSERT_TRUE(RunUntil([&] { return AtPlace(knights[0]) && AtPlace(knights[1]); }, 10));
  // Goblins die and are destroyed while the fight is still running, so they are held by handles
  // that can be asked safely later.
  std::vector<engine::Handle<war::NewOrcAI>> goblins;
  for (float x : {-1.5f, 0.0f, 1.5f}) {
    goblins.emplace_back(Goblin({x, 0, 12}));
    goblins.back()->GoInsideCastle();  // they scan and strike from here on
  }
  ASSERT_TRUE(RunUntil([&] { return wartest::Living(goblins).empty(); }, 60)) << "the knights win";
  for (auto* k : knights) {
    ASSERT_FALSE(k->IsDead());
    EXPECT_LT(k->Record()->GetCurHP(), float(k->Record()->_maxHP)) << "they were fought";
    // Each goblin that dies must take itself off the knight's count. One left behind would use up
    // a place under the limit and keep later enemies from engaging him.
    EXPECT_EQ(k->Record()->CurFightingEnemies(), 0) << "no fallen enemy stays engaged";
  }
  ASSERT_TRUE(RunUntil([&] { return AtPlace(knights[0]) && AtPlace(knights[1]); }, 10)) << "back at their places";
  // Fighting moves the knights about but is no change of post, so the count stays at two and their
  // places stay taken throughout.
  EXPECT_EQ(Live(UnitLocation::Castle, UnitType::Knight), 2);
  EXPECT_FALSE(line->castleDefLineMeleePositions[0]->empty);
}

TEST_F(MeleeField, AnEnemyEngagedByTwoIsNotChosenByAThirdUntilAnotherComes) {
  auto* tough = Goblin({0, 0, 12});
  // It must outlive four seconds of blows from two units. If it died, the third unit's lack of a
  // target would prove nothing about the limit.
  tough->Record()->_maxHP = 100000;
  // The first two stand about 0.73 from the goblin and the third 1.0, all close enough to engage,
  // so only the limit of two can hold one back.
  std::vector<NewSoldierAI*> units = {Soldier("Swordsman", {-0.7f, 0, 12.2f}), Soldier("Knight", {0.7f, 0, 12.2f}),
                                      Soldier("Swordsman", {0, 0, 13})};
  world.RunSeconds(4);
  EXPECT_EQ(tough->Record()->CurFightingEnemies(), 2);
  int engaged = 0;
  // Which unit is left over is not fixed, so it is found by its target. It stays null if all three
  // engaged, hence the assertion before it is used.
  NewSoldierAI* idle = nullptr;
  for (auto* u : units) {
    if (u->Record()->CurrentTarget() == tough->Record()) ++engaged;
    else idle = u;
  }
  EXPECT_EQ(engaged, 2);
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(idle->Record()->CurrentTarget(), nullptr) << "the third stands";
  // Placed 0.8 in front of the idle unit, so that unit has an enemy in reach that nobody has
  // filled.
  auto* next = Goblin(idle->transform().Position() + Vec3(0, 0, 0.8f));
  ASSERT_TRUE(RunUntil([&] { return idle->Record()->CurrentTarget() == next->Record(); }, 3)) << "another enemy comes";
}

TEST_F(MeleeField, EnemiesThatTurnedToSomeoneElseNoLongerFillAUnit) {
  auto* s = Soldier("Swordsman", {0, 0, 12});
  auto* decoy = MakeDefender("Decoy", {20, 0, 30});
  Settle();
  // Two enemies far off engaged it and then turned to another defender
  // without telling it (as a goblin does when it chooses anew).
  for (const char* name : {"TurnedA", "TurnedB"}) {
    // The order matters: the enemy targets the soldier, is entered in his list, then turns to the
    // decoy. The entry stays behind, so two such enemies fill both places though neither is
    // fighting him.
    auto* e = MakeEnemy(name, {-20, 0, 30});
    e->SetCurrentTarget(s->Record());
    s->Record()->AddEnemy(e);
    e->SetCurrentTarget(decoy);
  }
  // Without this the goblin below could engage simply because there was room, and the clearing of
  // old entries would go untested.
  ASSERT_FALSE(s->Record()->AvailableToAttack());
  auto* goblin = Goblin({0.5f, 0, 12.8f});
  goblin->GoInsideCastle();
  ASSERT_TRUE(RunUntil([&] { return goblin->Record()->CurrentTarget() == s->Record(); }, 4))
      << "its scan frees the places, and the goblin can take it on";
  // Two stale entries must be gone, leaving the goblin at most. Had they been kept, the count
  // would be three.
  EXPECT_LE(s->Record()->CurFightingEnemies(), 1);
}

TEST_F(MeleeField, AFallenTargetIsLeftAtOnceForTheNextEnemy) {
  auto* prey = Goblin({0, 0, 12});
  const engine::Handle<war::NewOrcAI> preyLeft(prey);
  // The knight's 1000 kills a 40 health goblin in one blow, while the swordsman's 1 leaves it 39.
  // The last blow is therefore the knight's, and the swordsman has to notice the death for
  // himself.
  auto* killer = Soldier("Knight", {-0.6f, 0, 12.3f}, 1000);
  auto* other = Soldier("Swordsman", {0.6f, 0, 12.3f}, 1);
  // Both must hold the prey before the next goblin appears, or the swordsman might choose the
  // newcomer from the start.
  ASSERT_TRUE(RunUntil([&] { return other->Record()->CurrentTarget() == prey->Record() &&
                                    killer->Record()->CurrentTarget() == prey->Record(); }, 3));
  // About 0.85 from the swordsman but 1.7 from the knight, so it stands within the swordsman's
  // reach.
  auto* next = Goblin({0.9f, 0, 13.1f});
  ASSERT_TRUE(RunUntil([&] { return prey->Record()->IsDead(); }, 4));
  // The corpse stays through its death clip and fade; the unit does not wait for it to go.
  ASSERT_TRUE(RunUntil([&] { return other->Record()->CurrentTarget() == next->Record(); }, 2.5))
      << "the unit that did not strike the last blow moves on after its swing";
  // The corpse still exists, so the target changed because the prey died and not because its
  // object went away.
  EXPECT_TRUE(preyLeft) << "still lying there";
}

TEST_F(MeleeField, OnlyEnemiesWithinTheHeightBandCount) {
  auto* s = Soldier("Swordsman", {0, 0, 10});
  Settle();
  // Heights are measured from where the soldier settles on the ground, which need not be the
  // height he was placed at.
  const float y = s->transform().Position().y;
  auto* below = MakeEnemy("Below", s->transform().Position() + Vec3(0.5f, 0, 0));
  struct Case {
    float dy;
    std::size_t seen;
  };
  // The band is 0.4 up and down, and exactly 0.4 above is already outside. Cases with one and with
  // no enemy alternate, so an enemy left in the list from the scan before would show up as a wrong
  // count.
  for (const Case c : {Case{0.39f, 1}, Case{0.4f, 0}, Case{-0.39f, 1}, Case{-0.41f, 0}, Case{0, 1}, Case{3, 0}}) {
    below->transform().SetPosition({0.5f, y + c.dy, 10});
    // The moved enemy has to settle in the world before the scan is called, or the scan could
    // still meet it at its former height.
    Settle();
    s->FindNearbyEnemies();
    EXPECT_EQ(s->NearbyEnemies().size(), c.seen) << "height difference " << c.dy;
  }
}

TEST_F(MeleeField, AUnitThatDiesFreesItsPlaceAndCounterFadesAndLeavesTheRoster) {
  core::MessageBusSettings settings;
  settings.log.folder = dir.Path();
  settings.log.waitPeriod = std::chrono::hours(1);
  auto& bus = core::MessageBus::Init(world, settings);
  soldiertest::DestroyRecorder destroyed;
  bus.RegisterHandler(destroyed);
  auto& roster = defence::ArmyStateController::Init(world);
  // The command takes effect during the next step, which is why the roster is read only after it.
  bus.DispatchCommand(defence::CreateArmyUnitCommand(UnitType::Knight, UnitLocation::Castle));
  world.Step();
  ASSERT_EQ(roster.Data().Units().size(), 1u);

  auto* line = Line();
  auto* k = Soldier("Knight", {0, 0, 6});
  // Ties this soldier to the roster's entry. The same id must come back in the message sent on his
  // death, so that the right entry is removed.
  k->rosterId = roster.Data().Units()[0].Id();
  // Read before the order, so the checks measure only this knight's own change: one more on taking
  // the post, back to this value on dying.
  const int saved = Saved(UnitLocation::Castle, UnitType::Knight);
  k->SetOrderState(1);
  ASSERT_TRUE(RunUntil([&] { return AtPlace(k); }, 10));
  EXPECT_EQ(Live(UnitLocation::Castle, UnitType::Knight), 1);
  EXPECT_EQ(Saved(UnitLocation::Castle, UnitType::Knight), saved + 1);
  EXPECT_EQ(population->SoldiersCount(), 1u);

  engine::Handle<engine::GameObject> body(&k->gameObject());
  // No step runs between this blow and the checks below, so place, counters, population, agent and
  // collider must all be released within the damage call itself.
  k->Record()->GetDamage(100000);
  EXPECT_TRUE(line->castleDefLineMeleePositions[0]->empty) << "its place is free at once";
  EXPECT_EQ(line->castleDefLineMeleePositions[0]->defenderUnit.Get(), nullptr);
  EXPECT_EQ(Live(UnitLocation::Castle, UnitType::Knight), 0);
  EXPECT_EQ(Saved(UnitLocation::Castle, UnitType::Knight), saved);
  EXPECT_EQ(population->SoldiersCount(), 0u);
  EXPECT_TRUE(line->curMelleeDefendersList.empty());
  EXPECT_FALSE(k->Agent()->IsActiveAndEnabled());
  EXPECT_FALSE(k->_bodyCollider->Enabled());
  const std::string death = k->GetComponent<engine::Animator>()->LastTrigger();
  EXPECT_TRUE(death == "IsDeath1" || death == "IsDeath2") << death;

  // The message about the death is delivered in a step, unlike the releases above.
  world.Step();
  ASSERT_EQ(destroyed.ids.size(), 1u);
  EXPECT_EQ(destroyed.ids[0], k->rosterId);
  EXPECT_TRUE(roster.Data().Units().empty()) << "the roster follows the living army";

  // The fade starts after the death clip and lasts two seconds, so one second past the clip is its
  // middle. For IsDeath1 that is 2.5 s; the body goes at 3.6 s and is looked for at 3.7 s.
  const double clip = death == "IsDeath1" ? 1.5 : 1.7;
  world.RunSeconds(clip + 1);
  EXPECT_GT(k->Alpha(), 0.2f);
  EXPECT_LT(k->Alpha(), 0.8f) << "halfway through the fade";
  EXPECT_TRUE(body);
  world.RunSeconds(1.2);
  EXPECT_FALSE(body) << "gone after the clip, the fade and a tenth";
  EXPECT_EQ(destroyed.ids.size(), 1u) << "sent once";
}

TEST_F(MeleeField, ASeatedUnitStandsUpAndWalksWhenOrderedAway) {
  auto* line = Line();
  rest.walkArea = Area("WalkArea", {6, 0, 14}, {3, 1, 3});
  auto seat = std::make_shared<defence::RestPlace>();
  // The first point is where the unit stands before the seat and the second is the seat itself,
  // whose height of 0.4 is checked once he sits.
  seat->SetSitPoint({4, 0, 12}, {4, 0.4f, 12.3f}, {0, 0, 1});
  rest.benchSeat = seat;
  auto* s = Soldier("Swordsman", {0, 0, 8});
  s->SetOrderState(4);
  ASSERT_TRUE(RunUntil([&] { return s->CurrentIdleType() == SoldierBase::IdleTypes::SIT; }, 12)) << "sits on the bench";
  EXPECT_FALSE(s->Agent()->IsActiveAndEnabled());
  EXPECT_NEAR(s->transform().Position().y, 0.4f, 1e-4);
  EXPECT_FALSE(seat->_empty);

  // Everything up to the walk happens inside this call: the agent comes back on, the seat is freed
  // and the rest post is told once that a bench place was given up. Without the agent he could not
  // walk.
  s->SetOrderState(1);
  EXPECT_TRUE(s->Agent()->IsActiveAndEnabled());
  EXPECT_TRUE(seat->_empty);
  ASSERT_EQ(rest.removedTypes.size(), 1u);
  EXPECT_EQ(rest.removedTypes[0], defence::IRestPost::RestingPlacesTypes::BENCH);
  ASSERT_TRUE(RunUntil([&] { return AtPlace(s); }, 10)) << "walks to the line";
  EXPECT_EQ(s->MyDefendPlace(), line->castleDefLineMeleePositions[0]);
}

TEST_F(MeleeField, GuardsHoldTheGateOnArrivalInWarAndIdleInPeace) {
  auto* peace = world.CreateObject("Peace");
  peace->transform.SetPosition({3, 0.5f, 9});
  auto* war = world.CreateObject("War");
  war->transform.SetPosition({-3, 0.5f, 6});
  Make<defence::GuardManager>("Guard", {0, 0, 8}, [&](defence::GuardManager& g) {
    g._soldiersPlacePoitns.emplace_back(peace);
    g._soldiersWarPlacePoits.emplace_back(war);
  });
  auto* s = Soldier("Knight", {0, 0, 12});
  s->SetOrderState(2);
  ASSERT_TRUE(RunUntil([&] { return AtPlace(s); }, 10));
  EXPECT_EQ(s->GetComponent<engine::Animator>()->LastTrigger(), "IsIdle");
  EXPECT_NEAR(s->transform().Position().x, 3, 0.3f);
  // The world's mode and the unit's own are set separately here, as no mode changer is running to
  // pass the war on.
  mode.mode = core::WorldModes::WAR;
  s->SetMode(2);
  // He already stands at his peace place, x = 3, so being at a place is not enough; x below -2
  // shows it is the war place at -3.
  ASSERT_TRUE(RunUntil([&] { return AtPlace(s) && s->transform().Position().x < -2; }, 10)) << "to its war place";
  EXPECT_EQ(s->GetComponent<engine::Animator>()->LastTrigger(), "IsHoldGate");
}

TEST_F(MeleeField, TheWorldsWarReachesThePostsUnits) {
  auto* peace = world.CreateObject("Peace");
  peace->transform.SetPosition({3, 0.5f, 9});
  auto* warPlace = world.CreateObject("War");
  warPlace->transform.SetPosition({-3, 0.5f, 6});
  Make<defence::GuardManager>("Guard", {0, 0, 8}, [&](defence::GuardManager& g) {
    g._soldiersPlacePoitns.emplace_back(peace);
    g._soldiersWarPlacePoits.emplace_back(warPlace);
  });
  Line();
  auto* guard = Soldier("Swordsman", {0, 0, 12});
  auto* knight = Soldier("Knight", {1, 0, 12});
  auto* modes = Make<core::ModeChanger>("ModeChanger", {0, 0, 0});
  modes->SetMode(0);
  guard->SetOrderState(2);
  knight->SetOrderState(1);
  ASSERT_TRUE(RunUntil([&] { return AtPlace(guard) && AtPlace(knight); }, 10));
  // The field's spawner has called no wave, and a war without enemies is won
  // on the spot; held open, the war is what the posts' units answer to.
  CanWinFlag() = false;
  // Told only to the mode changer, so the guard and the knight can learn of the war only through
  // their posts.
  modes->SetMode(2);
  ASSERT_TRUE(RunUntil([&] { return AtPlace(guard) && guard->transform().Position().x < -2; }, 10))
      << "the guard moves to its war place";
  EXPECT_EQ(guard->GetComponent<engine::Animator>()->LastTrigger(), "IsHoldGate");
  EXPECT_EQ(knight->CurMode(), core::WorldModes::WAR);
  EXPECT_EQ(knight->GetComponent<engine::Animator>()->LastTrigger(), "IsBattleIdle");
  // Moving from the peace place to the war place is no new posting and must not count the guard
  // twice.
  EXPECT_EQ(Live(UnitLocation::Guard, UnitType::Swordsmen), 1);
}

// Height is ignored, and the margin accepts a unit that halts just outside the edge.
bool Inside(const engine::BoxCollider* area, const Vec3& p, float margin = 0.5f) {
  const engine::Bounds b = area->WorldBounds();
  return p.x > b.min.x - margin && p.x < b.max.x + margin && p.z > b.min.z - margin && p.z < b.max.z + margin;
}

TEST_F(MeleeField, PatrollersAndRestingUnitsWalkOnAfterTheirOwnKillingBlow) {
  struct Case {
    const char* name;
    int post;
  };
  for (const Case c : {Case{"patrol", 3}, Case{"rest", 4}}) {
    SCOPED_TRACE(c.name);
    auto* area = Area(std::string("Area") + c.name, {-8, 0, 16}, {2, 1, 2});
    auto* patrol = Make<defence::PatrolManager>(std::string("Patrol") + c.name, {0, 0, 16},
                                                [&](defence::PatrolManager& p) { p._patrolAreas.emplace_back(area); });
    rest.walkArea = area;
    auto* s = Soldier("Swordsman", {4, 0, 9}, 1000);
    // An enemy on its way: one blow kills it, and nothing else comes.
    auto* prey = Goblin({3.6f, 0, 9.6f});
    s->SetOrderState(c.post);
    ASSERT_TRUE(RunUntil([&] { return s->Record()->CurrentTarget() == prey->Record(); }, 3));
    ASSERT_TRUE(RunUntil([&] { return prey->Record()->IsDead(); }, 4)) << "its own blow";
    // He must still be outside, or the wait below would be met without his walking anywhere.
    EXPECT_FALSE(Inside(area, s->transform().Position()));
    EXPECT_TRUE(RunUntil([&] { return s->IsOnIdle() && Inside(area, s->transform().Position()); }, 20))
        << "walks on to its area rather than stand where it fought";
    // Both rounds share one world, so the soldier and the patrol manager go before the next round
    // sets up its own.
    world.Destroy(&s->gameObject());
    world.Destroy(&patrol->gameObject());
    world.RunSeconds(6);  // the fallen goblin fades out and goes
  }
}

TEST_F(MeleeField, TheWarsReOrderSetsAPatrollerLeftStandingWalkingAgain) {
  std::vector<engine::BoxCollider*> areas = {Area("Area0", {-8, 0, 16}, {2, 1, 2}), Area("Area1", {8, 0, 16}, {2, 1, 2})};
  Make<defence::PatrolManager>("Patrol", {0, 0, 16}, [&](defence::PatrolManager& p) {
    for (auto* a : areas) p._patrolAreas.emplace_back(a);
  });
  auto* s = Soldier("Swordsman", {0, 0, 12});
  s->SetOrderState(3);
  world.RunSeconds(0.5);
  ASSERT_FALSE(s->IsOnIdle()) << "on its way to the first area";
  // Left standing on the way, as a fight used to leave it: no pause to walk on after.
  s->SetActionState(SoldierBase::Animations::BATTLE_IDLE);
  world.RunSeconds(8);
  ASSERT_TRUE(s->IsOnIdle());
  mode.mode = core::WorldModes::WAR;
  s->SetMode(2);
  EXPECT_TRUE(RunUntil([&] { return !s->IsOnIdle(); }, 10)) << "the war's patrol order sets it walking after a pause";
  // The first area was never reached, yet the new order moves on to index 1 and does not try index
  // 0 again.
  EXPECT_TRUE(RunUntil([&] { return s->IsOnIdle() && Inside(areas[1], s->transform().Position()); }, 30))
      << "on to the next area";
}

struct PatrolCase {
  int areas;
  std::vector<int> visits;  ///< Areas arrived at, in order.
};

class WarPatrol : public MeleeField, public ::testing::WithParamInterface<PatrolCase> {};

TEST_P(WarPatrol, VisitsItsAreasInTheStatedOrder) {
  const PatrolCase& c = GetParam();
  std::vector<engine::BoxCollider*> areas;
  // Four positions, so a case may ask for at most four areas.
  const float xs[] = {-9, -3, 3, 9};
  for (int i = 0; i < c.areas; ++i) areas.push_back(Area("Area" + std::to_string(i), {xs[i], 0, 16}, {2, 1, 2}));
  Make<defence::PatrolManager>("Patrol", {0, 0, 16}, [&](defence::PatrolManager& p) {
    for (auto* a : areas) p._patrolAreas.emplace_back(a);
  });
  auto* s = Soldier("Swordsman", {0, 0, 12});
  // A fixed, short pause lets the longest case, seven visits, fit into the 100 seconds allowed.
  s->_minIdleTime = s->_maxIdleTime = 0.2f;
  mode.mode = core::WorldModes::WAR;
  s->SetOrderState(3);
  s->SetMode(2);
  EXPECT_EQ(Live(UnitLocation::Patrol, UnitType::Swordsmen), 1);
  std::vector<int> visits;
  // Only a change from walking to idle counts as an arrival. Starting as idle keeps the unit's
  // first standing moment from being taken for a visit.
  bool wasIdle = true;
  const Vec3 start = s->transform().Position();
  const double end = world.Clock().time + 100;
  while (visits.size() < c.visits.size() && world.Clock().time < end) {
    world.Step();
    const bool idle = s->IsOnIdle();
    if (idle && !wasIdle) {
      const int at = s->CurrentPatrolPos();
      visits.push_back(at);
      // With no areas the index still reads 0, but there is nothing to look up.
      if (c.areas > 0) {
        const engine::Bounds b = areas[std::size_t(at)]->WorldBounds();
        const Vec3 p = s->transform().Position();
        EXPECT_TRUE(p.x > b.min.x - 0.5f && p.x < b.max.x + 0.5f && p.z > b.min.z - 0.5f && p.z < b.max.z + 0.5f)
            << "stands in area " << at << " at " << p.x << ", " << p.z;
      }
    }
    wasIdle = idle;
  }
  EXPECT_EQ(visits, c.visits);
  if (c.areas == 0) {
    EXPECT_LT(engine::FlatDistance(s->transform().Position(), start), 0.3f) << "no area: it stays";
  }
}

// From area 0 the round goes to the last one, down to 1, back up to the last and then to 0, as in
// 0, 3, 2, 1, 2, 3, 0. With two areas the last one is also area 1, which leaves plain alternation.
INSTANTIATE_TEST_SUITE_P(Areas, WarPatrol,
                         ::testing::Values(PatrolCase{4, {0, 3, 2, 1, 2, 3, 0}}, PatrolCase{3, {0, 2, 1, 2, 0}},
                                           PatrolCase{2, {0, 1, 0, 1}}, PatrolCase{1, {0, 0, 0}},
                                           PatrolCase{0, {0, 0, 0}}),
                         [](const auto& info) { return std::to_string(info.param.areas) + "Areas"; });

}  // namespace
