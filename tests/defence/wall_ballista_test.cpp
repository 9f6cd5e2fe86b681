// The wall ballista against dragons, the black-arrow store and the arrow
// tower's ring: the stock, the ring and the loaded bolt follow the black
// arrows; a bolt that touches a dragon hurts the dragon it was shot at.

#include <gtest/gtest.h>

#include <cmath>

#include "battle/layers.h"
#include "core/partners.h"
#include "defence/ballista/ballista_controller.h"
#include "engine/physics/collider.h"
#include "engine/world.h"
#include "screens/game_controller.h"
#include "temp_dir.h"

namespace {

using defence::ArrowsTowerSpawner;
using defence::BallistaArrowController;
using defence::BallistaController;
using screens::GameController;

/// Stands in for a raiding dragon.
class StandInDragon : public engine::Component, public core::IDragon {
 public:
  // Hits are both subtracted and listed, so a test can check how many landed as well as their
  // exact values.
  int health = 200;
  std::vector<int> hits;
  void DecreaseHealth(int value) override {
    hits.push_back(value);
    health -= value;
  }
};

class WallBallista : public ::testing::Test {
 protected:
  WallBallista() : world(testing_support::TestOptions(dir, true)) {}

  // Each test calls this first, since the pointers below are null until then. The count is put in
  // the prefs before the store is created, because the store is handed it in no other way.
  void Build(int blackArrows) {
    world.Prefs().SetInt(screens::kBlackArrowsKey, blackArrows);
    store = world.CreateObject("Store")->AddComponent<GameController>();

    engine::GameObject* t = world.CreateObject("Tower");
    t->transform.SetPosition({10, 0, 0});
    // The trigger is 3 units wide around (10, 0, 0), so it reaches up to y = 1.5 and holds the
    // hero that HeroAtTower(true) puts at y = 1.
    t->AddComponent<engine::BoxCollider>()->isTrigger = true;
    t->GetComponent<engine::BoxCollider>()->size = engine::Vec3(3, 3, 3);
    engine::GameObject* bg = world.CreateObject("TextBG", t);
    engine::GameObject* holder = world.CreateObject("Holder", bg);
    auto* text = world.CreateObject("Text", holder)->AddComponent<engine::Text3D>();
    // Hidden at the start, so that seeing it active later proves the tower showed it.
    bg->SetActive(false);
    tower = t->AddComponent<ArrowsTowerSpawner>();
    tower->_dragonArrow = engine::TemplateRef{"TowerRingArrow"};
    tower->_circleRadius = 2;
    tower->_arrowsText = engine::Handle<engine::Text3D>(text);
    textBG = bg;

    engine::GameObject* b = world.CreateObject("WallBallista");
    engine::GameObject* turning = world.CreateObject("Turning", b);
    // The pivot's height is the line of flight: an unturned ballista shoots along +z at y = 1.4,
    // which is why the dragons and the decoy are placed at that height.
    turning->transform.SetLocalPosition({0, 1.4f, 0});
    engine::GameObject* spawn = world.CreateObject("SpawnPoint", turning);
    spawn->transform.SetLocalPosition({0, 0, 0.5f});
    engine::GameObject* bar = world.CreateObject("ReloadBar", b);
    engine::GameObject* frame = world.CreateObject("Frame", bar);
    fill = world.CreateObject("Fill", frame);
    reloadBar = bar;
    for (auto* h : {&up, &down, &left, &right}) *h = world.CreateObject("Button", b)->AddComponent<defence::MyButton>();
    // The fields are filled in after the component is added, which works because no frame runs
    // before the end of Build().
    ballista = b->AddComponent<BallistaController>();
    ballista->_ballista = engine::Handle<engine::GameObject>(turning);
    ballista->_arrowSpawnPoint = engine::Handle<engine::GameObject>(spawn);
    ballista->_arrow = engine::TemplateRef{"WallBallistaBolt"};
    ballista->_reloadProgressFill = engine::Handle<engine::GameObject>(fill);
    // The waits in the tests follow from these 2 seconds: 1 s is half a reload and 2.1 s is just
    // past a whole one.
    ballista->_reloadTime = 2;
    ballista->_upButton = engine::Handle<defence::MyButton>(up);
    ballista->_downButton = engine::Handle<defence::MyButton>(down);
    ballista->_leftButton = engine::Handle<defence::MyButton>(left);
    ballista->_rightButton = engine::Handle<defence::MyButton>(right);

    hero = world.CreateObject("Hero");
    hero->SetLayer(battle::kHeroLayer);
    hero->AddComponent<engine::SphereCollider>()->radius = 0.4f;
    hero->transform.SetPosition({0, 100, 0});
    // Gives the new components their first frames. The tests expect a bolt to be loaded as soon as
    // Build() returns, if there are arrows.
    world.RunFrames(2);
  }

