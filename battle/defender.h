#pragma once
// The combat record beside every defending unit, the captain, the princess
// and the hero: health, damage range, the enemy it attacks and the enemies
// engaging it. Enemies hurt defenders only through it. At zero health its
// dying process tells every engaged enemy, hands over to the unit's AI and,
// for the princess, opens the defeat. It also takes the war-time statue
// boosts and the full heal at a rest place.
//
// Defenders' colliders carry the tag "Defender"; the record sits on the
// collider's parent object.

#include <string>
#include <vector>

#include "battle/partners.h"
#include "core/partners.h"
#include "engine/handle.h"
#include "engine/physics/collider.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace battle {
class EnemyUnit;
}

namespace battle {

inline constexpr const char* kDefenderTag = "Defender";

class Defender;

/// The unit's AI beside its record (soldier, archer, captain, princess, the
/// hero's controller): what the record hands over to. Found on the record's
/// own object.
class DefenderUnitAI {
 public:
  /// Which AI this is; the dying process tests them in this order.
  enum class Role { Princess, Captain, Swordsman, Archer, Hero };
  virtual Role DefenderRole() const = 0;
  /// The unit's own death operation (melee death, the archer's, the hero's Die).
  virtual void DefenderDied(Defender& record) = 0;
  /// The body collider a melee unit's death notice turns off; may be null.
  virtual engine::Collider* DefenderBodyCollider() { return nullptr; }
  /// The flinch of a melee unit hit by a damage area.
  virtual void DefenderFlinch() {}

  bool IsMelee() const {
    const Role r = DefenderRole();
    return r == Role::Princess || r == Role::Captain || r == Role::Swordsman;
  }

 protected:
  ~DefenderUnitAI() = default;
};

/// The defeat window's case for a fallen princess.
inline constexpr int kPrincessFellDefeat = 2;
/// Seconds between the princess's fall and the defeat window.
inline constexpr double kDefeatWindowDelay = 2;

class Defender : public engine::Component, public core::IDefenderEnemies {
 public:
  enum class Type { MELEE = 0, SHOOTER = 1 };
  enum class Kind { SOLDIER = 0, ARCHER = 1, KNIGHT = 2, CROSSBOW = 3, MAIN_HERO = 4, CAPTAIN = 5, PRINCESS = 6 };

  // Set on the unit's template.
  Type _type = Type::MELEE;   ///< Which statue raises its damage in war.
  Kind _kind = Kind::SOLDIER;
  engine::Handle<engine::Text3D> _curEnemiesText;  ///< Engaged count, "0" when cleared, "Dead" after death.
  int _maxHP = 100;           ///< Base health. [Limit: > 0]
  int _minDamage = 1;         ///< Base damage range. [Limit: >= 0]
  int _maxDamage = 2;         ///< [Limit: >= _minDamage]
  int _enemiesFightingLimit = 2;  ///< Enemies that may engage it at once. [Limit: >= 0]

  static void Fields(engine::FieldList<Defender>& f) {
    f("_type", &Defender::_type)("_kind", &Defender::_kind)("_curEnemiesText", &Defender::_curEnemiesText)(
        "_maxHP", &Defender::_maxHP)("_minDamage", &Defender::_minDamage)("_maxDamage", &Defender::_maxDamage)(
        "_enemiesFightingLimit", &Defender::_enemiesFightingLimit);
  }

  void OnCreated() override;
  void OnFirstFrame() override;

  // --- Engagement ---
  bool AvailableToAttack() const { return _curFightingEnemies < _enemiesFightingLimit; }
  void AddEnemy(EnemyUnit* enemy);
  void RemoveEnemy(EnemyUnit* enemy);
  /// A dying enemy's notice: drops it when it is this unit's target.
  void LoseCurrentTarget(EnemyUnit* enemy);
  /// Forgets all engagement (the hero's record when war begins); the label stays.
  void ClearCurrentEnemies() override;
  /// A fallen melee unit releases the living enemies that engaged it.
  void ClearCurrentEnemiesAfterDeath();
  /// Drops engaged enemies that are gone, dead or attack someone else.
  void RemoveEmptyEnemies();

  // --- Damage ---
  /// Takes an enemy's hit; the hero's armour lowers it. A hit never heals.
  void GetDamage(int damage);
  /// Health minus the damage is 0 or less (also for a dead record).
  bool LastHit(int damage) const { return _curHP - float(damage) <= 0; }
  /// A damage value of this unit's own strike, uniform in the current range.
  float GetDamage();
  float GetMinDamage() const { return _curMinDamage; }
  float GetMaxDamage() const { return _curMaxDamage; }
  void GetDamageAnimation();
  /// The unit dies; nothing when it is already dead.
  void DyingProcess();
  void Die() { DyingProcess(); }
  /// A lost wave being replayed: a defeat window still on its way stays shut.
  void CancelDefeat() { StopRoutine(defeat_); }

  // --- Health ---
  bool IsDead() const { return _isDead; }
  float GetCurHP() const { return _curHP; }
  float GetCurMaxHP() const { return _curMaxHP; }
  void SetFullHP();
  /// The hero regains speed / 10 of health, up to the maximum.
  void RestoreHP(float speed);
  /// War boosts from the base values, so entering war again does not compound.
  void IncreaseDamegeByPercent(int percent);
  void IncreaseHPByPercent(int percent);

  // --- Readers ---
  Kind GetKind() const { return _kind; }
  EnemyUnit* CurrentTarget() const;
  void SetCurrentTarget(EnemyUnit* enemy);
  int CurFightingEnemies() const { return _curFightingEnemies; }
  const std::vector<engine::Handle<EnemyUnit>>& CurrentEnemies() const { return _currentEnemies; }
  bool IsHero() const { return _isHero; }
  int HeroNumber() const { return _heroNumber; }

  // --- Label ---
  void UpdateNumbersText() { SetText(std::to_string(_curFightingEnemies)); }
  void ClearNubbersText() { SetText("0"); }
  void ChangeTextToDead() { SetText("Dead"); }
  std::string NumbersText() const;

 private:
  void BeforeIDie();
  engine::Routine OpenDefeatUI();
  /// The unit's AI first in the dying process's order; null without one.
  DefenderUnitAI* UnitAI() const;
  /// The hero's worn items on the same object (MAIN_HERO only); null without them.
  const IDefenderArmour* Armour() const;
  void SetText(const std::string& text);
  void ShowHeroHealth(float fraction);
  bool Holds(const EnemyUnit* e) const;

  float _curHP = 0;
  float _curMaxHP = 0;
  float _curMinDamage = 0;
  float _curMaxDamage = 0;
  engine::Handle<EnemyUnit> _curTarget;
  int _curFightingEnemies = 0;
  bool _isDead = false;
  std::vector<engine::Handle<EnemyUnit>> _currentEnemies;
  bool _isHero = false;
  int _heroNumber = 0;
  bool hit_ = false;  ///< A hit landed before the first frame's refill.
  engine::RoutineHandle defeat_;
};

}  // namespace battle
