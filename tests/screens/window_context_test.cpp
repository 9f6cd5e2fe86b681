// The window base's open/close protocol, run headless through the view
// stand-ins as a window's view would run it (its IsOpened drives an open/close
// clip on unscaled time, each end of the clip calls OpenAnimOver back), and the
// screen base's activation: subscriptions, routines and tweens taken in
// activation end with deactivation and with the screen.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/binding/registry.h"
#include "engine/binding/view_bindings.h"
#include "presentation_test_support.h"
#include "screens/screen_context.h"
#include "screens/window_context.h"

namespace {

using ::testing::ElementsAreArray;
using present_test::TempAssets;

constexpr double kClip = 0.5;

/// An animated window that journals its notifications and value changes.
class ProtocolWindowContext final : public screens::BaseWindowContext {
 public:
  explicit ProtocolWindowContext(engine::World& w) : BaseWindowContext(w, "ProtocolWindowContext", screens::WindowKind::Animated) {
    PublishInstance(this);
    changes_ = ValueChanged.Subscribe(
        [this](const engine::BoundValueBase& v) { journal.push_back(v.Name() + "=" + v.ToJson().dump()); });
  }
  ~ProtocolWindowContext() override { EndScreen(); }

  std::vector<std::string> journal;
  int opened = 0, closed = 0, closingStarted = 0, openingStarted = 0;
  double closedAt = -1;

 protected:
  void OnOpened() override { Note("Opened", opened); }
  void OnClosed() override {
    Note("Closed", closed);
    closedAt = world().Clock().unscaledTime;
  }
  void OnClosingStarted() override { Note("ClosingStarted", closingStarted); }
  void OnOpeningStarted() override { Note("OpeningStarted", openingStarted); }

 private:
  void Note(const char* what, int& count) {
    ++count;
    journal.emplace_back(what);
  }
  engine::Subscription changes_;
};
CASTLE_CONTEXT(ProtocolWindowContext);

// The view's clip comes before the holder of its context, as in the game's scenes.
constexpr const char* kScene = R"({"objects": [
  {"name": "View", "components": [
    {"type": "ViewAnimation", "duration": 0.5},
    {"type": "AnimationBinding", "value": "ProtocolWindowContext.IsOpened", "mode": "OpenClose",
     "onFinished": "ProtocolWindowContext.OpenAnimOver"}
  ]},
  {"name": "Screens", "components": [{"type": "ContextHolder", "contextClass": "ProtocolWindowContext"}]}
]})";

/// The window in its scene, with the game paused: the view's clips run on
/// unscaled time, as a paused game's windows still open and close.
class WindowProtocol {
 public:
  WindowProtocol() {
    assets.Write("scenes/Window.json", kScene);
    world = assets.MakeWorld();
    world->LoadScene("Window");
    world->Step();
    world->Clock().timeScale = 0;
    window = world->Instance<ProtocolWindowContext>();
    t0 = world->Clock().unscaledTime;
  }
  /// Frames until unscaled time t after the start.
  void RunTo(double t) {
    while (world->Clock().unscaledTime + 1e-9 < t0 + t) world->Step();
  }

  TempAssets assets;
  std::unique_ptr<engine::World> world;
  ProtocolWindowContext* window = nullptr;
  double t0 = 0;
};

enum class Act { Open, Close, HideAtOnce, Hide, EndOfClip };

struct Step {
  double at;            ///< Unscaled seconds after the start.
  Act act;
  const char* after;    ///< StateName right after the act.
};

struct ProtocolCase {
  const char* name;
  std::vector<Step> steps;
  double runTo;
  std::vector<std::string> journal;
  const char* end;      ///< StateName at runTo.
  double closedAt;      ///< When OnClosed ran; negative: not checked.
};
void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kOpening = {"IsOpened=true", "IsEnabled=true", "OpeningStarted"};

std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class WindowProtocolCases : public ::testing::TestWithParam<ProtocolCase>, public WindowProtocol {};

