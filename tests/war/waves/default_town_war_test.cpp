// The war in the default town, headless: the world mode switch calls the
// day's wave into formation before the walls, war sends it to the gate,
// standing defenders inside are engaged and fall, and the last enemy's fall
// ends the wave once.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "battle/battle_zones.h"
#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "core/flow/mode_changer.h"
#include "core/partners.h"
#include "core/saves/saves_manager.h"
#include "engine/navigation/navigation.h"
#include "war/artillery/castle_catapult_ai.h"
#include "war/artillery/catapult_ai.h"
#include "war/artillery/ballista_arrow_new.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/waves/new_wave_spawner.h"
#include "town_war_fixture.h"

namespace {

using engine::Vec3;
using war::NewOrcAI;
using AS = NewOrcAI::AttackStates;

// Runs the war in the loaded town and notes when each unit spawns and which waves end, so a test
// can check both the timing and that an ending comes once.
class DefaultTownWar : public wartest::TownWar {
 protected:
  void SetUp() override {
    // A fatal failure inside LoadWarTown() returns only from that function. This wrapper ends the
    // set-up as well, before the spawner is used.
    ASSERT_NO_FATAL_FAILURE(LoadWarTown(false));
    ASSERT_NE(core::SavesManager::I(world), nullptr);
    spawned_ = spawner->unitSpawned.Subscribe([this](NewOrcAI& u) {
      // Times and units are pushed together, so times[i] belongs to units[i].
      times.push_back(world.Clock().time);
      units.emplace_back(&u);
    });
    ended_ = spawner->waveEnded.Subscribe([this](int n) { endings.push_back(n); });
  }
  // False when nobody is alive: std::all_of is true for an empty range, so a wave not yet spawned
  // or already dead would otherwise pass.
  bool All(const std::function<bool(NewOrcAI*)>& test) {
    auto l = Living();
    return !l.empty() && std::all_of(l.begin(), l.end(), test);
  }

  std::vector<double> times;
  std::vector<int> endings;

