// The defeat window and the replay's loading overlay in the default town,
// headless: a lost war opens the window with its reason two seconds after
// the fall, its replay button replays the wave from its preparation behind
// the overlay, and a button that is no longer shown cannot replay again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "core/health/player_health_controller.h"
#include "core/markers/scene_markers.h"
#include "core/sound/audio_manager.h"
#include "engine/presentation/audio.h"
#include "hero/character_controller.h"
#include "screens/flow/defeat_ui_context.h"
#include "screens/flow/simple_loading_ui_context.h"
#include "screens/hud/main_ui_context.h"
#include "war/siege/new_gate_controller.h"
#include "war/waves/new_wave_spawner.h"
#include "war_fixtures.h"

namespace {

using screens::DefeatUIContext;
using screens::SimpleLoadingUIContext;
using Modes = core::ModeChanger::Modes;

// Fixture for a loaded town. Each test drives the window directly or through a war, and measures
// everything on the world's simulated clock, so the delays can be checked to within a frame or two
// without real waiting.
class DefeatWindow : public wartest::WarWorld {
 protected:
  void SetUp() override {
    // The town comes first because the three lookups below search the loaded world. A failed
    // ASSERT here skips the test body, so the tests use these pointers without checking them
    // again.
    LoadTown();
    window = DefeatUIContext::I(world);
    overlay = SimpleLoadingUIContext::I(world);
    spawner = world.Instance<war::NewWaveSpawner>();
    ASSERT_NE(window, nullptr) << "the town's logic scene holds the defeat window";
    ASSERT_NE(overlay, nullptr) << "and the loading overlay";
    ASSERT_NE(spawner, nullptr);
    if (auto* heroes = world.FindObjectOfType<core::IHeroesController>()) heroes->RespawnHeroes();
    Settle();
    // The int the event carries is ignored; only the moment counts. One entry per replay lets the
    // tests check both how many replays ran and when.
    replays = spawner->replayStarted.Subscribe([this](int) { replayedAt.push_back(Now()); });
  }
  double Now() const { return world.Clock().time; }
  void War() {
    // Going through PIECE and PREPARE first gives each war the same run-up, whatever mode the
    // previous row of a table test ended in.
    auto* switcher = core::ModeChanger::I(world);
    switcher->SetMode(int(Modes::PIECE));
    switcher->SetMode(int(Modes::PREPARE));
    world.RunSeconds(1);
    switcher->SetMode(int(Modes::WAR));
    world.RunSeconds(1);
  }
  // Searches afresh on every call, because a replay may leave a different princess in the world.
  // An object already destroyed is skipped, but a dead princess whose object still exists is
  // returned, so callers check IsDead themselves.
  battle::Defender* Princess() {
    for (auto* d : world.FindObjectsOfType<battle::Defender>())
      if (d->GetKind() == battle::Defender::Kind::PRINCESS && !d->gameObject().Destroyed()) return d;
    return nullptr;
  }
  /// The princess falls in war; true once the window shows.
  bool PrincessFalls() {
    auto* princess = Princess();
    if (!princess) return false;
    princess->GetDamage(1e6f);
    // The window is due two seconds after the fall, so a limit of three leaves one second of slack
    // before this gives false.
    return RunUntil([&] { return window->IsEnabled.Get(); }, 3);
  }
  bool DefeatMusic() {
    auto* audio = core::AudioManager::I(world);
    // A missing manager or music source counts as silence, so a check that the music stopped means
    // something only after an earlier check that it was playing.
    return audio && audio->_defeatMusic && audio->_defeatMusic->IsPlaying();
  }
  Modes Mode() { return core::ModeChanger::CurrentMode(world); }
  bool HudShown() { return screens::MainUIContext::I(world)->IsEnabled.Get(); }

