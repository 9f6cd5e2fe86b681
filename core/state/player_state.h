#pragma once
// The player state, kept in the save file "State.json": the bank, the
// inventory, the current quest, the hero's level and maxima, the armoury's
// weapon spots and the equipped weapon. Screens get the read-only views and
// subscribe to their notifications; PlayerStateController owns the tree.

#include <string>

#include "core/state/game_enums.h"
#include "core/state/record.h"

namespace core {

#define CASTLE_BANK_DATA(VALUE, LIST, CHILD) \
  VALUE(int, Gems, Notify)                   \
  VALUE(int, Beans, Notify)                  \
  VALUE(int, Coins, Notify)                  \
  VALUE(int, MiracleStones, Notify)
CASTLE_STATE_RECORD(BankData, CASTLE_BANK_DATA);

#define CASTLE_INVENTORY_DATA(VALUE, LIST, CHILD) VALUE(int, Arrows, Notify)
CASTLE_STATE_RECORD(InventoryData, CASTLE_INVENTORY_DATA);

// NpcId is the giver of the current quest, QuestId the quest (both empty or
// null without one); CompletedQuets lists the handed-in quests in order. The
// key is spelled so in every save.
#define CASTLE_QUEST_DATA(VALUE, LIST, CHILD) \
  VALUE(std::string, NpcId, Notify)           \
  VALUE(std::string, QuestId, Notify)         \
  LIST(std::string, CompletedQuets)           \
  VALUE(::core::QuestState, QuestState, Notify)
CASTLE_STATE_RECORD(QuestData, CASTLE_QUEST_DATA);

// Level is at least 1 once loaded; the maxima are the hero's health and energy.
#define CASTLE_CHAR_STATS(VALUE, LIST, CHILD) \
  VALUE(int, Level, Notify)                   \
  VALUE(int, MaxHealth, Notify)               \
  VALUE(int, MaxEnergy, Notify)
CASTLE_STATE_RECORD(CharStats, CASTLE_CHAR_STATS);

// One weapon spot: its number from 0, the weapon on it (empty or null: none)
// and whether it is open.
#define CASTLE_ARMORY_SPOT_DATA(VALUE, LIST, CHILD) \
  VALUE(int, SpotIndex, Plain)                      \
  VALUE(std::string, ItemId, Notify)                \
  VALUE(::core::ArmorySpotState, State, Notify)
CASTLE_STATE_RECORD(ArmorySpotData, CASTLE_ARMORY_SPOT_DATA);

// WeaponSpotsUnlocked stays in the file but nothing changes it: the spots'
// states tell which are open.
#define CASTLE_ARSENAL_DATA(VALUE, LIST, CHILD) \
  VALUE(int, WeaponSpotsUnlocked, Notify)       \
  LIST(::core::MutableArmorySpotData, WeaponSpots)
CASTLE_STATE_RECORD(ArsenalData, CASTLE_ARSENAL_DATA);

#define CASTLE_EQUIPMENT(VALUE, LIST, CHILD) VALUE(std::string, WeaponId, Notify)
CASTLE_STATE_RECORD(Equipment, CASTLE_EQUIPMENT);

#define CASTLE_PLAYER_STATE(VALUE, LIST, CHILD) \
  CHILD(BankData, Bank)                         \
  CHILD(InventoryData, Inventory)               \
  CHILD(QuestData, Quests)                      \
  CHILD(CharStats, CharStats)                   \
  CHILD(ArsenalData, ArsenalData)               \
  CHILD(Equipment, Equipment)
CASTLE_STATE_RECORD(PlayerState, CASTLE_PLAYER_STATE);

}  // namespace core
