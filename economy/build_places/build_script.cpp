/*
 * Buys build places from script lines by running the HUD and window commands in the order a player
 * would. AddBuildScriptLines registers the line kind: its check parses the name, its ready holds
 * lines back while the world mode is NONE, and its apply runs TapBuild. Whether a purchase went
 * through is read from the stored key.
 */
#include "economy/build_places/build_script.h"

#include <stdexcept>

#include "core/partners.h"
#include "economy/build_places/build_object_place.h"
#include "economy/build_places/build_upgrade_system.h"
#include "engine/binding/registry.h"
#include "engine/input/input.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/build_ui_context.h"

namespace economy {

namespace {

std::string ReadName(const engine::Json& line) {
  const auto& name = line["build"];
  // The type is tested before the text is read, so 5 and \"\" both end in this one message.
  if (!name.is_string() || name.get<std::string>().empty())
    throw std::invalid_argument("\"build\" expects a build place's name");
  return name.get<std::string>();
}

BuildObjectPlace* FindPlace(engine::World& world, const std::string& name) {
  // Room places wait hidden until offered: they count only when shown.
  for (auto* place : world.FindObjectsOfType<BuildObjectPlace>())
    if (place->_name == name && !place->Destroyed()) return place;
  return nullptr;
}

}  // namespace

std::string TapBuild(engine::World& world, const std::string& name) {
  // Asked before the search, because a bought place destroys itself and would otherwise be
  // reported as unknown.
  if (world.Prefs().GetInt(BuildObjectPlace::PurchasedKey(name), 0) == 1) return "build: " + name + " already built";
  BuildObjectPlace* place = FindPlace(world, name);
  auto* window = screens::BuildUIContext::I(world);
  auto* hud = screens::MainUIContext::I(world);
  if (!place || !window || !hud) {
    world.GetLog().Warning("input: no build place \"" + name + "\"");
    return "build: no build place " + name;
  }
  window->SetCurrentBuildPlace(*place);
  hud->BuildButtonCommand();
  window->BuildButtonCommand();
  if (world.Prefs().GetInt(BuildObjectPlace::PurchasedKey(name), 0) == 1) return "";
  // Copied before the window closes, so that closing it cannot change the reason given.
  const bool short_ = window->NotEnoughCurrency.Get();
  window->CloseWindowCommand();
  return "build: " + name + " refused (" +
         (short_ ? std::string("Not enough ") + CurrencyWord(place->_CurrencyType) : std::string("not offered")) + ")";
}

void AddBuildScriptLines(engine::World& world) {
  auto& input = world.System<engine::Input>();
  engine::Input::ScriptLineKind build;
  build.check = [](const engine::Json& line) { ReadName(line); };
  build.apply = [&world](const engine::Json& line) {
    const std::string told = TapBuild(world, ReadName(line));
    // An empty answer means the place has already told of its purchase, so nothing is added.
    if (!told.empty()) world.System<BuildNews>().told.Invoke(told);
  };
  build.ready = [&world] { return core::CurrentWorldMode(world) != core::WorldModes::NONE; };
  input.AddScriptLineKind("build", std::move(build));
  // The result is dropped: the call makes sure the system exists, since PurchaseItem looks it up
  // with FindSystem and stays silent on null.
  world.System<BuildNews>();
}

}  // namespace economy
