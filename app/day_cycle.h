#pragma once
// The day cycle after the start of play, left to run as a player would:
// peace, preparation and war on the game's timers, each war's end a day
// played, and a lost war replayed from its preparation a second after the
// defeat shows (the run pressing replay for the player, unless a player in
// the window is there to press it). A run stops after whole days,
// game seconds or frames; its events tell a reporter what happened, each
// with the game seconds since the run began.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "battle/defender.h"
#include "core/partners.h"
#include "core/state/game_enums.h"
#include "economy/buildings/building_with_spawner.h"
#include "engine/observable.h"
#include "engine/world.h"
#include "hero/char_armors_and_other.h"
#include "screens/windows/barracks_window_context.h"
#include "war/waves/wave_table.h"

namespace defence {
class SoldierBase;
}
namespace engine {
class BindingContext;
}
namespace war {
class NewOrcAI;
class NewWaveSpawner;
}  // namespace war

namespace app {

struct PlayLimits {
  int days = 1;              ///< Whole days (a lost war is its day), when neither seconds nor frames are set.
  double seconds = 0;        ///< Game seconds of play.
  std::uint64_t frames = 0;  ///< Frames of play.
  double warLimit = 900;     ///< With days: a war longer than this many game seconds stops the run.
  /// The run presses the defeat window's replay a second after it shows; off,
  /// the window waits for the player.
  bool pressReplay = true;
};

/// Why a run ended.
enum class Stop {
  Done,         ///< Its days, seconds or frames were played.
  NoWave,       ///< A war began in a town with no wave to end it.
  WarTooLong,   ///< A war went on past the war limit.
  DaysTooLong,  ///< The days had twice their share of time and had not ended.
  Signal,       ///< A stop signal came (stop_signals.h); the frame under way was finished.
  Asked,        ///< RequestStop (the player closed the window); the frame under way was finished.
};

struct PlayResult {
  Stop stop = Stop::Done;
  double limit = 0;  ///< Seconds: the war limit or the days' share that stopped the run.
  int signal = 0;    ///< With Stop::Signal: which.
  double playSeconds = 0;
  int modeChanges = 0;
};

struct ModeChange {
  core::WorldModes mode;
  int day;            ///< The day being played.
  bool first;         ///< The run's first change: the mode play starts in.
  float modeSeconds;  ///< The mode's own time so far (a saved peace resumes past 0).
  double at;
};

struct WaveCalled {
  war::Wave wave;
  double at;  ///< When the preparation called it (it is told after the preparation's change).
};

struct AtTheWall {
  war::NewOrcAI& unit;
  int count;     ///< Units of this wave at the wall so far, this one too.
  int waveSize;  ///< The wave's foot units and ladders.
  double at;
};

struct Trained {
  defence::SoldierBase& unit;
  core::UnitType type;
  core::UnitLocation asked;  ///< The post the purchase asked for; the unit's order tells where it went.
  double at;
};

/// The hero took up something else to do ("walks", "runs", "climbs", "dies", ...).
struct HeroChange {
  std::string doing;
  double at;  ///< When he began it.
};

/// A window came into view or went from it (an animated window's close is
/// told when its close clip has ended).
struct WindowChange {
  std::string window;  ///< Its context's class name.
  bool open;
  double at;
};

/// The defeat window's replay pressed, with the case its line shows.
struct DefeatReplay {
  int caseNum;  ///< 1 the hero fell, 2 the princess fell.
  double at;
};

struct WarEnd {
  bool victory;
  int day, wave;
  int killed, archerKills, heroKills, defendersLost;
  double at;
};

/// The hero reached a level, with its rank's title (untranslated).
struct LevelReached {
  int level;
  std::string title;
  double at;
};

/// A tutorial step started, ended or was cut short by the next; or a text it showed.
struct TutorialChange {
  int step;
  enum class What { Started, Done, CutShort, Text } what;
  std::string text;  ///< With Text: what the player reads.
  double at;
};

/// The hero's gear changed: what happened, and the attack and defence after it.
struct GearChange {
  hero::GearNews news;
  std::string item;  ///< The translated name of the item it was about.
  std::string other;  ///< Swapped: the one dropped.
  int attack, defence;
  double at;
};

/// An army order of the input script, told as the army window carried it out.
struct ArmyOrder {
  std::string what;  ///< "army: sent 2 archers from the wall to rest (wall 3, rest 2)".
  double at;
};

/// An upgrade's news: an input line's taps in a building's upgrade window, or an upgrade's end.
struct UpgradeTold {
  std::string what;  ///< "upgrade: Farm to level 2 started (6 beans), ready in 2 min", "Farm upgraded to level 2".
  double at;
};

/// A scripted purchase through the barracks window, and what the window showed.
struct BarracksPurchase {
  screens::BarracksPurchaseNews news;
  double at;
};

/// A producing building's goods collected (by the hero at its zone).
struct GoodsCollected {
  economy::GoodsCollected goods;
  double at;
};

class DayCycle {
 public:
  explicit DayCycle(engine::World& world) : world_(world) {}
  DayCycle(const DayCycle&) = delete;
  DayCycle& operator=(const DayCycle&) = delete;

