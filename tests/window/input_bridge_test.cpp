// The window's input on a bare world, from made-up SDL events (no display):
// key names, what the UI keeps from the game, the mouse joystick, the camera
// drag and the HUD's button at hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "engine/assets.h"
#include "engine/binding/context.h"
#include "engine/binding/view_file.h"
#include "engine/input/input.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"
#include "temp_dir.h"
#include "window/input_bridge.h"

namespace {

using window::InputBridge;

TEST(WindowKeyNames, GiveTheNamesTheGameReads) {
  const std::pair<SDL_Scancode, const char*> cases[] = {
      {SDL_SCANCODE_W, "W"},           {SDL_SCANCODE_A, "A"},           {SDL_SCANCODE_S, "S"},
      {SDL_SCANCODE_D, "D"},           {SDL_SCANCODE_UP, "UpArrow"},    {SDL_SCANCODE_DOWN, "DownArrow"},
      {SDL_SCANCODE_LEFT, "LeftArrow"}, {SDL_SCANCODE_RIGHT, "RightArrow"}, {SDL_SCANCODE_SPACE, "Space"},
      {SDL_SCANCODE_LSHIFT, "LeftShift"}, {SDL_SCANCODE_RSHIFT, "LeftShift"}, {SDL_SCANCODE_E, "E"},
      {SDL_SCANCODE_Q, "Q"},           {SDL_SCANCODE_F, "F"},           {SDL_SCANCODE_C, "C"},
      // Test keys read by the game itself.
      {SDL_SCANCODE_L, "L"},           {SDL_SCANCODE_I, "I"},           {SDL_SCANCODE_J, "J"},
      {SDL_SCANCODE_B, "B"},           {SDL_SCANCODE_G, "G"},           {SDL_SCANCODE_X, "X"},
      {SDL_SCANCODE_T, "T"},           {SDL_SCANCODE_Z, "Z"},
      // The top row's digits: SDL puts 0 after 9.
      {SDL_SCANCODE_1, "Alpha1"},      {SDL_SCANCODE_9, "Alpha9"},      {SDL_SCANCODE_0, "Alpha0"},
      // No name: nothing reaches the game (F3 is the window's own).
      {SDL_SCANCODE_F3, ""},           {SDL_SCANCODE_KP_5, ""},         {SDL_SCANCODE_UNKNOWN, ""},
  };
  for (const auto& [scancode, name] : cases) EXPECT_EQ(window::KeyNameOf(scancode), name) << SDL_GetScancodeName(scancode);
}

TEST(WindowKeyNames, ReachEveryKeyOfTheGamesInputMap) {
  std::ifstream file(engine::AssetStore::DefaultRoot() + "/config/InputMap.json");
  ASSERT_TRUE(file) << "no InputMap.json in the project's assets";
  const engine::Json map = engine::Json::parse(file);
  int keys = 0;
  for (const auto& action : map.at("actions"))
    for (const auto& key : action.value("keys", engine::Json::array())) {
      const std::string name = key.at("key").get<std::string>();
      if (name == "Mouse0") continue;  // the left button, not a key
      ++keys;
      bool found = false;
      for (int sc = 0; sc < SDL_NUM_SCANCODES && !found; ++sc) found = window::KeyNameOf(SDL_Scancode(sc)) == name;
      EXPECT_TRUE(found) << "no key of the keyboard gives \"" << name << "\" (" << action.at("name") << ")";
    }
  EXPECT_GE(keys, 10);
}

TEST(WindowSticks, JoystickDragAndStickAxes) {
  // Up the screen is forward; the stick stays within its circle.
  const engine::Vec2 up = window::JoystickFromDrag({100, 100}, {100, 50}, 100);
  EXPECT_FLOAT_EQ(up.x, 0);
  EXPECT_FLOAT_EQ(up.y, 0.5f);
  const engine::Vec2 far = window::JoystickFromDrag({0, 0}, {300, 400}, 100);
  EXPECT_NEAR(far.x, 0.6f, 1e-6);
  EXPECT_NEAR(far.y, -0.8f, 1e-6);
  EXPECT_EQ(window::JoystickFromDrag({0, 0}, {5, 5}, 0), engine::Vec2(0));

  EXPECT_EQ(window::StickAxis(0), 0);
  EXPECT_EQ(window::StickAxis(3000), 0);  // inside the dead zone
  EXPECT_FLOAT_EQ(window::StickAxis(32767), 1);
  EXPECT_FLOAT_EQ(window::StickAxis(-32768), -1);
  EXPECT_GT(window::StickAxis(8000), 0);
  EXPECT_LT(window::StickAxis(8000), 0.1f);  // just past the dead zone is slow, not a jump
}

/// A HUD with the names the bridge reads, and a note of each press.
class FakeHud : public engine::BindingContext {
 public:
  explicit FakeHud(engine::World& w) : BindingContext(w, "MainUIContext") {
    AddCommand("BuyButtonCommand", [this] { presses.push_back("Buy"); });
    AddCommand("BuildButtonCommand", [this] { presses.push_back("Build"); });
    AddCommand("OpenQuestCommand", [this] { presses.push_back("Quest"); });
  }
  engine::Bound<bool> IsEnabled{*this, "IsEnabled", true};
  engine::Bound<bool> IsBuyButton{*this, "IsBuyButton"};
  engine::Bound<bool> IsBuyButtonInteractable{*this, "IsBuyButtonInteractable", true};
  engine::Bound<bool> IsBuildButton{*this, "IsBuildButton"};
  engine::Bound<std::string> QuestId{*this, "QuestId"};
  std::vector<std::string> presses;
};

class Bridge : public ::testing::Test {
 protected:
  Bridge() : world(testing_support::TestOptions(dir)) {}

