/*
 * Turns two kinds of input script line into actions on the running world: one upgrades a building,
 * the other grants beans. Each kind has a check that throws on a malformed line, an apply that
 * reads the same line again and acts, and a ready test that holds it until the world's mode is no
 * longer NONE. An upgrade goes through the window when the world has one, and its outcome is
 * worked out by comparing the building before and after, then told through UpgradeNews.
 */
#include "economy/buildings/upgrade_script.h"

#include <cmath>
#include <stdexcept>

#include "core/partners.h"
#include "core/state/player_state_controller.h"
#include "economy/buildings/upgradable_building.h"
#include "engine/input/input.h"
#include "screens/windows/upgrade_building_window_context.h"

namespace economy {

namespace {

constexpr long long kMaxBeans = 1'000'000;
constexpr const char* kNotEnoughBeans = "Not enough beans";

std::string ReadId(const engine::Json& line) {
  const auto& id = line["upgrade"];
  if (!id.is_string() || id.get<std::string>().empty())
    throw std::invalid_argument("\"upgrade\" expects a building's Id");
  return id.get<std::string>();
}

int ReadBeans(const engine::Json& line) {
  const auto& b = line["beans"];
  // Compared as long long before narrowing, so 5000000000 is refused here instead of wrapping into
  // some int within the range.
  if (!b.is_number_integer() || b.get<long long>() < 1 || b.get<long long>() > kMaxBeans)
    throw std::invalid_argument("\"beans\" expects a whole number from 1 to " + std::to_string(kMaxBeans));
  return b.get<int>();
}

UpgradableBuilding* FindBuilding(engine::World& world, const std::string& id) {
  // The match is exact, and the first building found wins if two share an Id.
  for (auto* building : world.FindObjectsOfType<UpgradableBuilding>())
    if (building->Id == id) return building;
  return nullptr;
}

}  // namespace

std::string DurationText(double seconds) {
  // The tiny subtraction keeps floating-point noise from adding a second: 120.0000000001 gives
  // 120, while 89.2 still rounds up to 90, told as "1 min 30 s". Zero and negative lengths give 0.
  const long long total = seconds > 0 ? (long long)std::ceil(seconds - 1e-9) : 0;
  const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
  std::string text;
  const auto part = [&text](long long n, const char* unit) {
    if (!text.empty()) text += " ";
    text += std::to_string(n) + " " + unit;
  };
  if (h) part(h, "h");
  if (m) part(m, "min");
  // Zero parts are skipped, so 3600 reads "1 h"; seconds are forced in only when nothing else was
  // written.
  if (s || text.empty()) part(s, "s");
  return text;
}

std::string TapUpgrade(engine::World& world, const std::string& id) {
  UpgradableBuilding* building = FindBuilding(world, id);
  if (!building) {
    world.GetLog().Warning("input: no upgradable building \"" + id + "\"");
    return "upgrade: no building " + id;
  }
  // All of this is read before the tap, because price and length belong to the current level:
  // after an upgrade that ends at once they would describe the next one.
  const int level = building->Level();
  const int price = building->UpgradePrice();
  const bool wasUpgrading = building->IsUpgrading();
  const double seconds = building->UpgradeSeconds();
  const int beans = core::PlayerStateController::I(world).State().Bank().Beans();

  auto* window = screens::UpgradeBuildingWindowContext::I(world);
  if (window) {
    building->OpenUpgradeWindow();
    window->UpgradeCommand();
    window->CloseWindow();
  } else {
    building->PayAndUpgrade();
  }

  // A higher level catches an upgrade that took no time, a newly running one catches a timed
  // start. One already running beforehand doesn't count.
  const bool started = building->Level() > level || (!wasUpgrading && building->IsUpgrading());
  if (!started) {
    // Tested in this order because a running upgrade blocks a start whatever the beans; the beans
    // compared are those held before the tap.
    const char* why = wasUpgrading ? kBuildingIsUpgradingText
                      : building->MaxLvlReached() ? kMaxLevelReachedText
                      : beans < price ? kNotEnoughBeans
                                      : "refused";
    return "upgrade: " + id + " refused (" + why + ")";
  }
  const std::string head = "upgrade: " + id + " to level " + std::to_string(level + 1) + " started (" +
                           std::to_string(price) + " beans), ";
  if (!building->IsUpgrading()) return head + "done at once";
  // The upgrade's length, not the time left: the due time is kept to the
  // whole second above, which would read as a second more.
  return head + "ready in " + DurationText(seconds);
}

void AddUpgradeScriptLines(engine::World& world) {
  auto& input = world.System<engine::Input>();
  // Copied into both kinds below, it holds the world by reference, as the apply functions do, so
  // the world must outlive them.
  auto playing = [&world] { return core::CurrentWorldMode(world) != core::WorldModes::NONE; };

  engine::Input::ScriptLineKind upgrade;
  upgrade.check = [](const engine::Json& line) { ReadId(line); };
  upgrade.apply = [&world](const engine::Json& line) {
    const std::string told = TapUpgrade(world, ReadId(line));
    world.System<UpgradeNews>().Tell(told);
  };
  upgrade.ready = playing;
  input.AddScriptLineKind("upgrade", std::move(upgrade));

  engine::Input::ScriptLineKind beans;
  beans.check = [](const engine::Json& line) { ReadBeans(line); };
  beans.apply = [&world](const engine::Json& line) {
    core::PlayerStateController::I(world).AddBeans(ReadBeans(line), true);
  };
  beans.ready = playing;
  input.AddScriptLineKind("beans", std::move(beans));
  world.System<UpgradeNews>();
}

}  // namespace economy
