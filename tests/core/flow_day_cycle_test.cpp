// The day cycle on the test town: peace, preparation and war on the timer,
// the skip rules, the fade over the bus with the teleport after a physics
// step, and the start of play from the saves.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/bus/handler.h"
#include "core/config/game_data.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "core/saves/saves_manager.h"
#include "core/zones/upgrade_arrow_controller.h"
#include "engine/physics/collider.h"
#include "flow_test_support.h"

namespace {

using core::GameMode;
using core::MainGameController;
using core::ModeChanger;
using core::SavesManager;
using Modes = core::ModeChanger::Modes;
using ::testing::Contains;
using ::testing::Not;

/// The fade overlay's part: records each fade and ends it at once.
class FadeOverlay final : public core::Handles<core::StartFadeOutCommand> {
 public:
  // Keeps a reference to the world for its clock. Registration with the bus is left to the test.
  explicit FadeOverlay(engine::World& world) : world_(world) {}
  // Game time of each delivered fade; the size serves as the number of fades.
  std::vector<double> fades;
  // When false, OnFadedOut is not called, which plays a fade that never ends.
  bool endFade = true;
  // Runs after OnFadedOut, and also when endFade is false, so a test can look at the world at that
  // very moment.
  std::function<void()> afterFadedOut;
  void Handle(const core::StartFadeOutCommand& c) override {
    fades.push_back(world_.Clock().time);
    if (endFade && c.OnFadedOut) c.OnFadedOut();
    if (afterFadedOut) afterFadedOut();
  }

 private:
  engine::World& world_;
};

// The world comes from the FlowWorld base, which is built before the members, so fade can take it
// in its initialiser.
class DayCycleTest : public ::testing::Test, public flowtest::FlowWorld {
 protected:
  // The scene is loaded before anything is added to it. Play has not begun when this returns: a
  // test can still change lengths, saves or the tutorial, and then calls Start().
  void SetUp() override {
    world.LoadScene("CoreFlowTest");
    SetLengths(10, 30);
    hero = Add<flowtest::RecHero>("Hero");
    // Away from the spawn marker, so that a teleport can be told from standing still.
    hero->transform().SetPosition({-5, 0, -5});
    tutorial = Add<flowtest::RecTutorial>("Tutorial");
    core::MessageBus::Of(world).RegisterHandler(fade);
  }
  // Changes a copy of the game data and hands it back to this world, leaving the other settings as
  // they were. Called before Start() when a test needs other lengths than 10 and 30 s.
  void SetLengths(float peace, float prepare) {
    auto data = core::GameData::Data(world);
    data.ModeSettings.PeaceModeLengthSeconds = peace;
    data.ModeSettings.PrepModeLengthSeconds = prepare;
    core::GameData::Use(world, data);
  }
  MainGameController& Cycle() { return MainGameController::Of(world); }
  SavesManager& Saves() { return *SavesManager::I(world); }
  Modes WorldMode() { return ModeChanger::I(world)->GetCurrentMode(); }
  // Slot 0, which is why the preference keys in these tests end in 0.
  void Start() { Saves().LoadGame(0); }
  /// Game seconds until the world's mode is m.
  double SecondsUntil(Modes m, double max = 600) {
    const double start = world.Clock().time;
    // Running into max records a failure but does not stop the test; the time returned is then
    // just the time waited.
    EXPECT_TRUE(RunUntil([&] { return WorldMode() == m; }, max)) << "mode " << int(m) << " never came";
    return world.Clock().time - start;
  }

