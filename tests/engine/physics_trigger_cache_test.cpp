// Trigger events where the physics world reuses last step's answers: still
// pairs, an unchanged touching list, hooks that change the world under the
// delivery, and colliders that change kind of partner (trigger, body).

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/world.h"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::GameObject;
using engine::Physics;
using engine::SphereCollider;
using engine::Vec3;

/// Writes "<object> Enter <other>" lines to a log shared by every recorder.
class Recorder : public engine::Component {
 public:
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider& other) override { Note("Enter", other); }
  void OnTriggerStay(Collider& other) override { Note("Stay", other); }
  void OnTriggerExit(Collider& other) override { Note("Exit", other); }

 private:
  void Note(const char* what, Collider& other) {
    if (log) log->push_back(gameObject().Name() + " " + what + " " + other.gameObject().Name());
  }
};

/// Overrides nothing: a send to its object must not reach it.
class Silent : public engine::Component {};

class TriggerCache : public ::testing::Test {
 protected:
  static engine::WorldOptions Options() {
    engine::WorldOptions o;
    o.captureLog = true;
    return o;
  }
  engine::World world{Options()};
  Physics& physics = world.System<Physics>();
  std::vector<std::string> log;

  GameObject* Zone(const std::string& name, Vec3 pos, Vec3 size) {
    GameObject* o = world.CreateObject(name);
    o->transform.SetPosition(pos);
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = true;
    return o;
  }
  GameObject* Unit(const std::string& name, Vec3 pos) {
    GameObject* o = world.CreateObject(name);
    o->transform.SetPosition(pos);
    auto* c = o->AddComponent<CapsuleCollider>();
    c->radius = 0.3f;
    c->height = 1.8f;
    return o;
  }
  Recorder* Record(GameObject* o) {
    auto* r = o->AddComponent<Recorder>();
    r->log = &log;
    return r;
  }
  /// The lines of the next physics step alone.
  std::vector<std::string> NextStep() {
    log.clear();
    const double t = world.Clock().physicsTime;
    while (world.Clock().physicsTime == t) world.Step();
    return log;
  }
  int Count(const std::vector<std::string>& lines, const std::string& line) {
    return int(std::count(lines.begin(), lines.end(), line));
  }
};

using Lines = std::vector<std::string>;

TEST_F(TriggerCache, EachStepDeliversExitsThenEntersThenStaysInCreationOrder) {
  GameObject* west = Zone("West", {-5, 0, 0}, {4, 4, 4});
  GameObject* east = Zone("East", {5, 0, 0}, {4, 4, 4});
  Record(west);
  Record(east);
  GameObject* a = Unit("A", {-5, 0, 0});
  GameObject* b = Unit("B", {5, 0, 0});
  Unit("C", {5, 0, 1});
  world.RunFrames(3);
  // Still: the same stays in the same order, step after step.
  const Lines still = NextStep();
  EXPECT_EQ(still, (Lines{"West Stay A", "East Stay B", "East Stay C"}));
  EXPECT_EQ(NextStep(), still);
  // One unit leaves, one arrives, in the same step.
  a->transform.SetPosition({5, 0, -1});
  b->transform.SetPosition({-5, 0, 0});
  EXPECT_EQ(NextStep(), (Lines{"West Exit A", "East Exit B", "West Enter B", "East Enter A", "East Stay C"}));
  EXPECT_EQ(NextStep(), (Lines{"West Stay B", "East Stay A", "East Stay C"}));
}

TEST_F(TriggerCache, OnlyOverridingComponentsAreCalledAndAReceiverAddedLaterGetsTheStays) {
  GameObject* zone = Zone("Zone", {0, 0, 0}, {4, 4, 4});
  zone->AddComponent<Silent>();
  GameObject* unit = Unit("Unit", {0, 0, 0});
  world.RunFrames(3);
  EXPECT_TRUE(NextStep().empty());
  // Neither object had a receiver; the pair was tracked all the same.
  Record(zone);
  EXPECT_EQ(NextStep(), (Lines{"Zone Stay Unit"})) << "no enter for a pair already touching";
  unit->transform.SetPosition({20, 0, 0});
  EXPECT_EQ(NextStep(), (Lines{"Zone Exit Unit"}));
}

