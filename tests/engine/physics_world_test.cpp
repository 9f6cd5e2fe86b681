// Colliders, queries and triggers on the real world, stepped on the fixed clock.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/world.h"

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::GameObject;
using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;
using engine::Vec3;

/// Records trigger hooks as "Enter:Other" lines with the frame they came in.
class TriggerLog : public engine::Component {
 public:
  // Lines are appended in order of arrival, so back() is the newest hook and an empty list means
  // that none has come yet.
  std::vector<std::string> events;
  void OnTriggerEnter(Collider& other) override { events.push_back("Enter:" + other.gameObject().Name()); }
  void OnTriggerStay(Collider& other) override { events.push_back("Stay:" + other.gameObject().Name()); }
  void OnTriggerExit(Collider& other) override { events.push_back("Exit:" + other.gameObject().Name()); }
  // Matches the whole line, not a prefix: "Enter:Unit" does not count "Enter:Unit0".
  int Count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
};

class PhysicsWorld : public ::testing::Test {
 protected:
  static engine::WorldOptions Options() {
    engine::WorldOptions o;
    o.captureLog = true;
    return o;
  }
  engine::World world{Options()};
  // Must stay below world: members initialise in declaration order, and this reference is taken
  // from the world built just above.
  Physics& physics = world.System<Physics>();

  // The size is the full edge length, centred on pos. A box of height 1 at y = -0.5 thus spans -1
  // to 0, which is how Ground() puts its top face at y = 0.
  GameObject* Box(const std::string& name, Vec3 pos, Vec3 size, int layer = 0, bool trigger = false) {
    GameObject* o = world.CreateObject(name);
    o->transform.SetPosition(pos);
    o->SetLayer(layer);
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return o;
  }
  GameObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {100, 1, 100}, engine::kGroundLayer); }
};

TEST_F(PhysicsWorld, RayDownHitsGroundAndRespectsMaskAndLength) {
  GameObject* ground = Ground();
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 5, 0}, {0, -1, 0}, &hit, 10));
  EXPECT_NEAR(hit.point.y, 0, 1e-3);
  EXPECT_NEAR(hit.distance, 5, 1e-3);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4);
  EXPECT_EQ(hit.gameObject(), ground);

  // The hit may be null when only yes or no is wanted. The mask holds one bit per layer, so its
  // complement lets the ray meet every layer but the ground's.
  EXPECT_TRUE(physics.Raycast({0, 5, 0}, {0, -1, 0}, nullptr, 10, engine::LayerBit(engine::kGroundLayer)));
  EXPECT_FALSE(physics.Raycast({0, 5, 0}, {0, -1, 0}, nullptr, 10, ~engine::LayerBit(engine::kGroundLayer)));
  // Four units down from y = 5 end at y = 1, short of the ground's top at 0.
  EXPECT_FALSE(physics.Raycast({0, 5, 0}, {0, -1, 0}, nullptr, 4));
  EXPECT_FALSE(physics.Raycast({0, 5, 0}, {0, 0, 0}, nullptr, 10)) << "no direction, no hit";
}

TEST_F(PhysicsWorld, RayFollowsMovedAndDisabledColliders) {
  GameObject* ground = Ground();
  ground->transform.SetPosition({0, 1.5f, 0});  // top now at 2
  world.Step();
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 5, 0}, {0, -1, 0}, &hit, 10));
  EXPECT_NEAR(hit.point.y, 2, 1e-3);
  // No step follows the switches from here on: a query must honour a disabled collider or an
  // inactive object at once.
  ground->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(physics.Raycast({0, 5, 0}, {0, -1, 0}, &hit, 10));
  ground->GetComponent<BoxCollider>()->SetEnabled(true);
  // The collider is enabled again first, so the miss below can only come from the inactive object.
  ground->SetActive(false);
  EXPECT_FALSE(physics.Raycast({0, 5, 0}, {0, -1, 0}, &hit, 10));
}

