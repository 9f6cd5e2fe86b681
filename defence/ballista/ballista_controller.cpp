/*
 * Runs a ballista that the player turns with held buttons, the bolts it shoots at a dragon, and a
 * tower that shows the remaining arrows as a ring. All draw on one arrow store, looked up at
 * creation and again on the first frame if still missing. A shot frees the loaded bolt, hands it
 * the current dragon and pays one arrow, through the tower when there is one. If stock remains, a
 * reload routine then loads the next bolt. _ballistaLoaded and _isReloading keep these steps in
 * order.
 */
#include "defence/ballista/ballista_controller.h"

#include <string>

#include "battle/layers.h"
#include "engine/input/input.h"
#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(MyButton);
CASTLE_COMPONENT(BullistaUpButton);
CASTLE_COMPONENT(BallistaArrowController);
CASTLE_COMPONENT(BallistaController);
CASTLE_COMPONENT(ArrowsTowerSpawner);

namespace {

// The handle is to the component behind the interface, so that a dragon removed later can be
// noticed. A null dragon, or one that is not an engine component, casts to null and counts as no
// dragon.
engine::Handle<engine::Component> HandleOf(core::IDragon* dragon) {
  return engine::Handle<engine::Component>(dynamic_cast<engine::Component*>(dragon));
}

core::IDragon* DragonOfHandle(const engine::Handle<engine::Component>& h) {
  auto* c = h.Get();
  return c && !c->Destroyed() ? dynamic_cast<core::IDragon*>(c) : nullptr;
}

engine::Handle<engine::Component> FindArrowStore(const engine::World& w) {
  return engine::Handle<engine::Component>(dynamic_cast<engine::Component*>(w.FindObjectOfType<IBlackArrowStore>(true)));
}

IBlackArrowStore* ArrowStore(const engine::Handle<engine::Component>& h) {
  return dynamic_cast<IBlackArrowStore*>(h.Get());
}

bool Held(const engine::Handle<MyButton>& b) {
  const auto* button = b.Get();
  return button && button->buttonPressed;
}

}  // namespace

// --- The bolt ---

void BallistaArrowController::Activate() {
  _active = true;
  // The damage is drawn once per bolt, at launch. A maximum not above the minimum gives the
  // minimum itself, so Range is not asked for an empty or reversed span.
  _attackValue = _attackValueMax > _attackValueMin ? world().Rng().Range(_attackValueMin, _attackValueMax) : _attackValueMin;
  // The life time counts from the shot; a bolt waiting on the ballista does not age.
  StartRoutine(DestroyAfterLife(), "DestroyAfterLife");
}

engine::Routine BallistaArrowController::DestroyAfterLife() {
  co_await engine::Wait(_lifeTime);
  world().Destroy(&gameObject());
}

void BallistaArrowController::SetCurrentDragon(core::IDragon* dragon) { _currentDragon = HandleOf(dragon); }
core::IDragon* BallistaArrowController::CurrentDragon() const { return DragonOfHandle(_currentDragon); }

void BallistaArrowController::OnFrame() {
  if (!_active) return;
  transform().Translate(transform().Forward() * (_speed * float(world().Clock().deltaTime)));
}

void BallistaArrowController::OnTriggerEnter(engine::Collider& other) {
  if (!_active || gameObject().Destroyed() || other.Layer() != battle::kDragonLayer) return;
  // Whatever it touches on the dragon layer, the hit goes to the dragon the
  // ballista was told about when it shot; with none (or one gone) it flies on.
  core::IDragon* dragon = CurrentDragon();
  if (!dragon) return;
  dragon->DecreaseHealth(_attackValue);
  if (_explosion) world().Instantiate(_explosion.name, transform().Position());
  // Stops the flight and makes any further contact do nothing, so one bolt damages the dragon
  // once.
  _active = false;
  world().Destroy(&gameObject());
}

