#pragma once
// The short-lived damage area a projectile leaves where it struck.

#include "engine/reflect.h"

namespace war {

/// A short-lived area that hurts, once per collider that enters it, either
/// enemy units (GOOD) or defenders (BAD).
class AreaDamager : public engine::Component {
 public:
  enum class SIDES { GOOD = 0, BAD = 1 };
  int _minDamage = 10;       ///< Damage range, upper bound excluded. [Limit: >= 0]
  int _maxDamage = 20;       ///< [Limit: > _minDamage]
  float _destroyTime = 0.5f; ///< Seconds the area stays active once switched on. [Limit: >= 0]
  SIDES _side = SIDES::BAD;
  static void Fields(engine::FieldList<AreaDamager>& f) {
    f("_minDamage", &AreaDamager::_minDamage)("_maxDamage", &AreaDamager::_maxDamage)("_destroyTime", &AreaDamager::_destroyTime)(
        "_side", &AreaDamager::_side);
  }

  void OnEnabled() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Routine DisappearIn();
};

}  // namespace war
