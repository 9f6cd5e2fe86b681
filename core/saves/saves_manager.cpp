/*
 * Reads and writes saved values straight in the preference store; the component itself holds only
 * the slot, the ready-made keys and the loaded flag. SetValues builds the keys and must run before
 * they are used, which OnCreated sees to. LoadGame picks the mode and time to begin with, then
 * starts the mode's clock, the game screen, the heroes and the army in that order. The tutorial
 * tests share PartDone, and the army counters share one table of words indexed by post and unit
 * type.
 */
#include "core/saves/saves_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/config/game_data.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/partners.h"
#include "core/saves/game_starter.h"
#include "core/state/player_state_controller.h"

namespace core {

CASTLE_COMPONENT(SavesManager);

namespace {

/// The tutorial's three parts, each stored with the slot appended.
constexpr const char* kTutorialPartWords[] = {"TutorialPart1Complete", "TutorialPart2Complete", "TutorialPart3Complete"};

// Rows follow the values of UnitLocation and columns those of UnitType, so reordering either would
// swap saved counters. The words are part of the stored keys: "RestKnight" has no s, and adding
// one would make counters already saved under it read as absent.
constexpr const char* kArmyWords[SavesManager::kPosts][SavesManager::kUnitTypes] = {
    {"WallSoldiers", "WallArchers", "WallKnights"},
    {"CastleSoldiers", "CastleArchers", "CastleKnights"},
    {"GuardSoldiers", "GuardArchers", "GuardKnights"},
    {"PatrolSoldiers", "PatrolArchers", "PatrolKnights"},
    {"RestSoldiers", "RestArchers", "RestKnight"},
};

// Guards the table lookups below: a post or type outside the 5 by 3 table makes the callers return
// null or 0, or store nothing.
bool Valid(UnitLocation post, UnitType type) {
  const int p = static_cast<int>(post), t = static_cast<int>(type);
  return p >= 0 && p < SavesManager::kPosts && t >= 0 && t < SavesManager::kUnitTypes;
}

}  // namespace

const char* SavesManager::ArmyCounterWord(UnitLocation post, UnitType type) {
  return Valid(post, type) ? kArmyWords[static_cast<int>(post)][static_cast<int>(type)] : nullptr;
}

void SavesManager::OnCreated() {
  world().SetInstance<SavesManager>(this);
  world().SetInstance<ITutorialProgress>(this);
  // Builds the keys of slot 0 right away, so the getters work before LoadGame is called.
  SetValues(0);
}

void SavesManager::OnDestroyed() {
  world().ClearInstance<SavesManager>(this);
  world().ClearInstance<ITutorialProgress>(this);
}

void SavesManager::SetValues(int gameNum) {
  // Set first because KeyOf reads it: with slot 2, "WallArchers" becomes "WallArchers2". Values
  // saved under another slot's keys stay where they are.
  slot_ = gameNum;
  modeKey_ = KeyOf("SavedGameMode");
  timeKey_ = KeyOf("SavedGameTime");
  waveKey_ = KeyOf("CurrentWaveNumber");
  upgradesKey_ = KeyOf("UpgradesCompletedQuantity");
  part1Key_ = KeyOf(kTutorialPartWords[0]);
  part2Key_ = KeyOf(kTutorialPartWords[1]);
  part3Key_ = KeyOf(kTutorialPartWords[2]);
  modesStepKey_ = KeyOf("TutorialModesStepShown");
  for (int p = 0; p < kPosts; ++p)
    for (int t = 0; t < kUnitTypes; ++t) armyKeys_[p][t] = KeyOf(kArmyWords[p][t]);
}

// --- Start of play ---

void SavesManager::LoadGame(int /*gameNum*/) {
  auto& log = world().GetLog();
  if (loaded_) {
    log.Warning("LoadGame: the game is already loaded");
    return;
  }
  // Set before anything is started, so a call made from within the steps below is turned away as
  // well.
  loaded_ = true;
  auto& prefs = world().Prefs();
  // Comes before the reads below, so that they find no keys and fall back to their defaults.
  if (DeleteSaves) prefs.DeleteAll();
  // Decided here rather than when the state loads: the state may have loaded
  // before this component and the tutorial came to the world.
  PlayerStateController::I(world()).ResetPurseInTutorial();

  auto* changer = world().Instance<ModeChanger>();
  int mode = 0;
  float time = 0;
  // While the first part is open, the stored mode and time are not read: play begins in mode 1 at
  // 0 s.
  if (prefs.GetInt(part1Key_, 0) == 0 && TutorialSwitchedOn()) {
    screens::SetBool(world(), screens::kMainUIContext, "IsArmyManagmentButton", false);
    screens::SetBool(world(), screens::kMainUIContext, "IsQuestsButton", false);
    screens::SetBool(world(), screens::kMainUIContext, "IsModeProgress", true);
    screens::SetBool(world(), screens::kMainUIContext, "IsInventoryButton", false);
    if (changer) changer->SkipPeaceMode = true;
    mode = 1;
  } else {
    mode = prefs.GetInt(modeKey_, 0);
    time = prefs.GetFloat(timeKey_, 0);
    // A damaged or edited save is not played: peace from its start, as for
    // a save without a mode.
    if (mode < static_cast<int>(GameMode::Peace) || mode > static_cast<int>(GameMode::War)) {
      log.Warning("LoadGame: the stored mode " + std::to_string(mode) + " is not a mode; starting in peace at 0 s");
      mode = 0;
      time = 0;
    } else if (mode == 0 && !(std::isfinite(time) && time >= 0)) {
      // A stored NaN, infinity or negative number such as -5 ends up here; the mode stays as it
      // was read.
      log.Warning("LoadGame: the stored time in peace " + std::to_string(time) + " is not a time; starting at 0 s");
      time = 0;
    }
    // Tested after the correction above: a stored mode out of range has become 0 by now and leaves
    // SkipPeaceMode alone.
    if (mode != 0 && changer) changer->SkipPeaceMode = true;
  }
  log.Info("LoadGame: mode " + std::to_string(mode) + " at " + std::to_string(time) + " s");

  MainGameController::Of(world()).StartModeTime(mode, time);
  // The starter, the heroes and the army spawner are each skipped when the world has none.
  if (auto* starter = GameStarter::I(world())) starter->StartGame();
  if (auto* heroes = world().FindObjectOfType<IHeroesController>()) heroes->RespawnHeroes();
  if (auto* spawner = world().Instance<IArmyStartSpawner>()) spawner->SpawnArmy();
}

// --- Tutorial ---

bool SavesManager::TutorialSwitchedOn() const {
  const auto* tutorial = world().Instance<ITutorialController>();
  return tutorial && tutorial->TutorialActive();
}

// Nothing is stored when the switch decides, so a part never played counts as open again once the
// tutorial is switched on.
bool SavesManager::PartDone(const std::string& key) const {
  return world().Prefs().GetInt(key, 0) != 0 || !TutorialSwitchedOn();
}

// Being static, it cannot use KeyOf and builds the keys itself; both must keep the form of word,
// then slot number. The modes step has a key of its own and is not set here.
void SavesManager::StoreTutorialCompleted(engine::Preferences& prefs, int slot) {
  for (const char* part : kTutorialPartWords)
    prefs.SetInt(part + std::to_string(slot), 1);
}

bool SavesManager::IsTutorialCompleted() const { return PartDone(part1Key_); }
bool SavesManager::IsTutorialPart2Completed() const { return PartDone(part2Key_); }
bool SavesManager::IsTutorialPart3Completed() const { return PartDone(part3Key_); }
void SavesManager::TutorialMainCompleted() { world().Prefs().SetInt(part1Key_, 1); }
void SavesManager::TutorialPart2Completed() { world().Prefs().SetInt(part2Key_, 1); }
void SavesManager::TutorialPart3Completed() { world().Prefs().SetInt(part3Key_, 1); }
bool SavesManager::IsTutorialModesStepShown() const { return PartDone(modesStepKey_); }
void SavesManager::TutorialModesStepShown() { world().Prefs().SetInt(modesStepKey_, 1); }

// --- Mode, time, wave, upgrades ---

void SavesManager::SaveCurrentMode(int mode) { world().Prefs().SetInt(modeKey_, mode); }
int SavesManager::GetSavedMode() const { return world().Prefs().GetInt(modeKey_, 0); }
void SavesManager::SaveProgressTime(float seconds) { world().Prefs().SetFloat(timeKey_, seconds); }
float SavesManager::GetSavedProgressTime() const { return world().Prefs().GetFloat(timeKey_, 0); }
int SavesManager::GetWaveNumber() const { return world().Prefs().GetInt(waveKey_, kDefaultWaveNumber); }
void SavesManager::SaveWaveNumber(int wave) { world().Prefs().SetInt(waveKey_, wave); }
int SavesManager::GetCompletedUpgradesQuantity() const { return world().Prefs().GetInt(upgradesKey_, 0); }

void SavesManager::IncreaseCompletedUpgradesQuantity() {
  world().Prefs().SetInt(upgradesKey_, GetCompletedUpgradesQuantity() + 1);
}

int SavesManager::GetAvailableNumberOfUpgades() const {
  // With 4 building rows this gives 4 * 9 = 36.
  return static_cast<int>(GameData::Data(world()).BuildingUpgrades.size()) * kUpgradesPerBuilding;
}

// --- Army counters ---

int SavesManager::StartNumberOf(UnitLocation post, UnitType type) const {
  if (post == UnitLocation::Wall && type == UnitType::Archer) return _startArchersOnWallNum;
  if (post == UnitLocation::Castle && type == UnitType::Swordsmen) return _startSoldiersCastleNum;
  // Means that the counter has no start number. It has to be negative, since 0 is a valid start
  // number.
  return -1;
}

// Reading can write. With no wall archers stored, the default -1 comes back, so 3 is stored and
// returned; a stored 0, when none are left, is returned as 0 and not filled up again.
int SavesManager::GetArmyCounter(UnitLocation post, UnitType type) {
  if (!Valid(post, type)) return 0;
  auto& prefs = world().Prefs();
  const auto& key = armyKeys_[static_cast<int>(post)][static_cast<int>(type)];
  const int start = StartNumberOf(post, type);
  if (start < 0) return prefs.GetInt(key, 0);
  // -1 marks a counter to begin again from the start number.
  const int n = prefs.GetInt(key, -1);
  if (n != -1) return n;
  prefs.SetInt(key, start);
  return start;
}

// An absent counter counts as 0 here, even one with a start number: adding 2 to absent wall
// archers stores 2, and GetArmyCounter then returns 2.
void SavesManager::SaveArmyCounter(UnitLocation post, UnitType type, int addedNum) {
  if (!Valid(post, type)) return;
  auto& prefs = world().Prefs();
  const auto& key = armyKeys_[static_cast<int>(post)][static_cast<int>(type)];
  // A tampered counter near the end of int must not overflow.
  const std::int64_t sum = std::int64_t(prefs.GetInt(key, 0)) + addedNum;
  // The sum is taken in 64 bits and clamped before the cast: 2147483647 plus 5 stays 2147483647.
  prefs.SetInt(key, static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                              std::numeric_limits<int>::max())));
}

// Storing -1 in a counter with a start number makes the next GetArmyCounter begin again from that
// number.
void SavesManager::SetArmyCounter(UnitLocation post, UnitType type, int n) {
  if (!Valid(post, type)) return;
  world().Prefs().SetInt(armyKeys_[static_cast<int>(post)][static_cast<int>(type)], n);
}

void SavesManager::StoreArmyCounter(UnitLocation post, UnitType type) {
  if (!Valid(post, type)) return;
  const auto* population = world().FindObjectOfType<IPopulationCounts>();
  // Keeps the stored number when there is nobody to count the living, rather than overwriting it
  // with 0.
  if (!population) return;
  world().Prefs().SetInt(armyKeys_[static_cast<int>(post)][static_cast<int>(type)], population->LiveCount(post, type));
}

void SavesManager::SaveArmyNumsAfterBattle() {
  // Turns plain indices back into enum values, which relies on both enums running from 0 without
  // gaps. Each of the 15 counters is overwritten, not added to, so running this twice with the
  // same living units stores the same numbers.
  for (int p = 0; p < kPosts; ++p)
    for (int t = 0; t < kUnitTypes; ++t) StoreArmyCounter(static_cast<UnitLocation>(p), static_cast<UnitType>(t));
}

}  // namespace core
