// The quest cut scene, headless with its two view clips (the fade and the
// dialogue): each of the caller's actions runs once at its black moment, the
// dialogue goes after its duration or at OK, and the scene always closes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/binding/registry.h"
#include "presentation_test_support.h"
#include "screens/windows/cut_scene_context.h"
#include "town_army_fixture.h"

namespace {

using ::testing::ElementsAreArray;
using present_test::TempAssets;
using screens::CutSceneContext;
using screens::CutSceneDto;

// The clips as the town has them: a 0.5 s fade lending its length, a 0.3 s dialogue.
constexpr const char* kScene = R"({"objects": [
  {"name": "Fade", "components": [
    {"type": "ViewAnimation", "duration": 0.5},
    {"type": "AnimationBinding", "value": "CutSceneContext.IsOpened", "mode": "OpenClose",
     "onFinished": "CutSceneContext.OpenAnimOver"},
    {"type": "AnimationSource", "value": "CutSceneContext.FadeAnim"}]},
  {"name": "Dialog", "components": [
    {"type": "ViewAnimation", "duration": 0.3},
    {"type": "AnimationBinding", "value": "CutSceneContext.ShowCutscene", "mode": "OpenClose",
     "onFinished": "CutSceneContext.OnCutSceneAnimOver"}]},
  {"name": "Screens", "components": [{"type": "ContextHolder", "contextClass": "CutSceneContext"}]}
]})";

/// What a scene did, in order: "show", "dialogue", "dialogue gone", "ok", "hide", "closed".
struct SceneJournal {
  std::vector<std::string> events;
  int shows = 0, hides = 0, oks = 0;
  double dialogueGoneAt = -1;
  engine::Subscription dialogue, enabled;

  void Follow(engine::World& w, CutSceneContext& scene) {
    dialogue = scene.ShowCutscene.Subscribe([this, &w](const bool& on) {
      events.emplace_back(on ? "dialogue" : "dialogue gone");
      if (!on) dialogueGoneAt = w.Clock().time;
    });
    enabled = scene.IsEnabled.Subscribe([this](const bool& on) {
      if (!on) events.emplace_back("closed");
    });
  }
  CutSceneDto Dto(float duration, bool withOk) {
    CutSceneDto dto;
    dto.DialogText = "Well done!";
    dto.Duration = duration;
    dto.OnShowFaded = [this] { ++shows; events.emplace_back("show"); };
    dto.OnHideFaded = [this] { ++hides; events.emplace_back("hide"); };
    if (withOk) dto.OnOk = [this] { ++oks; events.emplace_back("ok"); };
    return dto;
  }
};

struct CutSceneCase {
  const char* name;
  float duration;
  double okAt;                  ///< Negative: no OK button.
  std::vector<double> fadedAt;  ///< When the view reports the black screen.
  std::vector<std::string> events;
};
void PrintTo(const CutSceneCase& c, std::ostream* os) { *os << c.name; }

class CutSceneWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.Write("scenes/CutScene.json", kScene);
    world = assets.MakeWorld();
    world->LoadScene("CutScene");
    world->Step();
    scene = CutSceneContext::I(*world);
    ASSERT_NE(scene, nullptr);
    journal.Follow(*world, *scene);
  }
  void RunTo(double t) { present_test::RunUntil(*world, t0 + t); }

  TempAssets assets;
  std::unique_ptr<engine::World> world;
  CutSceneContext* scene = nullptr;
  SceneJournal journal;
  double t0 = 0;
};

class CutSceneCases : public CutSceneWorld, public ::testing::WithParamInterface<CutSceneCase> {};

const std::vector<std::string> kWhole = {"show", "dialogue", "dialogue gone", "hide", "closed"};

TEST_P(CutSceneCases, EachCutSceneActionRunsOnceAndTheSceneAlwaysCloses) {
  const CutSceneCase& c = GetParam();
  const bool withOk = c.okAt >= 0;
  EXPECT_FLOAT_EQ(scene->FadeSeconds(), 0.5f) << "the fade clip lends its length";
  t0 = world->Clock().time;
  scene->Open(journal.Dto(c.duration, withOk));
  EXPECT_EQ(scene->IsOkBtn.Get(), withOk);
  EXPECT_EQ(scene->DialogText.Get(), "Well done!");

  std::vector<std::pair<double, bool>> acts;  // (time, true: OK press)
  for (double t : c.fadedAt) acts.emplace_back(t, false);
  if (withOk) acts.emplace_back(c.okAt, true);
  std::sort(acts.begin(), acts.end());
  for (const auto& [at, ok] : acts) {
    RunTo(at);
    if (ok)
      world->System<engine::BindingRegistry>().Invoke("CutSceneContext.OkCommand");
    else
      world->System<engine::BindingRegistry>().Invoke("CutSceneContext.OnFaded");
  }
  RunTo(std::max(c.duration, float(c.okAt)) + 3.0);

  EXPECT_THAT(journal.events, ElementsAreArray(c.events));
  EXPECT_EQ(journal.shows, 1);
  EXPECT_EQ(journal.hides, 1);
  EXPECT_EQ(journal.oks, withOk ? 1 : 0);
  EXPECT_STREQ(scene->StateName(), "closed");
  EXPECT_FALSE(scene->ShowCutscene.Get());
  // Gone by its duration after Open, even when that came before the fade-in ended.
  if (!withOk && journal.dialogueGoneAt >= 0) {
    EXPECT_NEAR(journal.dialogueGoneAt - t0, c.duration, 0.02);
  }
  EXPECT_TRUE(world->GetLog().LinesAt(engine::LogLevel::Warning).empty());
}