  FadeOverlay fade{world};
  flowtest::RecHero* hero = nullptr;
  flowtest::RecTutorial* tutorial = nullptr;
};

TEST_F(DayCycleTest, ANewGameGoesPeacePreparationWarOnTheTimer) {
  Start();
  EXPECT_EQ(WorldMode(), Modes::PIECE);
  EXPECT_EQ(Cycle().GameMode.Get(), GameMode::Peace);
  EXPECT_FLOAT_EQ(Cycle().TimePassed(), 1);  // the first second counts at once

  // A mode of L seconds ends L - 1 s after its timer starts, one frame later in the world.
  const double peace = SecondsUntil(Modes::PREPARE);
  // 10 - 1 = 9 s for peace, and 30 - 1 = 29 s for preparation below. The tolerance of 0.05 s is
  // three frames of 1/60 s, enough for the frame in which the world follows.
  EXPECT_NEAR(peace, 9, 0.05);
  EXPECT_EQ(Cycle().GameMode.Get(), GameMode::Preparation);
  const double prepare = SecondsUntil(Modes::WAR);
  EXPECT_NEAR(prepare, 29, 0.05);
  EXPECT_EQ(Cycle().GameMode.Get(), GameMode::War);
  // War starts no timer, so the two minutes run below cannot end it.
  EXPECT_FALSE(Cycle().TimerRunning());

  // War has no length: only a victory or a defeat ends it.
  world.RunSeconds(120);
  EXPECT_EQ(WorldMode(), Modes::WAR);
  EXPECT_FLOAT_EQ(Cycle().GameModeProgress.Get(), 0);
  EXPECT_EQ(world.Prefs().GetInt("SavedGameMode0"), 2);
  EXPECT_EQ(fade.fades.size(), 2u);  // preparation and war, not peace
  EXPECT_EQ(Errors().size(), 0u);
}

TEST_F(DayCycleTest, TheTimerStoresEverySecondItCounts) {
  Start();
  // The checks come before the wait because second 1 is already counted when Start() returns. With
  // a length of 10 s, second 3 gives a progress of 0.3.
  for (int second = 1; second <= 5; ++second) {
    EXPECT_FLOAT_EQ(Cycle().TimePassed(), float(second));
    EXPECT_FLOAT_EQ(world.Prefs().GetFloat("SavedGameTime0"), float(second));
    EXPECT_NEAR(Cycle().GameModeProgress.Get(), second / 10.0f, 1e-6);
    world.RunSeconds(1);
  }
}

TEST_F(DayCycleTest, SkipInPeaceMovesOnAtOnce) {
  Start();
  world.RunSeconds(3);
  Cycle().NextMode();
  // The cycle's own mode changes inside NextMode(), while the world's mode follows at the next
  // frame's poll. In between the timer is stopped, and the reaction starts it again with its first
  // second counted.
  EXPECT_EQ(Cycle().GameMode.Get(), GameMode::Preparation);
  EXPECT_FLOAT_EQ(Cycle().GameModeProgress.Get(), 0);
  EXPECT_FALSE(Cycle().TimerRunning());
  world.Step();
  EXPECT_EQ(WorldMode(), Modes::PREPARE);
  EXPECT_TRUE(Cycle().TimerRunning());
  EXPECT_FLOAT_EQ(Cycle().TimePassed(), 1);
}

TEST_F(DayCycleTest, SkipInPreparationNeedsMoreThanTwentySeconds) {
  Start();
  Cycle().NextMode();
  world.Step();
  ASSERT_EQ(WorldMode(), Modes::PREPARE);
  // The count goes up in whole seconds, so it stops at exactly 20. Preparation lasts 30 s here, so
  // neither 20 nor 21 ends it by itself and the change to war can come from the skip alone.
  ASSERT_TRUE(RunUntil([&] { return Cycle().TimePassed() >= 20; }));
  ASSERT_FLOAT_EQ(Cycle().TimePassed(), 20);
  Cycle().NextMode();
  world.RunFrames(3);
  EXPECT_EQ(WorldMode(), Modes::PREPARE) << "a skip at exactly 20 s does nothing";
  EXPECT_TRUE(Cycle().TimerRunning());

  ASSERT_TRUE(RunUntil([&] { return Cycle().TimePassed() >= 21; }));
  Cycle().NextMode();
  world.Step();
  EXPECT_EQ(WorldMode(), Modes::WAR);
  Cycle().NextMode();  // war is never skipped
  world.RunFrames(3);
  EXPECT_EQ(WorldMode(), Modes::WAR);
}

TEST_F(DayCycleTest, TheFadeGoesOverTheBusAndTheTeleportWaitsForAPhysicsStep) {
  auto& spawn = world.Find("Markers/HeroSpawnPoint")->transform;
  // No physics time is negative, so -1 means that the fade has not ended yet.
  double fadedOutAt = -1;
  fade.afterFadedOut = [&] {
    // The fade has ended, but the hero moves only after the next physics step.
    EXPECT_NE(hero->transform().Position(), spawn.Position());
    // Kept to recognise the next physics step: the clock's physics time changes when one has run.
    fadedOutAt = world.Clock().physicsTime;
  };
  Start();
  EXPECT_TRUE(fade.fades.empty());  // a peace start has no fade
  Cycle().NextMode();
  world.Step();  // the mode reaction dispatches the fade at the frame's poll
  EXPECT_EQ(fade.fades.size(), 0u) << "no message is delivered inside the call that sends it";
  world.Step();  // delivered by this frame's pump, after the frame's physics steps
  ASSERT_EQ(fade.fades.size(), 1u);
  ASSERT_GE(fadedOutAt, 0);
  // A frame may pass without a physics step, so the loop goes on until the physics time moves. The
  // hero must still be away from the marker at the start of each pass and on it once the loop
  // ends.
  while (world.Clock().physicsTime == fadedOutAt) {
    EXPECT_NE(hero->transform().Position(), spawn.Position());
    world.Step();
  }
  EXPECT_NEAR(glm::distance(hero->transform().Position(), spawn.Position()), 0, 1e-5);
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
  EXPECT_NEAR(std::abs(glm::dot(hero->transform().Rotation(), spawn.Rotation())), 1, 1e-5);
}

TEST_F(DayCycleTest, AFadeThatNeverEndsMovesNobody) {
  fade.endFade = false;
  Start();
  Cycle().NextMode();
  world.RunSeconds(2);
  // The fade did arrive; the teleport hangs on its OnFadedOut, which was not called.
  EXPECT_EQ(fade.fades.size(), 1u);
  EXPECT_EQ(hero->transform().Position(), engine::Vec3(-5, 0, -5));
}

TEST_F(DayCycleTest, ZeroAndNegativeModeLengths) {
  // Peace gets -5 s and preparation 0 s. Neither may be used as a plain divisor for the progress:
  // the first would give negative values, the second a division by zero.
  SetLengths(-5, 0);
  Start();
  world.RunSeconds(60);
  EXPECT_EQ(WorldMode(), Modes::PIECE) << "a negative length holds the progress at 0";
  EXPECT_FLOAT_EQ(Cycle().GameModeProgress.Get(), 0);
  // The seconds are still counted, 1 at the start and 60 more, even though the progress stays at
  // 0.
  EXPECT_FLOAT_EQ(Cycle().TimePassed(), 61);
  // With a negative length the timer does not end peace, but a skip still does.
  Cycle().NextMode();
  world.Step();
  EXPECT_EQ(WorldMode(), Modes::PREPARE);
  world.RunFrames(2);
  EXPECT_EQ(WorldMode(), Modes::WAR) << "a zero length ends the mode at the next poll";
}

TEST_F(DayCycleTest, SettingTheCurrentModeChangesNothing) {
  Start();
  // Half a second off the count: 4 seconds are counted here and the fifth is due at 4.0 s, so the
  // five frames below cannot reach it. A restarted timer would show 1 instead.
  world.RunSeconds(3.5);
  const float before = Cycle().TimePassed();
  Cycle().SetPeace();
  world.RunFrames(5);
  EXPECT_FLOAT_EQ(Cycle().TimePassed(), before) << "no reaction, no timer restart";
  EXPECT_TRUE(Cycle().TimerRunning());
}

TEST_F(DayCycleTest, WarHandsTheTutorialCaptainToHisRegularBehaviour) {
  struct Case {
    bool tutorialOn;
    int part1;
    bool handedOver;
  };
  Start();
  // The captain is handed over just when the tutorial is on and its first part is not done; each
  // of the other two rows breaks one of these conditions.
  for (const Case c : {Case{true, 0, true}, Case{true, 1, false}, Case{false, 0, false}}) {
    // Empties the record, so that calls from the start or the previous row are not counted.
    Take();
    tutorial->active = c.tutorialOn;
    world.Prefs().SetInt("TutorialPart1Complete0", c.part1);
    Cycle().SetWar();
    world.Step();
    const auto calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Tutorial.CaptainFromTutorToRegularAI"), c.handedOver ? 1 : 0)
        << c.tutorialOn << c.part1;
    // Back to peace, because setting war while in war is no change and the next row would see no
    // reaction.
    Cycle().SetPeace();
    world.Step();
  }
}

TEST_F(DayCycleTest, ModeFollowersSeeEveryChangeAtThePoll) {
  // The arrow over an upgrade place follows the cycle's mode from its creation.
  auto* arrowObject = world.CreateObject("UpgradeArrow");
  // Inactive while it is put together, so that the controller wakes with its collider and its
  // _arrow already in place.
  arrowObject->SetActive(false);
  arrowObject->AddComponent<engine::BoxCollider>()->isTrigger = true;
  auto* arrowShown = world.CreateObject("Arrow", arrowObject);
  arrowObject->AddComponent<core::UpgradeArrowController>()->_arrow = engine::Handle<engine::GameObject>(arrowShown);
  // Hidden at first, so that seeing it in peace proves the controller showed it.
  arrowShown->SetActive(false);
  arrowObject->SetActive(true);
  Start();
  world.Step();
  EXPECT_TRUE(arrowShown->ActiveSelf());
  Cycle().NextMode();
  // One frame more than the poll needs, which gives the follower time to react.
  world.RunFrames(2);
  EXPECT_FALSE(arrowShown->ActiveSelf());
}

// --- Start of play ---

class LoadGameTest : public DayCycleTest {};

TEST_F(LoadGameTest, NewPlayerWithTheTutorialOnStartsInPreparation) {
  flowtest::Screens screens(world);
  // The three buttons are set to true beforehand, so that reading false later proves the start
  // turned them off.
  screens.hud->Quietly("IsArmyManagmentButton", true);
  screens.hud->Quietly("IsQuestsButton", true);
  screens.hud->Quietly("IsInventoryButton", true);
  // No first part is stored for slot 0, so together with this flag the player counts as new to the
  // tutorial.
  tutorial->active = true;
  auto* npcs = Add<flowtest::RecNPCs>("NPCs");
  (void)npcs;
  Start();
  EXPECT_EQ(WorldMode(), Modes::PREPARE);
  EXPECT_FALSE(screens.hud->B("IsArmyManagmentButton"));
  EXPECT_FALSE(screens.hud->B("IsQuestsButton"));
  EXPECT_FALSE(screens.hud->B("IsInventoryButton"));
  EXPECT_TRUE(screens.hud->B("IsModeProgress"));
  // The whole switch to peace ran first, without the townsfolk's return.
  EXPECT_THAT(Calls(), Not(Contains("NPCs.SetPieceMode")));
  EXPECT_THAT(Calls(), Contains("NPCs.SetPrepareMode"));
  world.RunFrames(2);
  EXPECT_FLOAT_EQ(Cycle().TimePassed(), 1);
  EXPECT_EQ(fade.fades.size(), 1u);
  // The flag that held back the townsfolk's return is cleared again, so a later peace is a full
  // one.
  EXPECT_FALSE(ModeChanger::I(world)->SkipPeaceMode);
}

// Each row writes the saves, starts play and compares the world's mode, the timer, the stored
// values and the number of fades. Peace goes on from its stored second, while preparation and war
// both start preparation anew.
TEST_F(LoadGameTest, StartsFromTheSaves) {
  struct Case {
    const char* what;
    bool tutorialOn;
    int part1;
    int savedMode;     // -1: absent
    float savedTime;   // < 0: absent
    Modes mode;
    float timeAfterStart;
    bool fade;
  };
  const Case cases[] = {
      {"new player, tutorial off", false, 0, -1, -1, Modes::PIECE, 1, false},
      {"peace saved at 100 s", false, 0, 0, 100, Modes::PIECE, 101, false},
      {"saved preparation restarts at 0", false, 0, 1, 33, Modes::PREPARE, 1, true},
      {"saved war restarts as preparation", false, 0, 2, 55, Modes::PREPARE, 1, true},
      {"tutorial on but its first part done", true, 1, 0, 12, Modes::PIECE, 13, false},
  };
  for (const auto& c : cases) {
    // A world of its own for each row, since play starts once per world and the saves of one row
    // must not reach the next.
    flowtest::FlowWorld f;
    f.world.LoadScene("CoreFlowTest");
    auto data = core::GameData::Data(f.world);
    // Longer than the fixture's 10 s, so that a peace saved at 100 s is not over at once.
    data.ModeSettings.PeaceModeLengthSeconds = 240;
    core::GameData::Use(f.world, data);
    f.Add<flowtest::RecTutorial>("Tutorial")->active = c.tutorialOn;
    auto& prefs = f.world.Prefs();
    prefs.SetInt("TutorialPart1Complete0", c.part1);
    // A negative number in the table means that the key is not written at all, which is different
    // from a stored 0.
    if (c.savedMode >= 0) prefs.SetInt("SavedGameMode0", c.savedMode);
    if (c.savedTime >= 0) prefs.SetFloat("SavedGameTime0", c.savedTime);
    FadeOverlay overlay(f.world);
    // Registered before LoadGame(), so that a fade sent during the start is counted too.
    core::MessageBus::Of(f.world).RegisterHandler(overlay);

    SavesManager::I(f.world)->LoadGame(0);
    f.world.RunFrames(2);
    EXPECT_EQ(ModeChanger::I(f.world)->GetCurrentMode(), c.mode) << c.what;
    // The first second counts at once on top of the stored time: 100 becomes 101, while a
    // restarted preparation shows 1 and not 34.
    EXPECT_FLOAT_EQ(MainGameController::Of(f.world).TimePassed(), c.timeAfterStart) << c.what;
    EXPECT_FLOAT_EQ(prefs.GetFloat("SavedGameTime0"), c.timeAfterStart) << c.what;
    EXPECT_EQ(overlay.fades.size(), c.fade ? 1u : 0u) << c.what;
    // The start writes the mode it chose, so a saved war (2) is now stored as preparation (1).
    EXPECT_EQ(prefs.GetInt("SavedGameMode0"), int(c.mode)) << c.what;
  }
}

// A refused value means a new peace from 0, not a repaired one: mode -3 with 50 s ends at 1 s, not
// 51. The time is judged just where it is used, so NaN beside a saved preparation gives no
// warning.
TEST_F(LoadGameTest, ADamagedStoredModeOrTimeIsRefusedWithOneWarning) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    int savedMode;
    float savedTime;
    Modes mode;
    float timeAfterStart;
    bool warned;
  };
  const Case cases[] = {
      {"a mode above war", 7, 5, Modes::PIECE, 1, true},
      {"a negative mode", -3, 50, Modes::PIECE, 1, true},
      {"a huge mode", std::numeric_limits<int>::max(), 0, Modes::PIECE, 1, true},
      {"peace at no number of seconds", 0, nan, Modes::PIECE, 1, true},
      {"peace at minus a billion seconds", 0, -1e9f, Modes::PIECE, 1, true},
      {"peace at endless seconds", 0, inf, Modes::PIECE, 1, true},
      {"a sound peace", 0, 12, Modes::PIECE, 13, false},
      {"preparation does not read its time", 1, nan, Modes::PREPARE, 1, false},
      {"war restarts as preparation", 2, -4, Modes::PREPARE, 1, false},
  };
  for (const auto& c : cases) {
    flowtest::FlowWorld f;
    f.world.LoadScene("CoreFlowTest");
    auto data = core::GameData::Data(f.world);
    // Above the 12 s of the sound row, so that its peace is still running when it is checked.
    data.ModeSettings.PeaceModeLengthSeconds = 240;
    core::GameData::Use(f.world, data);
    f.Add<flowtest::RecTutorial>("Tutorial")->active = false;
    auto& prefs = f.world.Prefs();
    prefs.SetInt("SavedGameMode0", c.savedMode);
    prefs.SetFloat("SavedGameTime0", c.savedTime);

    SavesManager::I(f.world)->LoadGame(0);
    f.world.RunFrames(2);
    EXPECT_EQ(ModeChanger::I(f.world)->GetCurrentMode(), c.mode) << c.what;
    EXPECT_FLOAT_EQ(MainGameController::Of(f.world).TimePassed(), c.timeAfterStart) << c.what;
    // The damaged number has been replaced by the mode really started, so the next load finds a
    // valid one.
    EXPECT_EQ(prefs.GetInt("SavedGameMode0"), int(c.mode)) << c.what;
    const auto warnings = f.world.GetLog().LinesAt(engine::LogLevel::Warning);
    EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u) << c.what;
    // A failed EXPECT does not end the test, so the list must be known to hold an entry before its
    // first one is read.
    if (c.warned && !warnings.empty()) {
      EXPECT_NE(warnings[0].find("LoadGame: the stored"), std::string::npos) << warnings[0];
    }
    // Damage in the saves is a warning and play goes on; it must not be logged as an error.
    EXPECT_TRUE(f.Errors().empty()) << c.what;
  }
}

