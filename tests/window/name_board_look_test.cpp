// A building's name board as the window reads it in the default town: among
// the texts in sight only while the board has come up for the hero.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/presentation/camera.h"
#include "restartable_town.h"
#include "window/scene_look.h"

namespace {

using engine::Vec3;

class NameBoardLook : public testing_support::RestartableTown {
 protected:
  std::vector<std::string> Texts(const engine::Camera* eye) {
    const window::scene::View view = window::scene::ViewThrough(eye, 1280, 720);
    std::vector<std::string> out;
    for (const auto& t : window::scene::TextsInSight(*world, view, 1280, 720)) out.push_back(t.text);
    return out;
  }
};

TEST_F(NameBoardLook, TheBoardsNameIsReadOnlyWhileTheHeroIsNearTheBuilding) {
  StartNew();
  auto* smithy = world->Find("TownBuildings/Blacksmith");
  ASSERT_NE(smithy, nullptr);
  const Vec3 at = smithy->transform.Position();
  auto* eye = world->CreateObject("Eye");
  eye->transform.SetPosition(at + Vec3(0, 8, -16));
  eye->transform.SetRotation(engine::LookRotation(at + Vec3(0, 6, 0) - eye->transform.Position()));
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->depth = 100;

  Put(at + Vec3(0, 0, -30), 0.5);
  EXPECT_THAT(Texts(camera), testing::Not(testing::Contains("Blacksmith")));
  Put(at + Vec3(0, 0, -5.5f), 0.6);
  EXPECT_THAT(Texts(camera), testing::Contains("Blacksmith"));
  Put(at + Vec3(0, 0, -30), 0.6);
  EXPECT_THAT(Texts(camera), testing::Not(testing::Contains("Blacksmith")));
}

}  // namespace