TEST_F(TriggerCache, AComponentAddedByAHookWaitsForTheNextEvent) {
  struct Adder : engine::Component {
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider&) override {
      auto* r = gameObject().AddComponent<Recorder>();
      r->log = log;
    }
  };
  GameObject* zone = Zone("Zone", {0, 0, 0}, {4, 4, 4});
  zone->AddComponent<Adder>()->log = &log;
  Unit("Unit", {20, 0, 0})->transform.SetPosition({0, 0, 0});
  EXPECT_EQ(NextStep(), Lines{}) << "the added recorder missed the enter that made it";
  EXPECT_EQ(NextStep(), (Lines{"Zone Stay Unit"}));
}

TEST_F(TriggerCache, HooksThatDisableOrDestroyOthersLeaveTheRestTheirEvents) {
  // A's stay hook takes B's collider away and destroys C; the zone still
  // hears every pair that is live when its turn comes.
  struct Wrecker : engine::Component {
    engine::Handle<GameObject> b, c;
    bool armed = false;
    void OnTriggerStay(Collider&) override {
      if (!armed) return;
      armed = false;
      if (auto* o = b.Get()) o->GetComponent<CapsuleCollider>()->SetEnabled(false);
      if (auto* o = c.Get()) world().Destroy(o);
    }
  };
  GameObject* zone = Zone("Zone", {0, 0, 0}, {4, 4, 4});
  GameObject* a = Unit("A", {0, 0, 0});
  GameObject* b = Unit("B", {0.5f, 0, 0});
  GameObject* c = Unit("C", {-0.5f, 0, 0});
  Unit("D", {0, 0, 0.5f});
  auto* w = a->AddComponent<Wrecker>();
  w->b = engine::Handle<GameObject>(b);
  w->c = engine::Handle<GameObject>(c);
  world.RunFrames(3);
  Record(zone);
  EXPECT_EQ(NextStep(), (Lines{"Zone Stay A", "Zone Stay B", "Zone Stay C", "Zone Stay D"}));
  w->armed = true;
  const Lines hit = NextStep();
  EXPECT_EQ(Count(hit, "Zone Stay A"), 1);
  EXPECT_EQ(Count(hit, "Zone Stay B"), 0) << "B's collider went away before its turn";
  EXPECT_EQ(Count(hit, "Zone Stay D"), 1);
  EXPECT_EQ(NextStep(), (Lines{"Zone Stay A", "Zone Stay D"})) << "no exits for colliders that went away";
  b->GetComponent<CapsuleCollider>()->SetEnabled(true);
  EXPECT_EQ(NextStep(), (Lines{"Zone Enter B", "Zone Stay A", "Zone Stay D"}));
}

