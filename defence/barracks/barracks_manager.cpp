/*
 * Puts soldiers into the world and keeps the barracks window's choice of type and post, with the
 * count of free places there. A training command sets the choice for a moment, buys a unit with it
 * and puts the window's own choice back; placing a unit at a given point bypasses the choice. Both
 * ways end in the same creation step, which gives the unit its roster id and its post.
 */
#include "defence/barracks/barracks_manager.h"

#include <unordered_set>

#include "battle/defender.h"
#include "core/bus/message_bus.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "defence/army/army_state_controller.h"
#include "defence/population/new_population_controller.h"
#include "defence/soldier/soldier_base.h"
#include "engine/physics/physics.h"

namespace defence {

CASTLE_COMPONENT(BarracksManager);

namespace {
constexpr int kRest = static_cast<int>(BarracksManager::Positions::REST);
}  // namespace

// Registered both under its own type and as core::IArmyUnitPlacer, so OnDestroyed has to clear
// both.
void BarracksManager::OnCreated() {
  world().SetInstance<BarracksManager>(this);
  world().SetInstance<core::IArmyUnitPlacer>(this);
  core::MessageBus::Of(world()).RegisterHandler(*this);
  registered_ = true;
}

void BarracksManager::OnEnabled() {
  // Until a post is picked again, SelectType leaves the place count alone. The stored type and
  // post are kept.
  _targetPositionSet = false;
  ColourAll(_typesButtons);
  ColourAll(_ToPositionButtons);
}

void BarracksManager::OnDestroyed() {
  world().ClearInstance<BarracksManager>(this);
  world().ClearInstance<core::IArmyUnitPlacer>(this);
  if (registered_) core::MessageBus::Of(world()).UnregisterHandler(*this);
  registered_ = false;
}

void BarracksManager::ColourAll(std::vector<engine::Handle<engine::ScreenImage>>& buttons) {
  for (auto& b : buttons)
    if (auto* image = b.Get()) image->SetColour(_PositionButtonsColor);
}

void BarracksManager::PressButtonColor(engine::ScreenImage* button) {
  if (button) button->SetColour(_PositionPressedColor);
}

void BarracksManager::SelectType(SoldierTypes type) {
  _currentSoldierType = type;
  if (_targetPositionSet) SetEmptyPlacesNumberText();
  ColourAll(_typesButtons);
  // The enum's number is the button's index, so the list must follow the enum's order; a number
  // outside the list colours nothing.
  const auto i = static_cast<std::size_t>(type);
  if (i < _typesButtons.size()) PressButtonColor(_typesButtons[i].Get());
}

void BarracksManager::SelectPost(Positions post) {
  _currentToPosition = post;
  SetEmptyPlacesNumberText();
  ColourAll(_ToPositionButtons);
  const auto i = static_cast<std::size_t>(post);
  if (i < _ToPositionButtons.size()) PressButtonColor(_ToPositionButtons[i].Get());
}

// With 10 places and 4 of them free, the window is told 6 and the text reads "4 / 10 empty".
// Without a population controller both numbers are 0.
void BarracksManager::SetEmptyPlacesNumberText() {
  _targetPositionSet = true;
  // The correction to rest touches this local copy alone; _currentToPosition keeps its value, and
  // Buy uses that.
  int post = static_cast<int>(_currentToPosition);
  if (post < 0 || post > kRest) post = kRest;  // any other post reads as rest
  const int type = static_cast<int>(_currentSoldierType);
  const auto* population = NewPopulationController::I(world());
  allPlaces_ = population ? population->GetLimit(post, post == kRest ? 0 : type) : 0;
  emptyPlaces_ = population ? population->GetEmptyPlacesNumber(post, post == kRest ? 0 : type) : 0;
  if (auto* window = core::screens::FindAs<IBarracksPlaceMarkers>(world(), core::screens::kBarracksWindowContext))
    window->SetPositionsColors(allPlaces_ - emptyPlaces_);
  if (auto* text = _PositionLimitNumberText.Get())
    text->SetText(std::to_string(emptyPlaces_) + " / " + std::to_string(allPlaces_) + " empty");
}

engine::Vec3 BarracksManager::FindPointOnTerrain(const engine::Vec3& point) const {
  // The ray goes straight down from the point shifted by _heightVec and ignores triggers. With no
  // ground within _raycastDist the result is the world origin.
  engine::RaycastHit hit;
  if (world().System<engine::Physics>().Raycast(point + _heightVec, engine::Vec3(0, -1, 0), &hit, _raycastDist, _groundLayer,
                                                engine::QueryTriggers::Ignore))
    return hit.point;
  return engine::Vec3(0);
}

const engine::TemplateRef* BarracksManager::TemplateOf(int type) const {
  switch (type) {
    case static_cast<int>(SoldierTypes::KNIGHT): return &_knight;
    case static_cast<int>(SoldierTypes::ARCHER): return &_archer;
    case static_cast<int>(SoldierTypes::SOLDIER): return &_soldier;
    default: return nullptr;
  }
}

SoldierBase* BarracksManager::Create(int type, int post, const engine::Vec3& point, const engine::Quat& rotation,
                                     const std::string& rosterId) {
  const engine::TemplateRef* ref = TemplateOf(type);
  // Catches both a type without a template and a template left unset; nothing is created then.
  if (!ref || !*ref) return nullptr;
  engine::GameObject* unitObject = world().Instantiate(ref->name, point, rotation);
  auto* unit = unitObject->GetComponent<SoldierBase>();
  if (!unit) {
    world().GetLog().Error("Barracks: template " + ref->name + " has no soldier AI");
    // The object is already in the world by now, so it has to be removed before giving up.
    world().Destroy(unitObject);
    return nullptr;
  }
  unit->rosterId = rosterId;
  // Ordered before its first frame, so the post counts it at once.
  unit->SetOrderState(post);
  return unit;
}

SoldierBase* BarracksManager::Buy(const std::string& rosterId) {
  const engine::Vec3 point = _spawnPos ? FindPointOnTerrain(_spawnPos->transform) : engine::Vec3(0);
  const engine::Quat rotation = engine::LookRotation(_spawnDir);
  return Create(static_cast<int>(_currentSoldierType), static_cast<int>(_currentToPosition), point, rotation, rosterId);
}

void BarracksManager::Handle(const CreateArmyUnitCommand& command) {
  // Kept because Buy reads the type and post from these fields, so the command has to overwrite
  // the window's choice.
  const Positions keptPost = _currentToPosition;
  const SoldierTypes keptType = _currentSoldierType;
  switch (static_cast<int>(command.UnitType)) {
    case 0: SelectSoldier(); break;
    case 1: SelectArcher(); break;
    case 2: SelectKnight(); break;
    default: break;
  }
  switch (static_cast<int>(command.UnitLocation)) {
    case 0: ToWallButton(); break;
    case 2: ToGuardButton(); break;
    case 3: ToPatrolButton(); break;
    case 4: ToRestButton(); break;
    case 1: ToCastleButton(); break;
    default: break;
  }
  SoldierBase* unit = Buy(command.UnitId);
  // The window's choice comes back; what the placement computed stays shown
  // until the window recomputes it.
  _currentToPosition = keptPost;
  _currentSoldierType = keptType;
  // Raised after the choice is restored, so listeners find the window's own; not raised when no
  // unit was made.
  if (unit) unitTrained.Invoke(*unit, command.UnitType, command.UnitLocation);
}

// An entry is claimed when a soldier in the world carries its id. With two archer entries and one
// archer holding the first, the result is the second; with both claimed it is empty. Create stores
// the id at once, so repeated PlaceUnitAt calls get different entries.
std::string BarracksManager::UnclaimedRosterId(core::UnitType type) const {
  auto* roster = world().FindSystem<ArmyStateController>();
  if (!roster) return {};
  std::unordered_set<std::string> claimed;
  for (const auto* unit : world().FindObjectsOfType<SoldierBase>(true))
    if (!unit->rosterId.empty()) claimed.insert(unit->rosterId);
  const auto& units = roster->Data().Units();
  for (std::size_t i = 0; i < units.size(); ++i)
    if (units[i].UnitType() == type && !claimed.count(units[i].Id())) return units[i].Id();
  return {};
}

// The casts carry the numbers over unchanged, so core::UnitType and core::UnitLocation must be
// numbered as SoldierTypes and Positions are.
bool BarracksManager::PlaceUnitAt(core::UnitType type, core::UnitLocation post, const engine::Vec3& point) {
  // A rebuilt unit stands for a roster entry of its type, so that its death
  // takes that entry off the roster as a newly trained unit's does.
  return Create(static_cast<int>(type), static_cast<int>(post), point, engine::Quat(1, 0, 0, 0),
                UnclaimedRosterId(type)) != nullptr;
}

// Gives -1 without a population controller, which a caller can tell from a limit of 0.
int BarracksManager::PlacesAt(core::UnitType type, core::UnitLocation post) const {
  const auto* population = NewPopulationController::I(world());
  const int p = static_cast<int>(post);
  // The rest's limit holds the three types together.
  return population ? population->GetLimit(p, p == kRest ? 0 : static_cast<int>(type)) : -1;
}

}  // namespace defence
