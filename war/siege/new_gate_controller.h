#pragma once
// The castle gate: a health pool that rams and gate-breaking foot soldiers
// batter, two animated halves, hit and break effects, and the places where
// gate breakers stand. Every guard at the gate softens a blow by a tenth.
// It closes when a wave is called and opens again, whole, when it is
// restored after a victory. While it lies broken it asks the wave spawner
// every second for one more attacker to send in through it.
//
// A scene component; found by type. Its object's first two children carry
// the halves' animators. The guards are reached through core::IGateGuards.

#include <vector>

#include "core/partners.h"
#include "engine/handle.h"
#include "engine/presentation/animator.h"
#include "engine/reflect.h"
#include "war/waves/wave_formation.h"

namespace war {

class NewWaveSpawner;

class NewGateController : public engine::Component {
 public:
  /// Name of the repeating call that sends attackers in through the broken gate.
  static constexpr const char* kCallInsideTimer = "CallInsideCastle";
  /// The first inside call after the break, then the period. Seconds.
  static constexpr double kCallInsideFirst = 3;
  static constexpr double kCallInsidePeriod = 1;
  /// Each guard takes this share off a blow; the factor never goes below 0.
  static constexpr float kGuardSoftening = 0.1f;
  /// Breakers are sent this long after they were first called. Seconds.
  static constexpr double kBreakersDelay = 1;
  /// The gate's sound follows its animation by this much. Seconds.
  static constexpr double kGateSoundDelay = 1;

  // --- Set on the scene object ---
  int _startGateHP = 100;  ///< Full health. [Limit: > 0]
  engine::Handle<engine::GameObject> _healthFillBar;  ///< Scaled (health share, 1, 1).
  engine::Handle<engine::GameObject> _particleRamHit, _particleRamHit_outside;
  engine::Handle<engine::GameObject> _particleSmallHit, _particleSmallHit_outside;
  engine::Handle<engine::GameObject> _particleGateBreak, _particleGateBreak_outside;
  std::vector<engine::Handle<engine::GameObject>> _gateBreakersPositions;  ///< Where breakers stand, in the order they are taken.

  static void Fields(engine::FieldList<NewGateController>& f) {
    f("_startGateHP", &NewGateController::_startGateHP)("_healthFillBar", &NewGateController::_healthFillBar)(
        "_particleRamHit", &NewGateController::_particleRamHit)(
        "_particleRamHit_outside", &NewGateController::_particleRamHit_outside)(
        "_particleSmallHit", &NewGateController::_particleSmallHit)(
        "_particleSmallHit_outside", &NewGateController::_particleSmallHit_outside)(
        "_particleGateBreak", &NewGateController::_particleGateBreak)(
        "_particleGateBreak_outside", &NewGateController::_particleGateBreak_outside)(
        "_gateBreakersPositions", &NewGateController::_gateBreakersPositions);
  }

  void OnCreated() override;
  void OnFirstFrame() override;

  // --- Blows ---
  /// The unsoftened blow would take the last of the health.
  bool IsLastHit(float damage) const;
  /// A ram's blow lands: both halves shake hard, the guards flinch.
  void TakeRamHit_Animators();
  /// After the ram's animation cue: its effects and the damage.
  void TakeRamHit_part2(int damage);
  /// A foot soldier's blow lands: both halves shake, the guards flinch.
  void TakeSmallHit_Animators();
  void TakeSmallHit_part2(float damage);
  /// A blow announced as the last: the guards are thrown back, then the damage.
  /// Nothing once the gate has fallen. Callers test GateDestroyed() after it:
  /// the guards may have softened the blow below the health left.
  void LastHit(float damage);
  /// Softened by the guards; at 0 the gate breaks (once).
  void DecreaseHP(float damage);
  /// The break: effects, breakers released, the inside calls begin. Once.
  void DestroyGate();

  // --- The day ---
  /// The wave is called: the halves close.
  void CloseGate();
  /// After a victory or for a replay: whole, free places, open.
  void RestoreGate();
  /// The first call of a wave sends breakers to every place 1 s later;
  /// nothing while the wave still has rams or once the gate is broken.
  void CallOrcsToBreakGate();
  /// The broken gate's repeating call: one more attacker goes in.
  void CallInsideCastle();

  // --- State ---
  bool GateDestroyed() const { return _gateDestroyed; }
  /// Closed by the wave call, opened by the restore.
  bool IsClosed() const { return closed_; }
  bool JustDestroyed() const { return _justDestroyed; }
  bool GateBreakersCalled() const { return _gateBreakersCalled; }
  float CurHP() const { return _curHP; }
  float MaxHP() const { return _maxHP; }
  void SetFullHP();
  void ClearGateBreakersPlaces();
  void SetHPBarScale();
  /// What a blow of damage takes off with the guards standing now.
  float SoftenedDamage(float damage) const;
  /// The breakers' places, in the order of _gateBreakersPositions.
  const std::vector<EnemyPlacePtr>& GateBreakersPlaces() const { return _gateBreakersPlaces; }
  /// The first free place, now taken; null when every place is held.
  EnemyPlacePtr TakeFreeBreakerPlace();
  engine::Animator* GateAnimator(int half) const;
  /// Inside calls made since the scene began.
  int InsideCalls() const { return insideCalls_; }

 private:
  engine::Routine GateSound();
  engine::Routine CallBreakersRoutine();
  void AllGuardsReact(bool gateBroken);
  void Restart(const engine::Handle<engine::GameObject>& effect);
  void Hide(const engine::Handle<engine::GameObject>& effect);
  void TriggerBoth(const char* trigger);
  NewWaveSpawner* Spawner() const;

  float _maxHP = 0, _curHP = 0;
  std::vector<EnemyPlacePtr> _gateBreakersPlaces;
  engine::Handle<engine::Animator> _gateAnimators[2];
  bool _gateBreakersCalled = false;
  bool _gateDestroyed = false;
  bool _justDestroyed = false;
  bool closed_ = false;
  bool hit_ = false;
  int insideCalls_ = 0;  ///< A blow landed before the first frame's refill.
  mutable core::PartnerRef<core::IGateGuards> _guardManager;  ///< Found by type, again once gone.
  engine::RoutineHandle breakersRoutine_;
};

}  // namespace war