TEST_F(TriggerCache, StillPairsNoticeTheFirstChangeOfEitherSide) {
  // Each case lets a pair settle for a second (its answer cached), then
  // changes one side in a way that flips the answer.
  struct Case {
    const char* name;
    void (*settle)(GameObject* zone, GameObject* unit);
    void (*change)(GameObject* zone, GameObject* unit);
    const char* want;  // the line of the step after the change
  };
  const Case cases[] = {
      {"unit steps in across the edge", [](GameObject*, GameObject* u) { u->transform.SetPosition({2.6f, 0, 0}); },
       [](GameObject*, GameObject* u) { u->transform.SetPosition({2.2f, 0, 0}); }, "Zone Enter Unit"},
      {"unit steps out across the edge", [](GameObject*, GameObject* u) { u->transform.SetPosition({2.2f, 0, 0}); },
       [](GameObject*, GameObject* u) { u->transform.SetPosition({2.6f, 0, 0}); }, "Zone Exit Unit"},
      {"zone moves onto the unit", [](GameObject*, GameObject* u) { u->transform.SetPosition({2.6f, 0, 0}); },
       [](GameObject* z, GameObject*) { z->transform.SetPosition({0.5f, 0, 0}); }, "Zone Enter Unit"},
      {"zone grows over the unit", [](GameObject*, GameObject* u) { u->transform.SetPosition({2.6f, 0, 0}); },
       [](GameObject* z, GameObject*) { z->GetComponent<BoxCollider>()->size = {6, 4, 4}; }, "Zone Enter Unit"},
      {"unit shrinks out of reach", [](GameObject*, GameObject* u) { u->transform.SetPosition({2.2f, 0, 0}); },
       [](GameObject*, GameObject* u) { u->GetComponent<CapsuleCollider>()->radius = 0.1f; }, "Zone Exit Unit"},
      {"unit wholly inside walks to the edge", [](GameObject*, GameObject*) {},
       [](GameObject*, GameObject* u) { u->transform.SetPosition({2.2f, 0, 0}); }, "Zone Stay Unit"},
      {"zone's parent moves it away", [](GameObject* z, GameObject*) { z->SetParent(z->world().CreateObject("Holder")); },
       [](GameObject* z, GameObject*) { z->Parent()->transform.SetPosition({30, 0, 0}); }, "Zone Exit Unit"},
      // A turned zone's bounds reach past its corners: the broadphase pair
      // stays while the shapes part or meet.
      {"unit steps out of a turned zone, within its bounds",
       [](GameObject* z, GameObject* u) {
         z->transform.SetRotation(engine::FromEulerDegrees({0, 45, 0}));
         u->transform.SetPosition({1.2f, 0, 1.2f});
       },
       [](GameObject*, GameObject* u) { u->transform.SetPosition({1.9f, 0, 1.9f}); }, "Zone Exit Unit"},
      {"unit steps into a turned zone, within its bounds",
       [](GameObject* z, GameObject* u) {
         z->transform.SetRotation(engine::FromEulerDegrees({0, 45, 0}));
         u->transform.SetPosition({1.9f, 0, 1.9f});
       },
       [](GameObject*, GameObject* u) { u->transform.SetPosition({1.2f, 0, 1.2f}); }, "Zone Enter Unit"},
      {"unit turns across the edge", [](GameObject*, GameObject* u) { u->transform.SetPosition({2.7f, 0, 0}); },
       [](GameObject*, GameObject* u) { u->transform.SetRotation(engine::FromEulerDegrees({0, 0, 90})); }, "Zone Enter Unit"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    engine::World w{Options()};
    std::vector<std::string> lines;
    GameObject* zone = w.CreateObject("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = {4, 4, 4};
    box->isTrigger = true;
    zone->AddComponent<Recorder>()->log = &lines;
    GameObject* unit = w.CreateObject("Unit");
    auto* cap = unit->AddComponent<CapsuleCollider>();
    cap->radius = 0.3f;
    cap->height = 1.8f;
    k.settle(zone, unit);
    w.RunSeconds(1);
    lines.clear();
    k.change(zone, unit);
    const double t = w.Clock().physicsTime;
    while (w.Clock().physicsTime == t) w.Step();
    EXPECT_EQ(lines, (std::vector<std::string>{k.want}));
  }
}

TEST_F(TriggerCache, TurningTheTriggerFlagOrAttachingABodyWhileStillStartsAndEndsEvents) {
  GameObject* wall = world.CreateObject("Wall");
  auto* box = wall->AddComponent<BoxCollider>();
  box->size = {4, 4, 4};
  Record(wall);
  GameObject* unit = Unit("Unit", {0, 0, 0});
  world.RunSeconds(1);
  EXPECT_TRUE(NextStep().empty()) << "two plain solids";
  box->SetTrigger(true);
  EXPECT_EQ(NextStep(), (Lines{"Wall Enter Unit"}));
  box->SetTrigger(false);
  EXPECT_EQ(NextStep(), (Lines{"Wall Exit Unit"}));
  // A body makes the unit a sensor, and taking it away ends that.
  auto* body = unit->AddComponent<engine::RigidBody>();
  body->useGravity = false;
  EXPECT_EQ(NextStep(), (Lines{"Wall Enter Unit"}));
  EXPECT_EQ(NextStep(), (Lines{"Wall Stay Unit"}));
  world.Destroy(body);
  world.Step();  // the destroy lands at the end of a frame
  EXPECT_EQ(Count(log, "Wall Exit Unit") + Count(NextStep(), "Wall Exit Unit"), 1);
  EXPECT_TRUE(NextStep().empty());
  // Plain solids are still seen by queries, ours and Bullet's own.
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 0.1f).size(), 2u);
  btCollisionWorld::ClosestRayResultCallback ray(btVector3(0, 10, 0), btVector3(0, -10, 0));
  physics.BulletWorld()->rayTest(btVector3(0, 10, 0), btVector3(0, -10, 0), ray);
  EXPECT_TRUE(ray.hasHit());
}

