// The radar and its markers on the fixed clock: where an icon sits and how
// opaque it is by distance and settings, registration that waits for a
// radar, a scene with two radars, and the arrow or map turning with the centre.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/presentation/canvas.h"
#include "engine/world.h"
#include "town/sky/minimap.h"

namespace {

using town::MapCanvasController;
using town::MapMarker;

constexpr float kMapRadius = 50;  // the inner map is 100 x 100
constexpr float kIconSize = 6.5f;
// An icon at the edge still lies wholly inside the map: its centre stops half an icon short of the
// rim, at 50 - 3.25 = 46.75.
constexpr float kEdge = kMapRadius - kIconSize / 2;

// Sets up a world with a hero as the centre and lets each test decide when radars and markers
// appear, since the order and timing of registration are part of what is tested. A marker is
// placed in the world, its icon is placed on the map, and the tests compare the two after a step.
// Nothing registers until the clock has run.
class Minimap : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::WorldOptions o;
    o.captureLog = true;
    world = std::make_unique<engine::World>(o);
    centre = world->CreateObject("Hero");
  }
  // Builds the tree the radar looks for: the marker group inside the inner map, the arrow directly
  // under the radar. The parts are added after the controller, which works because the radar
  // becomes ready only about a second later on the clock.
  MapCanvasController* MakeRadar(const char* name = "Radar") {
    auto* r = world->CreateObject(name);
    r->AddComponent<engine::RectTransform>();
    auto* radar = r->AddComponent<MapCanvasController>();
    radar->playerTransform = centre;
    auto* inner = world->CreateObject("InnerMap", r);
    inner->AddComponent<engine::RectTransform>()->size = engine::Vec2(2 * kMapRadius);
    inner->AddComponent<town::InnerMap>();
    auto* group = world->CreateObject("MarkerGroup", inner);
    group->AddComponent<engine::RectTransform>();
    group->AddComponent<town::MarkerGroup>();
    auto* arrow = world->CreateObject("MapArrow", r);
    arrow->AddComponent<engine::RectTransform>();
    arrow->AddComponent<town::MapArrow>();
    return radar;
  }
  // The sprite is set before the clock runs, so it is in place when the marker registers and its
  // icon is made.
  MapMarker* MakeMarker(engine::Vec3 at, const char* name = "Thing") {
    auto* g = world->CreateObject(name);
    g->transform.SetPosition(at);
    auto* m = g->AddComponent<MapMarker>();
    m->markerSprite = "Icon";
    return m;
  }
  // Measured in the map's plane from its centre, in map units rather than world units.
  float IconDistance(MapMarker* m) {
    const engine::Vec3 p = m->MarkerImage()->transform().LocalPosition();
    return std::hypot(p.x, p.y);
  }

  std::unique_ptr<engine::World> world;
  engine::GameObject* centre = nullptr;
};

TEST_F(Minimap, IconsSitAndFadeByDistanceAndSettings) {
  // Inside the range an icon's place is its share of the range times kEdge: 5 of 10 gives 23.375,
  // and with a scale of 2, 15 of 20 gives 35.06. Between range and maximum it stays on the edge
  // and fades: at 15 of 10 to 20 the opacity is 5 / 10 = 0.5, while 19.5 would give 0.05 and is
  // raised to the least value, 0.3. For cases that are not shown, the last two values are not
  // compared.
  struct Case {
    const char* what;
    float range, maximum, scale;
    bool hide, opacity;
    float distance;
    bool shown;
    float at, alpha;  // icon distance from the map's centre, and its opacity
  } cases[] = {
      {"defaults, on the range", 10, 10, 1, true, true, 10.0f, true, kEdge, 1},
      {"defaults, just beyond", 10, 10, 1, true, true, 10.1f, false, 0, 0},
      {"half the range", 10, 10, 1, true, true, 5, true, kEdge / 2, 1},
      {"at the centre", 10, 10, 1, true, true, 0, true, 0, 1},
      {"on the edge, half faded", 10, 20, 1, false, true, 15, true, kEdge, 0.5f},
      {"on the edge, at the least opacity", 10, 20, 1, false, true, 19.5f, true, kEdge, 0.3f},
      {"on the edge without fading", 10, 20, 1, false, false, 19.5f, true, kEdge, 1},
      {"beyond the maximum", 10, 20, 1, false, true, 20.5f, false, 0, 0},
      {"maximum equal to the range", 10, 10, 1, false, true, 10.5f, false, 0, 0},
      {"scale doubles both distances", 10, 10, 2, true, true, 15, true, kEdge * 0.75f, 1},
      {"a range of 0 shows nothing", 0, 10, 1, false, true, 3, false, 0, 0},
      {"a scale of 0 shows nothing", 10, 10, 0, false, true, 3, false, 0, 0},
  };
  MapCanvasController* radar = MakeRadar();
  MapMarker* m = MakeMarker({0, 0, 1});
  // All cases share one marker, which must be registered before the first of them.
  world->RunSeconds(MapMarker::kRetrySeconds + 0.1);
  ASSERT_TRUE(m->Registered());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    radar->radarDistance = c.range;
    radar->maxRadarDistance = c.maximum;
    radar->scale = c.scale;
    radar->hideOutOfRadius = c.hide;
    radar->useOpacity = c.opacity;
    // Diagonal, so both axes of the direction count.
    const float k = c.distance / std::sqrt(2.0f);
    // The height of 3 must not count. If it did, the case at exactly 10 would measure about 10.44
    // and fall out of range.
    m->transform().SetPosition({k, 3, k});
    world->Step();
    // Fatal, because the place and opacity of an icon that is not visible mean nothing.
    ASSERT_EQ(m->isVisible(), c.shown);
    if (!c.shown) continue;
    EXPECT_NEAR(IconDistance(m), c.at, 1e-3f);
    EXPECT_NEAR(m->MarkerImage()->colour.a, c.alpha, 1e-4f);
    // At distance 0 there is no direction to check.
    if (c.distance > 0) {
      const engine::Vec3 p = m->MarkerImage()->transform().LocalPosition();
      EXPECT_GT(p.x, 0);
      EXPECT_NEAR(p.x, p.y, 1e-3f);  // world +z is up on the map
    }
  }
}

