#pragma once
// castle's dump of the screens (--dump-screens): every screen context's
// values and lists, and under "Windows" the state of each window, so a run
// tells which windows were left open.
//
//   {"MainUIContext": {...}, ..., "Windows": {"BarracksWindowContext": "open"}}
//
// A window's state is "closed", "opening", "open" or "closing"; a window that
// is only shown and hidden is "shown" or "hidden". Where the HUD has a radar,
// "Minimap" lists its icons: the marked object, sprite, shown, position, opacity.

#include <string>

#include "engine/reflect.h"
#include "engine/world.h"

namespace app {

engine::Json ScreensDump(engine::World& world);
/// Writes ScreensDump as indented JSON; false with a reason on failure.
bool WriteScreensDump(engine::World& world, const std::string& path, std::string* error = nullptr);

}  // namespace app
