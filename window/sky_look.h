#pragma once
// What the window shows of the sky over the town, read from the state the
// town's sky keeps: the minimap's icons about its centre, the HUD's time of
// day icon, and the rain or snow falling about the hero. Apart from the
// drawing, so that each can be checked without a display.

#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {
class World;
}

namespace window::sky {

/// One shown icon of the minimap.
struct MapIcon {
  std::string sprite;
  float x = 0, y = 0;  ///< From the map's centre, in map radii (1 on the edge); y up.
  float size = 0;      ///< Its width, in map radii.
  float opacity = 1;
};
/// The icons the radar shows now; none without a single started radar.
std::vector<MapIcon> MinimapIcons(engine::World& world);

/// The sprite of the time of day's icon; empty before the cycle set one.
std::string TimeOfDayIcon(engine::World& world);

enum class Fall { None, Rain, Snow };
struct Precipitation {
  Fall fall = Fall::None;
  engine::Vec3 centre{0, 0, 0};  ///< Where the weather's particles stand (above the hero).
  float ground = 0;              ///< Where they end: the hero's feet, else well below the centre.
};
/// Rain or snow while the weather lets it fall.
Precipitation FallingNow(engine::World& world);

/// The falling particles' places about the centre at that time: a fixed
/// pattern, so that no draw of the game's is spent on a look.
std::vector<engine::Vec3> FallingParticles(const Precipitation& p, double seconds, int count);

}  // namespace window::sky
