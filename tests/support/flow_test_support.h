#pragma once
// Helpers for the day cycle, mode switch and start-of-play tests: a world
// over a temporary data folder, one journal of calls, recording components
// that stand in for the partners of other subsystems, and recording screen
// contexts that stand in for the screens.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/bus/message_bus.h"
#include "core/flow/main_game_controller.h"
#include "core/partners.h"
#include "engine/assets.h"
#include "engine/binding/context.h"
#include "engine/world.h"
#include "temp_dir.h"

namespace flowtest {

/// Every recorded call of a test, in order.
class CallJournal final : public engine::WorldSystem {
 public:
  // The world is taken but not kept: the journal holds nothing but its list.
  explicit CallJournal(engine::World&) {}
  std::vector<std::string> calls;
  void Add(std::string call) { calls.push_back(std::move(call)); }
};

inline void Note(engine::World& world, std::string call) { world.System<CallJournal>().Add(std::move(call)); }

// --- Partners of other subsystems ---

struct RecPostManager final : engine::Component, core::IPostManager {
  // Both the answer to Post() and part of each entry, as the enum's integer value. Give each post
  // manager in a test its own value, or their entries cannot be told apart.
  core::UnitLocation post = core::UnitLocation::Wall;
  core::UnitLocation Post() const override { return post; }
  void SetArmyMode(int m) override { Note(world(), "Post" + std::to_string(int(post)) + ".SetArmyMode " + std::to_string(m)); }
  void RefreshPositions() override { Note(world(), "Post" + std::to_string(int(post)) + ".RefreshPositions"); }
};
struct RecCaptain final : engine::Component, core::ICaptainAI {
  void SetMode(int m) override { Note(world(), "Captain.SetMode " + std::to_string(m)); }
};
struct RecPrincess final : engine::Component, core::IPrincessAI {
  void SetMode(int m) override { Note(world(), "Princess.SetMode " + std::to_string(m)); }
};
struct RecHeroes final : engine::Component, core::IHeroesController {
  void ResetHeroesHP() override { Note(world(), "Heroes.ResetHeroesHP"); }
  void RespawnHeroes() override { Note(world(), "Heroes.RespawnHeroes"); }
  void HeroDie(int n) override { Note(world(), "Heroes.HeroDie " + std::to_string(n)); }
  // Written as a digit: true gives "Heroes.SetCaptainAlive 1", false gives "Heroes.SetCaptainAlive
  // 0".
  void SetCaptainAlive(bool alive) override { Note(world(), std::string("Heroes.SetCaptainAlive ") + (alive ? "1" : "0")); }
};
struct RecArmySpawner final : engine::Component, core::IArmyStartSpawner {
  void OnCreated() override { world().SetInstance<core::IArmyStartSpawner>(this); }
  void OnDestroyed() override { world().ClearInstance<core::IArmyStartSpawner>(this); }
  void SpawnArmy() override { Note(world(), "Army.SpawnArmy"); }
};
// Journals nothing. The answer encodes its arguments, so a test can see which pair was asked for:
// place value 2 and type value 3 give 10 * 2 + 3 = 23. The results stay distinct while type values
// are below 10.
struct RecPopulation final : engine::Component, core::IPopulationCounts {
  int LiveCount(core::UnitLocation p, core::UnitType t) const override { return 10 * int(p) + int(t); }
};
struct RecNPCs final : engine::Component, core::INPCsManager {
  void SetPieceMode() override { Note(world(), "NPCs.SetPieceMode"); }
  void SetPrepareMode() override { Note(world(), "NPCs.SetPrepareMode"); }
  void SetWarMode() override { Note(world(), "NPCs.SetWarMode"); }
};
struct RecAnimals final : engine::Component, core::IAnimalsController {
  void SpawnAnimals() override { Note(world(), "Animals.SpawnAnimals"); }
  void AnimalsRunAway() override { Note(world(), "Animals.AnimalsRunAway"); }
};
// Calling a wave does not advance waveNumber; a test that needs a later wave sets it by hand.
struct RecWave final : engine::Component, core::IWaveSpawner {
  int waveNumber = 1;
  void MainCallWave() override { Note(world(), "Wave.MainCallWave"); }
  void LaunchAttack() override { Note(world(), "Wave.LaunchAttack"); }
  int WaveNumber() const override { return waveNumber; }
};
struct RecChests final : engine::Component, core::IChestsManager {
  void SpawnAndActivateChests() override { Note(world(), "Chests.SpawnAndActivateChests"); }
  void DestroyAndDeactivateChests() override { Note(world(), "Chests.DestroyAndDeactivateChests"); }
};
struct RecBuild final : engine::Component, core::IBuildUpgradeSystem {
  void DestroyBricksLeft() override { Note(world(), "Build.DestroyBricksLeft"); }
  void SpawnBuildBricks() override { Note(world(), "Build.SpawnBuildBricks"); }
  void SpawnAllUpgrades() override { Note(world(), "Build.SpawnAllUpgrades"); }
  void DestroyRoomUpgrades() override { Note(world(), "Build.DestroyRoomUpgrades"); }
};
// Entries begin with the object's name rather than a fixed word, so several shops can share a
// journal. On an object named "Smith" a call reads "Smith.SpawnItems".
struct RecShop final : engine::Component, core::IItemsShop {
  void SpawnItems() override { Note(world(), gameObject().Name() + ".SpawnItems"); }
  void RemoveAllItems() override { Note(world(), gameObject().Name() + ".RemoveAllItems"); }
};
// hasOffPart only feeds the answer to HasOffPart(). TurnOffRoom is recorded whatever its value, so
// a call made despite a false answer still shows in the journal.
struct RecDoor final : engine::Component, core::IOpenDoorController {
  bool hasOffPart = true;
  bool HasOffPart() const override { return hasOffPart; }
  void TurnOffRoom() override { Note(world(), gameObject().Name() + ".TurnOffRoom"); }
};
struct RecBarracksBuilding final : engine::Component, core::IBarracksBuilding {
  void OnCreated() override { world().SetInstance<core::IBarracksBuilding>(this); }
  void OnDestroyed() override { world().ClearInstance<core::IBarracksBuilding>(this); }
  void CloseUpgradeWindow() override { Note(world(), "Barracks.CloseUpgradeWindow"); }
};
struct RecHorse final : engine::Component, core::IHorse {
  void Unmount() override { Note(world(), "Horse.Unmount"); }
};
// The Stop calls are recorded but change nothing: after StopClimbing, IsClimbing() still returns
// what the test put in climbing. RecHorse's Unmount likewise leaves onHorse as it was.
struct RecHero final : engine::Component, core::IHeroController {
  bool climbing = false;
  bool onHorse = false;
  bool IsClimbing() const override { return climbing; }
  void StopClimbing() override { Note(world(), "Hero.StopClimbing"); }
  bool OnHorse() const override { return onHorse; }
  void StartLookingForEnemies() override { Note(world(), "Hero.StartLookingForEnemies"); }
  void StopLookingForEnemies() override { Note(world(), "Hero.StopLookingForEnemies"); }
};
struct RecDefender final : engine::Component, core::IDefenderEnemies {
  void ClearCurrentEnemies() override { Note(world(), "HeroDefender.ClearCurrentEnemies"); }
};
struct RecEquipment final : engine::Component, core::IHeroEquipment {
  // Set by the test. InteractedHorse() resolves it anew on each call, so it is not a pointer
  // remembered from set-up.
  engine::Handle<RecHorse> horse;
  void FullWarClothsOn() override { Note(world(), "Equipment.FullWarClothsOn"); }
  core::IHorse* InteractedHorse() const override { return horse.Get(); }
};
struct RecStables final : engine::Component, core::IStablesPlaces {
  void GetSavedValues() override { Note(world(), "Stables.GetSavedValues"); }
  void DestroyAllHorses() override { Note(world(), "Stables.DestroyAllHorses"); }
};
struct RecLevel final : engine::Component, core::ILevelManager {
  int level = 1;
  void OnCreated() override { world().SetInstance<core::ILevelManager>(this); }
  void OnDestroyed() override { world().ClearInstance<core::ILevelManager>(this); }
  int CurrentLevel() const override { return level; }
};
// The steps are only recorded; none of them alters active, which stays as the test set it.
struct RecTutorial final : engine::Component, core::ITutorialController {
  bool active = false;
  void OnCreated() override { world().SetInstance<core::ITutorialController>(this); }
  void OnDestroyed() override { world().ClearInstance<core::ITutorialController>(this); }
  bool TutorialActive() const override { return active; }
  void CaptainFromTutorToRegularAI() override { Note(world(), "Tutorial.CaptainFromTutorToRegularAI"); }
  void TutorialStep2() override { Note(world(), "Tutorial.TutorialStep2"); }
  void TutorialStep11() override { Note(world(), "Tutorial.TutorialStep11"); }
  void TutorialStep13() override { Note(world(), "Tutorial.TutorialStep13"); }
  void TutorialStep14() override { Note(world(), "Tutorial.TutorialStep14"); }
};

// --- Screens ---

/// A screen context with the named bound bools and texts; every change and
/// every command is journalled as "Class.Name=value" / "Class.Command".
class RecScreen : public engine::BindingContext {
 public:
  RecScreen(engine::World& world, const std::string& className, const std::vector<std::string>& bools,
            const std::vector<std::string>& commands = {}, const std::vector<std::string>& texts = {})
      : BindingContext(world, className) {
    // Each value is built against this context under its name, which is how B and T find it later.
    // Holding them by pointer keeps their addresses fixed while the vector grows.
    for (const auto& b : bools) bools_.push_back(std::make_unique<engine::Bound<bool>>(*this, b));
    for (const auto& t : texts) texts_.push_back(std::make_unique<engine::Bound<std::string>>(*this, t));
    // The name is captured by copy because the list passed in may be gone when the command runs.
    // Going through the virtual OnCommand lets a derived screen react in its own way.
    for (const auto& c : commands) AddCommand(c, std::function<void()>([this, c] { OnCommand(c); }));
    // Subscribed after the values are built. The journal flag is read at each change, not here,
    // which is what lets Quietly switch recording off for a moment.
    changes_ = ValueChanged.Subscribe([this](const engine::BoundValueBase& v) {
      // Values are written as JSON, so a bool reads "SitdownUIContext.IsSitButton=true" while a
      // text keeps its quotes. Plain `world` would name the constructor's parameter here, hence
      // this->world().
      if (journal) Note(this->world(), ClassName() + "." + v.Name() + "=" + v.ToJson().dump());
    });
  }
  // Only for the bools: the cast throws std::bad_cast when the name belongs to a text, so a mix-up
  // fails at once.
  engine::Bound<bool>& B(const std::string& name) {
    return dynamic_cast<engine::Bound<bool>&>(Value(name));
  }
  std::string T(const std::string& name) { return GetValue(name).get<std::string>(); }
  /// Sets a value without journalling it (the test's own set-up).
  void Quietly(const std::string& name, bool on) {
    // The value really changes and other subscribers still hear of it; only the journal entry is
    // held back. Recording is on after the call, whatever it was before.
    journal = false;
    B(name).Set(on);
    journal = true;
  }
  // Gates value changes only. Commands and the methods of derived screens are recorded even while
  // it is false.
  bool journal = true;

