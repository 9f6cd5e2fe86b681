#pragma once
// What the end of a war asks of every siege engine of the wave (ladders set
// against the wall, rams, siege towers, catapults and ballistas), and the
// health rule they share. Engines are found by type; the victory's clean-up
// takes them in the order of SiegeEngineKind, the replay removes them at once.

#include <algorithm>

namespace war {

/// The clean-up's order after a victory.
enum class SiegeEngineKind { Tower = 0, Ram = 1, Ladder = 2, Artillery = 3 };

/// Implemented beside engine::Component by each engine.
class ISiegeEngine {
 public:
  virtual SiegeEngineKind EngineKind() const = 0;
  /// Breaks apart with its own effects (a ladder: its break routine).
  virtual void DestroySelf() = 0;

 protected:
  ~ISiegeEngine() = default;
};

/// An engine's health. Damage at zero health is ignored, so an engine breaks
/// (and is counted as destroyed) once, however many blows follow.
struct SiegeHealth {
  enum class Blow { Ignored, Damaged, Broke };

  int maxHP = 1;  ///< [Limit: > 0]
  int curHP = 1;
  bool broken = false;

  void SetFull(int hp) {
    maxHP = std::max(hp, 1);
    curHP = maxHP;
    broken = false;
  }
  /// What the blow did: Broke exactly once, then Ignored for ever.
  Blow TakeDamage(int damage) {
    if (broken || curHP <= 0) return Blow::Ignored;
    damage = std::max(damage, 0);
    if (curHP - damage > 0) {
      curHP -= damage;
      return Blow::Damaged;
    }
    curHP = 0;
    broken = true;
    return Blow::Broke;
  }
  /// The share left, for the health bar.
  float Fraction() const { return maxHP > 0 ? float(curHP) / float(maxHP) : 0.0f; }
};

}  // namespace war
