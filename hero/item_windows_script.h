#pragma once
// The input script's lines for the hero's gear windows, carried out through
// the buttons a player would tap:
//   {"t": 30, "sharpen": "weapon"}   the stone's button, the tab, one try, close
//   {"t": 40, "stones": 2}           the stone shop's pack 1, 2 or 3, then close
//   {"t": 50, "armoury": "in"}       through the armoury's door ("out" to leave)

#include <string>

namespace engine {
class World;
}

namespace hero {

void AddItemWindowsScriptLines(engine::World& world);

/// One sharpening try as the window's taps make it; what castle tells of a refusal ("" when it was tried).
std::string TapSharpen(engine::World& world, const std::string& type);

}  // namespace hero