TEST_F(PhysicsWorld, RayTriggersCanBeLeftOut) {
  Ground();
  // The zone spans y = 1 to 3, so the ray from y = 5 meets it after 2 units, before the ground at
  // 5. Queries report triggers unless told to ignore them.
  Box("Zone", {0, 2, 0}, {2, 2, 2}, 0, true);
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 5, 0}, {0, -1, 0}, &hit, 10));
  EXPECT_EQ(hit.gameObject()->Name(), "Zone");
  ASSERT_TRUE(physics.Raycast({0, 5, 0}, {0, -1, 0}, &hit, 10, engine::kAllLayers, QueryTriggers::Ignore));
  EXPECT_EQ(hit.gameObject()->Name(), "Ground");
  // All hits come nearest first, unlike the overlap queries, which keep creation order.
  auto all = physics.RaycastAll({0, 5, 0}, {0, -1, 0}, 10);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_LT(all[0].distance, all[1].distance);
}

TEST_F(PhysicsWorld, OverlapsComeInCreationOrderWhateverTheDistance) {
  // Created far to near; the order must not follow distance.
  Box("Far", {4, 0, 0}, {1, 1, 1});
  Box("Near", {0.5f, 0, 0}, {1, 1, 1});
  Box("Middle", {-2, 0, 0}, {1, 1, 1}, 3);
  Box("Zone", {1.5f, 0, 0}, {1, 1, 1}, 0, true);
  Box("Outside", {20, 0, 0}, {1, 1, 1});

  auto names = [](const std::vector<Collider*>& v) {
    std::vector<std::string> n;
    for (auto* c : v) n.push_back(c->gameObject().Name());
    return n;
  };
  using V = std::vector<std::string>;
  // A collider counts once its shape is touched: Far spans x = 3.5 to 4.5 and is reached by the
  // radius of 4, while Outside begins at 19.5.
  EXPECT_EQ(names(physics.OverlapSphere({0, 0, 0}, 4)), (V{"Far", "Near", "Middle", "Zone"}));
  EXPECT_EQ(names(physics.OverlapSphere({0, 0, 0}, 4, engine::kAllLayers, QueryTriggers::Ignore)), (V{"Far", "Near", "Middle"}));
  EXPECT_EQ(names(physics.OverlapSphere({0, 0, 0}, 4, engine::LayerBit(3))), (V{"Middle"}));
  // The probe is given by half extents, unlike a collider's size: 4 reaches x = 4, past Far's near
  // face at 3.5. Read as a full size it would end at 2 and miss Far.
  EXPECT_EQ(names(physics.OverlapBox({0, 0, 0}, {4, 1, 1})), (V{"Far", "Near", "Middle", "Zone"}));
  // The two points are the centres of the capsule's end caps, so it reaches 3 + 0.6 = 3.6 along x,
  // just past Far's face at 3.5.
  EXPECT_EQ(names(physics.OverlapCapsule({-3, 0, 0}, {3, 0, 0}, 0.6f)), (V{"Far", "Near", "Middle", "Zone"}));
  EXPECT_EQ(names(physics.OverlapSphere({10, 0, 0}, 1)), V{});
}

TEST_F(PhysicsWorld, OverlapShapesAreExact) {
  Box("Cube", {0, 0, 0}, {2, 2, 2});  // faces at +-1
  // The sphere's near point is at 1.45 - 0.5 = 0.95, inside the face at 1. On the next line it is
  // at 1.05, a miss by 0.05.
  EXPECT_EQ(physics.OverlapSphere({1.45f, 0, 0}, 0.5f).size(), 1u);
  EXPECT_EQ(physics.OverlapSphere({1.55f, 0, 0}, 0.5f).size(), 0u);
  // A probe turned 45 degrees reaches sqrt(2) along x, an upright one only 1.
  EXPECT_EQ(physics.OverlapBox({2.3f, 0, 0}, {1, 1, 1}, engine::YawRotation(45)).size(), 1u);
  // Upright, the probe's near face lies at 2.3 - 1 = 1.3, clear of the cube. Turned, its edge came
  // to about 2.3 - 1.41 = 0.89, inside it.
  EXPECT_EQ(physics.OverlapBox({2.3f, 0, 0}, {1, 1, 1}, engine::YawRotation(0)).size(), 0u);
}

