// How well a bought garrison holds: each wave of a range played once from a
// fresh game at that wave, with the garrison bought in peace so that it walks
// to its posts as a player's does, then the preparation and the war on the
// game's own timers. One line per wave and the wins at the end.
//
//   wave_trial [--from N] [--to N] [--seed N] [--garrison small|full]

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/day_cycle.h"
#include "game_run.h"

namespace {

/// A garrison a player can afford early: two archers on the wall, a
/// swordsman and a knight at each of the guard and the patrol, one resting.
int BuySmallGarrison(engine::World& world) {
  using core::UnitLocation;
  using core::UnitType;
  const std::pair<UnitType, UnitLocation> units[] = {
      {UnitType::Archer, UnitLocation::Wall},     {UnitType::Archer, UnitLocation::Wall},
      {UnitType::Swordsmen, UnitLocation::Guard}, {UnitType::Knight, UnitLocation::Guard},
      {UnitType::Swordsmen, UnitLocation::Patrol}, {UnitType::Knight, UnitLocation::Patrol},
      {UnitType::Swordsmen, UnitLocation::Rest}};
  auto& bus = core::MessageBus::Of(world);
  for (const auto& [type, post] : units) bus.DispatchCommand(defence::CreateArmyUnitCommand(type, post));
  return int(std::size(units));
}

}  // namespace

int main(int argc, char** argv) {
  int from = 1, to = 15;
  std::uint64_t seed = 1;
  bool full = false;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--from")) from = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--to")) to = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[++i], nullptr, 10);
    else if (!std::strcmp(argv[i], "--garrison")) full = !std::strcmp(argv[++i], "full");
  }
  int won = 0, played = 0, killed = 0, lost = 0;
  for (int wave = from; wave <= to; ++wave) {
    std::string error;
    auto session = gamebench::StartAtWave(wave, true, seed + std::uint64_t(wave), error);
    if (!session) {
      std::fprintf(stderr, "wave_trial: %s\n", error.c_str());
      return 1;
    }
    engine::World& world = session->World();
    const int garrison = full ? gamebench::OrderFullGarrison(world) : BuySmallGarrison(world);
    app::DayCycle days(world);
    std::optional<app::WarEnd> end;
    auto sub = days.warEnded.Subscribe([&](const app::WarEnd& e) {
      if (!end) end = e;
    });
    // Stops at the first war's end: the won day's next peace, or the replay's preparation.
    days.Run(app::PlayLimits{.days = 1, .warLimit = 900});
    ++played;
    if (!end) {
      std::printf("wave %2d: no end (garrison %d)\n", wave, garrison);
      continue;
    }
    won += end->victory;
    killed += end->killed;
    lost += end->defendersLost;
    std::printf("wave %2d: %-7s %3d enemies killed (%3d by archers), %2d defenders lost (garrison %d), ended at %.0f s\n", wave,
                end->victory ? "victory" : "defeat", end->killed, end->archerKills, end->defendersLost, garrison,
                end->at);
  }
  std::printf("won %d of %d waves; %d enemies killed, %d defenders lost\n", won, played, killed, lost);
  return 0;
}
