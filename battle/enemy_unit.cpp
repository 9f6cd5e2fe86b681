/*
 * Takes hits, tracks which defenders engage this unit and runs its death once. AddEnemy,
 * RemoveEnemy and RemoveEmptyEnemies change the list and its count together, then refresh the
 * label. A fatal GetDamage gives experience, marks the record dead and enters DyingProcess, which
 * notifies the engaged defenders, raises a kill counter and only then hands over to the unit's AI.
 * The current target is separate state: setting it does not touch the list.
 */
#include "battle/enemy_unit.h"

#include <algorithm>

#include "battle/defender.h"
#include "battle/engagement.h"
#include "core/partners.h"
#include "engine/presentation/render.h"
#include "engine/world.h"

namespace battle {

CASTLE_COMPONENT(EnemyUnit);

namespace {
constexpr const char* kGoblinsKilledKey = "GoblinsKilledNum";
constexpr const char* kOrcsKilledKey = "OrcsKilledNum";

void GiveExperience(engine::World& w, float xp) {
  if (auto* e = w.Instance<core::IExperienceReceiver>()) e->AddXP(xp);
}
}  // namespace

void EnemyUnit::OnCreated() {
  _currentEnemies.clear();
  _curHP = _maxHP;
}

void EnemyUnit::OnFirstFrame() {
  // Health is already full from OnCreated, so a unit can be hit before its first frame; refilling
  // it then would undo that hit.
  if (!hit_) _curHP = _maxHP;
}

Defender* EnemyUnit::CurrentTarget() const { return _curTarget.Get(); }
void EnemyUnit::SetCurrentTarget(Defender* target) { _curTarget = engine::Handle<Defender>(target); }

bool EnemyUnit::Holds(const Defender* d) const {
  return std::any_of(_currentEnemies.begin(), _currentEnemies.end(), [d](const auto& h) { return h.Get() == d; });
}

void EnemyUnit::AddEnemy(Defender* defender) {
  if (!defender || Holds(defender)) return;
  ++_curFightingEnemies;
  _currentEnemies.emplace_back(defender);
  UpdateNumbersText();
}

void EnemyUnit::RemoveEnemy(Defender* defender) {
  // Null would match the first entry whose defender is gone, and erase it.
  if (!defender) return;
  auto it = std::find_if(_currentEnemies.begin(), _currentEnemies.end(), [defender](const auto& h) { return h.Get() == defender; });
  if (it == _currentEnemies.end()) return;
  --_curFightingEnemies;
  _currentEnemies.erase(it);
  UpdateNumbersText();
}

void EnemyUnit::LoseCurrentTarget(Defender* defender) {
  // The target itself stays set: the AI notices a dead or vanished target on its own.
  if (defender && _curTarget.Get() == defender) RemoveEnemy(defender);
}

void EnemyUnit::ClearCurTarget() {
  if (_isDead) return;
  if (auto* ai = gameObject().GetComponent<EnemyUnitAI>()) ai->ClearTarget();
}

void EnemyUnit::RemoveEmptyEnemies() {
  _curFightingEnemies = DropStaleAttackers(_currentEnemies, this);
  UpdateNumbersText();
}

// With 30 health, a hit of 30 gives true and 29 gives false. Negative damage counts as 0, as in
// GetDamage.
bool EnemyUnit::LastHit(float damage) const { return _curHP - std::max(damage, 0.0f) <= 0 && !_isDead; }

void EnemyUnit::GetDamage(float damage) {
  if (_isDead) return;
  damage = std::max(damage, 0.0f);  // a negative hit would heal
  hit_ = true;
  if (_curHP - damage > 0) {
    _curHP -= damage;
    return;
  }
  GiveExperience(world(), kKillExperience);
  _curHP = 0;
  _isDead = true;
  DyingProcess();
}

void EnemyUnit::GrantXP() { GiveExperience(world(), float(_xpValue)); }

void EnemyUnit::DyingProcess() {
  // Every way to die ends here once: a kill and the AI's last-resort death
  // alike mark the record dead, so it can be neither killed nor counted twice.
  if (dyingDone_) return;
  // This flag guards the process rather than _isDead, because GetDamage has already set _isDead
  // when it calls here. It is set before the notices and the AI's Die, so a call back into this
  // method returns at once.
  dyingDone_ = true;
  _isDead = true;
  _curHP = 0;
  ChangeTextToDead();
  BeforeIDie();
  auto& prefs = world().Prefs();
  const char* key = _kind == Kind::ORC ? kOrcsKilledKey : kGoblinsKilledKey;
  prefs.Increment(key);
  if (auto* ai = gameObject().GetComponent<EnemyUnitAI>()) ai->Die();
}

void EnemyUnit::BeforeIDie() {
  const auto engaged = _currentEnemies;  // a notice may change the list
  for (const auto& h : engaged)
    if (auto* d = h.Get()) d->LoseCurrentTarget(this);
}

void EnemyUnit::UpdateHP() {
  // 45 of 100 health gives an x scale of 0.45; y and z keep their set values.
  _hpScaleVec.x = _maxHP > 0 ? _curHP / _maxHP : 0;
  if (auto* fill = _hpFill.Get()) fill->transform.SetLocalScale(_hpScaleVec);
}

void EnemyUnit::SetNumbersText(const std::string& text) {
  if (auto* label = _nearbyEnemiesNum.Get()) label->SetText(text);
}

std::string EnemyUnit::NumbersText() const {
  const auto* label = _nearbyEnemiesNum.Get();
  return label ? label->Text() : std::string();
}

}  // namespace battle
