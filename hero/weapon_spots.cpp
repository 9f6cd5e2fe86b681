/*
 * Shows the player state's weapon spots in the town and puts the equipped sword in the hero's
 * hand. The spot controller subscribes to spot states and gems, passes them to the views, and lays
 * a model for each stored weapon it can find and load. Pickups switched to interactive hand their
 * id to the equipment controller, which sends the equip command and hangs the model at the anchor.
 * Weapon ids are resolved through one lookup in the game data. The spot controller and the
 * equipment controller are reached as world instances, registered at creation and withdrawn at
 * destruction.
 */
#include "hero/weapon_spots.h"

#include "core/bus/message_bus.h"
#include "core/config/game_data.h"
#include "core/state/player_commands.h"
#include "core/state/player_state_controller.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/presentation/render.h"
#include "engine/world.h"
#include "hero/character_controller.h"

namespace hero {

CASTLE_COMPONENT(ArmorySpotView);
CASTLE_COMPONENT(ArmoryWeaponController);
CASTLE_COMPONENT(CollectWeaponView);
CASTLE_COMPONENT(PlayerEquipmentController);

namespace {

void Show(const engine::Handle<engine::GameObject>& h, bool on) {
  if (auto* o = h.Get()) o->SetActive(on);
}

}  // namespace

const core::WeaponItem* FindWeapon(engine::World& world, const std::string& id) {
  // An empty id means no weapon, so it must not match a list entry whose own id is empty.
  if (id.empty()) return nullptr;
  for (const auto& weapon : core::GameData::Data(world).ArsenalData.Weapons)
    if (weapon.Id == id) return &weapon;
  return nullptr;
}

// --- A spot ---

void ArmorySpotView::SetState(core::ArmorySpotState state) {
  using S = core::ArmorySpotState;
  // Any other state leaves the view as it was.
  if (state != S::Locked && state != S::CanBeBought && state != S::Unlocked) return;
  const bool open = state == S::Unlocked;
  if (auto* mesh = BaseMesh.Get()) {
    const std::string& m = open ? UnlockedMaterial : LockedMaterial;
    if (!m.empty()) mesh->SetMaterial(m);
  }
  // Locked and buyable spots look the same here, with both price icons off. For a buyable one
  // SetCanBuy must follow to choose its icon, which UpdateSlotsState does.
  Show(ActiveIcon, open);
  Show(BuyIcon, false);
  Show(LockedIcon, false);
}

void ArmorySpotView::SetCanBuy(bool canBuy) {
  // One of the two at a time: the gems crossing the price switch them.
  Show(BuyIcon, canBuy);
  Show(LockedIcon, !canBuy);
}

// --- The spots ---

void ArmoryWeaponController::OnCreated() {
  auto* first = world().Instance<ArmoryWeaponController>();
  // A first controller that is already destroyed does not count, so its successor can take over.
  if (first && first != this && !first->Destroyed()) {
    // One a town; each world keeps its own, so a second town lays its spots out again.
    second_ = true;
    world().GetLog().Error("ArmoryWeaponController: Already created");
    return;
  }
  world().SetInstance<ArmoryWeaponController>(this);
}

void ArmoryWeaponController::OnDestroyed() {
  // The gems callback captures this, so the subscriptions must end with the controller.
  follows_.clear();
  // A second controller was not registered, and its end must not unregister the first.
  if (world().Instance<ArmoryWeaponController>() == this) world().SetInstance<ArmoryWeaponController>(nullptr);
}

ArmorySpotView* ArmoryWeaponController::View(int spotIndex) const {
  if (spotIndex < 0 || std::size_t(spotIndex) >= WeaponSpots.size()) return nullptr;
  return WeaponSpots[std::size_t(spotIndex)].Get();
}

void ArmoryWeaponController::OnFirstFrame() {
  // Without this an idle second controller would subscribe as well and lay its own models.
  if (second_) return;
  const auto& state = core::PlayerStateController::I(world()).State();
  for (const auto& spot : state.ArsenalData().WeaponSpots()) {
    auto* view = View(spot.SpotIndex());
    if (!view) continue;
    // The callback holds a handle, not the raw pointer, so a state change after the view is gone
    // does nothing.
    engine::Handle<ArmorySpotView> h(view);
    follows_.push_back(spot.OnStateChanged.Subscribe([h](const core::ArmorySpotState& s) {
      if (auto* v = h.Get()) v->SetState(s);
    }));
    // The subscription serves later changes; the state already stored is applied here.
    view->SetState(spot.State());
  }
  // Must come after the loop: SetState hides the buy and locked icons, and this turns the right
  // one on for buyable spots.
  UpdateSlotsState(state.Bank().Gems());
  follows_.push_back(state.Bank().OnGemsChanged.Subscribe([this](const int& gems) { UpdateSlotsState(gems); }));
}

void ArmoryWeaponController::UpdateSlotsState(int gemsBalance) {
  auto& w = world();
  const auto& config = core::GameData::Data(w).ArsenalData;
  const auto& state = core::PlayerStateController::I(w).State();
  for (const auto& spot : state.ArsenalData().WeaponSpots()) {
    auto* view = View(spot.SpotIndex());
    if (!view) continue;
    if (spot.State() == core::ArmorySpotState::CanBeBought) {
      // Prices start at the first spot beyond the initial ones. With 2 initial spots, spot 3 gives
      // k = 1 and uses the second price; spot 1 gives k = -1, has no price and shows the locked
      // icon. A balance equal to the price is enough.
      const int k = spot.SpotIndex() - config.InitialWeaponSpots;
      const bool priced = k >= 0 && std::size_t(k) < config.WeaponSpotsPrice.size();
      view->SetCanBuy(priced && gemsBalance >= config.WeaponSpotsPrice[std::size_t(k)]);
    }
    // This runs again on gem changes, so the SpawnedItem test keeps a second model from being laid
    // over the first.
    if (!spot.ItemId().empty() && !view->SpawnedItem) {
      if (const auto* weapon = FindWeapon(w, spot.ItemId())) SpawnItemAtSpot(*view, *weapon);
      else w.GetLog().Warning("ArmoryWeaponController: spot " + std::to_string(spot.SpotIndex()) +
                              " holds a weapon the game data does not list: " + spot.ItemId());
    }
  }
}

void ArmoryWeaponController::SpawnItemAtSpot(ArmorySpotView& view, const core::WeaponItem& weapon) {
  if (weapon.CollectTemplate.name.empty()) return;
  engine::GameObject* model = nullptr;
  // A template that fails to load costs the spot its model, not the game its run: the error is
  // logged and SpawnedItem stays as it was.
  try {
    model = world().Instantiate(weapon.CollectTemplate.name, view.transform().Position() + engine::Vec3(0, 0.15f, 0));
  } catch (const engine::LoadError& e) {
    world().GetLog().Error(std::string("ArmoryWeaponController: ") + e.what());
    return;
  }
  model->transform.RotateYaw(-90);
  // On a spot the model is for display: its name is hidden, and nothing here makes it interactive.
  if (auto* pickup = model->GetComponent<CollectWeaponView>()) pickup->ShowName(false);
  // Marks the spot as laid, which UpdateSlotsState checks before it spawns.
  view.SpawnedItem = model;
}

bool ArmoryWeaponController::HasWeaponSlot() const {
  const auto& state = core::PlayerStateController::I(world()).State();
  // The same test SpawnWeapon uses to choose a spot: unlocked and with no item id.
  for (const auto& spot : state.ArsenalData().WeaponSpots())
    if (spot.State() == core::ArmorySpotState::Unlocked && spot.ItemId().empty()) return true;
  return false;
}

bool ArmoryWeaponController::SpawnWeapon(const std::string& itemId) {
  auto& w = world();
  const auto* weapon = FindWeapon(w, itemId);
  if (!weapon) return false;
  auto& controller = core::PlayerStateController::I(w);
  int best = -1;
  // The state's order is not relied on: with spots 4 and 2 both open and empty, in either order,
  // best ends as 2.
  for (const auto& spot : controller.State().ArsenalData().WeaponSpots())
    if (spot.State() == core::ArmorySpotState::Unlocked && spot.ItemId().empty() && (best < 0 || spot.SpotIndex() < best))
      best = spot.SpotIndex();
  if (best < 0) return false;
  // The state is written first and decides the result. A spot with no view, or a model that fails
  // to load, still returns true because the weapon is stored.
  controller.SetItemToSpot(best, itemId);
  if (auto* view = View(best)) SpawnItemAtSpot(*view, *weapon);
  return true;
}

void ArmoryWeaponController::HandleSlotUnlocked() {
  // A state change alone leaves both price icons off, so the icons are chosen again with the
  // current balance.
  UpdateSlotsState(core::PlayerStateController::I(world()).State().Bank().Gems());
}

// --- A weapon's pickup model ---

void CollectWeaponView::OnCreated() {
  if (!Collider) Collider = GetComponent<engine::Collider>();
  // Laid out to be seen: it is taken only once made interactive.
  SetInteractive(false);
}

void CollectWeaponView::SetInteractive(bool interactive) {
  if (auto* c = Collider.Get()) c->SetEnabled(interactive);
}

void CollectWeaponView::ShowName(bool shown) { Show(NameLabel, shown); }

void CollectWeaponView::OnTriggerEnter(engine::Collider& other) {
  // The CharacterController must be on the touching collider's own object. The Destroyed test
  // stops a further contact from equipping the sword again once this pickup has been taken.
  if (Destroyed() || !other.gameObject().GetComponent<CharacterController>()) return;
  if (auto* equipment = PlayerEquipmentController::I(world())) equipment->EquipSword(Id);
  world().Destroy(&gameObject());
}

// --- The sword in hand ---

void PlayerEquipmentController::OnCreated() { world().SetInstance<PlayerEquipmentController>(this); }

void PlayerEquipmentController::OnDestroyed() {
  // OnCreated replaces whichever instance was registered, so an earlier controller must not clear
  // a later one's entry.
  if (world().Instance<PlayerEquipmentController>() == this) world().SetInstance<PlayerEquipmentController>(nullptr);
}

void PlayerEquipmentController::OnFirstFrame() {
  // Held by value, since EquipSword dispatches a command about the equipped weapon while this id
  // is still in use.
  const std::string saved = core::PlayerStateController::I(world()).State().Equipment().WeaponId();
  // Checked beforehand so that a start with no saved weapon, or an unlisted one, passes without
  // EquipSword's warning.
  if (FindWeapon(world(), saved)) EquipSword(saved);
}

engine::GameObject* PlayerEquipmentController::Sword() const {
  auto* anchor = WeaponAnchor.Get();
  if (!anchor) return nullptr;
  // The first live child of the anchor counts as the sword, whatever it is, so nothing else should
  // be parented there. Destroyed children that are still listed are passed over.
  for (auto* child : anchor->Children())
    if (!child->Destroyed()) return child;
  return nullptr;
}

void PlayerEquipmentController::EquipSword(const std::string& id) {
  auto& w = world();
  const auto* weapon = FindWeapon(w, id);
  if (!weapon) {
    w.GetLog().Warning("PlayerEquipmentController: no weapon \"" + id + "\" in the game data");
    return;
  }
  // The old model goes before the new one is hung; otherwise Sword() could still find the old one
  // first.
  if (auto* old = Sword()) w.Destroy(old);
  // Sent before the model is attempted, so the choice stands even when the anchor or template is
  // missing or loading fails.
  core::MessageBus::Of(w).DispatchCommand(core::EquipSwordCommand(id));
  auto* anchor = WeaponAnchor.Get();
  if (!anchor || weapon->PlayerTemplate.name.empty()) return;
  try {
    engine::GameObject* sword = w.Instantiate(weapon->PlayerTemplate.name, anchor->transform.Position());
    sword->SetParent(anchor, false);
    // The local pose is set outright after parenting, so the sword sits on the anchor whatever
    // pose it was spawned with.
    sword->transform.SetLocalPosition(engine::Vec3(0));
    sword->transform.SetLocalRotation(engine::Quat(1, 0, 0, 0));
  } catch (const engine::LoadError& e) {
    w.GetLog().Error(std::string("PlayerEquipmentController: ") + e.what());
  }
}

}  // namespace hero
