// The mode info in the town: its page follows the mode, and its skip button
// asks the confirmation, whose Yes ends peace at once and preparation only
// after its first 20 s.

#include <gtest/gtest.h>

#include <string>

#include "engine/localisation/localisation.h"
#include "confirmation_town.h"
#include "core/flow/mode_changer.h"
#include "core/partners.h"

namespace {

using confirmtest::Confirmation;
using screens::AreYouSureUIContext;

// --- The mode info's skip ---

struct SkipCase {
  const char* name;
  double prepSeconds;  ///< Negative: in peace.
  core::GameMode after;
};
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class Skipping : public Confirmation, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(Skipping, SkippingThroughTheConfirmation) {
  const SkipCase& c = GetParam();
  StartTheDay();
  if (c.prepSeconds >= 0) {
    Day().NextMode();
    ASSERT_TRUE(RunUntil([&] { return Day().TimePassed() >= c.prepSeconds; }, c.prepSeconds + 2));
    ASSERT_EQ(Day().GameMode.Get(), core::GameMode::Preparation);
  }
  const core::GameMode before = Day().GameMode.Get();

  info->OpenWindowCommand();
  EXPECT_TRUE(info->IsEnabled.Get());
  EXPECT_FALSE(hud->IsEnabled.Get()) << "the mode info hides the HUD";
  EXPECT_EQ(info->IsPiece.Get(), before == core::GameMode::Peace);
  EXPECT_EQ(info->IsPrepare.Get(), before == core::GameMode::Preparation);
  EXPECT_FALSE(info->IsWar.Get());
  EXPECT_EQ(info->ScrollbarValue.Get(), 1.0f);

  info->SkipPeaceModeButton();
  EXPECT_FALSE(info->IsEnabled.Get());
  EXPECT_TRUE(hud->IsEnabled.Get());
  EXPECT_TRUE(confirm->IsEnabled.Get());
  EXPECT_TRUE(confirm->IsSkipModeWindow.Get());

  confirm->YesButtonCommand();
  EXPECT_FALSE(confirm->IsEnabled.Get());
  EXPECT_EQ(Day().GameMode.Get(), c.after);
  // The world follows at the next poll and stays there.
  W().RunSeconds(1);
  EXPECT_EQ(Day().GameMode.Get(), c.after);
  EXPECT_EQ(static_cast<int>(core::ModeChanger::CurrentMode(W())), static_cast<int>(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    ModesInfo, Skipping,
    ::testing::Values(SkipCase{"PeaceEndsAtOnce", -1, core::GameMode::Preparation},
                      SkipCase{"TheFirstTwentySecondsOfPreparationStay", 10, core::GameMode::Preparation},
                      SkipCase{"LaterInPreparationTheWarComes", 25, core::GameMode::War}),
    [](const ::testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

// The HUD's mode display is the way to the window: it opens over the HUD on
// the current mode's page and takes the tutorial's arrow away.
TEST_F(Confirmation, TheHudsModeDisplayOpensTheWindow) {
  StartTheDay();
  W().RunSeconds(0.5);
  ASSERT_TRUE(hud->IsModeProgress.Get()) << "the display is shown";
  hud->IsTutorialArrowMode = true;
  hud->Invoke("OpenModesInfoCommand");
  EXPECT_TRUE(info->IsEnabled.Get());
  EXPECT_TRUE(info->IsPiece.Get());
  EXPECT_FALSE(hud->IsEnabled.Get());
  EXPECT_FALSE(hud->IsTutorialArrowMode.Get());
  info->CloseWindowCommand();
  EXPECT_TRUE(hud->IsEnabled.Get());
}

struct FixedLevel final : core::ILevelManager {
  int level = 1;
  int CurrentLevel() const override { return level; }
};

TEST_F(Confirmation, ThePeacePageOffersTheSkipFromTheHerosThirdLevelOnly) {
  FixedLevel fixed;
  W().SetInstance<core::ILevelManager>(&fixed);
  StartTheDay();
  W().RunSeconds(0.5);
  for (int level : {2, 3, 5}) {
    fixed.level = level;
    info->OpenWindowCommand();
    EXPECT_TRUE(info->IsPiece.Get());
    EXPECT_EQ(info->IsSkipButton.Get(), level >= 3) << "level " << level;
    EXPECT_EQ(info->ModeDescriptionText.Get(), W().System<engine::Localisation>().Translate("Peace Mode Info"));
    EXPECT_NE(info->ModeDescriptionText.Get(), "Peace Mode Info") << "the page has its text";
    info->CloseWindowCommand();
    EXPECT_FALSE(info->IsEnabled.Get());
    EXPECT_TRUE(hud->IsEnabled.Get());
  }
  Day().NextMode();
  W().RunSeconds(0.5);
  info->OpenWindowCommand();
  EXPECT_TRUE(info->IsPrepare.Get());
  EXPECT_FALSE(info->IsSkipButton.Get()) << "only peace offers the skip";
  EXPECT_EQ(info->ModeDescriptionText.Get(), W().System<engine::Localisation>().Translate("Prepare Mode Info"));
  W().ClearInstance<core::ILevelManager>(&fixed);
}

}  // namespace
