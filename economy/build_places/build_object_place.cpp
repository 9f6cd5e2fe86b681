/*
 * Carries a build place from the hero stepping on it to the finished purchase. Entering the
 * trigger hands the place to the build window and lights the HUD button; ShowPreview, ClosePreview
 * and PurchaseItem then act on that place, while leaving the trigger undoes the offer.
 * PurchaseItem has two paths chosen by _spawnParticle: before OnCreated sets it, a stored purchase
 * is applied without payment, sound or effect; afterwards the full paid path runs. Both end in
 * SetPermanentUpgrade, which trusts only the stored purchase, and then destroy the object.
 */
#include "economy/build_places/build_object_place.h"

#include "core/flow/main_game_controller.h"
#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "core/zones/interact_tag.h"
#include "economy/all_sprites_needed.h"
#include "economy/build_places/build_upgrade_system.h"
#include "engine/localisation/localisation.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/presentation/render.h"
#include "engine/storage.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"

namespace economy {

CASTLE_COMPONENT(BuildObjectPlace);

// _spawnParticle is left out of the bound fields, so it is false when OnCreated starts, as the
// silent path needs.
void BuildObjectPlace::Fields(engine::FieldList<BuildObjectPlace>& f) {
    using P = BuildObjectPlace;
    f("_name", &P::_name)("_type", &P::_type)("_permanentUpgrade", &P::_permanentUpgrade)("TitleText", &P::TitleText)(
        "DescriptionText", &P::DescriptionText)("_CurrencyType", &P::_CurrencyType)("Price", &P::Price)(
        "_previewObjectsOn", &P::_previewObjectsOn)("_objectsOn", &P::_objectsOn)("_objectsOff", &P::_objectsOff)(
        "_mainCamera", &P::_mainCamera)("_previewCamera", &P::_previewCamera)("_defaultMat", &P::_defaultMat)(
        "_highlightedMat", &P::_highlightedMat)("_meshRenderer", &P::_meshRenderer)("PlaceNumber", &P::PlaceNumber);
}

namespace {

// Handles that no longer lead to an object are skipped, so a list may hold unset entries.
void ShowAll(const std::vector<engine::Handle<engine::GameObject>>& objects, bool on) {
  for (const auto& h : objects)
    if (auto* o = h.Get()) o->SetActive(on);
}

void Show(const engine::Handle<engine::GameObject>& object, bool on) {
  if (auto* o = object.Get()) o->SetActive(on);
}

}  // namespace

const char* CurrencyWord(core::CurrencyTypes type) {
  switch (type) {
    case core::CurrencyTypes::GOLD: return "coins";
    case core::CurrencyTypes::BEANS: return "beans";
    case core::CurrencyTypes::GEMS: return "gems";
    case core::CurrencyTypes::MIRACLE_STONE: return "miracle stones";
  }
  return "?";
}

void BuildObjectPlace::OnCreated() {
  if (!_meshRenderer) {
    _meshRenderer = GetComponent<engine::Renderer>();
    if (!_meshRenderer) _meshRenderer = gameObject().GetComponentInChildren<engine::Renderer>(true);
  }
  // Every stored purchase comes back, whatever the type: a bought statue or
  // decoration is neither lost at a restart nor offered again.
  if (IsPurchased()) PurchaseItem();
  // Must come after the stored purchase is applied: set earlier, PurchaseItem would take the paid
  // path, stop at IsPurchased and leave the build unapplied.
  _spawnParticle = true;
  // A mode switch sweeps the windows away; the preview goes with them.
  mode_ = core::MainGameController::Of(world()).GameMode.Subscribe([this](const core::GameMode&) {
    // Without the previewing_ test, each mode switch would close the build window and enable the
    // HUD even for places with no preview open.
    if (previewing_) ClosePreview();
  });
}

// Dropping the subscription keeps the mode callback, which captures this, from running on a
// destroyed place.
void BuildObjectPlace::OnDestroyed() { mode_ = {}; }

// A key never written reads as 0, not bought. Places with the same _name share one purchase:
// "Yard_Tomb" is stored under "Yard_TombPurchased".
bool BuildObjectPlace::IsPurchased() const { return world().Prefs().GetInt(PurchasedKey(_name), 0) == 1; }

void BuildObjectPlace::SetMaterial(const std::string& name) {
  // An empty name keeps the current look, so a place without a highlight material stays as it is.
  if (name.empty()) return;
  if (auto* r = _meshRenderer.Get()) r->SetMaterial(name);
}

void BuildObjectPlace::SetHudButton(bool shown) {
  auto* hud = screens::MainUIContext::I(world());
  if (!hud) return;
  if (shown) hud->BuildButtonName = world().System<engine::Localisation>().Translate(TitleText);
  hud->IsBuildButton = shown;
}

void BuildObjectPlace::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  if (auto* sound = core::AudioManager::I(world())) sound->Interact1();
  if (auto* window = screens::BuildUIContext::I(world())) window->SetCurrentBuildPlace(*this);
  SetMaterial(_highlightedMat);
  SetHudButton(true);
}

