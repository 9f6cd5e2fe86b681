// The manned ballista of the default town's template: arrows spent, the shot
// cycle and reload, aiming limits, bolts hitting rams and soldiers and coming
// back into the rack, an empty rack and a reload that the hero cannot skip.

#include <gtest/gtest.h>

#include <memory>

#include "battle/enemy_unit.h"
#include "core/state/player_state_controller.h"
#include "defence/ballista/dragon_ballista_new.h"
#include "engine/binding/context.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/world.h"
#include "screens/windows/ballista_ui_context.h"
#include "temp_dir.h"
#include "war/siege/new_battle_ram_ai.h"

namespace {

using defence::BlackArrowNew;
using defence::DragonBallistaNew;

class Hud : public engine::BindingContext {
 public:
  explicit Hud(engine::World& w) : BindingContext(w, "MainUIContext") {}
  engine::Bound<bool> IsEnabled{*this, "IsEnabled", true};
  engine::Bound<bool> IsBallistaBtn{*this, "IsBallistaBtn"};
};

class MannedBallista : public ::testing::Test {
 protected:
  MannedBallista() : world(testing_support::TestOptions(dir, true)), overlay(world), hud(world) {
    // Out of the way until the test walks him up.
    hero = world.CreateObject("HeroInteract");
    hero->SetTag(core::kInteractLayerTag);
    hero->AddComponent<engine::SphereCollider>()->radius = 0.4f;
    hero->transform.SetPosition({0, 100, 0});
  }

  core::PlayerStateController& State() { return core::PlayerStateController::I(world); }
  int Arrows() { return State().GetArrows(); }
  // Adds the difference, which is negative when the stock has to shrink, so the stock is exactly n
  // afterwards.
  void GiveArrows(int n) { State().AddArrows(n - Arrows()); }

  /// The town's ballista at the origin, facing +z, with the given bolts left in its rack.
  DragonBallistaNew* Place(int bolts = 3) {
    engine::GameObject* o = world.Instantiate("MannedBallista", {0, 0, 0});
    auto* b = o->GetComponent<DragonBallistaNew>();
    // The loop below counts children, so it needs DestroyImmediate: a destroy put off to the end
    // of the frame would leave the count as it is, and the loop would not end.
    engine::GameObject* rack = b->_arrows.Get();
    while (int(rack->ChildCount()) > bolts) world.DestroyImmediate(rack->Child(rack->ChildCount() - 1));
    return b;
  }
  std::vector<BlackArrowNew*> Bolts(DragonBallistaNew* b) {
    // Searches below the ballista, so a bolt that has been launched, and has no parent while it
    // flies, is not in the list.
    return b->gameObject().GetComponentsInChildren<BlackArrowNew>(true);
  }
  void Approach(bool near) {
    hero->transform.SetPosition(near ? engine::Vec3(0, 1, 0) : engine::Vec3(0, 100, 0));
    world.RunFrames(3);
  }
  engine::GameObject* Rack(DragonBallistaNew* b) { return b->_arrows.Get(); }

  testing_support::TempDir dir;
  engine::World world;
  screens::BallistaUIContext overlay;
  Hud hud;
  engine::GameObject* hero = nullptr;
};

TEST_F(MannedBallista, WithoutArrowsItCannotShootAndShowsNoBolt) {
  GiveArrows(0);
  DragonBallistaNew* b = Place();
  world.RunFrames(2);
  EXPECT_FALSE(b->ReadyToShoot());
  // The button's state and the loaded state are two things: the overlay may allow a shot while the
  // ballista has nothing to shoot.
  EXPECT_TRUE(overlay.CanShoot.Get());

  Approach(true);
  EXPECT_EQ(overlay.CurrentBallista(), b);
  EXPECT_TRUE(hud.IsBallistaBtn.Get());
  for (auto* bolt : Bolts(b)) EXPECT_FALSE(bolt->gameObject().ActiveSelf()) << "no bolt is shown without arrows";

  b->ShootArrow();
  world.RunSeconds(1);
  EXPECT_EQ(Arrows(), 0);
  EXPECT_EQ(b->_animatedPart->TriggerCount("Shoot"), 0);
  for (auto* bolt : Bolts(b)) EXPECT_FALSE(bolt->InFlight());

  Approach(false);
  EXPECT_FALSE(hud.IsBallistaBtn.Get());
  EXPECT_EQ(overlay.CurrentBallista(), b) << "the overlay keeps the ballista the hero last walked up to";
}

TEST_F(MannedBallista, EachShotTakesOneArrowAndTheLastLeavesItEmpty) {
  GiveArrows(2);
  DragonBallistaNew* b = Place();
  world.RunFrames(2);
  ASSERT_TRUE(b->ReadyToShoot());
  BlackArrowNew* first = b->CurrentArrow();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->gameObject().ActiveSelf());

