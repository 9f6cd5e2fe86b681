/*
 * Feeds keys, buttons, joystick and pointer into the input system and reads them back as mapped
 * actions, edges and drag deltas. The tests set input between frames and step the world, so that
 * an edge belongs to one frame. The fixture supplies a small map file and a probe component that
 * records what per-frame and physics calls see. The last two tests build their own world, one over
 * a malformed map and one over the shipped map.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "presentation_test_support.h"

namespace {

using present_test::TempAssets;

// Ids are not positions in the list: Jump is third but has id 5. A and D pull the same axis to
// opposite ends, and the joystick's x drives it too.
constexpr const char* kMap = R"({"actions": [
  {"id": 1, "name": "MoveX", "kind": "axis", "joystick": "x", "keys": [{"key": "D", "value": 1}, {"key": "A", "value": -1}]},
  {"id": 2, "name": "MoveY", "kind": "axis", "joystick": "y"},
  {"id": 5, "name": "Jump", "kind": "button", "keys": [{"key": "Space"}]}
]})";

// Reads the jump button in every call of a frame, as the hero would.
class PresentInputProbe : public engine::Component {
 public:
  // One reading, kept with its frame number so that physics readings can be matched to the frame
  // they ran in.
  struct Seen {
    std::uint64_t frame;
    bool down, up, held;
  };
  std::vector<Seen> frames, steps;
  void OnFrame() override { frames.push_back(Read()); }
  void OnPhysicsStep() override { steps.push_back(Read()); }

 private:
  Seen Read() {
    auto& in = world().System<engine::Input>();
    return {world().Clock().frame, in.GetButtonDown(5), in.GetButtonUp(5), in.GetButton(5)};
  }
};
CASTLE_COMPONENT(PresentInputProbe);

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The map has to be in place before the Input system is first asked for, since that is when it
    // is read.
    assets.Write("config/InputMap.json", kMap);
    world = assets.MakeWorld();
    input = &world->System<engine::Input>();
    probe = world->CreateObject("Hero")->AddComponent<PresentInputProbe>();
    // Runs the world in and drops those readings, so frames[0] is the first frame after a test
    // sets its input.
    world->RunFrames(2);
    probe->frames.clear();
    probe->steps.clear();
  }
  // The pointer to member picks which of the three flags is counted.
  int Count(const std::vector<PresentInputProbe::Seen>& v, bool PresentInputProbe::Seen::*flag) {
    return int(std::count_if(v.begin(), v.end(), [&](auto& s) { return s.*flag; }));
  }
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  engine::Input* input = nullptr;
  PresentInputProbe* probe = nullptr;
};

// Pressed before frame 0 and released before frame 4: down is seen in frame 0, held in frames 0 to
// 3, and up in frame 4, out of seven readings.
TEST_F(InputTest, ButtonDownEdgeHoldsForExactlyOneFrame) {
  input->SetButton(5, true);
  world->RunFrames(4);
  input->SetButton(5, false);
  world->RunFrames(3);
  ASSERT_EQ(probe->frames.size(), 7u);
  EXPECT_EQ(Count(probe->frames, &PresentInputProbe::Seen::down), 1);
  EXPECT_TRUE(probe->frames[0].down);
  EXPECT_EQ(Count(probe->frames, &PresentInputProbe::Seen::held), 4);
  EXPECT_EQ(Count(probe->frames, &PresentInputProbe::Seen::up), 1);
  EXPECT_TRUE(probe->frames[4].up);
  // Physics steps of the first frame saw the same edge as its per-frame call.
  for (auto& s : probe->steps) EXPECT_EQ(s.down, s.frame == probe->frames[0].frame);
}

// One call gives both edges; the test makes no release of its own.
TEST_F(InputTest, TapIsDownOneFrameAndUpTheNext) {
  input->TapButton(5);
  world->RunFrames(3);
  EXPECT_TRUE(probe->frames[0].down);
  EXPECT_TRUE(probe->frames[1].up);
  EXPECT_FALSE(probe->frames[2].held);
}

TEST_F(InputTest, KeyBindingsAndJoystickDriveTheMappedActions) {
  input->SetKey("space", true);  // key names ignore case
  input->SetKey("A", true);
  world->Step();
  EXPECT_TRUE(input->GetButtonDown(5));
  EXPECT_FLOAT_EQ(input->GetAxis(1), -1);
  EXPECT_TRUE(input->GetKey("SPACE"));
  EXPECT_TRUE(input->GetKeyDown("Space"));
  // With A let go, the axis read after the next step comes from the joystick alone.
  input->SetKey("A", false);
  int changes = 0;
  engine::Vec2 seen(0);
  auto sub = input->JoystickChanged.Subscribe([&](const engine::Vec2& v) { ++changes; seen = v; });
  // The parts are limited one by one: y goes from 2 to 1 while x stays 0.25. Scaling the vector by
  // its length would have changed x too.
  input->SetJoystick(engine::Vec2(0.25f, 2.0f));  // clamped to the square
  input->SetJoystick(engine::Vec2(0.25f, 1.0f));  // same after clamping: no event
  // Checked before the next step, so the event comes from SetJoystick itself and not from the
  // frame.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(seen, engine::Vec2(0.25f, 1));
  world->Step();
  EXPECT_FLOAT_EQ(input->GetAxis(1), 0.25f);
  EXPECT_FLOAT_EQ(input->GetAxis(2), 1);
  EXPECT_FALSE(input->GetKeyDown("Space"));  // held, no new edge
  EXPECT_EQ(input->ActionId("Jump"), 5);
  EXPECT_EQ(input->ActionId("Nope"), -1);
}

TEST_F(InputTest, DisabledMapsReadNothingButKeysStillRead) {
  input->SetAxis(2, 0.8f);
  input->SetButton(5, true);
  input->SetKey("B", true);
  input->SetMapsEnabled(false);
  world->Step();
  EXPECT_EQ(input->GetAxis(2), 0);
  EXPECT_FALSE(input->GetButton(5));
  EXPECT_FALSE(input->GetButtonDown(5));
  EXPECT_TRUE(input->GetKeyDown("B"));  // the debug keys are not in a map
  // The axis reads 0.8 again with no new SetAxis and no step: switching the maps off hides the
  // values and does not clear them.
  input->SetMapsEnabled(true);
  EXPECT_FLOAT_EQ(input->GetAxis(2), 0.8f);
}

// Drags within a frame add up: (3, 1) and (2, -1) make (5, 0). Later the pointer is still held,
// but the press and the delta are gone.
TEST_F(InputTest, PointerDownAndDragDeltaLastOneFrame) {
  int presses = 0;
  engine::Vec2 dragged(0);
  auto s1 = input->PointerPressed.Subscribe([&] { ++presses; });
  auto s2 = input->Dragged.Subscribe([&](const engine::Vec2& d) { dragged += d; });
  input->SetPointer(true);
  input->AddDrag(engine::Vec2(3, 1));
  input->AddDrag(engine::Vec2(2, -1));
  world->Step();
  EXPECT_TRUE(input->PointerDown());
  EXPECT_EQ(input->DragDelta(), engine::Vec2(5, 0));
  world->Step();
  EXPECT_FALSE(input->PointerDown());
  EXPECT_TRUE(input->PointerHeld());
  EXPECT_EQ(input->DragDelta(), engine::Vec2(0));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(dragged, engine::Vec2(5, 0));
}

TEST(InputMap, MalformedMapFailsNamingFileAndPath) {
  TempAssets assets;
  assets.Write("config/InputMap.json", R"({"actions": [{"id": 1, "kind": "stick"}]})");
  auto world = assets.MakeWorld();
  try {
    // The load error comes from asking for the system, not from MakeWorld, which is why just this
    // call is in the try block.
    world->System<engine::Input>();
    FAIL();
  } catch (const engine::LoadError& e) {
    EXPECT_NE(e.File().find("InputMap.json"), std::string::npos);
    EXPECT_EQ(e.JsonPath(), "/actions/0");
    EXPECT_NE(e.Message().find("kind"), std::string::npos);
  }
}

TEST(InputMap, ShippedMapBindsTheHerosEightActions) {
  engine::WorldOptions o;
  // Declared before the world so that its folder outlives it. With assetsDir left at its default,
  // the map comes from the game's own assets, while data goes to the temporary folder.
  TempAssets data;
  o.dataDir = data.Data();
  o.captureLog = true;
  engine::World world(o);
  auto& in = world.System<engine::Input>();
  for (const char* name : {"JoystickX", "JoystickY", "RotateX", "RotateY", "Jump", "Run", "Attack", "Climb"})
    EXPECT_GE(in.ActionId(name), 1) << name;
  EXPECT_EQ(in.KindOf(in.ActionId("JoystickX")), engine::ActionKind::Axis);
  EXPECT_EQ(in.KindOf(in.ActionId("Jump")), engine::ActionKind::Button);
}

}  // namespace