TEST_F(PhysicsWorld, CastsStopAtTheFirstSolidAndSkipTheIgnoredObject) {
  Ground();
  GameObject* wall = Box("Wall", {0, 1, 5}, {4, 2, 0.5f});
  RaycastHit hit;
  // The sphere's lowest point is at y = 0.5, so it passes over the ground and the wall is the
  // first thing in its way.
  ASSERT_TRUE(physics.SphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, &hit, 10));
  EXPECT_EQ(hit.gameObject(), wall);
  // The distance is how far the sphere's centre travels, not how far the contact point lies: the
  // wall's near face is at 4.75, less the radius of 0.5 gives 4.25.
  EXPECT_NEAR(hit.distance, 5 - 0.25f - 0.5f, 0.02f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3);
  // With the wall ignored nothing else stands in the path, so the cast misses.
  EXPECT_FALSE(physics.SphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, &hit, 10, engine::kAllLayers, QueryTriggers::Collide, wall));
  // The lower cap reaches down to y = 0.6 - 0.5 = 0.1, which keeps the capsule off the ground.
  ASSERT_TRUE(physics.CapsuleCast({0, 0.6f, 0}, {0, 1.6f, 0}, 0.5f, {0, 0, 1}, &hit, 10));
  EXPECT_NEAR(hit.distance, 4.25f, 0.02f);
}

TEST_F(PhysicsWorld, TriggersEnterStayExitAfterTheStep) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
  auto* zoneLog = zone->AddComponent<TriggerLog>();
  GameObject* unit = Box("Unit", {10, 0, 0}, {0.5f, 0.5f, 0.5f});
  auto* unitLog = unit->AddComponent<TriggerLog>();

  // A first step with the unit far off shows that merely existing sends no hook.
  world.Step();
  EXPECT_TRUE(zoneLog->events.empty());
  unit->transform.SetPosition({0.5f, 0, 0});
  EXPECT_TRUE(zoneLog->events.empty()) << "nothing is delivered before the step";
  world.Step();
  EXPECT_EQ(zoneLog->Count("Enter:Unit"), 1);
  EXPECT_EQ(unitLog->Count("Enter:Zone"), 1) << "both sides are told";
  world.RunFrames(3);
  // Enter is sent once for an overlap, and stays follow for as long as it lasts.
  EXPECT_EQ(zoneLog->Count("Enter:Unit"), 1);
  EXPECT_GE(zoneLog->Count("Stay:Unit"), 2);
  unit->transform.SetPosition({10, 0, 0});
  world.RunFrames(2);
  EXPECT_EQ(zoneLog->Count("Exit:Unit"), 1);
  EXPECT_EQ(unitLog->Count("Exit:Zone"), 1);
  // Exit is the last line although two frames have run: no stay may follow it.
  EXPECT_EQ(zoneLog->events.back(), "Exit:Unit");
}

TEST_F(PhysicsWorld, TriggerActivatedWhileOverlappingEnters) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
  auto* log = zone->AddComponent<TriggerLog>();
  Box("Unit", {0.2f, 0, 0}, {0.5f, 0.5f, 0.5f});
  world.RunFrames(3);
  ASSERT_EQ(log->Count("Enter:Unit"), 1);

  zone->SetActive(false);
  world.RunFrames(3);
  EXPECT_EQ(log->Count("Exit:Unit"), 0) << "hiding sends no exit";
  // Hiding forgot the overlap without an exit, so showing the zone starts a new one. Enters and
  // exits need not balance: this test ends with three enters and no exit, which matters to code
  // that counts units by pairing them.
  zone->SetActive(true);
  world.RunFrames(2);
  EXPECT_EQ(log->Count("Enter:Unit"), 2) << "activated while overlapping";

  // Disabled and enabled again between two steps still counts as a new overlap.
  auto* box = zone->GetComponent<BoxCollider>();
  box->SetEnabled(false);
  box->SetEnabled(true);
  world.RunFrames(2);
  EXPECT_EQ(log->Count("Enter:Unit"), 3);
  EXPECT_EQ(log->Count("Exit:Unit"), 0);
}

