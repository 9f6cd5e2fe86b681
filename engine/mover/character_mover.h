#pragma once
// The character mover: the hero's base movement, run on the physics step.
//
// The object's position is the feet: the bottom of an upright capsule of
// `radius` and `height`. Modes:
//   None     - the mover does nothing (cut-scenes, sitting, riding).
//   Walking  - on walkable ground: input drives the horizontal velocity; each
//              step lifts by the step height, slides forward and comes back
//              down onto the ground (stairs, kerbs), and snaps to ground below
//              within the snap distance unless the snap is paused.
//   Falling  - in the air under gravity; lands into Walking on walkable ground.
//   Custom   - (with an index) moves with CustomVelocity() and no gravity,
//              still sliding along solids; the owner decides when it ends.
// Solid colliders on `collisionLayers` block; triggers never do. The mover's
// own object and its children are ignored.
//
// Extend it by subclassing (override the virtual hooks) or by setting the
// std::function hooks; the hero controller does the former.

#include <functional>
#include <vector>

#include "engine/handle.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"

namespace engine {

class Collider;

enum class MoverMode { None = 0, Walking = 1, Falling = 2, Custom = 3 };

class CharacterMover : public Component {
 public:
  float radius = 0.4f;            ///< Capsule radius. Metres. [Limit: > 0]
  float height = 1.8f;            ///< Capsule height, feet to head. Metres. [Limit: >= 2 * radius]
  float walkSpeed = 5;            ///< Metres a second at full input. [Limit: >= 0]
  float sprintMultiplier = 1.5f;  ///< Speed factor while sprinting. [Limit: >= 0]
  float acceleration = 40;        ///< Horizontal change on the ground. Metres a second squared. [Limit: > 0]
  float airControl = 0.3f;        ///< Share of the acceleration in the air. [Limit: 0..1]
  float gravityScale = 1;         ///< Times the physics gravity. [Limit: >= 0]
  float maxFallSpeed = 50;        ///< Metres a second. [Limit: > 0]
  float jumpSpeed = 6;            ///< Upward speed of a jump. Metres a second. [Limit: >= 0]
  int maxJumps = 1;               ///< Jumps before landing again (2: double jump). [Limit: >= 0]
  float jumpHoldTime = 0;         ///< Seconds a held jump keeps its upward speed. [Limit: >= 0]
  float slopeLimit = 45;          ///< Steepest walkable ground. Degrees. [Limit: 0..90]
  float stepHeight = 0.3f;        ///< Highest ledge walked up without a jump. Metres. [Limit: >= 0]
  float groundSnapDistance = 0.3f;  ///< Walking follows ground this far below. Metres. [Limit: >= 0]
  int groundLayers = -1;          ///< Layer mask of what counts as ground.
  int collisionLayers = -1;       ///< Layer mask of what blocks movement.
  int initialMode = 1;            ///< MoverMode at start (1 walking).
  /// The settings above, for this class's Fields and a subclass's own.
  template <class T>
  static void BaseFields(FieldList<T>& f) {
    using M = CharacterMover;
    f("radius", static_cast<float T::*>(&M::radius))("height", static_cast<float T::*>(&M::height))(
        "walkSpeed", static_cast<float T::*>(&M::walkSpeed))("sprintMultiplier", static_cast<float T::*>(&M::sprintMultiplier))(
        "acceleration", static_cast<float T::*>(&M::acceleration))("airControl", static_cast<float T::*>(&M::airControl))(
        "gravityScale", static_cast<float T::*>(&M::gravityScale))("maxFallSpeed", static_cast<float T::*>(&M::maxFallSpeed))(
        "jumpSpeed", static_cast<float T::*>(&M::jumpSpeed))("maxJumps", static_cast<int T::*>(&M::maxJumps))(
        "jumpHoldTime", static_cast<float T::*>(&M::jumpHoldTime))("slopeLimit", static_cast<float T::*>(&M::slopeLimit))(
        "stepHeight", static_cast<float T::*>(&M::stepHeight))(
        "groundSnapDistance", static_cast<float T::*>(&M::groundSnapDistance))(
        "groundLayers", static_cast<int T::*>(&M::groundLayers))("collisionLayers", static_cast<int T::*>(&M::collisionLayers))(
        "initialMode", static_cast<int T::*>(&M::initialMode));
  }
  static void Fields(FieldList<CharacterMover>& f) { BaseFields(f); }