TEST_P(WindowProtocolCases, JournalAndState) {
  const ProtocolCase& c = GetParam();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(world->Find("View")->GetComponent<engine::AnimationBinding>()->Bound());
  for (const Step& s : c.steps) {
    RunTo(s.at);
    switch (s.act) {
      case Act::Open: window->OpenWindow(); break;
      case Act::Close: window->CloseWindow(); break;
      case Act::HideAtOnce: window->HideAtOnce(); break;
      case Act::Hide: window->IsEnabled = false; break;
      case Act::EndOfClip: world->System<engine::BindingRegistry>().Invoke("ProtocolWindowContext.OpenAnimOver"); break;
    }
    EXPECT_STREQ(window->StateName(), s.after) << "after the act at " << s.at;
  }
  RunTo(c.runTo);
  EXPECT_THAT(window->journal, ElementsAreArray(c.journal));
  EXPECT_STREQ(window->StateName(), c.end);
  EXPECT_LE(window->closed, 1) << "closed once at most";
  if (c.closedAt >= 0) {
    EXPECT_NEAR(window->closedAt, t0 + c.closedAt, 1e-6);
  }
  EXPECT_TRUE(world->GetLog().LinesAt(engine::LogLevel::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Window, WindowProtocolCases,
    ::testing::Values(
        ProtocolCase{"OpenOnAnOpenWindowDoesNothing",
                     {{0, Act::Open, "opening"}, {1, Act::Open, "open"}, {1.2, Act::Open, "open"}},
                     2,
                     Then(kOpening, {"Opened"}),
                     "open",
                     -1},
        ProtocolCase{"OpenWhileOpeningDoesNothing",
                     {{0, Act::Open, "opening"}, {0.2, Act::Open, "opening"}},
                     2,
                     Then(kOpening, {"Opened"}),
                     "open",
                     -1},
        ProtocolCase{"CloseOnAClosedWindowDoesNothing", {{0, Act::Close, "closed"}}, 2, {}, "closed", -1},
        ProtocolCase{"CloseOnAWindowClosedAgainDoesNothing",
                     {{0, Act::Open, "opening"}, {1, Act::Close, "closing"}, {2, Act::Close, "closed"}},
                     3,
                     Then(kOpening, {"Opened", "IsOpened=false", "ClosingStarted", "IsEnabled=false", "Closed"}),
                     "closed",
                     1.5},
        ProtocolCase{"CloseWhileClosingDoesNothing",
                     {{0, Act::Open, "opening"}, {1, Act::Close, "closing"}, {1.2, Act::Close, "closing"}},
                     3,
                     Then(kOpening, {"Opened", "IsOpened=false", "ClosingStarted", "IsEnabled=false", "Closed"}),
                     "closed",
                     1.5},
        // Shown through the close clip; hidden at its end, told once.
        ProtocolCase{"CloseThenTheEndOfItsClipHidesAndTellsOnce",
                     {{0, Act::Open, "opening"}, {0.6, Act::Close, "closing"}, {1.05, Act::Close, "closing"}},
                     5,
                     Then(kOpening, {"Opened", "IsOpened=false", "ClosingStarted", "IsEnabled=false", "Closed"}),
                     "closed",
                     1.1},
        // The end of the open clip tells the opening and leaves the view as it is,
        // even when it was hidden directly in the meantime.
        ProtocolCase{"TheEndOfTheOpenClipLeavesTheViewAlone",
                     {{0, Act::Open, "opening"}, {0.2, Act::Hide, "opening"}},
                     2,
                     Then(kOpening, {"IsEnabled=false", "Opened"}),
                     "open",
                     -1},
        // Hidden directly while closing (outside the protocol): the clip's end still tells the close.
        ProtocolCase{"TheEndOfTheCloseClipTellsTheCloseOfAWindowHiddenMeanwhile",
                     {{0, Act::Open, "opening"}, {1, Act::Close, "closing"}, {1.2, Act::Hide, "closed"}},
                     3,
                     Then(kOpening, {"Opened", "IsOpened=false", "ClosingStarted", "IsEnabled=false", "Closed"}),
                     "closed",
                     1.5},
        ProtocolCase{"AnEndWhileOpenTellsOpenedAgainAndLeavesTheView",
                     {{0, Act::Open, "opening"}, {1, Act::EndOfClip, "open"}},
                     2,
                     Then(kOpening, {"Opened", "Opened"}),
                     "open",
                     -1},
        // The clip turns back where it stands: 0.2 s in, 0.2 s back.
        ProtocolCase{"CloseDuringTheOpeningGivesOneEndThatCloses",
                     {{0, Act::Open, "opening"}, {0.2, Act::Close, "closing"}},
                     2,
                     Then(kOpening, {"IsOpened=false", "ClosingStarted", "IsEnabled=false", "Closed"}),
                     "closed",
                     0.4},
        // Hidden and closed at once: the clip that then runs back ends without effect.
        ProtocolCase{"HideAtOnceWhenOpenClosesAndTellsOnce",
                     {{0, Act::Open, "opening"}, {1, Act::HideAtOnce, "closed"}},
                     3,
                     Then(kOpening, {"Opened", "IsOpened=false", "IsEnabled=false", "ClosingStarted", "Closed"}),
                     "closed",
                     1},
        ProtocolCase{"HideAtOnceWhileClosingEndsTheClosing",
                     {{0, Act::Open, "opening"}, {1, Act::Close, "closing"}, {1.2, Act::HideAtOnce, "closed"}},
                     3,
                     Then(kOpening, {"Opened", "IsOpened=false", "ClosingStarted", "IsEnabled=false", "Closed"}),
                     "closed",
                     1.2},
        ProtocolCase{"HideAtOnceThenOpenOpensAgain",
                     {{0, Act::Open, "opening"}, {1, Act::HideAtOnce, "closed"}, {1.1, Act::Open, "opening"}},
                     3,
                     Then(Then(kOpening, {"Opened", "IsOpened=false", "IsEnabled=false", "ClosingStarted", "Closed"}),
                          Then(kOpening, {"Opened"})),
                     "open",
                     1},
        ProtocolCase{"HideAtOnceOnAClosedWindowDoesNothing", {{0, Act::HideAtOnce, "closed"}}, 1, {}, "closed", -1}),
    [](const ::testing::TestParamInfo<ProtocolCase>& info) { return std::string(info.param.name); });

TEST(WindowBase, ABoundValueSetTwiceToTheSameValueNotifiesOnce) {
  WindowProtocol p;
  int heard = 0;
  auto listening = p.world->System<engine::BindingRegistry>().Listen("ProtocolWindowContext.IsEnabled", [&] { ++heard; });
  p.window->IsEnabled = true;
  p.window->IsEnabled = true;
  EXPECT_EQ(heard, 1);
  p.window->IsEnabled = false;
  EXPECT_EQ(heard, 2);
}

TEST(WindowBase, AnImmediateWindowIsOnlyShownAndHidden) {
  TempAssets assets;
  auto world = assets.MakeWorld();
  screens::BaseWindowContext window(*world, "ImmediateWindowContext", screens::WindowKind::Immediate);
  EXPECT_STREQ(window.StateName(), "hidden");
  window.IsEnabled = true;
  EXPECT_STREQ(window.StateName(), "shown");
  window.HideAtOnce();
  EXPECT_FALSE(window.IsEnabled.Get());
  EXPECT_FALSE(window.IsOpened.Get());
  EXPECT_STREQ(window.StateName(), "hidden");
}

// --- The screen base ---

/// A screen that, while active, follows a source and keeps a routine and a
/// tween of its own running; each writes to counters outside it, so a step
/// that outlives the screen shows.
class FollowingScreen final : public screens::ScreenContext {
 public:
  struct Outside {
    engine::Event<int> source;
    int heard = 0, ticks = 0, tweened = 0;
  };
  FollowingScreen(engine::World& w, Outside& outside) : ScreenContext(w, "FollowingScreenContext"), outside_(outside) {}
  ~FollowingScreen() override { EndScreen(); }

  void StartTicking() { StartRoutine(Tick(), "tick"); }
  void StartTween() {
    TrackTween(Tweens().Int(nullptr, 0, 1000, 10, [this](int v) {
      last_ = v;
      ++outside_.tweened;
    }));
  }
  int activations = 0, deactivations = 0;

 protected:
  void OnActivate() override {
    ++activations;
    Keep(outside_.source.Subscribe([this](int) { ++outside_.heard; }));
  }
  void OnDeactivate() override { ++deactivations; }

 private:
  engine::Routine Tick() {
    for (;;) {
      ++outside_.ticks;
      ++last_;
      co_await engine::Wait(0.1);
    }
  }
  Outside& outside_;
  int last_ = 0;
};

/// A bare world; the counters outlive it.
struct ScreenWorld {
  FollowingScreen::Outside outside;
  TempAssets assets;
  std::unique_ptr<engine::World> world = assets.MakeWorld();
};

TEST(ScreenBase, ActivateTwiceSubscribesOnceAndDeactivateLeavesNothingListening) {
  ScreenWorld s;
  auto& outside = s.outside;
  FollowingScreen screen(*s.world, outside);
  screen.Activate();
  screen.Activate();
  EXPECT_EQ(screen.activations, 1);
  outside.source.Invoke(1);
  EXPECT_EQ(outside.heard, 1) << "one subscription, not two";
  EXPECT_EQ(outside.source.ListenerCount(), 1u);

  screen.Deactivate();
  screen.Deactivate();
  EXPECT_EQ(screen.deactivations, 1);
  outside.source.Invoke(2);
  EXPECT_EQ(outside.heard, 1);
  EXPECT_EQ(outside.source.ListenerCount(), 0u);

  screen.Activate();  // a holder may take it up again
  outside.source.Invoke(3);
  EXPECT_EQ(outside.heard, 2);
}

TEST(ScreenBase, AHolderReplacingItsScreenLeavesTheOldOneDeaf) {
  ScreenWorld s;
  auto& outside = s.outside;
  auto* holder = s.world->CreateObject("Screens")->AddComponent<engine::ContextHolder>();
  holder->SetContext(std::make_unique<FollowingScreen>(*s.world, outside));
  outside.source.Invoke(1);
  holder->SetContext(std::make_unique<FollowingScreen>(*s.world, outside));
  outside.source.Invoke(2);
  EXPECT_EQ(outside.heard, 2) << "each change heard by one screen";
  EXPECT_EQ(outside.source.ListenerCount(), 1u);
}

enum class End { Deactivate, Destroy };
enum class Work { Routine, Tween };
struct EndCase {
  const char* name;
  End end;
  Work work;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ScreenWorkEnds : public ::testing::TestWithParam<EndCase> {};

// Run under the address sanitizer, a step reaching a destroyed screen fails here.
TEST_P(ScreenWorkEnds, WithTheScreensActivation) {
  ScreenWorld s;
  auto& outside = s.outside;
  engine::World& world = *s.world;
  auto screen = std::make_unique<FollowingScreen>(world, outside);
  screen->Activate();
  const bool routine = GetParam().work == Work::Routine;
  if (routine) screen->StartTicking();
  else screen->StartTween();
  world.RunSeconds(0.5);
  const int before = routine ? outside.ticks : outside.tweened;
  ASSERT_GT(before, 1);
  if (GetParam().end == End::Deactivate) screen->Deactivate();
  else screen.reset();
  world.RunSeconds(1);
  EXPECT_EQ(routine ? outside.ticks : outside.tweened, before);
  EXPECT_EQ(world.Routines().Count(), 0u);
  EXPECT_EQ(world.System<engine::Tweens>().ActiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ScreenBase, ScreenWorkEnds,
                         ::testing::Values(EndCase{"RoutineByDeactivate", End::Deactivate, Work::Routine},
                                           EndCase{"RoutineByDestruction", End::Destroy, Work::Routine},
                                           EndCase{"TweenByDeactivate", End::Deactivate, Work::Tween},
                                           EndCase{"TweenByDestruction", End::Destroy, Work::Tween}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