void BuildObjectPlace::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  SetMaterial(_defaultMat);
  ClosePreview();
  SetHudButton(false);
}

void BuildObjectPlace::HideWindow() {
  Show(_previewCamera, false);
  if (auto* window = screens::BuildUIContext::I(world())) window->IsEnabled = false;
  if (auto* hud = screens::MainUIContext::I(world())) hud->IsEnabled = true;
}

void BuildObjectPlace::ShowPreview() {
  previewing_ = true;
  ShowAll(_previewObjectsOn, true);
  ShowAll(_objectsOff, false);
  Show(_previewCamera, true);
  if (auto* hud = screens::MainUIContext::I(world())) hud->IsEnabled = false;
}

// Also runs when no preview was open, as on leaving the trigger; it then only restores the unbuilt
// look and closes the window.
void BuildObjectPlace::ClosePreview() {
  previewing_ = false;
  ShowAll(_previewObjectsOn, false);
  ShowAll(_objectsOff, true);
  HideWindow();
}

void BuildObjectPlace::Build() {
  ShowAll(_previewObjectsOn, false);
  ShowAll(_objectsOff, false);
  ShowAll(_objectsOn, true);
  // Cleared so that a later mode switch does not call ClosePreview and turn _objectsOff back on
  // over the finished build.
  previewing_ = false;
}

void BuildObjectPlace::PurchaseItem() {
  auto& w = world();
  if (Destroyed()) return;
  if (!_spawnParticle) {  // a stored purchase, applied again as the place is made
    Build();
    SetPermanentUpgrade();
    w.Destroy(&gameObject());
    return;
  }
  auto& state = core::PlayerStateController::I(w);
  // Checked before the save point opens, so a refusal or a repeated purchase touches neither
  // currency nor storage.
  if (IsPurchased() || !state.HaveEnoughCurrency(_CurrencyType, Price)) return;
  // The payment and the stored purchase reach the disk together.
  engine::SavePoint savePoint(w.Files(), w.Prefs());
  // Gold has its own payment call; the other currencies go through Buy. Nothing is built or stored
  // until the payment has succeeded.
  const bool paid =
      _CurrencyType == core::CurrencyTypes::GOLD ? state.BuyWithCoinsAtPrepare(Price) : state.Buy(_CurrencyType, Price);
  if (!paid) return;
  Build();
  if (auto* sound = core::AudioManager::I(w)) sound->SuccessSound();
  PlayPurchaseParticle();
  // Has to precede SetPermanentUpgrade, which returns at once while the purchase is not stored.
  w.Prefs().SetInt(PurchasedKey(_name), 1);
  HideWindow();
  SetHudButton(false);
  if (_type == BuildType::ROOM_UPGRADE)
    if (auto* rooms = w.FindObjectOfType<BuildUpgradeSystem>()) rooms->PurchaseRoomItem(*this);
  SetPermanentUpgrade();
  if (auto* news = w.FindSystem<BuildNews>())
    news->told.Invoke("build bought: " + _name + " (" + std::to_string(Price) + " " + CurrencyWord(_CurrencyType) + ")");
  w.Destroy(&gameObject());
}

void BuildObjectPlace::PlayPurchaseParticle() {
  if (const auto* shared = world().FindSystem<SharedIcons>()) shared->PlayPurchased(transform().Position());
}

void BuildObjectPlace::SetPermanentUpgrade() {
  if (!IsPurchased() || _permanentUpgrade == PermanentUpgrades::NONE) return;
  auto& flags = world().System<BuildUpgradeFlags>();
  switch (_permanentUpgrade) {
    case PermanentUpgrades::NONE: return;
    case PermanentUpgrades::TOMB: flags.TOMB_STATE = 1; return;
    case PermanentUpgrades::ENERGY_MONUMENT:
      // Set before the energy call, so anything that reads the monument's state during it already
      // sees 1.
      flags.ENERGY_MONUMENT_STATE = 1;
      core::PlayerStateController::I(world()).SetIncreasedByMonumentMaxEnergy();
      return;
    case PermanentUpgrades::STATUE_MEELEE_ATTACK: flags.MEELEE_ATTACK_STATUE_STATE = 1; return;
    case PermanentUpgrades::STATUE_DEFENCE: flags.DEFENCE_STATUE_STATE = 1; return;
    case PermanentUpgrades::STATUE_RANGE_ATTACK: flags.RANGE_ATTACK_STATUE_STATE = 1; return;
    case PermanentUpgrades::STATUE_FIRE_DEFENCE: flags.FIRE_DEFENCE_STATUE_STATE = 1; return;
  }
}

}  // namespace economy