  void KeyEvent(SDL_Scancode sc, bool down, bool ui = false, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    bridge.Handle(e, false, ui, kW, kH);
  }
  void Button(Uint8 button, bool down, int x, int y, bool ui = false) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    bridge.Handle(e, ui, false, kW, kH);
  }
  void Motion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    bridge.Handle(e, false, false, kW, kH);
  }
  engine::Input& In() { return world.System<engine::Input>(); }

  static constexpr int kW = 1000, kH = 600;
  testing_support::TempDir dir;
  engine::World world;
  InputBridge bridge{world};
};

TEST_F(Bridge, KeysReachTheGameUnlessTheUiHasThemButReleasesAlwaysDo) {
  KeyEvent(SDL_SCANCODE_W, true);
  KeyEvent(SDL_SCANCODE_Q, true, /*ui=*/true);
  world.Step();
  EXPECT_TRUE(In().GetKeyDown("W"));
  EXPECT_FALSE(In().GetKey("Q"));

  // A release while a widget has the keyboard still lets go of the key.
  KeyEvent(SDL_SCANCODE_W, false, /*ui=*/true);
  world.Step();
  EXPECT_FALSE(In().GetKey("W"));
  EXPECT_TRUE(In().GetKeyUp("W"));
}

TEST_F(Bridge, DebugKeysReachTheGameOnlyInDeveloperMode) {
  for (const bool developer : {false, true}) {
    bridge.SetDeveloperMode(developer);
    for (const SDL_Scancode sc : {SDL_SCANCODE_M, SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_K, SDL_SCANCODE_L, SDL_SCANCODE_R}) {
      KeyEvent(sc, true);
      world.Step();
      EXPECT_EQ(In().GetKey(window::KeyNameOf(sc)), developer) << SDL_GetScancodeName(sc) << " developer " << developer;
      KeyEvent(sc, false);
      world.Step();
      EXPECT_FALSE(In().GetKey(window::KeyNameOf(sc)));
    }
    // The player's keys are the player's in either mode; F is the attack only.
    KeyEvent(SDL_SCANCODE_F, true);
    world.Step();
    EXPECT_TRUE(In().GetKey("F"));
    KeyEvent(SDL_SCANCODE_F, false);
    world.Step();
  }
  // No key is both a player's key and a debug key.
  std::ifstream file(engine::AssetStore::DefaultRoot() + "/config/InputMap.json");
  ASSERT_TRUE(file);
  const engine::Json map = engine::Json::parse(file);
  for (const auto& action : map.at("actions"))
    for (const auto& key : action.value("keys", engine::Json::array())) {
      const auto name = key.at("key").get<std::string>();
      EXPECT_EQ(std::count(window::DebugKeys().begin(), window::DebugKeys().end(), name), 0) << name;
    }
}