void BallistaArrowController::ExploadTransform(engine::GameObject* expload) {
  StartRoutine(DestroyLater(engine::Handle<engine::GameObject>(expload)), "ExploadTransform");
}

engine::Routine BallistaArrowController::DestroyLater(engine::Handle<engine::GameObject> target) {
  co_await engine::Wait(1.5);
  // The object may have gone during the wait, so the handle is resolved only now.
  if (auto* o = target.Get()) world().Destroy(o);
}

// --- The ballista ---

void BallistaController::OnCreated() {
  _arrowStore = FindArrowStore(world());
  _arrowsTowerSpawner = engine::Handle<ArrowsTowerSpawner>(world().FindObjectOfType<ArrowsTowerSpawner>(true));
}

int BallistaController::Stock() const {
  const auto* store = ArrowStore(_arrowStore);
  return store ? store->GetCurrentArrows() : 0;
}

// The bar is found two levels above its fill, and that whole object is shown or hidden. A missing
// fill, parent or grandparent gives null, and ShowReloadBar then does nothing.
engine::GameObject* BallistaController::ReloadBar() const {
  engine::GameObject* fill = _reloadProgressFill.Get();
  engine::GameObject* parent = fill ? fill->Parent() : nullptr;
  return parent ? parent->Parent() : nullptr;
}

void BallistaController::ShowReloadBar(bool on) {
  if (auto* bar = ReloadBar()) bar->SetActive(on);
}

void BallistaController::OnFirstFrame() {
  // The store may come with a later scene than the ballista.
  if (!_arrowStore) _arrowStore = FindArrowStore(world());
  if (!_arrowsTowerSpawner) _arrowsTowerSpawner = engine::Handle<ArrowsTowerSpawner>(world().FindObjectOfType<ArrowsTowerSpawner>(true));
  ShowReloadBar(false);
  if (Stock() > 0) SpawnArrow();
}

void BallistaController::SetCurrentDragon(core::IDragon* dragon) { _currentDragon = HandleOf(dragon); }
core::IDragon* BallistaController::CurrentDragon() const { return DragonOfHandle(_currentDragon); }

void BallistaController::SpawnArrow() {
  // A second bolt would lie on the first and be lost with the next shot.
  if (_ballistaLoaded || _isReloading || !_arrow) return;
  engine::GameObject* part = _ballista.Get();
  engine::GameObject* point = _arrowSpawnPoint.Get();
  if (!part || !point) return;
  engine::GameObject* bolt = world().Instantiate(_arrow.name, point->transform.Position(), part->transform.Rotation(), part);
  if (engine::GameObject* partParent = part->Parent()) {
    // The bolt inherits the scale of the part's parent, so that is divided out: under a parent
    // scaled by 2, a bolt of scale 1 is set to 0.5 and appears at 1 again. Only x is read, which
    // presumes a uniform scale; zero is skipped to avoid the division.
    const float sx = partParent->transform.LocalScale().x;
    if (sx != 0) bolt->transform.SetLocalScale(bolt->transform.LocalScale() / sx);
  }
  _currentArrow = engine::Handle<BallistaArrowController>(bolt->GetComponent<BallistaArrowController>());
  _ballistaLoaded = true;
}

void BallistaController::ShootArrow() {
  if (!_ballistaLoaded) return;
  if (auto* bolt = _currentArrow.Get()) {
    // Detached before it is activated, so that turning the ballista no longer carries the bolt in
    // flight.
    bolt->gameObject().SetParent(nullptr, true);
    bolt->Activate();
    bolt->SetCurrentDragon(CurrentDragon());
  }
  _currentArrow.Reset();
  // Exactly one branch pays for the shot. The tower takes the arrow from the store itself, and
  // also from its ring and its text.
  if (auto* tower = _arrowsTowerSpawner.Get()) {
    tower->RemoveOneArrow();
  } else if (auto* store = ArrowStore(_arrowStore)) {
    // Without the tower the shot still costs its arrow.
    store->SubstractBlackArrows(1);
  }
  _ballistaLoaded = false;
  // The stock is read after the payment: a shot that leaves 1 starts a reload, one that leaves 0
  // leaves the ballista empty with no reload running.
  if (Stock() > 0) {
    _isReloading = true;
    _curReloadTime = 0;
    ShowReloadBar(true);
    StartRoutine(Reload(), "Reload");
  }
}