TEST_F(Minimap, AnIconFollowsItsObjectAndAnInactiveMarkerIsHidden) {
  MakeRadar();
  // Away from the world's origin, so an icon placed by absolute position instead of by offset
  // would fail. The marker is 5 ahead of the centre, half the range, which gives 23.375 upwards.
  centre->transform.SetPosition({100, 0, 100});
  MapMarker* m = MakeMarker({100, 0, 105});
  world->RunSeconds(MapMarker::kRetrySeconds + 0.1);
  ASSERT_TRUE(m->isVisible());
  EXPECT_NEAR(m->MarkerImage()->transform().LocalPosition().y, kEdge / 2, 1e-3f);
  EXPECT_NEAR(m->MarkerImage()->transform().LocalPosition().x, 0, 1e-3f);
  // Now 5 to the side of the centre towards -x, so the icon moves to the left half of the map.
  m->transform().SetPosition({95, 0, 100});
  world->Step();
  EXPECT_NEAR(m->MarkerImage()->transform().LocalPosition().x, -kEdge / 2, 1e-3f);
  m->isActive = false;
  world->Step();
  EXPECT_FALSE(m->isVisible());
  // Destroying the marked object takes its icon with it.
  engine::Handle<engine::GameObject> icon = &m->MarkerImage()->gameObject();
  // The handle to the icon is taken before this call, because the marker that leads to it goes
  // away with its object. The step lets the destruction take effect before the handle is read.
  world->Destroy(&m->gameObject());
  world->Step();
  EXPECT_EQ(icon.Get(), nullptr);
}

TEST_F(Minimap, AMarkerPlacedBeforeAnyRadarRegistersOnceOneExists) {
  MapMarker* m = MakeMarker({0, 0, 2});
  // The clock stands at 3.5 s, after the first failed try at 3 s.
  world->RunSeconds(MapMarker::kRetrySeconds + 0.5);
  EXPECT_FALSE(m->Registered());
  EXPECT_EQ(world->GetLog().LinesAt(engine::LogLevel::Error).size(), 1u) << "the missing radar is told once";
  MakeRadar();  // at 3.5 s; ready at 4.5 s; the marker tries again at 6 s
  // At 5.9 s the radar has long been ready, but the marker has not yet tried again. The next 0.2 s
  // carry the clock past 6 s.
  world->RunSeconds(2.4);
  EXPECT_FALSE(m->Registered());
  world->RunSeconds(0.2);
  ASSERT_TRUE(m->Registered());
  world->Step();
  EXPECT_TRUE(m->isVisible());
  EXPECT_EQ(m->MarkerImage()->sprite, "Icon");
  EXPECT_EQ(m->MarkerImage()->gameObject().Parent()->Name(), "MarkerGroup");
}

TEST_F(Minimap, TwoRadarsPlaceNoIconsAndSaySo) {
  MakeRadar("Radar1");
  MakeRadar("Radar2");
  MapMarker* m = MakeMarker({0, 0, 2});
  // Long enough for several tries of the marker. None may succeed, and none may add a second error
  // line.
  world->RunSeconds(10);
  EXPECT_FALSE(m->Registered());
  EXPECT_EQ(MapCanvasController::Instance(*world), nullptr);
  const auto errors = world->GetLog().LinesAt(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "You have more than one MapCanvasController in the scene.");
  EXPECT_TRUE(town::MinimapDump(*world).empty());
}

TEST_F(Minimap, TheArrowTurnsAgainstTheCentresHeadingOrTheMapTurnsInstead) {
  MapCanvasController* radar = MakeRadar();
  // Lets the radar become ready before the centre turns.
  world->RunSeconds(1.1);
  centre->transform.SetEulerAngles({0, 90, 0});
  world->Step();
  auto* arrow = world->Find("Radar/MapArrow");
  EXPECT_NEAR(arrow->transform.LocalEulerAngles().z, 270, 1e-3f);  // -90, as angles read 0..360
  // The heading moves from the arrow to the whole radar: the radar now turns by +90 and the arrow
  // goes back to 0 within it.
  radar->rotateMap = true;
  world->Step();
  EXPECT_NEAR(radar->transform().LocalEulerAngles().z, 90, 1e-3f);
  EXPECT_NEAR(arrow->transform.LocalEulerAngles().z, 0, 1e-3f);
}

// The controller stands alone, with no centre and no children. One missing part must not hide the
// next: all four lines have to be in the log.
TEST_F(Minimap, ARadarWithoutItsPartsOrCentreSaysWhatIsMissing) {
  auto* r = world->CreateObject("Bare");
  r->AddComponent<MapCanvasController>();
  world->RunSeconds(1.1);
  for (const char* line : {"You must specify the player transform", "InnerMap component is missing from children",
                           "MapArrow component is missing from children",
                           "MerkerGroup component is missing. It must be a child of InnerMap"})
    EXPECT_TRUE(world->GetLog().Contains(line)) << line;
}

}  // namespace
