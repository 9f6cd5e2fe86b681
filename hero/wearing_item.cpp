/*
 * Runs an item lying in the world: its floating label, despawn timers, flight out of a chest and
 * share of the HUD. Trigger entry adds the item to the world's ItemsInReach list, puts it in reach
 * and fills the HUD buttons; trigger exit or destruction passes reach to the first item left. Two
 * routines do the long waits and OnFrame runs the closing despawn bar. The equip, switch and
 * collect commands share one per-frame guard and then hand over to the equipment. Scale and list
 * must stay in step, because Grow multiplies the current scale instead of setting a fixed one.
 */
#include "hero/wearing_item.h"

#include <algorithm>

#include "core/controllers/view_controllers.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/partners.h"
#include "core/sound/audio_manager.h"
#include "core/zones/interact_tag.h"
#include "engine/localisation/localisation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "hero/character_controller.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/are_you_sure_ui_context.h"

namespace hero {

CASTLE_COMPONENT(WearingItem);

using engine::GameObject;
using engine::Vec3;

namespace {

// The template's label layout, by child position.
constexpr std::size_t kLabelGroupChild = 1;
constexpr std::size_t kNameLabelChild = 2;
// The highlight hangs on the label group itself; the stat, sharpness and bar indices below count
// under the name label.
constexpr std::size_t kHighlightChild = 3;
constexpr std::size_t kStatLabelChild = 0;
constexpr std::size_t kSharpnessLabelChild = 2;
constexpr std::size_t kDestroyBarChild = 3;
constexpr std::size_t kSharpnessEffectsChild = 1;
/// Sharpness of the first weapon effect; one effect per point up to the top.
constexpr int kFirstEffectSharpness = 5;

// A null parent gives null, so lookups can be chained through several levels with one check at the
// end.
GameObject* ChildOf(GameObject* o, std::size_t i) { return o ? o->Child(i) : nullptr; }

screens::MainUIContext* Hud(engine::World& w) { return screens::MainUIContext::I(w); }

}  // namespace

// Compares resolved pointers, so an entry whose handle gives null can never match.
bool ItemsInReach::Contains(const WearingItem& item) const {
  return std::any_of(nearby.begin(), nearby.end(), [&](const auto& h) { return h.Get() == &item; });
}

// --- Parts ---

GameObject* WearingItem::LabelGroup() const { return gameObject().Child(kLabelGroupChild); }
// The stat label, sharpness label and despawn bar are children of this object, so a template
// without it lacks them too.
engine::Text3D* WearingItem::NameLabel() const {
  GameObject* o = ChildOf(LabelGroup(), kNameLabelChild);
  return o ? o->GetComponent<engine::Text3D>() : nullptr;
}
engine::Text3D* WearingItem::StatLabel() const {
  GameObject* o = ChildOf(ChildOf(LabelGroup(), kNameLabelChild), kStatLabelChild);
  return o ? o->GetComponent<engine::Text3D>() : nullptr;
}
engine::Text3D* WearingItem::SharpnessLabel() const {
  GameObject* o = ChildOf(ChildOf(LabelGroup(), kNameLabelChild), kSharpnessLabelChild);
  return o ? o->GetComponent<engine::Text3D>() : nullptr;
}
GameObject* WearingItem::DestroyBar() const { return ChildOf(ChildOf(LabelGroup(), kNameLabelChild), kDestroyBarChild); }
GameObject* WearingItem::DestroyBarFill() const { return ChildOf(DestroyBar(), 0); }
engine::Renderer* WearingItem::Highlight() const {
  GameObject* o = ChildOf(LabelGroup(), kHighlightChild);
  return o ? o->GetComponent<engine::Renderer>() : nullptr;
}
engine::Animator* WearingItem::LabelAnimator() const {
  GameObject* o = LabelGroup();
  return o ? o->GetComponent<engine::Animator>() : nullptr;
}
// The holder is reached through the item's first child, that child's first child, then child 1.
// Other types leave early, so their model parts are never taken for effects.
std::vector<GameObject*> WearingItem::SharpnessEffects() const {
  if (_type != ItemTypes::WEAPON) return {};
  GameObject* holder = ChildOf(ChildOf(gameObject().Child(0), 0), kSharpnessEffectsChild);
  return holder ? holder->Children() : std::vector<GameObject*>{};
}

// --- Values ---

std::string WearingItem::GetName() const { return world().System<engine::Localisation>().Translate(_name); }

// Updates the numbers only; the labels and the weapon effect change with SetValues. The sharpness
// is stored first because CountStat reads it.
void WearingItem::SetSharpness(int s) {
  _sharpnessValue = s;
  _statValue = CountStat();
}

// Leaving the shelf starts no timer again. A call that comes before the first frame still holds,
// because DestroyBeforeInteract checks the flag after its start delay.
void WearingItem::SetInArsenal(bool inArsenal, int place) {
  _SpawnedInArsenal = inArsenal;
  _placeInArsenal = place;
  if (inArsenal) StopDestroying();
}

// The stat is counted before SetStatText, which prints the stored value and does not count it
// anew.
void WearingItem::SetValues(int sharpness) {
  _sharpnessValue = sharpness;
  if (auto* name = NameLabel()) name->SetText(GetName());
  SetRarityColor();
  if (auto* label = SharpnessLabel()) {
    label->gameObject().SetActive(sharpness != 0);
    label->SetText("+" + std::to_string(sharpness));
  }
  if (_type == ItemTypes::WEAPON) SetSharpnessParticle(sharpness);
  _statValue = CountStat();
  SetStatText();
}

// The present rarity is an input to the derivation and is then replaced by the result. The colour
// is read from the new value, so the order matters.
void WearingItem::SetRarityColor() {
  _rarity = RarityFor(_type, _number, _rarity);
  if (auto* name = NameLabel()) name->colour = GetRarityColor();
}

// A horse keeps its stored stat whatever its number or sharpness. For the other types the rarity
// is derived afresh, so the result does not depend on SetRarityColor having run.
int WearingItem::CountStat() const {
  if (_type == ItemTypes::HORSE) return _statValue;
  return StatFor(RarityFor(_type, _number, _rarity), _number, _sharpnessValue);
}

// The stat one sharpness point higher, computed without changing the item: at sharpness 4 it asks
// for 5. For a horse it equals the current stat.
int WearingItem::CountNextStat() const {
  if (_type == ItemTypes::HORSE) return _statValue;
  return StatFor(RarityFor(_type, _number, _rarity), _number, _sharpnessValue + 1);
}

void WearingItem::SetStatText() {
  if (auto* label = StatLabel())
    label->SetText(world().System<engine::Localisation>().Translate(StatTerm(_type)) + " " +
                   std::to_string(_statValue));
}

// All effects go off first, so at most one shows. Sharpness 7 gives index 2, the third effect;
// sharpness 4 gives -1 and shows none. The sign is tested before the cast, which would turn -1
// into a huge index.
void WearingItem::SetSharpnessParticle(int sharp) {
  if (_type != ItemTypes::WEAPON) return;
  const auto effects = SharpnessEffects();
  for (auto* e : effects) e->SetActive(false);
  const int index = sharp - kFirstEffectSharpness;
  if (index >= 0 && index < int(effects.size())) effects[std::size_t(index)]->SetActive(true);
}

void WearingItem::SaveHighestValueFound() {
  const std::string key = HighestNumberKey(_type);
  // An empty key means there is no record to keep for this type.
  if (key.empty()) return;
  auto& prefs = world().Prefs();
  // Absent reads as -1 here, so the first item found is always recorded.
  if (prefs.GetInt(key, -1) < _number) prefs.SetInt(key, _number);
}

// --- Lifecycle ---

void WearingItem::OnCreated() {
  auto& rng = world().Rng();
  // The drawn speed overwrites the template's value, so every step of the flight uses the same
  // draw.
  _spawnChestMoveSpeed = ChestThrow::DrawForwardSpeed(rng, _spawnChestMoveSpeed, _moveSpeedRange);
  throw_.SetVerticalSpeed(_spawnChestHeightSpeed);
  // Passing the stored sharpness back in brings the rarity, labels, effect and stat into line with
  // the fields set on the template.
  SetValues(_sharpnessValue);
  if (auto* highlight = Highlight()) highlight->gameObject().SetActive(false);
  if (auto* bar = DestroyBar()) bar->SetActive(false);
}

void WearingItem::OnFirstFrame() {
  // The handle is kept so that the first touch can stop this wait alone.
  if (!_dontDisappear) _untouched = StartRoutine(DestroyBeforeInteract(), "DestroyBeforeInteract");
}

engine::Routine WearingItem::DestroyBeforeInteract() {
  co_await engine::Wait(kStartDelay);
  // The delay leaves time for the item to be put on a shelf after it was created; such an item
  // ends its wait here.
  if (_SpawnedInArsenal) {
    StopDestroying();
    co_return;
  }
  // The mode at this moment decides: an item dropped at war keeps its long time into peace.
  const bool war = core::CurrentWorldMode(world()) == core::WorldModes::WAR;
  // With the default 360 the wait is 360 s at war and 120 s otherwise, on top of the one-second
  // start delay.
  co_await engine::Wait(war ? _destroyBeforeInteractTime : _destroyBeforeInteractTime * kPeaceTimeShare);
  world().Destroy(&gameObject());
}

// Only waits and then arms the bar; OnFrame does the counting and the destroying. With the
// defaults an item touched once goes about 45 s later: 30 s of waiting and 15 s of bar.
engine::Routine WearingItem::DestroyAfterInteract() {
  co_await engine::Wait(_desrtoyInTime);
  _curDestroyTime = 0;
  _isDestroying = true;
  UpdateProgressBar(0);
  if (auto* bar = DestroyBar()) bar->SetActive(true);
}

void WearingItem::OnFrame() {
  if (_isDestroying) {
    const float dt = float(world().Clock().deltaTime);
    // The sum is tested before it is stored, so the elapsed time stays below _desrtoyTime and the
    // bar below full. Once time is up, an item with the hero still in its zone is kept, and goes
    // on a frame after he has left.
    if (_desrtoyTime > _curDestroyTime + dt) {
      _curDestroyTime += dt;
      UpdateProgressBar(_curDestroyTime / _desrtoyTime);
    } else if (!_playerInteracting) {
      _isDestroying = false;
      world().Destroy(&gameObject());
    }
  }
  if (_nameActive) FaceCamera();
}

void WearingItem::FaceCamera() {
  auto* label = NameLabel();
  auto* cam = core::CameraController::Of(world()).MainCamera();
  if (!label || !cam) return;
  auto& t = label->transform();
  const Vec3 at = cam->transform.Position();
  const Vec3 here = t.Position();
  // With the camera straight above or below there is no horizontal direction to turn to, so the
  // label keeps its last rotation.
  if (engine::FlatDistance(at, here) < 1e-4f) return;
  // The target takes the label's own height, so the label turns about the vertical axis without
  // tilting. A camera at (3, 8, 4) and a label at height 2 give the target (3, 2, 4).
  t.LookAt(Vec3(at.x, here.y, at.z));
}

// Ends whichever stage is running: the untouched wait, the wait after a touch, or the bar that
// OnFrame advances.
void WearingItem::StopDestroying() {
  world().GetLog().Info("WearingItem: stop destroying " + gameObject().Name());
  StopAllRoutines();
  _isDestroying = false;
  UpdateProgressBar(0);
  if (auto* bar = DestroyBar()) bar->SetActive(false);
}

// Takes a fraction of the full bar and sets only the x scale: 3 s of 15 gives 0.2.
void WearingItem::UpdateProgressBar(float progress) {
  if (auto* fill = DestroyBarFill()) {
    Vec3 s = fill->transform.LocalScale();
    s.x = progress;
    fill->transform.SetLocalScale(s);
  }
}

// --- The flight out of a chest ---

void WearingItem::SpawnFromChest(const engine::Transform& spawnPoint) {
  // From here OnPhysicsStep moves the item, and OnTriggerEnter ignores the hero until the flight
  // ends.
  throw_.Launch(world(), spawnPoint, _spawnChestHeightSpeed);
}

void WearingItem::OnPhysicsStep() {
  if (!throw_.Flying()) return;
  const ChestThrow::Shape shape{_spawnChestHeightSpeed, _heightKoef, _spawnChestMoveSpeed, _beanHeight, _ground};
  const Vec3 move = throw_.Step(world(), transform().Position(), shape, float(world().Clock().physicsStep));
  // Step can end the flight; its move is then dropped and the item rests where it was before this
  // step.
  if (throw_.Flying()) transform().Translate(move);
}

// --- In reach ---

bool WearingItem::InReach() const {
  // Uses FindSystem with a null check, so asking in a world without the list simply answers false.
  const auto* reach = world().FindSystem<ItemsInReach>();
  return reach && reach->Interacted() == this;
}

// Growing and shrinking must alternate. Two grows in a row would leave the item at 1.21 times its
// size, and a shrink without a grow would make it smaller than its template.
void WearingItem::Grow(bool inReach) {
  Vec3 s = transform().LocalScale();
  transform().SetLocalScale(inReach ? s * kReachScale : s / kReachScale);
  if (auto* highlight = Highlight()) highlight->gameObject().SetActive(inReach);
}

void WearingItem::OnTriggerEnter(engine::Collider& other) {
  if (throw_.Flying() || !other.CompareTag(core::kInteractLayerTag)) return;
  auto& w = world();
  if (auto* audio = core::AudioManager::I(w)) audio->Interact1();
  // Translated again on each entry, so the label follows a language changed since the item was
  // created.
  if (auto* name = NameLabel()) name->SetText(GetName());
  SetStatText();
  _playerInteracting = true;
  if (auto* anim = LabelAnimator()) anim->SetTrigger(kAppear);
  _nameActive = true;
  auto* equipment = Equipment(w);
  if (equipment) equipment->RefreshCurrentItemOfType(_type);

  auto& reach = ItemsInReach::Of(w);
  WearingItem* current = reach.Interacted();
  // The previous item shrinks but stays in the list, so it can take over again when this one
  // leaves.
  if (current && current != this) current->Grow(false);
  // Keeps a repeated entry from listing the item twice and growing it twice.
  if (!reach.Contains(*this)) {
    if (auto* highlight = Highlight(); highlight && _type != ItemTypes::HORSE) {
      // An equal stat counts as no better: against a worn 40, an item of 40 gets the worse colour
      // and one of 41 the better. With nothing of the type worn the better colour is used.
      const bool noBetter = equipment && equipment->HasEquippedItem(_type) && equipment->EquippedStat(_type) >= _statValue;
      // The block is read, changed and written back, so the renderer's other properties keep their
      // values.
      engine::PropertyBlock block = highlight->GetPropertyBlock();
      block.SetColour(kColourProperty, noBetter ? WorseItemColour() : BetterItemColour());
      highlight->SetPropertyBlock(block);
    }
    reach.nearby.emplace_back(this);
    reach.interacted = engine::Handle<WearingItem>(this);
    Grow(true);
    // Must come before ShowCollectButtons, which hides the interact buttons while this window is
    // open.
    if (auto* confirm = screens::AreYouSureUIContext::I(w)) confirm->IsEnabled = false;
  }
  ShowCollectButtons(*this);

  if (_SpawnedInArsenal) {
    StopAllRoutines();
  } else if (!_dontDisappear && !_touched) {
    // Only the first touch swaps the long wait for the shorter one; stepping out and in again does
    // not restart it.
    _touched = true;
    StopRoutine(_untouched);
    _afterTouch = StartRoutine(DestroyAfterInteract(), "DestroyAfterInteract");
  }
}

void WearingItem::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  auto& w = world();
  // Clearing this lets OnFrame destroy an item whose bar has run out.
  _playerInteracting = false;
  if (auto* anim = LabelAnimator()) anim->SetTrigger(kDisappear);
  _nameActive = false;
  auto* confirm = screens::AreYouSureUIContext::I(w);
  if (confirm && confirm->IsEnabled.Get()) {
    confirm->IsEnabled = false;
    // This item is still in the list here. If it is in reach and no other remains, the call at the
    // end hides the buttons again.
    if (!ItemsInReach::Of(w).nearby.empty())
      if (auto* hud = Hud(w)) {
        hud->IsCurrentItemInfo = true;
        hud->IsItemInteractButtons = true;
      }
  }
  CheckForRemainingNearbyItems(*this, false);
}

