#pragma once
// The wall ballista against raiding dragons, turned while its on-screen
// buttons are held and shooting bolts that are made and destroyed; it spends
// black arrows from the older resource store (defence::IBlackArrowStore).
// Beside it the arrow tower shows that stock as a slowly turning ring of
// arrows while the hero stands by it.
//
// The hero is on the hero layer, dragons on the dragon layer. A bolt that
// touches the dragon layer hurts the core::IDragon the ballista was told
// about when it shot, and no other.

#include <vector>

#include "core/partners.h"
#include "defence/partners.h"
#include "engine/handle.h"
#include "engine/physics/collider.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace defence {

/// A screen button held down: set while the pointer is down on it.
class MyButton : public engine::Component {
 public:
  bool buttonPressed = false;
  static void Fields(engine::FieldList<MyButton>& f) { f("buttonPressed", &MyButton::buttonPressed); }
  void OnPointerDown() { buttonPressed = true; }
  void OnPointerUp() { buttonPressed = false; }
  void OnTou() { buttonPressed = false; }
};

/// The older up button; nothing reads it.
class BullistaUpButton : public engine::Component {
 public:
  bool buttonPressed = false;
  static void Fields(engine::FieldList<BullistaUpButton>& f) { f("buttonPressed", &BullistaUpButton::buttonPressed); }
  void OnPointerDown() { buttonPressed = true; }
  void OnPointerUp() { buttonPressed = false; }
};

/// One bolt of the wall ballista.
class BallistaArrowController : public engine::Component {
 public:
  // Set on the template.
  float _speed = 30;          ///< Metres a second. [Limit: > 0]
  float _lifeTime = 5;        ///< Seconds from the shot to its end. [Limit: > 0]
  int _attackValueMin = 20;   ///< Damage range, upper bound excluded. [Limit: >= 0]
  int _attackValueMax = 40;   ///< [Limit: > _attackValueMin]
  engine::TemplateRef _explosion;  ///< Placed where it hits a dragon.

  static void Fields(engine::FieldList<BallistaArrowController>& f) {
    f("_speed", &BallistaArrowController::_speed)("_lifeTime", &BallistaArrowController::_lifeTime)(
        "_attackValueMin", &BallistaArrowController::_attackValueMin)(
        "_attackValueMax", &BallistaArrowController::_attackValueMax)("_explosion", &BallistaArrowController::_explosion);
  }

  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;

  /// Shot: flies from now on and draws its damage.
  void Activate();
  /// The dragon the ballista was told about when it shot.
  void SetCurrentDragon(core::IDragon* dragon);
  /// Destroys the given object 1.5 s from now.
  void ExploadTransform(engine::GameObject* expload);

  bool Active() const { return _active; }
  int AttackValue() const { return _attackValue; }
  core::IDragon* CurrentDragon() const;

 private:
  engine::Routine DestroyAfterLife();
  engine::Routine DestroyLater(engine::Handle<engine::GameObject> target);

  bool _active = false;
  engine::Handle<engine::Component> _currentDragon;
  int _attackValue = 0;
};

class ArrowsTowerSpawner;

class BallistaController : public engine::Component {
 public:
  // Set in the scene.
  float _horRotAngle = 60;   ///< Turning limit to each side, degrees. [Limit: 0..90]
  float _verRotAngle = 30;   ///< Elevation limit up and down, degrees. [Limit: 0..60]
  engine::Handle<engine::GameObject> _ballistaUI;     ///< Its button panel.
  engine::Handle<engine::GameObject> _ballista;       ///< The turning part.
  engine::TemplateRef _arrow;                         ///< The bolt template.
  engine::Handle<engine::GameObject> _arrowSpawnPoint;
  engine::Handle<MyButton> _upButton, _downButton, _leftButton, _rightButton;
  float _rotateSpeed = 30;   ///< Degrees a second. [Limit: > 0]
  float _reloadTime = 2;     ///< Seconds. [Limit: >= 0]
  engine::Handle<engine::GameObject> _reloadProgressFill;  ///< The bar is its grandparent.
  engine::Vec3 _reloadBarScaleVec{1, 1, 1};