INSTANTIATE_TEST_SUITE_P(
    CutScene, CutSceneCases,
    ::testing::Values(
        // The dialogue's time is over before the fade-in ends: it never shows, the fade goes back.
        CutSceneCase{"ADurationShorterThanTheFade", 0.1f, -1, {}, {"show", "hide", "closed"}},
        CutSceneCase{"TheQuestsDuration", 4.5f, -1, {}, kWhole},
        CutSceneCase{"OkPressedAfterThreeSeconds", 0, 3.0, {}, {"show", "dialogue", "dialogue gone", "ok", "hide", "closed"}},
        // The view's own word at each black moment: on the way in the show
        // action (not the hide), on the way out the hide; never a second time.
        CutSceneCase{"TheViewReportsBothBlackMoments", 4.5f, -1, {0.2, 4.95}, kWhole},
        CutSceneCase{"TheViewReportsTheWayInTwice", 4.5f, -1, {0.2, 0.3}, kWhole}),
    [](const ::testing::TestParamInfo<CutSceneCase>& info) { return std::string(info.param.name); });

// A second scene while the first fades back: the first still switches back
// (its hide action, at once), the second runs whole.
TEST_F(CutSceneWorld, ASceneTakenOverStillRunsItsWayOutOnce) {
  SceneJournal second;
  second.Follow(*world, *scene);
  t0 = world->Clock().time;
  scene->Open(journal.Dto(0.1f, false));
  RunTo(0.6);
  ASSERT_STREQ(scene->StateName(), "closing");
  ASSERT_EQ(journal.hides, 0);
  scene->Open(second.Dto(4.5f, false));
  EXPECT_EQ(journal.hides, 1) << "the first scene's way out";
  RunTo(8);
  EXPECT_EQ(journal.shows, 1);
  EXPECT_EQ(journal.hides, 1);
  EXPECT_EQ(second.shows, 1);
  EXPECT_EQ(second.hides, 1);
  EXPECT_STREQ(scene->StateName(), "closed");
}

// --- In the town, with its own clips ---

class CutSceneInTheTown : public armytest::TownArmy {
 protected:
  void SetUp() override {
    scene = CutSceneContext::I(W());
    ASSERT_NE(scene, nullptr) << "the town holds the cut scene";
    journal.Follow(W(), *scene);
    t0 = W().Clock().time;
  }
  void RunTo(double t) {
    while (W().Clock().time + 1e-9 < t0 + t) W().Step();
  }
  CutSceneContext* scene = nullptr;
  SceneJournal journal;
  double t0 = 0;
};

TEST_F(CutSceneInTheTown, ACutSceneWithOkNeverClosesByItself) {
  scene->Open(journal.Dto(4.5f, true));
  RunTo(60);
  EXPECT_STREQ(scene->StateName(), "open");
  EXPECT_TRUE(scene->ShowCutscene.Get());
  EXPECT_TRUE(scene->IsOkBtn.Get());
  EXPECT_EQ(journal.hides, 0);
  scene->OkCommand();
  RunTo(62);
  EXPECT_THAT(journal.events, ElementsAreArray({"show", "dialogue", "dialogue gone", "ok", "hide", "closed"}));
  EXPECT_STREQ(scene->StateName(), "closed");
}

TEST_F(CutSceneInTheTown, OneWithoutClosesAfterItsDuration) {
  EXPECT_FLOAT_EQ(scene->FadeSeconds(), 0.5f);
  scene->Open(journal.Dto(4.5f, false));
  EXPECT_FALSE(scene->IsOkBtn.Get());
  RunTo(4.45);
  EXPECT_TRUE(scene->ShowCutscene.Get());
  RunTo(4.55);
  EXPECT_FALSE(scene->ShowCutscene.Get());
  EXPECT_NEAR(journal.dialogueGoneAt - t0, 4.5, 0.02);
  RunTo(6);
  EXPECT_THAT(journal.events, ElementsAreArray(kWhole));
  EXPECT_STREQ(scene->StateName(), "closed");
}

}  // namespace
