/*
 * Passes PlayerMarker to the component macro; its behaviour is in the header.
 */
#include "core/util/player_marker.h"

#include "engine/reflect.h"

namespace core {
CASTLE_COMPONENT(PlayerMarker);
}  // namespace core