  // --- Input ---
  /// World direction of travel on the ground plane; length up to 1 is the speed share.
  void SetInputDirection(const Vec3& direction) { input_ = direction; }
  Vec3 InputDirectionValue() const { return input_; }
  void SetSprint(bool on) { sprint_ = on; }
  bool Sprinting() const { return sprint_; }
  /// Starts a jump at the next step if jumps are left; holding keeps it rising up to jumpHoldTime.
  void Jump() { jumpRequested_ = true; jumpHeld_ = true; }
  void SetJumpHeld(bool held) { jumpHeld_ = held; }
  /// Ends a jump: no more hold and no rising kept up. A request no step has
  /// taken yet still jumps, unheld, so a one-frame tap is never lost.
  void StopJump();
  bool JumpRequested() const { return jumpRequested_; }
  int JumpsUsed() const { return jumpsUsed_; }
  /// Walking keeps to the ground below within the snap distance; off, it only
  /// comes back down by the step lift and falls from anything higher.
  void SetGroundHold(bool on) { groundHold_ = on; }
  bool GroundHold() const { return groundHold_; }
  /// There is no crouch: the test is for callers that refuse things while crouching.
  bool IsCrouching() const { return false; }
  /// Stops the ground snap for a while (a launch, a knock-back).
  void PauseGroundSnap(float seconds);
  /// Falling stops where it is (mode None); true when it was falling.
  bool StopFalling();
  /// A launch along jumpDir at five times the jump speed: falling, the ground
  /// snap paused a moment, one jump spent and OnJumped told, as a jump is.
  void JumpToRoof(const Vec3& jumpDir);
  bool GroundSnapPaused() const;

  // --- State ---
  MoverMode Mode() const { return mode_; }
  int CustomMode() const { return customMode_; }
  void SetMode(MoverMode mode, int customIndex = 0);
  bool IsGrounded() const { return grounded_; }
  Vec3 GroundNormal() const { return groundNormal_; }
  /// The ground it stands on, valid until the next step.
  Collider* GroundCollider() const { return ground_; }
  Vec3 Velocity() const { return velocity_; }
  void SetVelocity(const Vec3& v) { velocity_ = v; }
  /// Positions (feet) moved through so far, when the navigation records trails.
  const std::vector<Vec3>& Trail() const { return trail_; }

  // --- Hooks ---
  std::function<Vec3()> inputHook;                           ///< Replaces the set input direction.
  std::function<Quat(const Quat& current, const Vec3& velocity, float dt)> rotationHook;
  std::function<void(MoverMode previous, int previousCustom)> modeChangedHook;
  std::function<Vec3(int index, float dt)> customVelocityHook;

  /// The direction to move in this step (default: the hook or the set input).
  virtual Vec3 InputDirection();
  /// The rotation after this step (default: keep it).
  virtual Quat UpdateRotation(const Quat& current, const Vec3& velocity, float dt);
  virtual void OnModeChanged(MoverMode previous, int previousCustom);
  /// Velocity in a custom mode (default: the hook, or stand still).
  virtual Vec3 CustomVelocity(int index, float dt);
  /// Runs in the step that starts a jump, after the upward speed is set.
  virtual void OnJumped() {}

  void OnCreated() override;
  void OnPhysicsStep() override;

 private:
  struct Probe {
    bool hit = false;
    float distance = 0;
    Vec3 normal{0, 1, 0};
    Collider* collider = nullptr;
  };
  Probe ProbeGround(const Vec3& feet, float distance);
  /// Moves the capsule by delta, sliding along what it hits; returns the new feet position.
  Vec3 SlideMove(Vec3 feet, Vec3 delta, bool keepHorizontal);
  bool Walkable(const Vec3& normal) const;

  void RecordTrail(const Vec3& from, const Vec3& feet);

  Vec3 input_{0};
  Vec3 velocity_{0};
  std::vector<Vec3> trail_;
  MoverMode mode_ = MoverMode::Walking;
  int customMode_ = 0;
  bool sprint_ = false;
  bool jumpRequested_ = false;
  bool jumpHeld_ = false;
  bool groundHold_ = true;
  int jumpsUsed_ = 0;
  double jumpStart_ = -1;
  double snapPausedUntil_ = -1;
  bool grounded_ = false;
  Vec3 groundNormal_{0, 1, 0};
  Collider* ground_ = nullptr;
  // Standing still on the ground: the steps that find nothing to do skip
  // their casts until something changes (or a re-check is due).
  int restSteps_ = 0;
  Vec3 restFeet_{0};
  Handle<Collider> restGround_;
};

}  // namespace engine
