// The defender's half of the engagement protocol: damage and armour, the
// dying process and its hand-over, boosts, heals and the hero's scanner.

#include <gtest/gtest.h>

#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "defence/char_attack_controller.h"
#include "engine/binding/context.h"
#include "war_fixtures.h"

namespace {

using battle::Defender;
using battle::DefenderUnitAI;
using wartest::WarWorld;

/// Stands in for a unit's AI: records the hand-over.
class StubAI : public engine::Component, public DefenderUnitAI {
 public:
  Role role = Role::Swordsman;
  engine::Handle<engine::Collider> body;
  int died = 0;
  int flinched = 0;
  Role DefenderRole() const override { return role; }
  // Counted, not flagged, so that a second hand-over of the same death would show.
  void DefenderDied(Defender&) override { ++died; }
  engine::Collider* DefenderBodyCollider() override { return body.Get(); }
  void DefenderFlinch() override { ++flinched; }
};

// Armour of a fixed percentage, found on the same object as the defender's record.
class Armour : public engine::Component, public battle::IDefenderArmour {
 public:
  int value = 0;
  int GetDefenceValue() const override { return value; }
};

class DefenderTest : public WarWorld {
 protected:
  // Sets the health and kind on a record that has not settled yet. Callers change any further
  // fields and add components first, then call Settle before the first hit.
  Defender* Unit(const std::string& name, int hp, Defender::Kind kind = Defender::Kind::SOLDIER) {
    auto* d = MakeDefender(name);
    d->_maxHP = hp;
    d->_kind = kind;
    return d;
  }
  // The body is the collider on the unit's first child, the one the tests look at to see whether a
  // death switched it off.
  StubAI* GiveAI(Defender* d, DefenderUnitAI::Role role) {
    auto* ai = d->gameObject().AddComponent<StubAI>();
    ai->role = role;
    ai->body = engine::Handle<engine::Collider>(d->gameObject().Child(0)->GetComponent<engine::Collider>());
    return ai;
  }
};

TEST_F(DefenderTest, ExactlyZeroKillsAndAHitOfZeroNeverDoes) {
  auto* d = Unit("Soldier", 20);
  Settle();
  // LastHit only asks: 19 of 20 would leave 1, 20 would leave nothing. The health stays at 20, as
  // the 15 after a hit of 5 shows.
  EXPECT_FALSE(d->LastHit(19));
  EXPECT_TRUE(d->LastHit(20));
  d->GetDamage(0);
  EXPECT_FALSE(d->IsDead());
  d->GetDamage(5);
  EXPECT_FLOAT_EQ(d->GetCurHP(), 15);
  d->GetDamage(15);
  EXPECT_TRUE(d->IsDead());
  EXPECT_FLOAT_EQ(d->GetCurHP(), 0);
  EXPECT_TRUE(d->LastHit(0)) << "a dead record at 0 health is a last hit for any damage";
  // A hit on a dead record leaves the health at 0, not below.
  d->GetDamage(5);
  EXPECT_FLOAT_EQ(d->GetCurHP(), 0);
}

struct ArmourCase {
  int defence;
  int damage;
  float left;  // of 100
};

TEST_F(DefenderTest, TheHerosArmourLowersEveryHitAndNeverHeals) {
  const ArmourCase cases[] = {
      {0, 10, 90}, {40, 10, 94}, {33, 10, 93.3f}, {100, 10, 100}, {150, 10, 100},
  };
  for (const auto& c : cases) {
    auto* hero = Unit("Hero" + std::to_string(c.defence), 100, Defender::Kind::MAIN_HERO);
    hero->gameObject().AddComponent<Armour>()->value = c.defence;
    Settle();
    // Forgets whatever was reported before, so that the single level counted below belongs to this
    // hit.
    health.levels.clear();
    hero->GetDamage(c.damage);
    EXPECT_NEAR(hero->GetCurHP(), c.left, 1e-4) << "defence " << c.defence;
    ASSERT_EQ(health.levels.size(), 1u) << "defence " << c.defence;
    EXPECT_NEAR(health.levels[0], c.left / 100, 1e-6) << "the HUD shows the hero's health";
  }
  // Armour counts only for the hero.
  auto* soldier = Unit("Armoured", 100);
  // Were it counted, armour of 50 would halve the hit and leave 95 instead of 90.
  soldier->gameObject().AddComponent<Armour>()->value = 50;
  Settle();
  soldier->GetDamage(10);
  EXPECT_FLOAT_EQ(soldier->GetCurHP(), 90);
}

TEST_F(DefenderTest, EngagementCountsEachEnemyOnceUpToTheLimit) {
  auto* d = Unit("Soldier", 50);
  auto* e1 = MakeEnemy("E1");
  auto* e2 = MakeEnemy("E2");
  auto* e3 = MakeEnemy("E3");
  Settle();
  d->AddEnemy(e1);
  // The same enemy again changes nothing. The second distinct one then fills the soldier's limit,
  // here left at its default.
  d->AddEnemy(e1);
  EXPECT_EQ(d->CurFightingEnemies(), 1);
  d->AddEnemy(e2);
  EXPECT_FALSE(d->AvailableToAttack());
  // This enemy was never engaged, so its removal must not free a place.
  d->RemoveEnemy(e3);
  EXPECT_EQ(d->CurFightingEnemies(), 2);
  d->RemoveEnemy(e1);
  EXPECT_TRUE(d->AvailableToAttack());
  d->SetCurrentTarget(e2);
  d->LoseCurrentTarget(e3);  // not its target: nothing
  EXPECT_EQ(d->CurFightingEnemies(), 1);
  // Only the enemy that is the current target gives its place back this way; the count drops from
  // 1 to 0 while the target pointer stays.
  d->LoseCurrentTarget(e2);
  EXPECT_EQ(d->CurFightingEnemies(), 0);
  EXPECT_EQ(d->CurrentTarget(), e2) << "the target stays until the AI notices";
  d->AddEnemy(e3);
  // Unlike losing the target, this clears the count, the target and the list together.
  d->ClearCurrentEnemies();
  EXPECT_EQ(d->CurFightingEnemies(), 0);
  EXPECT_EQ(d->CurrentTarget(), nullptr);
  EXPECT_TRUE(d->CurrentEnemies().empty());
}

/// The HUD, whose whole view a bound flag shows.
class Hud : public engine::BindingContext {
 public:
  // Carries the name of the real HUD's context, so that the defeat's switch-off reaches this flag.
  // It starts true because the test watches for it to become false.
  explicit Hud(engine::World& w) : BindingContext(w, "MainUIContext") { IsEnabled.Set(true); }
  engine::Bound<bool> IsEnabled{*this, "IsEnabled"};
};

TEST_F(DefenderTest, ThePrincessFallClearsCanWinAtOnceAndTwoSecondsLaterSwitchesTheHudOffForTheDefeat) {
  Hud hud(world);
  auto* princess = Unit("Princess", 10, Defender::Kind::PRINCESS);
  auto* ai = GiveAI(princess, DefenderUnitAI::Role::Princess);
  Settle();
  const double fell = world.Clock().time;
  princess->GetDamage(10);
  EXPECT_FALSE(CanWinFlag());
  EXPECT_EQ(ai->died, 1);
  EXPECT_FALSE(ai->body->Enabled()) << "a melee unit's body goes off at its death notice";
  // 1.9 and then 0.2 more seconds put the checks on either side of the two-second delay.
  world.RunSeconds(1.9);
  EXPECT_TRUE(defeat.opened.empty());
  EXPECT_TRUE(hud.IsEnabled.Get()) << "the HUD stays until the defeat";
  world.RunSeconds(0.2);
  ASSERT_EQ(defeat.opened.size(), 1u);
  // Each opening is kept as a pair: the game time first, then the number the defeat window was
  // opened with.
  EXPECT_EQ(defeat.opened[0].second, 2);
  EXPECT_NEAR(defeat.opened[0].first - fell, 2.0, 1.0 / 60 + 1e-6);
  EXPECT_FALSE(hud.IsEnabled.Get()) << "the defeat window stands alone";
  // The log line says Captain whichever kind falls; the archer's death below writes it too.
  EXPECT_EQ(LogCount("Captain Die (Defender) 1"), 1);
}

TEST_F(DefenderTest, TheCaptainsFallOpensNothing) {
  auto* captain = Unit("Captain", 10, Defender::Kind::CAPTAIN);
  auto* ai = GiveAI(captain, DefenderUnitAI::Role::Captain);
  Settle();
  EXPECT_TRUE(captain->IsHero()) << "the captain is hero 0 of the shrines";
  captain->GetDamage(4);
  EXPECT_EQ(LogCount("Captain Get Damage 2"), 1);
  captain->GetDamage(6);
  // Longer than the two seconds the princess's defeat takes, so a delayed window would have opened
  // by now.
  world.RunSeconds(3);
  EXPECT_TRUE(CanWinFlag());
  EXPECT_TRUE(defeat.opened.empty());
  EXPECT_EQ(ai->died, 1);
  EXPECT_EQ(LogCount("Captain Die (Defender) 2"), 1);
}

TEST_F(DefenderTest, AnArcherKeepsItsBodyAndEachDeathRunsOnce) {
  auto* archer = Unit("Archer", 10, Defender::Kind::ARCHER);
  auto* ai = GiveAI(archer, DefenderUnitAI::Role::Archer);
  auto* e = MakeEnemy("E");
  Settle();
  archer->AddEnemy(e);
  // Both sides are engaged by hand, so the enemy holds one fight that the archer's death has to
  // release.
  e->SetCurrentTarget(archer);
  e->AddEnemy(archer);
  archer->GetDamage(10);
  // The hit has already run the whole death. Asking for it again by either way must add neither a
  // hand-over nor a log line.
  archer->DyingProcess();
  archer->Die();
  EXPECT_EQ(ai->died, 1);
  EXPECT_EQ(LogCount("Captain Die (Defender) 1"), 1);
  EXPECT_TRUE(ai->body->Enabled());
  EXPECT_EQ(e->CurFightingEnemies(), 0) << "the enemy that targeted it let it go";
}

TEST_F(DefenderTest, TheHerosRecordHandsOverToTheHeroController) {
  auto* hero = Unit("Hero", 10, Defender::Kind::MAIN_HERO);
  auto* ai = GiveAI(hero, DefenderUnitAI::Role::Hero);
  auto* plain = Unit("Plain", 10);
  Settle();
  hero->GetDamage(10);
  EXPECT_EQ(ai->died, 1);
  EXPECT_TRUE(ai->body->Enabled()) << "the hero is not a melee unit here";
  plain->GetDamage(10);  // no AI: the record just dies
  EXPECT_TRUE(plain->IsDead());
}

// Each war's boost is taken from the base values: 3 to 4.5, 5 to 7.5 and 15 to 22.5 at 50 percent.
// Boosting the boosted values would give 6.75, 11.25 and 33.75 in the second round.
TEST_F(DefenderTest, WarBoostsStartFromTheBaseAndDoNotCompound) {
  auto* d = Unit("Soldier", 15);
  d->_minDamage = 3;
  d->_maxDamage = 5;
  Settle();
  for (int war = 0; war < 2; ++war) {
    d->IncreaseDamegeByPercent(50);
    d->IncreaseHPByPercent(50);
    EXPECT_FLOAT_EQ(d->GetMinDamage(), 4.5f);
    EXPECT_FLOAT_EQ(d->GetMaxDamage(), 7.5f);
    EXPECT_FLOAT_EQ(d->GetCurMaxHP(), 22.5f);
    EXPECT_FLOAT_EQ(d->GetCurHP(), 22.5f);
  }
  for (int i = 0; i < 20; ++i) {
    // Without an argument GetDamage rolls the damage this unit deals, between its minimum and
    // maximum; with one it takes a hit. Twenty rolls check the range, not the spread.
    const float v = d->GetDamage();
    EXPECT_GE(v, 4.5f);
    EXPECT_LE(v, 7.5f);
  }
  // Leaves 2.5 of 22.5, so the unit lives and the heal has something to restore.
  d->GetDamage(20);
  d->SetFullHP();
  EXPECT_FLOAT_EQ(d->GetCurHP(), 22.5f) << "the full heal restores the boosted maximum";
  EXPECT_EQ(LogCount("Increase Damage"), 2);
  EXPECT_EQ(LogCount("Increase HP"), 2);
}

TEST_F(DefenderTest, TheHerosFullHealAndRestore) {
  auto* hero = Unit("Hero", 100, Defender::Kind::MAIN_HERO);
  auto* e = MakeEnemy("E");
  Settle();
  hero->AddEnemy(e);
  hero->GetDamage(60);
  // The hit left 40, and a speed of 100 adds 10. The next call would add 100 and reach 150, hence
  // the cap.
  hero->RestoreHP(100);  // speed / 10
  EXPECT_FLOAT_EQ(hero->GetCurHP(), 50);
  hero->RestoreHP(1000);
  EXPECT_FLOAT_EQ(hero->GetCurHP(), 100) << "capped at the maximum";
  hero->GetDamage(100);
  ASSERT_TRUE(hero->IsDead());
  hero->RestoreHP(100);
  EXPECT_FLOAT_EQ(hero->GetCurHP(), 0) << "the dead regain nothing";
  health.levels.clear();
  // The full heal also revives, which RestoreHP does not. It zeroes the count of fights, yet the
  // enemy stays listed, and it reports the health exactly once.
  hero->SetFullHP();
  EXPECT_FALSE(hero->IsDead());
  EXPECT_FLOAT_EQ(hero->GetCurHP(), 100);
  EXPECT_EQ(hero->CurFightingEnemies(), 0);
  EXPECT_EQ(hero->CurrentEnemies().size(), 1u) << "the list itself is not touched";
  EXPECT_EQ(health.levels, std::vector<float>{1});
}

TEST_F(DefenderTest, RemoveEmptyEnemiesDropsGoneDeadAndThoseThatTurnedToSomeoneElse) {
  auto* d = Unit("Soldier", 50);
  auto* elsewhere = Unit("Elsewhere", 50);
  auto* stays = MakeEnemy("Stays");
  auto* dead = MakeEnemy("Dead");
  auto* gone = MakeEnemy("Gone");
  auto* turned = MakeEnemy("Turned");
  auto* dropped = MakeEnemy("Dropped");
  // Raised from the default so that all five enemies fit and together fill the record.
  d->_enemiesFightingLimit = 5;
  Settle();
  // Each engaged by the protocol: its own target first, then AddEnemy.
  for (auto* e : {stays, dead, gone, turned, dropped}) {
    e->SetCurrentTarget(d);
    d->AddEnemy(e);
  }
  dead->GetDamage(1000);
  world.Destroy(&gone->gameObject());
  turned->SetCurrentTarget(elsewhere);  // without RemoveEnemy on this one
  dropped->SetCurrentTarget(nullptr);
  Settle();
  // Still full: death, destruction and a changed target do not free a place by themselves. That is
  // left to RemoveEmptyEnemies, which keeps only the enemy still alive and still targeting this
  // record, so the count goes from 5 to 1.
  ASSERT_FALSE(d->AvailableToAttack());
  d->RemoveEmptyEnemies();
  EXPECT_EQ(d->CurFightingEnemies(), 1);
  ASSERT_EQ(d->CurrentEnemies().size(), 1u);
  EXPECT_EQ(d->CurrentEnemies()[0].Get(), stays);
  EXPECT_TRUE(d->AvailableToAttack()) << "room for new attackers again";
}

TEST_F(DefenderTest, DamageAreasMakeOnlyMeleeUnitsFlinch) {
  auto* s = Unit("Soldier", 50);
  auto* sai = GiveAI(s, DefenderUnitAI::Role::Swordsman);
  // Its kind is the default SOLDIER, as for the swordsman, so it is the AI's role that decides who
  // flinches.
  auto* a = Unit("Archer", 50);
  auto* aai = GiveAI(a, DefenderUnitAI::Role::Archer);
  Settle();
  s->GetDamageAnimation();
  a->GetDamageAnimation();
  EXPECT_EQ(sai->flinched, 1);
  EXPECT_EQ(aai->flinched, 0);
}

// A hero with a scanner at the origin, where the enemies' positions give their distances directly.
// The scanner looks only at colliders on the enemies' layer, so the mask has to be set before it
// scans.
class HeroScanTest : public WarWorld {
 protected:
  void SetUp() override {
    auto* hero = MakeDefender("Hero");
    hero->_kind = Defender::Kind::MAIN_HERO;
    record = hero;
    scanner = hero->gameObject().AddComponent<defence::CharAttackController>();
    scanner->_enemyCollidersLayer = engine::LayerBit(world.LayerByName("Enemies"));
    Settle();
  }
  Defender* record = nullptr;
  defence::CharAttackController* scanner = nullptr;
};

TEST_F(HeroScanTest, KeepsItsTargetAloneOrNearAndOtherwiseTakesTheNearest) {
  auto* far = MakeEnemy("Far", {1.0f, 0, 0});
  Settle();
  scanner->FindNearbyEnemies();
  EXPECT_EQ(record->CurrentTarget(), far);
  auto* near = MakeEnemy("Near", {0, 0, -0.6f});
  Settle();
  scanner->FindNearbyEnemies();
  // The kept target at 1.0 lies beyond the 0.7 within which it would be held, so the one at 0.6 is
  // taken.
  EXPECT_EQ(record->CurrentTarget(), near) << "a second enemy nearer than the kept one at 1.0 wins";
  // Kept within 0.7: stays even with a nearer one about.
  far->transform().SetPosition({0.5f, 0, 0});
  near->transform().SetPosition({0.65f, 0, 0});
  // Chosen by hand although the other is nearer, 0.5 against 0.65. A scan that simply took the
  // nearest would switch.
  record->SetCurrentTarget(near);
  Settle();
  scanner->FindNearbyEnemies();
  EXPECT_EQ(record->CurrentTarget(), near);
  // Alone in range, kept at any distance inside the radius.
  world.Destroy(&far->gameObject());
  // At 1.4 it is well past 0.7, but with no rival the target is kept; at 3 it is beyond the scan's
  // reach and dropped.
  near->transform().SetPosition({1.4f, 0, 0});
  Settle();
  scanner->FindNearbyEnemies();
  EXPECT_EQ(record->CurrentTarget(), near);
  // Out of range: no target.
  near->transform().SetPosition({3, 0, 0});
  Settle();
  scanner->FindNearbyEnemies();
  EXPECT_EQ(record->CurrentTarget(), nullptr);
}

TEST_F(HeroScanTest, EnemiesAboveOrBelowAreNotSeenAndTheTimerRunsBetweenStartAndStop) {
  // The height difference alone decides here: at 0.4 the enemy is not seen, at 0.39 it is, while
  // its sideways distance stays 0.5.
  auto* up = MakeEnemy("OnTheWall", {0.5f, 0.4f, 0});
  Settle();
  scanner->FindNearbyEnemies();
  EXPECT_EQ(record->CurrentTarget(), nullptr);
  up->transform().SetPosition({0.5f, 0.39f, 0});
  scanner->StartLookingForEnemies();
  EXPECT_TRUE(scanner->IsLooking());
  // No scan is called directly this time, so the target found within 0.15 seconds can only come
  // from the timer.
  world.RunSeconds(0.15);
  EXPECT_EQ(record->CurrentTarget(), up);
  scanner->StopLookingForEnemies();
  EXPECT_FALSE(scanner->IsLooking());
}

}  // namespace