TEST_F(PhysicsWorld, DestroyingSendsNoExit) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
  auto* log = zone->AddComponent<TriggerLog>();
  GameObject* unit = Box("Unit", {0.2f, 0, 0}, {0.5f, 0.5f, 0.5f});
  world.RunFrames(3);
  ASSERT_EQ(log->Count("Enter:Unit"), 1);
  world.Destroy(unit);
  world.RunFrames(3);
  EXPECT_EQ(log->Count("Exit:Unit"), 0);
  // The destroyed unit just falls silent: the last the zone hears of it is a stay.
  EXPECT_EQ(log->events.back(), "Stay:Unit");
}

TEST_F(PhysicsWorld, PlainSolidsTouchingEachOtherAreNoEvents) {
  GameObject* a = Box("A", {0, 0, 0}, {2, 2, 2});
  auto* log = a->AddComponent<TriggerLog>();
  // The boxes overlap from x = -0.5 to 1, yet neither is a trigger, so no hook is sent.
  Box("B", {0.5f, 0, 0}, {2, 2, 2});
  world.RunFrames(3);
  EXPECT_TRUE(log->events.empty());
}

TEST_F(PhysicsWorld, HookThatDestroysItsPartnerIsSafe) {
  struct Killer : engine::Component {
    // Destroys the partner from inside the hook, while other pairs may still be waiting for
    // delivery.
    void OnTriggerEnter(Collider& other) override { world().Destroy(&other.gameObject()); }
  };
  GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
  zone->AddComponent<Killer>();
  // The five units stand at x = 0 to 0.4, all within the zone's reach of 1, so each one overlaps
  // it from the start.
  for (int i = 0; i < 5; ++i) Box("Unit" + std::to_string(i), {0.1f * float(i), 0, 0}, {0.5f, 0.5f, 0.5f});
  world.RunFrames(3);
  // Only the zone's own collider is left: every unit got its enter, and every destroyed collider
  // left the count.
  EXPECT_EQ(physics.ColliderCount(), 1u);
}

}  // namespace

TEST_F(PhysicsWorld, StillPairsKeepTheirContactsStepAfterStep) {
  // Neither side moves for many steps: the pair stays in contact without
  // being tested again, and the first move is seen at once.
  GameObject* zone = Box("Zone", {0, 0, 0}, {4, 2, 4}, 0, true);
  auto* log = zone->AddComponent<TriggerLog>();
  GameObject* house = Box("House", {1, 0, 0}, {1, 1, 1});
  world.RunSeconds(1);
  EXPECT_EQ(log->Count("Enter:House"), 1);
  const int staysAfterOneSecond = log->Count("Stay:House");
  // A floor rather than an exact number. The next second must add at least as many again, so a
  // resting pair cannot go quiet.
  EXPECT_GE(staysAfterOneSecond, 45);
  world.RunSeconds(1);
  EXPECT_GE(log->Count("Stay:House"), staysAfterOneSecond + 45) << "a stay every step while still";
  EXPECT_EQ(log->Count("Exit:House"), 0);
  house->transform.SetPosition({1.5f, 0, 0});  // still inside
  world.Step();
  EXPECT_EQ(log->Count("Exit:House"), 0);
  // House now starts at x = 8.5, well beyond the zone's face at 2, so the kept contact must be
  // dropped.
  house->transform.SetPosition({9, 0, 0});
  world.RunFrames(2);
  EXPECT_EQ(log->Count("Exit:House"), 1);
}

namespace {

/// Counts of each trigger hook since the last look.
struct Tally {
  // The order matters for the short forms below: {0, 3, 0} is three stays. As a wanted result,
  // enter and exit are exact while stay is a minimum.
  int enter = 0, stay = 0, exit = 0;
};
// Empties the log as it counts, so each phase sees only its own hooks.
Tally TakeTally(TriggerLog& log) {
  Tally t;
  for (auto& e : log.events) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. Whatever is neither enter nor stay counts as an exit, as the log writes just three
    // kinds of line.
    if (e.rfind("Enter:", 0) == 0) ++t.enter;
    else if (e.rfind("Stay:", 0) == 0) ++t.stay;
    else ++t.exit;
  }
  log.events.clear();
  return t;
}

}  // namespace

