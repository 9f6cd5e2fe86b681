#pragma once
// The combat record beside every enemy foot soldier: kind, health, damage
// range, the defender it attacks and the defenders engaging it. Defenders,
// arrows, bolts, damage areas and the hero hurt enemies only through it.
//
// Engagement: an attacker asks AvailableToAttack, sets its own target and
// calls AddEnemy with its record; RemoveEnemy undoes it. A dying record tells
// every engaged defender (LoseCurrentTarget). The collider of an enemy
// carries the tag "EnemyUnit"; this record sits on that collider's parent.

#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace battle {
class Defender;
}

namespace battle {

/// Tag of enemy colliders; the record is on the collider's parent object.
inline constexpr const char* kEnemyUnitTag = "EnemyUnit";
/// Experience for any kill, whoever strikes it.
inline constexpr float kKillExperience = 50;

/// The unit's AI beside its record, found on the record's own object: what
/// the record hands over to.
class EnemyUnitAI {
 public:
  /// A fallen melee defender released the unit: it drops its target.
  virtual void ClearTarget() = 0;
  /// The unit's own death operation.
  virtual void Die() = 0;

 protected:
  ~EnemyUnitAI() = default;
};

class EnemyUnit : public engine::Component {
 public:
  enum class Type { MELEE = 0, SHOOTER = 1 };
  enum class Kind { GOBLIN = 0, ORC = 1 };

  // Set on the unit's template.
  Type _type = Type::MELEE;
  Kind _kind = Kind::GOBLIN;               ///< Selects the kill counter.
  engine::Handle<engine::Text3D> _nearbyEnemiesNum;  ///< Engaged count, "0" when cleared, "Dead" after death.
  engine::Handle<engine::GameObject> _hpFill;        ///< Fill of the health bar.
  float _maxHP = 100;                      ///< Full health. [Limit: > 0]
  int _minDamage = 1;                      ///< Strike damage, inclusive. [Limit: >= 0]
  int _maxDamage = 2;                      ///< Strike damage, exclusive. [Limit: >= _minDamage]
  int _xpValue = 0;                        ///< Experience given by GrantXP.
  int _enemiesFightingLimit = 2;           ///< Defenders that may engage it at once. [Limit: >= 0]
  engine::Vec3 _hpScaleVec{1, 1, 1};       ///< Scale given to the health bar fill.

  static void Fields(engine::FieldList<EnemyUnit>& f) {
    f("_type", &EnemyUnit::_type)("_kind", &EnemyUnit::_kind)("_nearbyEnemiesNum", &EnemyUnit::_nearbyEnemiesNum)(
        "_hpFill", &EnemyUnit::_hpFill)("_maxHP", &EnemyUnit::_maxHP)("_minDamage", &EnemyUnit::_minDamage)(
        "_maxDamage", &EnemyUnit::_maxDamage)("_xpValue", &EnemyUnit::_xpValue)(
        "_enemiesFightingLimit", &EnemyUnit::_enemiesFightingLimit)("_hpScaleVec", &EnemyUnit::_hpScaleVec);
  }

  void OnCreated() override;
  void OnFirstFrame() override;

  // --- Engagement ---
  /// Fewer defenders engage it than its limit. AddEnemy does not enforce it.
  bool AvailableToAttack() const { return _curFightingEnemies < _enemiesFightingLimit; }
  void AddEnemy(Defender* defender);
  void RemoveEnemy(Defender* defender);
  /// A dying defender's notice: drops it when it is this unit's target.
  void LoseCurrentTarget(Defender* defender);
  /// A fallen melee defender's release: the living unit's AI drops its target.
  void ClearCurTarget();
  /// Drops engaged defenders that are gone, dead or attack someone else.
  void RemoveEmptyEnemies();

  // --- Damage ---
  /// The hit would kill: health minus damage is 0 or less, and not dead yet.
  bool LastHit(float damage) const;
  /// Takes a hit. A hit never heals; a dead record ignores hits.
  void GetDamage(float damage);
  /// The hero's strike bonus: the unit's experience value.
  void GrantXP();
  /// The unit dies: marks the record dead and runs once, however it is reached.
  void DyingProcess();

  // --- Readers ---
  bool IsDead() const { return _isDead; }
  float GetCurHP() const { return _curHP; }
  Kind GetKind() const { return _kind; }
  Defender* CurrentTarget() const;
  void SetCurrentTarget(Defender* target);
  bool HasCurrentTarget() const { return _hasCurrentTarget; }
  void SetHasCurrentTarget(bool on) { _hasCurrentTarget = on; }
  int CurFightingEnemies() const { return _curFightingEnemies; }
  /// The defenders engaging it, in the order they engaged (entries may be gone).
  const std::vector<engine::Handle<Defender>>& CurrentEnemies() const { return _currentEnemies; }

  // --- Label and bar ---
  void ClearNearbyEnemiesText() { SetNumbersText("0"); }
  void UpdateHP();
  void SetNumbersText(const std::string& text);
  void UpdateNumbersText() { SetNumbersText(std::to_string(_curFightingEnemies)); }
  void ChangeTextToDead() { SetNumbersText("Dead"); }
  /// What the label shows now (empty without a label).
  std::string NumbersText() const;

 private:
  void BeforeIDie();
  bool Holds(const Defender* d) const;

  float _curHP = 0;
  engine::Handle<Defender> _curTarget;
  int _curFightingEnemies = 0;
  bool _hasCurrentTarget = false;
  bool _isDead = false;
  bool dyingDone_ = false;  ///< The dying process has run.
  bool hit_ = false;        ///< A hit landed before the first frame's refill.
  std::vector<engine::Handle<Defender>> _currentEnemies;
};

}  // namespace battle
