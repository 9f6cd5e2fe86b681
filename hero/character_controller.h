#pragma once
// The player's hero: the character mover made this game's hero.
//
// On top of the mover's walking, falling and jumping it keeps the hero's
// action state and the animator's "anim_state", reads the input service
// (the joystick walks him along the camera's view, run toggles his pace,
// jump, attack and climb), spends energy by what he does and the world mode,
// and caps his speed and animation pace by the energy band. Ladders are the
// mover's custom mode (LadderClimbing). Death comes two ways: his combat
// record falls in battle (the battle is lost) or his health outside battle
// runs out (he is faded back to the spawn point).
//
// One hero per world: CharacterController::Ref(world). It is also the hero
// the lower layers know: the day cycle's IHeroController, the trigger
// zones' IPlayerCharacter and the combat record's DefenderUnitAI.
//
// A scene component on the hero's root object, beside his Defender,
// CharAttackController and root capsule (see hero/README.md).

#include <optional>
#include <vector>
#include <string>

#include "battle/defender.h"
#include "core/bus/handler.h"
#include "core/health/player_health_controller.h"
#include "core/partners.h"
#include "engine/handle.h"
#include "engine/mover/character_mover.h"
#include "engine/observable.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "hero/input_service.h"
#include "hero/ladder_climbing.h"
#include "screens/partners.h"

namespace engine {
class Animator;
class CapsuleCollider;
class ParticleSystem;
}  // namespace engine

namespace defence {
class CharAttackController;
}

namespace battle {
class EnemyUnit;
}

