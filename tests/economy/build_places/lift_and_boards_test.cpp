// The default town's lift and name boards, and what a build shows: the lift
// carries the hero who steps on and lets him go when he steps off; a
// building's name board comes up as he nears it and goes as he leaves; a
// build place looks through its own camera while it previews, and its
// purchase plays the purchase effect where it stood.

#include <gtest/gtest.h>

#include <string>

#include "economy/all_sprites_needed.h"
#include "economy/build_places/build_object_place.h"
#include "economy/build_places/lift_and_boards.h"
#include "engine/object.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/particles.h"
#include "restartable_town.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/build_ui_context.h"

namespace {

using engine::Vec3;

class TownLiftAndBoards : public testing_support::RestartableTown {
 protected:
  engine::GameObject& Find(const std::string& path) {
    auto* o = world->Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  economy::LiftTravel& Lift() { return *Find("Lift").GetComponent<economy::LiftTravel>(); }
  /// The hero walks: his position set, then frames for his zones to notice.
  void WalkTo(const Vec3& at, double seconds = 0.3) { Put(at, seconds); }
};

TEST_F(TownLiftAndBoards, TheLiftCarriesTheHeroUpAndDownAndLetsHimGoWhenHeStepsOff) {
  StartNew();
  auto& lift = Lift();
  // Wait for the lift at the bottom, then step on.
  for (int i = 0; i < 2000 && lift.Height() > 0.01f; ++i) world->Step();
  ASSERT_LT(lift.Height(), 0.01f);
  const Vec3 deck = Find("Lift").transform.Position();
  WalkTo(deck + Vec3(0, 0.3f, 0), 0.2);
  EXPECT_EQ(hero->gameObject().Parent(), &Find("Lift")) << "he rides under the lift's moving part";

  // Up with it: the top is the lift's rise above the ground.
  for (int i = 0; i < 3000 && lift.Height() < lift._rise - 0.01f; ++i) world->Step();
  ASSERT_GT(lift.Height(), lift._rise - 0.05f);
  EXPECT_NEAR(hero->transform().Position().y, deck.y + lift._rise, 0.6f) << "the hero rose with the deck";
  EXPECT_NEAR(engine::FlatDistance(hero->transform().Position(), deck), 0.0f, 0.6f);

  // Down again, still aboard.
  for (int i = 0; i < 3000 && lift.Height() > 0.01f; ++i) world->Step();
  EXPECT_NEAR(hero->transform().Position().y, deck.y, 0.6f);
  EXPECT_EQ(hero->gameObject().Parent(), &Find("Lift"));

  // Off: back at the top of the scene, where he stands, and the lift goes on without him.
  WalkTo(deck + Vec3(6, 0, -6), 0.3);
  EXPECT_EQ(hero->gameObject().Parent(), nullptr);
  const Vec3 off = hero->transform().Position();
  world->RunSeconds(8);
  EXPECT_LT(engine::FlatDistance(hero->transform().Position(), off), 0.5f);
  EXPECT_LT(hero->transform().Position().y, 1.0f);
}

TEST_F(TownLiftAndBoards, ABuildingsNameBoardComesUpAsTheHeroNearsItAndGoesAsHeLeaves) {
  StartNew();
  struct Case {
    const char* building;
    Vec3 near;
  };
  for (const Case& c : {Case{"TownBuildings/Blacksmith", Vec3(0, 0, -5.5f)}, Case{"TownBuildings/Farm", Vec3(-5.5f, 0, 0)},
                        Case{"Town/Keep", Vec3(4, 0, -11.5f)}}) {
    SCOPED_TRACE(c.building);
    auto& zone = Find(std::string(c.building) + "/NameZone");
    auto* activator = zone.GetComponent<economy::BuildingNameActivator>();
    ASSERT_NE(activator, nullptr);
    auto* board = Find(std::string(c.building) + "/NameZone/Board").GetComponent<engine::Animator>();
    ASSERT_NE(board, nullptr);
    WalkTo(Vec3(-30, 0, 10));
    const int appeared = board->TriggerCount("Appear"), gone = board->TriggerCount("Disappear");
    EXPECT_FALSE(activator->BoardShown());

    WalkTo(Find(c.building).transform.Position() + c.near, 0.6);
    EXPECT_EQ(board->TriggerCount("Appear"), appeared + 1) << "once, for his interaction volume only";
    EXPECT_TRUE(activator->BoardShown());
    WalkTo(Vec3(-30, 0, 10), 0.6);
    EXPECT_EQ(board->TriggerCount("Disappear"), gone + 1);
    EXPECT_FALSE(activator->BoardShown());
  }
}

TEST_F(TownLiftAndBoards, ABuildPlaceLooksThroughItsOwnCameraWhileItPreviewsAndItsPurchasePlaysTheEffectThere) {
  StartNew();
  auto& bank = State();
  bank.AddCoins(1000, true);
  auto* place = [&]() -> economy::BuildObjectPlace* {
    for (auto* p : world->FindObjectsOfType<economy::BuildObjectPlace>())
      if (p->_name == "Yard_Tomb") return p;
    return nullptr;
  }();
  ASSERT_NE(place, nullptr);
  auto* camera = place->_previewCamera.Get();
  ASSERT_NE(camera, nullptr) << "the town gives every place a preview camera";
  ASSERT_NE(camera->GetComponent<engine::Camera>(), nullptr);
  ASSERT_EQ(place->_mainCamera.Get(), world->Find("Cameras/Main"));
  EXPECT_FALSE(camera->ActiveSelf());
  for (auto* p : world->FindObjectsOfType<economy::BuildObjectPlace>(true)) {
    SCOPED_TRACE(p->_name);
    EXPECT_NE(p->_previewCamera.Get(), nullptr);
  }

  const Vec3 at = place->transform().Position();
  WalkTo(at + Vec3(0, 0, 0.2f), 0.2);
  auto& hud = *screens::MainUIContext::I(*world);
  ASSERT_TRUE(hud.IsBuildButton.Get());
  hud.BuildButtonCommand();
  world->Step();
  EXPECT_TRUE(camera->ActiveSelf()) << "the preview looks through it";
  auto& window = *screens::BuildUIContext::I(*world);
  window.CloseWindowCommand();
  world->Step();
  EXPECT_FALSE(camera->ActiveSelf());

  auto* effect = world->System<economy::SharedIcons>().PurchasedParticle.Get();
  ASSERT_NE(effect, nullptr);
  const int plays = effect->PlayCount();
  hud.BuildButtonCommand();
  world->Step();
  window.BuildButtonCommand();
  world->Step();
  EXPECT_EQ(effect->PlayCount(), plays + 1);
  EXPECT_LT(engine::Distance(effect->transform().Position(), at), 0.01f) << "played where the place stood";
  EXPECT_FALSE(camera->ActiveSelf());

  // A restart brings the build back silently: no effect.
  Start();
  auto* again = world->System<economy::SharedIcons>().PurchasedParticle.Get();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->PlayCount(), 0);
}

}  // namespace
