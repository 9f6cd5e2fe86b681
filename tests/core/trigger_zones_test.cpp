// Trigger zones that react to the hero, the upgrade arrow that follows the
// day cycle, the scene markers and the cached main camera.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/controllers/view_controllers.h"
#include "core/markers/scene_markers.h"
#include "core/zones/upgrade_arrow_controller.h"
#include "state_test_support.h"

namespace {

using core::GameMode;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// This component marks an object as the player. The townsperson in the fixture has none, so zones
// ignore it.
struct Hero final : engine::Component, core::IPlayerCharacter {
  void GoldCollectParticle() override {}
};

/// The day cycle's observable mode.
struct FakeDayCycle final : core::IGameModeSource {
  // The cycle starts in peace. The value is polled, so after a Set the tests run a frame before
  // they expect listeners to have reacted.
  explicit FakeDayCycle(engine::World& w) : mode(w, GameMode::Peace) {}
  engine::PolledValue<GameMode>& GameModeValue() override { return mode; }
  engine::PolledValue<GameMode> mode;
};

/// A zone that writes down what it heard.
class RecordingZone final : public core::PlayerTriggerController {
 public:
  std::vector<std::string> heard;
  // The event handlers and the overrides below write to the same list, which makes their relative
  // order visible.
  void OnCreated() override {
    PlayerEnter.Add([this] { heard.push_back("enter event"); });
    PlayerExit.Add([this] { heard.push_back("exit event"); });
  }

 protected:
  void OnPlayerEntered() override { heard.push_back("entered"); }
  void OnPlayerExited() override { heard.push_back("exited"); }
};

class ZonesTest : public ::testing::Test, public statetest::StateWorld {
 protected:
  // The world comes from the StateWorld base, which is built before the members, so dayCycle can
  // already use it here.
  ZonesTest() : dayCycle(world) {
    // The fakes are registered before any zone exists, because an arrow applies the current mode
    // as soon as it is created.
    world.SetInstance<core::IGameModeSource>(&dayCycle);
    world.SetInstance<core::ISoundHub>(&sounds);
    hero = world.CreateObject("Hero");
    hero->AddComponent<Hero>();
    townsperson = world.CreateObject("Baker");
  }
  core::UpgradeArrowController* MakeArrow(const std::string& name) {
    // Fields are set before the component is created, as a scene load does.
    auto* place = world.CreateObject(name);
    // While the object is inactive, adding the component does not yet run its creation step.
    // Switching the object on at the end does, and by then the material names and the arrow handle
    // are set.
    place->SetActive(false);
    auto* arrowObject = world.CreateObject("Arrow", place);
    auto* arrow = place->AddComponent<core::UpgradeArrowController>();
    arrow->_default = "ArrowIdle";
    arrow->_active = "ArrowLit";
    arrow->_arrow = engine::Handle<engine::GameObject>(arrowObject);
    place->SetActive(true);
    return arrow;
  }

