// The hero's earlier-design components: the second follow camera eases in
// behind its target, the drag pivot turns by its operations only, and the
// stats' enemy count tells when the limit is reached.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/object.h"
#include "engine/world.h"
#include "hero/older_components.h"
#include "temp_dir.h"

namespace {

using engine::Vec3;

class OlderParts : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  engine::World world{testing_support::TestOptions(dir, false)};
};

TEST_F(OlderParts, TheSecondFollowCameraSettlesBehindAndAboveItsTargetLookingAtIt) {
  engine::GameObject* target = world.CreateObject("Target");
  target->transform.SetPosition({10, 0, 10});
  target->transform.SetRotation(engine::YawRotation(90));
  engine::GameObject* rig = world.CreateObject("Rig");
  auto* camera = rig->AddComponent<hero::CameraSmoothTovin>();
  world.RunFrames(5);
  EXPECT_EQ(rig->transform.Position(), Vec3(0)) << "no target, it stays";
  camera->Target = engine::Handle<engine::GameObject>(target);
  world.RunSeconds(3);
  const Vec3 wanted = Vec3(10, 0, 10) + target->transform.Rotation() * Vec3(0, 3, -5);
  EXPECT_LT(glm::length(rig->transform.Position() - wanted), 0.01f);
  const Vec3 forward = rig->transform.Rotation() * Vec3(0, 0, 1);
  const Vec3 toLook = glm::normalize(Vec3(10, 1, 10) - rig->transform.Position());
  EXPECT_GT(glm::dot(forward, toLook), 0.999f);
}

TEST_F(OlderParts, TheDragPivotTurnsOnlyWhenToldAndKeepsADragsAngles) {
  engine::GameObject* pivot = world.CreateObject("Pivot");
  auto* rotate = pivot->AddComponent<hero::CameraTouchRotate>();
  world.RunFrames(5);
  EXPECT_EQ(pivot->transform.Rotation(), engine::Quat(1, 0, 0, 0)) << "its frame step does nothing";
  rotate->OnRotationReceived(90, 0);
  const Vec3 forward = pivot->transform.Rotation() * Vec3(0, 0, 1);
  EXPECT_NEAR(forward.x, -1, 1e-4f) << "-90 degrees about up";
  // Half the screen's width is 90 degrees of yaw; the next drag adds to it.
  rotate->DragRotate({0, 0}, {400, 0}, {800, 600});
  rotate->EndDrag();
  rotate->DragRotate({0, 0}, {400, 0}, {800, 600});
  const Vec3 turned = pivot->transform.Rotation() * Vec3(0, 0, 1);
  EXPECT_NEAR(turned.z, -1, 1e-4f) << "180 degrees of yaw in all";
}

TEST_F(OlderParts, TheStatsCountTheirEnemiesAgainstTheLimit) {
  auto* stats = world.CreateObject("Knight")->AddComponent<hero::Stats>();
  stats->maxEnemiesAtOnce = 2;
  EXPECT_FALSE(stats->EnemiesLimitReached());
  stats->IncreaseCurrentEnemiesNum();
  stats->IncreaseCurrentEnemiesNum();
  EXPECT_TRUE(stats->EnemiesLimitReached());
  stats->DecreaseCurrentEnemiesNum();
  EXPECT_FALSE(stats->EnemiesLimitReached());
}

}  // namespace
