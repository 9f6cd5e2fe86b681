// The purse a game starts with, in the whole town started as a player starts
// it: a new game gets the game data's initial currencies, a saved game keeps
// its own unless the tutorial's first part is still running, and none of it
// depends on whether the player state was made before the saves' component.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/play_session.h"
#include "core/config/game_data.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "temp_dir.h"

namespace {

using testing_support::TempDir;

enum class Saved { None, Game, GameWithTutorialPart1Done };
/// The town's tutorial: done long ago (a returning player's parts stored), or still to run.
enum class Tutorial { Done, Running };
/// When the player state is first asked for: before the town loads, or when the game first asks.
enum class Made { BeforeTheTown, WhenTheGameAsks };

struct PurseCase {
  const char* name;
  Saved saved;
  Tutorial tutorial;
  bool initialPurse;  ///< The game data's initial currencies, else the saved ones.
};
void PrintTo(const PurseCase& c, std::ostream* os) { *os << c.name; }

constexpr int kSavedCoins = 999, kSavedGems = 41, kSavedBeans = 7;

class StartPurse : public ::testing::TestWithParam<PurseCase> {};

TEST_P(StartPurse, IsTheGameDatasForANewGameOrDuringTheTutorialElseTheSavedOne) {
  const PurseCase& c = GetParam();
  for (Made made : {Made::BeforeTheTown, Made::WhenTheGameAsks}) {
    SCOPED_TRACE(made == Made::BeforeTheTown ? "player state made before the town" : "player state made when the game asks");
    TempDir dir;
    app::SessionOptions o;
    o.world = testing_support::TestOptions(dir, true);
    o.clock = app::DeviceClock::Reproducible;
    o.bus.emplace();
    o.bus->log.folder = dir.Path();
    o.beforeWorld = [&c](const std::string& dataDir) {
      if (c.saved == Saved::None) return;
      std::filesystem::create_directories(dataDir);
      std::ofstream(dataDir + "/State.json") << R"({"Bank":{"Coins":)" << kSavedCoins << R"(,"Gems":)" << kSavedGems
                                             << R"(,"Beans":)" << kSavedBeans << "}}";
      if (c.saved == Saved::GameWithTutorialPart1Done)
        std::ofstream(dataDir + "/prefs.json") << R"({"int":{"TutorialPart1Complete0":1},"float":{},"string":{}})";
    };
    o.onWorld = [&](engine::World& w) {
      if (c.tutorial == Tutorial::Done) core::SavesManager::StoreTutorialCompleted(w.Prefs());
      if (made == Made::BeforeTheTown) core::PlayerStateController::I(w);
    };
    app::PlaySession session(o);
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    engine::World& world = session.World();

    const auto& defaults = core::GameData::Data(world).DefaultCharStats;
    ASSERT_NE(defaults.InitialCoins, kSavedCoins);
    ASSERT_GT(defaults.InitialCoins, 0) << "the game data gives a new game coins";
    const auto& bank = core::PlayerStateController::I(world).State().Bank();
    if (c.initialPurse) {
      EXPECT_EQ(bank.Coins(), defaults.InitialCoins);
      EXPECT_EQ(bank.Gems(), defaults.InitialGems);
      EXPECT_EQ(bank.Beans(), defaults.InitialBeans);
      EXPECT_EQ(bank.MiracleStones(), defaults.InitialMiracleStones);
    } else {
      EXPECT_EQ(bank.Coins(), kSavedCoins);
      EXPECT_EQ(bank.Gems(), kSavedGems);
      EXPECT_EQ(bank.Beans(), kSavedBeans);
    }
    world.RunSeconds(1);
    EXPECT_EQ(bank.Coins(), c.initialPurse ? defaults.InitialCoins : kSavedCoins) << "and keeps it once play runs";
  }
}

INSTANTIATE_TEST_SUITE_P(
    PlaySession, StartPurse,
    ::testing::Values(PurseCase{"NewGame", Saved::None, Tutorial::Done, true},
                      PurseCase{"NewGameInTheTutorial", Saved::None, Tutorial::Running, true},
                      PurseCase{"SavedGame", Saved::Game, Tutorial::Done, false},
                      PurseCase{"SavedGameBeforeTheTutorialsFirstPartIsDone", Saved::Game, Tutorial::Running, true},
                      PurseCase{"SavedGameAfterTheTutorialsFirstPart", Saved::GameWithTutorialPart1Done, Tutorial::Running,
                                false}),
    [](const ::testing::TestParamInfo<PurseCase>& info) { return std::string(info.param.name); });

// A preference file holding no values beside a saved game: read as defaults
// it would start the tutorial again, and the tutorial's purse would replace
// the saved one. The game empties it only by damage, so the backup is used.
struct EmptiedPrefsCase {
  const char* name;
  const char* prefs;  ///< What prefs.json holds.
  bool savedGame;     ///< State.json beside it.
  bool damage;        ///< Kept aside with one line, the backup used.
};

TEST(EmptiedPreferences, BesideASavedGameAreDamageAndTheBackupKeepsThePurse) {
  constexpr int kBeans = 5000;
  const char* const kTutorialDone = R"({"int":{"TutorialPart1Complete0":1},"float":{},"string":{}})";
  const EmptiedPrefsCase cases[] = {
      {"an empty object beside a saved game", "{}", true, true},
      {"the store's own empty form beside a saved game", R"({"int":{},"float":{},"string":{}})", true, true},
      {"an empty object with no game saved yet", "{}", false, false},
      {"a store with values beside a saved game", kTutorialDone, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string dataDir;
    app::SessionOptions o;
    o.world = testing_support::TestOptions(dir, true);
    o.clock = app::DeviceClock::Reproducible;
    o.bus.emplace();
    o.bus->log.folder = dir.Path();
    o.beforeWorld = [&](const std::string& d) {
      dataDir = d;
      std::filesystem::create_directories(d);
      if (c.savedGame) std::ofstream(d + "/State.json") << R"({"Bank":{"Coins":10,"Gems":1,"Beans":)" << kBeans << "}}";
      std::ofstream(d + "/prefs.json") << c.prefs;
      std::ofstream(d + "/prefs.json.bak") << kTutorialDone;
    };
    app::PlaySession session(o);
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    engine::World& world = session.World();
    int lines = 0;
    for (const auto& l : world.GetLog().LinesAt(engine::LogLevel::Error))
      lines += l.find("prefs.json") != std::string::npos;
    EXPECT_EQ(lines, c.damage ? 1 : 0);
    bool keptAside = false;
    for (const auto& e : std::filesystem::directory_iterator(dataDir))
      keptAside |= e.path().filename().string().starts_with("prefs.json.damaged");
    EXPECT_EQ(keptAside, c.damage);
    if (!c.savedGame) continue;
    world.RunSeconds(1);
    EXPECT_EQ(core::PlayerStateController::I(world).State().Bank().Beans(), kBeans)
        << "the tutorial's purse did not replace the saved one";
    EXPECT_EQ(world.Prefs().GetInt("TutorialPart1Complete0", 0), 1);
  }
}

}  // namespace