TEST_F(TriggerCache, AColliderReplacedInTheSameFrameEntersAfresh) {
  // One unit's collider goes and another's comes at the same place between
  // two steps: the touching list looks alike, yet it is a new pair.
  GameObject* zone = Zone("Zone", {0, 0, 0}, {4, 4, 4});
  Record(zone);
  GameObject* a = Unit("A", {0, 0, 0});
  world.RunSeconds(0.5);
  EXPECT_EQ(NextStep(), (Lines{"Zone Stay A"}));
  a->GetComponent<CapsuleCollider>()->SetEnabled(false);
  Unit("B", {0, 0, 0});
  EXPECT_EQ(NextStep(), (Lines{"Zone Enter B"}));
  GameObject* c = Unit("C", {0, 0, 1});
  EXPECT_EQ(NextStep(), (Lines{"Zone Enter C", "Zone Stay B"}));
  c->GetComponent<CapsuleCollider>()->SetEnabled(false);
  c->GetComponent<CapsuleCollider>()->SetEnabled(true);
  EXPECT_EQ(NextStep(), (Lines{"Zone Enter C", "Zone Stay B"})) << "off and on again is a new overlap";
}

}  // namespace

namespace {

TEST(TriggerContact, ARoundShapeTouchesABoxWithinFiveMillimetresOfItsSurface) {
  // A 4 m box zone; the gap is measured from the unit's surface to the box's.
  struct Case {
    const char* name;
    int shape;  // 0 upright capsule, 1 capsule lying towards the box, 2 sphere, 3 capsule past a corner
    float gap;  // metres
    bool touching;
  };
  const Case cases[] = {
      {"capsule well inside reach", 0, -0.05f, true},   {"capsule just in reach", 0, 0.0045f, true},
      {"capsule just out of reach", 0, 0.0056f, false}, {"capsule clear of it", 0, 0.02f, false},
      {"lying capsule in reach", 1, 0.004f, true},      {"lying capsule out of reach", 1, 0.006f, false},
      {"sphere in reach", 2, 0.0045f, true},            {"sphere out of reach", 2, 0.0056f, false},
      {"capsule by a corner in reach", 3, 0.004f, true}, {"capsule by a corner out of reach", 3, 0.02f, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    engine::World w;
    std::vector<std::string> lines;
    GameObject* zone = w.CreateObject("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = {4, 4, 4};
    box->isTrigger = true;
    zone->AddComponent<Recorder>()->log = &lines;
    GameObject* unit = w.CreateObject("Unit");
    if (k.shape == 2) {
      unit->AddComponent<SphereCollider>()->radius = 0.3f;
      unit->transform.SetPosition({2.3f + k.gap, 0, 0});
    } else {
      auto* cap = unit->AddComponent<CapsuleCollider>();
      cap->radius = 0.3f;
      cap->height = 1.8f;
      if (k.shape == 0) unit->transform.SetPosition({2.3f + k.gap, 0, 0});
      if (k.shape == 1) {
        cap->direction = 0;
        unit->transform.SetPosition({2.9f + k.gap, 0.5f, 0.5f});
      }
      if (k.shape == 3) {
        // Upright on the diagonal beside the box's vertical edge, which is
        // rounded by the box's 4 cm margin about x = z = 1.96.
        const float d = (0.34f + k.gap) / std::sqrt(2.0f);
        unit->transform.SetPosition({1.96f + d, 0, 1.96f + d});
      }
    }
    // Moved there: a moved shape's bounds take Bullet's contact threshold, so
    // the pair reaches the contact test even across a few millimetres.
    const Vec3 at = unit->transform.Position();
    unit->transform.SetPosition(at + Vec3(10, 0, 0));
    w.RunFrames(3);
    unit->transform.SetPosition(at);
    w.RunFrames(3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Zone Enter Unit"), k.touching ? 1 : 0);
  }
}

}  // namespace
