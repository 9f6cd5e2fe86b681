// The tutorial in the default town, headless on the fixed clock, as a new
// player meets it: the intro, the captain leading the hero from place to
// place, the texts and HUD flags of each step, the barracks purchase, the
// saved parts that a later start resumes from, and a finished tutorial that
// stays silent.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/play_session.h"
#include "army_fixtures.h"
#include "core/bus/message_bus.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "core/saves/game_starter.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "defence/army/army_messages.h"
#include "defence/heroes/captain_tutorial_ai.h"
#include "defence/heroes/new_captain_ai.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/world.h"
#include "hero/character_controller.h"
#include "progression/tutorial/tutorial_controller.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/barracks_window_context.h"
#include "screens/windows/modes_info_ui_context.h"
#include "temp_dir.h"
#include "war/waves/new_wave_spawner.h"

namespace {

using progression::TutorialController;
using progression::TutorialNews;
using What = TutorialNews::What;

// The order is that of the controller's HighlightedPoints, and StartGame checks each name against
// it. Place, HeroTo and the test tables address places by this index, so 0 is the sword, 4 the
// barracks and 6 the restore areas.
const char* const kPlaces[TutorialController::kPointCount] = {"Sword", "Gold1", "Gold2", "Gold3",
                                                              "Barracks", "Wall", "RestoreAreas"};

/// What one step did while it was the tutorial's current step.
struct StepTrace {
  // Stays -1 until the step reports Started. A step that starts twice overwrites it while its
  // lists keep growing, so each text is timed from the latest start before it.
  double startedAt = -1;
  std::vector<std::pair<double, std::string>> texts;  ///< Seconds after the step's start, text.
  std::vector<std::string> on, off;                   ///< Places switched on and off.
  std::vector<std::string> captain;                   ///< The captain's new targets.
  std::vector<std::pair<std::string, bool>> flags;    ///< HUD flags as they changed.
};

// Runs the game one frame at a time and writes down what the tutorial does. Subscriptions catch
// news, HUD flags and waves the moment they change; Poll compares places and captain after each
// frame. The tests then compare the trace of a step with what a player should have met.
class TutorialTown : public ::testing::Test {
 protected:
  /// A run of the game on the test's data folder (again on the same folder
  /// when called again); a returning player's folder has the tutorial done.
  /// prepare runs once the game scene is made, before its first frame.
  void StartGame(const std::function<void(engine::World&)>& prepare = {}) {
    // The subscriptions go before the session, so none outlives the world it was taken from, and
    // the old session is gone before a new one opens the same folder.
    subs.clear();
    session.reset();
    // Poll returns at once while this is null, so it cannot read a controller of the world just
    // destroyed.
    tutorial = nullptr;
    trace.clear();
    waves.clear();
    captainTarget.clear();
    // With nothing remembered as shown, the first Poll counts every place that is active at load
    // as switched on, under the step current at that moment.
    for (bool& on : shown) on = false;
    news.clear();
    app::SessionOptions options;
    options.world = testing_support::TestOptions(*folder, true);
    options.clock = app::DeviceClock::Own;
    options.onWorld = [this](engine::World& w) {
      // Written before the town is loaded, so the game already finds the tutorial done when it
      // first looks.
      if (returning) core::SavesManager::StoreTutorialCompleted(w.Prefs());
      // Wall time follows the game clock from a fixed morning: at clock time 2.5 it reads kMorning
      // plus 2.5 times kTicksPerSecond. Anything that depends on the time of day therefore comes
      // out the same in every run.
      w.Wall().Inject([&w] {
        return armytest::kMorning + static_cast<engine::WallTicks>(w.Clock().time * engine::kTicksPerSecond);
      });
    };
    options.bus.emplace();
    options.bus->log.folder = folder->Path();
    options.bus->log.waitPeriod = std::chrono::hours(1);
    session = std::make_unique<app::PlaySession>(options);
    world = &session->World();
    app::LoadTown(*world, prepare);
    tutorial = TutorialController::I(*world);
    // The checks from here on stop at the first missing piece, because the helpers and tests use
    // these pointers without testing them again.
    ASSERT_NE(tutorial, nullptr);
    ASSERT_EQ(tutorial->HighlightedPoints.size(), std::size_t(TutorialController::kPointCount));
    for (int i = 0; i < TutorialController::kPointCount; ++i) {
      ASSERT_NE(Place(i), nullptr) << i;
      ASSERT_EQ(Place(i)->Name(), kPlaces[i]);
    }
    ASSERT_NE(tutorial->_barracksPlus.Get(), nullptr);
    hud = screens::MainUIContext::I(*world);
    ASSERT_NE(hud, nullptr);
    hero = hero::CharacterController::Ref(*world);
    ASSERT_NE(hero, nullptr);
    spawner = world->Instance<war::NewWaveSpawner>();
    ASSERT_NE(spawner, nullptr);
    subs.push_back(tutorial->news.Subscribe([this](const TutorialNews& n) {
      news.push_back(n);
      // Filed under the step named in the news, not under the current one, since news that a step
      // was cut short concerns a step that is being left.
      auto& t = trace[n.step];
      if (n.what == What::Started) t.startedAt = Now();
      if (n.what == What::Text) t.texts.emplace_back(Now() - t.startedAt, n.text);
    }));
    // A flag carries no step of its own, so it is filed under the step that is current when it
    // changes. Only the pointer to the name is captured, which is enough because the callers pass
    // string literals.
    auto flag = [this](engine::Bound<bool>& b, const char* name) {
      subs.push_back(b.Subscribe([this, name](const bool& on) { trace[tutorial->CurrentStep()].flags.emplace_back(name, on); }));
    };
    flag(hud->IsRunButtonHighlight, "IsRunButtonHighlight");
    flag(hud->IsTutorialArrowMode, "IsTutorialArrowMode");
    flag(hud->IsArmyManagmentButton, "IsArmyManagmentButton");
    flag(hud->IsTutorialArrowArmy, "IsTutorialArrowArmy");
    // Subscribed before play is pressed, so the wave called while the game loads is recorded too.
    subs.push_back(spawner->waveCalled.Subscribe([this](const war::Wave& w) { waves.push_back(w); }));
    // Takes the starting state of the places and the captain, so that the first frame of play
    // reports only what it changed.
    Poll();
  }