TEST_F(LoadGameTest, ASecondCallDoesNothing) {
  // The recorders must exist before Start(), or the calls of the start would find nobody to record
  // them.
  Add<flowtest::RecHeroes>("Heroes");
  Add<flowtest::RecArmySpawner>("ArmySpawner");
  Add<flowtest::RecNPCs>("NPCs");
  Start();
  // ElementsAre also fixes the order: health is reset before the heroes respawn, and the army is
  // spawned last.
  EXPECT_THAT(Take(), testing::ElementsAre("Heroes.ResetHeroesHP", "NPCs.SetPieceMode", "Hero.StopLookingForEnemies",
                                           "Heroes.RespawnHeroes", "Army.SpawnArmy"));
  world.RunSeconds(2);
  Start();
  EXPECT_TRUE(Take().empty());
  // The cycle's reactions are subscribed once: one switch per change.
  Cycle().NextMode();
  world.RunFrames(3);
  const auto calls = Take();
  // A second subscription made by the second Start() would show here as 2.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "NPCs.SetPrepareMode"), 1);
  EXPECT_EQ(fade.fades.size(), 1u);
}

TEST_F(LoadGameTest, DeleteSavesClearsEveryKeyFirst) {
  // A stored war would start preparation, so the peace below shows that the key was gone before
  // the mode was read.
  world.Prefs().SetInt("SavedGameMode0", 2);
  world.Prefs().SetString("SomebodyElsesKey", "x");
  // Read by LoadGame(), so it has to be set before Start().
  Saves().DeleteSaves = true;
  Start();
  EXPECT_EQ(WorldMode(), Modes::PIECE);
  EXPECT_FALSE(world.Prefs().HasKey("SomebodyElsesKey"));
}

