#pragma once
// The orc boss, the enemy army's commander. He has no attack of his own. The
// wave spawner places him under the portal at the start of preparation; he
// materialises, walks out, gives a battle cry, walks aside and stands there
// with roars and phrases while the wave gathers and fights. After a victory
// he rages, says a leaving phrase, walks back into the portal and fades out;
// his disappearance ends the war: the portal closes, the world switches to
// peace, the gate is restored and the victory reward is paid.
//
// Beside him on his object: OrcBossSounds (sources under child 2), a
// navigation agent and an animator. PortalAI is the portal object's switch.

#include <vector>

#include "battle/layers.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/audio.h"
#include "engine/presentation/methods.h"
#include "engine/presentation/render.h"
#include "engine/presentation/tween.h"
#include "engine/reflect.h"

namespace war {

class NewWaveSpawner;

/// The boss's sound set, read once from a fixed layout: the boss object's
/// child 2 holds the step source (its child 0), then groups of short roars
/// (1), long roars (2), appear phrases (3), in-between phrases (4),
/// command-attack phrases (5) and before-leave phrases (6).
class OrcBossSounds : public engine::Component {
 public:
  static constexpr std::size_t kSoundsChild = 2;

  static void Methods(engine::MethodList<OrcBossSounds>& m);
  void OnCreated() override;

  void PlayStepSound();
  void ShortRoarSound();
  void LongRoarSound1();
  void LongRoarSound2();
  void AppearPhrase();
  void InBetweenPhrase();
  void CommandAttackPhrase();
  void BeforeLeavePhrase();

  /// Sounds played so far, for the record.
  int Played() const { return played_; }

 private:
  void PlayOne(const std::vector<engine::Handle<engine::AudioSource>>& group);
  void PlayAt(const std::vector<engine::Handle<engine::AudioSource>>& group, std::size_t i);

  engine::Handle<engine::GameObject> _soundsParent;
  engine::Handle<engine::AudioSource> _stepSound;
  std::vector<engine::Handle<engine::AudioSource>> _shortRoarSounds, _longRoarSounds, _appearPhrases, _inBetweenPhrases,
      _commandAttackPhrases, _beforeLeavePhrases;
  int played_ = 0;
};

class OrcBossAI : public engine::Component {
 public:
  enum class OrderState { WALK_OUT_OF_PORTAL = 0, GO_ASIDE_PORTAL = 1, STAND_WAIT_GATHER_WAVE = 2, GO_HOME_INTO_PORTAL = 3 };
  enum class BehaviourType { WAVE_TYPICAL = 0 };
  /// The animator's states; their numbers are SetActionState's.
  enum class ActionState { IDLE = 0, WALK = 1, WRATH = 2, BATTLE_CRY = 3, IDLE_LONG = 4 };

  // --- Set on the boss's template ---
  engine::Handle<engine::Renderer> _meshRenderer;  ///< Body faded in and out.
  float _materializeTime = 3;  ///< Fade-in, and the wait before he walks out. Seconds.
  float _fadeOutTime = 2;      ///< Fade-out, and the wait before the war ends. Seconds.
  engine::Handle<engine::GameObject> _mouthFire;   ///< Shown and hidden by animation events.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::Vec3 _heightVec{0, 5, 0};  ///< Terrain ray start above a point. Metres.
  float _raycastDist = 10;           ///< Terrain ray length. Metres.

  static void Fields(engine::FieldList<OrcBossAI>& f) {
    f("_meshRenderer", &OrcBossAI::_meshRenderer)("_materializeTime", &OrcBossAI::_materializeTime)(
        "_fadeOutTime", &OrcBossAI::_fadeOutTime)("_mouthFire", &OrcBossAI::_mouthFire)(
        "_groundLayer", &OrcBossAI::_groundLayer)("_heightVec", &OrcBossAI::_heightVec)(
        "_raycastDist", &OrcBossAI::_raycastDist);
  }
  static void Methods(engine::MethodList<OrcBossAI>& m);

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  /// From the spawner right after placing him.
  void InitValues(const engine::Vec3& spawnPoint, const engine::Vec3& enterWorldPoint, const engine::Vec3& standAsidePoint,
                  NewWaveSpawner* newWaveSpawner);
  void SetBehaviourType(BehaviourType type);
  /// The victory: back into the portal.
  void GoHome();
  /// 0 idle, 1 walk, 2 wrath, 3 battle cry, 4 long idle; others do nothing.
  void SetActionState(int state);
  /// Fires the state's trigger and sets the idle flag; the cry and the long idle roar.
  void SetActionState(ActionState state);
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;

  // Animation events.
  void AttackCommandSound();
  void ShootFire();
  void StopShootingFire();

  // --- Readers ---
  OrderState GetOrderState() const { return _currentOrderState; }
  BehaviourType GetBehaviourType() const { return _currentBehaviourType; }
  bool IsOnIdle() const { return _isOnIdle; }
  float Alpha() const { return alpha_; }
  OrcBossSounds* Sounds() const { return _sounds.Get(); }
  engine::NavAgent* Agent() const { return _navMeshAgent.Get(); }
  float BattlecryAnimTime() const { return _battlecryAnimTime; }
  float WrathAnimTime() const { return _wrathAnimTime; }
  float LongIdleAnimTime() const { return _longIdleAnimTime; }
  bool Standing() const { return IsRoutineRunning(_standing); }

 private:
  engine::Routine StartWaveBehaviour();
  engine::Routine BattlecryAndWalkAside();
  engine::Routine SayAppearPhrase();
  engine::Routine SetStandWaitWaveState();
  engine::Routine SayInBetweenPhrase(float idleSeconds);
  engine::Routine GoHomeIntoPortal();
  engine::Routine WalkIntoPortal();
  engine::Routine BattlecrySound();
  engine::Routine Idle2Sound();
  bool Arrived() const;
  void SetDestination(const engine::Vec3& point);
  void Fade(float from, float to, double seconds);
  void SetAlpha(float alpha);

  engine::PropertyBlock _materialBlock;
  engine::Handle<engine::NavAgent> _navMeshAgent;
  engine::Handle<engine::Animator> _animator;
  engine::Handle<OrcBossSounds> _sounds;
  engine::Handle<NewWaveSpawner> _newWaveSpawner;
  engine::Vec3 _spawnPoint{0}, _enterWorldPoint{0}, _standAsidePoint{0};
  float _battlecryAnimTime = 0, _wrathAnimTime = 0, _longIdleAnimTime = 0;
  bool _isOnIdle = true;
  OrderState _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
  BehaviourType _currentBehaviourType = BehaviourType::WAVE_TYPICAL;
  engine::RoutineHandle _standing;
  bool walkingIn_ = false;  ///< The walk into the portal has begun (it runs once).
  engine::TweenHandle _fade;
  float alpha_ = 1;
};

/// The portal object's switch, called by the portal's own animations.
class PortalAI : public engine::Component {
 public:
  static void Methods(engine::MethodList<PortalAI>& m);
  void TurnOn() { gameObject().SetActive(true); }
  void TurnOff() { gameObject().SetActive(false); }
};

}  // namespace war