  DefeatUIContext* window = nullptr;
  SimpleLoadingUIContext* overlay = nullptr;
  war::NewWaveSpawner* spawner = nullptr;
  std::vector<double> replayedAt;
  // Members are destroyed in reverse order, so being declared after replayedAt this goes before
  // the vector its handler appends to.
  engine::Subscription replays;
};

TEST_F(DefeatWindow, EachCaseShowsItsReasonAndAnyOtherKeepsTheLastOne) {
  struct Row {
    std::vector<int> cases;
    const char* text;
    int caseNum;
  };
  // Cases 1 and 2 each have their own line and the latest of them wins, so {2, 1} ends on 1. Case
  // 3 has none, so {2, 3} keeps the text and number of 2.
  const Row rows[] = {
      {{1}, "You didn't survive..", 1},
      {{2}, "Princess didn't survive..", 2},
      {{2, 3}, "Princess didn't survive..", 2},
      {{1, 3}, "You didn't survive..", 1},
      {{2, 1}, "You didn't survive..", 1},
  };
  // One window serves all the rows and keeps its text when closed, so a row starting with 3 would
  // show the line left by the row before it.
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.cases));
    for (int c : row.cases) window->OpenWindowCommand(c);
    EXPECT_EQ(window->DefeatDetailsText.Get(), row.text);
    EXPECT_EQ(window->CaseNum(), row.caseNum);
    EXPECT_TRUE(window->IsEnabled.Get());
    EXPECT_STREQ(window->StateName(), "shown");
    EXPECT_TRUE(DefeatMusic());
    window->CloseWindowCommand();
    EXPECT_FALSE(window->IsEnabled.Get());
    EXPECT_EQ(window->DefeatDetailsText.Get(), row.text) << "closing keeps the line";
  }
  EXPECT_EQ(world.Instance<battle::IDefeatScreen>(), &defeat) << "the tests' recorder stands in front of the window";
  EXPECT_TRUE(world.GetLog().LinesAt(engine::LogLevel::Warning).empty());
}

