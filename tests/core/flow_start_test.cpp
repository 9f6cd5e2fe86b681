// From the start screen to the game: cameras, windows, level locks and the
// mode banner; the preparation intro with its notices; the level barriers
// and the ground-point utilities.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "core/flow/level_locks.h"
#include "core/flow/universal_methods.h"
#include "core/saves/game_starter.h"
#include "engine/localisation/localisation.h"
#include "engine/physics/collider.h"
#include "flow_test_support.h"

namespace {

using core::GameStarter;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// The fixture loads a scene and adds recording doubles of the tutorial, the wave and the level. A
// test sets the doubles' fields by hand, drives the world's clock, and then compares window flags,
// object states and the journal of calls. No real level or wave logic decides an outcome here.
class StartTest : public ::testing::Test, public flowtest::FlowWorld {
 protected:
  // The scene loads first and the doubles are added to it afterwards. No frame runs in here, so a
  // test's first call can come before any object has had its first frame.
  void SetUp() override {
    world.LoadScene("CoreFlowTest");
    tutorial = Add<flowtest::RecTutorial>("Tutorial");
    wave = Add<flowtest::RecWave>("Wave");
    level = Add<flowtest::RecLevel>("Level");
    level->level = 3;
  }
  GameStarter& Starter() { return *GameStarter::I(world); }
  // Looks an object up by its full path and counts switched-off parents too. A path that no object
  // has also gives false, so a false answer alone does not prove that the object exists.
  bool Active(const std::string& name) {
    for (auto* o : world.Objects())
      if (o->Path() == name) return o->ActiveInHierarchy();
    return false;
  }
  // Expected texts go through the same localisation as the game's own, so the checks hold in
  // whatever language the world runs.
  std::string Translate(const std::string& term) { return world.System<engine::Localisation>().Translate(term); }
  /// Runs to a time since t0.
  void RunTo(double t0, double t) { world.RunSeconds(t0 + t - world.Clock().time); }

