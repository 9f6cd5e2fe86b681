/*
 * Runs the sharpening window on top of a stone object that owns the worn items and their previews.
 * Selecting a tab records the type, asks the stone whether such an item is worn, and refreshes the
 * shown numbers; a try pays, draws, hands the result to the stone and starts a rest that ends in
 * another refresh. The stone arrives through SetValues, and the methods here cope with its
 * absence. The fields type_ and hasItem_ carry the selection from Select to the later steps.
 */
#include "screens/windows/sharpen_ui_context.h"

#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "engine/object.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/miracle_stones_ui_context.h"

namespace screens {

CASTLE_CONTEXT(SharpenUIContext);

namespace {

const char* NoItemTerm(int type) {
  switch (type) {
    case SharpenUIContext::kWeapon: return "You have no weapon.";
    case SharpenUIContext::kArmour: return "You have no armour.";
    default: return "You have no helmet.";
  }
}

const char* TypeWord(int type) {
  return type == SharpenUIContext::kWeapon ? "weapon" : type == SharpenUIContext::kArmour ? "armour" : "helmet";
}

// A camera that was not given, or is gone, is passed over.
void Show(const engine::Handle<engine::GameObject>& h, bool on) {
  if (auto* o = h.Get()) o->SetActive(on);
}

}  // namespace

SharpenUIContext::SharpenUIContext(engine::World& world) : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  AddCommand("OpenWindowCommand", &SharpenUIContext::OpenWindowCommand);
  AddCommand("SelectWeaponCommand", &SharpenUIContext::SelectWeaponCommand);
  AddCommand("SelectArmourCommand", &SharpenUIContext::SelectArmourCommand);
  AddCommand("SelectHelmetCommand", &SharpenUIContext::SelectHelmetCommand);
  AddCommand("SharpenCommand", &SharpenUIContext::SharpenCommand);
  AddCommand("CloseWindowCommand", &SharpenUIContext::CloseWindowCommand);
}

SharpenUIContext::~SharpenUIContext() {
  EndScreen();
  world().ClearInstance<SharpenUIContext>(this);
}

void SharpenUIContext::OnDeactivate() { pause_ = {}; }

void SharpenUIContext::SetValues(ISharpenStone& stone, engine::GameObject* weaponCamera, engine::GameObject* armourCamera,
                                 engine::GameObject* helmetCamera) {
  // The interface itself is not something a handle can hold, so the stone is kept as its component
  // and cast back in Stone().
  stone_ = &stone.AsComponent();
  weaponCamera_ = weaponCamera;
  armourCamera_ = armourCamera;
  helmetCamera_ = helmetCamera;
}

// Gives null before SetValues and once the component no longer resolves, so callers test the
// result at each use instead of keeping the pointer.
ISharpenStone* SharpenUIContext::Stone() const { return dynamic_cast<ISharpenStone*>(stone_.Get()); }

// Sharpness 0 gives 100 and 9 gives 5, while 10 or -1 gives 0.
int SharpenUIContext::ChanceAt(int sharpness) const {
  // The table ends at 9: the top sharpness has no next step to try for.
  if (sharpness < 0 || sharpness >= int(_sharpenChances.size())) return 0;
  return _sharpenChances[std::size_t(sharpness)];
}

bool SharpenUIContext::Resting() const { return IsRunning(pause_); }

void SharpenUIContext::Cameras(bool weapon, bool armour, bool helmet) {
  Show(weaponCamera_, weapon);
  Show(armourCamera_, armour);
  Show(helmetCamera_, helmet);
}

// Opens on the weapon tab whichever tab was used last. The click sound comes from Select. The
// stone button hidden here comes back in CloseWindowCommand if the hero is still near.
void SharpenUIContext::OpenWindowCommand() {
  IsSharpenStoneButton = false;
  IsEnabled = true;
  if (auto* hud = MainUIContext::I(world())) hud->IsEnabled = false;
  SelectWeaponCommand();
}

void SharpenUIContext::Select(int type) {
  auto& w = world();
  if (auto* audio = core::AudioManager::I(w)) audio->ClickButton();
  type_ = type;
  Cameras(type == kWeapon, type == kArmour, type == kHelmet);
  // The button flags are the reverse of the preview flags: the selected tab has its preview and no
  // button, the other two have buttons.
  IsWeaponButton = type != kWeapon;
  IsArmourButton = type != kArmour;
  IsHelmetButton = type != kHelmet;
  IsWeaponPreviewTexture = type == kWeapon;
  IsArmourPreviewTexture = type == kArmour;
  IsHelmetPreviewTexture = type == kHelmet;
  auto* stone = Stone();
  // True only with a stone present, so the code after the early return may use the pointer without
  // another test.
  hasItem_ = stone && stone->WornNumber(type) > 0;
  if (!hasItem_) {
    if (stone) stone->DestroyPreviewItem();
    YouDontHaveItemTMP = w.System<engine::Localisation>().Translate(NoItemTerm(type));
    IsNoItemText = true;
    CanBeSharpened = false;
    IsStatsShown = false;
    return;
  }
  IsNoItemText = false;
  CanBeSharpened = true;
  IsStatsShown = true;
  // The preview is spawned first, then brought to the worn sharpness.
  stone->SpawnPreviewItem(type);
  stone->UpdatePreviewItem(stone->WornSharpness(type));
  RefreshValues();
}

