// Colliders that stand still keep their measured pose and shape between
// steps; every kind of change must still reach the collision world.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/physics/physics.h"
#include "engine/world.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// Lets colliders stand still for some frames, changes one thing about them, and probes the
// collision world with a tiny sphere to see whether the change arrived. Each probe looks for the
// object by name, so other colliders nearby don't disturb the answer. The world has to run between
// a change and its probe. The checks cover both the place the shape should now fill and one it
// should not.
class PhysicsPoseCache : public ::testing::Test {
 protected:
  static engine::WorldOptions Options() {
    engine::WorldOptions o;
    o.captureLog = true;
    return o;
  }
  engine::World world{Options()};
  engine::Physics& physics = world.System<engine::Physics>();

  /// Whether a small probe sphere at p touches the named object.
  bool Touches(const Vec3& p, const std::string& name) {
    for (auto* c : physics.OverlapSphere(p, 0.05f))
      if (c->gameObject().Name() == name) return true;
    return false;
  }
};

TEST_F(PhysicsPoseCache, ChangesOfTheObjectItsParentsAndItsFieldsAreSeenAfterSteadySteps) {
  GameObject* parent = world.CreateObject("Parent");
  GameObject* child = world.CreateObject("Child", parent);
  child->transform.SetLocalPosition({10, 0, 0});
  auto* box = child->AddComponent<engine::BoxCollider>();
  box->size = {1, 1, 1};
  world.RunFrames(5);  // steady: the pose is taken once and kept
  ASSERT_TRUE(Touches({10, 0, 0}, "Child"));

  struct Case {
    const char* what;
    std::function<void()> change;
    Vec3 inside, outside;
  };
  GameObject* other = world.CreateObject("Other");
  other->transform.SetPosition({0, 50, 0});
  // The cases build on each other, so their order is fixed. The quarter turn swings the child's
  // offset of 10 along x to -10 along z, giving z = 5 - 10 = -5; doubling the scale makes it 5 -
  // 20 = -15. The box's width of 3 then spans 6 m along world z, from -18 to -12, so -17.5 is
  // inside and -19 outside. The centre's offset of 2 along z becomes 4 along world x.
  const Case cases[] = {
      {"the parent moves", [&] { parent->transform.SetPosition({0, 0, 5}); }, {10, 0, 5}, {10, 0, 0}},
      {"the grandparent link changes", [&] { parent->SetParent(other, false); }, {10, 50, 5}, {10, 0, 5}},
      {"the parent turns", [&] { parent->transform.SetLocalEulerAngles({0, 90, 0}); }, {0, 50, -5}, {10, 50, 5}},
      {"the parent scales", [&] { parent->transform.SetLocalScale({2, 2, 2}); }, {0, 50, -15}, {0, 50, -5}},
      {"the box grows", [&] { box->size = {3, 1, 1}; }, {0, 50, -17.5f}, {0, 50, -19}},
      {"the centre moves", [&] { box->center = {0, 0, 2}; }, {4, 50, -15}, {0, 50, -15}},
      {"the object itself moves", [&] { child->transform.SetLocalPosition({0, 0, 0}); }, {4, 50, 5}, {4, 50, -15}},
  };
  for (const auto& c : cases) {
    c.change();
    world.RunFrames(3);
    EXPECT_TRUE(Touches(c.inside, "Child")) << c.what;
    // In most cases this is a spot the box filled before the change, so a stale pose would be
    // caught here.
    EXPECT_FALSE(Touches(c.outside, "Child")) << c.what;
  }
}

TEST_F(PhysicsPoseCache, ASphereRadiusAndACapsuleChangeAreSeen) {
  GameObject* s = world.CreateObject("Sphere");
  auto* sphere = s->AddComponent<engine::SphereCollider>();
  sphere->radius = 0.5f;
  GameObject* k = world.CreateObject("Capsule");
  k->transform.SetPosition({20, 0, 0});
  auto* cap = k->AddComponent<engine::CapsuleCollider>();
  cap->radius = 0.5f;
  cap->height = 2;
  world.RunFrames(3);
  EXPECT_FALSE(Touches({2, 0, 0}, "Sphere"));
  EXPECT_FALSE(Touches({22, 0, 0}, "Capsule"));
  sphere->radius = 2.5f;
  // Both changes are needed: lying along x at height 5, the capsule reaches 2.5 m from its centre
  // at 20 and covers 22. Upright it would still end at 20.5.
  cap->direction = 0;
  cap->height = 5;
  world.RunFrames(3);
  EXPECT_TRUE(Touches({2, 0, 0}, "Sphere"));
  EXPECT_TRUE(Touches({22, 0, 0}, "Capsule"));
}

}  // namespace
