// The enemy's half of the engagement protocol: attackers, damage, the kill
// and the death notice.

#include <gtest/gtest.h>

#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "war_fixtures.h"

namespace {

using wartest::WarWorld;

// Puts one enemy unit and three defenders into a test world and takes them through engagement,
// damage and death. Results are read from the enemy itself, from its counter label, from the
// experience grants collected in xp and from the kill counts in the preferences. The fixture makes
// the units, then calls Settle() so that health is filled from _maxHP before a test strikes. Tests
// that add more units call Settle() again, since a new unit has no health before its first frame.
class EnemyUnitTest : public WarWorld {
 protected:
  void SetUp() override {
    enemy = MakeEnemy("Goblin");
    // Set before Settle(), because health is filled from this value on the first frame; a later
    // change would leave the old health.
    enemy->_maxHP = 30;
    label = world.CreateObject("Label", &enemy->gameObject())->AddComponent<engine::Text3D>();
    enemy->_nearbyEnemiesNum = engine::Handle<engine::Text3D>(label);
    a = MakeDefender("A");
    b = MakeDefender("B");
    c = MakeDefender("C");
    Settle();
  }
  battle::EnemyUnit* enemy = nullptr;
  engine::Text3D* label = nullptr;
  battle::Defender *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(EnemyUnitTest, TwoDefendersEngageAndAThirdWaitsUntilOneLeaves) {
  ASSERT_FLOAT_EQ(enemy->GetCurHP(), 30) << "health is filled on the first frame";
  EXPECT_TRUE(enemy->AvailableToAttack());
  enemy->AddEnemy(a);
  enemy->AddEnemy(a);  // the same defender counts once
  EXPECT_EQ(enemy->CurFightingEnemies(), 1);
  enemy->AddEnemy(b);
  EXPECT_EQ(label->Text(), "2");
  // The default limit is two, so A and B together fill it.
  EXPECT_FALSE(enemy->AvailableToAttack());
  enemy->RemoveEnemy(c);  // not engaged: nothing changes
  EXPECT_EQ(enemy->CurFightingEnemies(), 2);
  enemy->RemoveEnemy(a);
  EXPECT_TRUE(enemy->AvailableToAttack());
  EXPECT_EQ(label->Text(), "1");
  ASSERT_EQ(enemy->CurrentEnemies().size(), 1u);
  EXPECT_EQ(enemy->CurrentEnemies()[0].Get(), b);
}

TEST_F(EnemyUnitTest, ATemplateLimitOfOneAdmitsOne) {
  // The limit is lowered after Settle(), so it has to be read when AvailableToAttack() is asked
  // and not remembered from the first frame.
  enemy->_enemiesFightingLimit = 1;
  enemy->AddEnemy(a);
  EXPECT_FALSE(enemy->AvailableToAttack());
}

// One blow against a fresh enemy: last is the answer expected from LastHit() before the blow, dies
// and left are the state after it. An overkill of 99 on 30 health leaves 0, not -69.
struct HitCase {
  const char* name;
  float hp, damage;
  bool last, dies;
  float left;
};

TEST_F(EnemyUnitTest, HitsAndLastHits) {
  const HitCase cases[] = {
      {"a hit that leaves health", 30, 12.5f, false, false, 17.5f},
      {"a hit that leaves exactly 0 kills", 30, 30, true, true, 0},
      {"an overkill kills", 30, 99, true, true, 0},
      {"a negative hit does not heal", 30, -10, false, false, 30},
      {"a hit of 0 does not kill", 30, 0, false, false, 30},
  };
  for (const auto& hc : cases) {
    // A new enemy for each case, so damage from one row does not carry over to the next.
    auto* e = MakeEnemy(std::string("E") + hc.name);
    e->_maxHP = hc.hp;
    Settle();
    // The grants are shared by the whole world, so those of the previous row must go first.
    xp.grants.clear();
    // Asked before GetDamage(), because a dead enemy answers false even to a deadly blow.
    EXPECT_EQ(e->LastHit(hc.damage), hc.last) << hc.name;
    e->GetDamage(hc.damage);
    EXPECT_EQ(e->IsDead(), hc.dies) << hc.name;
    EXPECT_FLOAT_EQ(e->GetCurHP(), hc.left) << hc.name;
    EXPECT_EQ(xp.grants, hc.dies ? std::vector<float>{50} : std::vector<float>{}) << hc.name;
  }
}

TEST_F(EnemyUnitTest, ADeadEnemyTakesNothingAndGrantsNothing) {
  enemy->GetDamage(30);
  ASSERT_TRUE(enemy->IsDead());
  EXPECT_EQ(label->Text(), "Dead");
  EXPECT_FALSE(enemy->LastHit(5)) << "a dead record is no last hit";
  enemy->GetDamage(5);
  // Called by hand after the kill: the death has already been counted, so the goblin count below
  // stays at 1.
  enemy->DyingProcess();
  EXPECT_EQ(xp.grants, std::vector<float>{50}) << "one kill, one grant, whatever strikes it";
  EXPECT_EQ(world.Prefs().GetInt("GoblinsKilledNum", 0), 1);
  EXPECT_EQ(world.Prefs().GetInt("OrcsKilledNum", 0), 0);
}

TEST_F(EnemyUnitTest, TheLastResortDeathMarksTheRecordDeadSoItIsCountedOnce) {
  // The kind selects the key of the kill count, so it has to be set before the death.
  enemy->_kind = battle::EnemyUnit::Kind::ORC;
  enemy->DyingProcess();  // the AI's last resort: no kill, so no experience
  EXPECT_TRUE(enemy->IsDead());
  EXPECT_FLOAT_EQ(enemy->GetCurHP(), 0);
  EXPECT_FALSE(enemy->LastHit(100));
  enemy->GetDamage(100);
  enemy->DyingProcess();
  EXPECT_TRUE(xp.grants.empty());
  EXPECT_EQ(world.Prefs().GetInt("OrcsKilledNum", 0), 1);
}

TEST_F(EnemyUnitTest, GrantXPGivesTheUnitsOwnValue) {
  // A value other than the usual 50 shows that the grant is read from the unit.
  enemy->_xpValue = 7;
  enemy->GrantXP();
  EXPECT_EQ(xp.grants, std::vector<float>{7});
}

TEST_F(EnemyUnitTest, TheDeathNoticeReleasesDefendersThatTargetedIt) {
  // A targets the enemy and is engaged by it; B is engaged by it but targets C.
  for (auto* d : {a, b}) {
    // The engagement is held on both sides, and each side has to be told separately.
    enemy->AddEnemy(d);
    d->AddEnemy(enemy);
  }
  a->SetCurrentTarget(enemy);
  // B is engaged like A but does not target this enemy, so the notice leaves its count at 1.
  b->SetCurrentTarget(nullptr);
  enemy->GetDamage(100);
  EXPECT_EQ(a->CurFightingEnemies(), 0) << "A no longer counts the dead enemy";
  EXPECT_EQ(a->CurrentTarget(), enemy) << "A's own target stays until its AI notices";
  EXPECT_EQ(b->CurFightingEnemies(), 1) << "B's target was someone else";
}

TEST_F(EnemyUnitTest, RemoveEmptyEnemiesDropsStaleEntriesInARow) {
  auto* other = MakeEnemy("Other");
  auto* turned = MakeDefender("Turned");
  // Room for all four defenders at once; the default limit of two would be full after A and B.
  enemy->_enemiesFightingLimit = 4;
  Settle();
  for (auto* d : {a, b, c, turned}) {
    enemy->AddEnemy(d);
    d->SetCurrentTarget(enemy);
  }
  b->SetCurrentTarget(nullptr);  // attacks nobody now
  world.Destroy(&c->gameObject());
  turned->SetCurrentTarget(other);  // attacks another enemy, without RemoveEnemy here
  // Lets the destruction of C take effect before the sweep. B, C and Turned now stand next to each
  // other in the list, so a loop that steps past the entry after a removed one would leave one
  // behind.
  Settle();
  enemy->RemoveEmptyEnemies();
  ASSERT_EQ(enemy->CurrentEnemies().size(), 1u);
  EXPECT_EQ(enemy->CurrentEnemies()[0].Get(), a);
  EXPECT_EQ(enemy->CurFightingEnemies(), 1);
  EXPECT_EQ(label->Text(), "1");
  // A still targets the enemy, so its death alone is the reason to drop it.
  a->GetDamage(1000);
  enemy->RemoveEmptyEnemies();
  EXPECT_EQ(enemy->CurFightingEnemies(), 0) << "a dead defender is dropped too";
}

TEST_F(EnemyUnitTest, HealthBarFollowsHealth) {
  auto* fill = world.CreateObject("Fill", &enemy->gameObject());
  enemy->_hpFill = engine::Handle<engine::GameObject>(fill);
  // 30 - 7.5 leaves 22.5, and 22.5 / 30 is the 0.75 expected as the width; the height stays at 1.
  enemy->GetDamage(7.5f);
  enemy->UpdateHP();
  EXPECT_FLOAT_EQ(fill->transform.LocalScale().x, 0.75f);
  EXPECT_FLOAT_EQ(fill->transform.LocalScale().y, 1);
}

}  // namespace
