// The animated open/close protocol of a window, run headless through the
// view stand-ins: a context's IsOpened drives a view animation whose ends
// call the context back, as a window's view would.

#include <gtest/gtest.h>

#include "engine/binding/registry.h"
#include "engine/binding/view_bindings.h"
#include "presentation_test_support.h"

namespace {

using present_test::RunUntil;
using present_test::TempAssets;

// A window-shaped test context: just enough protocol to show the stand-in's timing.
class PresentDoorContext : public engine::BindingContext {
 public:
  // OpenAnimOver is registered as a command because the scene's onFinished calls it by its path.
  explicit PresentDoorContext(engine::World& w) : BindingContext(w, "PresentDoorContext") {
    PublishInstance(this);
    AddCommand("OpenAnimOver", &PresentDoorContext::OpenAnimOver);
  }
  // IsOpened is the wanted state and changes at once. IsEnabled is whether the window shows, and
  // on closing it lags behind until the animation ends.
  engine::Bound<bool> IsOpened{*this, "IsOpened"};
  engine::Bound<bool> IsEnabled{*this, "IsEnabled"};
  engine::Bound<int> Count{*this, "Count"};
  std::vector<std::pair<std::string, double>> calls;
  // A second Open is ignored. IsEnabled goes on together with IsOpened, so the window shows while
  // it is opening.
  void Open() {
    if (IsOpened) return;
    IsOpened = true;
    IsEnabled = true;
  }
  // Leaves IsEnabled on; OpenAnimOver clears it at the end of the animation.
  void Close() {
    if (!IsOpened) return;
    IsOpened = false;
  }
  // One callback serves both directions and reads IsOpened at that moment to tell which one ended.
  void OpenAnimOver() {
    if (IsOpened) {
      calls.push_back({"opened", world().Clock().unscaledTime});
    } else {
      IsEnabled = false;
      calls.push_back({"closed", world().Clock().unscaledTime});
    }
  }
};
CASTLE_CONTEXT(PresentDoorContext);

constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [
    {"type": "ViewAnimation", "duration": 0.5},
    {"type": "AnimationBinding", "value": "PresentDoorContext.IsOpened", "mode": "OpenClose", "onFinished": "PresentDoorContext.OpenAnimOver"}
  ]},
  {"name": "Holder", "components": [{"type": "ContextHolder", "contextClass": "PresentDoorContext"}]}
]})";

class WindowStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.Write("scenes/Door.json", kScene);
    world = assets.MakeWorld();
    world->LoadScene("Door");  // the binding comes before its context's holder
    // This frame lets the binding find the context that was created after it; the first test
    // asserts that it did.
    world->Step();
    door = world->Instance<PresentDoorContext>();
    ASSERT_NE(door, nullptr);
  }
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  PresentDoorContext* door = nullptr;
};

TEST_F(WindowStandInTest, OpenEndsAfterTheAnimationAndCloseHidesOnce) {
  ASSERT_TRUE(world->Find("Canvas")->GetComponent<engine::AnimationBinding>()->Bound());
  const double t0 = world->Clock().unscaledTime;
  door->Open();
  // Just short of the animation's 0.5 s, so the callback must not have come yet.
  RunUntil(*world, t0 + 0.45);
  EXPECT_TRUE(door->calls.empty());
  RunUntil(*world, t0 + 1);
  ASSERT_EQ(door->calls.size(), 1u);
  EXPECT_EQ(door->calls[0].first, "opened");
  EXPECT_NEAR(door->calls[0].second, t0 + 0.5, 1e-6);
  EXPECT_TRUE(door->IsEnabled.Get());

  door->Close();
  EXPECT_TRUE(door->IsEnabled.Get());  // shown until the close animation ends
  RunUntil(*world, t0 + 2);
  ASSERT_EQ(door->calls.size(), 2u);
  EXPECT_EQ(door->calls[1].first, "closed");
  EXPECT_FALSE(door->IsEnabled.Get());
}

// Reversing starts from where the animation stands: 0.2 s forward and 0.2 s back end at 0.4 s, not
// at 0.7 s as a full closing would. The opening never reached its end, so "closed" is the single
// call.
TEST_F(WindowStandInTest, CloseBeforeTheOpenEndedReversesWithOneCallback) {
  const double t0 = world->Clock().unscaledTime;
  door->Open();
  RunUntil(*world, t0 + 0.2);
  door->Close();
  RunUntil(*world, t0 + 2);
  ASSERT_EQ(door->calls.size(), 1u);
  EXPECT_EQ(door->calls[0].first, "closed");
  EXPECT_NEAR(door->calls[0].second, t0 + 0.4, 1e-6);
  EXPECT_FALSE(door->IsEnabled.Get());
}

TEST_F(WindowStandInTest, BindsToANewerContextAndRejectsANonBool) {
  auto newer = std::make_unique<PresentDoorContext>(*world);
  world->Step();  // not announced by a holder: found at the frame's check
  const double t0 = world->Clock().unscaledTime;
  newer->Open();
  RunUntil(*world, t0 + 1);
  EXPECT_EQ(newer->calls.size(), 1u);

  // Count is an int, which can't drive an animation. Attach still returns the component, but
  // unbound, and the reason goes to the log.
  auto* wrong = engine::AnimationBinding::Attach(*world->CreateObject("Counter"), "PresentDoorContext.Count", "Play", 0.1f, "");
  EXPECT_FALSE(wrong->Bound());
  EXPECT_TRUE(world->GetLog().Contains("is not a bool"));
}

}  // namespace
