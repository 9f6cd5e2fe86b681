// The mode banner in the default town from the start of play: when it opens
// and closes, its tips and their sounds, its colours, the preparation that
// waits for its intro, and the army button it gives back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config/game_data.h"
#include "core/flow/main_game_controller.h"
#include "core/saves/saves_manager.h"
#include "core/sound/audio_manager.h"
#include "engine/presentation/audio.h"
#include "engine/localisation/localisation.h"
#include "screens/flow/mode_change_context.h"
#include "screens/flow/simple_cut_scene_context.h"
#include "screens/hud/main_ui_context.h"
#include "war_fixtures.h"

namespace {

using screens::ModeChangeContext;

constexpr double kFrame = 1.0 / 60;
constexpr double kClip = 0.35;  // the town's banner clip

class BannerTown : public wartest::WarWorld {
 protected:
  void SetUp() override {
    LoadTown();
    Settle();
    banner = ModeChangeContext::I(world);
    ASSERT_NE(banner, nullptr) << "the town's screens hold the banner";
    openSub = banner->IsOpened.Subscribe([this](const bool& on) { opened.emplace_back(Now(), on); });
  }
  double Now() const { return world.Clock().time; }
  void Start() {
    startedAt = Now();
    core::SavesManager::I(world)->LoadGame(0);
  }
  /// Runs until that many seconds after the start of play.
  void RunTo(double t) {
    while (Now() < startedAt + t) world.Step();
  }
  /// Plays of one of the sound hub's sources.
  int Plays(const core::AudioManager::Source core::AudioManager::*source) {
    const auto* audio = core::AudioManager::I(world);
    EXPECT_NE(audio, nullptr);
    const auto* s = audio ? (audio->*source).Get() : nullptr;
    EXPECT_NE(s, nullptr);
    return s ? s->PlayCount() : 0;
  }
  std::string Tr(const std::string& term) { return world.System<engine::Localisation>().Translate(term); }
  const core::ModeSettings& Settings() { return core::GameData::Data(world).ModeSettings; }
  screens::MainUIContext& Hud() { return *screens::MainUIContext::I(world); }
  /// The times the banner was opened (true) or began to close (false), from the start of play.
  std::vector<std::pair<double, bool>> Since() const {
    std::vector<std::pair<double, bool>> out;
    for (auto [t, on] : opened) out.emplace_back(t - startedAt, on);
    return out;
  }

  ModeChangeContext* banner = nullptr;
  double startedAt = 0;
  std::vector<std::pair<double, bool>> opened;
  engine::Subscription openSub;
};

TEST_F(BannerTown, AtTheStartInPeaceTheBannerOpensAfterOneSecondAndClosesAtSeven) {
  std::vector<std::vector<double>> tipShown(ModeChangeContext::kTipItems);
  std::vector<engine::Subscription> tipSubs;
  Start();
  ASSERT_EQ(banner->Tips.Size(), 3u) << "three tip lines from the start of play";
  for (std::size_t i = 0; i < banner->Tips.Size(); ++i)
    tipSubs.push_back(banner->Tips[i].IsOpened.Subscribe([&, i](const bool& on) {
      if (on) tipShown[i].push_back(Now() - startedAt);
    }));
  EXPECT_EQ(banner->Mode.Get(), core::GameMode::Peace);
  EXPECT_TRUE(banner->IsPeace.Get());
  EXPECT_FALSE(banner->IsPrep.Get());
  EXPECT_FALSE(banner->IsWar.Get());
  EXPECT_EQ(banner->ModeText.Get(), Tr("Peace"));
  EXPECT_EQ(banner->ModeColor.Get(), Settings().PeaceModeColor);
  EXPECT_EQ(banner->ModeGradientColor.Get(), Settings().PeaceModeGradientColor);

  const int gongs = Plays(&core::AudioManager::_gongSound), tips = Plays(&core::AudioManager::_tipSound);
  RunTo(1 + kClip - 2 * kFrame);
  EXPECT_EQ(Plays(&core::AudioManager::_gongSound), gongs) << "the gong waits for the open clip";
  RunTo(1 + kClip + 2 * kFrame);
  EXPECT_EQ(Plays(&core::AudioManager::_gongSound), gongs + 1);
  EXPECT_EQ(banner->StateName(), std::string("open"));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(banner->Tips[i].Text.Get(), Tr(Settings().PeaceTips[i])) << i;
  RunTo(1 + kClip + 2 + 0.3 + 2 * kFrame);
  EXPECT_EQ(Plays(&core::AudioManager::_tipSound), tips + 2) << "two tips in, each with its sound 0.3 s later";
  RunTo(8);
  EXPECT_EQ(Plays(&core::AudioManager::_tipSound), tips + 3);

  const auto seen = Since();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].second);
  EXPECT_NEAR(seen[0].first, 1, 2 * kFrame);
  EXPECT_FALSE(seen[1].second);
  EXPECT_NEAR(seen[1].first, 7, 2 * kFrame);
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(tipShown[i].size(), 1u) << i;
    EXPECT_NEAR(tipShown[i][0], 1 + kClip + 1 + double(i), 2 * kFrame) << i;
    EXPECT_FALSE(banner->Tips[i].IsOpened.Get()) << i << ": reset once the banner has closed";
  }
  EXPECT_FALSE(banner->IsEnabled.Get());
}

