#pragma once
// The army state, kept in the save file "ArmyData.json": the roster of
// trained units and the training queue. No value here has a notification;
// the army state controller owns the tree and saves it whole.

#include <cstdint>
#include <string>

#include "core/state/game_enums.h"
#include "core/state/record.h"

namespace core {

// Id is a new GUID in its 36-character hyphenated lower-case form.
#define CASTLE_UNIT_DATA(VALUE, LIST, CHILD) \
  VALUE(std::string, Id, Plain)              \
  VALUE(::core::UnitType, UnitType, Plain)   \
  VALUE(::core::UnitLocation, UnitLocation, Plain)
CASTLE_STATE_RECORD(UnitData, CASTLE_UNIT_DATA);

// SpawnTime: the local date and time the unit is due, in 100 ns ticks since
// 0001-01-01 (engine::WallTicks).
#define CASTLE_UNIT_PROGRESS_DATA(VALUE, LIST, CHILD) \
  VALUE(std::string, Id, Plain)                       \
  VALUE(::core::UnitType, UnitType, Plain)            \
  VALUE(std::int64_t, SpawnTime, Plain)               \
  VALUE(::core::UnitLocation, UnitLocation, Plain)
CASTLE_STATE_RECORD(UnitProgressData, CASTLE_UNIT_PROGRESS_DATA);

#define CASTLE_ARMY_STATE(VALUE, LIST, CHILD) \
  LIST(::core::MutableUnitData, Units)        \
  LIST(::core::MutableUnitProgressData, UnitsInProgress)
CASTLE_STATE_RECORD(ArmyState, CASTLE_ARMY_STATE);

}  // namespace core