TEST_F(Bridge, LeftClickIsThePointerAndTheAttackKeyAndNothingWhenOnTheUi) {
  Button(SDL_BUTTON_LEFT, true, 800, 100);
  world.Step();
  EXPECT_TRUE(In().PointerDown());
  EXPECT_TRUE(In().GetKeyDown("Mouse0"));
  Button(SDL_BUTTON_LEFT, false, 800, 100);
  world.Step();
  EXPECT_FALSE(In().PointerHeld());
  EXPECT_FALSE(In().GetKey("Mouse0"));

  Button(SDL_BUTTON_LEFT, true, 800, 100, /*ui=*/true);
  world.Step();
  EXPECT_FALSE(In().PointerHeld());
  EXPECT_FALSE(In().GetKey("Mouse0"));
  Button(SDL_BUTTON_LEFT, false, 800, 100);
}

TEST_F(Bridge, LeftDragInTheLowerLeftQuarterIsTheJoystickUntilReleased) {
  Button(SDL_BUTTON_LEFT, true, 200, 450);
  EXPECT_TRUE(bridge.JoystickDragged());
  Motion(200, 400, 0, -50);  // up the screen
  EXPECT_EQ(In().Joystick().x, 0);
  EXPECT_GT(In().Joystick().y, 0.5f);
  Motion(400, 400, 200, 0);
  EXPECT_GT(In().Joystick().x, 0.5f);
  world.Step();
  EXPECT_FALSE(In().GetKey("Mouse0"));  // the stick is no swing
  Button(SDL_BUTTON_LEFT, false, 400, 400);
  EXPECT_EQ(In().Joystick(), engine::Vec2(0));
  EXPECT_FALSE(bridge.JoystickDragged());

  // The other quarters are not the stick.
  for (auto [x, y] : {std::pair{700, 450}, {200, 100}}) {
    Button(SDL_BUTTON_LEFT, true, x, y);
    EXPECT_FALSE(bridge.JoystickDragged()) << x << "," << y;
    Button(SDL_BUTTON_LEFT, false, x, y);
  }
}

TEST_F(Bridge, RightDragTurnsTheCameraUpPositiveAndOnlyWhileHeld) {
  Motion(500, 300, 30, 0);
  world.Step();
  EXPECT_EQ(In().DragDelta(), engine::Vec2(0));

  Button(SDL_BUTTON_RIGHT, true, 500, 300);
  Motion(510, 290, 10, -10);
  Motion(530, 290, 20, 0);
  world.Step();
  EXPECT_EQ(In().DragDelta(), engine::Vec2(30, 10));
  Button(SDL_BUTTON_RIGHT, false, 530, 290);
  Motion(560, 290, 30, 0);
  world.Step();
  EXPECT_EQ(In().DragDelta(), engine::Vec2(0));
}

TEST_F(Bridge, EAndAClickOnNothingPressTheHudButtonAtHand) {
  FakeHud hud(world);
  // Nothing at hand: E is only a key, a click is a swing.
  KeyEvent(SDL_SCANCODE_E, true);
  KeyEvent(SDL_SCANCODE_E, false);
  EXPECT_TRUE(hud.presses.empty());

  hud.IsBuildButton = true;
  KeyEvent(SDL_SCANCODE_E, true);
  KeyEvent(SDL_SCANCODE_E, true, false, /*repeat=*/true);  // a held key presses once
  KeyEvent(SDL_SCANCODE_E, false);
  EXPECT_EQ(hud.presses, (std::vector<std::string>{"Build"}));

  hud.IsBuyButton = true;  // the buy button goes before the build button
  Button(SDL_BUTTON_LEFT, true, 800, 100);
  world.Step();
  EXPECT_EQ(hud.presses, (std::vector<std::string>{"Build", "Buy"}));
  EXPECT_FALSE(In().GetKey("Mouse0"));
  EXPECT_TRUE(In().PointerHeld());
  Button(SDL_BUTTON_LEFT, false, 800, 100);
  world.Step();
  EXPECT_FALSE(In().PointerHeld());

  // A hidden HUD has nothing at hand.
  hud.IsEnabled = false;
  KeyEvent(SDL_SCANCODE_E, true);
  KeyEvent(SDL_SCANCODE_E, false);
  EXPECT_EQ(hud.presses.size(), 2u);
}

