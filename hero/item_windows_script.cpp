/*
 * Turns three kinds of input script line into the calls the gear windows' buttons and the
 * armoury's door make. Each kind is registered with a check, which throws std::invalid_argument on
 * a bad value, an apply, which carries the line out, and a shared readiness test. Check and apply
 * read the value through the same reader, so both accept the same words and numbers. An apply that
 * can't go through reports a line of text to the listeners of ItemWindowsNews.
 */
#include "hero/item_windows_script.h"

#include <stdexcept>

#include "core/partners.h"
#include "core/state/player_state_controller.h"
#include "engine/input/input.h"
#include "engine/world.h"
#include "hero/armoury.h"
#include "screens/windows/miracle_stones_ui_context.h"
#include "screens/windows/sharpen_ui_context.h"

namespace hero {

namespace {

int TypeOf(const std::string& word) {
  if (word == "weapon") return screens::SharpenUIContext::kWeapon;
  if (word == "armour") return screens::SharpenUIContext::kArmour;
  if (word == "helmet") return screens::SharpenUIContext::kHelmet;
  return -1;
}

std::string ReadType(const engine::Json& line) {
  const auto& t = line["sharpen"];
  if (!t.is_string() || TypeOf(t.get<std::string>()) < 0)
    throw std::invalid_argument("\"sharpen\" expects \"weapon\", \"armour\" or \"helmet\"");
  return t.get<std::string>();
}

// The type test comes first, so a string or a fraction is refused before get<int>() is reached.
int ReadPack(const engine::Json& line) {
  const auto& n = line["stones"];
  if (!n.is_number_integer() || n.get<int>() < 1 || n.get<int>() > 3)
    throw std::invalid_argument("\"stones\" expects a pack, 1 to 3");
  return n.get<int>();
}

bool ReadIn(const engine::Json& line) {
  const auto& d = line["armoury"];
  if (!d.is_string() || (d != "in" && d != "out")) throw std::invalid_argument("\"armoury\" expects \"in\" or \"out\"");
  return d == "in";
}

void Tell(engine::World& world, const std::string& line) { world.System<screens::ItemWindowsNews>().told.Invoke(line); }

}  // namespace

// The word must be one ReadType accepts, as anything but weapon or armour ends up on the helmet
// tab. With no weapon worn, "weapon" gives "sharpening: weapon refused (no weapon worn)".
std::string TapSharpen(engine::World& world, const std::string& word) {
  auto* window = screens::SharpenUIContext::I(world);
  if (!window) return "sharpening: no sharpening window";
  const int type = TypeOf(word);
  if (!window->IsEnabled.Get()) window->OpenWindowCommand();
  if (type == screens::SharpenUIContext::kWeapon) window->SelectWeaponCommand();
  else if (type == screens::SharpenUIContext::kArmour) window->SelectArmourCommand();
  else window->SelectHelmetCommand();
  // The tab must already be selected, since these flags are read for the chosen item. Only the
  // first obstacle is told: a missing item hides the other two.
  std::string refused;
  if (window->IsNoItemText.Get()) refused = "no " + word + " worn";
  else if (!window->CanBeSharpened.Get()) refused = "at the top sharpness";
  else if (!window->IsSharpenButton.Get()) refused = "no miracle stones";
  else window->SharpenCommand();
  window->CloseWindowCommand();
  return refused.empty() ? "" : "sharpening: " + word + " refused (" + refused + ")";
}

void AddItemWindowsScriptLines(engine::World& world) {
  auto& input = world.System<engine::Input>();
  // Holds the world by reference, as the apply functions do, so the world must outlive the
  // registered kinds.
  const auto ready = [&world] { return core::CurrentWorldMode(world) != core::WorldModes::NONE; };

  engine::Input::ScriptLineKind sharpen;
  sharpen.check = [](const engine::Json& line) { ReadType(line); };
  sharpen.apply = [&world](const engine::Json& line) {
    const std::string told = TapSharpen(world, ReadType(line));
    if (!told.empty()) Tell(world, told);
  };
  sharpen.ready = ready;
  input.AddScriptLineKind("sharpen", std::move(sharpen));

  engine::Input::ScriptLineKind stones;
  stones.check = [](const engine::Json& line) { ReadPack(line); };
  stones.apply = [&world](const engine::Json& line) {
    auto* shop = screens::MiracleStonesUIContext::I(world);
    if (!shop) return Tell(world, "miracle stones: no shop window");
    shop->OpenWindowCommand();
    // Script packs count from 1 and the command from 0: "stones": 2 buys pack index 1.
    shop->BuyMiracleStonesCommand(ReadPack(line) - 1);
    shop->CloseWindowCommand();
  };
  stones.ready = ready;
  input.AddScriptLineKind("stones", std::move(stones));

  engine::Input::ScriptLineKind armoury;
  armoury.check = [](const engine::Json& line) { ReadIn(line); };
  armoury.apply = [&world](const engine::Json& line) {
    // Both are looked up when the line runs, not at registration, so the answer fits the town of
    // that moment.
    auto* shelves = ArmoryByBrannik::I(world);
    auto* gear = CharArmorsAndOther::I(world);
    if (!shelves || !gear) return Tell(world, "armoury: no armoury in this town");
    if (ReadIn(line)) shelves->OnCharacterEnter(*gear);
    else shelves->OnCharacterExit();
  };
  armoury.ready = ready;
  input.AddScriptLineKind("armoury", std::move(armoury));
  world.System<screens::ItemWindowsNews>();
}

}  // namespace hero
