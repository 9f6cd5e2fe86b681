// The play modes of the view animation binding where a false differs: a
// one-shot "Play" leaves a running animation alone, "PlayStop" rewinds it.

#include <gtest/gtest.h>

#include "engine/binding/registry.h"
#include "engine/binding/view_bindings.h"
#include "presentation_test_support.h"

namespace {

class FlagContext : public engine::BindingContext {
 public:
  // The name given to the base is the one used in paths; it differs from the C++ class name, and
  // Bind below must spell it the same way.
  explicit FlagContext(engine::World& w) : BindingContext(w, "ViewModesTestContext") {}
  engine::Bound<bool> Flag{*this, "Flag"};
};

class BindingModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = assets.MakeWorld();
    context = std::make_unique<FlagContext>(*world);
  }
  // Makes an object with a half-second animation driven by Flag in the given mode. Attach sees to
  // the ViewAnimation that is returned, as nothing else adds one.
  engine::ViewAnimation* Bind(const std::string& mode) {
    auto* o = world->CreateObject(mode);
    auto* b = engine::AnimationBinding::Attach(*o, "ViewModesTestContext.Flag", mode, 0.5f, "");
    EXPECT_TRUE(b->Bound());
    return o->GetComponent<engine::ViewAnimation>();
  }
  void Run(double seconds) {
    // Counts unscaled time. The tiny margin in the loop keeps a sum of frame times that falls a
    // hair short of the end from costing an extra frame.
    const double end = world->Clock().unscaledTime + seconds;
    while (world->Clock().unscaledTime + 1e-9 < end) world->Step();
  }
  present_test::TempAssets assets;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<FlagContext> context;
};

TEST_F(BindingModesTest, PlayFalseLeavesARunningAnimationAlone) {
  auto* anim = Bind("Play");
  context->Flag = true;
  Run(0.2);
  const float mid = anim->Progress();
  ASSERT_GT(mid, 0.2f);
  context->Flag = false;
  EXPECT_TRUE(anim->PlayingForward());
  EXPECT_EQ(anim->Progress(), mid);
  // 0.2 s and 0.5 s together pass the animation's 0.5 s, so it has ended by now.
  Run(0.5);
  EXPECT_FLOAT_EQ(anim->Progress(), 1);
  EXPECT_EQ(anim->FinishCount(), 1) << "it ran to its end";
  context->Flag = true;  // true again restarts it
  EXPECT_EQ(anim->Progress(), 0);
  EXPECT_TRUE(anim->PlayingForward());
}

TEST_F(BindingModesTest, PlayStopFalseAfterTrueRewindsAndStops) {
  auto* anim = Bind("PlayStop");
  context->Flag = true;
  Run(0.2);
  ASSERT_GT(anim->Progress(), 0.2f);
  context->Flag = false;
  EXPECT_EQ(anim->Progress(), 0);
  EXPECT_FALSE(anim->IsPlaying());
  // Twice the animation's length, so a rewind that went on playing would show up here.
  Run(1);
  EXPECT_EQ(anim->Progress(), 0);
  EXPECT_EQ(anim->FinishCount(), 0) << "a rewind reports no end";
}

}  // namespace
