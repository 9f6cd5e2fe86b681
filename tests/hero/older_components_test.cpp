// The hero's earlier-design components: the second follow camera eases in
// behind its target, the drag pivot turns by its operations only, and the
// stats' enemy count tells when the limit is reached, and the older
// interaction trigger shows the button of the layer that came into it and
// hides it when that goes, closing the camp screen or freeing the gate button.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/presentation/canvas.h"
#include "engine/world.h"
#include "hero/older_components.h"
#include "screens/widgets/soldiers_camp.h"
#include "temp_dir.h"

namespace {

using engine::Vec3;

// Drives the older components in a small world without the town, each test building the objects it
// needs. The camera and pivot tests let frames run first to show that nothing moves by itself,
// then compare the resulting transform with a hand-worked vector. The trigger test calls the enter
// and exit methods directly with a collider on a chosen layer, then reads the effects from button
// activity, the camp switch, a recording gate button and the world's log. The log and the recorder
// outlive a single case, so counts are compared as differences or reset.
class OlderParts : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  engine::World world{testing_support::TestOptions(dir, false)};
  // Counts log lines whose text is exactly "Chest". The log keeps growing, so callers take the
  // count before and after an action and compare the difference.
  int ChestLines() {
    int n = 0;
    for (const auto& l : world.GetLog().Lines()) n += l.text == "Chest";
    return n;
  }
};

TEST_F(OlderParts, TheSecondFollowCameraSettlesBehindAndAboveItsTargetLookingAtIt) {
  engine::GameObject* target = world.CreateObject("Target");
  target->transform.SetPosition({10, 0, 10});
  target->transform.SetRotation(engine::YawRotation(90));
  engine::GameObject* rig = world.CreateObject("Rig");
  auto* camera = rig->AddComponent<hero::CameraSmoothTovin>();
  world.RunFrames(5);
  EXPECT_EQ(rig->transform.Position(), Vec3(0)) << "no target, it stays";
  camera->Target = engine::Handle<engine::GameObject>(target);
  world.RunSeconds(3);
  // The offset of 3 up and 5 back is turned by the target's own rotation. With the target yawed a
  // quarter turn, the 5 lies along world x, so a camera that used the plain world offset would end
  // several units away and fail.
  const Vec3 wanted = Vec3(10, 0, 10) + target->transform.Rotation() * Vec3(0, 3, -5);
  EXPECT_LT(glm::length(rig->transform.Position() - wanted), 0.01f);
  const Vec3 forward = rig->transform.Rotation() * Vec3(0, 0, 1);
  // The camera looks at a point 1 above the target's origin, hence y = 1 here. A dot product over
  // 0.999 allows roughly 2.5 degrees of error.
  const Vec3 toLook = glm::normalize(Vec3(10, 1, 10) - rig->transform.Position());
  EXPECT_GT(glm::dot(forward, toLook), 0.999f);
}

TEST_F(OlderParts, TheDragPivotTurnsOnlyWhenToldAndKeepsADragsAngles) {
  engine::GameObject* pivot = world.CreateObject("Pivot");
  auto* rotate = pivot->AddComponent<hero::CameraTouchRotate>();
  world.RunFrames(5);
  EXPECT_EQ(pivot->transform.Rotation(), engine::Quat(1, 0, 0, 0)) << "its frame step does nothing";
  rotate->OnRotationReceived(90, 0);
  const Vec3 forward = pivot->transform.Rotation() * Vec3(0, 0, 1);
  EXPECT_NEAR(forward.x, -1, 1e-4f) << "-90 degrees about up";
  // Half the screen's width is 90 degrees of yaw; the next drag adds to it.
  rotate->DragRotate({0, 0}, {400, 0}, {800, 600});
  // Ending the first drag comes before starting the second, so the second begins from the angle
  // already reached. The earlier -90 is not part of the sum: 90 + 90 gives 180 and forward z = -1,
  // whereas -90 + 180 would leave z near 0.
  rotate->EndDrag();
  rotate->DragRotate({0, 0}, {400, 0}, {800, 600});
  const Vec3 turned = pivot->transform.Rotation() * Vec3(0, 0, 1);
  EXPECT_NEAR(turned.z, -1, 1e-4f) << "180 degrees of yaw in all";
}