  // Members are built before SetUp runs, so these screens exist before the scene is loaded.
  flowtest::Screens screens{world};
  flowtest::RecTutorial* tutorial = nullptr;
  flowtest::RecWave* wave = nullptr;
  flowtest::RecLevel* level = nullptr;
};

TEST_F(StartTest, StartGameSwitchesCamerasWindowsLocksAndTheBanner) {
  // Quietly sets the flag without a journal entry. The exact list below would otherwise begin with
  // this line.
  screens.Window("StartUIContext").Quietly("IsEnabled", true);
  // The starting state is asserted first, so the opposite results after StartGame prove a switch
  // and not a scene that was already so.
  ASSERT_TRUE(Active("StartCamera"));
  ASSERT_FALSE(Active("MainCamera"));
  Starter().StartGame();  // before the locks' first frame: they are collected on demand
  EXPECT_FALSE(Active("StartCamera"));
  EXPECT_TRUE(Active("MainCamera"));
  // ElementsAre fixes both content and order: the start window closes, then the HUD comes on, then
  // the mode banner starts. One more recorded call would fail it.
  EXPECT_THAT(Take(), ElementsAre("StartUIContext.CloseWindowCommand", "MainUIContext.IsEnabled=true",
                                  "ModeChangeContext.StartGame"));
  // Level 3 opens the barrier of level 3 and labels the one of level 4.
  EXPECT_FALSE(Active("LevelGate"));
  EXPECT_TRUE(Active("TowerGate"));
  EXPECT_EQ(world.Find("TowerGate/Label")->GetComponent<engine::Text3D>()->Text(), Translate("Level") + " 4");
  // Both barriers are counted although LevelGate has just been switched off, so opening a barrier
  // does not take it out of the collection.
  EXPECT_EQ(core::LocksByLevel::I(world)->LockCount(), 2u);
}

// The checks follow the intro's timeline: the HUD gives way at 2 s, the first text stands by 5 s,
// the close button has replaced it by 9 s, and everything is restored by 14 s. Each check comes
// 0.05 s late, to leave room for the frame that does the step.
TEST_F(StartTest, TheIntroRunsItsStepsOnTime) {
  screens.hud->Quietly("IsEnabled", true);
  // Each RunTo measures from this start, so the rounding of one run to whole frames does not add
  // up over the later ones.
  const double t0 = world.Clock().time;
  Starter().StartPrepareModeCamera();
  // Together with the check at 2.05 s this brackets the first step: the HUD is still there at 1.9
  // s and gone 0.15 s later.
  RunTo(t0, 1.9);
  EXPECT_TRUE(screens.hud->B("IsEnabled"));
  RunTo(t0, 2.05);
  EXPECT_FALSE(screens.hud->B("IsEnabled"));
  EXPECT_TRUE(screens.intro->B("IsEnabled"));
  EXPECT_TRUE(Active("PrepareModeStartCamera"));
  RunTo(t0, 5.05);
  EXPECT_EQ(screens.intro->T("TutorialNotificationText"), Translate("TutorialText1"));
  EXPECT_TRUE(screens.intro->B("IsTutorialNotificationActive"));
  RunTo(t0, 9.05);
  EXPECT_FALSE(screens.intro->B("IsTutorialNotificationActive"));
  EXPECT_TRUE(screens.intro->B("IsCloseButton"));
  EXPECT_TRUE(Starter().IntroRunning());
  RunTo(t0, 14.05);
  EXPECT_FALSE(Starter().IntroRunning());
  EXPECT_TRUE(screens.hud->B("IsEnabled"));
  EXPECT_FALSE(screens.intro->B("IsEnabled"));
  EXPECT_FALSE(screens.intro->B("IsCloseButton"));
  EXPECT_FALSE(Active("PrepareModeStartCamera"));
  EXPECT_THAT(Calls(), Contains("ModeChangeContext.StartPrepareModeAnnounce"));
}

// The notice comes 10 s after the intro ends: 14 + 10 = 24 s for a full run, 3 + 10 = 13 s for a
// skip at 3 s. A full run gives none at wave 0, while a skip gives none in the tutorial's first
// part. The tutorial flag also picks the next step.
TEST_F(StartTest, TheSavingNoticeFollowsTheIntro) {
  struct Case {
    const char* what;
    bool tutorialInFirstPart;
    int waveNumber;
    double skipAt;        // < 0: the intro runs to its end
    double noticeAt;      // < 0: none
    const char* nextStep;
  };
  const Case cases[] = {
      {"to its end, wave 1", false, 1, -1, 24, "ModeChangeContext.StartPrepareModeAnnounce"},
      {"to its end, wave 0", false, 0, -1, -1, "ModeChangeContext.StartPrepareModeAnnounce"},
      {"skipped, wave 0", false, 0, 3, 13, "ModeChangeContext.StartPrepareModeAnnounce"},
      {"skipped in the tutorial", true, 1, 3, -1, "Tutorial.TutorialStep2"},
      {"to its end in the tutorial", true, 1, -1, 24, "Tutorial.TutorialStep2"},
  };
  for (const auto& c : cases) {
    // All cases share one world, so the notices and the journal of the previous case are emptied
    // first.
    screens.hud->notices.clear();
    Take();
    tutorial->active = c.tutorialInFirstPart;
    wave->waveNumber = c.waveNumber;
    const double t0 = world.Clock().time;
    Starter().StartPrepareModeCamera();
    if (c.skipAt >= 0) {
      RunTo(t0, c.skipAt);
      Starter().SkipCutScene();
      // The skip takes effect inside the call, with no frame in between.
      EXPECT_FALSE(Starter().IntroRunning()) << c.what;
    }
    // 40 s is well past the latest notice at 24 s, so a second notice or a late next step would
    // still be caught.
    RunTo(t0, 40);
    const auto calls = Take();
    EXPECT_THAT(calls, Contains(c.nextStep)) << c.what;
    // Exactly one of the two next steps may run. A skipped intro whose routine went on would add a
    // second one at its normal end.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& s) {
                              return s == "ModeChangeContext.StartPrepareModeAnnounce" || s == "Tutorial.TutorialStep2";
                            }),
              1)
        << c.what;
    if (c.noticeAt < 0) {
      EXPECT_TRUE(screens.hud->notices.empty()) << c.what;
    } else {
      ASSERT_EQ(screens.hud->notices.size(), 1u) << c.what;
      const auto& n = screens.hud->notices[0];
      EXPECT_NEAR(n.time - t0, c.noticeAt, 0.05) << c.what;
      EXPECT_FALSE(n.withIcon);
      EXPECT_EQ(n.title, Translate("Saving!"));
      EXPECT_EQ(n.text, Translate("Saving Info"));
    }
  }
}

