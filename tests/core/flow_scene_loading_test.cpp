// The loading screen on scenes of the test's own: the background load of the
// game scene with its two logic scenes, the tap that counts only after the
// load, the closing animation, and a game scene that is not there.

#include <gtest/gtest.h>

#include "core/scenes/scene_loading.h"
#include "engine/input/input.h"
#include "flow_test_support.h"

namespace {

using core::LoadingContext;

// The screen is persistent, so it outlives the change of scene. A tap runs FinishLoadCommand,
// AnimStarted plays the half-second clip, and the clip's end runs AnimCompletedCommand.
constexpr const char* kLoadingScene = R"({"objects": [
  {"name": "LoadingScreen", "persistent": true, "components": [
    {"type": "ContextHolder", "contextClass": "LoadingContext"},
    {"type": "TapCommandView", "command": "LoadingContext.FinishLoadCommand"},
    {"type": "ViewAnimation", "duration": 0.5},
    {"type": "AnimationBinding", "value": "LoadingContext.AnimStarted", "mode": "Play",
     "onFinished": "LoadingContext.AnimCompletedCommand"}]}
]})";

class SceneLoadingTest : public ::testing::Test, public flowtest::FlowWorld {
 protected:
  SceneLoadingTest() : FlowWorld(true) {}
  // The game scene is left out on purpose: tests that need it call WriteGameScene, and the others
  // see it missing.
  void SetUp() override {
    dir.Write("assets/scenes/LoadingScene.json", kLoadingScene);
    dir.Write("assets/scenes/LogicScene.json", R"({"objects": [{"name": "Logic"}]})");
    dir.Write("assets/scenes/LogicScene_BeanStock.json", R"({"objects": [{"name": "BeanStock"}]})");
  }
  // The town carries two loader components, which bring in the two logic scenes.
  void WriteGameScene() {
    dir.Write("assets/scenes/GameScene1.json",
              R"({"objects": [{"name": "Town"}, {"name": "Loaders", "components": [
                   {"type": "LogicSceneLoader"}, {"type": "LogicSceneLoader2"}]}]})");
  }
  LoadingContext* Context() { return world.Instance<LoadingContext>(); }
  // Runs two frames after the tap, so that it is handled before the caller checks anything.
  void Tap() {
    world.System<engine::Input>().TapPointer();
    world.RunFrames(2);
  }
};

TEST_F(SceneLoadingTest, LoadsTheGameSceneAndWaitsForATapAfterTheLoad) {
  WriteGameScene();
  world.LoadScene("LoadingScene");
  auto* context = Context();
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(context->IsEnabled);
  std::vector<float> progress;
  // The subscription has to stay in a variable, or the progress would no longer be recorded.
  auto watch = context->Progress.Subscribe([&](const float& p) { progress.push_back(p); });

  Tap();  // before the load: ignored
  ASSERT_TRUE(RunUntil([&] { return context->HasLoaded.Get(); }, 5));
  EXPECT_GE(world.Clock().time, LoadingContext::kStartDelay);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FLOAT_EQ(progress.back(), 1);
  // Gives the early tap a full second to take effect late, which it must not do.
  world.RunSeconds(1);
  EXPECT_FALSE(context->AnimStarted) << "the early tap does not count";

  const auto scenes = world.LoadedScenes();
  // The loading scene is gone from the list although its persistent screen still exists.
  EXPECT_EQ(scenes, (std::vector<std::string>{"GameScene1", "LogicScene", "LogicScene_BeanStock"}));
  EXPECT_NE(world.Find("Logic"), nullptr);
  EXPECT_NE(world.Find("BeanStock"), nullptr);
  EXPECT_NE(world.Find("LoadingScreen"), nullptr) << "the loading screen lives until its animation ends";

  Tap();
  EXPECT_TRUE(context->AnimStarted);
  EXPECT_TRUE(context->IsEnabled);
  // Slightly longer than the half-second clip, whose end disables the screen.
  world.RunSeconds(0.6);
  EXPECT_FALSE(context->IsEnabled);
  EXPECT_EQ(Errors().size(), 0u);
}

TEST_F(SceneLoadingTest, AMissingGameSceneNeverSaysLoaded) {
  world.LoadScene("LoadingScene");
  auto* context = Context();
  world.RunSeconds(3);
  EXPECT_TRUE(context->Failed());
  EXPECT_FALSE(context->HasLoaded);
  // The failure is reported once and not again on every frame of the three seconds.
  EXPECT_EQ(Errors().size(), 1u);
  Tap();
  EXPECT_FALSE(context->AnimStarted);
}

TEST_F(SceneLoadingTest, TheRoutineEndsWithItsContext) {
  WriteGameScene();
  world.LoadScene("LoadingScene");
  world.Step();
  // Destroyed after a single frame, before the load has begun; the scene list below proves that
  // nothing was loaded later.
  world.Destroy(world.Find("LoadingScreen"));
  world.RunSeconds(2);
  EXPECT_EQ(Context(), nullptr);
  EXPECT_EQ(world.LoadedScenes(), (std::vector<std::string>{"LoadingScene"}));
}

}  // namespace