  /// Plays from where the world is; events fire while it runs.
  PlayResult Run(const PlayLimits& limits);

  engine::Event<const ModeChange&> modeChanged;
  engine::Event<const WaveCalled&> waveCalled;
  engine::Event<const AtTheWall&> enemyAtWall;
  engine::Event<const std::string&, double> siegeNews;  ///< Ladders, rams and siege towers: what each did.
  engine::Event<const Trained&> unitTrained;
  engine::Event<const WarEnd&> warEnded;
  /// The defeat window's replay, pressed a second after the window opened (told before the press acts).
  engine::Event<const DefeatReplay&> replayPressed;
  /// What the hero does, once he has kept at it for a second (his death at once).
  engine::Event<const HeroChange&> heroChanged;
  engine::Event<const LevelReached&> heroLevelled;
  engine::Event<const TutorialChange&> tutorialChanged;
  engine::Event<const GearChange&> gearChanged;
  engine::Event<const ArmyOrder&> armyOrdered;
  engine::Event<const UpgradeTold&> upgradeTold;
  engine::Event<const BarracksPurchase&> barracksPurchased;
  /// Each chest's loot once it is all out, and the chests a peace put out.
  engine::Event<const std::string&, double> chestNews;
  /// Builds bought, bricks counted at the statue, and the beans of each peace as it ends.
  engine::Event<const std::string&, double> buildNews;
  /// The hero's gear beyond what he wears: the armoury's shelves, sharpening tries, miracle-stone packs.
  engine::Event<const std::string&, double> gearNews;
  /// Each quest offered, started, reached, handed in with its reward, or cancelled.
  engine::Event<const std::string&, double> questNews;
  /// Cards collected (and by which way) and goods bought at the stalls.
  engine::Event<const std::string&, double> marketNews;
  engine::Event<const GoodsCollected&> goodsCollected;
  /// Each window shown or hidden; the windows of the run's start as they are then are not news.
  engine::Event<const WindowChange&> windowChanged;
  engine::Event<> beforeStep;  ///< Before each frame the run plays.
  /// Ends the run before its next frame (a listener of beforeStep may ask).
  void RequestStop() { stopAsked_ = true; }

 private:
  /// One war from its start: who fell on either side.
  struct Tally {
    int day = 1, wave = 0, archerKillsAtStart = 0, heroKillsAtStart = 0;
    std::vector<engine::Handle<battle::Defender>> defenders;  ///< Alive when the war began.
  };
  /// The window of a class followed now, and whether it was last told shown.
  struct WindowWatch {
    std::uint64_t serial = 0;
    bool shown = false;
    engine::Subscription shownSub;
  };
  /// What the hero was last told doing, and what he does now since when.
  struct HeroWatch {
    std::string told, doing;
    double since = 0;
  };
  /// One run's state.
  struct State {
    PlayLimits limits;
    double start = 0, cap = 0, replayAt = -1, warStart = -1;
    std::uint64_t startFrame = 0;
    int day = 1, daysDone = 0, atWall = 0, waveSize = 0;
    bool victory = false, first = true;
    bool defeatShown = false;  ///< The defeat window came into view and is not yet told.
    core::WorldModes last = core::WorldModes::NONE;
    std::optional<WaveCalled> waveToTell;
    std::vector<TutorialChange> tutorialToTell;
    std::vector<GoodsCollected> goodsToTell;  ///< The carts come with peace: told after its change.
    Tally tally;
    HeroWatch hero;
    PlayResult result;
  };

  double Played() const { return world_.Clock().time - run_.start; }
  std::vector<engine::Subscription> Listen();
  /// A change of the world's mode; false when nothing could end the war it starts.
  bool OnModeChange(core::WorldModes mode);
  /// The beans the peace that ends brought in, in one line.
  void TellBeans();
  void BeginWar();
  WarEnd EndOfWar(bool victory) const;
  /// A defeat told as its window opens, and the window's replay pressed a second later.
  void Replay();
  bool LimitReached();
  /// Tells what the hero does once it has lasted; short flaps (a step, a stop) are not told.
  void WatchHero();
  /// Every window there is, and each one announced later.
  engine::Subscription WatchWindows();
  /// Follows the newest window of a class (a context that is no window is left alone).
  void FollowWindow(engine::BindingContext* context);
  /// The windows of a class followed whose name now reaches a newer context.
  void FollowNewerWindows();
  void TellWindow(const std::string& window, bool shown);

  engine::World& world_;
  bool stopAsked_ = false;
  war::NewWaveSpawner* spawner_ = nullptr;
  State run_;
  std::map<std::string, WindowWatch> windows_;  ///< By class name, during a run.
};

}  // namespace app