  /// Presses play: the start of play as the start screen does it.
  void Play() {
    core::SavesManager::I(*world)->LoadGame(0);
    // One frame for the load to take effect; the tests read the mode, the waves and the step
    // straight after Play.
    Step();
  }
  /// Waits for the preparation intro and presses its close button.
  void SkipIntro() {
    auto* starter = core::GameStarter::I(*world);
    ASSERT_NE(starter, nullptr);
    ASSERT_TRUE(RunUntil([&] { return starter->IntroRunning(); }, 5)) << "the intro plays";
    starter->SkipCutScene();
    // The frame after the skip is the one in which a new game moves on to step 2, so callers can
    // check the step at once.
    Step();
  }
  /// A new game pressed into play, past the intro and into the sword step.
  void NewGameAtTheSword() {
    Play();
    SkipIntro();
    // The sword's place lights up about one second after step 2 starts, so three seconds leave
    // room without hiding a step that hangs.
    ASSERT_TRUE(RunUntil([&] { return Place(0)->ActiveSelf(); }, 3));
  }

  double Now() const { return world->Clock().time; }
  void Step() {
    // Tests advance the world through here and not directly: a frame without Poll would have its
    // changes noticed later and perhaps credited to the wrong step.
    world->Step();
    Poll();
  }
  void Run(double seconds) {
    // Runs whole frames until the time is reached, so it can end a fraction of a frame late.
    // Checks on timing therefore keep a margin on both sides of the expected moment.
    const double end = Now() + seconds;
    while (Now() < end) Step();
  }
  bool RunUntil(const std::function<bool()>& test, double seconds) {
    const double end = Now() + seconds;
    // The condition is tested before the first frame and again after each one, so one that already
    // holds costs no time, and one met on the last frame still counts.
    while (!test()) {
      if (Now() >= end) return false;
      Step();
    }
    return true;
  }

  // An index out of range throws instead of reading past the list. The pointer can be null, which
  // StartGame rules out at the start and Poll tests for on every frame.
  engine::GameObject* Place(int i) { return tutorial->HighlightedPoints.at(std::size_t(i)).Get(); }
  /// The hero set down on a place, and a few frames for its zone to see him.
  void HeroTo(int place) {
    // The hero is placed there and does not walk, so going from the first gold place to the third
    // does not take him through the second.
    hero->transform().SetPosition(Place(place)->transform.Position());
    for (int i = 0; i < 3; ++i) Step();
  }
  /// Walks to the sword the tutorial lays out and wears it from the HUD.
  void TakeTheSword() {
    HeroTo(0);
    ASSERT_TRUE(hud->IsEquipButton.Get()) << "the sword is in reach and nothing is worn";
    // Wearing the sword, not reaching it, is what leads from step 2 to step 3.
    hud->EquipItemCommand();
    for (int i = 0; i < 3; ++i) Step();
  }
  /// The hero taken far from every place.
  void HeroAway() {
    // A zone reacts to the hero coming in, so he has to be out of it before a second visit can
    // count.
    hero->transform().SetPosition(engine::Vec3(6, 0, 38));
    for (int i = 0; i < 3; ++i) Step();
  }
  /// In at the barracks door (the barracks place), an archer for the wall
  /// tapped in its window, and its close button.
  void BuyArcher() {
    // The coins are added first, so that the purchase does not depend on what the hero has
    // collected in the test so far.
    core::PlayerStateController::I(*world).AddCoins(100, true);
    auto* barracks = screens::BarracksWindowContext::I(*world);
    ASSERT_NE(barracks, nullptr);
    // He may still be standing in the barracks from an earlier visit; leaving first makes the next
    // move a fresh entry that opens the window.
    HeroAway();
    HeroTo(4);
    ASSERT_TRUE(barracks->IsEnabled.Get()) << "the barracks window opens as the hero walks in";
    // Goes through the whole purchase, closing included, which is why the window must be shut two
    // lines below. In the barracks step it is that close which starts step 7.
    const auto bought = barracks->TapPurchase(core::UnitType::Archer, core::UnitLocation::Wall, 1);
    ASSERT_EQ(bought.bought, 1) << bought.refusal;
    ASSERT_FALSE(barracks->IsEnabled.Get()) << "closed with its button";
    Step();
  }
  /// Straight through the places, without waiting for the texts, until that step runs.
  void AdvanceTo(int step) {
    // Indexed by the step to be started: step 4 reads entry 4, which is place 1, the first gold.
    // Steps 3 and 7 are started by the sword and by a purchase, so their entries are not read, and
    // the -1 marks the one without a zone.
    const int placeOf[] = {0, 0, 0, 0, 1, 2, 3, -1, 5};  // the zone that starts each step, by step
    // Does nothing if the tutorial is already at that step or past it, so a test can call this
    // again with a higher step and carry on from where it stands.
    while (tutorial->CurrentStep() < step) {
      const int next = tutorial->CurrentStep() + 1;
      // Step 8 is the last one the player starts here by himself; step 9 follows from step 8 as
      // time passes.
      ASSERT_LE(next, 8);
      if (next == 7) BuyArcher();
      else if (next == 3) TakeTheSword();
      else HeroTo(placeOf[next]);
      // Each action must lead exactly one step on. Without this check an action that leads nowhere
      // would keep the loop going for ever.
      ASSERT_EQ(tutorial->CurrentStep(), next) << "the way to step " << step;
      HeroAway();
    }
  }
  // Counts over the news since the last StartGame, so a step started, cut and started again gives
  // 2 for Started and 1 for CutShort.
  int Count(int step, What what) const {
    int n = 0;
    for (const auto& e : news)
      if (e.step == step && e.what == what) ++n;
    return n;
  }
  std::string CaptainTarget() {
    auto* captain = defence::CaptainTutorialAI::I(*world);
    auto* target = captain ? captain->CurTargetPoint() : nullptr;
    // No captain and a captain without a target both give the empty string, which Poll does not
    // record as a target.
    return target ? target->Name() : "";
  }
  /// The places' and the captain's changes, credited to the current step.
  void Poll() {
    if (!tutorial) return;
    // The step is read after the frame has run, so what a new step does in its first frame is
    // credited to it and not to the step before. That is why the sword going off is expected under
    // step 3.
    auto& t = trace[tutorial->CurrentStep()];
    for (int i = 0; i < TutorialController::kPointCount; ++i) {
      const bool on = Place(i) && Place(i)->ActiveSelf();
      // Only a change against the last poll is recorded; a place switched on and off again within
      // one frame leaves no trace.
      if (on != shown[i]) (on ? t.on : t.off).push_back(kPlaces[i]);
      shown[i] = on;
    }
    const std::string target = CaptainTarget();
    if (target != captainTarget && !target.empty()) t.captain.push_back(target);
    // The empty target is remembered as well, so a captain who loses his target and is then sent
    // to the same point counts as sent again.
    captainTarget = target;
  }

