// The screens drawn from view files, with Dear ImGui on no display (its
// frames built and thrown away): which views show, the window's fade and
// its one "over" call per end, or none when the scene's binding makes it,
// buttons and toggles reaching their contexts and list items.

#include <gtest/gtest.h>

#include <imgui.h>

#include "engine/binding/registry.h"
#include "engine/binding/view_bindings.h"
#include "engine/binding/view_file.h"
#include "headless_gui.h"
#include "presentation_test_support.h"
#include "window/view_painter.h"

namespace {

using present_test::TempAssets;
using window::ViewPainter;

using Gui = testing_support::HeadlessGui;
constexpr float kW = Gui::kWidth, kH = Gui::kHeight;

class TestTip : public engine::BindingContext {
 public:
  TestTip(engine::World& w, std::string text, std::vector<int>* picked)
      : BindingContext(w, "TestTip", engine::ContextRole::Item), picked_(picked) {
    Text = text;
    AddIntCommand("PickCommand", [this](int i) { picked_->push_back(i); });
  }
  engine::Bound<std::string> Text{*this, "Text"};

 private:
  std::vector<int>* picked_;
};

/// A window of the animated kind, with a HUD-like button, a toggle and a list.
class TestWindowContext : public engine::BindingContext {
 public:
  explicit TestWindowContext(engine::World& w) : BindingContext(w, "TestWindowContext") {
    AddCommand("OpenAnimOver", [this] {
      if (IsOpened) {
        calls.push_back("opened");
      } else {
        IsEnabled = false;
        calls.push_back("closed");
      }
    });
    AddCommand("PressCommand", [this] { calls.push_back("press"); });
    AddBoolCommand("SoundCommand", [this](bool on) { calls.push_back(on ? "sound on" : "sound off"); });
  }
  engine::Bound<bool> IsOpened{*this, "IsOpened"};
  engine::Bound<bool> IsEnabled{*this, "IsEnabled"};
  engine::Bound<bool> IsPressShown{*this, "IsPressShown", true};
  engine::Bound<bool> Music{*this, "Music"};
  engine::Bound<bool> Sound{*this, "Sound"};
  engine::BoundList<TestTip> Tips{*this, "Tips"};
  std::vector<std::string> calls;
  std::vector<int> picked;

