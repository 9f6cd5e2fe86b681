// The hero's melee combo in the default town at war: the press and the five
// blows, the blow landing at six tenths of its clip only within reach, the
// damage and experience a blow is worth, the hit and swing sounds, the kill
// count, the presses refused in the air or on a ladder, and a blow cut short
// by death, a seat or a horse.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "core/flow/mode_changer.h"
#include "core/sound/audio_manager.h"
#include "defence/char_attack_controller.h"
#include "engine/physics/physics.h"
#include "engine/presentation/audio.h"
#include "hero/char_armors_and_other.h"
#include "hero/hero_attack.h"
#include "hero_town.h"
#include "war/foot_soldiers/new_orc_ai.h"

namespace {

using engine::Vec3;
using herotest::Anim;
using herotest::State;
using Action = hero::InputService::Action;

constexpr double kFrame = 1.0 / 60;
const int kBlowAnims[] = {4, 10, 11, 12, 13};
const double kBlowLengths[] = {1.12, 1.12, 1.0, 0.9, 1.12};

/// The worn weapon's stand-in: a fixed attack value.
struct FixedAttack final : hero::IHeroAttack {
  int value = 0;
  int GetAttackValue() const override { return value; }
};

class HeroCombat : public herotest::HeroTown {
 protected:
  void SetUp() override {
    HeroTown::SetUp();
    auto* switcher = core::ModeChanger::I(world);
    ASSERT_NE(switcher, nullptr);
    switcher->SetMode(int(core::ModeChanger::Modes::WAR));
    // He fights with the tutorial's sword, Weapon 1 (attack 5).
    auto* gear = hero::CharArmorsAndOther::I(world);
    ASSERT_NE(gear, nullptr);
    gear->SetWeapon(1, 0);
    world.RunSeconds(0.2);
  }
  void TearDown() override { world.ClearInstance<hero::IHeroAttack>(&attack); }

  /// The hero's blows made with that attack value.
  void Wield(int value) {
    attack.value = value;
    world.SetInstance<hero::IHeroAttack>(&attack);
  }
  battle::Defender* Record() { return hero->gameObject().GetComponent<battle::Defender>(); }
  battle::EnemyUnit* Target() { return Record()->CurrentTarget(); }
  /// A bare enemy record (no AI moves it) that far from the hero, once his scan has taken it.
  battle::EnemyUnit* EnemyAt(const Vec3& offset, float hp = 40, int xpValue = 10) {
    battle::EnemyUnit* e = MakeEnemy("Target", Position() + offset);
    e->_maxHP = hp;
    e->_xpValue = xpValue;
    world.System<engine::Physics>().SyncTransforms();
    EXPECT_TRUE(RunUntil([&] { return Target() == e; }, 0.5)) << "his scan takes it";
    return e;
  }
  void MoveTo(battle::EnemyUnit* e, const Vec3& offset) {
    e->transform().SetPosition(Position() + offset);
    world.System<engine::Physics>().SyncTransforms();
  }
  /// A tap of the attack button, read in the next frame; the time of that frame.
  double Press() {
    Tap(Action::kAttack);
    world.Step();
    return world.Clock().time;
  }
  /// Runs until the blow is over (on guard again); the time it ended.
  std::optional<double> UntilOnGuard(double seconds = 1.5) {
    if (!RunUntil([&] { return hero->CurrentState() == State::FIGHT_IDLE; }, seconds)) return std::nullopt;
    return world.Clock().time;
  }
  int KillCount() { return world.Prefs().GetInt(hero::kEnemiesKilledByYouKey); }
  core::AudioManager& Audio() { return *core::AudioManager::I(world); }
  bool Playing(const engine::Handle<engine::AudioSource>& s) { return s && s->IsPlaying(); }
  bool AnyHitSound() {
    auto& a = Audio();
    return Playing(a._hitMelee1) || Playing(a._hitMelee2) || Playing(a._hitMelee3) || Playing(a._hitMelee4) ||
           Playing(a._hitMelee5);
  }
  bool AnySwingSound() {
    auto& a = Audio();
    return Playing(a._hitMeleeAir1) || Playing(a._hitMeleeAir2) || Playing(a._hitMeleeAir3) ||
           Playing(a._hitMeleeAir4) || Playing(a._hitMeleeAir5);
  }

