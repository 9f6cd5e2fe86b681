/*
 * Defines the three army records from the field lists that declare them.
 */
#include "core/state/army_state.h"

namespace core {

CASTLE_STATE_RECORD_DEFINE(UnitData, CASTLE_UNIT_DATA);
CASTLE_STATE_RECORD_DEFINE(UnitProgressData, CASTLE_UNIT_PROGRESS_DATA);
CASTLE_STATE_RECORD_DEFINE(ArmyState, CASTLE_ARMY_STATE);

}  // namespace core