  void Open() {
    if (IsOpened) return;
    IsOpened = true;
    IsEnabled = true;
  }
  void Close() { IsOpened = false; }
};
CASTLE_CONTEXT(TestWindowContext);

engine::ViewWidget Widget(std::string kind, float x, float y, float w, float h) {
  engine::ViewWidget v;
  v.kind = std::move(kind);
  v.x = x, v.y = y, v.w = w, v.h = h;
  return v;
}

/// Its press button at (0.1, 0.1)-(0.3, 0.2), the toggles below, the list at the right.
engine::ViewFile WindowView(float seconds) {
  engine::ViewFile view;
  view.context = "TestWindowContext";
  view.window = engine::ViewWindow{"IsOpened", "OpenAnimOver", seconds};
  auto press = Widget("button", 0.1f, 0.1f, 0.2f, 0.1f);
  press.command = "PressCommand";
  press.label = "Press";
  press.visible = "IsPressShown";
  view.widgets.push_back(press);
  auto music = Widget("toggle", 0.1f, 0.3f, 0.2f, 0.1f);
  music.value = "Music";
  music.label = "Music";
  view.widgets.push_back(music);
  auto sound = Widget("toggle", 0.1f, 0.5f, 0.2f, 0.1f);
  sound.value = "Sound";
  sound.command = "SoundCommand";
  sound.label = "Sound";
  view.widgets.push_back(sound);
  auto list = Widget("list", 0.6f, 0.1f, 0.3f, 0.1f);
  list.list = "Tips";
  auto pick = Widget("button", 0, 0, 1, 1);
  pick.command = "PickCommand";
  pick.label = "Pick";
  list.item.push_back(pick);
  view.widgets.push_back(list);
  return view;
}

ImVec2 At(float x, float y) { return {x * kW, y * kH}; }

class Painter : public ::testing::Test {
 protected:
  Painter() : world(assets.MakeWorld()) {}
  /// Frames of the game, each drawn.
  void Play(ViewPainter& painter, int frames) {
    for (int i = 0; i < frames; ++i) {
      world->Step();
      gui.Frame(painter);
    }
  }
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  Gui gui;
};

TEST_F(Painter, WindowOpensAndClosesOverItsSecondsCallingOverOncePerEnd) {
  TestWindowContext door(*world);
  ViewPainter painter(*world, {WindowView(0.5f)});
  Play(painter, 2);
  EXPECT_FALSE(painter.Shown("TestWindowContext"));

  door.Open();
  Play(painter, 27);  // 0.45 s
  EXPECT_TRUE(door.calls.empty());
  EXPECT_TRUE(painter.Shown("TestWindowContext"));
  Play(painter, 10);
  EXPECT_EQ(door.calls, (std::vector<std::string>{"opened"}));
  Play(painter, 60);
  EXPECT_EQ(door.calls.size(), 1u);

  door.Close();
  Play(painter, 15);
  EXPECT_TRUE(painter.Shown("TestWindowContext"));  // still fading out
  Play(painter, 30);
  EXPECT_EQ(door.calls, (std::vector<std::string>{"opened", "closed"}));
  EXPECT_FALSE(door.IsEnabled.Get());
  Play(painter, 2);
  EXPECT_FALSE(painter.Shown("TestWindowContext"));
}

TEST_F(Painter, ACloseDuringTheOpeningTurnsBackWithOneOverCall) {
  TestWindowContext door(*world);
  ViewPainter painter(*world, {WindowView(0.5f)});
  Play(painter, 1);
  door.Open();
  Play(painter, 12);  // 0.2 s in
  door.Close();
  Play(painter, 9);   // back before 0.2 s have passed
  EXPECT_TRUE(door.calls.empty());
  Play(painter, 6);
  EXPECT_EQ(door.calls, (std::vector<std::string>{"closed"}));
  Play(painter, 60);
  EXPECT_EQ(door.calls.size(), 1u);
}

TEST_F(Painter, AWindowOpenBeforeThePainterSawItStillEndsItsOpeningAndHidesAtOnceWhenDisabled) {
  TestWindowContext door(*world);
  door.Open();
  ViewPainter painter(*world, {WindowView(0.2f)});
  Play(painter, 30);
  ASSERT_TRUE(painter.Shown("TestWindowContext"));
  door.IsEnabled = false;  // as closing every window does
  Play(painter, 1);
  EXPECT_FALSE(painter.Shown("TestWindowContext"));
  EXPECT_EQ(door.calls, (std::vector<std::string>{"opened"}));
}

TEST_F(Painter, LeavesTheOverCallToTheScenesBindingWhenThereIsOne) {
  assets.Write("scenes/Door.json", R"({"objects": [
    {"name": "Canvas", "components": [
      {"type": "ViewAnimation", "duration": 0.5},
      {"type": "AnimationBinding", "value": "TestWindowContext.IsOpened", "mode": "OpenClose",
       "onFinished": "TestWindowContext.OpenAnimOver"}]},
    {"name": "Holder", "components": [{"type": "ContextHolder", "contextClass": "TestWindowContext"}]}]})");
  world->LoadScene("Door");
  world->Step();
  auto* door = dynamic_cast<TestWindowContext*>(world->System<engine::BindingRegistry>().Find("TestWindowContext"));
  ASSERT_NE(door, nullptr);
  ViewPainter painter(*world, {WindowView(0.2f)});  // a shorter clip of its own would end first
  Play(painter, 1);

  door->Open();
  Play(painter, 20);
  EXPECT_TRUE(door->calls.empty());
  EXPECT_TRUE(painter.Shown("TestWindowContext"));
  Play(painter, 20);
  EXPECT_EQ(door->calls, (std::vector<std::string>{"opened"}));
  door->Close();
  Play(painter, 60);
  EXPECT_EQ(door->calls, (std::vector<std::string>{"opened", "closed"}));
  EXPECT_FALSE(painter.Shown("TestWindowContext"));
}

