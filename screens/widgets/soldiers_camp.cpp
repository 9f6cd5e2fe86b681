/*
 * Runs two button-driven pieces of interface and registers a few small components beside them. One
 * switches between the camp screen and the main game screen, with a single flag that both of its
 * commands go by. The other opens a panel of arrows, lays a sign at the hero for the arrow pressed
 * and toggles the panel again, and can erase the signs near him. Scene handles that resolve to
 * nothing are skipped.
 */
#include "screens/widgets/soldiers_camp.h"

#include "engine/physics/physics.h"
#include "engine/world.h"

namespace screens {

CASTLE_COMPONENT(OpenHouseUIController);
CASTLE_METHODS(OpenHouseUIController);
CASTLE_COMPONENT(PlaceFromButton);
CASTLE_COMPONENT(SoldierTypeButton);
CASTLE_COMPONENT(TargetDestinationButton);
CASTLE_COMPONENT(TargetDestinationButtonPplMng);
CASTLE_COMPONENT(UnitTypeIcon);
CASTLE_COMPONENT(DrawUIButtons);
CASTLE_METHODS(DrawUIButtons);
CASTLE_COMPONENT(EconomyPrices);
CASTLE_COMPONENT(ResourcesIcons);
CASTLE_COMPONENT(CountersController);
CASTLE_COMPONENT(ColliderTest);

namespace {

void Show(engine::Handle<engine::GameObject>& o, bool on) {
  if (auto* g = o.Get()) g->SetActive(on);
}
void Enable(engine::Handle<engine::ScreenImage>& image, bool on) {
  if (auto* i = image.Get()) i->SetEnabled(on);
}

}  // namespace

// --- The soldiers-camp screen ---

void OpenHouseUIController::Switch(bool open) {
  Show(_SoldiersCampUI, open);
  Show(_MainGameUI, !open);
  // The controller's own object goes inactive together with the main screen and comes back with
  // it.
  gameObject().SetActive(!open);
  Enable(_StickControlImage, !open);
  Enable(_AttackButtonImage, !open);
  _soldiersCampUIOpened = open;
}

void OpenHouseUIController::OpenUI() { Switch(!_soldiersCampUIOpened); }

void OpenHouseUIController::CloseUI() {
  if (_soldiersCampUIOpened) Switch(false);
}

// --- The sign-drawing panel ---

void DrawUIButtons::OnCreated() {
  if (auto* panel = _DrawIcons.Get(); panel && panel->ActiveSelf()) panel->SetActive(false);
  // The flag can be loaded from scene data, so it is reset here to agree with the panel, which
  // starts closed.
  _drawButActive = false;
  // Worked out once, so a later change to _drawnIconDistToGround does not move new signs.
  _DistToGroundVec = engine::Vec3(0, _drawnIconDistToGround, 0);
}

void DrawUIButtons::DrawIconsChangeState() {
  _drawButActive = !_drawButActive;
  Show(_DrawIcons, _drawButActive);
  if (auto* image = GetComponent<engine::ScreenImage>())
    image->SetColour(_drawButActive ? _drawButColorActive : _drawButCollorPassive);
}

// The yaw comes from the arrow alone, as the hero's own rotation is not read. The panel toggles
// even when no sign could be placed.
void DrawUIButtons::Draw(float yawDegrees) {
  const engine::GameObject* hero = _charObject.Get();
  if (hero && _ArrowForward) {
    const engine::Vec3 at = hero->transform.Position() + _DistToGroundVec;
    // Lying flat, then turned about the up axis.
    const engine::Quat rotation = engine::FromEulerDegrees({90, yawDegrees, 0});
    if (auto* sign = world().Instantiate(_ArrowForward.name, at, rotation)) sign->SetActive(true);
  }
  DrawIconsChangeState();
}

void DrawUIButtons::DrawForwardIcon() {
  world().GetLog().Info("draw forw icon");
  Draw(0);
}
void DrawUIButtons::DrawBackIcon() { Draw(180); }
void DrawUIButtons::DrawLeftIcon() { Draw(-90); }
void DrawUIButtons::DrawRightIcon() { Draw(90); }

void DrawUIButtons::Eraze() {
  const engine::GameObject* hero = _charObject.Get();
  if (!hero) return;
  const auto hits =
      world().System<engine::Physics>().OverlapSphere(hero->transform.Position(), _erazeSphereRadius, _signsLayer);
  // A sign with several colliders goes once.
  std::vector<engine::GameObject*> signs;
  for (auto* c : hits)
    if (std::find(signs.begin(), signs.end(), &c->gameObject()) == signs.end()) signs.push_back(&c->gameObject());
  // Destroying starts only after the list is complete, so the loop above never reads a collider of
  // a sign already destroyed. Two signs with five colliders between them log 2.
  for (auto* sign : signs) world().Destroy(sign);
  world().GetLog().Info(std::to_string(signs.size()));
}

// --- The contact writer ---

void ColliderTest::OnTriggerEnter(engine::Collider& other) { world().GetLog().Error(other.gameObject().Name()); }

}  // namespace screens
