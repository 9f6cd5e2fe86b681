/*
 * Gives each building what the shared base leaves open: its value row, who receives its goods, and
 * the line its upgrade window shows. On creation a building lets its base load first, then looks
 * up the rows that later figures read. When the hero enters a zone, goods are collected before the
 * window opens. The window's line comes from Property, which hands Line one function to turn a row
 * value into a figure and another to turn a figure into text.
 */
#include "economy/buildings/production_buildings.h"

#include <cmath>
#include <memory>
#include <charconv>
#include <utility>

#include "core/bus/message_bus.h"
#include "core/state/player_commands.h"
#include "core/state/player_state_controller.h"
#include "engine/localisation/localisation.h"
#include "engine/object.h"
#include "engine/world.h"

namespace economy {

CASTLE_COMPONENT(BarracksBuilding);
CASTLE_COMPONENT(BlacksmithBuilding);
CASTLE_COMPONENT(FarmBuilding);
CASTLE_COMPONENT(FortressBuilding);
CASTLE_COMPONENT(BuildingZone);

namespace {
const core::BuildingsConfig& Config(engine::World& world) { return core::GameData::Data(world).BuildingsConfig; }
}  // namespace

// --- Shared ---

double BuildingLabels::Round2(double x) {
  // The default rounding mode sends halves to the even neighbour.
  return std::nearbyint(x * 100.0) / 100.0;
}

namespace {
template <class T>
std::string Shortest(T x) {
  // 64 characters hold the shortest form of any float or double. to_chars writes no terminating
  // zero, so the string is cut at the returned end.
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, x).ptr;
  return std::string(text, end);
}
}  // namespace

std::string BuildingLabels::General(double x) { return Shortest(x); }
std::string BuildingLabels::General(float x) { return Shortest(x); }

std::string BuildingLabels::PerMinute(engine::World& world, const std::string& number) {
  return number + "/" + world.System<engine::Localisation>().Translate("min");
}

BuildingProperty BuildingLabels::Line(engine::World& world, const std::string& nameTerm,
                                      const core::UpgradeUnitData* row, int level,
                                      const std::function<double(float)>& figure,
                                      const std::function<std::string(double)>& text) {
  BuildingProperty p;
  p.name = world.System<engine::Localisation>().Translate(nameTerm);
  // Without a row, or with an empty one, the line keeps its name and leaves value and delta blank.
  if (!row || row->UpgradeLevels.empty()) return p;
  const double now = figure(row->GetValueForLevel(level));
  p.value = text(now);
  // Both levels are converted before subtracting, because a figure need not be linear: 8 and 6
  // seconds an arrow are 7.5 and 10 a minute, a gain of 2.5, while converting the difference of -2
  // would give -30.
  if (row->HasValueForLevel(level + 1)) p.delta = text(figure(row->GetValueForLevel(level + 1)) - now);
  return p;
}

void BuildingLabels::AddTo(engine::World& world, screens::UpgradeWindowDto& dto, const BuildingProperty& line) {
  auto property = std::make_unique<screens::UpgradePropertyContext>(world);
  property->SetValues(line.name, line.value, line.delta);
  dto.UpgradeProperties.push_back(std::move(property));
}

// --- Barracks ---

void BarracksBuilding::OnCreated() {
  world().SetInstance<core::IBarracksBuilding>(this);
  UpgradableBuilding::OnCreated();
  // FindRows reads the building data that the base call loads, so run earlier it would leave both
  // rows null. A label missing from the data throws.
  FindRows(ArmyUpgradeLabel);
}

void BarracksBuilding::OnDestroyed() {
  world().ClearInstance<core::IBarracksBuilding>(this);
  UpgradableBuilding::OnDestroyed();
}

void BarracksBuilding::UpdateAllBuildingsLevelLables() {
  auto& w = world();
  UpdateLevelLabel();
  if (auto* fortress = FortressBuilding::I(w)) fortress->UpdateLevelLabel();
  _farms.clear();
  for (auto* farm : w.FindObjectsOfType<FarmBuilding>()) {
    _farms.emplace_back(farm);
    farm->UpdateLevelLabel();
  }
  if (auto* smith = BlacksmithBuilding::I(w)) smith->UpdateLevelLabel();
}

BuildingProperty BarracksBuilding::Property() {
  return BuildingLabels::Line(world(), "Army size", ValueData(), Level(), [](float v) { return double(v); },
                              [](double x) { return BuildingLabels::General(float(x)); });
}

// --- Blacksmith ---

void BlacksmithBuilding::OnCreated() {
  BuildingWithSpawner::OnCreated();
  FindRows(ArrowsUpgradeLabel);
  UpdateLevelLabel();
}

int BlacksmithBuilding::GetMaxStacks() { return Config(world()).BlacksmithArrowStacks; }

void BlacksmithBuilding::OnItemsCollected(int count) { core::PlayerStateController::I(world()).AddArrows(count); }

BuildingProperty BlacksmithBuilding::Property() {
  auto& w = world();
  // Two decimals for the figures and for their difference, which would
  // otherwise show the binary remainder of the subtraction (0.9100000000000001).
  return BuildingLabels::Line(
      w, "Arrows", ValueData(), Level(), [](float seconds) { return BuildingLabels::Round2(double(60.0f / seconds)); },
      [&w](double x) { return BuildingLabels::PerMinute(w, BuildingLabels::General(BuildingLabels::Round2(x))); });
}

// --- Farms and fortress ---

void CoinBuilding::OnCreated() {
  BuildingWithSpawner::OnCreated();
  FindRows(CoinsUpgradeLabel);
  UpdateLevelLabel();
}

// Inside the class the plain name finds this member, which hides the namespace function, hence the
// qualifier.
const core::BuildingsConfig& CoinBuilding::Config() { return economy::Config(world()); }

void CoinBuilding::OnItemsCollected(int count) {
  auto& w = world();
  core::MessageBus::Of(w).DispatchCommand(core::GivePlayerCoinsCommand(w, count, kind_.giver));
}

BuildingProperty CoinBuilding::Property() {
  auto& w = world();
  const float spawn = GetObjectSpawnTime();
  const bool rounded = kind_.rounded;
  return BuildingLabels::Line(
      w, "Coins", ValueData(), Level(),
      [spawn, rounded](float coins) {
        const double perMinute = double(coins * 60.0f / spawn);
        return rounded ? BuildingLabels::Round2(perMinute) : perMinute;
      },
      [&w, rounded](double x) {
        // Unrounded text goes through float because the figures were computed as floats: 1 coin
        // every 180 seconds reads 0.33333334, where the double overload would print
        // 0.3333333432674408.
        return BuildingLabels::PerMinute(
            w, rounded ? BuildingLabels::General(BuildingLabels::Round2(x)) : BuildingLabels::General(float(x)));
      });
}

// --- The hero's zone ---

void BuildingZone::OnPlayerEntered() {
  if (!Building) return;
  // A building without a spawner, such as the barracks, fails the cast and only opens its window.
  if (auto* producing = dynamic_cast<BuildingWithSpawner*>(Building.Get())) producing->CollectItems();
  Building->OpenUpgradeWindow();
}

void BuildingZone::OnPlayerExited() {
  // The building closes the window only while it is the window's sender, so leaving one zone can't
  // shut another building's window.
  if (Building) Building->CloseUpgradeWindow();
}

}  // namespace economy