 protected:
  // Records the command and does nothing else: running CloseWindowCommand on a RecWindow leaves
  // IsOpened alone, unlike calling CloseWindow().
  virtual void OnCommand(const std::string& command) { Note(world(), ClassName() + "." + command); }

 private:
  std::vector<std::unique_ptr<engine::Bound<bool>>> bools_;
  std::vector<std::unique_ptr<engine::Bound<std::string>>> texts_;
  // Declared after the bound values, so it is destroyed before them.
  engine::Subscription changes_;
};

// Keeps each notification twice: as a journal line, for its order among other calls, and as a
// Notice, for checking its parts and its time.
class RecHud final : public RecScreen, public core::IHudNotices {
 public:
  explicit RecHud(engine::World& w)
      : RecScreen(w, "MainUIContext",
                  {"IsEnabled", "IsArmyManagmentButton", "IsQuestsButton", "IsInventoryButton", "IsModeProgress",
                   "IsCurrentItemInfo"}) {}
  struct Notice {
    bool withIcon;
    std::string title, text;
    double time;
  };
  std::vector<Notice> notices;
  void ShowSmallNotificationWithTitle(bool withIcon, const std::string& title, const std::string& text,
                                      const std::string&) override {
    // The time is the world's clock at the moment of the call, so a test can check delays between
    // notices. The last string argument is neither stored nor journalled.
    notices.push_back({withIcon, title, text, world().Clock().time});
    Note(world(), "MainUIContext.ShowSmallNotificationWithTitle " + title + "|" + text);
  }
};

class RecWindow final : public RecScreen, public core::IWindowContext {
 public:
  RecWindow(engine::World& w, const std::string& className)
      : RecScreen(w, className, {"IsEnabled", "IsOpened"}, {"CloseWindowCommand"}) {}
  // The call is noted before the value changes, so for an open window the journal reads
  // "CloseWindow" and then "IsOpened=false". IsEnabled is not touched, which is the difference
  // from HideAtOnce.
  void CloseWindow() override {
    Note(world(), ClassName() + ".CloseWindow");
    B("IsOpened").Set(false);
  }
  // Clears IsOpened first and IsEnabled second; expected journals depend on that order.
  void HideAtOnce() override {
    Note(world(), ClassName() + ".HideAtOnce");
    B("IsOpened").Set(false);
    B("IsEnabled").Set(false);
  }
};

class RecBanner final : public RecScreen, public core::IModeBanner {
 public:
  explicit RecBanner(engine::World& w) : RecScreen(w, "ModeChangeContext", {}) {}
  void StartGame() override { Note(world(), "ModeChangeContext.StartGame"); }
  void StartPrepareModeAnnounce() override { Note(world(), "ModeChangeContext.StartPrepareModeAnnounce"); }
};

/// Every screen the mode switch and the start of play reach, shown at first
/// so that hiding them is journalled.
struct Screens {
  // Creates the screens but sets none of their values; OpenAll does that.
  explicit Screens(engine::World& w) {
    hud = std::make_unique<RecHud>(w);
    banner = std::make_unique<RecBanner>(w);
    sitdown = std::make_unique<RecScreen>(w, "SitdownUIContext", std::vector<std::string>{"IsEnabled", "IsSitButton"},
                                          std::vector<std::string>{"CloseWindowCommand"});
    intro = std::make_unique<RecScreen>(w, "SimpleCutSceneContext",
                                        std::vector<std::string>{"IsEnabled", "IsTutorialNotificationActive", "IsCloseButton"},
                                        std::vector<std::string>{}, std::vector<std::string>{"TutorialNotificationText"});
    // These windows are alike to the tests, with the same two bools and one command, so another of
    // the kind needs only its class name added here.
    for (const char* name : {"UpgradeBuildingWindowContext", "SharpenUIContext", "BarracksWindowContext",
                             "ArmyManagementWidowContext", "ProgressWindowContext", "ModesInfoUIContext",
                             "HeroesInfoUIContext", "InfoUIContext", "MiracleStonesUIContext", "BuyEmptySlotsUIContext",
                             "NewspaperUIContext", "CardPreviewUIContext", "AreYouSureUIContext", "StartUIContext",
                             "BallistaUIContext"})
      windows.push_back(std::make_unique<RecWindow>(w, name));
  }
  // Searches only the list of windows. A misspelt name, or that of the HUD, banner, sit-down or
  // intro screen, throws with the name in the message instead of returning null.
  RecWindow& Window(const std::string& name) {
    for (auto& win : windows)
      if (win->ClassName() == name) return *win;
    throw std::out_of_range(name);
  }
  /// Every window shown and open, the sit button and item info shown, the
  /// HUD hidden; nothing journalled.
  void OpenAll() {
    for (auto& win : windows) {
      win->Quietly("IsEnabled", true);
      win->Quietly("IsOpened", true);
    }
    sitdown->Quietly("IsSitButton", true);
    hud->Quietly("IsCurrentItemInfo", true);
    // Hidden, unlike the rest, so that showing the HUD is the change that gets journalled. The
    // intro screen is left as it was built.
    hud->Quietly("IsEnabled", false);
  }
  std::unique_ptr<RecHud> hud;
  std::unique_ptr<RecBanner> banner;
  std::unique_ptr<RecScreen> sitdown, intro;
  std::vector<std::unique_ptr<RecWindow>> windows;
};

// --- Worlds ---

/// A folder of assets for one test: its own scenes beside the project's
/// configuration, templates and localisation.
inline std::string AssetsWithScenes(const testing_support::TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(dir.Path()) / "assets";
  // Creates "assets" along with "scenes", so the links below have a folder to go in.
  fs::create_directories(root / "scenes");
  const fs::path project = engine::AssetStore::DefaultRoot();
  // Links rather than copies: anything written under these three folders would land in the
  // project's own files. The project's scenes are left out, so only those the test writes are
  // found. An existing link makes this throw, so call it once per folder.
  for (const char* kind : {"config", "templates", "localisation"}) fs::create_directory_symlink(project / kind, root / kind);
  return root.string();
}


/// A world over a temporary data folder with a quiet bus: the project's
/// assets, or with ownScenes the test's own scenes (written with
/// dir.Write("assets/scenes/...")) beside the project's other assets.
class FlowWorld {
 public:
  // The asset folder is chosen while world is being initialised, so dir must exist by then. The
  // links are made only when ownScenes is true.
  explicit FlowWorld(bool ownScenes = false)
      : world(Options(dir, ownScenes ? AssetsWithScenes(dir) : testing_support::ProjectAssets())) {
    core::MessageBusSettings settings;
    settings.log.folder = dir.Path();
    // An hour, far beyond what a test is expected to take.
    settings.log.waitPeriod = std::chrono::hours(1);
    core::MessageBus::Init(world, settings);
  }
  // Static because it runs before world exists. Saved data goes to "data" inside the temporary
  // folder, beside "assets", and the log is captured because Errors() reads lines back from it.
  static engine::WorldOptions Options(const testing_support::TempDir& dir, const std::string& assetsDir) {
    engine::WorldOptions o;
    o.dataDir = dir / "data";
    o.assetsDir = assetsDir;
    o.captureLog = true;
    return o;
  }
  // The live list, not a copy: it grows as the world runs, and clearing it clears the journal.
  std::vector<std::string>& Calls() { return world.System<CallJournal>().calls; }
  /// The calls since the last Take, and a fresh start.
  std::vector<std::string> Take() {
    auto out = std::move(Calls());
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly. If A and B are
    // recorded, Take, then C, the second Take returns C alone.
    Calls().clear();
    return out;
  }
  template <class T>
  T* Add(const std::string& name, engine::GameObject* parent = nullptr) {
    return world.CreateObject(name, parent)->AddComponent<T>();
  }
  // For an object already in the world, such as one from a scene. Returns null when the path finds
  // nothing, so check the result before using it.
  template <class T>
  T* AddTo(const std::string& path) {
    auto* o = world.Find(path);
    return o ? o->AddComponent<T>() : nullptr;
  }
  /// Runs frames until the condition holds (false after maxSeconds of game time).
  template <class Fn>
  bool RunUntil(Fn condition, double maxSeconds = 600) {
    return world.RunUntil(condition, maxSeconds);
  }
  std::vector<std::string> Errors() { return world.GetLog().LinesAt(engine::LogLevel::Error); }

  // Must stay declared before world: members are built in order and destroyed in reverse, so the
  // folder is there when the world starts and outlasts it at the end.
  testing_support::TempDir dir;
  engine::World world;
};

}  // namespace flowtest