TEST_F(OlderParts, TheStatsCountTheirEnemiesAgainstTheLimit) {
  auto* stats = world.CreateObject("Knight")->AddComponent<hero::Stats>();
  // The limit counts as reached at equality: 2 of 2 is true, and one decrease to 1 makes it false
  // again.
  stats->maxEnemiesAtOnce = 2;
  EXPECT_FALSE(stats->EnemiesLimitReached());
  stats->IncreaseCurrentEnemiesNum();
  stats->IncreaseCurrentEnemiesNum();
  EXPECT_TRUE(stats->EnemiesLimitReached());
  stats->DecreaseCurrentEnemiesNum();
  EXPECT_FALSE(stats->EnemiesLimitReached());
}

// Adding the bool counts calls with true and ignores calls with false, so a button being locked
// leaves the count alone.
struct GateButtonRecord final : engine::Component, hero::ICityGateButton {
  int madeUsable = 0;
  void SetInteractable(bool on) override { madeUsable += on; }
};

TEST_F(OlderParts, TheInteractionTriggerShowsTheButtonOfTheLayerThatCameAndHidesItWhenItGoes) {
  auto* camp = world.CreateObject("Camp");
  camp->SetActive(false);
  auto* campSwitch = world.CreateObject("CampButton")->AddComponent<screens::OpenHouseUIController>();
  campSwitch->_SoldiersCampUI = engine::Handle<engine::GameObject>(camp);
  auto* trigger = world.CreateObject("Interaction")->AddComponent<hero::InteractionController>();
  engine::GameObject* buttons[4];
  const char* names[4] = {"House", "Gate", "Horse", "Chest"};
  for (int i = 0; i < 4; ++i) {
    buttons[i] = world.CreateObject(names[i]);
    buttons[i]->SetActive(false);
  }
  auto* gate = buttons[1]->AddComponent<GateButtonRecord>();
  trigger->_openHouseButton = engine::Handle<engine::GameObject>(buttons[0]);
  trigger->_cityGateButton = engine::Handle<engine::GameObject>(buttons[1]);
  trigger->_rideHorseButton = engine::Handle<engine::GameObject>(buttons[2]);
  trigger->_openChestButton = engine::Handle<engine::GameObject>(buttons[3]);

  // Pairs a volume's layer with the index of the one button it should show. Layers 0 and 25 belong
  // to no button and must leave all four hidden.
  struct Case {
    int layer;
    int button;  // -1: none
  } cases[] = {{10, 0}, {11, 1}, {12, 2}, {21, 3}, {0, -1}, {25, -1}};
  for (const auto& c : cases) {
    auto* volume = world.CreateObject("Volume");
    volume->SetLayer(c.layer);
    auto* collider = volume->AddComponent<engine::BoxCollider>();
    // The camp is opened anew for each case, so that a close on exit can be told from a camp that
    // was shut all along.
    campSwitch->OpenUI();
    ASSERT_TRUE(campSwitch->_soldiersCampUIOpened);
    const int chestLines = ChestLines();
    trigger->OnTriggerEnter(*collider);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(buttons[i]->ActiveSelf(), i == c.button) << "layer " << c.layer << ", " << names[i];
    EXPECT_EQ(ChestLines() - chestLines, c.layer == 21 ? 1 : 0) << c.layer;
    trigger->OnTriggerExit(*collider);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(buttons[i]->ActiveSelf()) << "layer " << c.layer << ", " << names[i];
    EXPECT_EQ(campSwitch->_soldiersCampUIOpened, c.layer != 10) << "the camp closes only when the house's volume goes";
    EXPECT_EQ(gate->madeUsable, c.layer == 11 ? 1 : 0) << "the gate button is freed when the gate's volume goes";
    // The count is cleared here because the next case expects exactly 0 or 1 from its own volume.
    gate->madeUsable = 0;
    if (campSwitch->_soldiersCampUIOpened) campSwitch->CloseUI();
    world.Destroy(volume);
    world.Step();
  }
}

}  // namespace
