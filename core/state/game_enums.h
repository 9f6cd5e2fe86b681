#pragma once
// Enumerations shared by the state records, the save files, the messages and
// the configuration. Each is stored and sent as its number, so the numbers
// are part of the save format and must never change.

#include <cstdint>

namespace core {

/// The day-cycle mode.
enum class GameMode : std::int32_t { Peace = 0, Preparation = 1, War = 2 };

/// The state of the player's current quest.
enum class QuestState : std::int32_t { None = 0, Active = 1, Completed = 2 };

/// What a quest asks for.
enum class QuestSubType : std::int32_t { TalkTo = 0, Visit = 1, Collect = 2 };

/// Which marker a quest giver shows.
enum class QuestType : std::int32_t { Main = 0, Side = 1 };

/// One weapon spot of the armoury.
enum class ArmorySpotState : std::int32_t { Locked = 0, CanBeBought = 1, Unlocked = 2 };

/// The trained unit types (the unit AI numbers them alike: SOLDIER, ARCHER, KNIGHT).
enum class UnitType : std::int32_t { Swordsmen = 0, Archer = 1, Knight = 2 };

/// The five posts; Castle is the defence line before the gate.
enum class UnitLocation : std::int32_t { Wall = 0, Castle = 1, Guard = 2, Patrol = 3, Rest = 4 };

/// The currency a price is paid in (the shops' CurrencyTypes).
enum class CurrencyTypes : std::int32_t { GOLD = 0, BEANS = 1, GEMS = 2, MIRACLE_STONE = 3 };

/// What a market stall sells; its name is part of the stall's sale keys
/// ("Sold" + name + product index).
enum class ItemType : std::int32_t { CARD = 0, MIRACLE_STONE = 1, SNACK = 2, WEAPONARY = 3, MOUNTS = 4 };

/// The name of a stall's goods as the sale keys spell it; "" for a number outside the list.
inline const char* ItemTypeName(ItemType t) {
  switch (t) {
    case ItemType::CARD: return "CARD";
    case ItemType::MIRACLE_STONE: return "MIRACLE_STONE";
    case ItemType::SNACK: return "SNACK";
    case ItemType::WEAPONARY: return "WEAPONARY";
    case ItemType::MOUNTS: return "MOUNTS";
  }
  return "";
}

/// The hero's energy band, which sets its pace.
enum class EnergyLevel : std::int32_t { ZERO = 0, LOW = 1, MEDIUM = 2, HIGH = 3, FULL = 4 };

}  // namespace core