TEST_F(BannerTown, ASavedPreparationWaitsForTheIntro) {
  core::SavesManager::I(world)->SaveCurrentMode(1);
  Start();
  ASSERT_EQ(core::MainGameController::Of(world).GameMode.Get(), core::GameMode::Preparation);
  EXPECT_EQ(banner->ModeText.Get(), Tr("Prepare"));
  EXPECT_EQ(banner->ModeColor.Get(), Settings().PrepModeColor);
  RunTo(14 - kFrame);
  EXPECT_TRUE(Since().empty()) << "no banner during the intro";
  EXPECT_FALSE(banner->IsPrep.Get());
  RunTo(14 + 2 * kFrame);
  EXPECT_TRUE(banner->IsPrep.Get()) << "the intro's end announces preparation";
  RunTo(16);
  const auto seen = Since();
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen[0].second);
  EXPECT_NEAR(seen[0].first, 15, 3 * kFrame);
}

TEST_F(BannerTown, TwoTipTermsShowTwoTipsAndTheThirdLineStaysHidden) {
  core::GameData data = core::GameData::Data(world);
  data.ModeSettings.PeaceTips.resize(2);
  core::GameData::Use(world, data);
  Start();
  RunTo(6);
  EXPECT_TRUE(banner->Tips[0].IsOpened.Get());
  EXPECT_TRUE(banner->Tips[1].IsOpened.Get());
  EXPECT_FALSE(banner->Tips[2].IsOpened.Get());
  EXPECT_EQ(banner->TipTerms().size(), 2u);
}

// The day cycle hides the army button at each change to preparation or war;
// the banner gives it back 6 s after it opened. Peace leaves it alone.
TEST_F(BannerTown, TheArmyButtonComesBackSixSecondsAfterTheBannerOpensOutsidePeace) {
  auto& day = core::MainGameController::Of(world);
  Start();
  RunTo(8);
  ASSERT_EQ(banner->StateName(), std::string("closed")) << "the peace banner has come and gone";
  EXPECT_EQ(Since().size(), 2u);
  day.NextMode();
  world.Step();
  world.Step();
  EXPECT_FALSE(Hud().IsArmyManagmentButton.Get()) << "hidden by the change to preparation";
  // Skip the intro once its button shows; the banner opens a second later.
  ASSERT_TRUE(RunUntil([&] { return screens::SimpleCutSceneContext::I(world)->IsCloseButton.Get(); }, 10));
  screens::SimpleCutSceneContext::I(world)->CloseCommand();
  ASSERT_TRUE(RunUntil([&] { return banner->StateName() == std::string("open"); }, 2));
  const double openedAt = Now();
  ASSERT_TRUE(RunUntil([&] { return Hud().IsArmyManagmentButton.Get(); }, 7));
  EXPECT_NEAR(Now() - openedAt, 6, 2 * kFrame);
}

// Colours are read at each change: an asset changed between two modes
// colours the next announcement.
TEST_F(BannerTown, ColoursAreReadAtEachChange) {
  auto& day = core::MainGameController::Of(world);
  Start();
  RunTo(0.5);
  core::GameData data = core::GameData::Data(world);
  data.ModeSettings.PrepModeColor = engine::Colour{0.25f, 0.5f, 0.75f, 1};
  data.ModeSettings.PrepModeGradientColor = engine::Colour{0.1f, 0.2f, 0.3f, 1};
  core::GameData::Use(world, data);
  day.NextMode();
  world.Step();
  world.Step();
  EXPECT_EQ(banner->Mode.Get(), core::GameMode::Preparation);
  EXPECT_EQ(banner->ModeColor.Get(), (engine::Colour{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(banner->ModeGradientColor.Get(), (engine::Colour{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_FALSE(banner->IsPeace.Get()) << "the peace layout went with the change";
}

// A mode outside the day's three (a damaged value) changes the mode and clears
// the three layouts, and nothing more: not peace's look, nor a banner.
TEST_F(BannerTown, AModeOutsideTheThreeTakesNoLook) {
  Start();
  RunTo(8);  // the peace banner has come and gone
  const std::string text = banner->ModeText.Get();
  const auto colour = banner->ModeColor.Get();
  const std::string hudMode = Hud().ModeName.Get();
  const std::size_t openings = opened.size();
  for (int bad : {3, -1}) {
    SCOPED_TRACE(bad);
    core::MainGameController::Of(world).GameMode.Set(static_cast<core::GameMode>(bad));
    world.Step();
    world.Step();
    EXPECT_EQ(int(banner->Mode.Get()), bad);
    EXPECT_FALSE(banner->IsPeace.Get());
    EXPECT_FALSE(banner->IsPrep.Get());
    EXPECT_FALSE(banner->IsWar.Get());
    EXPECT_EQ(banner->ModeText.Get(), text);
    EXPECT_EQ(banner->ModeColor.Get(), colour);
    EXPECT_EQ(Hud().ModeName.Get(), hudMode);
  }
  world.RunSeconds(8);
  EXPECT_EQ(opened.size(), openings) << "no banner";
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

}  // namespace
