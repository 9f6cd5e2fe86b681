// The camera's drag area: the pointer's drag scaled along the 0.2..1
// sensitivity range and turned upside down unless the inverse-camera setting
// is on, read from the progress window when it lives and from the
// preferences otherwise; shared by every area; and in the town the follow
// camera turns exactly as it does without an area.

#include <gtest/gtest.h>

#include <memory>

#include "core/partners.h"
#include "engine/binding/context.h"
#include "engine/input/input.h"
#include "engine/storage.h"
#include "hero/camera_smooth_follow.h"
#include "hero_town.h"
#include "screens/widgets/drag_area.h"
#include "temp_dir.h"

namespace {

using engine::Vec2;

/// The progress window's two camera values, under its name.
class ProgressStandIn final : public engine::BindingContext {
 public:
  explicit ProgressStandIn(engine::World& w) : BindingContext(w, "ProgressWindowContext") {}
  engine::Bound<float> CameraSensitivitySliderValue{*this, "CameraSensitivitySliderValue"};
  engine::Bound<bool> CameraInversed{*this, "CameraInversed"};
};

::testing::AssertionResult Near(Vec2 a, Vec2 b) {
  if (glm::all(glm::lessThanEqual(glm::abs(a - b), Vec2(1e-5f)))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

class DragAreaTest : public ::testing::Test {
 protected:
  DragAreaTest() : world(testing_support::TestOptions(dir)) {}
  screens::DragArea* MakeArea(const std::string& name = "DragArea") {
    return world.CreateObject(name)->AddComponent<screens::DragArea>();
  }
  core::ICameraDragArea* Camera() const { return world.Instance<core::ICameraDragArea>(); }
  /// One frame with that drag; what the camera would take.
  Vec2 Drag(Vec2 d) {
    world.System<engine::Input>().AddDrag(d);
    world.Step();
    return Camera() ? Camera()->Delta() : Vec2(0);
  }
  testing_support::TempDir dir;
  engine::World world;
};

TEST_F(DragAreaTest, ScalesAlongTheSensitivityRangeAndFlipsTheVerticalUnlessInversed) {
  auto* area = MakeArea();
  ASSERT_EQ(Camera(), area);
  struct Case {
    float slider;
    int inverse;
    float scale;
    float ySign;
  } cases[] = {
      {0, 0, 0.2f, -1},   // an upward drag moves the camera as a downward one
      {0, 1, 0.2f, 1},
      {1, 0, 1, -1},
      {0.5f, 1, 0.6f, 1},
      {0.25f, 0, 0.4f, -1},
      {3, 1, 1, 1},       // beyond the slider's range
      {-1, 0, 0.2f, -1},
  };
  for (const auto& c : cases) {
    world.Prefs().SetFloat(core::kCameraSensitivityKey, c.slider);
    world.Prefs().SetInt(core::kInverseCameraOnKey, c.inverse);
    const Vec2 d = Drag({10, 10});
    EXPECT_NEAR(d.x, 10 * c.scale, 1e-5f) << c.slider << "/" << c.inverse;
    EXPECT_NEAR(d.y, 10 * c.scale * c.ySign, 1e-5f) << c.slider << "/" << c.inverse;
    EXPECT_NEAR(area->_curSens, c.scale, 1e-6f);
    Camera()->ClearDelta();
  }
  // Untouched preferences: the middle of the range, vertical flipped.
  world.Prefs().DeleteAll();
  EXPECT_TRUE(Near(Drag({0, 5}), Vec2(0, -3)));
}

TEST_F(DragAreaTest, TheProgressWindowsValuesWinOverThePreferences) {
  MakeArea();
  world.Prefs().SetFloat(core::kCameraSensitivityKey, 0);
  world.Prefs().SetInt(core::kInverseCameraOnKey, 0);
  auto window = std::make_unique<ProgressStandIn>(world);
  window->CameraSensitivitySliderValue = 1;
  window->CameraInversed = true;
  EXPECT_TRUE(Near(Drag({4, 4}), Vec2(4, 4)));
  window->CameraInversed = false;
  window->CameraSensitivitySliderValue = 0.5f;
  EXPECT_TRUE(Near(Drag({10, 10}), Vec2(6, -6)));
  window.reset();
  EXPECT_TRUE(Near(Drag({10, 10}), Vec2(2, -2))) << "back to the preferences";
  EXPECT_EQ(world.GetLog().LinesAt(engine::LogLevel::Warning).size(), 0u);
}

TEST_F(DragAreaTest, AWindowOfThatNameWithoutTheValuesIsAWarningAndTheDefaults) {
  MakeArea();
  world.Prefs().SetFloat(core::kCameraSensitivityKey, 1);
  engine::BindingContext window(world, "ProgressWindowContext");
  EXPECT_TRUE(Near(Drag({10, 10}), Vec2(6, -6)));
  EXPECT_EQ(world.GetLog().LinesAt(engine::LogLevel::Warning).size(), 2u);
}

TEST_F(DragAreaTest, OneDeltaForAllAreasTakenOnceAndOnlyWhileEnabled) {
  auto* first = MakeArea("First");
  auto* second = MakeArea("Second");
  world.Prefs().SetFloat(core::kCameraSensitivityKey, 1);
  world.Prefs().SetInt(core::kInverseCameraOnKey, 1);
  EXPECT_EQ(Camera(), second) << "the newest serves the camera";
  EXPECT_TRUE(Near(Drag({3, 1}), Vec2(3, 1))) << "not summed over the areas";
  EXPECT_EQ(first->Delta(), Vec2(3, 1));
  first->ClearDelta();
  EXPECT_EQ(second->Delta(), Vec2(0));

  first->SetEnabled(false);
  second->SetEnabled(false);
  EXPECT_TRUE(Near(Drag({3, 1}), Vec2(0))) << "a covered drag area turns nothing";
  second->SetEnabled(true);

  world.Destroy(second);
  world.Step();
  EXPECT_EQ(Camera(), first) << "the one left takes over";
  world.Destroy(first);
  world.Step();
  EXPECT_EQ(Camera(), nullptr) << "the camera reads the drag itself again";
}

// Two towns from one seed with one drag script: one camera takes its drag
// from the HUD's area, the other, whose area is taken away, scales the
// engine's drag itself.
struct Town : herotest::HeroTown {
  using HeroTown::Input;
  using HeroTown::world;
  void TestBody() override {}
  void Start() { SetUp(); }
  void End() { TearDown(); }
};

TEST(DragAreaInTown, TheFollowCameraTurnsExactlyAsWithoutAnArea) {
  Town plain, withArea;
  plain.Start();
  withArea.Start();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  // The HUD's own area serves the camera; without it the camera scales the drag itself.
  auto* placed = withArea.world.Find("Screens/DragArea");
  ASSERT_NE(placed, nullptr) << "the town's HUD has its drag area";
  ASSERT_EQ(withArea.world.Instance<core::ICameraDragArea>(),
            static_cast<core::ICameraDragArea*>(placed->GetComponent<screens::DragArea>()));
  plain.world.Destroy(plain.world.Find("Screens/DragArea"));
  plain.world.Step();
  withArea.world.Step();
  ASSERT_EQ(plain.world.Instance<core::ICameraDragArea>(), nullptr);

  auto* camA = plain.world.FindObjectOfType<hero::CameraSmoothFollow>();
  auto* camB = withArea.world.FindObjectOfType<hero::CameraSmoothFollow>();
  ASSERT_NE(camA, nullptr);
  ASSERT_NE(camB, nullptr);
  struct Step {
    float slider;
    int inverse;
    Vec2 drag;
    int frames;
  } script[] = {
      {0.5f, 0, {7.3f, -2.1f}, 5},  {0.5f, 0, {0, 0}, 10},     {1, 1, {100, 33}, 3},
      {0, 0, {-13.7f, 41}, 4},      {0.37f, 1, {0.01f, -0.3f}, 6}, {0.91f, 0, {-55, -55}, 8},
  };
  int frame = 0;
  for (const auto& s : script) {
    for (Town* t : {&plain, &withArea}) {
      t->world.Prefs().SetFloat(core::kCameraSensitivityKey, s.slider);
      t->world.Prefs().SetInt(core::kInverseCameraOnKey, s.inverse);
    }
    for (int i = 0; i < s.frames; ++i, ++frame) {
      for (Town* t : {&plain, &withArea}) {
        t->Input().AddDrag(s.drag);
        t->world.Step();
      }
      ASSERT_EQ(camA->TargetAngleY(), camB->TargetAngleY()) << "frame " << frame;
      ASSERT_EQ(camA->TargetHeight(), camB->TargetHeight()) << "frame " << frame;
      ASSERT_EQ(camA->transform().Position(), camB->transform().Position()) << "frame " << frame;
    }
  }
  EXPECT_NE(camA->TargetAngleY(), 0.0f) << "the script turned the camera";
  withArea.End();
  plain.End();
}

}  // namespace
