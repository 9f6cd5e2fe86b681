/*
 * Lets the hero swap melee weapons between the ground and his hand, with the finds kept in the
 * stored preferences. A pickup he walks into shows the switch button and hands itself to it;
 * pressing the button makes the pickup's serial number the hand's weapon index. That number also
 * indexes the arsenal's places, so the hand's and the arsenal's template lists must run in the
 * same order. Whether he stands in the arsenal, a flag its trigger sets on the hand, decides if a
 * swap unlocks the weapon and uses up the pickup. Components find one another through the world
 * and hold handles, tested before use.
 */
#include "hero/older_arsenal.h"

#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/presentation/animator.h"
#include "engine/storage.h"
#include "hero/camera_smooth_follow.h"

namespace hero {

CASTLE_COMPONENT(MeleeWeapon);
CASTLE_COMPONENT(ArmourCollect);
CASTLE_COMPONENT(WeaponsArsenal);
CASTLE_COMPONENT(CharacterWeaponController);
CASTLE_COMPONENT(ArsenalNew);
CASTLE_COMPONENT(ShieldHand);
CASTLE_COMPONENT(SwordHand);
CASTLE_COMPONENT(SwitchWeaponBut);

namespace {

// A layer index, compared directly with Layer(), unlike `_groundLayer`, which is a bit mask.
constexpr int kHeroLayer = 25;

// Null when there is no follow camera or it has no child; the labels then simply keep their
// facing, as FaceCamera returns early.
engine::GameObject* FollowCameraView(engine::World& world) {
  auto* follow = world.FindObjectOfType<CameraSmoothFollow>();
  if (!follow || follow->gameObject().Children().empty()) return nullptr;
  return follow->gameObject().Children().front();
}

engine::Text3D* TextOf(engine::GameObject* o) { return o ? o->GetComponent<engine::Text3D>() : nullptr; }

// Relies on the stat text being the first child of the name label; null if the label is gone,
// childless or its child carries no text.
engine::Text3D* StatLabel(const engine::Handle<engine::GameObject>& name) {
  auto* o = name.Get();
  return o && !o->Children().empty() ? TextOf(o->Children().front()) : nullptr;
}

/// The label turns to the camera, keeping the pickup's up.
void FaceCamera(const engine::Handle<engine::GameObject>& label, const engine::Handle<engine::GameObject>& cam) {
  auto* l = label.Get();
  auto* c = cam.Get();
  if (!l || !c) return;
  const engine::Vec3 here = l->transform.Position(), at = c->transform.Position();
  // With the camera straight above or below the label there is no horizontal direction to look
  // along, so the last facing is kept.
  if (engine::FlatDistance(here, at) < 1e-4f) return;
  // The target is taken at the label's own height, so it turns about the vertical only and never
  // tilts.
  l->transform.LookAt(engine::Vec3(at.x, here.y, at.z));
}

engine::Vec3 DirectionOf(WeaponsArsenal::Directions d) {
  switch (d) {
    case WeaponsArsenal::Directions::RIGHT: return {1, 0, 0};
    case WeaponsArsenal::Directions::LEFT: return {-1, 0, 0};
    case WeaponsArsenal::Directions::FORWARD: return {0, 0, 1};
    case WeaponsArsenal::Directions::BACK: return {0, 0, -1};
  }
  return {0, 0, 0};
}

// An unset template gives null silently, while one that fails to load is logged and also gives
// null, so a bad entry doesn't stop the caller. Every caller has to cope with null.
engine::GameObject* Make(engine::World& world, const engine::TemplateRef& t, const engine::Vec3& at) {
  if (t.name.empty()) return nullptr;
  try {
    return world.Instantiate(t.name, at);
  } catch (const engine::LoadError& e) {
    world.GetLog().Error(std::string("older arsenal: ") + e.what());
    return nullptr;
  }
}

}  // namespace

// Rarity 0 and any number outside 1 to 4 take the near-white default. Channels are scaled from
// 0..255 to 0..1, so (255, 170, 0) becomes about (1, 0.67, 0).
engine::Colour OlderRarityColour(int rarity) {
  const auto rgb = [](int r, int g, int b) { return engine::Colour(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); };
  switch (rarity) {
    case 1: return rgb(8, 244, 255);
    case 2: return rgb(255, 59, 232);
    case 3: return rgb(255, 170, 0);
    case 4: return rgb(0, 11, 55);
    default: return rgb(248, 248, 248);
  }
}

// --- Pickups ---

void MeleeWeapon::OnCreated() {
  cam_ = FollowCameraView(world());
  button_ = world().FindObjectOfType<SwitchWeaponBut>(true);
}

void MeleeWeapon::OnFirstFrame() {
  collected = false;
  if (auto* name = TextOf(_nameText.Get())) {
    name->SetText(_name);
    name->colour = OlderRarityColour(int(_rarity));
  }
  // The cast drops the fraction: an attack of 12.9 reads "Hit: 12".
  if (auto* stat = StatLabel(_nameText)) stat->SetText("Hit: " + std::to_string(int(_attackValue)));
}

void MeleeWeapon::OnFrame() { FaceCamera(_nameText, cam_); }

void MeleeWeapon::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().Layer() != kHeroLayer) return;
  if (!button_) button_ = world().FindObjectOfType<SwitchWeaponBut>(true);
  if (auto* button = button_.Get()) {
    // The button switches itself off on its first frame, so it has to be activated here each time
    // the hero comes near.
    button->gameObject().SetActive(true);
    button->SetInterectedWeapon(*this);
  }
}