TEST_F(PhysicsWorld, LargeZonesEnterStayAndExitWhetherAUnitIsWhollyInsideOrAcrossTheEdge) {
  // A unit walks into, around and out of big zones of each shape: wholly
  // inside, across an edge, inside the zone's bounding box but outside it.
  struct Case {
    const char* name;
    int shape;         // 0 box, 1 turned box, 2 sphere
    Vec3 acrossEdge;   // the unit straddles the zone's surface here
    Vec3 nearOutside;  // within the zone's bounding box, yet outside it
  };
  // The turned box has corners at 5 * sqrt(2) = 7.07 on the axes, so x = 6.9 straddles one. The
  // point (5.5, 5.5) is within those bounds but 7.78 out along the diagonal, where the face is at
  // 5. For the sphere, (4.2, 4.2) is 5.94 from the centre, too far for radii of 5 and 0.25.
  const Case cases[] = {
      {"box", 0, {5, 0, 0}, {5.6f, 0, 0}},
      {"turned box", 1, {6.9f, 0, 0}, {5.5f, 0, 5.5f}},
      {"sphere", 2, {5, 0, 0}, {4.2f, 0, 4.2f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A world for each case, so no overlap or log line carries over from the shape before.
    engine::World w{Options()};
    GameObject* zone = w.CreateObject("Zone");
    if (k.shape == 2) {
      auto* s = zone->AddComponent<engine::SphereCollider>();
      s->radius = 5;
      s->isTrigger = true;
    } else {
      auto* b = zone->AddComponent<BoxCollider>();
      b->size = {10, 10, 10};
      b->isTrigger = true;
      if (k.shape == 1) zone->transform.SetRotation(engine::FromEulerDegrees({0, 45, 0}));
    }
    auto* log = zone->AddComponent<TriggerLog>();
    GameObject* unit = w.CreateObject("Unit");
    unit->transform.SetPosition({20, 0, 0});
    auto* cap = unit->AddComponent<engine::CapsuleCollider>();
    cap->radius = 0.25f;
    cap->height = 1.5f;

    // Moves the unit, runs four frames and compares the hooks of those frames alone. A wanted stay
    // of 0 means none at all, any other value a minimum.
    auto phase = [&](Vec3 at, Tally want, const char* what) {
      SCOPED_TRACE(what);
      unit->transform.SetPosition(at);
      w.RunFrames(4);
      const Tally got = TakeTally(*log);
      EXPECT_EQ(got.enter, want.enter);
      EXPECT_EQ(got.exit, want.exit);
      if (want.stay) EXPECT_GE(got.stay, want.stay);
      else EXPECT_EQ(got.stay, 0);
    };
    // The phases build on each other: whether an enter or an exit is due depends on where the last
    // one left the unit. Being across the edge counts as overlapping, so "back inside" expects no
    // new enter.
    phase({20, 0, 0}, {0, 0, 0}, "far away");
    phase({0, 0, 0}, {1, 1, 0}, "straight to the middle");
    phase({0, 0, 0}, {0, 3, 0}, "still in the middle");
    phase(k.acrossEdge, {0, 3, 0}, "across the edge");
    phase({1, 0, 1}, {0, 3, 0}, "back inside");
    unit->transform.SetRotation(engine::FromEulerDegrees({30, 60, 0}));
    phase({1, 0, 1}, {0, 3, 0}, "turned inside");
    phase(k.nearOutside, {0, 0, 1}, "just outside");
    phase({0.5f, 0, 0}, {1, 1, 0}, "inside again");
    phase(k.nearOutside, {0, 0, 1}, "out again");
    phase(k.acrossEdge, {1, 1, 0}, "onto the edge from outside");
    phase({20, 0, 0}, {0, 0, 1}, "far away again");
  }
}