// --- The preference saves ---

class SavesTest : public DayCycleTest {};

TEST_F(SavesTest, ArmyCountersStartNumbersAndTheMinusOneRule) {
  auto& prefs = world.Prefs();
  EXPECT_EQ(Saves().GetWallArchers(), 3);
  // The fallback -7 is returned for an absent key, which tells it from a stored 3.
  EXPECT_EQ(prefs.GetInt("WallArchers0", -7), 3) << "the start number is stored";
  EXPECT_EQ(Saves().GetCastleSoldiers(), 2);
  EXPECT_EQ(prefs.GetInt("CastleSoldiers0", -7), 2);
  EXPECT_EQ(Saves().GetWallKnights(), 0);
  EXPECT_FALSE(prefs.HasKey("WallKnights0")) << "other counters read 0 and stay absent";

  // For the two start counters -1 means the same as absent, so the start number comes back.
  prefs.SetInt("WallArchers0", -1);
  EXPECT_EQ(Saves().GetWallArchers(), 3);
  prefs.SetInt("WallArchers0", 0);
  EXPECT_EQ(Saves().GetWallArchers(), 0) << "a real 0 is kept";
  prefs.SetInt("GuardKnights0", -1);
  EXPECT_EQ(Saves().GetGuardKnights(), -1) << "the rule is only for the two start counters";

  prefs.DeleteKey("WallArchers0");
  Saves().SaveWallArchers(1);
  EXPECT_EQ(prefs.GetInt("WallArchers0"), 1) << "adding reads an absent key as 0, not 3";
  // The saving calls add to the stored number, and a negative amount takes away: 2 - 1 leaves 1.
  Saves().SaveRestKnights(2);
  Saves().SaveRestKnights(-1);
  EXPECT_EQ(prefs.GetInt("RestKnight0"), 1) << "the rest knights' key word is singular";
}