void WearingItem::OnDestroyed() {
  // A destroyed object sends no trigger exit: an item that goes while in the
  // list hands reach on, or the HUD would keep pointing at nothing.
  auto* found = world().FindSystem<ItemsInReach>();
  // An item removed through CheckForRemainingNearbyItems is already off the list, so reach is not
  // handed on a second time.
  if (!found || !found->Contains(*this)) return;
  auto& reach = *found;
  const bool wasInReach = reach.Interacted() == this;
  // Sweeps out dead handles together with this item.
  std::erase_if(reach.nearby, [&](const auto& h) { return h.Get() == this || !h; });
  if (!wasInReach) return;
  const int next = FindExistingItemInList(reach.nearby);
  if (next < 0) {
    reach.interacted = nullptr;
    reach.nearby.clear();
    HideCollectButtons();
    return;
  }
  WearingItem* item = reach.nearby[std::size_t(next)].Get();
  reach.interacted = engine::Handle<WearingItem>(item);
  item->Grow(true);
  if (auto* equipment = Equipment(world())) equipment->RefreshCurrentItemOfType(item->_type);
  item->ShowCollectButtons(*item);
}

// Fills the HUD from the item passed in, which becomes the target of its buttons. A shelf item
// offers selling and a loose one collecting, never both.
void WearingItem::ShowCollectButtons(WearingItem& item) {
  auto& w = world();
  auto* hud = Hud(w);
  if (!hud) return;
  auto* equipment = Equipment(w);
  if (item._SpawnedInArsenal) {
    const int value = item.GetSaleValue();
    hud->SellValueText = std::to_string(value);
    if (equipment) hud->SellCurrencyIcon = equipment->CoinIcon();
    if (auto* confirm = screens::AreYouSureUIContext::I(w)) {
      confirm->SetMessageText(w.System<engine::Localisation>().Translate(kSellItemText), value, 0, int(item._type));
      confirm->SetWindowMode(screens::AreYouSureUIContext::kSellMode);
      if (equipment) confirm->_charArmorsController = equipment->Seller();
    }
    hud->IsSellItemButton = true;
    hud->IsCollectItemButton = false;
  } else {
    // The overlay colour tells whether the armoury has a free place for this type.
    hud->CollectButtonOverlayColor = CollectPlaceColour(CheckIfEmptyPlacesInArmory(item._type));
    hud->IsSellItemButton = false;
    hud->IsCollectItemButton = true;
  }
  hud->IsInteractedItemName = true;
  hud->IsSwitchItemButton = true;
  hud->CurrentItem = &item;
  hud->CollectItemName = item.GetName();
  hud->CollectItemTextColor = item.GetRarityColor();
  // With something of the type worn the HUD offers a switch and shows the worn item's panel;
  // otherwise it offers to equip.
  const bool worn = equipment && equipment->HasEquippedItem(item._type);
  hud->IsEquipButton = !worn;
  hud->IsSwitchCollectSellButtons = worn;
  hud->IsCurrentItemInfo = worn;
  const bool windowShown = core::screens::GetBool(w, core::screens::kBuyEmptySlotsUIContext, "IsEnabled") ||
                           core::screens::GetBool(w, core::screens::kAreYouSureUIContext, "IsEnabled");
  hud->IsItemInteractButtons = !windowShown;
}

