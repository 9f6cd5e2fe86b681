// What the scene renderer makes of the world before it draws, without a
// display: the screen's camera, what a body is to the player, which
// triggers show as things, and the health bars.
#include "window/scene_look.h"

#include <gtest/gtest.h>

#include <string>

#include "battle/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/presentation/camera.h"
#include "war_fixtures.h"

namespace {

using window::scene::BodyKind;

// Builds bare bodies in the war fixture's world, so that a test chooses just the layer, shape,
// trigger flag and parent that the scene's rules look at.
class SceneLook : public wartest::WarWorld {
 protected:
  // The shape is a parameter because it can decide the class: on the enemies' layer a box counts
  // as scenery and a sphere as an enemy.
  template <class Shape = engine::BoxCollider>
  engine::Collider* Body(const std::string& name, int layer, bool trigger = false, engine::GameObject* parent = nullptr) {
    engine::GameObject* o = world.CreateObject(name, parent);
    o->SetLayer(layer);
    auto* c = o->AddComponent<Shape>();
    c->isTrigger = trigger;
    return c;
  }
};

TEST_F(SceneLook, TheScreensCameraIsTheHighestThatFillsNoPicture) {
  EXPECT_EQ(window::scene::ScreenCamera(world), nullptr);
  const auto camera = [&](const char* name, float depth) {
    auto* c = world.CreateObject(name)->AddComponent<engine::Camera>();
    c->depth = depth;
    return c;
  };
  // Of the depths 0, 2, 5 and 6 the two highest drop out, one for drawing into a picture and one
  // for being off, which leaves the camera at 2.
  camera("Low", 0);
  engine::Camera* high = camera("High", 2);
  camera("Portrait", 5)->targetPicture = "Portrait";
  camera("Off", 6)->SetEnabled(false);
  EXPECT_EQ(window::scene::ScreenCamera(world), high);
  // Without one the town is seen from above, and what lies behind the eye is out of sight.
  const auto view = window::scene::ViewThrough(nullptr, 320, 180);
  EXPECT_GT(view.eye.y, 20);
  EXPECT_TRUE(view.Sees(battle::kGroundLayer, {0, 0, 40}, 1));
  // Going back ten units along the view's own forward gives a point behind the eye whichever way
  // the default view is turned.
  EXPECT_FALSE(view.Sees(battle::kGroundLayer, view.eye - view.forward * 10.0f, 1));
}

TEST_F(SceneLook, OfTwoCamerasAtOneDepthTheOneEnabledLaterIsSeen) {
  // The follow camera and a cut scene's camera share the default depth.
  auto* game = world.CreateObject("Game")->AddComponent<engine::Camera>();
  auto* cut = world.CreateObject("CutScene")->AddComponent<engine::Camera>();
  EXPECT_EQ(window::scene::ScreenCamera(world), cut) << "made later, enabled later";
  struct Step {
    const char* what;
    engine::Camera* toggled;
    bool on;
    engine::Camera* seen;
  } steps[] = {
      {"the cut scene's camera off", cut, false, game},
      {"turned on over the game's", cut, true, cut},
      {"the game's turned off and on again comes back over it", game, false, cut},
      {"", game, true, game},
      {"its object hidden and shown again", nullptr, true, cut},
  };
  // The steps share one world and build on each other, so their order matters. The winner runs
  // game, cut, cut, game, cut: at equal depth the camera switched on last is seen, and switching
  // off the one not seen changes nothing.
  for (const auto& s : steps) {
    // A row without a camera toggles the cut scene's whole object instead, which must count as a
    // fresh enabling just as SetEnabled does.
    if (s.toggled) s.toggled->SetEnabled(s.on);
    else {
      cut->gameObject().SetActive(false);
      cut->gameObject().SetActive(true);
    }
    EXPECT_EQ(window::scene::ScreenCamera(world), s.seen) << s.what;
  }
  // A higher depth still wins, whenever it was enabled.
  game->depth = 1;
  // The cut scene's camera was enabled last, yet depth 1 beats its default depth; recency only
  // settles ties.
  EXPECT_EQ(window::scene::ScreenCamera(world), game);
}

TEST_F(SceneLook, EachBodyIsClassedByTagLayerAndKind) {
  // The sword below is made as a child of this object and has neither tag nor special layer, so
  // only its parent can make it the hero's.
  engine::GameObject* hero = world.CreateObject("Hero");
  struct Case {
    const char* name;
    engine::Collider* body;
    BodyKind kind;
  } cases[] = {
      {"the hero's sword", Body("Sword", battle::kDefaultLayer, false, hero), BodyKind::Hero},
      {"a body tagged as a defender", Body("Tagged", battle::kDefaultLayer), BodyKind::Defender},
      {"a body on the units' layer", Body("Unit", battle::kUnitsLayer), BodyKind::Defender},
      {"a body tagged as an enemy", Body("Orc", battle::kDefaultLayer), BodyKind::Enemy},
      {"an untagged creature of the enemy", Body<engine::SphereCollider>("Boss", battle::kEnemiesLayer), BodyKind::Enemy},
      {"an enemy siege engine", Body("Ram", battle::kEnemiesLayer), BodyKind::Scenery},
      {"a drawn trigger", Body("Shot", battle::kDefaultLayer, true), BodyKind::Thing},
      {"a wall", Body("Wall", battle::kWallsLayer), BodyKind::Scenery},
  };
  // Tags are set by position in the table, so rows 1 and 3 must keep their places. Both bodies lie
  // on the default layer, which leaves the tag alone to decide their class.
  cases[1].body->gameObject().SetTag(battle::kDefenderTag);
  cases[3].body->gameObject().SetTag(battle::kEnemyUnitTag);
  for (const auto& c : cases)
    EXPECT_EQ(window::scene::Classify(c.body->gameObject(), *c.body, hero), c.kind) << c.name;
  EXPECT_EQ(window::scene::Classify(cases[0].body->gameObject(), *cases[0].body, nullptr), BodyKind::Scenery)
      << "without a hero, his things are scenery";
}

TEST_F(SceneLook, EveryPickupShowsAsAThingWhateverItsKindButZonesDoNot) {
  // The economy's, the war loot's own, and the older store's black arrows.
  for (const char* made : {"CoinPile", "Gem", "MiracleStone", "LootBigCoin", "LootGem", "BlackArrowBundle"}) {
    engine::GameObject* o = world.Instantiate(made, {0, 0, 0});
    ASSERT_NE(o, nullptr) << made;
    auto* trigger = o->GetComponent<engine::Collider>();
    ASSERT_NE(trigger, nullptr) << made;
    EXPECT_TRUE(trigger->isTrigger) << made;
    EXPECT_TRUE(window::scene::Drawn(*trigger)) << made;
  }
  // The same trigger is asked about twice: hidden while it is a bare zone, drawn once it has a
  // rigid body.
  engine::Collider* zone = Body("Zone", battle::kDefaultLayer, true);
  EXPECT_FALSE(window::scene::Drawn(*zone));
  zone->gameObject().AddComponent<engine::RigidBody>();
  EXPECT_TRUE(window::scene::Drawn(*zone)) << "a trigger with a body flies: a shot";
}

TEST_F(SceneLook, OnlyLivingUnitsCarryABarAtTheirBarPlace) {
  battle::Defender* guard = MakeDefender("Guard", {3, 0, 0});
  battle::EnemyUnit* orc = MakeEnemy("Orc", {0, 0, 5});
  // Only the orc gets a child named HpBar, at height 3, and its bar is expected 0.15 above that.
  // The guard has none and stands at height 0, so its bar falls back to 2.3.
  world.CreateObject("HpBar", &orc->gameObject())->transform.SetLocalPosition({0, 3, 0});
  Settle();
  const float full = guard->GetCurMaxHP();
  // More than 4 points are needed so that the quarter, cut to a whole number, is at least 1. With
  // 100 points the hit is 25, and taken in full it would leave a fill of 0.75, under the 0.8
  // checked below.
  ASSERT_GT(full, 4);
  guard->GetDamage(int(full / 4));
  const auto g = window::scene::HealthBarOf(guard->gameObject());
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->enemy);
  EXPECT_NEAR(g->fill, guard->GetCurHP() / full, 1e-4f);
  EXPECT_LT(g->fill, 0.8f);
  EXPECT_NEAR(g->at.y, 2.3f, 1e-4f) << "over the head without a bar place";
  const auto o = window::scene::HealthBarOf(orc->gameObject());
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->enemy);
  EXPECT_NEAR(o->at.y, 3.15f, 1e-4f);
  EXPECT_FALSE(window::scene::HealthBarOf(*world.CreateObject("Rock")));
  // The world is not stepped after this call, so the bar must go as soon as the unit starts dying,
  // while its object can still be asked.
  guard->DyingProcess();
  EXPECT_FALSE(window::scene::HealthBarOf(guard->gameObject()));
}

}  // namespace