// The second start must cancel the waiting routine of the first. With starts at 0 s and 1 s and a
// skip at 1.5 s, a surviving first routine would act at 2 s, when no intro should be running.
TEST_F(StartTest, ANewIntroStopsTheOldOne) {
  screens.hud->Quietly("IsEnabled", true);
  const double t0 = world.Clock().time;
  Starter().StartPrepareModeCamera();
  RunTo(t0, 1);
  Starter().StartPrepareModeCamera();  // a replayed wave while the first intro waits
  RunTo(t0, 1.5);
  Starter().SkipCutScene();
  // Drops what was recorded up to the skip, so the check below sees just what happens afterwards.
  Take();
  RunTo(t0, 20);
  // The first intro would have hidden the HUD at 2 s, after the skip.
  EXPECT_THAT(Take(), Not(Contains("MainUIContext.IsEnabled=false")));
  EXPECT_TRUE(screens.hud->B("IsEnabled"));
}

TEST_F(StartTest, TipsAreTipOneToFourAndNeverMoveThePlaysRandomDraws) {
  // A copy of the world's generator from before the tips. If the tips draw from the world's
  // generator, the two give different next numbers at the end.
  engine::Random untouched = world.Rng();
  // With even odds among four tips, 80 draws miss one of them with a chance of about 4 × 0.75^80,
  // or 4 in ten billion, so the exact set below is a steady check.
  for (int i = 0; i < 80; ++i) Starter().ShowTipAtPeaceMode();
  // 9.9 s and then 0.2 s more bracket the 10 s delay between the call and the notice.
  world.RunSeconds(9.9);
  EXPECT_TRUE(screens.hud->notices.empty());
  world.RunSeconds(0.2);
  ASSERT_EQ(screens.hud->notices.size(), 80u);
  std::set<std::string> texts;
  for (const auto& n : screens.hud->notices) {
    EXPECT_EQ(n.title, Translate("Tip"));
    texts.insert(n.text);
  }
  EXPECT_EQ(texts, (std::set<std::string>{Translate("Tip1"), Translate("Tip2"), Translate("Tip3"), Translate("Tip4")}));
  EXPECT_EQ(world.Rng().NextU64(), untouched.NextU64()) << "a tip shown or not, play draws the same";
}

// --- Level barriers ---