void WearingItem::HideCollectButtons() {
  if (auto* hud = Hud(world())) {
    hud->IsCurrentItemInfo = false;
    hud->IsItemInteractButtons = false;
  }
}

void WearingItem::CheckForRemainingNearbyItems(WearingItem& d, bool destroyAfter) {
  auto& w = world();
  auto& reach = ItemsInReach::Of(w);
  auto it = std::find_if(reach.nearby.begin(), reach.nearby.end(), [&](const auto& h) { return h.Get() == &d; });
  if (it == reach.nearby.end()) return;
  // Erased before the object is destroyed, so OnDestroyed no longer finds it and the handover
  // below happens once.
  reach.nearby.erase(it);
  if (reach.Interacted() != &d) return;
  d.Grow(false);
  if (destroyAfter) w.Destroy(&d.gameObject());
  // The longest-standing entry wins, not the latest: if A, B and C were entered in that order and
  // C leaves, A takes over.
  const int next = FindExistingItemInList(reach.nearby);
  if (next >= 0) {
    WearingItem* item = reach.nearby[std::size_t(next)].Get();
    reach.interacted = engine::Handle<WearingItem>(item);
    item->Grow(true);
    if (auto* equipment = Equipment(w)) equipment->RefreshCurrentItemOfType(item->_type);
    item->ShowCollectButtons(*item);
    return;
  }
  reach.interacted = nullptr;
  reach.nearby.clear();
  HideCollectButtons();
}

