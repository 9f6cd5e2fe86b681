// A wave on the test field, headless on the fixed clock: called out of the
// portal at its pace into formation, sent to the wall by the war, in through
// the gate against standing defenders, and killed to the last unit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "battle/battle_zones.h"
#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "core/saves/saves_manager.h"
#include "engine/navigation/navigation.h"
#include "engine/presentation/animator.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/waves/new_wave_spawner.h"
#include "war_fixtures.h"

namespace {

using engine::Vec3;
using war::NewOrcAI;
using war::NewWaveSpawner;
using AS = NewOrcAI::AttackStates;

// Things happen on frame boundaries, so timing checks allow one frame of lateness.
constexpr double kFrame = 1.0 / 60;

/// The tutorial switched on, with its steps doing nothing.
struct TutorialOn : core::ITutorialController {
  bool TutorialActive() const override { return true; }
  void CaptainFromTutorToRegularAI() override {}
  void TutorialStep2() override {}
  void TutorialStep11() override {}
  void TutorialStep13() override {}
  void TutorialStep14() override {}
};

// The subscriptions are made before a wave is called, and one callback fills spawnTimes and units
// together, so the same index in both means the same unit. Units are kept as handles because the
// tests outlive some of the bodies; a handle to a removed object tests false.
class WaveScenario : public wartest::WarWorld {
 protected:
  void SetUp() override {
    world.LoadScene("WarTest");
    saves = world.CreateObject("Saves")->AddComponent<core::SavesManager>();
    spawner = world.Instance<NewWaveSpawner>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_TRUE(world.System<engine::Navigation>().HasMesh());
    spawned_ = spawner->unitSpawned.Subscribe([this](NewOrcAI& u) {
      spawnTimes.push_back(world.Clock().time);
      units.emplace_back(&u);
    });
    reached_ = spawner->enemyReachedWall.Subscribe([this](NewOrcAI&) { ++reachedWall; });
    ended_ = spawner->waveEnded.Subscribe([this](int n) { endings.push_back(n); });
    Settle();
  }

  std::vector<NewOrcAI*> Living() { return wartest::Living(units); }
  // An empty list counts as false. Otherwise a wave that is not out yet, or is already wiped out,
  // would satisfy any state.
  bool AllInState(int state) {
    auto l = Living();
    return !l.empty() && std::all_of(l.begin(), l.end(), [state](NewOrcAI* u) { return u->GetAttackState() == state; });
  }
  // This looks at every unit ever spawned, not only the living, so it fits only before units start
  // to be removed. The exact count keeps it false while the wave is still coming out.
  bool AllGathered(std::size_t n) {
    if (units.size() != n) return false;
    return std::all_of(units.begin(), units.end(), [](auto& h) {
      return h && h->GetOrderState() == NewOrcAI::OrderState::STAND_WAIT_GATHER_WAVE;
    });
  }
  battle::Defender* StandingDefender(const std::string& name, Vec3 at, int hp) {
    auto* d = MakeDefender(name, at);
    d->_maxHP = hp;
    return d;
  }

  core::SavesManager* saves = nullptr;
  NewWaveSpawner* spawner = nullptr;
  std::vector<double> spawnTimes;
  std::vector<engine::Handle<NewOrcAI>> units;
  std::vector<int> endings;
  int reachedWall = 0;