TEST_F(Painter, ButtonsTogglesAndListItemsReachTheirContexts) {
  TestWindowContext door(*world);
  door.Tips.Emplace(*world, "first", &door.picked);
  door.Tips.Emplace(*world, "second", &door.picked);
  door.Open();
  ViewPainter painter(*world, {WindowView(0.3f)});
  Play(painter, 30);
  ASSERT_EQ(door.calls, (std::vector<std::string>{"opened"}));
  door.calls.clear();

  gui.Click(painter, At(0.2f, 0.15f));
  EXPECT_EQ(door.calls, (std::vector<std::string>{"press"}));

  // A toggle without a command writes its value; with one, hands the command its new state.
  gui.Click(painter, At(0.11f, 0.32f));
  EXPECT_TRUE(door.Music.Get());
  gui.Click(painter, At(0.11f, 0.52f));
  EXPECT_EQ(door.calls, (std::vector<std::string>{"press", "sound on"}));
  EXPECT_FALSE(door.Sound.Get());  // the command owns the value

  // The second item stands one item's height below the first, and knows its place.
  gui.Click(painter, At(0.75f, 0.25f));
  EXPECT_EQ(door.picked, (std::vector<int>{1}));

  // An invisible button takes no click.
  door.IsPressShown = false;
  gui.Click(painter, At(0.2f, 0.15f));
  EXPECT_EQ(door.calls.size(), 2u);
}

TEST_F(Painter, AButtonShownByATextShowsOnlyWhileTheTextIsSet) {
  // The HUD's get-quest button: shown while a giver's offer (a quest id) is at hand.
  class Offers : public engine::BindingContext {
   public:
    explicit Offers(engine::World& w) : BindingContext(w, "TestOfferContext") {
      AddCommand("TakeCommand", [this] { ++taken; });
    }
    engine::Bound<std::string> Offer{*this, "Offer"};
    int taken = 0;
  } hud(*world);
  engine::ViewFile view;
  view.context = "TestOfferContext";
  auto take = Widget("button", 0.1f, 0.1f, 0.2f, 0.1f);
  take.command = "TakeCommand";
  take.label = "Take";
  take.visible = "Offer";
  view.widgets.push_back(take);
  ViewPainter painter(*world, {view});
  Play(painter, 2);
  gui.Click(painter, At(0.2f, 0.15f));
  EXPECT_EQ(hud.taken, 0) << "hidden while nothing is offered";
  hud.Offer = std::string("quest-1");
  Play(painter, 1);
  gui.Click(painter, At(0.2f, 0.15f));
  EXPECT_EQ(hud.taken, 1);
  hud.Offer = std::string();
  Play(painter, 1);
  gui.Click(painter, At(0.2f, 0.15f));
  EXPECT_EQ(hud.taken, 1);
}

TEST_F(Painter, AWindowsPanelKeepsClicksBetweenItsWidgetsButAHudDoesNot) {
  TestWindowContext door(*world);
  door.Open();
  for (const char* tip : {"1", "2", "3", "4", "5", "6", "7"}) door.Tips.Emplace(*world, tip, &door.picked);
  ViewPainter painter(*world, {WindowView(0.3f)});
  Play(painter, 30);
  EXPECT_TRUE(painter.Covers(0.4f * kW, 0.2f * kH));   // between the button and the list
  EXPECT_TRUE(painter.Covers(0.7f * kW, 0.75f * kH));  // the seventh item, below every other widget
  EXPECT_FALSE(painter.Covers(0.95f * kW, 0.9f * kH));

  // A context that is no window (no IsOpened) draws its widgets on nothing.
  class Hud : public engine::BindingContext {
   public:
    explicit Hud(engine::World& w) : BindingContext(w, "TestHudContext") {}
    engine::Bound<int> Coins{*this, "Coins", 7};
  } hud(*world);
  engine::ViewFile view;
  view.context = "TestHudContext";
  auto coins = Widget("number", 0.1f, 0.1f, 0.8f, 0.8f);
  coins.value = "Coins";
  view.widgets.push_back(coins);
  ViewPainter hudPainter(*world, {view});
  gui.Frame(hudPainter);
  EXPECT_TRUE(hudPainter.Shown("TestHudContext"));
  EXPECT_FALSE(hudPainter.Covers(0.5f * kW, 0.5f * kH));
}