int WearingItem::FindExistingItemInList(const std::vector<engine::Handle<WearingItem>>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const WearingItem* item = items[i].Get();
    // A handle may still resolve to an item already marked destroyed, so both the component and
    // its object are asked.
    if (item && !item->Destroyed() && !item->gameObject().Destroyed()) return int(i);
  }
  return -1;
}

bool WearingItem::CheckIfEmptyPlacesInArmory(ItemTypes type) const {
  const auto* equipment = Equipment(world());
  return equipment && equipment->CheckIfEmptyPlacesInArmory(type);
}

// --- Equip, switch, collect ---

bool WearingItem::TakeOnce() {
  if (Destroyed() || gameObject().Destroyed()) return false;
  const std::uint64_t frame = world().Clock().frame;
  auto& reach = ItemsInReach::Of(world());
  // The frame is kept per world, not per item, so a press on another item in the same frame is
  // refused too. Its start value, the largest 64-bit number, matches no real frame.
  if (reach.takenFrame == frame) return false;
  reach.takenFrame = frame;
  return true;
}

void WearingItem::EquipItem() {
  if (!TakeOnce()) return;
  if (auto* hero = CharacterController::Ref(world())) hero->SwitchItemParticle();
  if (auto* equipment = Equipment(world())) equipment->EquipItem(*this);
}

void WearingItem::Switch() {
  if (!TakeOnce()) return;
  if (auto* hero = CharacterController::Ref(world())) hero->SwitchItemParticle();
  // The item's own position is passed along so that the worn one is dropped where this one lay.
  if (auto* equipment = Equipment(world())) equipment->SwitchItem(*this, transform().Position());
}

void WearingItem::Collect() {
  if (!TakeOnce()) return;
  // CollectItem takes no argument: the equipment works on the item in reach, so this command
  // belongs to that item.
  if (auto* equipment = Equipment(world())) equipment->CollectItem();
}

}  // namespace hero
