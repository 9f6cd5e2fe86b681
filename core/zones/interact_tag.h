#pragma once
// The hero's interaction collider carries this tag; the zones that the hero
// uses by standing in them (the ballistas, the shrines, the level barriers)
// react only to it.

namespace core {

inline constexpr const char* kInteractLayerTag = "InteractLayer";

}  // namespace core