  b->TakeControlOfBallista();
  EXPECT_FALSE(hud.IsEnabled.Get());
  EXPECT_TRUE(overlay.IsEnabled.Get());

  const double shotAt = world.Clock().time;
  b->ShootArrow();
  EXPECT_EQ(Arrows(), 1) << "the stock falls at once";
  EXPECT_FALSE(overlay.CanShoot.Get());
  EXPECT_EQ(b->_animatedPart->TriggerCount("Shoot"), 1);
  b->ShootArrow();  // not loaded: nothing
  EXPECT_EQ(Arrows(), 1);

  // The bolt leaves the rack a moment after ShootArrow, once the launch delay is over, although
  // its arrow was taken from the stock at once.
  world.RunSeconds(0.1);
  EXPECT_TRUE(first->InFlight());
  EXPECT_EQ(first->gameObject().Parent(), nullptr);
  world.RunSeconds(1.2);
  EXPECT_TRUE(b->IsReloading());
  EXPECT_TRUE(b->_reloadUI->ActiveSelf());

  while (!b->ReadyToShoot() && world.Clock().time < shotAt + 10) world.RunFrames(1);
  // Counted from the shot, the wait is the launch delay plus the reload time. The limit of 10 s in
  // the loop keeps a ballista that does not reload from hanging the test.
  EXPECT_NEAR(world.Clock().time - shotAt, b->_reloadTime + DragonBallistaNew::kLaunchDelay, 0.05);
  EXPECT_TRUE(overlay.CanShoot.Get());
  EXPECT_FALSE(b->_reloadUI->ActiveSelf());
  EXPECT_EQ(b->_animatedPart->TriggerCount("Reload"), 1);

  b->ShootArrow();
  EXPECT_EQ(Arrows(), 0);
  world.RunSeconds(b->_reloadTime + 0.5);
  EXPECT_FALSE(b->IsReloading());
  EXPECT_TRUE(overlay.CanShoot.Get()) << "the reload runs to its end and enables the button";
  EXPECT_FALSE(b->ReadyToShoot()) << "but loads nothing";
  b->ShootArrow();
  EXPECT_EQ(Arrows(), 0);

  // The first bolt hit nothing: back in the rack 4.5 s after its launch.
  EXPECT_EQ(first->gameObject().Parent(), Rack(b));
  EXPECT_FALSE(first->gameObject().ActiveSelf());

  b->ReleaseControlOfBallista();
  EXPECT_TRUE(hud.IsEnabled.Get());
  EXPECT_FALSE(overlay.IsEnabled.Get());
}

