// The quests in the game's real window (under a virtual display), played
// with SDL clicks as a player's arrive: at a giver the HUD's get-quest
// button opens the quest window, whose start button takes the quest up;
// the HUD's quests button opens it again on the current quest, whose cancel
// button drops it.

#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>

#include "app/play_session.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "engine/binding/registry.h"
#include "hero/character_controller.h"
#include "progression/quests/quest_npc.h"
#include "progression/quests/quest_utils.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/get_quest_window_context.h"
#include "temp_dir.h"
#include "town_window.h"
#include "window/game_window.h"

namespace {

class QuestWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!window::DisplayAvailable()) GTEST_SKIP() << "no display";
    app::SessionOptions options;
    options.world = testing_support::TestOptions(dir, true);
    options.world.seed = 7;
    options.clock = app::DeviceClock::Reproducible;
    options.bus.emplace();
    options.bus->log.folder = dir.Path();
    // A returning player's data: the game starts in peace.
    options.onWorld = [](engine::World& w) { core::SavesManager::StoreTutorialCompleted(w.Prefs()); };
    session = std::make_unique<app::PlaySession>(options);
    std::string error;
    ASSERT_TRUE(session->LoadAsAPlayer(error)) << error;
    ASSERT_TRUE(session->PressPlay(error)) << error;
    window::WindowOptions shown;
    shown.hidden = true;
    win = std::make_unique<window::GameWindow>(session->World(), shown);
    ASSERT_TRUE(win->Open(error)) << error;
  }
  engine::World& World() { return session->World(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      win->PollEvents();
      World().Step();
      win->Draw();
    }
  }
  bool FramesUntil(const std::function<bool()>& done, int most) {
    for (int i = 0; i < most; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  void Mouse(int x, int y, bool down) { testing_support::PushClick(x, y, down); }
  /// A click at this place of the 1280x720 window: pressed in one frame, let go in the next.
  void ClickUi(float x, float y) {
    const int px = int(x * 1280), py = int(y * 720);
    Mouse(px, py, true);
    Frames(1);
    Mouse(px, py, false);
    Frames(1);
  }
  screens::GetQuestWindowContext& Window() {
    return *dynamic_cast<screens::GetQuestWindowContext*>(
        World().System<engine::BindingRegistry>().Find(screens::GetQuestWindowContext::kClassName));
  }

  testing_support::TempDir dir;
  std::unique_ptr<app::PlaySession> session;
  std::unique_ptr<window::GameWindow> win;
};

TEST_F(QuestWindow, TheGetQuestButtonOpensTheOfferStartTakesItUpAndCancelDropsIt) {
  if (!win) return;
  auto& state = core::PlayerStateController::I(World());
  auto* hud = screens::MainUIContext::I(World());
  ASSERT_NE(hud, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return progression::QuestUtils::FindGiver(World(), "Trader") != nullptr; }, 60 * 60))
      << "the trader came out";
  auto* trader = progression::QuestUtils::FindGiver(World(), "Trader");
  hero::CharacterController::Ref(World())->transform().SetPosition(trader->transform().Position() + engine::Vec3(0, 0, 0.5f));
  ASSERT_TRUE(FramesUntil([&] { return !hud->QuestId.Get().empty(); }, 60)) << "the offer is on the HUD";

  ClickUi(0.88f, 0.79f);  // Get quest
  ASSERT_TRUE(FramesUntil([&] { return Window().IsOpened.Get(); }, 60));
  Frames(30);  // its clip plays
  EXPECT_FALSE(Window().IsViewMode.Get());
  EXPECT_FALSE(state.HasActiveQuest());

  ClickUi(0.39f, 0.655f);  // Start quest
  ASSERT_TRUE(FramesUntil([&] { return state.HasActiveQuest(); }, 60));
  EXPECT_EQ(state.State().Quests().NpcId(), "Trader");
  EXPECT_FALSE(Window().IsOpened.Get());
  Frames(30);

  ClickUi(0.94f, 0.155f);  // the HUD's quests button
  ASSERT_TRUE(FramesUntil([&] { return Window().IsOpened.Get(); }, 60));
  Frames(30);
  EXPECT_TRUE(Window().IsViewMode.Get());
  ClickUi(0.39f, 0.655f);  // Cancel quest, where start was
  ASSERT_TRUE(FramesUntil([&] { return !state.HasActiveQuest(); }, 60));
  EXPECT_TRUE(state.State().Quests().CompletedQuets().empty());
}

}  // namespace
