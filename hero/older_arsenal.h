#pragma once
// The earlier weapon system, beside the wearable items (hero/README.md,
// "Older arsenal"): melee weapon and armour pickups with floating labels, an
// open-air arsenal that lays a grid of weapon places on the ground and
// remembers which weapons were found ("MeleeWeapon_<n>"), the weapon held in
// the sword hand, an arsenal room whose places follow stored awards
// ("MilitaryAward_<p>"), two empty hand markers and the older switch-weapon
// button, the only caller into it. It runs only where a scene carries it; the
// default town does not.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/layers.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {
class GameObject;
}

namespace hero {

class SwitchWeaponBut;

/// The labels' colours by rarity (COMMON, RARE, EPIC, LEGENDARY, MYSTIC).
engine::Colour OlderRarityColour(int rarity);

class MeleeWeapon final : public engine::Component {
 public:
  enum class Rarity { COMMON = 0, RARE = 1, EPIC = 2, LEGENDARY = 3, MYSTIC = 4 };
  std::string _name;  ///< Shown as it stands.
  Rarity _rarity = Rarity::COMMON;
  int _serialNumber = 0;  ///< Its index in the arsenal's list.
  float _attackValue = 0;
  int _neededLevel = 0;
  float _spawnHight = 0.5f;
  engine::Handle<engine::GameObject> _nameText;  ///< Its first child is the stat label.
  bool collected = false;

  static void Fields(engine::FieldList<MeleeWeapon>& f) {
    using M = MeleeWeapon;
    f("_name", &M::_name)("_rarity", &M::_rarity)("_serialNumber", &M::_serialNumber)("_attackValue", &M::_attackValue)(
        "_neededLevel", &M::_neededLevel)("_spawnHight", &M::_spawnHight)("_nameText", &M::_nameText);
  }
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void SpawnInHand();
  void PrepareToSpawnOnGround();
  int GetSerialNumber() const { return _serialNumber; }

 private:
  void SetPickupParts(bool on);
  engine::Handle<engine::GameObject> cam_;
  engine::Handle<SwitchWeaponBut> button_;
};

class ArmourCollect final : public engine::Component {
 public:
  enum class Rarity { COMMON = 0, RARE = 1, EPIC = 2, LEGENDARY = 3, MYSTIC = 4 };
  std::string _name;
  Rarity _rarity = Rarity::COMMON;
  int _serialNumber = 0;
  int _armorValue = 0;
  int _neededLevel = 0;
  engine::TemplateRef _particleRotate;
  float _particleHeight = 0.5f;
  engine::Handle<engine::GameObject> _nameText;
  bool collected = false;

  static void Fields(engine::FieldList<ArmourCollect>& f) {
    using A = ArmourCollect;
    f("_name", &A::_name)("_rarity", &A::_rarity)("_serialNumber", &A::_serialNumber)("_armorValue", &A::_armorValue)(
        "_neededLevel", &A::_neededLevel)("_particleRotate", &A::_particleRotate)("_particleHeight", &A::_particleHeight)(
        "_nameText", &A::_nameText);
  }
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  engine::GameObject* Model() const { return model_.Get(); }

 private:
  engine::Handle<engine::GameObject> cam_, model_, particle_;
};

/// A place of the open-air arsenal.
struct WeaponPlace {
  bool locked = true;
  engine::Vec3 spawnPoint{0};
  engine::Handle<engine::GameObject> _spawnedWeapon;
};

class CharacterWeaponController;

class WeaponsArsenal final : public engine::Component {
 public:
  enum class Directions { RIGHT = 0, LEFT = 1, FORWARD = 2, BACK = 3 };
  engine::Handle<engine::GameObject> _spawnPoint;
  engine::TemplateRef _lockedWeapon, _spawnPlatform;
  std::vector<engine::TemplateRef> _meleeWeapons;  ///< Index = serial number.
  engine::LayerMask _groundLayer = 1 << 8;
  float _spawnDistLength = 2, _spawnDistWidth = 2, _maxWeaponsInRow = 4;
  float _raycarsDist = 10;
  Directions _lengthSpawnDir = Directions::RIGHT, _widthSpawnDir = Directions::FORWARD;
  float _spawnHight = 0.5f;  ///< The weapons' height above their platforms (the first weapon's).

