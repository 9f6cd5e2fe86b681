// The live foot soldier at the gate (the strikes themselves are
// FootSoldierBase's): each strike deals half a roll of its record's range.

#include "battle/enemy_unit.h"
#include "engine/world.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

NewWaveSpawner* NewOrcAI::Spawner() const { return _newWaveSpawner.Get(); }

float NewOrcAI::GateStrikeDamage() {
  const auto* record = _enemyUnit.Get();
  return float(world().Rng().Range(record->_minDamage, record->_maxDamage)) / 2.0f;
}

}  // namespace war
