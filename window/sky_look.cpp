#include "window/sky_look.h"

#include "engine/presentation/canvas.h"
#include "engine/world.h"
#include "town/sky/day_night_controller.h"
#include "town/sky/minimap.h"

namespace window::sky {

std::vector<MapIcon> MinimapIcons(engine::World& world) {
  std::vector<MapIcon> icons;
  // Looked up without Instance, whose complaint about a scene with no radar is the game's to make, not the window's.
  const auto radars = world.FindObjectsOfType<town::MapCanvasController>(false);
  if (radars.size() != 1) return icons;
  const town::MapCanvasController* radar = radars.front();
  if (!radar->Ready() || radar->InnerMapRadius() <= 0) return icons;
  const float radius = radar->InnerMapRadius();
  for (town::MapMarker* m : world.FindObjectsOfType<town::MapMarker>(false)) {
    engine::ScreenImage* image = m->MarkerImage();
    if (!image || !m->isVisible() || !image->Visible() || image->sprite.empty()) continue;
    const engine::Vec3 p = image->transform().LocalPosition();
    icons.push_back({image->sprite, p.x / radius, p.y / radius, m->markerSize / radius, image->colour.a});
  }
  return icons;
}

std::string TimeOfDayIcon(engine::World& world) {
  const auto* cycle = world.Instance<town::DayNightController>();
  if (!cycle) return {};
  engine::GameObject* ui = cycle->_dayTimeIconUI.Get();
  const auto* image = ui ? ui->GetComponent<engine::ScreenImage>() : nullptr;
  return image && image->Visible() ? image->sprite : std::string();
}

}  // namespace window::sky