 private:
  engine::Subscription spawned_, ended_;
};

TEST_F(DefaultTownWar, PreparationGathersTheWaveWarSendsItInAndTheLastFallEndsIt) {
  // Mode 0 comes first, so the step to 1 is a real change whatever mode the town loaded in.
  switcher->SetMode(0);
  const double called = world.Clock().time;
  switcher->SetMode(1);  // preparation calls the day's wave
  EXPECT_EQ(spawner->GetWaveNumber(), 1);
  EXPECT_EQ(spawner->Counts().goblins, 6);
  auto* portal = &spawner->_evilPortal->gameObject();
  EXPECT_TRUE(portal->GetComponent<engine::Renderer>()->Visible()) << "the portal shows";
  EXPECT_LT(portal->transform.Position().z, -40.0f) << "behind the army's first line";

  ASSERT_TRUE(RunUntil([&] {
    // Without the count, All() would already hold when the first goblin stands in place and the
    // others are still to come.
    return units.size() == 6 &&
           All([](NewOrcAI* u) { return u->GetOrderState() == NewOrcAI::OrderState::STAND_WAIT_GATHER_WAVE; });
  }, 60)) << "the wave stands in formation";
  // The first goblin appears 10 s after the call, give or take the frame in which it is noticed.
  EXPECT_NEAR(times[0] - called, 10, 1.0 / 60 + 1e-6);
  for (auto* u : Living()) {
    EXPECT_LE(engine::FlatDistance(u->transform().Position(), u->GatherPlace()->position), 0.35f);
    EXPECT_GT(u->transform().Forward().z, 0.999f);
    EXPECT_LT(u->transform().Position().z, -38.0f) << "out on the field";
  }

  switcher->SetMode(2);  // war: the attack
  // No one is sent inside yet: the whole wave stops at the wall first, which gives a known
  // starting point for the fight.
  ASSERT_TRUE(RunUntil([&] { return All([](NewOrcAI* u) { return u->GetAttackState() == AS::kUnderWall; }); }, 90))
      << "all stand under the wall";
  auto* before = world.Instance<battle::BeforeWallArchersArea>();
  ASSERT_NE(before, nullptr);
  EXPECT_TRUE(before->battleActive);

  // Three standing defenders just inside the gate, across the path in; the broken gate sends one attacker in a second.
  std::vector<battle::Defender*> defenders;
  for (float x : {-1.0f, 0.0f, 1.0f}) {
    auto* d = MakeDefender("Guard" + std::to_string(int(x)), {x, 0, 7});
    d->_maxHP = 40;
    defenders.push_back(d);
  }
  Settle();
  // The highest number of enemies on one defender in any sampled frame. The count can fall again
  // as fighters die, so a look at the end would miss the peak.
  int maxEngaged = 0;
  auto watch = [&] {
    for (auto* d : defenders) maxEngaged = std::max(maxEngaged, d->CurFightingEnemies());
  };
  // The calls are made by hand, one for each of the six goblins and 60 steps apart, with the peak
  // sampled after each step.
  for (int i = 0; i < 6; ++i) {
    spawner->FindSomeoneInsideCastle();
    for (int f = 0; f < 60; ++f) {
      world.Step();
      watch();
    }
  }
  ASSERT_TRUE(RunUntil([&] {
    // Sampling goes on inside the wait, or a crowd that forms only in this part of the fight would
    // be missed.
    watch();
    return std::all_of(defenders.begin(), defenders.end(), [](battle::Defender* d) { return d->IsDead(); });
  }, 120)) << "the defenders fall";
  // The upper bound is the rule that at most two enemies engage a defender at once. The lower one
  // shows that a fight took place at all.
  EXPECT_LE(maxEngaged, 2);
  EXPECT_GE(maxEngaged, 1);

  // The defenders strike back: every enemy falls, and the last one ends the wave once.
  auto* inside = world.Instance<battle::InsideCasleEnemiesArea>();
  ASSERT_NE(inside, nullptr);
  EXPECT_FALSE(inside->EnemiesInsideCastle().empty());
  // Living() is evaluated once, before the first blow, so the loop does not walk a list that
  // shrinks as units fall.
  for (auto* u : Living()) {
    // Checked before every blow, the last included, so the wave must still be running while one
    // enemy stands.
    EXPECT_TRUE(endings.empty());
    u->Record()->GetDamage(1000);
  }
  // Comparing the whole list checks both the wave's number and that it was reported a single time.
  EXPECT_EQ(endings, std::vector<int>{1});
  EXPECT_TRUE(spawner->AllEnemiesAlive().empty());
  // The fallen must also be off the lists of both areas, inside the castle and before the wall.
  EXPECT_TRUE(inside->EnemiesInsideCastle().empty());
  EXPECT_TRUE(before->EnemiesBeforeWall().empty());
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(DefaultTownWar, TheHeroCarriesARecordTheEnemiesCanEngage) {
  battle::Defender* hero = nullptr;
  for (auto* d : world.FindObjectsOfType<battle::Defender>())
    if (d->GetKind() == battle::Defender::Kind::MAIN_HERO) hero = d;
  ASSERT_NE(hero, nullptr);
  // Needed before Child(0) below, which asks for the first child.
  ASSERT_GT(hero->gameObject().ChildCount(), 0u);
  auto* body = hero->gameObject().Child(0);
  // The tag sits on the child while the Defender component is on the parent, so the scan has to
  // get from the one to the other.
  EXPECT_EQ(body->Tag(), "Defender");
  // Placed 0.7 beside the hero, close enough for the scan to reach him without the goblin walking.
  auto* goblin = world.Instantiate("Goblin1", hero->transform().Position() + Vec3(0.7f, 0, 0))->GetComponent<NewOrcAI>();
  Settle();
  // Scan first, then choice: both steps are called directly, so the result does not wait on the
  // goblin's own timing.
  goblin->FindNearbyEnemies();
  EXPECT_EQ(goblin->GetNearbyDefenders(), 1) << "the goblin's scan sees the hero";
  goblin->FindClosestTarget();
  EXPECT_EQ(goblin->Record()->CurrentTarget(), hero);
  // The link holds from both ends: the goblin has its target, and the hero counts the goblin among
  // those fighting him.
  EXPECT_EQ(hero->CurFightingEnemies(), 1);
}

}  // namespace

namespace {

/// The defence line's post as the pieces find it: its place is the target of their force.
struct DefenceLinePost : engine::Component, core::IPostManager {
  // The two methods below do nothing, because just the object's place in the world matters to the
  // pieces.
  core::UnitLocation Post() const override { return core::UnitLocation::Castle; }
  void SetArmyMode(int) override {}
  void RefreshPositions() override {}
};

TEST_F(DefaultTownWar, TheArtilleryOfBothSidesShootsAcrossTheWall) {
  engine::GameObject* line = world.Find("DefenceLine");
  ASSERT_NE(line, nullptr);
  // Added only if the town has no post manager yet, so there are never two to choose between.
  if (!world.FindObjectOfType<core::IPostManager>()) line->AddComponent<DefenceLinePost>();
  spawner->SpawnOrcsWave(3, 0, 0, 1, 0, 0, 1);
  auto pieces = [&] {
    std::vector<war::CatapultAI*> out;
    // The handle is tested first, as a destroyed piece may still be listed. A piece still driving
    // up is left out.
    for (auto& h : spawner->CatapultsAndBallistas())
      if (h && h->GetOrderState() == war::CatapultAI::OrderState::STAND_WAIT_GATHER_WAVE) out.push_back(h.Get());
    return out;
  };
  ASSERT_TRUE(RunUntil([&] { return pieces().size() == 2; }, 120)) << "a ballista and a catapult before the castle";
  const auto castle = world.FindObjectsOfType<war::CastleCatapultAI>();
  // The split between the two sides' projectiles below rests on there being exactly one castle
  // catapult.
  ASSERT_EQ(castle.size(), 1u);
  spawner->LaunchAttack();
  // Where each side's projectiles come down.
  std::vector<Vec3> enemyHits, castleHits;
  // Filled before the next step, while pieces() still finds both enemy pieces in their waiting
  // state.
  std::vector<war::BallistaArrowNew*> watched;
  for (auto* p : pieces())
    for (auto& e : p->_loadedStones) watched.push_back(e->GetComponent<war::BallistaArrowNew>());
  for (auto* c : castle)
    for (auto& e : c->_loadedStones) watched.push_back(e->GetComponent<war::BallistaArrowNew>());
  std::vector<bool> wasFlying(watched.size(), false);
  // Enemy projectiles were added first and the castle's last, so all indices below this number
  // belong to the enemy.
  const std::size_t enemyCount = watched.size() - castle[0]->_loadedStones.size();
  const double end = world.Clock().time + 40;
  while (world.Clock().time < end) {
    world.Step();
    for (std::size_t i = 0; i < watched.size(); ++i) {
      const bool flying = watched[i]->IsFlying();
      // A landing is the change from flying to not flying between two frames, and the position is
      // read in that frame. A projectile that flies again is counted again.
      if (wasFlying[i] && !flying) (i < enemyCount ? enemyHits : castleHits).push_back(watched[i]->transform().Position());
      wasFlying[i] = flying;
    }
  }
  // At least two hits a side, which also keeps the division by the number of hits below from being
  // one by zero.
  ASSERT_GE(enemyHits.size(), 2u);
  ASSERT_GE(castleHits.size(), 2u);
  for (const Vec3& p : castleHits) EXPECT_LT(p.z, -4) << "out on the field, over the parapet";
  // Aimed at the defence line before the gate; a shot's speed varies by a fifth either way.
  double sum = 0;
  for (const Vec3& p : enemyHits) {
    EXPECT_GT(p.z, -32);
    EXPECT_LT(p.z, 20) << "not deep into the town";
    sum += p.z;
  }
  // Single shots may scatter from -32 to 20, but their mean must lie between -22 and 2, which
  // shows where they were aimed.
  EXPECT_NEAR(sum / double(enemyHits.size()), -10, 12);
}

}  // namespace