  FakeDayCycle dayCycle;
  statetest::FakeSounds sounds;
  engine::GameObject* hero = nullptr;
  engine::GameObject* townsperson = nullptr;
};

// The townsperson goes first and must leave no trace. For the hero each crossing raises the event
// before calling the override, so event handlers run ahead of the subclass's own reaction.
TEST_F(ZonesTest, OnlyTheHeroTriggersAZone) {
  auto* zone = world.CreateObject("Zone")->AddComponent<RecordingZone>();
  zone->ColliderObjectEntered(*townsperson);
  zone->ColliderObjectExited(*townsperson);
  EXPECT_THAT(zone->heard, IsEmpty());
  zone->ColliderObjectEntered(*hero);
  zone->ColliderObjectExited(*hero);
  EXPECT_THAT(zone->heard, ElementsAre("enter event", "entered", "exit event", "exited"));
}

TEST_F(ZonesTest, ArrowLightsUpOnlyInPeace) {
  auto* arrow = MakeArrow("Forge");
  // The zone component sits on the parent and switches only this child off. The zone itself stays
  // active while hidden, so it can notice when peace returns.
  engine::GameObject* arrowObject = arrow->_arrow.Get();
  EXPECT_EQ(arrow->CurrentMaterial(), "ArrowIdle");
  EXPECT_TRUE(arrowObject->ActiveSelf());
  arrow->ColliderObjectEntered(*hero);
  EXPECT_EQ(arrow->CurrentMaterial(), "ArrowLit");
  arrow->ColliderObjectExited(*hero);
  EXPECT_EQ(arrow->CurrentMaterial(), "ArrowIdle");

  // Preparation: hidden and shut, even while the hero stands inside.
  arrow->ColliderObjectEntered(*hero);
  dayCycle.mode.Set(GameMode::Preparation);
  // The mode change is picked up by polling, so hiding the arrow and shutting the zone take one
  // frame.
  world.RunFrames(1);
  EXPECT_FALSE(arrowObject->ActiveSelf());
  EXPECT_FALSE(arrow->ZoneOpen());
  // The zone is shut, so this entry does not light the arrow, and the light from the entry before
  // the change is gone too.
  arrow->ColliderObjectEntered(*hero);
  EXPECT_EQ(arrow->CurrentMaterial(), "ArrowIdle");

  dayCycle.mode.Set(GameMode::War);
  world.RunFrames(1);
  EXPECT_FALSE(arrowObject->ActiveSelf());
}

TEST_F(ZonesTest, EveryArrowReappearsWithinAFrameOfPeaceUnlit) {
  dayCycle.mode.Set(GameMode::War);
  std::vector<core::UpgradeArrowController*> arrows = {MakeArrow("Farm"), MakeArrow("Forge"), MakeArrow("Fortress")};
  // No frame has run since the arrows were made, so each one must have read the mode at creation
  // instead of waiting for a change.
  for (auto* a : arrows) EXPECT_FALSE(a->_arrow.Get()->ActiveSelf());  // the current mode at once
  dayCycle.mode.Set(GameMode::Peace);
  // One frame is enough for all three arrows; they do not reopen one after another.
  world.RunFrames(1);
  for (auto* a : arrows) {
    EXPECT_TRUE(a->_arrow.Get()->ActiveSelf());
    EXPECT_TRUE(a->ZoneOpen());
    EXPECT_EQ(a->CurrentMaterial(), "ArrowIdle");
  }
  arrows[0]->PlayInteractSound();
  // The sound goes through the hub registered in the fixture, which notes the names it was asked
  // to play.
  EXPECT_THAT(sounds.played, ElementsAre("UpgradeArrow"));
}

TEST_F(ZonesTest, ArrowsComeFromSceneData) {
  std::filesystem::create_directories(dir / "assets/scenes");
  std::ofstream(dir / "assets/scenes/Yard.json") << R"({"objects":[
    {"name":"Forge","components":[{"type":"UpgradeArrowController","_default":"Idle","_active":"Lit","_arrow":"Forge/Arrow"}],
     "children":[{"name":"Arrow"}]},
    {"name":"Spawn","position":[1,0,2],"components":[{"type":"PlayerSpawnPoint"}]}]})";
  // The assets folder is an option given to a world when it is built, so the fixture's world
  // cannot be used and this test makes its own.
  auto options = testing_support::TestOptions(dir, true);
  options.assetsDir = dir / "assets";
  engine::World w(options);
  FakeDayCycle cycle(w);
  cycle.mode.Set(GameMode::Preparation);
  // This has to happen before LoadScene, since loading creates the arrow and the arrow looks at
  // the mode right then. With Preparation set, it must come up hidden.
  w.SetInstance<core::IGameModeSource>(&cycle);
  w.LoadScene("Yard");
  auto* arrow = w.FindObjectOfType<core::UpgradeArrowController>();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->CurrentMaterial(), "Idle");
  engine::GameObject* arrowObject = arrow->_arrow.Get();
  ASSERT_NE(arrowObject, nullptr);
  // The scene gives "Forge/Arrow", a path of object names from parent to child, and loading turns
  // it into a handle to that child.
  EXPECT_EQ(arrowObject->Name(), "Arrow");
  EXPECT_FALSE(arrowObject->ActiveSelf());
  cycle.mode.Set(GameMode::Peace);
  w.RunFrames(1);
  EXPECT_TRUE(arrowObject->ActiveSelf());
  ASSERT_NE(core::PlayerSpawnPoint::I(w), nullptr);
  // The position list [1,0,2] becomes x, y and z in that order.
  EXPECT_EQ(core::PlayerSpawnPoint::I(w)->T().Position(), engine::Vec3(1, 0, 2));
}

// The lookup gives null before a marker is made and again after it is destroyed, so callers must
// be ready for null.
TEST_F(ZonesTest, MarkersPublishThemselvesWhileTheyLive) {
  EXPECT_EQ(core::PlayerSpawnPoint::I(world), nullptr);
  auto* spawnObject = world.CreateObject("SpawnPoint");
  spawnObject->transform.SetPosition({4, 0, 9});
  auto* spawn = spawnObject->AddComponent<core::PlayerSpawnPoint>();
  ASSERT_EQ(core::PlayerSpawnPoint::I(world), spawn);
  EXPECT_EQ(core::PlayerSpawnPoint::I(world)->T().Position(), engine::Vec3(4, 0, 9));
  world.Destroy(spawnObject);
  // Destroying is requested above, and the lookup is checked once a frame has run.
  world.RunFrames(1);
  EXPECT_EQ(core::PlayerSpawnPoint::I(world), nullptr);
}

TEST_F(ZonesTest, MainCameraIsLookedUpAgainAfterASceneReload) {
  std::filesystem::create_directories(dir / "assets/scenes");
  std::ofstream(dir / "assets/scenes/Town.json")
      << R"({"objects":[{"name":"Cam","tag":"MainCamera","components":[{"type":"Camera"},{"type":"MainCamera"}]}]})";
  auto options = testing_support::TestOptions(dir, true);
  options.assetsDir = dir / "assets";
  engine::World w(options);
  w.LoadScene("Town");
  auto& cameras = core::CameraController::Of(w);
  // The first call finds the camera and the controller remembers it. After the next load that
  // object is gone, so returning the remembered pointer would hand out a dead one.
  engine::GameObject* first = cameras.MainCamera();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(core::MainCamera::I(w)->MainCamTransform().Position(), first->transform.Position());
  w.LoadScene("Town");
  engine::GameObject* second = cameras.MainCamera();
  ASSERT_NE(second, nullptr);
  // The result is checked against a new search by name, not against first, since a new object
  // could happen to get the old one's address.
  EXPECT_EQ(second, w.Find("Cam"));
  EXPECT_EQ(core::MainCamera::I(w), second->GetComponent<core::MainCamera>());
}

TEST_F(ZonesTest, InputCanBeSwitchedOffAndOn) {
  auto& input = core::InputController::Of(world);
  // Input is switched off first, so the check after EnableInput sees a real change and not just
  // the starting state.
  input.DisableInput();
  EXPECT_FALSE(input.InputEnabled());
  input.EnableInput();
  EXPECT_TRUE(input.InputEnabled());
}

}  // namespace
