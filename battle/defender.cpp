/*
 * Runs a defender's health, its damage and the list of enemies engaged with it. A hit goes through
 * armour and either lowers health or starts the death, which marks the unit dead, frees its
 * enemies and then tells the AI component, whose role decides what follows. The base values stay
 * untouched while the current ones are derived from them, so bonuses can be set again. The enemy
 * counter is kept beside the list and shown in the label, so code that changes one has to mind the
 * other.
 */
#include "battle/defender.h"

#include <algorithm>

#include "battle/engagement.h"
#include "battle/enemy_unit.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "engine/physics/collider.h"
#include "engine/presentation/render.h"
#include "engine/world.h"

namespace battle {

CASTLE_COMPONENT(Defender);

void Defender::OnCreated() {
  _currentEnemies.clear();
  _curHP = _curMaxHP = float(_maxHP);
  _curMinDamage = float(_minDamage);
  _curMaxDamage = float(_maxDamage);
}

void Defender::OnFirstFrame() {
  if (auto* ai = UnitAI(); ai && ai->DefenderRole() == DefenderUnitAI::Role::Captain) {
    _isHero = true;
    _heroNumber = 0;
  }
  // The base values are read once more in case they changed after creation. A hit that landed
  // before the first frame blocks this, or the lost health would be given back.
  if (!hit_) {
    _curHP = _curMaxHP = float(_maxHP);
    _curMinDamage = float(_minDamage);
    _curMaxDamage = float(_maxDamage);
  }
}

// Picks the live AI component with the lowest role value when an object carries several; on a tie
// the first one stays. It searches anew at each call, so a destroyed component is not returned.
DefenderUnitAI* Defender::UnitAI() const {
  DefenderUnitAI* best = nullptr;
  for (const auto& c : gameObject().Components()) {
    if (c->Destroyed()) continue;
    auto* ai = dynamic_cast<DefenderUnitAI*>(c.get());
    if (ai && (!best || int(ai->DefenderRole()) < int(best->DefenderRole()))) best = ai;
  }
  return best;
}

const IDefenderArmour* Defender::Armour() const {
  if (_kind != Kind::MAIN_HERO) return nullptr;
  for (const auto& c : gameObject().Components())
    if (!c->Destroyed())
      if (auto* a = dynamic_cast<const IDefenderArmour*>(c.get())) return a;
  return nullptr;
}

EnemyUnit* Defender::CurrentTarget() const { return _curTarget.Get(); }
void Defender::SetCurrentTarget(EnemyUnit* enemy) { _curTarget = engine::Handle<EnemyUnit>(enemy); }

bool Defender::Holds(const EnemyUnit* e) const {
  return std::any_of(_currentEnemies.begin(), _currentEnemies.end(), [e](const auto& h) { return h.Get() == e; });
}

void Defender::AddEnemy(EnemyUnit* enemy) {
  // A second call for the same enemy changes nothing, which keeps the counter equal to the number
  // of entries added.
  if (!enemy || Holds(enemy)) return;
  ++_curFightingEnemies;
  _currentEnemies.emplace_back(enemy);
  UpdateNumbersText();
}

void Defender::RemoveEnemy(EnemyUnit* enemy) {
  if (!enemy) return;
  auto it = std::find_if(_currentEnemies.begin(), _currentEnemies.end(), [enemy](const auto& h) { return h.Get() == enemy; });
  if (it == _currentEnemies.end()) return;
  --_curFightingEnemies;
  _currentEnemies.erase(it);
  UpdateNumbersText();
}

void Defender::LoseCurrentTarget(EnemyUnit* enemy) {
  // The target stays set: the unit's AI notices a dead or vanished target itself.
  if (enemy && _curTarget.Get() == enemy) RemoveEnemy(enemy);
}

void Defender::ClearCurrentEnemies() {
  _curTarget.Reset();
  _currentEnemies.clear();
  _curFightingEnemies = 0;
}

void Defender::ClearCurrentEnemiesAfterDeath() {
  const auto engaged = _currentEnemies;  // a release may change the list
  for (const auto& h : engaged)
    if (auto* e = h.Get(); e && !e->IsDead()) e->ClearCurTarget();
}

void Defender::RemoveEmptyEnemies() {
  _curFightingEnemies = DropStaleAttackers(_currentEnemies, this);
  UpdateNumbersText();
}

void Defender::GetDamage(int damage) {
  if (_isDead) return;
  hit_ = true;
  // Armour lowers the hit by its percent; past 100 it stops the hit but never heals.
  float armour = 0;
  if (const auto* a = Armour()) armour = float(a->GetDefenceValue()) / 100.0f;
  // With 25 percent armour a hit of 40 takes 30. With 120 percent the product is -8, which the
  // lower bound turns into 0.
  const float hit = std::max(0.0f, (1.0f - armour) * float(damage));
  auto& log = world().GetLog();
  // Health that would land exactly on zero is a death: 30 left and a hit of 30 goes on to
  // DyingProcess.
  if (_curHP - hit > 0) {
    log.Info("Captain Get Damage 1");
    _curHP -= hit;
    if (_kind == Kind::MAIN_HERO) ShowHeroHealth(_curHP / _curMaxHP);
    if (_isHero) {
      log.Info("Captain Get Damage 2");
      if (auto* shrines = world().Instance<IHeroShrines>()) shrines->SetHeroHealthArc(_heroNumber, _curHP / _curMaxHP);
    }
    return;
  }
  _curHP = 0;
  if (_kind == Kind::MAIN_HERO) ShowHeroHealth(0);
  DyingProcess();
}

// The damage this unit deals, drawn from the world's own generator; the overload with an argument
// is the damage it takes.
float Defender::GetDamage() { return world().Rng().Range(_curMinDamage, _curMaxDamage); }

void Defender::GetDamageAnimation() {
  if (auto* ai = UnitAI(); ai && ai->IsMelee()) ai->DefenderFlinch();
}

void Defender::DyingProcess() {
  // Dying twice would release the enemies and open the defeat twice.
  if (_isDead) return;
  world().GetLog().Info("Captain Die (Defender) 1");
  // Set before anyone is notified, so an enemy or AI that calls back finds the unit already dead
  // and further damage is ignored.
  _isDead = true;
  ChangeTextToDead();
  BeforeIDie();
  DefenderUnitAI* ai = UnitAI();
  if (ai) {
    switch (ai->DefenderRole()) {
      case DefenderUnitAI::Role::Princess:
        // SetFullHP can revive a unit, which may then fall again; dropping the earlier routine
        // keeps one defeat window pending, with its delay counted from the latest death.
        StopRoutine(defeat_);
        defeat_ = StartRoutine(OpenDefeatUI(), "OpenDefeatUI");
        ai->DefenderDied(*this);
        return;
      case DefenderUnitAI::Role::Captain:
        world().GetLog().Info("Captain Die (Defender) 2");
        ai->DefenderDied(*this);
        return;
      case DefenderUnitAI::Role::Swordsman:
      case DefenderUnitAI::Role::Archer:
        ai->DefenderDied(*this);
        return;
      case DefenderUnitAI::Role::Hero:
        break;
    }
  }
  // The Hero role alone is not enough: its AI hears of the death only when the unit's kind is
  // MAIN_HERO as well.
  if (_kind == Kind::MAIN_HERO && ai && ai->DefenderRole() == DefenderUnitAI::Role::Hero) ai->DefenderDied(*this);
}

void Defender::BeforeIDie() {
  // Only melee units lose their body collider on death. SetFullHP does not switch it back on.
  if (auto* ai = UnitAI(); ai && ai->IsMelee())
    if (auto* body = ai->DefenderBodyCollider()) body->SetEnabled(false);
  const auto engaged = _currentEnemies;  // a notice may change the list
  for (const auto& h : engaged)
    if (auto* e = h.Get()) e->LoseCurrentTarget(this);
}

engine::Routine Defender::OpenDefeatUI() {
  // Cleared ahead of the wait, so it already holds during the delay before the window opens.
  core::MainGameController::Of(world()).CanWin = false;
  co_await engine::Wait(kDefeatWindowDelay);
  // The defeat window stands alone: the HUD would go on taking taps under it.
  core::screens::SetBool(world(), core::screens::kMainUIContext, "IsEnabled", false);
  if (auto* screen = world().Instance<IDefeatScreen>()) screen->OpenDefeat(kPrincessFellDefeat);
}

void Defender::SetFullHP() {
  _isDead = false;
  _curHP = _curMaxHP;
  if (_kind == Kind::MAIN_HERO) {
    _curFightingEnemies = 0;  // the list itself is left as it is
    UpdateNumbersText();
    ShowHeroHealth(1);
  }
}

// Each call adds a tenth of the speed: speed 5 gives 0.5 health, capped at the current maximum. A
// dead hero is not brought back this way.
void Defender::RestoreHP(float speed) {
  if (_kind != Kind::MAIN_HERO || _isDead) return;
  _curHP = std::min(_curHP + speed / 10.0f, _curMaxHP);
  ShowHeroHealth(_curHP / _curMaxHP);
}

// Reckoned from the base damage, so calls replace each other and do not add up: with a base of 10,
// 20 percent gives 12, and a later 50 percent gives 15, not 18.
void Defender::IncreaseDamegeByPercent(int percent) {
  world().GetLog().Info("Increase Damage");
  _curMinDamage = float(_minDamage) + float(_minDamage) * float(percent) / 100.0f;
  _curMaxDamage = float(_maxDamage) + float(_maxDamage) * float(percent) / 100.0f;
}

void Defender::IncreaseHPByPercent(int percent) {
  world().GetLog().Info("Increase HP");
  // Raising the maximum also heals fully: a base of 200 with 10 percent sets both values to 220,
  // even for a wounded unit.
  _curHP = _curMaxHP = float(_maxHP) + float(_maxHP) * float(percent) / 100.0f;
}

void Defender::ShowHeroHealth(float fraction) {
  if (auto* view = world().Instance<IHeroHealthView>()) view->SetHealthLevel(fraction);
}

void Defender::SetText(const std::string& text) {
  // The label is optional; without one the text is dropped, and NumbersText returns an empty
  // string.
  if (auto* label = _curEnemiesText.Get()) label->SetText(text);
}

std::string Defender::NumbersText() const {
  const auto* label = _curEnemiesText.Get();
  return label ? label->Text() : std::string();
}

}  // namespace battle
