/*
 * Holds just the component macros for three types without behaviour.
 */
#include "war/waves/markers.h"

namespace war {

CASTLE_COMPONENT(CastleWalkLine1);
CASTLE_COMPONENT(CastleWalkLine2);
CASTLE_COMPONENT(DragonTestAI);

}  // namespace war