// Shows the stone count and the selected item's numbers as they stand now. It runs on a tab change
// and again when the rest after a try ends. The stone count comes first because it does not depend
// on an item.
void SharpenUIContext::RefreshValues() {
  auto& w = world();
  if (auto* audio = core::AudioManager::I(w)) audio->SharpenReload();
  const int stones = core::PlayerStateController::I(w).State().Bank().MiracleStones();
  MiracleStonesText = "(" + std::to_string(stones) + ")";
  IsMiracleStoneIcon = stones > 0;
  SharpenPriceColor = stones > 0 ? _greenColor : _redColor;
  auto* stone = Stone();
  if (!stone || !hasItem_) {
    IsSharpenButton = false;
    return;
  }
  const int sharpness = stone->WornSharpness(type_);
  const int stat = stone->WornStatAt(type_, sharpness);
  const std::string statName = w.System<engine::Localisation>().Translate(type_ == kWeapon ? "Hit:" : "Armor:") + " ";
  CurrentItemName = stone->WornName(type_);
  CurrentItemSharpness = "+" + std::to_string(sharpness);
  CurrentItemStat = stat;
  CurrentItemStatName = statName;
  StatNamePlusStat = statName + std::to_string(stat);
  if (sharpness >= kMaxSharpness) {
    // At the top there is nothing to try for: the button stays off.
    CanBeSharpened = false;
    IsSharpenButton = false;
    return;
  }
  CanBeSharpened = true;
  // CanBeSharpened says that a next step exists; the button also needs a stone to pay with.
  IsSharpenButton = stones > 0;
  // At sharpness 4 this shows "+5", the stat at 5 and a chance of 80%.
  NextSharpnessText = "+" + std::to_string(sharpness + 1);
  NextStatValue = stone->WornStatAt(type_, sharpness + 1);
  ChanceOfSuccessNum = std::to_string(ChanceAt(sharpness)) + "%";
}

void SharpenUIContext::Flash(engine::Bound<bool>& flag) {
  flag = false;
  flag = true;
}

// The tests that cost nothing come before the payment, so a refused try takes no stone. The rest
// is tested here and not left to the button flag, because a tab change during the rest runs
// RefreshValues, which can raise that flag again.
void SharpenUIContext::SharpenCommand() {
  auto& w = world();
  auto* stone = Stone();
  // A second tap during the rest, at the top or without an item does nothing: one stone a try.
  if (!stone || !hasItem_ || Resting()) return;
  // Kept from before the try: the chance and the news need the old sharpness, which SharpenWorn
  // changes.
  const int before = stone->WornSharpness(type_);
  if (before >= kMaxSharpness) return;
  auto& state = core::PlayerStateController::I(w);
  if (!state.BuyWithMiracleStones(1)) return;
  const int chance = ChanceAt(before);
  const int draw = w.Rng().Range(0, 100);
  // At sharpness 5 the chance is 65, so a draw of 64 succeeds and 65 fails.
  const bool success = draw < chance;
  auto* audio = core::AudioManager::I(w);
  stone->SharpenWorn(type_, success);
  if (success) {
    if (audio) audio->SharpenSuccess();
    // The opposite highlight is cleared, so success and failure are not shown together.
    IsFailureHighlight = false;
    Flash(IsSuccessHighlight);
  } else {
    if (audio) audio->SharpenFailure();
    IsSuccessHighlight = false;
    Flash(IsFailureHighlight);
  }
  // Both stay off until a refresh sets them from the bank again.
  IsMiracleStoneIcon = false;
  IsSharpenButton = false;
  pause_ = StartRoutine(PauseAfterTry(), "SharpenUIContext.Pause");
  const int after = stone->WornSharpness(type_);
  // The preview takes the new sharpness at once, while the texts wait for the next refresh.
  stone->UpdatePreviewItem(after);
  // Read after the payment, so spending the last stone turns the highlight off.
  if (state.State().Bank().MiracleStones() <= 0) stone->HighlightOff();
  w.System<ItemWindowsNews>().told.Invoke("sharpening: " + std::string(TypeWord(type_)) + " " + stone->WornName(type_) +
                                          " +" + std::to_string(before) + ", " + std::to_string(chance) + "% chance, drew " +
                                          std::to_string(draw) + ": " + (success ? "success" : "failure") + ", now +" +
                                          std::to_string(after));
}

// The refresh reads type_ when the wait is over, so it shows the tab selected by then, not the one
// the try was made on.
engine::Routine SharpenUIContext::PauseAfterTry() {
  co_await engine::Wait(kPauseSeconds);
  RefreshValues();
}

void SharpenUIContext::CloseWindowCommand() {
  auto& w = world();
  if (auto* audio = core::AudioManager::I(w)) audio->ClickButton();
  Cameras(false, false, false);
  if (auto* stone = Stone()) stone->DestroyPreviewItem();
  // The world's stone button returns only while the hero is still at the stone.
  if (IsNearSharpenStone) IsSharpenStoneButton = true;
  IsEnabled = false;
  if (auto* hud = MainUIContext::I(w)) hud->IsEnabled = true;
}

// Lends the three cameras and previews to another window; neither the selected tab nor this
// window's visibility changes.
void SharpenUIContext::AllItemsPreview() {
  if (auto* stone = Stone()) stone->SpawnAll3PreviewItems();
  Cameras(true, true, true);
}

// The cameras go off even when the stone is gone; only the previews need it.
void SharpenUIContext::AllItemsPreviewOff() {
  Cameras(false, false, false);
  if (auto* stone = Stone()) stone->DestroyAllPreviewItems();
}

}  // namespace screens
