#pragma once
// Messages that change the player state, and the event it sends. The player
// state controller handles every command here.

#include <string>

#include "core/bus/message.h"

namespace engine {
class World;
}

namespace core {

// Armoury.
CASTLE_COMMAND(BuyNextWeaponSlotCommand);
CASTLE_COMMAND(EquipSwordCommand, (std::string, ItemId));
CASTLE_EVENT(WeaponSlotUnlockedEvent);

// Bank. From names the sender: "FarmBuilding", "FortressBuilding", "CoinRewardView".
CASTLE_COMMAND(GivePlayerXpCommand, (int, Xp), (std::string, From));
CASTLE_COMMAND(GivePlayerGemsCommand, (int, Gems), (std::string, From));

/// A coin grant. Building one with coins above 0 plays the hero's gold effect
/// and the coin sound at once, sent or not; the coins arrive with the delivery.
class GivePlayerCoinsCommand final : public BaseCommand {
 public:
  GivePlayerCoinsCommand(engine::World& world, int coins, std::string from);
  int Coins = 0;     ///< Any sign: the grant is not checked.
  std::string From;  ///< The sender.
  std::string_view Tag() const override { return "GivePlayerCoinsCommand"; }
  CASTLE_MESSAGE_FIELDS(Coins, From)
};

// Quests.
CASTLE_COMMAND(CancelCurrentQuestCommand);
CASTLE_COMMAND(StartQuestCommand, (std::string, QuestId));
CASTLE_COMMAND(VisitQuestPlaceCommand, (std::string, PlaceId));
CASTLE_COMMAND(CompleteQuestCommand);
CASTLE_COMMAND(TalkToNpcCommand, (std::string, NpcId));

}  // namespace core