  StandInDragon* Dragon(const engine::Vec3& at) {
    engine::GameObject* d = world.CreateObject("Dragon");
    d->transform.SetPosition(at);
    auto* dragon = d->AddComponent<StandInDragon>();
    // The collider sits on a child while the dragon component is on the parent, so the dragon
    // cannot be found on the touched object itself.
    engine::GameObject* body = world.CreateObject("Body", d);
    body->SetLayer(battle::kDragonLayer);
    body->AddComponent<engine::SphereCollider>()->radius = 1.5f;
    return dragon;
  }
  void HeroAtTower(bool there) {
    hero->transform.SetPosition(there ? engine::Vec3(10, 1, 0) : engine::Vec3(0, 100, 0));
    // The move alone is not enough: the trigger needs frames to notice the hero coming or going
    // before the caller checks the tower.
    world.RunFrames(3);
  }
  std::string Text() { return tower->_arrowsText->Text(); }

  // Must stay declared before world. Members are made in this order and world is built from dir;
  // they are destroyed in reverse, so the folder outlives the world.
  testing_support::TempDir dir;
  engine::World world;
  GameController* store = nullptr;
  ArrowsTowerSpawner* tower = nullptr;
  BallistaController* ballista = nullptr;
  defence::MyButton *up = nullptr, *down = nullptr, *left = nullptr, *right = nullptr;
  engine::GameObject *fill = nullptr, *reloadBar = nullptr, *textBG = nullptr, *hero = nullptr;
};

TEST_F(WallBallista, StockAndRingFollowTheBlackArrows) {
  Build(3);
  ASSERT_TRUE(ballista->Loaded());
  EXPECT_FALSE(reloadBar->ActiveSelf());

  HeroAtTower(true);
  EXPECT_EQ(tower->ArrowsInCircle().size(), 3u);
  EXPECT_EQ(Text(), "3");
  EXPECT_TRUE(textBG->ActiveSelf());
  EXPECT_TRUE(tower->IsRotating());

  ballista->ShootArrow();
  // No frame runs between the shot and these checks: the store, the prefs, the ring and the text
  // must all have changed by the time ShootArrow() returns.
  EXPECT_EQ(store->GetCurrentArrows(), 2);
  EXPECT_EQ(world.Prefs().GetInt(screens::kBlackArrowsKey), 2);
  EXPECT_EQ(tower->ArrowsInCircle().size(), 2u);
  EXPECT_EQ(Text(), "2");
  EXPECT_FALSE(ballista->Loaded());
  EXPECT_TRUE(ballista->IsReloading());
  EXPECT_TRUE(reloadBar->ActiveSelf());
  world.RunSeconds(1);
  // One second of the two fills the bar to an x scale of 0.5, with some slack for whole frames.
  EXPECT_NEAR(fill->transform.LocalScale().x, 0.5f, 0.05f);
  world.RunSeconds(1.1);
  EXPECT_TRUE(ballista->Loaded());
  EXPECT_FALSE(reloadBar->ActiveSelf());

  ballista->ShootArrow();
  // Without this wait no bolt would be loaded for the third shot.
  world.RunSeconds(2.1);
  ballista->ShootArrow();
  EXPECT_EQ(store->GetCurrentArrows(), 0);
  EXPECT_TRUE(tower->ArrowsInCircle().empty());
  EXPECT_EQ(Text(), "0");
  EXPECT_FALSE(ballista->Loaded()) << "the last black arrow leaves it unloaded";
  EXPECT_FALSE(ballista->IsReloading());
  EXPECT_FALSE(reloadBar->ActiveSelf());
  ballista->ShootArrow();
  EXPECT_EQ(store->GetCurrentArrows(), 0);

  store->AddBlackArrows(2);
  EXPECT_TRUE(ballista->Loaded()) << "arrows added to an empty store load a bolt at once";
  // Loading a bolt takes nothing from the store. The arrow is spent at the shot, so both are still
  // counted here.
  EXPECT_EQ(store->GetCurrentArrows(), 2);

  HeroAtTower(false);
  EXPECT_FALSE(textBG->ActiveSelf());
  EXPECT_FALSE(tower->IsRotating());
  world.RunFrames(1);
}

TEST_F(WallBallista, NoBlackArrowsNoBoltAndTheRingStandsEvenly) {
  Build(0);
  EXPECT_FALSE(ballista->Loaded());
  EXPECT_EQ(ballista->CurrentArrow(), nullptr);
  ballista->ShootArrow();
  EXPECT_EQ(store->GetCurrentArrows(), 0);
  tower->RemoveOneArrow();
  EXPECT_EQ(store->GetCurrentArrows(), 0) << "the store never goes below 0";

  // The ring takes the number it is given, whatever the store holds: four arrows stand here with
  // the store at 0.
  tower->SpawnArrows(4);
  ASSERT_EQ(tower->ArrowsInCircle().size(), 4u);
  const engine::Vec3 centre = tower->transform().Position();
  for (int i = 0; i < 4; ++i) {
    const engine::Vec3 d = tower->ArrowsInCircle()[std::size_t(i)]->transform.Position() - centre;
    EXPECT_NEAR(glm::length(d), 2, 1e-4);
    float yaw = engine::SignedYawBetween(tower->transform().Forward(), d);
    // The fourth arrow stands at 270 degrees, which comes back as -90, and adding 360 restores it.
    // The limit is -1 rather than 0 so that rounding just below zero on the first arrow does not
    // turn it into almost 360.
    if (yaw < -1) yaw += 360;
    EXPECT_NEAR(yaw, 90.0f * float(i), 1e-3) << i;
  }
  tower->SpawnArrows(2);
  world.RunFrames(1);
  EXPECT_EQ(tower->ArrowsInCircle().size(), 2u) << "a new ring replaces the old one";
}

TEST_F(WallBallista, TheBoltHurtsOnlyTheDragonItWasShotAt) {
  Build(5);
  // The dragon aimed at stands well to the side, while the other is straight ahead on the line of
  // flight, so the bolt can only touch the wrong one.
  StandInDragon* told = Dragon({-20, 1.4f, 0});
  StandInDragon* inTheWay = Dragon({0, 1.4f, 12});
  ballista->SetCurrentDragon(told);
  BallistaArrowController* bolt = ballista->CurrentArrow();
  ASSERT_NE(bolt, nullptr);
  // The handle turns empty when the object is destroyed, so it can be tested after the hit, when
  // the plain bolt pointer must no longer be used.
  engine::Handle<engine::GameObject> boltObject(&bolt->gameObject());
  ballista->ShootArrow();
  const int attack = bolt->AttackValue();
  EXPECT_GE(attack, bolt->_attackValueMin);
  EXPECT_LT(attack, bolt->_attackValueMax);
  world.RunSeconds(1);
  EXPECT_TRUE(inTheWay->hits.empty()) << "the dragon it touched is not the one it was shot at";
  ASSERT_EQ(told->hits.size(), 1u);
  EXPECT_EQ(told->hits[0], attack);
  EXPECT_FALSE(boltObject) << "destroyed at the hit";

  // With no dragon told about, nobody is hurt and the bolt flies on.
  world.RunSeconds(2.1);
  ASSERT_TRUE(ballista->Loaded());
  ballista->SetCurrentDragon(nullptr);
  // Taken before the shot, while the bolt is still the loaded one.
  engine::Handle<engine::GameObject> next(&ballista->CurrentArrow()->gameObject());
  ballista->ShootArrow();
  world.RunSeconds(1);
  EXPECT_TRUE(inTheWay->hits.empty());
  EXPECT_EQ(told->hits.size(), 1u);
  ASSERT_TRUE(next);
  // The dragon in the way ends at z = 12 + 1.5 = 13.5, so a bolt beyond 20 has gone right through
  // it.
  EXPECT_GT(next->transform.Position().z, 20);
}

TEST_F(WallBallista, ADragonLayerColliderWithoutADragonIsNoHit) {
  Build(5);
  engine::GameObject* decoy = world.CreateObject("Decoy");
  // The layer and the collider are those of a dragon, but there is no dragon component. The sphere
  // covers z from 6.5 to 9.5, across the bolt's path.
  decoy->SetLayer(battle::kDragonLayer);
  decoy->transform.SetPosition({0, 1.4f, 8});
  decoy->AddComponent<engine::SphereCollider>()->radius = 1.5f;
  BallistaArrowController* bolt = ballista->CurrentArrow();
  engine::Handle<engine::GameObject> boltObject(&bolt->gameObject());
  ballista->ShootArrow();
  world.RunSeconds(1);
  // An assert, because the next lines use the object and read the life time from the bolt, which
  // has to exist still.
  ASSERT_TRUE(boltObject) << "it flies on";
  EXPECT_GT(boltObject->transform.Position().z, 20);
  world.RunSeconds(bolt->_lifeTime);
  EXPECT_FALSE(boltObject) << "and ends with its life time";
}

TEST_F(WallBallista, HeldButtonsTurnWithinTheLimits) {
  Build(1);
  right->buttonPressed = true;
  // Held long enough to come up against the limit, so the heading shows where turning stops and
  // not how fast it goes.
  world.RunSeconds(5);
  right->buttonPressed = false;
  const float heading = ballista->_ballista->transform.EulerAngles().y;
  EXPECT_NEAR(heading, ballista->_horRotAngle, 1.0f);
  up->buttonPressed = true;
  world.RunSeconds(5);
  up->buttonPressed = false;
  const engine::Vec3 aim = ballista->_ballista->transform.Forward();
  EXPECT_GT(aim.y, 0.4f) << "up raises the aim";
  // The forward vector has length 1, so the arcsine of its y is the elevation: a y of 0.5 would be
  // 30 degrees.
  EXPECT_NEAR(std::asin(aim.y) * 180 / 3.14159265f, ballista->_verRotAngle, 1.5f);
}

}  // namespace