TEST_F(Painter, AViewWhoseContextIsMissingOrHiddenIsNotShown) {
  engine::ViewFile view;
  view.context = "NoSuchContext";
  view.widgets.push_back(Widget("text", 0, 0, 0.5f, 0.1f));
  TestWindowContext door(*world);  // IsEnabled false
  engine::ViewFile plain;
  plain.context = "TestWindowContext";  // no window block: its IsEnabled alone decides
  plain.widgets.push_back(Widget("text", 0, 0, 0.5f, 0.1f));
  ViewPainter painter(*world, {view, plain});
  gui.Frame(painter);
  EXPECT_FALSE(painter.Shown("NoSuchContext"));
  EXPECT_FALSE(painter.Shown("TestWindowContext"));
  door.IsEnabled = true;
  gui.Frame(painter);
  EXPECT_TRUE(painter.Shown("TestWindowContext"));
}

TEST(WindowAnimationSteps, ReachEachEndOnceAndTurnBackFromWhereTheyStand) {
  window::WindowAnimation a;
  a.Reset(false);
  EXPECT_FALSE(a.Advance(1, 0.3f));
  a.OpenChanged(true);
  EXPECT_FALSE(a.Advance(0.15, 0.3f));
  EXPECT_NEAR(a.Progress(), 0.5f, 1e-6);
  a.OpenChanged(false);
  EXPECT_FALSE(a.Advance(0.1, 0.3f));
  EXPECT_TRUE(a.Advance(0.1, 0.3f));
  EXPECT_EQ(a.Progress(), 0);
  EXPECT_FALSE(a.Playing());
  // A clip of no length ends at its first step.
  a.OpenChanged(true);
  EXPECT_TRUE(a.Advance(0, 0));
  EXPECT_EQ(a.Progress(), 1);
}

}  // namespace

namespace {

/// Two held buttons side by side, as a direction pad has: each hands its number.
class TestPadContext : public engine::BindingContext {
 public:
  explicit TestPadContext(engine::World& w) : BindingContext(w, "TestPadContext") {
    AddIntCommand("HoldCommand", [this](int n) { calls.push_back("hold " + std::to_string(n)); });
    AddCommand("LetGoCommand", [this] { calls.push_back("let go"); });
    AddIntCommand("TapCommand", [this](int n) { calls.push_back("tap " + std::to_string(n)); });
  }
  engine::Bound<bool> IsEnabled{*this, "IsEnabled", true};
  std::vector<std::string> calls;
};
CASTLE_CONTEXT(TestPadContext);

TEST_F(Painter, AHeldButtonCallsItsPressOnceDownAndItsReleaseOnceUpHandingItsNumber) {
  TestPadContext pad(*world);
  engine::ViewFile view;
  view.context = "TestPadContext";
  view.window = engine::ViewWindow{"IsEnabled", "", 0};
  for (int n : {1, 2}) {
    auto b = Widget("button", 0.1f + 0.3f * float(n - 1), 0.1f, 0.2f, 0.2f);
    b.press = "HoldCommand";
    b.release = "LetGoCommand";
    b.arg = n;
    if (n == 2) b.command = "TapCommand";
    view.widgets.push_back(b);
  }
  ViewPainter painter(*world, {view});
  Play(painter, 2);
  ASSERT_TRUE(pad.calls.empty());

  // Held over four frames: one press, then one release when it comes up.
  gui.Frame(painter, At(0.2f, 0.2f), false);
  for (int i = 0; i < 4; ++i) gui.Frame(painter, At(0.2f, 0.2f), true);
  EXPECT_EQ(pad.calls, (std::vector<std::string>{"hold 1"}));
  gui.Frame(painter, At(0.2f, 0.2f), false);
  EXPECT_EQ(pad.calls, (std::vector<std::string>{"hold 1", "let go"}));

  // Dragged off the button and let go elsewhere: still released once, no tap.
  pad.calls.clear();
  gui.Frame(painter, At(0.5f, 0.2f), false);
  gui.Frame(painter, At(0.5f, 0.2f), true);
  gui.Frame(painter, At(0.9f, 0.9f), true);
  gui.Frame(painter, At(0.9f, 0.9f), false);
  EXPECT_EQ(pad.calls, (std::vector<std::string>{"hold 2", "let go"}));

  // A click on the one with a command too: press, release, then the command, each with its number.
  pad.calls.clear();
  gui.Click(painter, At(0.5f, 0.2f));
  EXPECT_EQ(pad.calls, (std::vector<std::string>{"hold 2", "let go", "tap 2"}));
}

}  // namespace