engine::Routine BallistaController::Reload() {
  co_await engine::Wait(_reloadTime);
  ShowReloadBar(false);
  // Must be cleared before SpawnArrow, which refuses to load while it is set.
  _isReloading = false;
  SpawnArrow();
}

// Heading is changed by a yaw, elevation by a rotation multiplied on the right, which is about the
// part's own right axis and so follows the current heading.
void BallistaController::Turn(bool aboutUp, float degrees) {
  engine::GameObject* part = _ballista.Get();
  if (!part) return;
  auto& t = part->transform;
  if (aboutUp) t.RotateYaw(degrees);
  else t.SetRotation(t.Rotation() * glm::angleAxis(glm::radians(degrees), engine::kRight));
}

void BallistaController::OnFrame() {
  engine::GameObject* part = _ballista.Get();
  const float dt = float(world().Clock().deltaTime);
  if (part) {
    const float step = _rotateSpeed * dt;
    const float V = _verRotAngle, H = _horRotAngle;
    // These read the transform anew at each call, so the checks after a Turn see the turned angle.
    auto x = [&] { return part->transform.EulerAngles().x; };
    auto y = [&] { return part->transform.EulerAngles().y; };
    // Angles are taken as 0 to 360, so a band around zero has two pieces: with V at 30 it is 0 up
    // to 30 and above 330 up to 360.
    auto inElevationBand = [&](float a) { return (a > 360 - V && a < 360) || (a >= 0 && a < V); };
    auto inHeadingBand = [&](float a) { return (a >= 0 && a < H) || (a > 360 - H && a < 360); };
    if (Held(_upButton) && inElevationBand(x())) {
      Turn(false, -step);
      // A step that leaves the band is undone by the opposite step. With V at 30 and a step of 2,
      // going up from 331 gives 329, which lies between 60 and 330, so the part returns to 331.
      // The other three buttons work the same way with their own limits.
      if (x() > 2 * V && x() < 360 - V) Turn(false, step);
    }
    if (Held(_downButton) && inElevationBand(x())) {
      Turn(false, step);
      if (x() > V && x() < 360 - 2 * V) Turn(false, -step);
    }
    if (Held(_rightButton) && inHeadingBand(y())) {
      Turn(true, step);
      if (y() > H && y() < 360 - 2 * H) Turn(true, -step);
    }
    if (Held(_leftButton) && inHeadingBand(y())) {
      Turn(true, -step);
      if (y() > 2 * H && y() < 360 - H) Turn(true, step);
    }
  }
  if (_isReloading) {
    _curReloadTime += dt;
    if (auto* fill = _reloadProgressFill.Get()) {
      // The fill grows along x with the elapsed share: 0.5 s of a 2 s reload gives 0.25. A reload
      // time of zero shows a full bar instead of dividing by it.
      _reloadBarScaleVec.x = _reloadTime > 0 ? _curReloadTime / _reloadTime : 1;
      fill->transform.SetLocalScale(_reloadBarScaleVec);
    }
  }
}

void BallistaController::OnTriggerEnter(engine::Collider& other) {
  if (other.Layer() != battle::kHeroLayer) return;
  if (auto* ui = _ballistaUI.Get()) ui->SetActive(true);
}

void BallistaController::OnTriggerExit(engine::Collider& other) {
  if (other.Layer() != battle::kHeroLayer) return;
  if (auto* ui = _ballistaUI.Get()) ui->SetActive(false);
}

// --- The arrow tower ---

void ArrowsTowerSpawner::OnCreated() {
  _arrowStore = FindArrowStore(world());
}