void MeleeWeapon::OnTriggerExit(engine::Collider& other) {
  if (other.gameObject().Layer() != kHeroLayer) return;
  if (auto* button = button_.Get()) button->gameObject().SetActive(false);
}

// Label, animation and trigger sphere go on and off together. With the sphere off, a weapon in the
// hand can't offer itself to the hero carrying it.
void MeleeWeapon::SetPickupParts(bool on) {
  if (auto* label = _nameText.Get()) label->SetActive(on);
  if (auto* animator = GetComponent<engine::Animator>()) animator->SetEnabled(on);
  if (auto* zone = GetComponent<engine::SphereCollider>()) zone->SetEnabled(on);
}

void MeleeWeapon::SpawnInHand() { SetPickupParts(false); }
void MeleeWeapon::PrepareToSpawnOnGround() { SetPickupParts(true); }

void ArmourCollect::OnCreated() {
  cam_ = FollowCameraView(world());
  if (!gameObject().Children().empty()) model_ = gameObject().Children().front();
  particle_ = Make(world(), _particleRotate, transform().Position() + engine::Vec3(0, _particleHeight, 0));
}

void ArmourCollect::OnFirstFrame() {
  collected = false;
  if (auto* name = TextOf(_nameText.Get())) {
    name->SetText(_name);
    name->colour = OlderRarityColour(int(_rarity));
  }
  if (auto* stat = StatLabel(_nameText)) stat->SetText("Armor: " + std::to_string(_armorValue));
}

void ArmourCollect::OnFrame() { FaceCamera(_nameText, cam_); }

// --- The open-air arsenal ---

void WeaponsArsenal::OnCreated() {
  // The weapons stand as high above their platforms as the first weapon's pickup does: set on the arsenal.
  heightVec_ = engine::Vec3(0, _spawnHight, 0);
  lengthVec_ = DirectionOf(_lengthSpawnDir) * _spawnDistLength;
  widthVec_ = DirectionOf(_widthSpawnDir) * _spawnDistWidth;
  hand_ = world().FindObjectOfType<CharacterWeaponController>();
}

// Used both for the first layout and for a later unlock, so both give the same pickup. Null if the
// template can't be made, and the place then stands empty.
engine::GameObject* WeaponsArsenal::StandWeapon(int n, const engine::Vec3& at) {
  engine::GameObject* copy = Make(world(), _meleeWeapons[std::size_t(n)], at);
  if (auto* weapon = copy ? copy->GetComponent<MeleeWeapon>() : nullptr) {
    weapon->PrepareToSpawnOnGround();
    weapon->collected = true;
  }
  return copy;
}