TEST_F(SavesTest, EveryCounterHasItsKey) {
  // Rows follow the numbers of UnitLocation and columns those of UnitType. Reordering either enum
  // would send a counter to another key and fail here.
  const char* words[5][3] = {{"WallSoldiers", "WallArchers", "WallKnights"},
                             {"CastleSoldiers", "CastleArchers", "CastleKnights"},
                             {"GuardSoldiers", "GuardArchers", "GuardKnights"},
                             {"PatrolSoldiers", "PatrolArchers", "PatrolKnights"},
                             {"RestSoldiers", "RestArchers", "RestKnight"}};
  for (int p = 0; p < 5; ++p)
    for (int t = 0; t < 3; ++t) {
      Saves().SaveArmyCounter(core::UnitLocation(p), core::UnitType(t), 4);
      // The keys are absent at first and adding starts from 0, so 4 is expected even for the wall
      // archers, who would otherwise start with 3.
      EXPECT_EQ(world.Prefs().GetInt(std::string(words[p][t]) + "0"), 4) << words[p][t];
    }
}

TEST_F(SavesTest, AfterABattleTheLiveArmyIsStored) {
  Saves().SaveArmyNumsAfterBattle();
  EXPECT_FALSE(world.Prefs().HasKey("PatrolArchers0")) << "nothing without a population controller";
  Add<flowtest::RecPopulation>("Population");
  Saves().SaveArmyNumsAfterBattle();
  // The fallback -1 tells a stored 0 from a key that was not written.
  EXPECT_EQ(world.Prefs().GetInt("WallSoldiers0", -1), 0);
  // The digits match row and column of the key table, 3 and 1 for patrol archers and 4 and 2 for
  // rest knights, so swapped counters would be noticed.
  EXPECT_EQ(world.Prefs().GetInt("PatrolArchers0"), 31);
  EXPECT_EQ(world.Prefs().GetInt("RestKnight0"), 42);
}

