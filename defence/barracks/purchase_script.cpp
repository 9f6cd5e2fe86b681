/*
 * Reads "buy" and "coins" script lines and turns them into window taps or bus commands. Both kinds
 * are registered with a check, an apply and a ready function. Check and apply share one reader,
 * which throws std::invalid_argument on a bad line, so they accept exactly the same lines.
 */
#include "defence/barracks/purchase_script.h"

#include <stdexcept>

#include "core/bus/message_bus.h"
#include "core/partners.h"
#include "core/state/player_commands.h"
#include "core/state/player_state_controller.h"
#include "defence/army/army_messages.h"
#include "engine/input/input.h"

namespace defence {

namespace {

// Both name tables are indexed by the enum's number and searched to get it back, so their order
// must match core::UnitType and core::UnitLocation.
constexpr const char* kTypeNames[] = {"swordsman", "archer", "knight"};
constexpr const char* kPostNames[] = {"wall", "castle", "guard", "patrol", "rest"};
constexpr int kMaxCount = 100;
constexpr int kMaxCoins = 1'000'000;

int ReadCoins(const engine::Json& line) {
  const auto& c = line["coins"];
  // The kind of value is tested before it is read, and the range is compared as long long, so
  // 3000000000 is refused before the narrowing to int.
  if (!c.is_number_integer() || c.get<long long>() < 1 || c.get<long long>() > kMaxCoins)
    throw std::invalid_argument("\"coins\" expects a whole number from 1 to " + std::to_string(kMaxCoins));
  return c.get<int>();
}

struct Purchase {
  core::UnitType type;
  core::UnitLocation post;
  int count;
};

Purchase Read(const engine::Json& line) {
  const auto& buy = line["buy"];
  const auto type = buy.is_string() ? UnitTypeByName(buy.get<std::string>()) : std::nullopt;
  if (!type) throw std::invalid_argument("\"buy\" expects swordsman, archer or knight");
  // Tested before the lookup, so a missing post gets its own message instead of the one for a
  // wrong name.
  if (!line.contains("post")) throw std::invalid_argument("\"buy\" needs a \"post\"");
  const auto& p = line["post"];
  const auto post = p.is_string() ? PostByName(p.get<std::string>()) : std::nullopt;
  if (!post) throw std::invalid_argument("\"post\" expects wall, castle, guard, patrol or rest");
  int count = 1;
  if (line.contains("count")) {
    const auto& c = line["count"];
    if (!c.is_number_integer() || c.get<long long>() < 1 || c.get<long long>() > kMaxCount)
      throw std::invalid_argument("\"count\" expects a whole number from 1 to " + std::to_string(kMaxCount));
    count = c.get<int>();
  }
  return {*type, *post, count};
}

}  // namespace

std::optional<core::UnitType> UnitTypeByName(const std::string& name) {
  for (int i = 0; i < 3; ++i)
    if (name == kTypeNames[i]) return static_cast<core::UnitType>(i);
  return std::nullopt;
}

std::optional<core::UnitLocation> PostByName(const std::string& name) {
  for (int i = 0; i < 5; ++i)
    if (name == kPostNames[i]) return static_cast<core::UnitLocation>(i);
  return std::nullopt;
}

// The range is checked before indexing, so a value outside the table gives "unit".
const char* UnitTypeName(core::UnitType type) {
  const int i = static_cast<int>(type);
  return i >= 0 && i < 3 ? kTypeNames[i] : "unit";
}

const char* PostName(core::UnitLocation post) {
  const int i = static_cast<int>(post);
  return i >= 0 && i < 5 ? kPostNames[i] : "post";
}

void AddPurchaseScriptLines(engine::World& world, PurchaseTaps taps) {
  engine::Input::ScriptLineKind kind;
  kind.keys = {"post", "count"};
  // The result is dropped; the exception is what reports a bad line.
  kind.check = [](const engine::Json& line) { Read(line); };
  // Holds the world by reference, so the world must outlive this line kind.
  kind.apply = [&world, taps = std::move(taps)](const engine::Json& line) {
    const Purchase p = Read(line);
    // True from the taps ends the line here. With no taps set, or when they return false, one
    // command goes out per unit: a count of 3 dispatches three.
    if (taps && taps(p.type, p.post, p.count)) return;
    auto& bus = core::MessageBus::Of(world);
    for (int i = 0; i < p.count; ++i) bus.DispatchCommand(CreateUnitRequestCommand(p.type, p.post));
  };
  // Looks up the mode at each call, not at registration, so lines become ready once a mode is set.
  auto playing = [&world] { return core::CurrentWorldMode(world) != core::WorldModes::NONE; };
  kind.ready = playing;
  auto& input = world.System<engine::Input>();
  input.AddScriptLineKind("buy", std::move(kind));

  engine::Input::ScriptLineKind coins;
  coins.check = [](const engine::Json& line) { ReadCoins(line); };
  coins.apply = [&world](const engine::Json& line) {
    const int amount = ReadCoins(line);
    core::PlayerStateController::I(world);  // made on first use; it takes the grant off the bus
    core::MessageBus::Of(world).DispatchCommand(core::GivePlayerCoinsCommand(world, amount, "InputScript"));
  };
  coins.ready = playing;
  input.AddScriptLineKind("coins", std::move(coins));
}

}  // namespace defence