namespace {

/// A HUD with a button where the test window has its press button, and one under the window's panel.
class TestHudContext : public engine::BindingContext {
 public:
  explicit TestHudContext(engine::World& w) : BindingContext(w, "TestHudContext") {
    AddCommand("HudCommand", [this] { calls.push_back("hud"); });
    AddCommand("UnderCommand", [this] { calls.push_back("under"); });
  }
  std::vector<std::string> calls;
};

engine::ViewFile HudView() {
  engine::ViewFile view;
  view.context = "TestHudContext";
  auto same = Widget("button", 0.1f, 0.1f, 0.2f, 0.1f);
  same.command = "HudCommand";
  same.label = "Hud";
  view.widgets.push_back(same);
  auto under = Widget("button", 0.35f, 0.35f, 0.15f, 0.1f);
  under.command = "UnderCommand";
  under.label = "Under";
  view.widgets.push_back(under);
  return view;
}

}  // namespace

TEST_F(Painter, AnOpenWindowStandsOverTheHudAndTakesTheClicksOnItsPanel) {
  TestWindowContext door(*world);
  door.Tips.Emplace(*world, "1", &door.picked);  // the list at the right widens the panel over the HUD's second button
  TestHudContext hud(*world);
  // The HUD's view comes after the window's, as a name sorted later would: the window is still on top.
  ViewPainter painter(*world, {WindowView(0.2f), HudView()});
  Play(painter, 2);
  gui.Click(painter, At(0.4f, 0.4f));
  EXPECT_EQ(hud.calls, (std::vector<std::string>{"under"})) << "no window yet: the HUD takes it";

  door.Open();
  Play(painter, 30);
  gui.Click(painter, At(0.2f, 0.15f));
  gui.Click(painter, At(0.4f, 0.4f));
  EXPECT_EQ(door.calls, (std::vector<std::string>{"opened", "press"}));
  EXPECT_EQ(hud.calls, (std::vector<std::string>{"under"})) << "the window's button and its panel took both";

  door.Close();
  Play(painter, 30);
  gui.Click(painter, At(0.2f, 0.15f));
  EXPECT_EQ(hud.calls, (std::vector<std::string>{"under", "hud"}));
}

TEST_F(Painter, AWindowsPanelSpansOnlyItsShownWidgets) {
  TestWindowContext door(*world);
  door.Open();
  ViewPainter painter(*world, {WindowView(0.2f)});
  Play(painter, 30);
  EXPECT_TRUE(painter.Covers(0.2f * kW, 0.15f * kH));  // the press button
  EXPECT_FALSE(painter.Covers(0.75f * kW, 0.3f * kH)) << "an empty list reaches nowhere";
  door.IsPressShown = false;
  Play(painter, 1);
  EXPECT_FALSE(painter.Covers(0.2f * kW, 0.15f * kH)) << "the hidden button's place is no longer the window's";
  EXPECT_TRUE(painter.Covers(0.2f * kW, 0.35f * kH));
}

TEST_F(Painter, AWindowOpenAtTheFirstFrameIsShownWholeAsAScreenshotTakesIt) {
  TestWindowContext door(*world);
  door.Open();
  ViewPainter painter(*world, {WindowView(0.3f)});
  gui.Frame(painter);
  // At its full size the panel reaches the toggles' left edge; an opening one would be smaller.
  EXPECT_TRUE(painter.Covers(0.1f * kW - 4, 0.35f * kH));
  Play(painter, 1);
  EXPECT_EQ(door.calls, (std::vector<std::string>{"opened"})) << "its opening still ends, once";
  Play(painter, 30);
  EXPECT_EQ(door.calls.size(), 1u);

  // One that opens after the first frame plays its opening from the start.
  door.Close();
  Play(painter, 30);
  door.calls.clear();
  door.Open();
  Play(painter, 1);
  EXPECT_FALSE(painter.Covers(0.1f * kW - 4, 0.35f * kH));
}