void ArrowsTowerSpawner::OnFirstFrame() {
  if (!_arrowStore) _arrowStore = FindArrowStore(world());
  if (auto* text = _arrowsText.Get())
    if (auto* p = text->gameObject().Parent()) _textBG = engine::Handle<engine::GameObject>(p->Parent());
  _arrowsInCircle.clear();
}

void ArrowsTowerSpawner::ShowText(int count) {
  if (auto* text = _arrowsText.Get()) text->SetText(std::to_string(count));
}

void ArrowsTowerSpawner::SpawnArrows(int count) {
  // Entering again before leaving must not stack a second ring on the first.
  if (!_arrowsInCircle.empty()) DestroyArrows();
  const engine::Vec3 centre = transform().Position();
  const engine::Vec3 forward = transform().Forward();
  // The arrows are spread evenly: a count of 4 puts them at 0, 90, 180 and 270 degrees. With a
  // count of 0 the body, and so its division, is not reached, but the text still shows 0.
  for (int i = 0; i < count && _dragonArrow; ++i) {
    const engine::Quat turn = engine::YawRotation(360.0f / float(count) * float(i));
    // Made children of the tower, so turning the tower in OnFrame carries the whole ring.
    engine::GameObject* arrow = world().Instantiate(_dragonArrow.name, centre + _circleRadius * (turn * forward), turn, &gameObject());
    _arrowsInCircle.emplace_back(arrow);
  }
  ShowText(count);
  if (auto* bg = _textBG.Get()) bg->SetActive(true);
  _isRotating = true;
}

void ArrowsTowerSpawner::DestroyArrows() {
  for (auto& h : _arrowsInCircle)
    if (auto* o = h.Get()) world().Destroy(o);
  _arrowsInCircle.clear();
  if (auto* bg = _textBG.Get()) bg->SetActive(false);
  _isRotating = false;
}

void ArrowsTowerSpawner::RemoveOneArrow() {
  auto* store = ArrowStore(_arrowStore);
  // With no store or no stock nothing changes, so the ring and the text are not reduced without an
  // arrow being paid.
  if (!store || store->GetCurrentArrows() < 1) return;
  // The ring is empty while the hero is away; the arrow is then taken from the store alone.
  // Otherwise the last one goes and the rest keep their places, leaving a gap.
  if (!_arrowsInCircle.empty()) {
    if (auto* o = _arrowsInCircle.back().Get()) world().Destroy(o);
    _arrowsInCircle.pop_back();
  }
  store->SubstractBlackArrows(1);
  ShowText(store->GetCurrentArrows());
}

void ArrowsTowerSpawner::OnFrame() {
  // Checked before the rotation test, so the key takes an arrow even when no ring is shown.
  if (const auto* input = world().FindSystem<engine::Input>(); input && input->GetKeyDown("X")) RemoveOneArrow();
  if (!_isRotating) return;
  auto& t = transform();
  t.SetRotation(t.Rotation() * engine::YawRotation(_rotateSpeed * float(world().Clock().deltaTime)));
  if (auto* bg = _textBG.Get())
    if (auto* cam = _camera.Get()) {
      // Turns the text's background from its own position towards the camera, undoing the spin it
      // would get from the tower.
      bg->transform.SetRotation(engine::LookRotation(cam->transform.Position() - bg->transform.Position(), t.Up()));
    }
}

void ArrowsTowerSpawner::OnTriggerEnter(engine::Collider& other) {
  if (other.Layer() != battle::kHeroLayer) return;
  const auto* store = ArrowStore(_arrowStore);
  _arrowsCount = store ? store->GetCurrentArrows() : 0;
  SpawnArrows(_arrowsCount);
}

void ArrowsTowerSpawner::OnTriggerExit(engine::Collider& other) {
  if (other.Layer() != battle::kHeroLayer) return;
  // Leaving also hides the text and stops the rotation; the next entry builds the ring from the
  // stock at that time.
  DestroyArrows();
}

}  // namespace defence