TEST_F(SavesTest, TutorialTestsAreTrueWhileTheTutorialIsOff) {
  auto& prefs = world.Prefs();
  tutorial->active = false;
  EXPECT_TRUE(Saves().IsTutorialCompleted());
  EXPECT_TRUE(Saves().IsTutorialPart2Completed());
  EXPECT_TRUE(Saves().IsTutorialPart3Completed());
  tutorial->active = true;
  EXPECT_FALSE(Saves().IsTutorialCompleted());
  // Parts 1 and 3 are completed and part 2 is left out, which shows that each has a flag of its
  // own and a later part does not imply an earlier one.
  Saves().TutorialMainCompleted();
  Saves().TutorialPart3Completed();
  EXPECT_TRUE(Saves().IsTutorialCompleted());
  EXPECT_FALSE(Saves().IsTutorialPart2Completed());
  EXPECT_TRUE(Saves().IsTutorialPart3Completed());
  EXPECT_EQ(prefs.GetInt("TutorialPart1Complete0"), 1);
  // The state code's seam reads the same test.
  EXPECT_TRUE(core::IsTutorialCompleted(world));
  // Changed behind the manager's back: both tests read the preferences at the time of the call.
  prefs.SetInt("TutorialPart1Complete0", 0);
  EXPECT_FALSE(core::IsTutorialCompleted(world));
}

TEST_F(SavesTest, WaveNumberAndUpgrades) {
  // With nothing stored the first wave is 1, whereas the completed upgrades below start at 0.
  EXPECT_EQ(Saves().GetWaveNumber(), 1);
  Saves().SaveWaveNumber(4);
  EXPECT_EQ(world.Prefs().GetInt("CurrentWaveNumber0"), 4);
  EXPECT_EQ(Saves().GetCompletedUpgradesQuantity(), 0);
  Saves().IncreaseCompletedUpgradesQuantity();
  Saves().IncreaseCompletedUpgradesQuantity();
  EXPECT_EQ(world.Prefs().GetInt("UpgradesCompletedQuantity0"), 2);
  // Nine upgrades for each entry of BuildingUpgrades, calculated from the data so that a new
  // building does not break the test.
  EXPECT_EQ(Saves().GetAvailableNumberOfUpgades(), int(core::GameData::Data(world).BuildingUpgrades.size()) * 9);
  // Changes the slot without loading a game, so the next save goes to slot 2.
  Saves().SetValues(2);
  Saves().SaveCurrentMode(1);
  EXPECT_EQ(world.Prefs().GetInt("SavedGameMode2"), 1) << "the slot number ends every key";
}

}  // namespace
