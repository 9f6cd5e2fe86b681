/*
 * Turns bricks into statue stages, lays out the day's bricks and offers build places in the rooms.
 * AddBuildBrick raises the count or the stage, stores the change and destroys the brick. It also
 * lowers the allowance that SpawnBuildBricks reads, so a later layout brings back only what was
 * not yet counted. SpawnRoomUpgrades deals unbought places out to the room positions, and
 * PurchaseRoomItem and DestroyRoomUpgrades free them again.
 */
#include "economy/build_places/build_upgrade_system.h"

#include <algorithm>

#include "economy/build_places/build_brick.h"
#include "economy/build_places/build_object_place.h"
#include "economy/pickup_draws.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/presentation/particles.h"
#include "engine/presentation/render.h"
#include "engine/scene.h"
#include "hero/level_manager.h"

namespace economy {

CASTLE_COMPONENT(BuildUpgradeSystem);

void BuildUpgradeSystem::Fields(engine::FieldList<BuildUpgradeSystem>& f) {
    using S = BuildUpgradeSystem;
    f("_purchaseRoomUpgrades", &S::_purchaseRoomUpgrades)("_roomUpgradesPositions", &S::_roomUpgradesPositions)(
        "_statueStatesObjects", &S::_statueStatesObjects)("_spawnBricksAreas", &S::_spawnBricksAreas)(
        "_neededBricksText", &S::_neededBricksText)("_statueCompleteText", &S::_statueCompleteText)(
        "_buildBrick", &S::_buildBrick)("_purchaseParticle", &S::_purchaseParticle)("_groundLayer", &S::_groundLayer)(
        "_heightVec", &S::_heightVec)("_raycastDist", &S::_raycastDist);
}

using engine::Vec3;

// --- The permanent upgrades ---

BuildUpgradeFlags::BuildUpgradeFlags(engine::World& world) : world_(world) {
  world_.SetInstance<defence::IStatueStates>(this);
  world_.SetInstance<core::IPermanentUpgrades>(this);
}

// Withdraws both registrations of the constructor, so the world keeps no pointer to a dead object.
BuildUpgradeFlags::~BuildUpgradeFlags() {
  world_.ClearInstance<defence::IStatueStates>(this);
  world_.ClearInstance<core::IPermanentUpgrades>(this);
}

// --- The statue ---

void BuildUpgradeSystem::OnCreated() {
  auto& prefs = world().Prefs();
  // A damaged store cannot put the statue past its last stage or the count below nothing.
  _curStatueState = std::clamp(prefs.GetInt(kStatueBuiltState, 0), 0, kStages);
  _curBuildBricks = std::max(0, prefs.GetInt(kCurrentBuildBricks, 0));
  // Worked out from the stage instead of stored, so it must be set again whenever the stage
  // changes.
  _buildBricksNeeded = NeededFor(_curStatueState);
  world().System<BuildNews>();  // castle listens from the start
  // The room places wait hidden until offered; a bought one is made at once,
  // so that its stored purchase shows its decoration again.
  for (const auto& h : _purchaseRoomUpgrades)
    if (auto* place = h.Get(); place && place->IsPurchased()) place->gameObject().SetActive(true);
}

// Gives 0 for a stage outside the table, which includes kStages, the value of a finished statue.
int BuildUpgradeSystem::NeededFor(int stage) const {
  return stage >= 0 && stage < kStages ? _curBricksNeededLevels[std::size_t(stage)] : 0;
}

std::string BuildUpgradeSystem::Label() const {
  if (_curStatueState >= kStages) return _statueCompleteText;
  return std::to_string(_curBuildBricks) + "/" + std::to_string(_buildBricksNeeded);
}

// Uses the first stage object whichever stage is showing, so bricks in flight keep one target when
// the statue changes. An empty list or a lost object falls back to this component's own position.
Vec3 BuildUpgradeSystem::StatuePosition() const {
  if (!_statueStatesObjects.empty())
    if (auto* first = _statueStatesObjects.front().Get()) return first->transform.Position();
  return transform().Position();
}

void BuildUpgradeSystem::Tell(const std::string& what) {
  if (auto* news = world().FindSystem<BuildNews>()) news->told.Invoke(what);
}

// With 10 bricks needed, the ninth is stored as 9; the tenth is not below 10, so the stage rises
// and the count returns to 0. Once the statue is finished a brick is only removed: no count, no
// allowance taken and no line told.
void BuildUpgradeSystem::AddBuildBrick(BuildBrick& brick) {
  auto& prefs = world().Prefs();
  if (_curStatueState < kStages) {
    const int n = _curBuildBricks + 1;
    if (n < _buildBricksNeeded) {
      _curBuildBricks = n;
      prefs.SetInt(kCurrentBuildBricks, n);
      if (auto* label = _neededBricksText.Get()) label->SetText(Label());
    } else {
      // The stage goes up first, because NeededFor and SpawnStatueState below both work from the
      // new value.
      ++_curStatueState;
      prefs.SetInt(kStatueBuiltState, _curStatueState);
      _curBuildBricks = 0;
      prefs.SetInt(kCurrentBuildBricks, 0);
      _buildBricksNeeded = NeededFor(_curStatueState);
      SpawnStatueState();
    }
    if (auto* particle = _purchaseParticle.Get()) {
      particle->transform().SetPosition(StatuePosition());
      particle->Play();
    }
    // Only the day's laid-out bricks come off the day's allowance; a chest's are extra.
    if (!brick.FromChest())
      prefs.SetInt(kSpawnedBricksLeft, std::max(0, prefs.GetInt(kSpawnedBricksLeft, kDefaultBricksLeft) - 1));
    // Built after the changes, so the line carries the new count, or the completion text after the
    // last stage.
    Tell("brick counted: statue stage " + std::to_string(_curStatueState) + ", " + Label());
  }
  // Drops this brick and any handle whose brick is already gone. A chest's brick was not put in
  // the list, so for it only the dead handles go.
  std::erase_if(_spawnedBuildBricks, [&](const engine::Handle<BuildBrick>& h) { return !h || h.Get() == &brick; });
  world().Destroy(&brick.gameObject());
}

void BuildUpgradeSystem::SpawnStatueState() {
  for (const auto& h : _statueStatesObjects)
    if (auto* o = h.Get()) o->SetActive(false);
  // Stage 1 shows object 0, stage 2 object 1, and stage 0 shows none. The size test covers a scene
  // with fewer objects than stages.
  if (_curStatueState > 0 && std::size_t(_curStatueState - 1) < _statueStatesObjects.size())
    if (auto* o = _statueStatesObjects[std::size_t(_curStatueState - 1)].Get()) o->SetActive(true);
  if (_curStatueState >= kStages) {
    _statueComplete = true;
  } else {
    _buildBricksNeeded = NeededFor(_curStatueState);
  }
  if (auto* label = _neededBricksText.Get()) label->SetText(Label());
  _spawnedStatue = true;
}

// --- The day's bricks ---

void BuildUpgradeSystem::SpawnBuildBricks() {
  auto& prefs = world().Prefs();
  const int n = std::max(0, prefs.GetInt(kSpawnedBricksLeft, kDefaultBricksLeft));
  // Writes the value back, so a first run stores the default and a negative number is replaced by
  // 0.
  prefs.SetInt(kSpawnedBricksLeft, n);
  SpawnBricks(n);
}

void BuildUpgradeSystem::SpawnBricks(int num) {
  // The earlier bricks go first, so a second call replaces the layout and does not double it.
  DestroyBricksLeft();
  if (_spawnBricksAreas.empty() || !_buildBrick) return;  // the scene gives none
  for (int i = 0; i < num; ++i) {
    const Vec3 at = FindBrickSpawnPos();
    engine::GameObject* made = nullptr;
    try {
      made = world().Instantiate(_buildBrick.name, at);
    } catch (const engine::LoadError& e) {
      world().GetLog().Error(std::string("BuildUpgradeSystem: ") + e.what());
      // Stops the whole layout, as each further brick would load the same template. Bricks already
      // made stay.
      return;
    }
    auto* brick = made ? made->GetComponent<BuildBrick>() : nullptr;
    if (!brick) {
      // The object was made before its component could be checked, so it is removed here and not
      // left lying in the town.
      if (made) world().Destroy(made);
      world().GetLog().Error("BuildUpgradeSystem: the brick template [" + _buildBrick.name + "] has no BuildBrick");
      return;
    }
    brick->Init(*this);
    _spawnedBuildBricks.push_back(brick);
  }
}

// Leaves the stored allowance as it is: a brick destroyed here was not counted and can be laid out
// again.
void BuildUpgradeSystem::DestroyBricksLeft() {
  for (const auto& h : _spawnedBuildBricks)
    if (auto* b = h.Get()) world().Destroy(&b->gameObject());
  _spawnedBuildBricks.clear();
}

Vec3 BuildUpgradeSystem::RandomPointInBounds(engine::Random& rng, const engine::Bounds& bounds) {
  const float x = rng.Range(bounds.min.x, bounds.max.x);
  const float z = rng.Range(bounds.min.z, bounds.max.z);
  // Only x and z are random. For a box from (0, 0, 0) to (4, 2, 6) the height is always 1, and
  // FindPointOnTerrain then looks for the ground.
  return Vec3(x, bounds.Center().y, z);
}

Vec3 BuildUpgradeSystem::FindBrickSpawnPos() {
  auto& rng = PickupDraws::Of(world());
  // Needs at least one area, which SpawnBricks has checked. The index relies on the integer Range
  // leaving out its upper end: 3 areas give 0 to 2.
  const auto& area = _spawnBricksAreas[std::size_t(rng.Range(0, int(_spawnBricksAreas.size())))];
  auto* box = area.Get();
  if (!box) return transform().Position();
  return FindPointOnTerrain(RandomPointInBounds(rng, box->WorldBounds()));
}

Vec3 BuildUpgradeSystem::FindPointOnTerrain(const Vec3& position) {
  engine::RaycastHit hit;
  // The ray starts _heightVec away from the point and goes down, passing through triggers. With no
  // hit within _raycastDist, the point is returned without that offset.
  if (world().System<engine::Physics>().Raycast(position + _heightVec, -engine::kUp, &hit, _raycastDist, _groundLayer,
                                                engine::QueryTriggers::Ignore))
    return hit.point;
  return position;
}

// --- The rooms' build places ---

void BuildUpgradeSystem::SpawnAllUpgrades() {
  SpawnRoomUpgrades();
  // The statue is set up once; a stage gained through AddBuildBrick also sets the flag, so it is
  // not repeated here.
  if (!_spawnedStatue) SpawnStatueState();
}

// Walks the list once, carrying on after the last place dealt, so no list entry is dealt to two
// positions. If the first place is bought and the next two are not, those two take positions 0 and
// 1.
void BuildUpgradeSystem::SpawnRoomUpgrades() {
  int last = -1;
  _roomUpgradePlacesFillStates = {};
  _spawnedRoomUpgrades.clear();
  auto* levels = hero::LevelManager::I(world());
  // The states and the list are already cleared here, so below the unlock level no position counts
  // as filled.
  if (!levels || levels->CurrentLevel() < UnlocksByLevel::CastleInsideUnlockLevel) return;
  const int positions = std::min<int>(kRoomPositions, int(_roomUpgradesPositions.size()));
  for (int i = 0; i < positions; ++i) {
    int next = last + 1;
    while (next < int(_purchaseRoomUpgrades.size())) {
      auto* place = _purchaseRoomUpgrades[std::size_t(next)].Get();
      if (place && !place->Destroyed() && !place->IsPurchased()) break;
      ++next;
    }
    // No unbought place is left, so the remaining positions stay empty.
    if (next >= int(_purchaseRoomUpgrades.size())) return;
    last = next;
    auto* place = _purchaseRoomUpgrades[std::size_t(next)].Get();
    if (auto* at = _roomUpgradesPositions[std::size_t(i)].Get())
      place->transform().SetPositionAndRotation(at->transform.Position(), at->transform.Rotation());
    // PurchaseRoomItem frees the position by this number, so it must match the index marked as
    // filled below.
    place->PlaceNumber = i;
    place->gameObject().SetActive(true);
    _spawnedRoomUpgrades.push_back(place);
    _roomUpgradePlacesFillStates[std::size_t(i)] = true;
  }
}

// The freed position stays empty until SpawnRoomUpgrades runs again. The range test keeps a number
// set wrongly on the object from writing outside the array.
void BuildUpgradeSystem::PurchaseRoomItem(BuildObjectPlace& item) {
  std::erase_if(_spawnedRoomUpgrades, [&](const engine::Handle<BuildObjectPlace>& h) { return h.Get() == &item; });
  if (item.PlaceNumber >= 0 && item.PlaceNumber < kRoomPositions)
    _roomUpgradePlacesFillStates[std::size_t(item.PlaceNumber)] = false;
}

// The places are hidden, not destroyed, so the next SpawnRoomUpgrades can offer them again.
void BuildUpgradeSystem::DestroyRoomUpgrades() {
  for (const auto& h : _spawnedRoomUpgrades)
    if (auto* p = h.Get()) p->gameObject().SetActive(false);
  _roomUpgradePlacesFillStates = {};
}

}  // namespace economy