  static void Fields(engine::FieldList<WeaponsArsenal>& f) {
    using W = WeaponsArsenal;
    f("_spawnPoint", &W::_spawnPoint)("_lockedWeapon", &W::_lockedWeapon)("_spawnPlatform", &W::_spawnPlatform)(
        "_meleeWeapons", &W::_meleeWeapons)("_groundLayer", &W::_groundLayer)("_spawnDistLength", &W::_spawnDistLength)(
        "_spawnDistWidth", &W::_spawnDistWidth)("_maxWeaponsInRow", &W::_maxWeaponsInRow)("_raycarsDist", &W::_raycarsDist)(
        "_lengthSpawnDir", &W::_lengthSpawnDir)("_widthSpawnDir", &W::_widthSpawnDir)("_spawnHight", &W::_spawnHight);
  }
  static std::string FoundKey(int n) { return "MeleeWeapon_" + std::to_string(n); }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  bool CheckIfHaveWeapon(int n) const;
  void UnlockWeapon(int n);
  void TurnOnWeaponsStats() {}
  void SpawnWeapons() {}
  const std::vector<WeaponPlace>& Places() const { return _weaponsSpawnPoints; }

 private:
  engine::GameObject* StandWeapon(int n, const engine::Vec3& at);
  engine::Vec3 heightVec_{0}, lengthVec_{0}, widthVec_{0};
  int curNum_ = 0, curRow_ = 0;
  std::vector<WeaponPlace> _weaponsSpawnPoints;
  std::vector<bool> _unlockedWeapons;
  engine::Handle<CharacterWeaponController> hand_;
};

class CharacterWeaponController final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _swordHand, _shieldHand;
  std::vector<engine::TemplateRef> _meleeWeapons;
  bool _weaponEquiped = false;
  int _currentWeapon = 0;
  bool _inArsenal = false;

  static void Fields(engine::FieldList<CharacterWeaponController>& f) {
    using C = CharacterWeaponController;
    f("_swordHand", &C::_swordHand)("_shieldHand", &C::_shieldHand)("_meleeWeapons", &C::_meleeWeapons);
  }
  void OnFirstFrame() override;
  void EquipWeapon(int n);
  void DestroyWeaponInHand();
  void SpawnOldWeaponOnGround(const engine::Vec3& at);
  engine::GameObject* Held() const { return held_.Get(); }

 private:
  engine::Handle<engine::GameObject> held_;
};

class ArsenalNew final : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> _weaponsPlaces, _armoursPlaces, _helmetsPlaces;
  std::string _lockedPlaceMat, _activePlaceMat;

  static void Fields(engine::FieldList<ArsenalNew>& f) {
    using A = ArsenalNew;
    f("_weaponsPlaces", &A::_weaponsPlaces)("_armoursPlaces", &A::_armoursPlaces)("_helmetsPlaces", &A::_helmetsPlaces)(
        "_lockedPlaceMat", &A::_lockedPlaceMat)("_activePlaceMat", &A::_activePlaceMat);
  }
  static std::string AwardKey(int p) { return "MilitaryAward_" + std::to_string(p); }
  void OnFirstFrame() override;
};

/// Empty markers of the hands.
class ShieldHand final : public engine::Component {
 public:
  static void Fields(engine::FieldList<ShieldHand>&) {}
};
class SwordHand final : public engine::Component {
 public:
  static void Fields(engine::FieldList<SwordHand>&) {}
};

/// The older switch-weapon button: shown by a melee weapon the hero comes near.
class SwitchWeaponBut final : public engine::Component {
 public:
  static void Fields(engine::FieldList<SwitchWeaponBut>&) {}
  void OnCreated() override;
  void OnFirstFrame() override;
  void SetInterectedWeapon(MeleeWeapon& weapon) { _interactedWeapon = &weapon; }
  /// Takes the weapon in reach into the hand (outside the arsenal: found for good, the old one left in its place).
  void SwitchWeapons();
  MeleeWeapon* InteractedWeapon() const { return _interactedWeapon.Get(); }

 private:
  engine::Handle<CharacterWeaponController> _charWeaponContrlr;
  engine::Handle<WeaponsArsenal> _weaponsArsnl;
  engine::Handle<MeleeWeapon> _interactedWeapon, _cashedWeapon;
};

}  // namespace hero