  FixedAttack attack;
};

TEST_F(HeroCombat, AnAttackPressPlaysTheNextBlowAndTurnsHimToHisTarget) {
  // He faces -z; the enemy stands to his side.
  EnemyAt(Vec3(0.7f, 0, 0));
  ASSERT_EQ(hero->AttackIndex(), 0);
  const double pressed = Press();
  EXPECT_EQ(hero->CurrentState(), State::ATTACK);
  EXPECT_EQ(AnimState(), int(Anim::Attack));
  EXPECT_EQ(hero->AttackIndex(), 1);
  const Vec3 forward = hero->transform().Forward();
  EXPECT_NEAR(forward.x, 1, 1e-3);
  EXPECT_NEAR(forward.y, 0, 1e-3);
  EXPECT_NEAR(forward.z, 0, 1e-3);
  // The joystick does not move him out of a blow.
  Joystick({0, 1});
  const Vec3 at = Position();
  world.RunSeconds(0.5);
  EXPECT_LT(engine::FlatDistance(at, Position()), 0.01f);
  Joystick({0, 0});
  const auto ended = UntilOnGuard();
  ASSERT_TRUE(ended);
  EXPECT_NEAR(*ended - pressed, 1.12, kFrame + 1e-6);
  EXPECT_EQ(AnimState(), int(Anim::AttackIdle));
  // On guard he keeps facing his enemy while the joystick is still.
  world.RunSeconds(0.5);
  EXPECT_EQ(hero->CurrentState(), State::FIGHT_IDLE);
  EXPECT_NEAR(hero->transform().Forward().x, 1, 1e-3);
}

// The combo runs its five blows, each for its own clip's length, then starts
// over; a press during a blow is ignored and does not advance it.
TEST_F(HeroCombat, TheSixthPressPlaysTheFirstBlowAgain) {
  for (int press = 0; press < 6; ++press) {
    SCOPED_TRACE("press " + std::to_string(press + 1));
    const int step = press % 5;
    ASSERT_EQ(hero->AttackIndex(), step);
    const double pressed = Press();
    ASSERT_EQ(hero->CurrentState(), State::ATTACK);
    EXPECT_EQ(AnimState(), kBlowAnims[step]);
    if (press == 0) {
      world.RunSeconds(0.3);
      Press();  // mid-blow: ignored
      EXPECT_EQ(AnimState(), kBlowAnims[step]);
      EXPECT_EQ(hero->AttackIndex(), 1);
    }
    const auto ended = UntilOnGuard();
    ASSERT_TRUE(ended);
    EXPECT_NEAR(*ended - pressed, kBlowLengths[step], kFrame + 1e-6);
    world.Step();
  }
  EXPECT_EQ(hero->AttackIndex(), 1);
}

// The blow lands on the first frame at or after 0.6 of its clip, and only on
// an enemy closer than 0.8 at that moment, wherever it stood at the press.
TEST_F(HeroCombat, TheBlowLandsAtSixTenthsOfItsClipOnlyWithinReach) {
  struct Case {
    const char* name;
    float atPress;
    std::optional<float> movedTo;  // at 0.3 s into the blow
    bool hit;
  };
  const Case cases[] = {
      {"in reach throughout", 0.7f, std::nullopt, true},
      {"stepped out of reach before the hit", 0.7f, 0.85f, false},
      {"stepped into reach before the hit", 0.9f, 0.7f, true},
      {"at the edge of reach", 0.8f, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battle::EnemyUnit* e = EnemyAt(Vec3(c.atPress, 0, 0));
    const double length = kBlowLengths[hero->AttackIndex()];
    const double pressed = Press();
    ASSERT_EQ(hero->CurrentState(), State::ATTACK);
    if (c.movedTo) {
      world.RunSeconds(0.3);
      MoveTo(e, Vec3(*c.movedTo, 0, 0));
    }
    ASSERT_EQ(engine::Distance(Position(), e->transform().Position()) < hero::CharacterController::kHitReach, c.hit)
        << "where it stands when the blow lands";
    const double landsAt = pressed + 0.6 * length;
    const bool hurt = RunUntil([&] { return e->GetCurHP() < 40; }, 1.0);
    EXPECT_EQ(hurt, c.hit);
    if (c.hit) {
      EXPECT_GE(world.Clock().time, landsAt - kFrame - 1e-6);
      EXPECT_LE(world.Clock().time, landsAt + kFrame + 1e-6);
      EXPECT_FLOAT_EQ(e->GetCurHP(), 30) << "Weapon 1's 5, twice";
    }
    ASSERT_TRUE(UntilOnGuard());
    world.Destroy(&e->gameObject());
    world.RunSeconds(0.4);  // his scan lets it go
  }
}

TEST_F(HeroCombat, TheHitSoundPlaysWithinReachAndTheSwingSoundOtherwise) {
  for (bool inReach : {true, false}) {
    SCOPED_TRACE(inReach ? "an enemy in reach" : "no enemy");
    battle::EnemyUnit* e = inReach ? EnemyAt(Vec3(0.7f, 0, 0), 1000) : nullptr;
    const int before = Audio().CurrentAttackNum();
    const double pressed = Press();
    world.RunSeconds(0.3);
    EXPECT_FALSE(AnyHitSound() || AnySwingSound()) << "not before 0.4 s";
    ASSERT_TRUE(RunUntil([&] { return AnyHitSound() || AnySwingSound(); }, 0.3));
    EXPECT_NEAR(world.Clock().time - pressed, 0.4, kFrame + 1e-6);
    EXPECT_EQ(AnyHitSound(), inReach);
    EXPECT_EQ(AnySwingSound(), !inReach);
    EXPECT_EQ(Audio().CurrentAttackNum(), (before + 1) % core::AudioManager::kAttackSounds);
    ASSERT_TRUE(UntilOnGuard());
    world.RunSeconds(1.0);  // the sound dies away
    if (e) {
      world.Destroy(&e->gameObject());
      world.RunSeconds(0.4);
    }
  }
}

// A blow deals twice the attack value of the worn weapon; bare-handed he has none.
TEST_F(HeroCombat, TheDamageIsTwiceTheAttackValue) {
  EXPECT_EQ(hero::HeroAttackValue(world), 5) << "Weapon 1";
  battle::EnemyUnit* e = EnemyAt(Vec3(0.7f, 0, 0));
  Press();
  ASSERT_TRUE(UntilOnGuard());
  EXPECT_FLOAT_EQ(e->GetCurHP(), 30);
  Wield(7);
  EXPECT_EQ(hero::HeroAttackValue(world), 7);
  Press();
  ASSERT_TRUE(UntilOnGuard());
  EXPECT_FLOAT_EQ(e->GetCurHP(), 16);
  world.ClearInstance<hero::IHeroAttack>(&attack);
  hero::CharArmorsAndOther::I(world)->SetWeapon(0, 0);
  EXPECT_EQ(hero::HeroAttackValue(world), 0) << "bare-handed";
}

// Experience comes only from a blow that hurts a living enemy: 30 for a
// wound, the enemy's own value for the kill (and the 50 its death grants),
// and the kill is counted once.
TEST_F(HeroCombat, OnlyABlowThatDealsDamageToALivingEnemyGrantsExperience) {
  struct Case {
    const char* name;
    bool enemy;
    int attackValue;
    float hp;
    bool killedBeforeTheHit;
    std::vector<float> grants;
    float hpAfter;
    int kills;
  };
  const Case cases[] = {
      {"a wound", true, 5, 40, false, {30}, 30, 0},
      {"a wound that leaves a little", true, 5, 11, false, {30}, 1, 0},
      {"the killing blow", true, 5, 8, false, {10, 50}, 0, 1},
      {"a blow of exactly its health kills", true, 5, 10, false, {10, 50}, 0, 1},
      {"a blunt blow", true, 0, 40, false, {}, 40, 0},
      {"a blow on a corpse", true, 5, 40, true, {50}, 0, 0},
      {"a swing at the air", false, 5, 40, false, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wield(c.attackValue);
    battle::EnemyUnit* e = c.enemy ? EnemyAt(Vec3(0.7f, 0, 0), c.hp, 10) : nullptr;
    world.Step();
    xp.grants.clear();
    const int killsBefore = KillCount();
    const int stepBefore = hero->AttackIndex();
    Press();
    if (c.killedBeforeTheHit) {
      world.RunSeconds(0.5);
      e->GetDamage(1000);  // someone else's kill, before his blow lands
    }
    ASSERT_TRUE(UntilOnGuard());
    EXPECT_EQ(xp.grants, c.grants);
    if (e) {
      EXPECT_FLOAT_EQ(e->GetCurHP(), c.hpAfter);
    }
    EXPECT_EQ(KillCount() - killsBefore, c.kills);
    EXPECT_EQ(hero->AttackIndex(), (stepBefore + 1) % 5) << "the combo advances";
    // A further blow on the dead enemy counts and grants nothing.
    if (e && e->IsDead()) {
      xp.grants.clear();
      Press();
      ASSERT_TRUE(UntilOnGuard());
      EXPECT_TRUE(xp.grants.empty());
      EXPECT_EQ(KillCount() - killsBefore, c.kills);
    }
    if (e) {
      world.Destroy(&e->gameObject());
      world.RunSeconds(0.4);
    }
  }
}

// A real goblin of the waves at his side: four blows of Weapon 1.
TEST_F(HeroCombat, TheHeroCutsDownAGoblinInReach) {
  auto* goblin = world.Instantiate("Goblin1", Position() + Vec3(0.6f, 0, 0))->GetComponent<war::NewOrcAI>();
  ASSERT_NE(goblin, nullptr);
  battle::EnemyUnit* record = goblin->Record();
  ASSERT_TRUE(RunUntil([&] { return Target() == record; }, 0.5));
  xp.grants.clear();
  int presses = 0;
  while (!record->IsDead() && presses < 8) {
    Press();
    ++presses;
    ASSERT_TRUE(UntilOnGuard());
  }
  EXPECT_TRUE(record->IsDead());
  EXPECT_EQ(presses, 4);
  EXPECT_EQ(xp.grants, (std::vector<float>{30, 30, 30, 10, 50}));
  EXPECT_EQ(KillCount(), 1);
  EXPECT_EQ(world.Prefs().GetInt("GoblinsKilledNum"), 1);
}

// A press while he falls (a jump's rise too) or while he is on a ladder,
// gliding onto it or holding it, does nothing and leaves the combo where it was.
TEST_F(HeroCombat, AttackingInTheAirOrOnALadderDoesNothing) {
  Press();  // one blow first, so the combo is not at its start
  ASSERT_TRUE(UntilOnGuard());
  auto refused = [&](const char* where) {
    SCOPED_TRACE(where);
    const State state = hero->CurrentState();
    const int anim = AnimState();
    const int step = hero->AttackIndex();
    Press();
    EXPECT_EQ(hero->CurrentState(), state);
    EXPECT_EQ(AnimState(), anim);
    EXPECT_EQ(hero->AttackIndex(), step);
  };
  Tap(Action::kJump);
  ASSERT_TRUE(RunUntil([&] { return hero->Mode() == engine::MoverMode::Falling; }, 0.5));
  ASSERT_GT(hero->Velocity().y, 0) << "still rising";
  refused("jumping");
  ASSERT_TRUE(RunUntil([&] { return hero->Mode() == engine::MoverMode::Walking; }, 3));
  EXPECT_EQ(hero->AttackIndex(), 1);

  // The right-hand ladder of the front wall, at its foot.
  hero->transform().SetPositionAndRotation(Vec3(30, 0, 3.2f), engine::YawRotation(0));
  hero->StopMoving();
  world.System<engine::Physics>().SyncTransforms();
  world.RunSeconds(0.2);
  Tap(Action::kClimb);
  world.Step();
  ASSERT_EQ(hero->Climbing().State(), hero::ClimbingState::Grabbing);
  refused("gliding onto a ladder");
  ASSERT_TRUE(RunUntil([&] { return hero->Climbing().State() == hero::ClimbingState::Grabbed; }, 0.5));
  refused("holding a ladder");
  world.RunSeconds(1.2);
  EXPECT_NE(hero->CurrentState(), State::ATTACK);
  EXPECT_EQ(hero->AttackIndex(), 1);
}

// His target scan runs from the switch to war, and the preparation that
// follows stops it.
TEST_F(HeroCombat, TheModeSwitchStartsTheHerosScanInWarAndPreparationOrPeaceStopsIt) {
  auto* scan = hero->gameObject().GetComponent<defence::CharAttackController>();
  ASSERT_NE(scan, nullptr);
  auto* switcher = core::ModeChanger::I(world);
  using Modes = core::ModeChanger::Modes;
  EXPECT_TRUE(scan->IsLooking()) << "in war";
  switcher->SetMode(int(Modes::PREPARE));
  world.Step();
  EXPECT_FALSE(scan->IsLooking()) << "in preparation";
  switcher->SetMode(int(Modes::WAR));
  world.Step();
  EXPECT_TRUE(scan->IsLooking()) << "at war again";
  switcher->SetMode(int(Modes::PIECE));
  world.Step();
  EXPECT_FALSE(scan->IsLooking()) << "in peace";
}

// A blow cut short: dying, sitting down or mounting in the middle of it,
// the blow neither lands, nor sounds, nor stands him back on guard.
enum class CutShort { KilledInBattle, OutOfHealth, SatDown, Mounted };

class HeroCombatCutShort : public HeroCombat, public ::testing::WithParamInterface<CutShort> {};

TEST_P(HeroCombatCutShort, DeathSittingAndMountingEndTheSwing) {
  battle::EnemyUnit* e = EnemyAt(Vec3(0.7f, 0, 0));
  xp.grants.clear();
  const int sounds = Audio().CurrentAttackNum();
  Press();
  world.RunSeconds(0.3);
  ASSERT_EQ(hero->CurrentState(), State::ATTACK);
  State after = State::DEATH;
  switch (GetParam()) {
    case CutShort::KilledInBattle: Record()->GetDamage(100000); break;
    case CutShort::OutOfHealth: Vitals().DecreaseHealth(float(Vitals().MaxHealth())); break;
    case CutShort::SatDown:
      Input().TapKey("T");
      after = State::IDLE;  // seated, and up again with the joystick at rest
      break;
    case CutShort::Mounted:
      hero->onHorse = true;
      hero->SetHorseIdleAnimation();
      after = State::SIT_HORSE;
      break;
  }
  world.RunSeconds(1.2);
  EXPECT_FLOAT_EQ(e->GetCurHP(), 40) << "the blow did not land";
  EXPECT_TRUE(xp.grants.empty());
  EXPECT_EQ(hero->CurrentState(), after);
  EXPECT_NE(AnimState(), int(Anim::AttackIdle));
  EXPECT_EQ(Audio().CurrentAttackNum(), sounds) << "no hit or swing sound";
  EXPECT_EQ(hero->AttackIndex(), 1) << "the combo stays advanced";
}

INSTANTIATE_TEST_SUITE_P(Interruptions, HeroCombatCutShort,
                         ::testing::Values(CutShort::KilledInBattle, CutShort::OutOfHealth, CutShort::SatDown,
                                           CutShort::Mounted),
                         [](const auto& info) {
                           switch (info.param) {
                             case CutShort::KilledInBattle: return std::string("KilledInBattle");
                             case CutShort::OutOfHealth: return std::string("OutOfHealth");
                             case CutShort::SatDown: return std::string("SatDown");
                             case CutShort::Mounted: return std::string("Mounted");
                           }
                           return std::string("Unknown");
                         });

}  // namespace