TEST_F(MannedBallista, ARamHitTakesDamageFromTheStatedRangeOncePerBolt) {
  GiveArrows(12);
  DragonBallistaNew* b = Place();
  for (auto* bolt : Bolts(b)) {
    bolt->_minDamage = 10;
    bolt->_maxDamage = 20;
  }
  // The wave's ram, standing in the line of fire.
  engine::GameObject* ramObject = world.Instantiate("BattleRam1", {0, 0, 15});
  auto* ram = ramObject->GetComponent<war::NewBattleRamAI>();
  // Set before the first frame, so that the ram starts with it. Ten hits of at most 19 take 190,
  // so the ram cannot fall during the test.
  ram->_maxHP = 100000;
  world.RunFrames(2);
  ASSERT_EQ(ram->CurHP(), 100000);

  for (int shot = 0; shot < 10; ++shot) {
    ASSERT_TRUE(b->ReadyToShoot()) << shot;
    BlackArrowNew* bolt = b->CurrentArrow();
    const int before = ram->CurHP();
    b->ShootArrow();
    world.RunSeconds(0.6);
    const int taken = before - ram->CurHP();
    // Two hits by one bolt would take at least 20, so the bounds 10 and 19 also prove that it
    // struck only once.
    EXPECT_GE(taken, 10) << "one hit per bolt, from the stated range";
    EXPECT_LE(taken, 19);
    EXPECT_FALSE(bolt->gameObject().Child(0)->ActiveSelf()) << "a broken bolt hides its model";
    // Back 2 s after the hit, well before its 4.5 s of flight.
    world.RunSeconds(2.0);
    // About 2.6 s have passed since the shot; a bolt that waited for its full 4.5 s of flight
    // would still be away.
    EXPECT_EQ(bolt->gameObject().Parent(), Rack(b));
    EXPECT_TRUE(bolt->gameObject().Child(0)->ActiveSelf());
    while (!b->ReadyToShoot()) world.RunFrames(1);
  }
  // The whole range is drawn: 10 to 19, never 20.
  BlackArrowNew* bolt = Bolts(b).front();
  bool low = false, high = false;
  // If the ten values are equally likely, each comes up about 200 times in 2000 draws, so both
  // ends are as good as certain to appear.
  for (int i = 0; i < 2000; ++i) {
    const int d = bolt->GetDamage();
    ASSERT_GE(d, 10);
    ASSERT_LE(d, 19);
    low |= d == 10;
    high |= d == 19;
  }
  EXPECT_TRUE(low && high);
}

TEST_F(MannedBallista, ASoldierHitTakesDamageAndTheGroundKeepsTheBolt) {
  GiveArrows(5);
  DragonBallistaNew* b = Place();
  engine::GameObject* orc = world.CreateObject("Orc");
  orc->transform.SetPosition({0, 0, 12});
  auto* record = orc->AddComponent<battle::EnemyUnit>();
  record->_maxHP = 100;
  // The record sits on the orc and the tagged collider on its child, so a hit on the body has to
  // find the record on the parent.
  engine::GameObject* body = world.CreateObject("Body", orc);
  body->SetTag(battle::kEnemyUnitTag);
  auto* capsule = body->AddComponent<engine::CapsuleCollider>();
  capsule->radius = 0.5f;
  capsule->height = 3;
  capsule->center = engine::Vec3(0, 1.5f, 0);
  world.RunFrames(2);

  b->ShootArrow();
  world.RunSeconds(0.6);
  // The two bounds together ask for a loss between 39.5 and 61, which leaves between 39 and 60.5
  // of the 100 health.
  EXPECT_LT(record->GetCurHP(), 100 - 39.5f);
  EXPECT_GT(record->GetCurHP(), 100 - 61);

  // Lowered all the way, the next bolt sticks in the ground, visible.
  engine::GameObject* ground = world.CreateObject("Ground");
  ground->SetLayer(8);
  ground->transform.SetPosition({0, -0.5f, 20});
  ground->AddComponent<engine::BoxCollider>()->size = engine::Vec3(40, 1, 40);
  // Taken out of the way, so that the next bolt cannot be stopped by the orc before it reaches the
  // ground.
  orc->SetActive(false);
  while (!b->ReadyToShoot()) world.RunFrames(1);
  for (int i = 0; i < 200; ++i) b->MoveDown();
  BlackArrowNew* bolt = b->CurrentArrow();
  ASSERT_NE(bolt, nullptr);
  b->ShootArrow();
  world.RunSeconds(1);
  // A stuck bolt still counts as in flight; its zero velocity, not InFlight, tells that it has
  // stopped.
  EXPECT_TRUE(bolt->InFlight());
  EXPECT_EQ(bolt->gameObject().Parent(), nullptr) << "stuck where it hit";
  EXPECT_TRUE(bolt->gameObject().Child(0)->ActiveSelf());
  EXPECT_NEAR(glm::length(bolt->GetComponent<engine::RigidBody>()->Velocity()), 0, 1e-4);
}

