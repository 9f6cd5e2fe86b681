// The follow camera in the default town: it stands behind the walking hero
// and looks at him, the player's drag turns and lifts it within its limits
// (scaled by the sensitivity and inversion preferences), turns take the
// short way round, and a wall between hero and camera pulls it in.

#include <gtest/gtest.h>

#include <cmath>

#include "core/partners.h"
#include "core/markers/scene_markers.h"
#include "engine/storage.h"
#include "hero/camera_smooth_follow.h"
#include "hero_town.h"

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60;

class FollowCamera : public herotest::HeroTown {
 protected:
  void SetUp() override {
    HeroTown::SetUp();
    cam = world.FindObjectOfType<hero::CameraSmoothFollow>();
    ASSERT_NE(cam, nullptr);
    // At full sensitivity a drag counts as it is.
    world.Prefs().SetFloat(core::kCameraSensitivityKey, 1);
  }
  Vec3 CamPos() const { return cam->transform().Position(); }
  /// One frame with that drag.
  void Drag(Vec2 d) {
    Input().AddDrag(d);
    world.Step();
  }
  /// The camera's yaw around the hero, 0 when it stands behind him along -z.
  float YawAroundHero() const { return engine::YawOf(Position() - CamPos()); }

  hero::CameraSmoothFollow* cam = nullptr;
};

TEST_F(FollowCamera, StandsBehindTheWalkingHeroAndLooksAtHim) {
  EXPECT_FLOAT_EQ(cam->Height(), 6) << "the middle of the 4..8 range";
  Joystick({0, 1});
  for (int second = 0; second < 3; ++second) {
    world.RunSeconds(1);
    const Vec3 h = Position(), c = CamPos();
    EXPECT_NEAR(c.x, h.x, 1e-3f);
    EXPECT_NEAR(c.y - h.y, 6, 1e-3f);
    EXPECT_NEAR(h.z - c.z, 7, 1e-3f);
    const Vec3 toLook = glm::normalize(h + Vec3(0, 1, 0) - c);
    EXPECT_GT(glm::dot(cam->transform().Forward(), toLook), 0.9999f);
  }
  EXPECT_GT(Position().z, 45.0f) << "he walked on into the square";
  // The view he walks by is the rig's child.
  auto* view = world.Find("Cameras/Main/View");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(&core::MainCamera::I(world)->gameObject(), view);
}

TEST_F(FollowCamera, ADragTurnsByAtMostFortyUnitsAFrame) {
  struct Case {
    float drag, counted;
  } cases[] = {{100, 40}, {40, 40}, {25, 25}, {-100, -40}, {-7, -7}};
  for (const auto& c : cases) {
    const float before = cam->TargetAngleY();
    Drag({c.drag, 0});
    EXPECT_NEAR(cam->TargetAngleY() - before, c.counted * 10 * kFrame, 1e-4f) << "drag " << c.drag;
  }
}

TEST_F(FollowCamera, TheDragIsScaledBySensitivityAndTheHeightByInversion) {
  struct Case {
    float sensitivity;
    int inverse;
    float yawPerUnit, heightPerUnit;  // of a (1, 1) drag unit, per frame
  } cases[] = {
      {1, 0, 10 * kFrame, -0.5f * kFrame},  // the vertical drag is inverted by default
      {1, 1, 10 * kFrame, 0.5f * kFrame},
      {0, 0, 0.2f * 10 * kFrame, -0.2f * 0.5f * kFrame},
      {0.5f, 1, 0.6f * 10 * kFrame, 0.6f * 0.5f * kFrame},
  };
  for (const auto& c : cases) {
    world.Prefs().SetFloat(core::kCameraSensitivityKey, c.sensitivity);
    world.Prefs().SetInt(core::kInverseCameraOnKey, c.inverse);
    const float yaw = cam->TargetAngleY(), height = cam->TargetHeight();
    Drag({10, 10});
    EXPECT_NEAR(cam->TargetAngleY() - yaw, 10 * c.yawPerUnit, 1e-4f) << c.sensitivity << "/" << c.inverse;
    EXPECT_NEAR(cam->TargetHeight() - height, 10 * c.heightPerUnit, 1e-4f) << c.sensitivity << "/" << c.inverse;
  }
}

TEST_F(FollowCamera, ALiftStopsAtTheHighestHeight) {
  world.Prefs().SetInt(core::kInverseCameraOnKey, 1);  // dragging up lifts
  for (int i = 0; i < 120; ++i) Drag({0, 40});         // 20 m of lift asked for
  EXPECT_FLOAT_EQ(cam->TargetHeight(), 8);
  world.RunSeconds(1);
  EXPECT_NEAR(cam->Height(), 8, 1e-3f);
  EXPECT_NEAR(CamPos().y - Position().y, 8, 1e-3f);
  for (int i = 0; i < 120; ++i) Drag({0, -40});
  EXPECT_FLOAT_EQ(cam->TargetHeight(), 4);
}

TEST_F(FollowCamera, TurningFrom350To10GoesThroughZero) {
  cam->SetAngle(350);
  world.Step();
  EXPECT_NEAR(engine::DeltaAngle(YawAroundHero(), 350), 0, 0.01f);
  cam->TurnTo(10);
  float farthest = 0;  // from 0, either way
  for (int i = 0; i < 60; ++i) {
    world.Step();
    farthest = std::max(farthest, std::fabs(engine::DeltaAngle(0, YawAroundHero())));
  }
  EXPECT_LE(farthest, 10.5f) << "never back through 180";
  EXPECT_NEAR(engine::DeltaAngle(YawAroundHero(), 10), 0, 0.05f);
}

TEST_F(FollowCamera, AWallBetweenHeroAndCameraPullsItInAtTheSameHeight) {
  // Just inside the front wall: 7 m behind him is out on the field.
  hero->transform().SetPosition({-5, 0, 5});
  world.RunSeconds(0.5);
  const Vec3 h = Position(), c = CamPos(), wanted = cam->WantedPosition();
  ASSERT_LT(wanted.z, 0) << "the wanted place lies beyond the wall";
  EXPECT_NEAR(c.z, 2, 0.01f) << "on the wall's inner face";
  EXPECT_NEAR(c.x, h.x, 0.01f);
  EXPECT_NEAR(c.y, wanted.y, 1e-4f);
  EXPECT_NEAR(c.y - h.y, 6, 1e-3f);

  // Back in the open it stands at its distance again.
  hero->transform().SetPosition({-5, 0, 20});
  world.RunSeconds(0.5);
  EXPECT_NEAR(Position().z - CamPos().z, 7, 1e-3f);
}

}  // namespace