 private:
  engine::Subscription spawned_, reached_, ended_;
};

TEST_F(WaveScenario, PreparationCallsWave1OutOfThePortalAtItsPaceIntoFormation) {
  auto* portal = &spawner->_evilPortal->gameObject();
  ASSERT_NE(portal, nullptr);
  EXPECT_FALSE(portal->ActiveSelf());
  const double t0 = world.Clock().time;
  spawner->MainCallWave();
  EXPECT_EQ(spawner->GetWaveNumber(), 1);
  EXPECT_EQ(spawner->Counts(), (war::WaveCounts{6, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(portal->ActiveSelf()) << "the portal opens at once";
  EXPECT_TRUE(world.Find("Formation/GatherArea")->GetComponent<engine::Renderer>()->Visible());
  EXPECT_NEAR(portal->transform.Position().z, spawner->Formation().portalPosition.z, 1e-4);

  // The boss's slot, half a second after the portal.
  world.RunFrames(29);
  EXPECT_EQ(spawner->OrcBoss(), nullptr);
  world.RunFrames(1);
  EXPECT_NE(spawner->OrcBoss(), nullptr);

  ASSERT_TRUE(RunUntil([&] { return AllGathered(6); }, 50));
  ASSERT_EQ(spawnTimes.size(), 6u);
  // The call is checked once a frame, so the first goblin may be up to one frame late.
  EXPECT_NEAR(spawnTimes[0] - t0, 10, kFrame + 1e-6) << "the first goblin leaves the portal 10 s after the call";
  // This comes to 28 / 15, about 1.87 s between units, so the sixth goblin leaves roughly 19.3 s
  // after the call.
  const double gap = (0.95 * 40 - 10) / 6 / 2.5;  // one place of a line
  for (std::size_t i = 1; i < spawnTimes.size(); ++i) {
    // The lower bound shows that no unit comes early; the upper one allows the single frame by
    // which a due unit can wait.
    EXPECT_GE(spawnTimes[i] - spawnTimes[i - 1], gap - 1e-6) << "unit " << i;
    EXPECT_LE(spawnTimes[i] - spawnTimes[i - 1], gap + kFrame + 1e-6) << "unit " << i;
  }
  for (auto& h : units) {
    ASSERT_TRUE(h);
    EXPECT_EQ(h->gameObject().Name(), "Goblin1");
    const Vec3 place = h->GatherPlace()->position;
    // The distance is flat, so a difference in height between the place and the unit does not
    // count.
    EXPECT_LE(engine::FlatDistance(h->transform().Position(), place), 0.35f) << "at its formation place";
    EXPECT_GT(h->transform().Forward().z, 0.999f) << "facing the castle";
    EXPECT_TRUE(h->GatherPlace()->onSpot);
  }
  EXPECT_EQ(spawner->AllEnemiesAlive().size(), 6u);
  // They stay put while preparation runs.
  world.RunSeconds(20);
  for (auto& h : units) EXPECT_LE(engine::FlatDistance(h->transform().Position(), h->GatherPlace()->position), 0.35f);
}

TEST_F(WaveScenario, TheTutorialCallsWave0AndAWaveWithoutFootSoldiersSpawnsNothing) {
  // A saved number far from zero, so that wave 0 below can only come from the tutorial.
  saves->SaveWaveNumber(9);
  TutorialOn tutorial;  // and its first part is not done
  world.SetInstance<core::ITutorialController>(&tutorial);
  spawner->MainCallWave();
  // The world was given the address of a local variable, so it has to be cleared before that
  // variable goes away, and before the second half loads its scene.
  world.ClearInstance<core::ITutorialController>(&tutorial);
  EXPECT_EQ(spawner->GetWaveNumber(), 0);
  EXPECT_EQ(spawner->Counts().goblins, 3);

  // A new scene's spawner with a composition of neither kind.
  world.LoadScene("WarTest");
  Settle();
  // The fixture's spawner belongs to the scene that was just replaced, so the rest of the test has
  // to use the new one.
  auto* fresh = world.Instance<NewWaveSpawner>();
  // No goblins, orcs or ladders, only machines. The missing foot soldiers are what keep the whole
  // wave from starting.
  fresh->SpawnOrcsWave(0, 0, 0, 2, 1, 1, 1);
  // Longer than the 10 s a normal wave takes to send out its first unit, so silence here means
  // that nothing is coming.
  world.RunSeconds(15);
  EXPECT_FALSE(fresh->_evilPortal->gameObject().ActiveSelf()) << "no portal opens";
  EXPECT_TRUE(fresh->AllEnemiesAlive().empty());
  EXPECT_TRUE(fresh->Formation().armyMarchPlacesFirstBlock.empty());
}

TEST_F(WaveScenario, WarSendsTheFormationToTheWall) {
  spawner->MainCallWave();
  ASSERT_TRUE(RunUntil([&] { return AllGathered(6); }, 50));
  const double launch = world.Clock().time;
  spawner->LaunchAttack();
  // One frame before the earliest moment at which a unit may set off.
  world.RunSeconds(10 - kFrame);
  for (auto* u : Living()) EXPECT_EQ(u->GetOrderState(), NewOrcAI::OrderState::PREPARE_ATTACK) << "still screaming";
  // This ends one frame past 11.1 s, the latest start, so by now the whole spread of delays has
  // run out.
  world.RunSeconds(1.1 + 2 * kFrame);
  for (auto* u : Living()) {
    EXPECT_EQ(u->GetOrderState(), NewOrcAI::OrderState::ATTACK) << "every unit marches 10 to 11.1 s after the order";
    EXPECT_EQ(u->GetAttackState(), AS::kToWall);
  }
  ASSERT_TRUE(RunUntil([&] { return AllInState(AS::kUnderWall); }, 60)) << "all stand under the wall";
  // The counter goes up once per event, so six also means that no unit reported its arrival twice.
  EXPECT_EQ(reachedWall, 6);
  for (auto* u : Living()) {
    EXPECT_LE(engine::FlatDistance(u->transform().Position(), u->UnderWallPos()), 0.35f);
    EXPECT_GT(u->transform().Forward().z, 0.999f);
  }
  EXPECT_GT(world.Clock().time - launch, 11.0);
  // Before the wall they entered the archers' zone.
  auto* before = world.Instance<battle::BeforeWallArchersArea>();
  ASSERT_NE(before, nullptr);
  EXPECT_TRUE(before->battleActive);
  // Standing under the wall does not take the units out of the zone: all six are still listed.
  EXPECT_EQ(before->EnemiesBeforeWall().size(), 6u);
}

TEST_F(WaveScenario, UnitsSpawnedAfterTheLaunchTakeTheWarOrderAtOnce) {
  spawner->MainCallWave();
  world.RunSeconds(12.5);
  // Units leave at about 10, 11.9 and 13.7 s, so at 12.5 s two are out and four are still to come.
  // Both kinds are needed for this test.
  ASSERT_EQ(units.size(), 2u);
  spawner->LaunchAttack();
  // The count is part of the condition because the two early units could reach the wall before the
  // last ones have left the portal.
  ASSERT_TRUE(RunUntil([&] { return units.size() == 6 && AllInState(AS::kUnderWall); }, 80))
      << "late units march too instead of waiting in formation for ever";
  EXPECT_EQ(reachedWall, 6);
}

TEST_F(WaveScenario, DefendersInsideAreEngagedWithinTheLimitStruckByTheClipAndDie) {
  spawner->MainCallWave();
  ASSERT_TRUE(RunUntil([&] { return AllGathered(6); }, 50));
  spawner->LaunchAttack();
  ASSERT_TRUE(RunUntil([&] { return AllInState(AS::kUnderWall); }, 60));

  // The defenders appear only once the units stand under the wall, so the march is not disturbed
  // by targets.
  auto* left = StandingDefender("Left", {-1.2f, 0, 7}, 60);
  auto* right = StandingDefender("Right", {1.2f, 0, 7}, 60);
  Settle();
  // Health as last seen for each defender. A drop against this value is how observe notices a hit.
  std::map<battle::Defender*, float> hp{{left, 60.0f}, {right, 60.0f}};
  int checkedHits = 0;
  int maxEngaged = 0;
  // This must run after every step. A hit is dated by the frame in which it is noticed, and the
  // match below leaves only one frame of room.
  auto observe = [&] {
    for (auto* d : {left, right}) {
      maxEngaged = std::max(maxEngaged, d->CurFightingEnemies());
      if (d->GetCurHP() >= hp[d]) continue;
      // A hit lands 0.6 of the attack clip after its swing began.
      const double t = world.Clock().time;
      bool matched = false;
      for (auto& h : units) {
        if (!h) continue;
        // For a clip of 1 s the swing must have begun between 0.6 s and 0.6 s plus one frame ago.
        // Any unit's swing will do, as the defender does not say who struck.
        const double swingToHit = 0.6 * h->AttackAnimTime();
        for (const auto& fired : h->GetComponent<engine::Animator>()->FiredTriggers())
          if (fired.name == "IsAttack" && t - fired.time >= swingToHit - 1e-6 && t - fired.time <= swingToHit + kFrame + 1e-6)
            matched = true;
      }
      EXPECT_TRUE(matched) << "a hit at " << t << " without a swing 0.6 clip before";
      ++checkedHits;
      // Stored only after the check, so each drop is examined once. Two blows in the same frame
      // count as one.
      hp[d] = d->GetCurHP();
    }
  };
  // The broken gate sends one attacker in every second.
  for (int i = 0; i < 6; ++i) {
    // One call asks for one attacker, so six calls a second apart offer the defenders to the whole
    // wave.
    spawner->FindSomeoneInsideCastle();
    for (int f = 0; f < 60; ++f) {
      world.Step();
      observe();
    }
  }
  // The condition also does the observing, so hits go on being checked while the test waits for
  // both to fall.
  ASSERT_TRUE(RunUntil([&] {
    observe();
    return left->IsDead() && right->IsDead();
  }, 90)) << "both defenders fall";
  // The highest number seen on a single defender, not the two added together.
  EXPECT_LE(maxEngaged, 2) << "never more attackers than the limit";
  EXPECT_GE(maxEngaged, 1);
  EXPECT_GT(checkedHits, 4);
  EXPECT_GE(LogCount("target found"), 2);
  EXPECT_EQ(LogCount("Captain Die (Defender) 1"), 2);
  for (auto* d : {left, right}) EXPECT_EQ(d->GetCurHP(), 0);
  // With nobody left to fight and no princess they go on to the second walk line and stand.
  world.RunSeconds(15);
  for (auto* u : Living()) {
    // Units must let go of the dead defenders, not keep them as targets.
    EXPECT_FALSE(u->HasTarget());
    EXPECT_GT(u->transform().Position().z, 2.0f) << "inside the castle";
  }
  auto* inside = world.Instance<battle::InsideCasleEnemiesArea>();
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->EnemiesInsideCastle().size(), 6u);
  // Despite its name, GetDamage deals the damage. Living returns a list of its own, so units can
  // die while the loop runs over it.
  for (auto* u : Living()) u->Record()->GetDamage(1000);
  EXPECT_TRUE(inside->EnemiesInsideCastle().empty()) << "the dead leave the inside list";
  EXPECT_EQ(endings, std::vector<int>{1});
}

TEST_F(WaveScenario, EveryDeathLeavesEveryListAndTheLastEndsTheWaveOnce) {
  spawner->MainCallWave();
  ASSERT_TRUE(RunUntil([&] { return AllGathered(6); }, 50));
  spawner->LaunchAttack();
  ASSERT_TRUE(RunUntil([&] { return AllInState(AS::kUnderWall); }, 60));
  auto* before = world.Instance<battle::BeforeWallArchersArea>();
  // The bodies are tracked by their own handles, taken while the units are alive, to show at the
  // end that the objects themselves are gone.
  std::vector<engine::Handle<engine::GameObject>> bodies;
  for (auto& h : units) bodies.emplace_back(&h->gameObject());

  for (std::size_t i = 0; i < units.size(); ++i) {
    // The plain pointer stays usable for the checks right after the blow, because the body remains
    // through its death clip and fade.
    NewOrcAI* u = units[i].Get();
    battle::EnemyUnit* r = u->Record();
    r->GetDamage(1000);  // a defender's killing blow
    EXPECT_TRUE(r->IsDead());
    EXPECT_EQ(u->GetAttackState(), AS::kNone);
    // Counted down by hand: after the first death, with i at 0, five must be left, and after the
    // sixth none.
    EXPECT_EQ(spawner->AllEnemiesAlive().size(), units.size() - i - 1);
    // Only the dead unit's absence is checked, so it does not matter whether its place in the line
    // is emptied or removed.
    for (const auto& line : spawner->FirstBlock())
      for (const auto& h : line) EXPECT_NE(h.Get(), u) << "left its block";
    EXPECT_FALSE(before->Holds(r)) << "left the archers' zone";
    EXPECT_FALSE(u->Agent()->Enabled());
    // The wave must not end on the first five deaths, and on the sixth it must end within the blow
    // itself, before another frame runs.
    EXPECT_EQ(endings.size(), i + 1 == units.size() ? 1u : 0u) << "after death " << i;
    world.RunSeconds(0.5);
  }
  EXPECT_EQ(endings, std::vector<int>{1});
  // Six kills, and the victory's reward once the boss is home (at once without a boss to walk).
  EXPECT_EQ(xp.grants, (std::vector<float>{50, 50, 50, 50, 50, 50, 600}));
  EXPECT_EQ(world.Prefs().GetInt("GoblinsKilledNum", 0), 6);
  // The death clip, the fade and a tenth: the bodies are gone.
  world.RunSeconds(1.5 + 2 + 0.2);
  for (auto& b : bodies) EXPECT_FALSE(b);
  // Nothing ends it again.
  spawner->EndWave();
  EXPECT_EQ(endings.size(), 1u);
}

TEST_F(WaveScenario, NoVictoryWhileTheWarCannotBeWon) {
  spawner->MainCallWave();
  ASSERT_TRUE(RunUntil([&] { return AllGathered(6); }, 50));
  CanWinFlag() = false;
  for (auto& h : units) h->Record()->GetDamage(1000);
  EXPECT_TRUE(spawner->AllEnemiesAlive().empty());
  EXPECT_TRUE(endings.empty());
}

TEST_F(WaveScenario, AWaveWonEarlyStopsCallingUnitsOutOfThePortal) {
  spawner->MainCallWave();
  // The first unit comes 10 s after the call and the second about 1.87 s later, so the test can
  // act between the two.
  ASSERT_TRUE(RunUntil([&] { return units.size() == 1; }, 15));
  // Before the war a fall wins nothing, and the wave goes on coming out.
  units[0]->Record()->GetDamage(1000);
  EXPECT_TRUE(endings.empty());
  ASSERT_TRUE(RunUntil([&] { return units.size() == 2; }, 15));
  // A war that begins early and kills all that came out is won.
  spawner->LaunchAttack();
  units[1]->Record()->GetDamage(1000);
  EXPECT_EQ(endings, std::vector<int>{1});
  EXPECT_FALSE(spawner->IsSpawning());
  // The remaining four would have needed well under 10 s, so a count of still two shows that the
  // calling has stopped.
  world.RunSeconds(30);
  EXPECT_EQ(units.size(), 2u);
}

TEST_F(WaveScenario, TheSecondBlockMarchesWhenTheFirstIsWipedOutWithoutAnyJob) {
  saves->SaveWaveNumber(3);  // 6 goblins, then 2 orcs
  spawner->MainCallWave();
  ASSERT_TRUE(RunUntil([&] { return AllGathered(8); }, 50));
  spawner->LaunchAttack();
  // Built anew on each call, so it leaves out units that have died since and never holds on to old
  // pointers.
  auto orcs = [&] {
    std::vector<NewOrcAI*> out;
    for (auto* u : Living())
      if (u->IsInSecondBlock()) out.push_back(u);
    return out;
  };
  // Needed before the wait below, whose all_of would be true at once for an empty list.
  ASSERT_EQ(orcs().size(), 2u);
  ASSERT_TRUE(RunUntil([&] {
    auto o = orcs();
    // The state is the same on the way and on arrival, so being idle is what tells a waiting orc
    // from a walking one.
    return std::all_of(o.begin(), o.end(), [](NewOrcAI* u) { return u->GetAttackState() == AS::kToFirstPosition && u->IsOnIdle(); });
  }, 60)) << "the orcs wait at their first attack positions";
  for (auto* u : Living())
    if (!u->IsInSecondBlock()) u->Record()->GetDamage(1000);
  // The first block is gone but the orcs live, so the wave must go on: the end depends on all
  // enemies, not on one block.
  EXPECT_TRUE(spawner->FirstBlockIsGone());
  EXPECT_TRUE(endings.empty());
  // Only the orcs are alive now, so this waits for them alone. No further order is given; losing
  // the first block is what sends them on.
  ASSERT_TRUE(RunUntil([&] { return AllInState(AS::kUnderWall); }, 60)) << "the orcs march to the wall";
}

}  // namespace
