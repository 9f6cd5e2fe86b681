#pragma once
// The single owner of the player state and its save file "State.json".
// Everyone else reads the state through State() and changes it only through
// the operations below and the bus commands of player_commands.h. Purchases
// tell whether the funds sufficed and change nothing when they did not.
//
// Created on first use of the world (PlayerStateController::I(world)): it
// loads or creates "State.json", validates it, then registers on the bus. A
// new state starts with the game data's purse; whether a saved purse is reset
// to it during the tutorial is decided at the start of play, since the
// tutorial's saves may come to the world after the state (ResetPurseInTutorial).
//
// What is written at once and what only in peace (the world's mode is
// PIECE): coin purchases with BuyWithCoins, coin grants and arrow changes
// wait for peace; they change memory and notify at once and reach the file
// with the next save of any kind. Everything else that the tables of the
// operations mark is written at once.

#include <string>
#include <vector>

#include "core/bus/handler.h"
#include "core/config/game_data.h"
#include "core/state/player_commands.h"
#include "core/state/player_state.h"
#include "core/state/serializable_controller.h"
#include "engine/world.h"

namespace core {

/// "Amount must be > 0": a negative amount to an add or buy operation.
inline constexpr const char* kAmountMustBePositiveText = "Amount must be > 0";
inline constexpr const char* kSpotHasItemText = "Spot already has an item";
inline constexpr const char* kAllSlotsPurchasedText = "Already purchased all available slots";
inline constexpr const char* kNoFundsForSlotText = "Not enough funds to purchase next weapon slot";
inline constexpr const char* kCompleteNotFinishedText = "Trying to complete not finished quest";

class PlayerStateController final
    : public engine::WorldSystem,
      public AbstractSerializableController<MutablePlayerState>,
      public Handles<BuyNextWeaponSlotCommand, EquipSwordCommand, GivePlayerCoinsCommand, GivePlayerXpCommand,
                     GivePlayerGemsCommand, CancelCurrentQuestCommand, StartQuestCommand, VisitQuestPlaceCommand,
                     CompleteQuestCommand, TalkToNpcCommand> {
 public:
  static constexpr const char* kFilename = "State";

  explicit PlayerStateController(engine::World& world);
  /// The world's controller, created (and the file loaded) on first use.
  static PlayerStateController& I(engine::World& world) { return world.System<PlayerStateController>(); }

  /// The live tree: subscribers see every change at once.
  const ReadonlyPlayerState& State() const { return *data_; }

  // Adds; each throws std::invalid_argument (kAmountMustBePositiveText) for a negative amount.
  void AddCoins(int amount, bool save);
  void AddBeans(int amount, bool save);
  void AddGems(int amount, bool save);
  void AddMiracleStones(int amount, bool save);
  /// What the hero takes from the ground. Coins found in preparation or war
  /// are written with the next save; the rest is written at once. Types
  /// that are no currency add nothing.
  void AddPickedUp(CurrencyTypes type, int amount);

  // Purchases: true when the balance was at least the amount, and only then
  // is anything taken. Negative amounts throw as above.
  /// Saved only in peace.
  bool BuyWithCoins(int amount);
  /// Saved at once when paid.
  bool BuyWithCoinsAtPrepare(int amount);
  bool BuyWithBeans(int amount);
  bool BuyWithGems(int amount);
  bool BuyWithMiracleStones(int amount);
  /// The purchase of that currency; false for a type that is none, and when
  /// the funds do not suffice: the caller grants nothing then.
  [[nodiscard]] bool Buy(CurrencyTypes type, int price);
  /// The balance of that currency is at least price; false for other types.
  bool HaveEnoughCurrency(CurrencyTypes type, int price) const;

  /// Arrows += amount, any sign (a manned ballista spends one a shot); the
  /// pickup sound first when above 0. Saved only in peace.
  void AddArrows(int amount);
  bool HasArrows() const { return data_->Inventory().Arrows() > 0; }
  int GetArrows() const { return data_->Inventory().Arrows(); }

  /// Puts a weapon on the spot with that SpotIndex; saved. Throws
  /// std::logic_error (kSpotHasItemText) when the spot holds one, and
  /// std::invalid_argument when there is no such spot.
  void SetItemToSpot(int slotIndex, const std::string& itemId);
  /// The current QuestId is neither null nor empty.
  bool HasActiveQuest() const { return !data_->Quests().QuestId().empty(); }

  /// The start of play: until the tutorial's first part is done every start
  /// begins with the game data's purse again, so what was earned before it
  /// does not survive a restart. Not saved by itself.
  void ResetPurseInTutorial();

  /// Max energy := InitialMaxEnergy; not saved by itself.
  void SetBasicEnergyLevel();
  /// Max energy := InitialMaxEnergy x 1.5, halves to even; not saved by itself.
  void SetIncreasedByMonumentMaxEnergy();

  void Handle(const BuyNextWeaponSlotCommand& command) override;
  void Handle(const EquipSwordCommand& command) override;
  void Handle(const GivePlayerCoinsCommand& command) override;
  void Handle(const GivePlayerXpCommand& command) override;
  void Handle(const GivePlayerGemsCommand& command) override;
  void Handle(const CancelCurrentQuestCommand& command) override;
  void Handle(const StartQuestCommand& command) override;
  void Handle(const VisitQuestPlaceCommand& command) override;
  void Handle(const CompleteQuestCommand& command) override;
  void Handle(const TalkToNpcCommand& command) override;

 protected:
  /// A new game's purse.
  void SetInitialValues() override;
  /// Completes the maxima and the spots; values no game writes (negative
  /// balances, states outside their enum, empty or misnumbered spots) are
  /// refused with one line, the file as read kept aside, and saved without.
  void ValidateValues() override;

 private:
  const GameData& Config() const { return GameData::Data(world_); }
  bool InPeace() const;
  int MonumentMaxEnergy() const;
  void SetInitialPurse();
  /// Refuses what no game writes; each reason names its JSON path.
  std::vector<std::string> RefuseImpossibleValues();
  /// Fits the spots to the game data's number: every spot up to the last one
  /// bought or holding a weapon stays as it is, the rest is laid out afresh
  /// after it. True when the list changed.
  bool FitWeaponSpots();
  /// The quest whose id is the current QuestId; throws std::runtime_error without one.
  const QuestData& CurrentQuest() const;
  void CancelQuest(bool save);
  /// Saved quest ids the game data does not hold are dropped with one
  /// warning; true when anything was changed.
  bool DropUnknownQuests();
};

}  // namespace core
