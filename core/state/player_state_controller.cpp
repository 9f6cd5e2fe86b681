/*
 * Holds the player's balances, arrows, weapon spots, equipped weapon and current quest in one
 * tree, and applies changes that arrive as direct calls or as bus commands. The operations check
 * first, then change the tree through its setters, then either save or leave the change in memory.
 * Loading runs through ValidateValues, which refuses impossible numbers, completes values of 0,
 * refits the weapon spots and drops quests unknown to the game data. The later operations rely on
 * that pass, for instance when they follow the spot pointers without a null check.
 */
#include "core/state/player_state_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/bus/message_bus.h"
#include "core/partners.h"

namespace core {

namespace {

/// Balances stop at the ends of int instead of wrapping around.
int SaturatingAdd(int a, int b) {
  // The sum is made in 64 bits, where two ints cannot overflow, and is narrowed only after the
  // clamp: 2147483647 + 1 stays 2147483647. A negative b is allowed and is not stopped at 0.
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Zero passes. The callers run this before they read or change a balance, so a throw leaves both
// the state and the file as they were.
void CheckAmount(int amount) {
  if (amount < 0) throw std::invalid_argument(kAmountMustBePositiveText);
}

/// Nearest whole number, halves to the even neighbour (25 x 1.5 = 37.5 gives 38).
int RoundHalfToEven(double v) {
  const double lower = std::floor(v);
  // floor makes the fraction lie between 0 and 1 for negative values too. On exactly one half the
  // parity of lower decides: 36.5 has the even 36 below it and stays 36, while 37.5 has the odd 37
  // and goes up.
  const double fraction = v - lower;
  double r = lower;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0)) r = lower + 1;
  // The clamp comes before the cast because converting a double outside the range of int is
  // undefined.
  return static_cast<int>(std::clamp<double>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

/// The player paid for the spot or put a weapon on it.
bool Owned(const MutableArmorySpotData& spot) {
  // A weapon on the spot counts whatever the state says, so a refit never throws away a placed
  // weapon together with a spot still marked Locked or CanBeBought.
  return spot.State() == ArmorySpotState::Unlocked || !spot.ItemId().empty();
}

}  // namespace

GivePlayerCoinsCommand::GivePlayerCoinsCommand(engine::World& world, int coins, std::string from)
    : Coins(coins), From(std::move(from)) {
  // A grant of 0 or a deduction stays silent. The members are already set by then, so the command
  // is complete in either case.
  if (Coins <= 0) return;
  // Hero and sound hub are looked up separately and either may be absent; the other effect still
  // plays.
  if (auto* hero = world.Instance<IPlayerCharacter>()) hero->GoldCollectParticle();
  if (auto* sounds = world.Instance<ISoundHub>()) sounds->CoinCollectd();
}

PlayerStateController::PlayerStateController(engine::World& world)
    : AbstractSerializableController(world, EncryptedFileService::ForWorld(world), kFilename) {
  // The load comes before the registration, so no command can reach a tree that is not filled yet.
  // It is called from this body because virtual calls made here already reach this class's
  // SetInitialValues and ValidateValues; from the base's constructor they would not.
  LoadData();
  MessageBus::Of(world).RegisterHandler(*this);
}

// The mode is asked for anew on each call, so one operation may be saved at once and the next,
// after a change of mode, only kept in memory.
bool PlayerStateController::InPeace() const { return CurrentWorldMode(world_) == WorldModes::PIECE; }

// --- Currencies ---

void PlayerStateController::AddCoins(int amount, bool save) {
  CheckAmount(amount);
  data_->Bank().SetCoins(SaturatingAdd(data_->Bank().Coins(), amount));
  if (save) SaveData();
}

void PlayerStateController::AddBeans(int amount, bool save) {
  CheckAmount(amount);
  data_->Bank().SetBeans(SaturatingAdd(data_->Bank().Beans(), amount));
  if (save) SaveData();
}

void PlayerStateController::AddGems(int amount, bool save) {
  CheckAmount(amount);
  data_->Bank().SetGems(SaturatingAdd(data_->Bank().Gems(), amount));
  if (save) SaveData();
}

void PlayerStateController::AddMiracleStones(int amount, bool save) {
  CheckAmount(amount);
  data_->Bank().SetMiracleStones(SaturatingAdd(data_->Bank().MiracleStones(), amount));
  if (save) SaveData();
}

void PlayerStateController::AddPickedUp(CurrencyTypes type, int amount) {
  switch (type) {
    // Only gold depends on the mode. A negative amount throws from the add operation for every
    // currency here.
    case CurrencyTypes::GOLD: AddCoins(amount, InPeace()); return;
    case CurrencyTypes::BEANS: AddBeans(amount, true); return;
    case CurrencyTypes::GEMS: AddGems(amount, true); return;
    case CurrencyTypes::MIRACLE_STONE: AddMiracleStones(amount, true); return;
  }
}

bool PlayerStateController::BuyWithCoins(int amount) {
  CheckAmount(amount);
  auto& bank = data_->Bank();
  // With the amount known to be at least 0, passing this test means the subtraction ends between 0
  // and the old balance: 120 coins pay a price of 120 and leave 0, while a price of 121 returns
  // false.
  if (bank.Coins() < amount) return false;
  bank.SetCoins(bank.Coins() - amount);
  if (InPeace()) SaveData();
  return true;
}

// Differs from BuyWithCoins only in the save, which does not ask for the mode. As the whole tree
// is written, coin and arrow changes still waiting in memory go to the file with it.
bool PlayerStateController::BuyWithCoinsAtPrepare(int amount) {
  CheckAmount(amount);
  auto& bank = data_->Bank();
  if (bank.Coins() < amount) return false;
  bank.SetCoins(bank.Coins() - amount);
  SaveData();
  return true;
}

bool PlayerStateController::BuyWithBeans(int amount) {
  CheckAmount(amount);
  auto& bank = data_->Bank();
  // Logged before the comparison, so a refused purchase leaves its numbers in the log as well.
  world_.GetLog().Info("Current: " + std::to_string(bank.Beans()) + ", required: " + std::to_string(amount));
  if (bank.Beans() < amount) return false;
  bank.SetBeans(bank.Beans() - amount);
  SaveData();
  return true;
}

bool PlayerStateController::BuyWithGems(int amount) {
  CheckAmount(amount);
  auto& bank = data_->Bank();
  world_.GetLog().Info("Current Gems Num: " + std::to_string(bank.Gems()));
  if (bank.Gems() < amount) return false;
  bank.SetGems(bank.Gems() - amount);
  // The second line shows the balance after payment; a refused purchase logs only the first.
  world_.GetLog().Info("Current Gems Num: " + std::to_string(bank.Gems()));
  SaveData();
  return true;
}

bool PlayerStateController::BuyWithMiracleStones(int amount) {
  CheckAmount(amount);
  auto& bank = data_->Bank();
  world_.GetLog().Info("Current: " + std::to_string(bank.MiracleStones()) + ", required: " + std::to_string(amount));
  if (bank.MiracleStones() < amount) return false;
  bank.SetMiracleStones(bank.MiracleStones() - amount);
  SaveData();
  return true;
}

bool PlayerStateController::Buy(CurrencyTypes type, int price) {
  switch (type) {
    // Gold takes the purchase that saves only in peace; the other three currencies are saved as
    // soon as they are paid.
    case CurrencyTypes::GOLD: return BuyWithCoins(price);
    case CurrencyTypes::BEANS: return BuyWithBeans(price);
    case CurrencyTypes::GEMS: return BuyWithGems(price);
    case CurrencyTypes::MIRACLE_STONE: return BuyWithMiracleStones(price);
  }
  // Reached only by a number outside the enum, which a value read from a file or message can hold.
  return false;
}

// Only compares and reserves nothing, so the purchase itself compares again. The price does not go
// through CheckAmount here, and a negative one does not throw as it does in Buy.
bool PlayerStateController::HaveEnoughCurrency(CurrencyTypes type, int price) const {
  const auto& bank = data_->Bank();
  switch (type) {
    case CurrencyTypes::GOLD: return bank.Coins() >= price;
    case CurrencyTypes::BEANS: return bank.Beans() >= price;
    case CurrencyTypes::GEMS: return bank.Gems() >= price;
    case CurrencyTypes::MIRACLE_STONE: return bank.MiracleStones() >= price;
  }
  return false;
}

void PlayerStateController::AddArrows(int amount) {
  if (amount > 0)
    if (auto* sounds = world_.Instance<ISoundHub>()) sounds->ArrowCollected();
  auto& inventory = data_->Inventory();
  // CheckAmount is left out on purpose of the sign: an amount of -1 takes one arrow, and
  // SaturatingAdd handles both directions.
  inventory.SetArrows(SaturatingAdd(inventory.Arrows(), amount));
  if (InPeace()) SaveData();
}

// --- Armoury and hero ---

void PlayerStateController::SetItemToSpot(int slotIndex, const std::string& itemId) {
  for (auto& spot : data_->ArsenalData().WeaponSpots()) {
    // The spot is found by its SpotIndex and not by its position in the list.
    if (spot->SpotIndex() != slotIndex) continue;
    // Thrown before the change, so the weapon already there stays and nothing is saved. An
    // occupied spot is never overwritten.
    if (!spot->ItemId().empty()) throw std::logic_error(kSpotHasItemText);
    spot->SetItemId(itemId);
    SaveData();
    return;
  }
  throw std::invalid_argument("No weapon spot " + std::to_string(slotIndex));
}

void PlayerStateController::SetBasicEnergyLevel() { data_->CharStats().SetMaxEnergy(Config().DefaultCharStats.InitialMaxEnergy); }

// Worked out from the game data each time and not from the current maximum, so applying it twice
// does not raise the energy twice. An initial 103 gives 154.5, which rounds to 154.
int PlayerStateController::MonumentMaxEnergy() const { return RoundHalfToEven(Config().DefaultCharStats.InitialMaxEnergy * 1.5); }

void PlayerStateController::SetIncreasedByMonumentMaxEnergy() { data_->CharStats().SetMaxEnergy(MonumentMaxEnergy()); }

// Only the purse is set here. A level or maximum of 0 and missing weapon spots are the business of
// ValidateValues.
void PlayerStateController::SetInitialValues() { SetInitialPurse(); }

// Replaces the four balances instead of adding to them, and leaves the arrows alone.
void PlayerStateController::SetInitialPurse() {
  const DefaultCharStats& defaults = Config().DefaultCharStats;
  auto& bank = data_->Bank();
  bank.SetCoins(defaults.InitialCoins);
  bank.SetGems(defaults.InitialGems);
  bank.SetBeans(defaults.InitialBeans);
  bank.SetMiracleStones(defaults.InitialMiracleStones);
}

void PlayerStateController::ResetPurseInTutorial() {
  if (!IsTutorialCompleted(world_)) SetInitialPurse();
}

// Repairs the tree in place and returns one reason for each refusal; an empty list means that
// nothing was touched. It must run before the zeros are completed, since several repairs set 0 and
// count on that step.
std::vector<std::string> PlayerStateController::RefuseImpossibleValues() {
  std::vector<std::string> reasons;
  // Balances: no purchase takes more than there is.
  auto& bank = data_->Bank();
  // The setter is passed in because each field has its own. Coins of -7 give the reason
  // "/Bank/Coins is -7, below 0" and a balance of 0.
  auto balance = [&reasons](const char* name, int value, auto set) {
    if (value >= 0) return;
    reasons.push_back(std::string("/") + name + " is " + std::to_string(value) + ", below 0");
    set(0);
  };
  balance("Bank/Gems", bank.Gems(), [&](int v) { bank.SetGems(v); });
  balance("Bank/Beans", bank.Beans(), [&](int v) { bank.SetBeans(v); });
  balance("Bank/Coins", bank.Coins(), [&](int v) { bank.SetCoins(v); });
  balance("Bank/MiracleStones", bank.MiracleStones(), [&](int v) { bank.SetMiracleStones(v); });
  auto& inventory = data_->Inventory();
  balance("Inventory/Arrows", inventory.Arrows(), [&](int v) { inventory.SetArrows(v); });

  auto& stats = data_->CharStats();
  // No play reaches a level or a health of millions; such a value would
  // overflow the sums made from it.
  constexpr int kMostStat = 1000000;
  // A level of 0 is not refused: ValidateValues turns it into 1 without a reason. A level of -3 or
  // of 2000000 is refused and becomes 1 here.
  if (stats.Level() < 0) {
    reasons.push_back("/CharStats/Level is " + std::to_string(stats.Level()) + ", below 1");
    stats.SetLevel(1);
  } else if (stats.Level() > kMostStat) {
    reasons.push_back("/CharStats/Level is " + std::to_string(stats.Level()) + ", above " + std::to_string(kMostStat));
    stats.SetLevel(1);
  }
  // 0 is completed from the game data below.
  if (stats.MaxHealth() < 0) {
    reasons.push_back("/CharStats/MaxHealth is " + std::to_string(stats.MaxHealth()) + ", below 0");
    stats.SetMaxHealth(0);
  } else if (stats.MaxHealth() > kMostStat) {
    reasons.push_back("/CharStats/MaxHealth is " + std::to_string(stats.MaxHealth()) + ", above " + std::to_string(kMostStat));
    stats.SetMaxHealth(0);
  }
  if (stats.MaxEnergy() < 0) {
    reasons.push_back("/CharStats/MaxEnergy is " + std::to_string(stats.MaxEnergy()) + ", below 0");
    stats.SetMaxEnergy(0);
  }

  auto& quests = data_->Quests();
  const auto questState = quests.QuestState();
  // The state is stored as a plain number, so a file can hold one that no enumerator has. The two
  // comparisons suffice because the values run from 0 to 2 without a gap.
  if (questState < QuestState::None || questState > QuestState::Completed) {
    // A held quest goes on unfinished: that is how the game starts every quest.
    const QuestState fixed = quests.QuestId().empty() ? QuestState::None : QuestState::Active;
    reasons.push_back("/Quests/QuestState is " + std::to_string(static_cast<int>(questState)) + ", not a quest state");
    quests.SetQuestState(fixed);
  }

  // Spots: an empty slot, a state outside its enum, an index outside the
  // list or a second spot of one index is not a spot; the fitting below
  // lays out whatever is missing afresh.
  auto& spots = data_->ArsenalData().WeaponSpots();
  // Taken before anything is dropped, so indices are judged against the list as read: with four
  // entries, 0 to 3 are valid.
  const auto saved = static_cast<std::int64_t>(spots.size());
  std::vector<bool> seen(spots.size(), false);
  std::vector<std::shared_ptr<MutableArmorySpotData>> kept;
  for (std::size_t i = 0; i < spots.size(); ++i) {
    const std::string at = "/ArsenalData/WeaponSpots/" + std::to_string(i);
    const auto& spot = spots[i];
    if (!spot) {
      reasons.push_back(at + " is empty");
      continue;
    }
    const auto state = spot->State();
    const int index = spot->SpotIndex();
    // Each spot gets at most one reason. The range test has to stand before the look into seen,
    // which would otherwise be read out of bounds. A spot refused for its state does not mark its
    // index, so a later sound spot with the same index is still kept.
    if (state < ArmorySpotState::Locked || state > ArmorySpotState::Unlocked)
      reasons.push_back(at + "/State is " + std::to_string(static_cast<int>(state)) + ", not a spot state");
    else if (index < 0 || index >= saved)
      reasons.push_back(at + "/SpotIndex is " + std::to_string(index) + ", outside the list");
    else if (seen[std::size_t(index)])
      reasons.push_back(at + "/SpotIndex " + std::to_string(index) + " is there twice");
    else {
      seen[std::size_t(index)] = true;
      kept.push_back(spot);
    }
  }
  // The sizes differ exactly when a spot was refused; otherwise the list is not assigned at all.
  if (kept.size() != spots.size()) spots = std::move(kept);
  return reasons;
}

void PlayerStateController::ValidateValues() {
  const GameData& config = Config();
  const DefaultCharStats& defaults = config.DefaultCharStats;
  const std::vector<std::string> refused = RefuseImpossibleValues();
  // Comes before the SaveData at the end of this method, while the file has not yet been
  // overwritten with the repaired tree.
  RefuseLoaded(refused);
  auto& stats = data_->CharStats();
  // Completing a 0 here does not by itself cause the save below; the value reaches the file with
  // the next save.
  if (stats.Level() == 0) stats.SetLevel(1);
  if (stats.MaxHealth() == 0) stats.SetMaxHealth(defaults.InitialMaxHealth);
  // Only a maximum of 0 is filled in, so a saved one stays even when the game data has changed
  // since. The monument decides which of the two values is used.
  if (stats.MaxEnergy() == 0) stats.SetMaxEnergy(EnergyMonumentState(world_) == 1 ? MonumentMaxEnergy() : defaults.InitialMaxEnergy);
  // When the count matches, the spots stay as saved.
  const bool otherCount =
      data_->ArsenalData().WeaponSpots().size() != std::size_t(std::max(0, config.ArsenalData.TotalWeaponSpots));
  // After a refusal the count may match although an index is missing, so a refusal leads to a fit
  // as well.
  const bool fitted = (otherCount || !refused.empty()) && FitWeaponSpots();
  // Called in its own statement, because inside the condition below a true fitted would skip it.
  const bool questsDropped = DropUnknownQuests();
  if (fitted || questsDropped || !refused.empty()) SaveData();
}

bool PlayerStateController::DropUnknownQuests() {
  // A quest the game data no longer holds (a changed table, an edited file)
  // would hold the player for ever: no giver offers while one is current,
  // and no target or reward can finish it. The file itself is sound, so it
  // is no damage: the stale id goes with one warning and the rest stays.
  const GameData& config = Config();
  auto& quests = data_->Quests();
  std::vector<std::string> dropped;
  const std::string current = quests.QuestId();
  if (!current.empty()) {
    const CharacterQuests* giver = config.GiverOf(current);
    if (!giver) {
      // The quest counts as neither done nor cancelled by the player: it leaves no entry among the
      // completed ones.
      dropped.push_back(current);
      quests.SetNpcId("");
      quests.SetQuestId("");
      quests.SetQuestState(QuestState::None);
    } else if (quests.NpcId() != giver->Character) {
      // The reward is paid by the giver whose id is NpcId: a wrong one would never pay.
      quests.SetNpcId(giver->Character);
    }
  } else if (quests.QuestState() != QuestState::None || !quests.NpcId().empty()) {
    // Without a quest id, a leftover giver or state has no meaning. It is cleared without a
    // warning, as no quest is lost.
    quests.SetNpcId("");
    quests.SetQuestState(QuestState::None);
  }
  auto& completed = quests.CompletedQuets();
  const std::size_t before = completed.size();
  // The predicate also collects the ids for the warning, so an unknown id saved twice is listed
  // twice. The remaining quests keep their order.
  std::erase_if(completed, [&](const std::string& id) {
    if (config.FindQuest(id)) return false;
    dropped.push_back(id);
    return true;
  });
  if (dropped.empty()) return completed.size() != before;
  std::string ids;
  // Two dropped ids a and b become "[a], [b]".
  for (const auto& id : dropped) ids += (ids.empty() ? "[" : ", [") + id + "]";
  world_.GetLog().Warning(Filename() + ".json: the quest" + (dropped.size() == 1 ? " " : "s ") + ids +
                          (dropped.size() == 1 ? " is" : " are") + " in no quest table; dropped, the other quests kept");
  return true;
}

// Needs a list without null entries, which RefuseImpossibleValues ensures beforehand. Example: the
// game data has 6 spots, 2 of them initial, and the file has 0 to 2 unlocked and 3 for sale. Then
// kept is 3, spots 0 to 2 stay, 3 is made anew as CanBeBought, and 4 and 5 are Locked. With only 2
// spots in the game data, count would still be 3.
bool PlayerStateController::FitWeaponSpots() {
  const ArsenalData& arsenal = Config().ArsenalData;
  auto& spots = data_->ArsenalData().WeaponSpots();
  // The game writes the spots by index from 0; an index outside the saved
  // list's length comes from a damaged file and is dropped.
  const int saved = static_cast<int>(std::min<std::size_t>(spots.size(), std::numeric_limits<int>::max()));
  auto usable = [saved](int index) { return index >= 0 && index < saved; };
  // A game data with fewer spots never takes away what was bought or placed.
  int kept = 0;
  for (const auto& spot : spots)
    if (usable(spot->SpotIndex()) && Owned(*spot)) kept = std::max(kept, spot->SpotIndex() + 1);
  const int count = std::max(kept, std::max(0, arsenal.TotalWeaponSpots));

  // Position equals SpotIndex in this list, and a null pointer marks a spot still to be laid out.
  std::vector<std::shared_ptr<MutableArmorySpotData>> fitted(static_cast<std::size_t>(count));
  bool buyable = false;
  for (const auto& spot : spots) {
    const int i = spot->SpotIndex();
    // Passing i < kept also keeps the access inside fitted, since count is at least kept. Of two
    // spots with one index the first stays.
    if (!usable(i) || i >= kept || fitted[std::size_t(i)]) continue;
    fitted[std::size_t(i)] = spot;
    // Remembers a kept spot that is already for sale, so the loop below does not offer a second
    // one.
    buyable = buyable || spot->State() == ArmorySpotState::CanBeBought;
  }
  // The spots not bought yet: open while below the game data's initial ones,
  // then the next one to buy (unless a kept spot already is), then locked.
  for (int i = 0; i < count; ++i) {
    auto& slot = fitted[std::size_t(i)];
    if (slot) continue;
    slot = std::make_shared<MutableArmorySpotData>();
    slot->SetSpotIndex(i);
    ArmorySpotState state = ArmorySpotState::Locked;
    if (i < arsenal.InitialWeaponSpots) state = ArmorySpotState::Unlocked;
    else if (!buyable) {
      state = ArmorySpotState::CanBeBought;
      buyable = true;
    }
    slot->SetState(state);
  }
  // Compares the pointers and not the contents: a freshly made spot or a changed order counts as a
  // change, while the same objects in the same places do not.
  if (fitted == spots) return false;
  spots = std::move(fitted);
  return true;
}

void PlayerStateController::Handle(const BuyNextWeaponSlotCommand&) {
  const ArsenalData& arsenal = Config().ArsenalData;
  auto& spots = data_->ArsenalData().WeaponSpots();
  // The initial spots are counted too, which is why they are subtracted again for the price.
  const auto unlocked = std::count_if(spots.begin(), spots.end(), [](const auto& s) { return s->State() == ArmorySpotState::Unlocked; });
  const auto total = static_cast<std::ptrdiff_t>(spots.size());
  if (unlocked == total) throw std::logic_error(kAllSlotsPurchasedText);
  // Every check comes before the first change, so a failed purchase changes nothing.
  const std::ptrdiff_t priceIndex = unlocked - arsenal.InitialWeaponSpots;
  // With 2 initial spots and prices 50 and 100, the third unlock reads index 0 and the fourth
  // index 1; a fifth has no price and throws. The index is negative when fewer spots are open than
  // the game data's initial number.
  if (priceIndex < 0 || priceIndex >= static_cast<std::ptrdiff_t>(arsenal.WeaponSpotsPrice.size()))
    throw std::logic_error("No price for weapon slot " + std::to_string(unlocked + 1));
  const int price = arsenal.WeaponSpotsPrice[std::size_t(priceIndex)];
  auto next = std::find_if(spots.begin(), spots.end(), [](const auto& s) { return s->State() == ArmorySpotState::CanBeBought; });
  if (next == spots.end()) throw std::logic_error("No weapon slot can be bought");
  auto& bank = data_->Bank();
  // The gems are compared here and not through BuyWithGems, which would save on its own: spot and
  // payment go into the file with one save.
  if (bank.Gems() < price) throw std::logic_error(kNoFundsForSlotText);

  const int index = (*next)->SpotIndex();
  (*next)->SetState(ArmorySpotState::Unlocked);
  // unlocked is the count from before this purchase. With 4 spots, buying the third gives 3 <= 3
  // and puts the next one up for sale; buying the last gives 4 <= 3 and offers nothing.
  if (unlocked + 1 <= total - 1) {
    for (auto& s : spots)
      if (s->SpotIndex() == index + 1) {
        s->SetState(ArmorySpotState::CanBeBought);
        break;
      }
  }
  bank.SetGems(bank.Gems() - price);
  SaveData();
  // Sent last, so a handler finds the spot open, the gems paid and the save already made.
  MessageBus::Of(world_).DispatchEvent(WeaponSlotUnlockedEvent());
}

void PlayerStateController::Handle(const EquipSwordCommand& command) {
  // Equipping changes only this id; the weapon spots stay as they are.
  data_->Equipment().SetWeaponId(command.ItemId);
  SaveData();
}

// --- Bank commands ---

void PlayerStateController::Handle(const GivePlayerCoinsCommand& command) {
  // Does not go through AddCoins, which throws for a negative amount, while a grant may have
  // either sign.
  data_->Bank().SetCoins(SaturatingAdd(data_->Bank().Coins(), command.Coins));
  if (InPeace()) SaveData();
}

// Nothing is stored or saved here: the experience goes straight to the receiver, and without one
// the command has no effect.
void PlayerStateController::Handle(const GivePlayerXpCommand& command) {
  // Experience belongs to the hero's level; credit it whenever a level exists.
  if (auto* level = world_.Instance<IExperienceReceiver>()) level->AddXP(static_cast<float>(command.Xp));
}

void PlayerStateController::Handle(const GivePlayerGemsCommand& command) {
  // Like the coin grant this takes either sign, but it is saved in every mode.
  data_->Bank().SetGems(SaturatingAdd(data_->Bank().Gems(), command.Gems));
  SaveData();
}

// --- Quests ---

const QuestData& PlayerStateController::CurrentQuest() const {
  const std::string& id = data_->Quests().QuestId();
  // The visit, talk and completion handlers rely on this throw and do not test for a missing quest
  // themselves.
  if (id.empty()) throw std::runtime_error("There is no current quest");
  const QuestData* quest = Config().FindQuest(id);
  if (!quest) throw std::runtime_error("The current quest [" + id + "] is in no quest table");
  return *quest;
}

// Clears three fields one after the other, so a subscriber told of the NpcId change still finds
// the old QuestId. With save false the caller must save.
void PlayerStateController::CancelQuest(bool save) {
  auto& quests = data_->Quests();
  quests.SetNpcId("");
  quests.SetQuestId("");
  quests.SetQuestState(QuestState::None);
  if (save) SaveData();
}

void PlayerStateController::Handle(const CancelCurrentQuestCommand&) { CancelQuest(true); }

void PlayerStateController::Handle(const StartQuestCommand& command) {
  // The giver is looked up before anything changes, so an unknown quest throws and the current one
  // stays. NpcId comes from the table and thus agrees with the check made on loading.
  const CharacterQuests* giver = Config().GiverOf(command.QuestId);
  if (!giver) throw std::runtime_error("No quest giver has the quest [" + command.QuestId + "]");
  auto& quests = data_->Quests();
  quests.SetNpcId(giver->Character);
  quests.SetQuestId(command.QuestId);
  quests.SetQuestState(QuestState::Active);
  SaveData();
}

void PlayerStateController::Handle(const VisitQuestPlaceCommand& command) {
  const QuestData& quest = CurrentQuest();
  // Both the kind of quest and the place must match. Otherwise the error is only logged, and the
  // quest stays as it was.
  if (quest.QuestType != QuestSubType::Visit || quest.PlaceId != command.PlaceId) {
    world_.GetLog().Error("Quest place [" + command.PlaceId + "] is not part of your current quest");
    return;
  }
  data_->Quests().SetQuestState(QuestState::Completed);
  SaveData();
}

void PlayerStateController::Handle(const TalkToNpcCommand& command) {
  const QuestData& quest = CurrentQuest();
  // The counterpart of the visit check, with the person in place of the place. A match only marks
  // the quest Completed; it stays current until CompleteQuestCommand hands it in.
  if (quest.QuestType != QuestSubType::TalkTo || quest.PersonId != command.NpcId) {
    world_.GetLog().Error("Npc [" + command.NpcId + "] is not part of your current quest");
    return;
  }
  data_->Quests().SetQuestState(QuestState::Completed);
  SaveData();
}

void PlayerStateController::Handle(const CompleteQuestCommand&) {
  auto& quests = data_->Quests();
  // Tested before CurrentQuest is called, so a command that comes without any quest, in state
  // None, is logged and does not throw.
  if (quests.QuestState() != QuestState::Completed) {
    world_.GetLog().Error(kCompleteNotFinishedText);
    return;
  }
  // The id is copied before CancelQuest empties the current quest.
  const std::string id = CurrentQuest().Id;
  quests.CompletedQuets().push_back(id);
  // No save here, so that the new entry and the cleared quest reach the file together in the save
  // that follows.
  CancelQuest(false);
  SaveData();
}

}  // namespace core
