/*
 * Holds only the component macro; BuildingStats' data and field list are in the header.
 */
#include "economy/buildings/building_stats.h"

namespace economy {

CASTLE_COMPONENT(BuildingStats);

}  // namespace economy