TEST_F(Bridge, InteractionSkipsAButtonThePurseCannotPayAndFindsQuestOffers) {
  FakeHud hud(world);
  hud.IsBuyButton = true;
  hud.IsBuyButtonInteractable = false;
  EXPECT_EQ(window::InteractionCommand(hud), "");
  hud.IsBuildButton = true;
  EXPECT_EQ(window::InteractionCommand(hud), "BuildButtonCommand");
  hud.IsBuildButton = false;
  hud.QuestId = "q1";
  EXPECT_EQ(window::InteractionCommand(hud), "OpenQuestCommand");
}

/// The HUD's item panel: the flags the items set and the panels they sit in.
class ItemHud : public engine::BindingContext {
 public:
  explicit ItemHud(engine::World& w) : BindingContext(w, "MainUIContext") {
    AddCommand("EquipItemCommand", [] {});
    AddCommand("CollectItemCommand", [] {});
  }
  engine::Bound<bool> IsEnabled{*this, "IsEnabled", true};
  engine::Bound<bool> IsItemInteractButtons{*this, "IsItemInteractButtons"};
  engine::Bound<bool> IsSwitchCollectSellButtons{*this, "IsSwitchCollectSellButtons"};
  engine::Bound<bool> IsEquipButton{*this, "IsEquipButton"};
  engine::Bound<bool> IsCollectItemButton{*this, "IsCollectItemButton"};
};

TEST_F(Bridge, InteractionPressesOnlyTheItemButtonsOfThePanelShownAndEquipsFirst) {
  ItemHud hud(world);
  struct Case {
    const char* what;
    bool panel, collectGroup, equip, collect;
    const char* pressed;
  };
  const Case cases[] = {
      // An item the hero has no like of: equip shows, the collect group does not (its button is still on).
      {"a first sword", true, false, true, true, "EquipItemCommand"},
      {"a second sword", true, true, false, true, "CollectItemCommand"},
      // The item was picked up: the panel went, the buttons' own flags stayed.
      {"after the pickup", false, false, false, true, ""},
      {"after the pickup, group left on", false, true, false, true, ""},
      {"both shown", true, true, true, true, "EquipItemCommand"},
  };
  for (const Case& c : cases) {
    hud.IsItemInteractButtons = c.panel;
    hud.IsSwitchCollectSellButtons = c.collectGroup;
    hud.IsEquipButton = c.equip;
    hud.IsCollectItemButton = c.collect;
    EXPECT_EQ(window::InteractionCommand(hud), c.pressed) << c.what;
  }
}

TEST_F(Bridge, ReleaseAllLetsGoOfKeysPointerAndStick) {
  KeyEvent(SDL_SCANCODE_W, true);
  KeyEvent(SDL_SCANCODE_LSHIFT, true);
  Button(SDL_BUTTON_LEFT, true, 100, 500);
  Motion(100, 400, 0, -100);
  world.Step();
  ASSERT_TRUE(In().GetKey("W"));
  ASSERT_NE(In().Joystick(), engine::Vec2(0));
  bridge.ReleaseAll();
  world.Step();
  EXPECT_FALSE(In().GetKey("W"));
  EXPECT_FALSE(In().GetKey("LeftShift"));
  EXPECT_FALSE(In().PointerHeld());
  EXPECT_EQ(In().Joystick(), engine::Vec2(0));
}

