/*
 * Registers the camera and spawn point markers as engine components.
 */
#include "core/markers/scene_markers.h"

#include "engine/reflect.h"

namespace core {

CASTLE_COMPONENT(MainCamera);
CASTLE_COMPONENT(PlayerSpawnPoint);

}  // namespace core