void WeaponsArsenal::OnFirstFrame() {
  auto& prefs = world().Prefs();
  const int count = int(_meleeWeapons.size());
  _unlockedWeapons.assign(std::size_t(count), false);
  // A weapon without a stored flag gets a 0 written, so afterwards every weapon in the list has
  // its key.
  for (int n = 0; n < count; ++n) {
    if (prefs.HasKey(FoundKey(n))) _unlockedWeapons[std::size_t(n)] = prefs.GetInt(FoundKey(n), 0) != 0;
    else prefs.SetInt(FoundKey(n), 0);
  }
  // These are unlocked in memory whatever the store says, and their stored flags stay as they
  // were. The check against the count keeps a shorter list in bounds.
  for (int n : {0, 1, 2, 5})
    if (n < count) _unlockedWeapons[std::size_t(n)] = true;
  const engine::Vec3 origin = _spawnPoint ? _spawnPoint->transform.Position() : transform().Position();
  auto& physics = world().System<engine::Physics>();
  for (int n = 0; n < count; ++n) {
    // Weapons fill a row along the length direction, then step along the width. With the defaults
    // (4 in a row, 2 apart, right and forward), weapon 5 has curNum_ 1 and curRow_ 1 and starts at
    // origin + (2, 0, 2).
    const engine::Vec3 start = origin + lengthVec_ * float(curNum_) + widthVec_ * float(curRow_);
    engine::RaycastHit hit;
    // A miss keeps the point asked for, rather than the world's origin.
    const engine::Vec3 ground =
        physics.Raycast(start, -engine::kUp, &hit, _raycarsDist, _groundLayer, engine::QueryTriggers::Ignore) ? hit.point
                                                                                                                : start;
    WeaponPlace place;
    place.spawnPoint = ground + heightVec_;
    Make(world(), _spawnPlatform, ground);
    if (_unlockedWeapons[std::size_t(n)]) {
      place._spawnedWeapon = StandWeapon(n, place.spawnPoint);
      place.locked = false;
    } else {
      place._spawnedWeapon = Make(world(), _lockedWeapon, place.spawnPoint);
    }
    // Pushed for every weapon, even if its object could not be made, so that a place's index stays
    // equal to the weapon's index; UnlockWeapon depends on that.
    _weaponsSpawnPoints.push_back(place);
    if (float(++curNum_) >= _maxWeaponsInRow) {
      curNum_ = 0;
      ++curRow_;
    }
  }
}

bool WeaponsArsenal::CheckIfHaveWeapon(int n) const {
  world().GetLog().Info("WeaponsArsenal: weapon " + std::to_string(n));
  return n >= 0 && std::size_t(n) < _unlockedWeapons.size() && _unlockedWeapons[std::size_t(n)];
}

// Does nothing until the first frame has laid out the places. Checking against the places also
// bounds `_unlockedWeapons`, as both then have one entry per weapon.
void WeaponsArsenal::UnlockWeapon(int n) {
  if (n < 0 || std::size_t(n) >= _weaponsSpawnPoints.size()) return;
  _unlockedWeapons[std::size_t(n)] = true;
  world().Prefs().SetInt(FoundKey(n), 1);
  WeaponPlace& place = _weaponsSpawnPoints[std::size_t(n)];
  if (auto* shown = place._spawnedWeapon.Get()) world().Destroy(shown);
  place._spawnedWeapon = StandWeapon(n, place.spawnPoint);
  place.locked = false;
}

void WeaponsArsenal::OnTriggerEnter(engine::Collider& other) {
  // The hand may come later in the scene than the arsenal: found when needed.
  if (!hand_) hand_ = world().FindObjectOfType<CharacterWeaponController>();
  if (other.gameObject().Layer() == kHeroLayer)
    if (auto* hand = hand_.Get()) hand->_inArsenal = true;
}

void WeaponsArsenal::OnTriggerExit(engine::Collider& other) {
  if (!hand_) hand_ = world().FindObjectOfType<CharacterWeaponController>();
  if (other.gameObject().Layer() == kHeroLayer)
    if (auto* hand = hand_.Get()) hand->_inArsenal = false;
}

// --- The hand ---

void CharacterWeaponController::OnFirstFrame() { EquipWeapon(0); }