TEST_F(MannedBallista, AimingStopsAtItsLimitsAndSilencesTheTurn) {
  DragonBallistaNew* b = Place();
  b->_rotateSpeed = 0.4f;
  world.RunFrames(2);
  auto* turnSound = b->_moveSound.Get();
  int steps = 0;
  // The cap of 1000 steps ends the loop if the elevation does not reach its limit; the check after
  // it then fails.
  while (b->Elevation() < DragonBallistaNew::kMaxElevation && steps < 1000) {
    b->MoveUp();
    ++steps;
    ASSERT_TRUE(turnSound->IsPlaying());
  }
  // The test comes before the step: the last one may pass the limit.
  EXPECT_GE(b->Elevation(), 55.0f);
  EXPECT_LT(b->Elevation(), 55.0f + 0.4f);
  const float top = b->Elevation();
  b->MoveUp();
  EXPECT_FLOAT_EQ(b->Elevation(), top);
  EXPECT_FALSE(turnSound->IsPlaying());

  // 1000 steps of 0.4 make 400 degrees, far more than needed; the surplus steps show that the turn
  // stays put past its limit. The 2000 steps to the right likewise cover the 180 degrees between
  // the two ends.
  for (int i = 0; i < 1000; ++i) b->MoveLeft();
  EXPECT_LE(b->Turn(), -90.0f);
  EXPECT_GT(b->Turn(), -90.0f - 0.4f);
  for (int i = 0; i < 2000; ++i) b->MoveRight();
  EXPECT_GE(b->Turn(), 90.0f);
  for (int i = 0; i < 2000; ++i) b->MoveDown();
  EXPECT_LE(b->Elevation(), -45.0f);
  // The turn stands at its right limit, so a step to the left is free to move and sound, and
  // StopMoveSound then has something to end.
  b->MoveLeft();
  b->StopMoveSound();
  EXPECT_FALSE(turnSound->IsPlaying());
}

TEST_F(MannedBallista, AnEmptyRackLoadsNothingUntilABoltComesBack) {
  GiveArrows(5);
  DragonBallistaNew* none = Place(0);
  world.RunFrames(2);
  EXPECT_FALSE(none->ReadyToShoot());
  none->ShootArrow();
  Approach(true);
  EXPECT_FALSE(none->ReadyToShoot());
  EXPECT_EQ(Arrows(), 5);
  // Destroy is not immediate. The frames that Approach runs next let it finish, so the first
  // ballista is gone before the second is placed.
  world.Destroy(&none->gameObject());
  Approach(false);

  // One bolt only: it is still out when the reload ends, and is loaded when it returns.
  DragonBallistaNew* b = Place(1);
  world.RunFrames(2);
  ASSERT_TRUE(b->ReadyToShoot());
  BlackArrowNew* only = b->CurrentArrow();
  const double shotAt = world.Clock().time;
  b->ShootArrow();
  // The reload runs out while the only bolt is still away, which is why an ended reload and a
  // loaded ballista are checked separately.
  world.RunSeconds(b->_reloadTime + 0.2);
  EXPECT_FALSE(b->IsReloading());
  EXPECT_FALSE(b->ReadyToShoot());
  EXPECT_EQ(Rack(b)->ChildCount(), 0u);
  while (!b->ReadyToShoot() && world.Clock().time < shotAt + 10) world.RunFrames(1);
  // The load waits for the bolt's return, so the time is the launch delay plus the bolt's
  // lifetime; the shorter reload time plays no part.
  EXPECT_NEAR(world.Clock().time - shotAt, DragonBallistaNew::kLaunchDelay + only->_lifetime, 0.05);
  EXPECT_EQ(b->CurrentArrow(), only);
  EXPECT_TRUE(only->gameObject().ActiveSelf());
}

TEST_F(MannedBallista, StepingAwayAndBackDuringTheReloadDoesNotSkipIt) {
  GiveArrows(5);
  DragonBallistaNew* b = Place();
  Approach(true);
  ASSERT_TRUE(b->ReadyToShoot());
  const double shotAt = world.Clock().time;
  b->ShootArrow();
  for (double at : {0.5, 1.5, 2.5}) {
    // Each Approach runs frames of its own, so the wait is reckoned from the shot: what is left
    // until 0.5, 1.5 or 2.5 s after it.
    world.RunSeconds(shotAt + at - world.Clock().time);
    Approach(false);
    Approach(true);
    EXPECT_FALSE(b->ReadyToShoot()) << "re-entered " << at << " s after the shot";
    b->ShootArrow();
    EXPECT_EQ(Arrows(), 4);
  }
  while (!b->ReadyToShoot() && world.Clock().time < shotAt + 10) world.RunFrames(1);
  EXPECT_GE(world.Clock().time - shotAt, b->_reloadTime);
}

}  // namespace
