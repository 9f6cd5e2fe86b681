#pragma once
// The hero's interaction collider carries this tag; the trigger zones of the
// ballistas and the shrines react only to it.

namespace defence {

inline constexpr const char* kInteractLayerTag = "InteractLayer";

}  // namespace defence