namespace hero {

/// The preference that counts the enemies the hero's own blows killed.
inline constexpr const char* kEnemiesKilledByYouKey = "EnemiesKilledByYouNum";

class CharacterController : public engine::CharacterMover,
                            public core::IHeroController,
                            public core::IPlayerCharacter,
                            public battle::DefenderUnitAI,
                            public screens::IHudHero,
                            public core::Handles<core::PlayerDiedEvent> {
 public:
  /// The hero's action (kept in _currentState).
  enum class ActionState { IDLE = 0, FIGHT_IDLE = 1, WALK = 2, ATTACK = 3, DEATH = 4, SIT = 5, SIT_HORSE = 6 };
  /// What SetActionState is asked for: the rows of the action table, by their
  /// numbers (7 is no row). Not an ActionState: a request picks both the
  /// state and the animation.
  enum class ActionRequest {
    IDLE = 0, WALK = 1, SIT = 2, IDLE_TRIGGERED = 3, SIT_PREPARE_FOOD = 4, SIT_EAT_FOOD = 5, HORSE_IDLE = 6,
    HORSE_RIDE_SLOW = 8, HORSE_RIDE_FAST = 9, JUMP_ON_HORSE = 10, LIE_ON_BED = 11
  };
  /// The values of the animator's "anim_state" (7, 18 and 21 are never written here).
  enum class PlayerAnimState {
    Idle = 1, Running = 2, Dead = 3, Attack = 4, Walk = 5, Fall = 6, Jump = 7, Climb = 8, AttackIdle = 9,
    Attack_2 = 10, Attack_3 = 11, Attack_4 = 12, Attack_5 = 13, Sit_Regular = 14, Sit_PrepareFood = 15,
    Sit_EatFood = 16, Sit_HorseIdle = 17, Sit_HorseIdle_long = 18, Sit_HorseRide_slow = 19, Sit_HorseRide_fast = 20,
    Jump_On_Horse = 21, Lye_On_Bed = 22
  };

  // Animator parameter names.
  static const std::string kAnimState;        ///< "anim_state"
  static const std::string kSpeedMultiplier;  ///< "speed_multiplier"
  static const std::string kClimbMultiplier;  ///< "climb_multiplier"
  static const std::string kIdleTrigger;      ///< "IdleTrigger"
  static const std::string kJumpOnHorseTrigger;  ///< "JumpOnHorseTrigger"

  // --- Set on the scene object (the mover's own settings too) ---
  float climbingSpeed = 5;       ///< Up or down a ladder at full deflection. Metres a second. [Limit: >= 0]
  float grabbingTime = 0.25f;    ///< Glide onto or off a ladder. Seconds. [Limit: > 0]
  engine::LayerMask ladderMask = 0;  ///< Layers of the ladders' volumes.
  engine::Handle<engine::Animator> _animator;               ///< The model's animator.
  engine::Handle<engine::GameObject> _energyRestoreParticle;  ///< Shown while in an energy-restore area.
  engine::Handle<engine::ParticleSystem> _beanCollectParticle;
  engine::Handle<engine::ParticleSystem> _goldCollectParticle;
  engine::Handle<engine::ParticleSystem> _gemCollectParticle;
  engine::Handle<engine::ParticleSystem> _switchItemParticle;
  engine::Handle<engine::ParticleSystem> _hitEnemyParticle;
  engine::Handle<engine::GameObject> _hotDogOnStick;  ///< Preparing food.
  engine::Handle<engine::GameObject> _hotDogInHand;   ///< Child 0 the whole hot dog, child 1 the bitten one.
  bool onHorse = false;                 ///< Written by the horse.
  engine::LayerMask _groundLayers = 0;  ///< Ground for the horse's tilt.
  bool InsideStables = false;           ///< Written by the stables' trigger.
  float _charRunCoef = 2.2f;            ///< Running speed = the walk speed times this. [Limit: >= 0]
  bool _extremeHorseMode = false;       ///< On horseback, tilt to the ground's normal.
  float turnSpeed = 720;                ///< Turn toward the movement. Degrees a second. [Limit: >= 0]
  std::vector<int> _attackIndices{4, 10, 11, 12, 13};  ///< "anim_state" of each blow of the combo.
  std::vector<float> _attackAnimLength{1.12f, 1.12f, 1.0f, 0.9f, 1.12f};  ///< Seconds of each blow.

  static void Fields(engine::FieldList<CharacterController>& f);

  /// The world's hero, or null.
  static CharacterController* Ref(const engine::World& world) { return world.Instance<CharacterController>(); }

  // --- Component hooks ---
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

  // --- Mover hooks ---
  /// The camera-relative joystick, live at each step (no frame of lag).
  engine::Vec3 InputDirection() override;
  engine::Quat UpdateRotation(const engine::Quat& current, const engine::Vec3& velocity, float dt) override;
  void OnModeChanged(engine::MoverMode previous, int previousCustom) override;
  engine::Vec3 CustomVelocity(int index, float dt) override;

  // --- State ---
  ActionState CurrentState() const { return _currentState; }
  /// Fired on every change of the action state: (from, to).
  engine::Event<ActionState, ActionState> ActionStateChanged;
  bool IsSpeeding() const { return _isSpeeding; }
  /// The HUD's run button shows the run toggle.
  bool RunToggleOn() const override { return _isSpeeding; }
  /// The base speed now (walk or run, or the horse's); the mover's walk speed is this times the band's factor.
  float CurrentSpeed() const { return _currentSpeed; }
  float OriginalSpeed() const { return _originalSpeed; }
  engine::Vec2 LastInput() const { return {_horInput, _verInput}; }
  LadderClimbing& Climbing() { return climbing_; }
  const LadderClimbing& Climbing() const { return climbing_; }

  // --- Effects ---
  void BeanCollectParticle();
  void GoldCollectParticle() override;
  void GemCollectParticle() override;
  void SwitchItemParticle();
  void HitEnemyParticle();
  void RestoreEnergyParticleOn();
  void RestoreEnergyParticleOff();

  // --- Movement and animation ---
  void StopMoving();
  /// Rides what he stands on: a child of the "Ground" object just below him
  /// (0.1 m), else of nothing.
  void SetParentToMovingObjects();
  /// The camera is the follow camera's own: setting another is refused (throws std::logic_error).
  [[noreturn]] void SetCamera(engine::GameObject* camera);
  void CanMoveAgain() { _canMove = true; }
  void SetAnimState(int state);
  void SetAnimState(PlayerAnimState state) { SetAnimState(int(state)); }
  /// The action table; ignored on a ladder.
  void SetActionState(ActionRequest request);
  void SetSitAnimation() { SetActionState(ActionRequest::SIT); }
  void SetLyeInBedAnimation() { SetActionState(ActionRequest::LIE_ON_BED); }
  void SetIdleAnimation() { SetActionState(ActionRequest::IDLE_TRIGGERED); }
  void SetIdleAnimationSlow() { SetActionState(ActionRequest::IDLE); }
  void SetHorseIdleAnimation() { SetActionState(ActionRequest::HORSE_IDLE); }
  void SetHorseRideSlowAnimation() { SetActionState(ActionRequest::HORSE_RIDE_SLOW); }
  void SetHorseRideFastAnimation() { SetActionState(ActionRequest::HORSE_RIDE_FAST); }
  void SetJumpOnHorseAnimation() { SetActionState(ActionRequest::JUMP_ON_HORSE); }
  /// Sitting with food: the stick with the hot dog over the fire.
  void SetPrepareFoodAnim();
  /// The whole hot dog in his hand, eaten; it shows bitten 3.5 s later.
  void SetEatAnim();
  /// Both hot dogs put away; he stands idle again unless on horseback.
  void StopEatingHotDog();
  void SetIdleState();
  void SetDeathState();
  void SetHorseRunSpeed(float speed) { _horseRunSpeed = speed; }
  void SetBackWalkingSpeedAfterHorse();
  void SetExtremeHorseMode(bool value) { _extremeHorseMode = value; }

  // --- Combat ---
  /// The next blow of the five-step combo at his scanner's target (refused while
  /// attacking, dead, falling or on a ladder).
  void Attack();
  /// The combo step the next accepted press plays (0..4).
  int AttackIndex() const { return _attackIndex; }
  /// Reach of a blow and of its hit sound, hero to target. Metres, strict.
  static constexpr float kHitReach = 0.8f;

  // --- Climbing (core::IHeroController) ---
  bool IsClimbing() const override { return climbing_.IsClimbing(); }
  void StopClimbing() override { climbing_.StopClimbing(); }
  void LeaveLadderAtOnce() override;
  void Climb() { climbing_.Climb(); }
  bool OnHorse() const override { return onHorse; }
  void StartLookingForEnemies() override;
  void StopLookingForEnemies() override;

  // --- Death and respawn ---
  /// His combat record fell: the battle is lost (the defeat window 2 s later).
  void Die();
  /// A lost battle is replayed: controller and movement on, full health and energy at the spawn point.
  void RespawnAfterDeath() override;
  /// Full health and energy at the spawn point, idle.
  void Respawn();
  void SetFullHp();
  void Handle(const core::PlayerDiedEvent& e) override;

  // --- Door flag ---
  /// He just came out of a door: for 1 s doors keep their opening sounds quiet.
  void JustEnteredDoor();
  bool IsJustEnteredDoor() const { return _justEnteredDoor; }

  // --- battle::DefenderUnitAI ---
  Role DefenderRole() const override { return Role::Hero; }
  void DefenderDied(battle::Defender& record) override { Die(); }

 private:
  void HandleInput();
  /// The joystick as a ground direction (world x, 0, world z), zero while attacking or dead.
  engine::Vec3 MovementInput();
  void ToggleRun();
  void CharAnimStatePC(float ver, float hor);
  void TiltToGround();
  void SetState(ActionState s);
  void SetSpeedMultiplier(float f);
  static void Replay(engine::ParticleSystem* p);
  engine::Routine OpenDefeatUI();
  engine::Routine FadeToRespawn();
  engine::Routine EnteredDoorPause();
  engine::Routine SetBittenHotdog();
  engine::Routine PlayAttackSound();
  engine::Routine EndAttack();
  void RotateTowardsEnemy();
  battle::EnemyUnit* Target() const;
  bool InReach(const battle::EnemyUnit* target) const;
  /// Stops a blow under way (its sound and its hit): he left the attack some other way.
  void EndSwing();

  std::optional<InputService> input_;
  LadderClimbing climbing_;
  engine::Vec3 frameInput_{0};  // this frame's movement direction (HandleInput)
  engine::Vec3 stepInput_{0};   // the last physics step's
  engine::Handle<engine::CapsuleCollider> capsule_;  // the root capsule zones see
  ActionState _currentState = ActionState::IDLE;
  float _horInput = 0, _verInput = 0;
  bool _isSpeeding = false;
  engine::Handle<defence::CharAttackController> _charAttackController;
  engine::Handle<battle::Defender> _defender;
  float _originalSpeed = 0;
  float _currentSpeed = 0;
  float _horseWalkSpeed = 0;
  float _horseRunSpeed = 0;
  bool _justEnteredDoor = false;
  bool _canMove = true;
  int _attackIndex = 0;
  int _currentAttackIndex = 0;
  float speedMultiplier_ = -1;  // last "speed_multiplier" written; set only on change
  engine::RoutineHandle doorPause_;
  engine::RoutineHandle bite_;
  engine::RoutineHandle fade_;
  engine::RoutineHandle defeat_;
  engine::RoutineHandle attackSound_;
  engine::RoutineHandle attackEnd_;
};

}  // namespace hero