  static void Fields(engine::FieldList<BallistaController>& f) {
    f("_horRotAngle", &BallistaController::_horRotAngle)("_verRotAngle", &BallistaController::_verRotAngle)(
        "_ballistaUI", &BallistaController::_ballistaUI)("_ballista", &BallistaController::_ballista)(
        "_arrow", &BallistaController::_arrow)("_arrowSpawnPoint", &BallistaController::_arrowSpawnPoint)(
        "_upButton", &BallistaController::_upButton)("_downButton", &BallistaController::_downButton)(
        "_leftButton", &BallistaController::_leftButton)("_rightButton", &BallistaController::_rightButton)(
        "_rotateSpeed", &BallistaController::_rotateSpeed)("_reloadTime", &BallistaController::_reloadTime)(
        "_reloadProgressFill", &BallistaController::_reloadProgressFill)(
        "_reloadBarScaleVec", &BallistaController::_reloadBarScaleVec);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  /// Loads a bolt; nothing while one is loaded or a reload runs.
  void SpawnArrow();
  /// Shoots the loaded bolt; nothing when none is loaded.
  void ShootArrow();
  void SetCurrentDragon(core::IDragon* dragon);

  bool Loaded() const { return _ballistaLoaded; }
  bool IsReloading() const { return _isReloading; }
  BallistaArrowController* CurrentArrow() const { return _currentArrow.Get(); }
  core::IDragon* CurrentDragon() const;

 private:
  engine::Routine Reload();
  engine::GameObject* ReloadBar() const;
  void ShowReloadBar(bool on);
  int Stock() const;
  void Turn(bool aboutUp, float degrees);

  bool _ballistaLoaded = false;
  engine::Handle<engine::Component> _currentDragon;
  engine::Handle<engine::Component> _arrowStore;  ///< The black-arrow store (IBlackArrowStore).
  engine::Handle<BallistaArrowController> _currentArrow;
  engine::Handle<ArrowsTowerSpawner> _arrowsTowerSpawner;
  bool _isReloading = false;
  float _curReloadTime = 0;
};

class ArrowsTowerSpawner : public engine::Component {
 public:
  // Set in the scene.
  engine::TemplateRef _dragonArrow;   ///< One ring arrow.
  float _circleRadius = 1.5f;         ///< Metres. [Limit: >= 0]
  float _rotateSpeed = 20;            ///< Degrees a second.
  engine::Handle<engine::GameObject> _camera;
  engine::Handle<engine::Text3D> _arrowsText;  ///< Its grandparent is the text background.

  static void Fields(engine::FieldList<ArrowsTowerSpawner>& f) {
    f("_dragonArrow", &ArrowsTowerSpawner::_dragonArrow)("_circleRadius", &ArrowsTowerSpawner::_circleRadius)(
        "_rotateSpeed", &ArrowsTowerSpawner::_rotateSpeed)("_camera", &ArrowsTowerSpawner::_camera)(
        "_arrowsText", &ArrowsTowerSpawner::_arrowsText);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  /// Builds the ring of count arrows (an old ring goes first).
  void SpawnArrows(int count);
  void DestroyArrows();
  /// Takes one black arrow from the store and one arrow off the ring.
  void RemoveOneArrow();

  const std::vector<engine::Handle<engine::GameObject>>& ArrowsInCircle() const { return _arrowsInCircle; }
  bool IsRotating() const { return _isRotating; }
  int ArrowsCount() const { return _arrowsCount; }

 private:
  void ShowText(int count);
  engine::Handle<engine::GameObject> _textBG;
  int _arrowsCount = 0;
  std::vector<engine::Handle<engine::GameObject>> _arrowsInCircle;
  bool _isRotating = false;
  engine::Handle<engine::Component> _arrowStore;  ///< The black-arrow store (IBlackArrowStore).
};

}  // namespace defence
