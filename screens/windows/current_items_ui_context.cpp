/*
 * Swaps the HUD for the window of worn items and back, with the item preview running in between.
 * Opening sets the all-items tumbler, starts the preview, shows the window and hides the HUD;
 * closing stops the preview and swaps the two back. previewOn_ links both ends, so a preview is
 * stopped only if it was started here. The hide commands keep no state in this class and go
 * straight to the HUD.
 */
#include "screens/windows/current_items_ui_context.h"

#include "core/sound/audio_manager.h"
#include "engine/binding/registry.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"

namespace screens {

CASTLE_CONTEXT(CurrentItemsUIContext);

CurrentItemsUIContext::CurrentItemsUIContext(engine::World& world)
    : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  AddCommand("OpenWindowCommand", &CurrentItemsUIContext::OpenWindowCommand);
  AddCommand("CloseWindowCommand", &CurrentItemsUIContext::CloseWindowCommand);
  AddCommand("RemoveWeaponCommand", &CurrentItemsUIContext::RemoveWeaponCommand);
  AddCommand("RemoveArmourCommand", &CurrentItemsUIContext::RemoveArmourCommand);
  AddCommand("RemoveHelmetCommand", &CurrentItemsUIContext::RemoveHelmetCommand);
  AddCommand("HideAllItems", &CurrentItemsUIContext::HideAllItems);
}

CurrentItemsUIContext::~CurrentItemsUIContext() {
  EndScreen();
  world().ClearInstance<CurrentItemsUIContext>(this);
}

void CurrentItemsUIContext::ClickButton() {
  if (auto* audio = core::AudioManager::I(world())) audio->ClickButton();
}

void CurrentItemsUIContext::SetHudShown(bool shown) {
  if (auto* hud = MainUIContext::I(world())) hud->IsEnabled = shown;
}

void CurrentItemsUIContext::SetAllItemsTumbler() {
  auto* hud = MainUIContext::I(world());
  const IHudSprites* sprites = hud ? hud->AllSpritesNeeded.Get() : nullptr;
  // The sprite holder tells the HUD when it starts; until then it is found.
  if (!sprites) sprites = world().FindObjectOfType<IHudSprites>();
  // With no sprite holder to be found, the tumbler keeps the sprite name it had.
  if (!sprites) return;
  // Without a HUD there is no flag to read, and the items count as shown.
  const bool allOn = hud ? hud->AllItemsOn : true;
  AllItemsTumblerSprite = allOn ? sprites->TumblerOnIcon() : sprites->TumblerOffIcon();
}

void CurrentItemsUIContext::OpenWindowCommand() {
  ClickButton();
  SetAllItemsTumbler();
  if (!previewOn_) {
    if (auto* preview = world().Instance<IItemsPreview>()) {
      preview->AllItemsPreview();
      // Set only when a preview was found, so an opening without one leaves the next opening free
      // to try again.
      previewOn_ = true;
    }
  }
  IsEnabled = true;
  SetHudShown(false);
}

void CurrentItemsUIContext::CloseWindowCommand() {
  // A press that reaches a hidden window must not bring the HUD over another one.
  if (!IsEnabled) return;
  ClickButton();
  if (previewOn_) {
    if (auto* preview = world().Instance<IItemsPreview>()) preview->AllItemsPreviewOff();
    // Cleared even if the preview object has gone meanwhile; otherwise the next opening would take
    // it as running and not start it.
    previewOn_ = false;
  }
  IsEnabled = false;
  SetHudShown(true);
}

// The tumblers act through the HUD, which keeps the all-items flag and
// reaches the equipment; the equipment writes the tumbler sprites back.

void CurrentItemsUIContext::RemoveWeaponCommand() {
  if (auto* hud = MainUIContext::I(world())) hud->RemoveWeaponCommand();
}

void CurrentItemsUIContext::RemoveArmourCommand() {
  if (auto* hud = MainUIContext::I(world())) hud->RemoveArmourCommand();
}

void CurrentItemsUIContext::RemoveHelmetCommand() {
  if (auto* hud = MainUIContext::I(world())) hud->RemoveHelmetCommand();
}

void CurrentItemsUIContext::HideAllItems() {
  if (auto* hud = MainUIContext::I(world())) hud->HideAllItems();
}

}  // namespace screens
