// Foot soldiers given work in the middle of other work. In the default town,
// headless through the world mode switch: a job handed out before the march
// begins is not undone by the march, and followers of the princess take her
// new place when she walks away instead of pressing on to the old one. On the
// siege field: a ladder or tower job handed out during the war cries is
// carried out.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "core/flow/mode_changer.h"
#include "core/partners.h"
#include "defence/heroes/new_captain_ai.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation.h"
#include "war/artillery/castle_catapult_ai.h"
#include "siege_fixtures.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/siege/new_siege_tower_ai.h"
#include "war/siege/orc_laddar_ai.h"
#include "war/waves/new_wave_spawner.h"
#include "town_war_fixture.h"

namespace {

using engine::Vec3;
using war::NewOrcAI;
using AS = NewOrcAI::AttackStates;
using SS = NewOrcAI::SiegeStates;

class FootSoldierJobs : public wartest::TownWar {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadWarTown(true));
    spawned_ = spawner->unitSpawned.Subscribe([this](NewOrcAI& u) { units.emplace_back(&u); });
  }
  /// Preparation calls the day's wave (six goblins); war begins once it stands in formation.
  void CallAndStartTheWar() {
    switcher->SetMode(0);
    switcher->SetMode(1);
    ASSERT_TRUE(RunUntil([&] {
      auto l = Living();
      return l.size() == 6 && std::all_of(l.begin(), l.end(), [](NewOrcAI* u) {
               return u->GetOrderState() == NewOrcAI::OrderState::STAND_WAIT_GATHER_WAVE;
             });
    }, 60));
    switcher->SetMode(2);
    world.RunFrames(2);
  }
  battle::Defender* Princess() {
    for (auto* d : world.FindObjectsOfType<battle::Defender>())
      if (d->GetKind() == battle::Defender::Kind::PRINCESS && !d->gameObject().Destroyed()) return d;
    return nullptr;
  }
  void Place(battle::Defender* d, Vec3 at) { d->gameObject().transform.SetPosition(at); }

 private:
  engine::Subscription spawned_;
};

TEST_F(FootSoldierJobs, AJobHandedOutBeforeTheMarchBeginsIsNotUndoneByIt) {
  // During the war-start cries (about 10 s) the dispatcher may already take a
  // unit; when the cries end the unit must keep its job, not walk back under the
  // wall, out of every list a later job is taken from.
  struct Case {
    const char* job;
    std::vector<int> allowed;  ///< Attack states the unit may be seen in afterwards.
  };
  const Case cases[] = {
      {"gate", {AS::kToGateBreakPlace}},
      {"inside", {AS::kThroughGate, AS::kToWalkLine2, AS::kTowardsPrincess, AS::kChasing, AS::kStriking}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    units.clear();
    CallAndStartTheWar();
    const auto before = Living();
    ASSERT_EQ(before.size(), 6u);
    if (std::string(c.job) == "gate")
      spawner->FindSomeoneBreakGate();
    else
      spawner->FindSomeoneInsideCastle();
    NewOrcAI* taken = nullptr;
    for (auto* u : before)
      if (u->GetAttackState() != AS::kNone) taken = u;
    ASSERT_NE(taken, nullptr) << "the dispatcher took one of the wave";
    engine::Handle<NewOrcAI> h(taken);
    std::vector<int> seen;
    const double end = world.Clock().time + 16;  // past the cries and the march's start
    while (world.Clock().time < end && h && !h->Record()->IsDead()) {
      world.Step();
      if (h && h->Record()->IsDead()) break;  // shot on the way: a death is no job undone
      if (h && (seen.empty() || seen.back() != h->GetAttackState())) seen.push_back(h->GetAttackState());
    }
    for (int s : seen)
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), s), c.allowed.end()) << "attack state " << s;
    if (std::string(c.job) == "gate" && h) {
      EXPECT_TRUE(h->IsGateBreaker());
    }
    // The next case starts from a field without this wave.
    for (auto* u : Living()) world.Destroy(&u->gameObject());
    world.RunFrames(2);
  }
}

