#pragma once
// Build places in input scripts (`castle --input FILE`), bought through the
// build window as a player's taps would:
//
//   {"t": 10, "build": "Yard_Tomb"}
//
// "build" is a build place's _name: the window is told the place (as the
// hero stepping onto it does), the HUD's build button opens it, its build
// button is tapped, and a refused build closes it again. A bought build is
// told by the place ("build bought: Yard_Tomb (300 coins)"); a refusal as
// "build: Yard_Tomb refused (Not enough coins)"; a name no place has as
// "build: no build place Yard_Tomb9", and one bought before as
// "build: Yard_Tomb already built". Waits for play to begin.

#include <string>

#include "engine/world.h"

namespace economy {

/// The line's taps on the place of that name; returns the told line, or ""
/// when the place itself told of the purchase.
std::string TapBuild(engine::World& world, const std::string& name);
/// Adds the "build" line kind to the world's input; call before loading a script.
void AddBuildScriptLines(engine::World& world);

}  // namespace economy