TEST(WindowInteraction, EveryButtonItPressesIsTheRealHudsValueAndCommand) {
  testing_support::TempDir dir;
  engine::World world(testing_support::TestOptions(dir, true));
  screens::MainUIContext hud(world);
  const engine::ViewFile view = engine::LoadViewFile(engine::AssetStore::DefaultRoot() + "/views/MainUIContext.json");
  for (const auto& b : window::InteractionButtons()) {
    auto* shown = hud.FindValue(b.shown);
    ASSERT_NE(shown, nullptr) << b.shown;
    EXPECT_EQ(shown->TypeName(), "bool") << b.shown;
    EXPECT_TRUE(hud.HasCommand(b.command)) << b.command;
    // E presses what the player sees: the view's button, shown by the same flag in the same panels.
    const auto button = std::find_if(view.widgets.begin(), view.widgets.end(),
                                     [&](const engine::ViewWidget& w) { return w.command == b.command; });
    if (button == view.widgets.end()) continue;  // a button of the scene, not of the HUD's view
    EXPECT_EQ(button->visible, b.shown) << b.command;
    EXPECT_EQ(button->panels, std::vector<std::string>(b.panels.begin(), b.panels.end())) << b.command;
  }
  EXPECT_NE(hud.FindValue("IsBuyButtonInteractable"), nullptr);
  EXPECT_NE(hud.FindValue("QuestId"), nullptr);
  EXPECT_TRUE(hud.HasCommand("OpenQuestCommand"));
}

}  // namespace

namespace {

/// A gamepad made by SDL itself (no device, no display needed).
class Gamepad : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "no gamepad subsystem: " << SDL_GetError();
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);
    bridge = std::make_unique<window::InputBridge>(world);  // finds the pad that is there
  }
  void TearDown() override {
    bridge.reset();
    if (stick) SDL_JoystickClose(stick);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  /// SDL's events for what the pad did, handed over, then the frame's sticks.
  void Pump() {
    SDL_GameControllerUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) bridge->Handle(e, false, false, 1000, 600);
    bridge->FrameDone();
  }
  engine::Input& In() { return world.System<engine::Input>(); }

  testing_support::TempDir dir;
  engine::World world{testing_support::TestOptions(dir, true)};  // the game's input map
  int index = -1;
  SDL_Joystick* stick = nullptr;
  std::unique_ptr<window::InputBridge> bridge;
};

TEST_F(Gamepad, ButtonsAreTheMapsActionsAndSticksMoveAndTurn) {
  const std::pair<SDL_GameControllerButton, const char*> buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, "Jump"}, {SDL_CONTROLLER_BUTTON_X, "Attack"},
      {SDL_CONTROLLER_BUTTON_B, "Run"}, {SDL_CONTROLLER_BUTTON_Y, "Climb"}};
  for (const auto& [button, action] : buttons) {
    const int id = In().ActionId(action);
    ASSERT_GE(id, 0) << action;
    SDL_JoystickSetVirtualButton(stick, button, 1);
    Pump();
    world.Step();
    EXPECT_TRUE(In().GetButtonDown(id)) << action;
    SDL_JoystickSetVirtualButton(stick, button, 0);
    Pump();
    world.Step();
    EXPECT_TRUE(In().GetButtonUp(id)) << action;
  }

  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
  Pump();
  world.Step();
  EXPECT_EQ(In().Joystick(), engine::Vec2(1, 0));
  EXPECT_LT(In().DragDelta().x, 0);
  // Back at rest, the stick lets the joystick go once, and then leaves it to others.
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTX, 0);
  Pump();
  world.Step();
  EXPECT_EQ(In().Joystick(), engine::Vec2(0));
  EXPECT_EQ(In().DragDelta(), engine::Vec2(0));
  In().SetJoystick({0, 0.5f});
  Pump();
  EXPECT_EQ(In().Joystick(), engine::Vec2(0, 0.5f));
}

TEST_F(Gamepad, TheRightShoulderPressesTheHudsButtonAtHand) {
  FakeHud hud(world);
  hud.IsBuildButton = true;
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
  Pump();
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0);
  Pump();
  EXPECT_EQ(hud.presses, std::vector<std::string>{"Build"});
}

TEST_F(Gamepad, APadPulledOutLetsGoOfWhatItHeld) {
  const int jump = In().ActionId("Jump");
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  Pump();
  world.Step();
  ASSERT_TRUE(In().GetButton(jump));
  SDL_JoystickClose(stick);
  stick = nullptr;
  SDL_JoystickDetachVirtual(index);
  index = -1;
  Pump();
  world.Step();
  EXPECT_FALSE(In().GetButton(jump));
  EXPECT_EQ(In().Joystick(), engine::Vec2(0));
}

}  // namespace