  /// A new data folder for the next StartGame.
  void FreshFolder() {
    subs.clear();
    session.reset();
    tutorial = nullptr;
    // The session was closed above, so nothing has the old folder open when it is replaced. The
    // saves go with it, and the next StartGame begins without any.
    folder = std::make_unique<testing_support::TempDir>();
  }

  // Members are destroyed in reverse order, so the subscriptions at the bottom go first, then the
  // session, and the folder last. Keep that order when adding members that refer to the world.
  std::unique_ptr<testing_support::TempDir> folder = std::make_unique<testing_support::TempDir>();
  bool returning = false;  ///< The next StartGame plays as a player who did the tutorial.
  std::unique_ptr<app::PlaySession> session;
  // This and the next four pointers lead into the running session and own nothing. StartGame
  // fetches them anew, so a pointer taken in a test does not survive a second StartGame.
  engine::World* world = nullptr;
  TutorialController* tutorial = nullptr;
  screens::MainUIContext* hud = nullptr;
  hero::CharacterController* hero = nullptr;
  war::NewWaveSpawner* spawner = nullptr;
  std::vector<TutorialNews> news;
  std::map<int, StepTrace> trace;
  std::vector<war::Wave> waves;
  bool shown[TutorialController::kPointCount] = {};
  std::string captainTarget;
  std::vector<engine::Subscription> subs;
};

// --- The start of a new game ---

TEST_F(TutorialTown, ANewGameStartsInPreparationAndAfterTheIntroAsksForTheSwordWithTheTutorialWave) {
  // A saved wave of 12 is put in on purpose: a new player without one could get wave 0 simply as
  // the default, and the check below would prove nothing.
  StartGame([](engine::World& w) { w.Prefs().SetInt("CurrentWaveNumber0", 12); });
  Play();
  EXPECT_EQ(core::MainGameController::Of(*world).GameMode.Get(), core::GameMode::Preparation);
  EXPECT_FALSE(hud->IsArmyManagmentButton.Get());
  EXPECT_FALSE(hud->IsInventoryButton.Get());
  ASSERT_EQ(waves.size(), 1u);
  EXPECT_EQ(waves[0].number, 0) << "the tutorial's wave, whatever the saved number";
  // The counts not named keep their defaults, so this also checks that no other kind of enemy was
  // added to the three goblins.
  EXPECT_EQ(waves[0].counts, (war::WaveCounts{.goblins = 3}));

  EXPECT_EQ(tutorial->CurrentStep(), 0) << "nothing before the intro ends";
  SkipIntro();
  EXPECT_EQ(tutorial->CurrentStep(), 2);
  EXPECT_FALSE(tutorial->_barracksPlus->ActiveSelf()) << "hidden at once";
  // The two runs close in on a delay of one second: at 0.9 nothing may show yet, at 1.1 the place
  // and the text must both be there.
  Run(0.9);
  EXPECT_FALSE(Place(0)->ActiveSelf());
  EXPECT_FALSE(hud->IsTutorialNotification.Get());
  Run(0.2);
  EXPECT_TRUE(Place(0)->ActiveSelf());
  EXPECT_TRUE(hud->IsTutorialNotification.Get());
  EXPECT_EQ(hud->TutorialNotificationText.Get(), "Quick, grab a sword!");
  Run(10);
  EXPECT_TRUE(hud->IsTutorialNotification.Get()) << "the sword's text stays until the next step";
  EXPECT_EQ(Count(2, What::Done), 1);
  // Starts at 1 because the sword's own place stays lit until the sword is worn.
  for (int i = 1; i < TutorialController::kPointCount; ++i) EXPECT_FALSE(Place(i)->ActiveSelf()) << kPlaces[i];
}

TEST_F(TutorialTown, TheIntroWaitedOutStartsTheSwordStepToo) {
  StartGame();
  Play();
  auto* starter = core::GameStarter::I(*world);
  ASSERT_TRUE(RunUntil([&] { return starter->IntroRunning(); }, 5));
  // Nothing is skipped here, so the limit has to cover the whole length of the intro.
  ASSERT_TRUE(RunUntil([&] { return tutorial->CurrentStep() == 2; }, 20));
  EXPECT_FALSE(starter->IntroRunning());
  Run(1.1);
  EXPECT_EQ(hud->TutorialNotificationText.Get(), "Quick, grab a sword!");
  EXPECT_EQ(Count(2, What::Started), 1);
}

TEST_F(TutorialTown, AReturningPlayerPlaysTheSavedWave) {
  returning = true;
  StartGame([](engine::World& w) {
    w.Prefs().SetInt("CurrentWaveNumber0", 12);
    // The mode is needed besides the wave: without a saved preparation a returning player might
    // start elsewhere and call no wave.
    w.Prefs().SetInt("SavedGameMode0", 1);  // a game saved in preparation
  });
  Play();
  ASSERT_EQ(waves.size(), 1u);
  EXPECT_EQ(waves[0].number, 12);
}

// --- The walk through the places ---

TEST_F(TutorialTown, TheHeroWalkedThroughThePlacesMeetsEveryStepInOrder) {
  StartGame();
  NewGameAtTheSword();
  auto* captain = defence::CaptainTutorialAI::I(*world);
  ASSERT_NE(captain, nullptr);
  // Both behaviours sit on the same captain, and one is enabled while the other is not. The
  // tutorial's one leads until the hand-over near the end of this test.
  auto* regular = captain->GetComponent<defence::NewCaptainAI>();
  ASSERT_NE(regular, nullptr);
  EXPECT_FALSE(regular->Enabled());
  auto* modesInfo = screens::ModesInfoUIContext::I(*world);
  ASSERT_NE(modesInfo, nullptr);

  struct Case {
    int step;
    std::function<void()> start;  ///< What the player does; none when the step before leads on.
    // Long enough to take in the last thing the step is checked for, such as 1.2 for a text at one
    // second. Together the dwells come to 52.5 seconds and must fit into the preparation, so
    // lengthening one can break the later steps.
    double dwell;                 ///< Seconds to watch it before the next.
    std::vector<std::pair<double, std::string>> texts;
    std::vector<std::string> on, off, captain;
    std::vector<std::pair<std::string, bool>> flags;
  };
  // Each row relies on the row before it, since every step continues from the state the last one
  // left. An empty list is a check too: that step must not switch a place, send the captain or
  // touch a watched flag.
  const std::vector<Case> cases = {
      {3, [&] { TakeTheSword(); }, 3.2, {{1, "You have to collect some gold! Follow me!"}}, {"Gold1"}, {"Sword"}, {"Point2"},
       {{"IsRunButtonHighlight", true}}},
      {4, [&] { HeroTo(1); }, 1.2, {{1, "Nice! There's 2 more! "}}, {"Gold2"}, {"Gold1"}, {"Point3"}, {}},
      {5, [&] { HeroTo(2); }, 1.2, {{1, "Good! 1 more place! "}}, {"Gold3"}, {"Gold2"}, {"Point4"}, {}},
      {6, [&] { HeroTo(3); }, 1.2, {{1, "Now let's go to Barracks! And recruit more Archers! "}}, {"Barracks"}, {"Gold3"},
       {"Point5"}, {}},
      {7, [&] { BuyArcher(); }, 3.2, {{1, "Ready? Now hurry on the Wall! "}}, {"Wall"}, {"Barracks"}, {"Point6"}, {}},
      {8, [&] { HeroTo(5); }, 12.1,
       {{1, "Looks like enemy is still preparing!"}, {6, "Here's how much time you have left until the attack. "}},
       {}, {"Wall"}, {}, {{"IsTutorialArrowMode", true}, {"IsTutorialArrowMode", false}}},
      {9, {}, 15.2,
       {{2, "And last thing.. "},
        {6, "See that blue areas inside the castle?"},
        {11, "You can restore your Energy and Health there. Come see!"}},
       {"RestoreAreas"}, {}, {"Point7"}, {}},
      {10, [&] { HeroTo(6); }, 15.2,
       {{1, "Great! See you in Battle!"},
        {6, "You still have some time. Explore and prepare!"},
        {11, "And don't forget to collect gold. From time to time."}},
       {}, {"RestoreAreas"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    if (c.start) c.start();
    ASSERT_EQ(tutorial->CurrentStep(), c.step);
    // The hero leaves the zone he has just used, so the rest of the step is watched with him out
    // of every place. Step 9 has no action, and he is already away.
    if (c.start) HeroAway();
    if (c.step == 8) {
      // The player follows the arrow and opens the mode information.
      modesInfo->OpenWindowCommand();
      Step();
      ASSERT_TRUE(modesInfo->IsEnabled.Get());
    }
    Run(c.dwell);
    // If the preparation ran out during the dwell, step 11 would cut in and the differences below
    // would point at the wrong cause.
    ASSERT_EQ(core::MainGameController::Of(*world).GameMode.Get(), core::GameMode::Preparation) << "still preparing";
    // Read by the row's number and not by the current step, because the dwell of step 8 runs just
    // past its end and step 9 is then already current.
    const StepTrace& t = trace[c.step];
    ASSERT_EQ(t.texts.size(), c.texts.size());
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_EQ(t.texts[i].second, c.texts[i].second);
      // A text can only appear on a frame, so the exact second is not to be expected and the
      // tolerance covers the difference.
      EXPECT_NEAR(t.texts[i].first, c.texts[i].first, 0.05) << c.texts[i].second;
    }
    EXPECT_EQ(t.on, c.on);
    EXPECT_EQ(t.off, c.off);
    EXPECT_EQ(t.captain, c.captain);
    EXPECT_EQ(t.flags, c.flags);
    EXPECT_EQ(Count(c.step, What::Started), 1);
    if (c.step == 6) {
      EXPECT_TRUE(tutorial->_barracksPlus->ActiveSelf()) << "the barracks plus shows the way";
      EXPECT_FALSE(tutorial->BarrackTutorialCompleted());
    }
    if (c.step == 7) {
      EXPECT_TRUE(tutorial->BarrackTutorialCompleted());
    }
    if (c.step == 9) {
      EXPECT_FALSE(modesInfo->IsEnabled.Get()) << "the mode information closed for the restore areas";
      EXPECT_TRUE(hud->IsEnabled.Get());
    }
  }
  EXPECT_EQ(Count(8, What::Done), 1) << "step 8 ran to its end and led into step 9";
  EXPECT_EQ(Count(9, What::Done), 1);
  EXPECT_EQ(Count(10, What::Done), 1);
  EXPECT_FALSE(hud->IsTutorialNotification.Get()) << "the last step ends hidden";
  EXPECT_TRUE(regular->Enabled()) << "the captain is a regular defender after the restore areas";
  EXPECT_FALSE(captain->Enabled());
  for (int i = 0; i < TutorialController::kPointCount; ++i) EXPECT_FALSE(Place(i)->ActiveSelf()) << kPlaces[i];

  // The war: every place and the arrow off, then the battle call's texts.
  core::MainGameController::Of(*world).SetWar();
  ASSERT_TRUE(RunUntil([&] { return tutorial->CurrentStep() == 11; }, 2));
  Run(19.2);
  const StepTrace& war = trace[11];
  ASSERT_EQ(war.texts.size(), 2u);
  EXPECT_EQ(war.texts[0].second, "Here it comes!");
  EXPECT_NEAR(war.texts[0].first, 10, 0.05);
  EXPECT_EQ(war.texts[1].second, "Careful! You and Princess can't die!");
  EXPECT_NEAR(war.texts[1].first, 15, 0.05);
  EXPECT_EQ(Count(11, What::Done), 1);
}

TEST_F(TutorialTown, AZoneOutOfOrderOrEnteredAgainDoesNothing) {
  StartGame();
  NewGameAtTheSword();
  TakeTheSword();
  HeroAway();
  ASSERT_EQ(tutorial->CurrentStep(), 3);
  // Step 3's text has to be on screen before the cases begin, otherwise the checks that it was not
  // hidden would have nothing to look at.
  Run(1.2);

  struct Case {
    const char* name;
    int place;
    bool forceShown;  ///< The place switched on by hand, so only the zone's own test stands.
  } cases[] = {
      {"a hidden place", 2, false},
      {"the second gold place before the first", 2, true},
      {"the wall before the barracks", 5, true},
      {"the restore areas first", 6, true},
      {"the sword again", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Any start, text or cut adds an entry, so an equal count rules out all of them at once. Step
    // 3 must still be running throughout, because its own end would change the news as well.
    const std::size_t before = news.size();
    const std::string text = hud->TutorialNotificationText.Get();
    if (c.forceShown) Place(c.place)->SetActive(true);
    HeroTo(c.place);
    HeroAway();
    // Switched back off so that the next case again finds only its own place lit.
    if (c.forceShown) Place(c.place)->SetActive(false);
    EXPECT_EQ(tutorial->CurrentStep(), 3);
    EXPECT_EQ(news.size(), before) << "no step started or cut";
    EXPECT_TRUE(hud->IsTutorialNotification.Get()) << "the text of step 3 was not hidden";
    EXPECT_EQ(hud->TutorialNotificationText.Get(), text);
  }

  // The first gold place twice: one step 4, left to run.
  HeroTo(1);
  HeroAway();
  ASSERT_EQ(tutorial->CurrentStep(), 4);
  Run(0.5);
  // Step 4 switched this place off when it started, so it is lit again by hand; otherwise the
  // second entry would be refused merely because the place is hidden.
  Place(1)->SetActive(true);
  HeroTo(1);
  HeroAway();
  Run(1);
  EXPECT_EQ(tutorial->CurrentStep(), 4);
  EXPECT_EQ(Count(4, What::Started), 1);
  EXPECT_EQ(Count(4, What::CutShort), 0);
  EXPECT_EQ(trace[4].texts.size(), 1u);
  EXPECT_EQ(Count(3, What::CutShort), 1) << "step 3 was cut by step 4 only";
}

// --- The barracks ---

TEST_F(TutorialTown, AUnitBoughtInTheBarracksStepLeadsToTheWallAndOnlyThen) {
  StartGame();
  NewGameAtTheSword();
  AdvanceTo(3);
  BuyArcher();
  EXPECT_EQ(tutorial->CurrentStep(), 3) << "a unit bought before the barracks step leads nowhere";
  // True does not mean that the barracks step has been played. The answer is false only from the
  // start of step 6 until the barracks part ends, and true before that and after it.
  EXPECT_TRUE(tutorial->BarrackTutorialCompleted());

  AdvanceTo(5);
  EXPECT_TRUE(tutorial->BarrackTutorialCompleted());
  AdvanceTo(6);
  EXPECT_FALSE(tutorial->BarrackTutorialCompleted()) << "between the barracks step and the wall step";
  // Time alone must not complete the part.
  Run(2);
  EXPECT_FALSE(tutorial->BarrackTutorialCompleted());
  BuyArcher();
  EXPECT_EQ(tutorial->CurrentStep(), 7);
  EXPECT_TRUE(tutorial->BarrackTutorialCompleted());
  EXPECT_FALSE(Place(4)->ActiveSelf());
  EXPECT_TRUE(Place(5)->ActiveSelf());
  Run(1.1);
  BuyArcher();
  // With the 1.1 seconds before it, this carries step 7 past its own end, so that both a second
  // start and a missing Done would show.
  Run(4);
  EXPECT_EQ(Count(7, What::Started), 1) << "a second unit does not start the wall step again";
  EXPECT_EQ(Count(7, What::Done), 1);
}

TEST_F(TutorialTown, TheBarracksWindowsArrowsLeadToAnArcherForTheWallAndOnlyItsCloseButtonLeadsOn) {
  StartGame();
  NewGameAtTheSword();
  AdvanceTo(6);
  Run(1.2);
  auto* barracks = screens::BarracksWindowContext::I(*world);
  ASSERT_NE(barracks, nullptr);
  HeroTo(4);
  ASSERT_TRUE(barracks->IsEnabled.Get());
  EXPECT_FALSE(barracks->IsCloseButton.Get()) << "no way out but through a purchase";
  barracks->CloseWindowCommand();
  EXPECT_TRUE(barracks->IsEnabled.Get()) << "a hidden close button cannot be pressed";

  using core::UnitLocation;
  using core::UnitType;
  // The taps build on each other, as each works on the window the last one left. In every row
  // exactly one arrow shows: a wrong choice keeps it where it was, the right one moves it on, and
  // the close button comes only with the close arrow.
  struct Tap {
    const char* name;
    std::function<void()> tap;
    bool archer, post, buy, close;  ///< The arrows shown after it.
  };
  const Tap taps[] = {
      {"the opening", [] {}, true, false, false, false},
      {"a swordsman", [&] { barracks->OnUnitSelected(UnitType::Swordsmen); }, true, false, false, false},
      {"the archer", [&] { barracks->OnUnitSelected(UnitType::Archer); }, false, true, false, false},
      {"the castle", [&] { barracks->OnLocationSelected(UnitLocation::Castle); }, false, true, false, false},
      {"the wall", [&] { barracks->OnLocationSelected(UnitLocation::Wall); }, false, false, true, false},
      {"buy", [&] { barracks->BuyCommand(); }, false, false, false, true},
  };
  for (const Tap& t : taps) {
    SCOPED_TRACE(t.name);
    t.tap();
    EXPECT_EQ(barracks->IsTutorialArrowArcher.Get(), t.archer);
    EXPECT_EQ(barracks->IsTutorialArrowLocation.Get(), t.post);
    EXPECT_EQ(barracks->IsTutorialArrowBuyButton.Get(), t.buy);
    EXPECT_EQ(barracks->IsTutorialArrowClose.Get(), t.close);
    EXPECT_EQ(barracks->IsCloseButton.Get(), t.close);
  }
  // Exactly one unit is in the making, so the refused close and the wrong choices before it bought
  // nothing.
  ASSERT_EQ(barracks->UnitProgressList.Size(), 1u);
  Run(1);
  EXPECT_EQ(tutorial->CurrentStep(), 6) << "the purchase alone leads nowhere";

  // Walking out closes it without the button: still the barracks step, and
  // the next opening shows the way again.
  HeroAway();
  Run(0.5);
  EXPECT_EQ(tutorial->CurrentStep(), 6);
  EXPECT_FALSE(tutorial->BarrackTutorialCompleted());
  HeroTo(4);
  EXPECT_TRUE(barracks->IsTutorialArrowArcher.Get());
  EXPECT_FALSE(barracks->IsCloseButton.Get());
  barracks->OnUnitSelected(UnitType::Archer);
  barracks->OnLocationSelected(UnitLocation::Wall);
  barracks->BuyCommand();
  barracks->CloseWindowCommand();
  EXPECT_EQ(tutorial->CurrentStep(), 7) << "the close button starts the wall step";
  EXPECT_TRUE(tutorial->BarrackTutorialCompleted());
  EXPECT_FALSE(barracks->IsTutorialArrowClose.Get());
  EXPECT_FALSE(barracks->IsEnabled.Get());

  // Past the barracks part: the next opening has its close button and no arrows.
  HeroAway();
  Run(0.5);
  HeroTo(4);
  EXPECT_TRUE(barracks->IsEnabled.Get());
  EXPECT_TRUE(barracks->IsCloseButton.Get());
  EXPECT_FALSE(barracks->IsTutorialArrowArcher.Get());
  barracks->CloseWindowCommand();
  // Longer than a step start would need to show itself, so a wall step begun by this later close
  // would be counted.
  Run(4.5);
  EXPECT_EQ(Count(7, What::Started), 1) << "a later close does not start the wall step again";
}

TEST_F(TutorialTown, TheWallReachedBeforeTheBarracksStepEndsCutsItBeforeTheCaptainLeaves) {
  StartGame();
  NewGameAtTheSword();
  AdvanceTo(6);
  Run(1.2);
  BuyArcher();
  ASSERT_EQ(tutorial->CurrentStep(), 7);
  Run(1.5);  // its text shows; the captain goes at 3 s
  HeroTo(5);
  HeroAway();
  EXPECT_EQ(tutorial->CurrentStep(), 8);
  EXPECT_EQ(Count(7, What::CutShort), 1);
  // Brings step 7's clock to about 4.5 seconds, well past the three at which the captain would
  // have left had the step not been cut.
  Run(3);
  EXPECT_EQ(CaptainTarget(), "Point5") << "the captain stays at the barracks";
  EXPECT_TRUE(trace[7].captain.empty());
}

// --- The step routine ---

TEST_F(TutorialTown, AWarThatBeginsDuringTheBarracksStepEndsItAndItsWindowIsPlainAgain) {
  StartGame();
  NewGameAtTheSword();
  AdvanceTo(6);
  Run(1.2);
  ASSERT_FALSE(tutorial->BarrackTutorialCompleted());
  auto& cycle = core::MainGameController::Of(*world);
  ASSERT_TRUE(RunUntil([&] { return cycle.GameMode.Get() == core::GameMode::War; }, 70)) << "the preparation runs out";
  // The mode changes first and the tutorial answers on the next frame, so the step is read only
  // after one more.
  Step();
  EXPECT_EQ(tutorial->CurrentStep(), 11);
  auto* captain = defence::CaptainTutorialAI::I(*world);
  ASSERT_TRUE(captain && !captain->Enabled()) << "handed over to his regular self";
  EXPECT_TRUE(tutorial->BarrackTutorialCompleted());
  // Kept to be compared at the end. It may be empty, which is fine, since the point is that it
  // does not change.
  const std::string target = CaptainTarget();

  // Mode 0 is peace. The world leaves the war, so the barracks can be visited again outside the
  // tutorial's barracks part.
  core::ModeChanger::I(*world)->SetMode(0);
  Step();
  auto* barracks = screens::BarracksWindowContext::I(*world);
  ASSERT_NE(barracks, nullptr);
  HeroAway();
  HeroTo(4);
  ASSERT_TRUE(barracks->IsEnabled.Get());
  EXPECT_TRUE(barracks->IsCloseButton.Get());
  EXPECT_FALSE(barracks->IsTutorialArrowArcher.Get());
  barracks->CloseWindowCommand();
  EXPECT_FALSE(barracks->IsEnabled.Get());
  Run(4.5);
  EXPECT_EQ(Count(7, What::Started), 0) << "the wall step is not started by a plain close";

  // The captain fights as a regular defender now: a tutorial step sends him nowhere.
  tutorial->TutorialStep(7);
  Run(4.5);
  EXPECT_EQ(CaptainTarget(), target);
}

TEST_F(TutorialTown, OneStepRoutineRunsAndANewStepCutsTheOldOne) {
  StartGame();
  Play();
  SkipIntro();
  ASSERT_EQ(tutorial->CurrentStep(), 2);
  Run(0.5);
  tutorial->TutorialStep2();  // a second start of preparation in the middle of it
  Run(2);
  // The second call came half a second into the step and was ignored. Had it restarted the step
  // there would be two starts, and a cut or a second text.
  EXPECT_EQ(Count(2, What::Started), 1);
  EXPECT_EQ(Count(2, What::CutShort), 0);
  EXPECT_EQ(trace[2].texts.size(), 1u) << "one sword text";

  // Ended, it starts again (the intro of a replayed preparation).
  tutorial->TutorialStep2();
  Run(1.1);
  EXPECT_EQ(Count(2, What::Started), 2);
  // The step ends about a second after it starts, so after 1.1 seconds the second run has already
  // finished.
  EXPECT_EQ(Count(2, What::Done), 2);

  // Step 3 cut by step 4 before its captain call, its highlight and its hide.
  tutorial->TutorialStep3();
  EXPECT_FALSE(hud->IsTutorialNotification.Get()) << "the sword's text goes at once";
  // Stops between two actions of step 3: its text came at one second, while the captain call and
  // the highlight are still ahead.
  Run(1.5);
  ASSERT_EQ(hud->TutorialNotificationText.Get(), "You have to collect some gold! Follow me!");
  tutorial->TutorialStep4();
  EXPECT_FALSE(hud->IsTutorialNotification.Get()) << "the cut step's text goes at once";
  EXPECT_EQ(Count(3, What::CutShort), 1);
  // Step 3 would be 4.8 seconds old by now, so any action left over from it would have struck step
  // 4's text or lit the run button.
  Run(3.3);  // past the moment step 3 would have hidden its text
  EXPECT_TRUE(hud->IsTutorialNotification.Get());
  EXPECT_EQ(hud->TutorialNotificationText.Get(), "Nice! There's 2 more! ");
  EXPECT_FALSE(hud->IsRunButtonHighlight.Get()) << "the cut step's later actions never happen";
  EXPECT_EQ(Count(3, What::Done), 0);
  EXPECT_TRUE(Place(1)->ActiveSelf() == false && Place(2)->ActiveSelf());
}

// --- The tutorial's first part done, and a later start ---

TEST_F(TutorialTown, AfterTheFirstWarARestartResumesAtTheArmyStepByTheSavedMode) {
  struct Case {
    const char* name;
    int savedMode;
    core::GameMode startsIn;
  } cases[] = {
      {"saved in peace", 0, core::GameMode::Peace},
      {"saved in preparation", 1, core::GameMode::Preparation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolder();
    returning = false;
    // The first of two runs on the same folder. It only plays far enough to have a game to save;
    // part 1 and the mode are then saved directly, without fighting the war.
    StartGame();
    NewGameAtTheSword();
    core::SavesManager::I(*world)->TutorialMainCompleted();
    core::SavesManager::I(*world)->SaveCurrentMode(c.savedMode);
    Step();

    // No fresh folder this time, so the second run reads what the first one saved.
    StartGame();
    Play();
    auto& cycle = core::MainGameController::Of(*world);
    EXPECT_EQ(cycle.GameMode.Get(), c.startsIn);
    if (c.startsIn == core::GameMode::Preparation) {
      // The start passes through peace on its way into preparation: that
      // peace is no first peace, and the army step waits for a real one.
      Run(20);
      ASSERT_EQ(cycle.GameMode.Get(), core::GameMode::Preparation);
      EXPECT_FALSE(core::GameStarter::I(*world)->IntroRunning());
      // The message is put together only when the check fails, and then there is at least one
      // entry, so taking the first is sound.
      EXPECT_TRUE(news.empty()) << "first news: step " << news.front().step;
      EXPECT_FALSE(Place(0)->ActiveSelf());
      EXPECT_FALSE(hud->IsArmyManagmentButton.Get()) << "preparation keeps the army button hidden";
      EXPECT_FALSE(hud->IsTutorialArrowArmy.Get());
      continue;
    }
    Run(0.5);
    EXPECT_EQ(tutorial->CurrentStep(), 13);
    // Ends at about 9.9 seconds, just before the first text at ten. The next 0.2 passes it, and
    // five more pass the second at fifteen.
    Run(9.4);
    EXPECT_TRUE(trace[13].texts.empty());
    Run(0.2);
    ASSERT_EQ(trace[13].texts.size(), 1u);
    EXPECT_EQ(trace[13].texts[0].second, "Now send your soldiers to Rest! It will restore their health.");
    Run(5);
    ASSERT_EQ(trace[13].texts.size(), 2u);
    EXPECT_EQ(trace[13].texts[1].second, "Here, in 'Army', you can send your troops to different positions");
    EXPECT_NEAR(trace[13].texts[1].first, 15, 0.05);
    EXPECT_TRUE(hud->IsArmyManagmentButton.Get());
    EXPECT_TRUE(hud->IsTutorialArrowArmy.Get());
  }
}

TEST_F(TutorialTown, TheModesStepPlaysAtOnePeaceAndTheProgressStepTidiesUpAfterItself) {
  const auto savedParts = [](engine::World& w) {
    // With parts 1 and 2 saved and peace as the saved mode, the next thing due is the modes step,
    // number 14, and play begins straight in it.
    w.Prefs().SetInt("TutorialPart1Complete0", 1);
    w.Prefs().SetInt("TutorialPart2Complete0", 1);
    w.Prefs().SetInt("SavedGameMode0", 0);
  };
  StartGame(savedParts);
  Play();
  auto& cycle = core::MainGameController::Of(*world);
  ASSERT_EQ(cycle.GameMode.Get(), core::GameMode::Peace);
  EXPECT_EQ(tutorial->CurrentStep(), 14);
  Run(20);
  EXPECT_EQ(Count(14, What::Done), 1);

  // The mode information closed from the tutorial: the progress step, which ends tidy.
  tutorial->TutorialStep15();
  Step();
  EXPECT_FALSE(hud->IsInventoryButton.Get()) << "hidden while the step points at the progress";
  Run(1.2);
  EXPECT_TRUE(hud->IsTutorialArrowProgressUI.Get());
  Run(4.5);
  EXPECT_EQ(Count(15, What::Done), 1);
  EXPECT_FALSE(hud->IsTutorialArrowProgressUI.Get());
  EXPECT_TRUE(hud->IsInventoryButton.Get());

  // The next peace, and the peace of a later start, play it no more.
  auto* modes = core::ModeChanger::I(*world);
  // Out to preparation and back again, because the tutorial acts on entering peace and not on
  // being in it.
  modes->SetMode(1);
  Step();
  modes->SetMode(0);
  Run(20);
  EXPECT_EQ(Count(14, What::Started), 1);
  // Started without savedParts, so the run relies on what the first one stored. The trace was
  // cleared as well, so the counts below belong to this run alone.
  StartGame();
  Play();
  Run(20);
  EXPECT_EQ(Count(14, What::Started), 0);
  EXPECT_TRUE(trace[14].texts.empty());
}

TEST_F(TutorialTown, TheFirstWarWonSavesPart1AndANewDayAndARestartLeadToTheArmyStep) {
  StartGame();
  NewGameAtTheSword();
  auto& cycle = core::MainGameController::Of(*world);
  ASSERT_TRUE(RunUntil([&] { return cycle.GameMode.Get() == core::GameMode::War; }, 70)) << "the preparation runs out";
  Step();
  EXPECT_EQ(tutorial->CurrentStep(), 11);
  EXPECT_FALSE(Place(0)->ActiveSelf()) << "the war takes the sword's place off";
  EXPECT_TRUE(defence::CaptainTutorialAI::I(*world)->GetComponent<defence::NewCaptainAI>()->Enabled())
      << "the captain fights as a regular defender";
  auto* saves = core::SavesManager::I(*world);
  EXPECT_FALSE(saves->IsTutorialCompleted());

  // The war is really fought here and the time it takes depends on the fight, hence the wide
  // limit. Step 12 begins only once the wave is beaten.
  ASSERT_TRUE(RunUntil([&] { return tutorial->CurrentStep() == 12; }, 300)) << "the tutorial wave is beaten";
  EXPECT_TRUE(saves->IsTutorialCompleted()) << "part 1 is saved as the new day begins";
  EXPECT_FALSE(saves->IsTutorialPart2Completed());
  Run(1.1);
  EXPECT_EQ(hud->TutorialNotificationText.Get(), "Victory! Good job, captain!");
  ASSERT_TRUE(RunUntil([&] { return cycle.GameMode.Get() == core::GameMode::Peace; }, 60));
  Step();
  EXPECT_EQ(tutorial->CurrentStep(), 13);
  Run(10.2);
  ASSERT_EQ(trace[13].texts.size(), 1u);
  EXPECT_EQ(trace[13].texts[0].second, "Now send your soldiers to Rest! It will restore their health.");
  EXPECT_NEAR(trace[13].texts[0].first, 10, 0.05);

  // The game closed in this peace and started again: peace, and the army step.
  StartGame();
  Play();
  // A new world: the last one's day cycle went with it.
  EXPECT_EQ(core::MainGameController::Of(*world).GameMode.Get(), core::GameMode::Peace) << "the saved mode";
  EXPECT_EQ(tutorial->CurrentStep(), 13);
  EXPECT_EQ(Count(2, What::Started), 0);
}

TEST_F(TutorialTown, AZoneGoesSilentOnceItsPartIsSavedOrTheTutorialIsSwitchedOff) {
  // The functions are called after StartGame has fetched a new controller. They reach it through
  // the fixture, so each one works on the world of its own round.
  const std::function<void()> cases[] = {
      [this] { core::SavesManager::I(*world)->TutorialMainCompleted(); },
      [this] { tutorial->_tutorialActive = false; },
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i == 0 ? "part 1 saved" : "switched off");
    FreshFolder();
    StartGame();
    NewGameAtTheSword();
    AdvanceTo(3);
    cases[i]();
    // From step 3 this is the very zone that would start step 4, so only the saved part or the
    // switch can be what keeps it silent.
    HeroTo(1);
    HeroAway();
    EXPECT_EQ(tutorial->CurrentStep(), 3);
    EXPECT_EQ(Count(4, What::Started), 0);
  }
}

TEST_F(TutorialTown, AReplayOfTheLostFirstWarPlaysTheIntroAndTheSwordStepAgain) {
  StartGame();
  NewGameAtTheSword();
  AdvanceTo(4);
  auto& cycle = core::MainGameController::Of(*world);
  cycle.SetWar();
  ASSERT_TRUE(RunUntil([&] { return tutorial->CurrentStep() == 11; }, 2));
  // The war runs for a few seconds before the replay, so the restart comes out of a battle in
  // progress.
  Run(5);
  spawner->RestartFromPrepareMode();  // the defeat window's replay
  ASSERT_TRUE(RunUntil([&] { return cycle.GameMode.Get() == core::GameMode::Preparation; }, 30));
  EXPECT_FALSE(core::SavesManager::I(*world)->IsTutorialCompleted());
  // The count and not the current step is awaited, because step 2 was already played once before
  // the war.
  ASSERT_TRUE(RunUntil([&] { return Count(2, What::Started) == 2; }, 30)) << "the intro again, then the sword step";
  ASSERT_EQ(waves.size(), 2u);
  EXPECT_EQ(waves[1].number, 0) << "the tutorial's wave again";
  // He still wears the sword of the first pass: the walk goes on from it.
  ASSERT_TRUE(RunUntil([&] { return tutorial->CurrentStep() == 3; }, 1.5));
  EXPECT_EQ(Count(2, What::Done), 2);
  EXPECT_FALSE(Place(0)->ActiveSelf()) << "no sword to show";
  auto* captain = defence::CaptainTutorialAI::I(*world);
  ASSERT_NE(captain, nullptr);
  EXPECT_TRUE(captain->Enabled()) << "the captain brought back walks the tutorial again";
  EXPECT_FALSE(captain->GetComponent<defence::NewCaptainAI>()->Enabled());
  // Past the three seconds at which step 3 sends the captain on, which shows that the restored
  // captain really obeys and is not just enabled.
  Run(3.5);
  EXPECT_EQ(CaptainTarget(), "Point2");
}

// --- A finished or switched-off tutorial ---

TEST_F(TutorialTown, AFinishedOrSwitchedOffTutorialNeverStartsAndItsZonesStaySilent) {
  struct Case {
    const char* name;
    bool returningPlayer;
    bool switchedOff;
  } cases[] = {
      {"its parts saved", true, false},
      {"switched off", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolder();
    returning = c.returningPlayer;
    StartGame([&](engine::World& w) {
      // Done in prepare, before the first frame, so the tutorial has no chance to start anything
      // while it is still switched on.
      if (c.switchedOff) TutorialController::I(w)->_tutorialActive = false;
      w.Prefs().SetInt("SavedGameMode0", 1);  // a game saved in preparation
    });
    Play();
    EXPECT_EQ(core::MainGameController::Of(*world).GameMode.Get(), core::GameMode::Preparation) << "the saved mode";
    // The intro belongs to the preparation and not to the tutorial, so it plays in both cases and
    // has to be skipped here too.
    SkipIntro();
    Run(3);
    // The barracks, place 4, is left out because BuyArcher visits it below. The places are lit by
    // hand, since a silent tutorial lights none and the zones would otherwise not be put to the
    // test.
    for (int place : {0, 1, 2, 3, 5, 6}) {
      Place(place)->SetActive(true);
      HeroTo(place);
      HeroAway();
      Place(place)->SetActive(false);
    }
    BuyArcher();
    Run(1);
    EXPECT_EQ(tutorial->CurrentStep(), 0);
    EXPECT_TRUE(news.empty()) << news.size() << " news, the first of step " << news.front().step;
    EXPECT_FALSE(hud->IsTutorialNotification.Get());
    EXPECT_NE(waves.at(0).number, 0) << "the saved wave, not the tutorial's";
  }
}

// --- The captain's hand-over ---

TEST_F(TutorialTown, TheCaptainIsHandedOverToHisRegularSelfOnce) {
  StartGame();
  NewGameAtTheSword();
  auto* captain = defence::CaptainTutorialAI::I(*world);
  ASSERT_NE(captain, nullptr);
  auto* regular = captain->GetComponent<defence::NewCaptainAI>();
  auto* agent = captain->GetComponent<engine::NavAgent>();
  auto* sphere = captain->GetComponent<engine::SphereCollider>();
  ASSERT_TRUE(regular && agent && sphere);
  EXPECT_TRUE(captain->Enabled());
  EXPECT_FALSE(regular->Enabled());
  EXPECT_FALSE(sphere->Enabled());
  EXPECT_FALSE(tutorial->_barracksPlus->ActiveSelf());
  // Taken before the hand-over, because both checks compare with the original speed. A captain at
  // 4.2 drops to 2.0; slowed a second time he would be at about 0.95.
  const float speed = agent->Speed();

  tutorial->CaptainFromTutorToRegularAI();
  EXPECT_FLOAT_EQ(agent->Speed(), speed / 2.1f);
  tutorial->CaptainFromTutorToRegularAI();
  EXPECT_FLOAT_EQ(agent->Speed(), speed / 2.1f) << "slowed once";
  // The speed changes inside the call, but which behaviour, collider and plus are active is read
  // only after a frame has passed.
  Step();
  EXPECT_FALSE(captain->Enabled());
  EXPECT_TRUE(regular->Enabled());
  EXPECT_TRUE(sphere->Enabled());
  EXPECT_TRUE(tutorial->_barracksPlus->ActiveSelf());
}

}  // namespace
