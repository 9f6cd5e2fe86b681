/*
 * Gathers the registered binding contexts into one JSON value, adds window states and the radar's
 * icons to the registry's own dump, and writes the result to a file on request.
 */
#include "app/screens_report.h"

#include <fstream>

#include "engine/binding/registry.h"
#include "screens/window_context.h"
#include "town/sky/minimap.h"

namespace app {

engine::Json ScreensDump(engine::World& world) {
  const auto& registry = world.System<engine::BindingRegistry>();
  engine::Json out = registry.Dump();
  engine::Json windows = engine::Json::object();
  // Contexts that are not windows fail the cast and appear only in the registry's dump.
  for (engine::BindingContext* context : registry.Contexts())
    if (const auto* window = dynamic_cast<const screens::BaseWindowContext*>(context))
      windows[window->ClassName()] = window->StateName();
  out["Windows"] = std::move(windows);
  // The HUD's radar is no screen context, but its icons are part of what the screen shows.
  if (world.FindObjectOfType<town::MapCanvasController>(true)) out["Minimap"] = town::MinimapDump(world);
  return out;
}

bool WriteScreensDump(engine::World& world, const std::string& path, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << ScreensDump(world).dump(2) << '\n';
  // Flushed before the check, so a write that fails late, as on a full disk, is still reported.
  out.flush();
  if (!out) {
    if (error) *error = "cannot write \"" + path + "\"";
    return false;
  }
  return true;
}

}  // namespace app
