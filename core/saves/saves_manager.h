#pragma once
// The saves kept in the preference store rather than the JSON files: the
// mode and the seconds spent in it, the wave number, the completed building
// upgrades, the army counters per post and unit type and the three tutorial
// parts. Every key is a fixed word followed by the save slot number (always
// 0): "SavedGameMode0". Also the start of play, LoadGame, and the tutorial
// tests that many parts of the game ask.
//
// A scene component, the world's single instance while it lives.

#include <array>
#include <string>

#include "core/partners.h"
#include "core/state/game_enums.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace core {

class SavesManager final : public engine::Component, public ITutorialProgress {
 public:
  static constexpr int kPosts = 5;
  static constexpr int kUnitTypes = 3;
  /// Absent keys read as these.
  static constexpr int kDefaultWaveNumber = 1;
  /// Upgrades each building row of the configuration offers.
  static constexpr int kUpgradesPerBuilding = 9;

  /// When true, LoadGame first deletes every key of the preference store,
  /// those of all other parts included.
  bool DeleteSaves = false;
  /// Start numbers of a new game: archers on the wall, swordsmen on the defence line.
  int _startArchersOnWallNum = 3;   ///< [Limit: >= 0]
  int _startSoldiersCastleNum = 2;  ///< [Limit: >= 0]

  static void Fields(engine::FieldList<SavesManager>& f) {
    f("DeleteSaves", &SavesManager::DeleteSaves)("_startArchersOnWallNum", &SavesManager::_startArchersOnWallNum)(
        "_startSoldiersCastleNum", &SavesManager::_startSoldiersCastleNum);
  }

  /// The live instance, or null.
  static SavesManager* I(const engine::World& world) { return world.Instance<SavesManager>(); }

  void OnCreated() override;
  void OnDestroyed() override;

  /// Slot = gameNum; builds every key.
  void SetValues(int gameNum);
  int GameSavingNumber() const { return slot_; }
  /// The stored key of a word: the word and the slot number.
  std::string KeyOf(const std::string& word) const { return word + std::to_string(slot_); }
  /// The three tutorial parts stored as done in a slot, as a returning player has them.
  static void StoreTutorialCompleted(engine::Preferences& prefs, int slot = 0);

  /// The start of play; gameNum has no effect. During the tutorial's first
  /// part the player's purse starts again from the game data's. Runs once: a
  /// second call (a second press of play) does nothing, since it would start
  /// the cycle and rebuild the army again.
  void LoadGame(int gameNum = 0);
  bool GameLoaded() const { return loaded_; }

  // Tutorial parts: done when the key is not 0, or while the tutorial is switched off.
  bool IsTutorialCompleted() const override;
  bool IsTutorialPart2Completed() const;
  bool IsTutorialPart3Completed() const;
  void TutorialMainCompleted();
  void TutorialPart2Completed();
  void TutorialPart3Completed();
  /// The peace's tutorial step that points at the modes was played once: a
  /// later peace does not repeat it while the third part waits.
  bool IsTutorialModesStepShown() const;
  void TutorialModesStepShown();

  void SaveCurrentMode(int mode);
  int GetSavedMode() const;
  void SaveProgressTime(float seconds);
  float GetSavedProgressTime() const;
  int GetWaveNumber() const;
  void SaveWaveNumber(int wave);
  int GetCompletedUpgradesQuantity() const;
  void IncreaseCompletedUpgradesQuantity();
  /// Building rows of the configuration times 9.
  int GetAvailableNumberOfUpgades() const;

  // Army counters. Reading the wall archers or the defence-line swordsmen
  // when absent or -1 stores and returns the start number; the rest read 0.
  int GetArmyCounter(UnitLocation post, UnitType type);
  /// Reads with default 0, adds addedNum (negative subtracts), stores; the
  /// sum stops at the ends of int.
  void SaveArmyCounter(UnitLocation post, UnitType type, int addedNum);
  /// Stores n.
  void SetArmyCounter(UnitLocation post, UnitType type, int n);
  /// Stores the population controller's live count (nothing without one).
  void StoreArmyCounter(UnitLocation post, UnitType type);
  /// Every absolute store: wall, defence line, guard, patrol, rest; each
  /// swordsmen, archers, knights.
  void SaveArmyNumsAfterBattle();
  /// "WallSoldiers" ... "RestKnight", without the slot number.
  static const char* ArmyCounterWord(UnitLocation post, UnitType type);

#define CASTLE_ARMY_COUNTER_OPS(Post, Type, PostValue, TypeValue)                                                     \
  int Get##Post##Type() { return GetArmyCounter(UnitLocation::PostValue, UnitType::TypeValue); }                      \
  void Save##Post##Type(int addedNum) { SaveArmyCounter(UnitLocation::PostValue, UnitType::TypeValue, addedNum); }    \
  void Save##Post##Type() { StoreArmyCounter(UnitLocation::PostValue, UnitType::TypeValue); }
  CASTLE_ARMY_COUNTER_OPS(Wall, Soldiers, Wall, Swordsmen)
  CASTLE_ARMY_COUNTER_OPS(Wall, Archers, Wall, Archer)
  CASTLE_ARMY_COUNTER_OPS(Wall, Knights, Wall, Knight)
  CASTLE_ARMY_COUNTER_OPS(Castle, Soldiers, Castle, Swordsmen)
  CASTLE_ARMY_COUNTER_OPS(Castle, Archers, Castle, Archer)
  CASTLE_ARMY_COUNTER_OPS(Castle, Knights, Castle, Knight)
  CASTLE_ARMY_COUNTER_OPS(Guard, Soldiers, Guard, Swordsmen)
  CASTLE_ARMY_COUNTER_OPS(Guard, Archers, Guard, Archer)
  CASTLE_ARMY_COUNTER_OPS(Guard, Knights, Guard, Knight)
  CASTLE_ARMY_COUNTER_OPS(Patrol, Soldiers, Patrol, Swordsmen)
  CASTLE_ARMY_COUNTER_OPS(Patrol, Archers, Patrol, Archer)
  CASTLE_ARMY_COUNTER_OPS(Patrol, Knights, Patrol, Knight)
  CASTLE_ARMY_COUNTER_OPS(Rest, Soldiers, Rest, Swordsmen)
  CASTLE_ARMY_COUNTER_OPS(Rest, Archers, Rest, Archer)
  CASTLE_ARMY_COUNTER_OPS(Rest, Knights, Rest, Knight)
#undef CASTLE_ARMY_COUNTER_OPS

 private:
  /// The tutorial is switched on: its controller is there and says so.
  bool TutorialSwitchedOn() const;
  bool PartDone(const std::string& key) const;
  int StartNumberOf(UnitLocation post, UnitType type) const;

  int slot_ = 0;
  std::string modeKey_, timeKey_, waveKey_, upgradesKey_, part1Key_, part2Key_, part3Key_, modesStepKey_;
  std::array<std::array<std::string, kUnitTypes>, kPosts> armyKeys_;
  bool loaded_ = false;
};

}  // namespace core