TEST_F(StartTest, OnlyTheHerosInteractionColliderOpensTheLabel) {
  auto* animator = world.Find("TowerGate")->GetComponent<engine::Animator>();
  // Bodies start at z = 20, away from the gate, so that moving them to z = 0 is a real entry. The
  // two differ in tag but not in shape or path.
  auto body = [&](const std::string& name, const std::string& tag) {
    auto* o = world.CreateObject(name);
    o->SetTag(tag);
    o->transform.SetPosition({-10, 0, 20});
    o->AddComponent<engine::SphereCollider>()->radius = 0.3f;
    return o;
  };
  auto* cart = body("Cart", "Untagged");
  auto* hero = body("HeroInteract", "InteractLayer");
  world.RunFrames(3);
  // The cart goes in first and stays there, which shows that its tag and not its place keeps the
  // label shut.
  cart->transform.SetPosition({-10, 0, 0});
  world.RunFrames(3);
  EXPECT_EQ(animator->TriggerCount("OpenTrigger"), 0);
  hero->transform.SetPosition({-10, 0, 0});
  world.RunFrames(3);
  EXPECT_EQ(animator->TriggerCount("OpenTrigger"), 1);
  EXPECT_EQ(animator->TriggerCount("CloseTrigger"), 0);
  hero->transform.SetPosition({-10, 0, 20});
  // Both leave together, yet one close is counted: the cart's exit adds nothing.
  cart->transform.SetPosition({-10, 0, 20});
  world.RunFrames(3);
  EXPECT_EQ(animator->TriggerCount("CloseTrigger"), 1);
}

TEST_F(StartTest, NoLevelManagerLeavesTheBarriersAsTheyAre) {
  world.Destroy(&level->gameObject());
  // The destroyed level is gone after a frame, so the check below finds no level at all.
  world.Step();
  core::LocksByLevel::I(world)->CheckLevelUnlocks();
  EXPECT_TRUE(Active("LevelGate"));
  EXPECT_TRUE(Active("TowerGate"));
}

// --- Ground points ---

TEST_F(StartTest, GroundPointsBelowABox) {
  auto& methods = *core::UniversalMethods::I(world);
  // Builds a trigger box of 10 × 1 × 4. Its half sizes 5, 0.5 and 2 are the limits the checks use.
  auto box = [&](engine::Vec3 at, engine::Vec3 euler = {0, 0, 0}) {
    auto* o = world.CreateObject("Area");
    o->transform.SetPosition(at);
    o->transform.SetEulerAngles(euler);
    auto* b = o->AddComponent<engine::BoxCollider>();
    b->isTrigger = true;
    b->size = {10, 1, 4};
    return b;
  };
  auto* over = box({0, 3, 0});
  world.Step();
  for (int i = 0; i < 50; ++i) {
    const auto p = methods.RandomPointInBoundsOnGround(*over);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_LE(std::abs(p.x), 5.0f);
    EXPECT_LE(std::abs(p.z), 2.0f);
    // The two-axis variant varies x and z and keeps the height of the box's centre, here 3,
    // without looking for ground.
    const auto q = methods.RandomPointInBounds2Axis(*over);
    EXPECT_FLOAT_EQ(q.y, 3);
  }
  // Over a hole, or more than 15 m above the ground (5 up, 10 down): the zero vector.
  auto* hole = box({100, 3, 0});
  auto* high = box({0, 15.5f, 0});
  world.Step();
  // A ground hit here would have x between 95 and 105, so x = 0 can only be the answer for a miss.
  EXPECT_EQ(methods.RandomPointInBoundsOnGround(*hole), engine::Vec3(0));
  EXPECT_EQ(methods.RandomPointInBoundsOnGround(*high), engine::Vec3(0));
  EXPECT_NEAR(methods.FindPointOnTerrain(2, 4.9f, 3).y, 0, 1e-4);
  EXPECT_NEAR(methods.FindPointOnTerrain(over->transform()).x, 0, 1e-4);

  auto* turned = box({5, 2, 5}, {0, 30, 0});
  world.Step();
  for (int i = 0; i < 50; ++i) {
    // Points are tested in the box's own space. Turned by 30 degrees, the box reaches 5 cos 30° +
    // 2 sin 30° ≈ 5.33 along world x, so world limits would also admit points outside it. The
    // extra 0.0001 absorbs rounding in the transform.
    const auto local = turned->transform().InverseTransformPoint(methods.RandomPointInBounds3Axis(*turned));
    EXPECT_LE(std::abs(local.x), 5.0001f);
    EXPECT_LE(std::abs(local.y), 0.5001f);
    EXPECT_LE(std::abs(local.z), 2.0001f);
  }
}

}  // namespace