// Overwrites the held handle without destroying what it pointed to, so SwitchWeapons calls
// DestroyWeaponInHand first. With a bad index or a failed template it returns before changing
// `held_` or `_currentWeapon`.
void CharacterWeaponController::EquipWeapon(int n) {
  if (n < 0 || std::size_t(n) >= _meleeWeapons.size()) return;
  auto* hand = _swordHand.Get();
  engine::GameObject* copy = Make(world(), _meleeWeapons[std::size_t(n)], hand ? hand->transform.Position() : transform().Position());
  if (!copy) return;
  if (hand) copy->SetParent(hand, true);
  held_ = copy;
  _currentWeapon = n;
  if (auto* weapon = copy->GetComponent<MeleeWeapon>()) weapon->SpawnInHand();
  _weaponEquiped = true;
}

void CharacterWeaponController::DestroyWeaponInHand() {
  if (auto* held = held_.Get()) world().Destroy(held);
  held_ = {};
}

// Makes a fresh copy from the template at `_currentWeapon` rather than dropping the held object,
// so it must run before EquipWeapon changes that index.
void CharacterWeaponController::SpawnOldWeaponOnGround(const engine::Vec3& at) {
  if (_currentWeapon < 0 || std::size_t(_currentWeapon) >= _meleeWeapons.size()) return;
  engine::GameObject* copy = Make(world(), _meleeWeapons[std::size_t(_currentWeapon)], at);
  if (auto* weapon = copy ? copy->GetComponent<MeleeWeapon>() : nullptr) weapon->PrepareToSpawnOnGround();
}

// --- The arsenal room ---

void ArsenalNew::OnFirstFrame() {
  auto& prefs = world().Prefs();
  for (std::size_t p = 0; p < _weaponsPlaces.size(); ++p) {
    const std::string key = AwardKey(int(p));
    if (!prefs.HasKey(key)) prefs.SetInt(key, 0);
    auto* place = _weaponsPlaces[p].Get();
    if (!place) continue;
    const bool earned = prefs.GetInt(key, 0) != 0;
    // The first child is shown for an earned award, the second for one not yet earned; a place
    // with fewer children just skips the missing one. An empty material name leaves the renderer
    // as it is.
    const auto& children = place->Children();
    if (children.size() > 0) children[0]->SetActive(earned);
    if (children.size() > 1) children[1]->SetActive(!earned);
    const std::string& m = earned ? _activePlaceMat : _lockedPlaceMat;
    if (auto* r = place->GetComponent<engine::Renderer>(); r && !m.empty()) r->SetMaterial(m);
  }
}

// --- The older switch button ---

void SwitchWeaponBut::OnCreated() {
  _charWeaponContrlr = world().FindObjectOfType<CharacterWeaponController>();
  _weaponsArsnl = world().FindObjectOfType<WeaponsArsenal>();
}

void SwitchWeaponBut::OnFirstFrame() { gameObject().SetActive(false); }

void SwitchWeaponBut::SwitchWeapons() {
  // Searched again because either component may not have existed when the button was created.
  if (!_charWeaponContrlr) _charWeaponContrlr = world().FindObjectOfType<CharacterWeaponController>();
  if (!_weaponsArsnl) _weaponsArsnl = world().FindObjectOfType<WeaponsArsenal>();
  auto* weapon = _interactedWeapon.Get();
  auto* hand = _charWeaponContrlr.Get();
  if (!weapon || !hand) return;
  _cashedWeapon = weapon;
  // Number and position are read up front, since the pickup is hidden and may be destroyed further
  // down.
  const int n = weapon->GetSerialNumber();
  const engine::Vec3 at = weapon->transform().Position();
  if (!hand->_inArsenal) {
    // A weapon already unlocked is skipped, which spares its place from being torn down and
    // rebuilt. The swap itself goes ahead without an arsenal in the scene.
    if (auto* arsenal = _weaponsArsnl.Get(); arsenal && !arsenal->CheckIfHaveWeapon(n)) arsenal->UnlockWeapon(n);
    // Hidden before the old weapon is set down, as both share the same point.
    weapon->gameObject().SetActive(false);
    hand->SpawnOldWeaponOnGround(at);
  }
  hand->DestroyWeaponInHand();
  hand->EquipWeapon(n);
  // Inside the arsenal the weapon on show stays on its place and the hand gets a copy; outside,
  // the pickup is used up.
  if (!hand->_inArsenal) world().Destroy(&weapon->gameObject());
  _interactedWeapon = {};
}

}  // namespace hero