TEST_F(FootSoldierJobs, FollowersOfThePrincessTakeHerNewPlaceWhenSheWalksAway) {
  // Nobody else fights: the captain and the wall's catapults are taken away and
  // the princess stands where she is put.
  for (auto* d : world.FindObjectsOfType<battle::Defender>())
    if (d->GetKind() == battle::Defender::Kind::CAPTAIN) world.Destroy(&d->gameObject());
  for (auto* c : world.FindObjectsOfType<war::CastleCatapultAI>()) world.Destroy(&c->gameObject());
  battle::Defender* princess = Princess();
  ASSERT_NE(princess, nullptr);
  princess->gameObject().GetComponent<defence::HeroUnitAI>()->SetEnabled(false);
  CallAndStartTheWar();
  // She stands still deep inside, wherever the war sent her.
  princess->gameObject().GetComponent<engine::NavAgent>()->SetEnabled(false);
  const Vec3 far(0, 0, 60), near(0, 0, 20);
  Place(princess, far);
  auto l = Living();
  ASSERT_EQ(l.size(), 6u);
  std::vector<engine::Handle<NewOrcAI>> followers{engine::Handle<NewOrcAI>(l[0]), engine::Handle<NewOrcAI>(l[1])};
  for (std::size_t i = 2; i < l.size(); ++i) l[i]->Record()->GetDamage(1000);
  for (auto& f : followers) f->GoInsideCastle();
  auto aimsAt = [](NewOrcAI* u, Vec3 p) {
    return (u->GetAttackState() == AS::kToWalkLine2 || u->GetAttackState() == AS::kTowardsPrincess) &&
           engine::FlatDistance(u->Agent()->Destination(), p) < 1.5f;
  };
  ASSERT_TRUE(RunUntil([&] { return followers[0] && followers[1] && aimsAt(followers[0].Get(), far) && aimsAt(followers[1].Get(), far); }, 90))
      << "both walk in and follow her";
  ASSERT_GT(engine::FlatDistance(followers[0]->transform().Position(), far), 5.0f);

  Place(princess, near);
  EXPECT_TRUE(RunUntil([&] { return aimsAt(followers[0].Get(), near) && aimsAt(followers[1].Get(), near); }, 1.2))
      << "within a scan of her leaving";
  EXPECT_TRUE(RunUntil([&] { return princess->CurFightingEnemies() == 2; }, 30)) << "both reach her and engage";
}

enum class SiegeJob { Ladder, Tower };

class SiegeJobsDuringTheCries : public wartest::SiegeField, public ::testing::WithParamInterface<SiegeJob> {};

TEST_P(SiegeJobsDuringTheCries, AreCarriedOut) {
  // The dispatcher may send a unit to a ladder or a tower while the wave still
  // screams; the job ends the cries, and the unit must then go through with it
  // rather than stand at the foot of the ladder or before the ramp for good.
  const bool ladderJob = GetParam() == SiegeJob::Ladder;
  Gather(4, 0, 0, 0, ladderJob ? 0 : 1);
  war::NewSiegeTowerAI* tower = nullptr;
  if (!ladderJob) {
    ASSERT_TRUE(RunUntil([&] {
      const auto& towers = spawner->SiegeTowers();
      return towers.size() == 1 && towers[0] &&
             towers[0]->GetOrderState() == war::NewSiegeTowerAI::OrderState::STAND_WAIT_GATHER_WAVE;
    }, 60));
    tower = spawner->SiegeTowers()[0].Get();
  }
  spawner->LaunchAttack();
  world.RunSeconds(6);
  for (auto* u : wartest::Living(units)) ASSERT_EQ(u->GetOrderState(), NewOrcAI::OrderState::PREPARE_ATTACK) << "still crying";

  NewOrcAI* taken = nullptr;
  if (ladderJob) {
    // A ladder set against the wall where a first-row carrier would set it.
    auto* ladder = world.Instantiate("SiegeLadder", Vec3(4, 0, -3.5f + 0.6f))->GetComponent<war::OrcLaddarAI>();
    ASSERT_NE(ladder, nullptr);
    ladder->PlaceToWall(1, false);
    ladder->transform().SetPosition(ladder->transform().Position() + Vec3(0, -0.2f, 0.58f));
    spawner->FindSomeoneToLadder(ladder);
    auto going = InState(AS::kToLadder);
    ASSERT_EQ(going.size(), 1u);
    taken = going[0];
  } else {
    spawner->FindSomeoneToSiegeTower(tower);
    auto going = InState(AS::kToSiegeTower);
    ASSERT_EQ(going.size(), 1u);
    taken = going[0];
  }
  engine::Handle<NewOrcAI> h(taken);
  EXPECT_TRUE(RunUntil([&] {
    return h && (ladderJob ? h->GetAttackState() == AS::kClimbing : h->GetAttackState() == SS::kIntoTower);
  }, 30)) << (ladderJob ? "it climbs the ladder" : "it walks up into the tower");
}

INSTANTIATE_TEST_SUITE_P(Jobs, SiegeJobsDuringTheCries, ::testing::Values(SiegeJob::Ladder, SiegeJob::Tower),
                         [](const ::testing::TestParamInfo<SiegeJob>& i) {
                           return std::string(i.param == SiegeJob::Ladder ? "Ladder" : "Tower");
                         });

}  // namespace