TEST_F(DefeatWindow, ALostWarOpensTheDefeatAndItsReplayRestoresTheFieldBehindTheOverlay) {
  War();
  auto* gate = world.FindObjectOfType<war::NewGateController>();
  ASSERT_NE(gate, nullptr);
  auto* princess = Princess();
  ASSERT_NE(princess, nullptr);
  princess->GetDamage(1e6f);
  // No frame runs between the damage and this reading, so it is the exact time of the fall.
  const double fell = Now();
  ASSERT_TRUE(RunUntil([&] { return window->IsEnabled.Get(); }, 3));
  EXPECT_NEAR(Now() - fell, 2, 1.0 / 60 + 1e-6) << "two seconds after her fall";
  EXPECT_EQ(window->DefeatDetailsText.Get(), "Princess didn't survive..");
  EXPECT_EQ(window->CaseNum(), 2);
  EXPECT_FALSE(HudShown());
  EXPECT_FALSE(CanWinFlag());
  EXPECT_TRUE(DefeatMusic());
  // It stays until the replay.
  world.RunSeconds(5);
  ASSERT_TRUE(window->IsEnabled.Get());

  std::vector<float> progress;
  // Both subscriptions are made before the press so that the first change is caught. Subscribing
  // does not deliver the current value: overlayShown is expected to start with true, not with the
  // earlier false.
  auto watching = overlay->ProgressValue.Subscribe([&](const float& v) { progress.push_back(v); });
  std::vector<bool> overlayShown;
  auto showing = overlay->IsEnabled.Subscribe([&](const bool& v) { overlayShown.push_back(v); });
  const double pressed = Now();
  window->ReplayBattleCommand();
  EXPECT_FALSE(window->IsEnabled.Get());
  EXPECT_FALSE(DefeatMusic());
  // Exact equality holds because the replay starts inside the press itself, before the clock
  // moves.
  EXPECT_EQ(replayedAt, std::vector<double>{pressed});
  EXPECT_TRUE(overlay->IsEnabled.Get()) << "the overlay comes up at the press";
  EXPECT_EQ(overlay->ProgressValue.Get(), 0.0f);
  ASSERT_TRUE(RunUntil([&] { return !overlay->IsEnabled.Get(); }, 5));
  EXPECT_NEAR(Now() - pressed, 4, 2.0 / 60 + 1e-6);
  ASSERT_EQ(progress.size(), 40u);
  // Forty steps of 0.025 over about four seconds: index 0 expects 0.025, index 19 expects 0.5 and
  // index 39 expects 1.
  for (std::size_t i = 0; i < progress.size(); ++i) EXPECT_NEAR(progress[i], 0.025f * float(i + 1), 1e-5f) << i;
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(overlayShown, (std::vector<bool>{true, false}));

  EXPECT_TRUE(HudShown());
  EXPECT_EQ(Mode(), Modes::PREPARE);
  EXPECT_TRUE(CanWinFlag());
  // The gate is the object found before the war was lost, so it has to survive the replay and be
  // repaired in place, whereas the princess is looked up again.
  EXPECT_FALSE(gate->GateDestroyed());
  EXPECT_EQ(gate->CurHP(), gate->MaxHP());
  ASSERT_NE(Princess(), nullptr);
  EXPECT_FALSE(Princess()->IsDead());
  EXPECT_FALSE(window->IsEnabled.Get());
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(DefeatWindow, TheHeroKilledInWarLosesItAndStandsAtTheSpawnPointAfterTheReplay) {
  War();
  auto* hero = hero::CharacterController::Ref(world);
  ASSERT_NE(hero, nullptr);
  auto* record = hero->gameObject().GetComponent<battle::Defender>();
  ASSERT_NE(record, nullptr);
  // The hero's health is kept in two places, his Defender record and these vitals. The test lowers
  // both, since the replay has to refill both.
  auto& vitals = core::PlayerHealthController::Of(world);
  // Moves him about 5.7 units across the ground, so a hero who began at the spawn point has to be
  // brought back to pass the distance check at the end.
  hero->transform().SetPosition(hero->transform().Position() + engine::Vec3(4, 0, 4));
  vitals.AddHealth(-30);
  record->GetDamage(1e6f);
  ASSERT_TRUE(RunUntil([&] { return window->IsEnabled.Get(); }, 3));
  EXPECT_EQ(window->DefeatDetailsText.Get(), "You didn't survive..");
  EXPECT_EQ(window->CaseNum(), 1);
  ASSERT_EQ(defeat.opened.size(), 1u);
  EXPECT_EQ(defeat.opened[0].second, 1);

  // He stands up at the press, with full health, behind the overlay.
  const float energyAtDeath = vitals.Energy().Get();
  // Confirms that the vitals are still below full, otherwise the full health expected after the
  // press would prove nothing.
  ASSERT_LT(vitals.Health().Get(), float(vitals.MaxHealth()));
  window->ReplayBattleCommand();
  EXPECT_FALSE(record->IsDead());
  EXPECT_FLOAT_EQ(record->GetCurHP(), record->GetCurMaxHP());
  EXPECT_FLOAT_EQ(vitals.Health().Get(), float(vitals.MaxHealth()));
  // Energy may stay as it was or be refilled, but the replay must not take any away.
  EXPECT_GE(vitals.Energy().Get(), energyAtDeath);
  ASSERT_TRUE(RunUntil([&] { return !overlay->IsEnabled.Get(); }, 5));
  EXPECT_EQ(Mode(), Modes::PREPARE);
  EXPECT_FALSE(record->IsDead());
  EXPECT_NE(hero->CurrentState(), hero::CharacterController::ActionState::DEATH);
  EXPECT_LT(engine::FlatDistance(hero->transform().Position(), core::PlayerSpawnPoint::I(world)->T().Position()), 0.01f);
  EXPECT_TRUE(hero->Enabled());
}

// A replay button that is no longer shown cannot be pressed: the replay under
// way is neither restarted nor repeated.
TEST_F(DefeatWindow, AReplayPressedTwiceReplaysOnce) {
  struct Row {
    const char* name;
    double secondPressAfter;
  };
  const Row rows[] = {{"two presses in one frame", 0}, {"a second press behind the overlay", 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    replayedAt.clear();
    War();
    ASSERT_TRUE(PrincessFalls());
    const double pressed = Now();
    window->ReplayBattleCommand();
    // Skipped for 0, so that both presses fall in the same frame. The other row presses halfway
    // through the four seconds of the overlay.
    if (row.secondPressAfter > 0) world.RunSeconds(row.secondPressAfter);
    window->ReplayBattleCommand();
    // A replay restarted by the second press would end about six seconds after the first one. The
    // limit of eight lets that happen, so it would show up as a wrong duration below and not as a
    // timeout.
    ASSERT_TRUE(RunUntil([&] { return !overlay->IsEnabled.Get(); }, 8));
    EXPECT_NEAR(Now() - pressed, 4, 2.0 / 60 + 1e-6) << "four seconds from the first press";
    EXPECT_EQ(replayedAt, std::vector<double>{pressed});
    EXPECT_EQ(Mode(), Modes::PREPARE);
  }
}

}  // namespace

// Two falls in one lost war: the second's defeat window is still on its way
// when the first one's replay is pressed. It never opens, so its button
// cannot replay the wave a second time.
TEST_F(DefeatWindow, ASecondFallDuringTheReplayOpensNoWindow) {
  struct Row {
    const char* name;
    bool princessFirst;
    double gap;  ///< Seconds from the first fall to the second.
  };
  // Every gap is under two seconds, so the second fall comes before the first window opens. With
  // 1.9 the windows are due at 2 and 3.9 seconds; the replay pressed at 2 runs until about 6, so
  // the second falls due behind the overlay.
  const Row rows[] = {
      {"the hero falls 1 s after the princess", true, 1.0},
      {"the hero falls 1.9 s after the princess", true, 1.9},
      {"the princess falls 1.5 s after the hero", false, 1.5},
  };
  auto* hero = hero::CharacterController::Ref(world);
  ASSERT_NE(hero, nullptr);
  auto* record = hero->gameObject().GetComponent<battle::Defender>();
  ASSERT_NE(record, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    replayedAt.clear();
    defeat.opened.clear();
    War();
    // Fetched again for each row, since the replay before may have replaced her; the hero and his
    // record are kept across the rows.
    auto* princess = Princess();
    ASSERT_NE(princess, nullptr);
    auto fall = [&](bool thePrincess) {
      if (thePrincess) princess->GetDamage(1e6f);
      else record->GetDamage(1e6f);
    };
    fall(row.princessFirst);
    world.RunSeconds(row.gap);
    fall(!row.princessFirst);
    ASSERT_TRUE(RunUntil([&] { return window->IsEnabled.Get(); }, 3));
    const double pressed = Now();
    window->ReplayBattleCommand();
    ASSERT_TRUE(RunUntil([&] { return !overlay->IsEnabled.Get(); }, 5));
    // By now about nine seconds have passed since the first fall, well beyond the latest moment,
    // 3.9, at which the second window could have opened.
    world.RunSeconds(3);
    EXPECT_FALSE(window->IsEnabled.Get()) << "no window after the replay";
    EXPECT_EQ(defeat.opened.size(), 1u) << "the second fall's window was called off";
    window->ReplayBattleCommand();  // a hidden button
    world.RunSeconds(5);
    EXPECT_EQ(replayedAt, std::vector<double>{pressed}) << "one replay";
    EXPECT_EQ(Mode(), Modes::PREPARE);
    EXPECT_TRUE(HudShown());
    EXPECT_FALSE(record->IsDead());
    EXPECT_TRUE(hero->Enabled());
  }
}

// A call that reaches the window while the replay's overlay is up is not shown.
TEST_F(DefeatWindow, TheWindowStaysShutWhileTheReplayRuns) {
  War();
  ASSERT_TRUE(PrincessFalls());
  window->ReplayBattleCommand();
  world.RunSeconds(1);
  // Makes sure the replay is still under way, so that the refusal below is due to it.
  ASSERT_TRUE(spawner->Replaying());
  window->OpenWindowCommand(1);
  EXPECT_FALSE(window->IsEnabled.Get());
  ASSERT_TRUE(RunUntil([&] { return !spawner->Replaying(); }, 5));
  // The same call with the same case as before, so the end of the replay is what makes the
  // difference.
  window->OpenWindowCommand(1);
  EXPECT_TRUE(window->IsEnabled.Get()) << "after the replay the window opens again";
}
