#pragma once
// The equipped-items window: for the weapon, the armour and the helmet the
// worn item's name, sharpness and stat (or a line saying none is worn), the
// tumblers that show whether each worn item is visible, the all-items
// tumbler, and a live preview of the three worn items.
//
// The hero's equipment fills the values and opens it (its
// OpenCurrentItemsWindow); its tumblers press the HUD's hide commands. It
// takes the HUD's place while it is up. The sweep of windows at a mode switch
// leaves it alone: only its close button closes it.

#include <string>

#include "core/flow/screen_names.h"
#include "screens/partners.h"
#include "screens/window_context.h"

namespace screens {

class CurrentItemsUIContext final : public BaseWindowContext {
 public:
  static constexpr const char* kClassName = core::screens::kCurrentItemsUIContext;

  explicit CurrentItemsUIContext(engine::World& world);
  ~CurrentItemsUIContext() override;

  static CurrentItemsUIContext* I(const engine::World& world) { return world.Instance<CurrentItemsUIContext>(); }

  // --- Written by the hero's equipment ---
  engine::Bound<bool> IsWeapon{*this, "IsWeapon"};
  engine::Bound<bool> IsArmour{*this, "IsArmour"};
  engine::Bound<bool> IsHelmet{*this, "IsHelmet"};
  engine::Bound<bool> NoWeaponText{*this, "NoWeaponText"};
  engine::Bound<bool> NoArmourText{*this, "NoArmourText"};
  engine::Bound<bool> NoHelmetText{*this, "NoHelmetText"};
  engine::Bound<std::string> WeaponName{*this, "WeaponName"};
  engine::Bound<std::string> ArmourName{*this, "ArmourName"};
  engine::Bound<std::string> HelmetName{*this, "HelmetName"};
  engine::Bound<std::string> WeaponSharpness{*this, "WeaponSharpness"};
  engine::Bound<std::string> ArmourSharpness{*this, "ArmourSharpness"};
  engine::Bound<std::string> HelmetSharpness{*this, "HelmetSharpness"};
  engine::Bound<std::string> WeaponAttack{*this, "WeaponAttack"};
  engine::Bound<std::string> ArmourAttack{*this, "ArmourAttack"};
  engine::Bound<std::string> HelmetAttack{*this, "HelmetAttack"};
  /// Sprite names: the tumbler on while the worn item shows, off while hidden.
  engine::Bound<std::string> WeaponTumblerSprite{*this, "WeaponTumblerSprite"};
  engine::Bound<std::string> ArmourTumblerSprite{*this, "ArmourTumblerSprite"};
  engine::Bound<std::string> HelmetTumblerSprite{*this, "HelmetTumblerSprite"};
  // --- Written here as it opens, and by the HUD's hide-all tumbler ---
  engine::Bound<std::string> AllItemsTumblerSprite{*this, "AllItemsTumblerSprite"};

  /// Click; the all-items tumbler as the HUD's flag stands; the preview on;
  /// the window shown and the HUD hidden. A preview already on is not
  /// started twice.
  void OpenWindowCommand();
  /// Click; the preview off; the window hidden and the HUD shown. Nothing
  /// while hidden.
  void CloseWindowCommand();

  /// The window's tumblers: the HUD's commands of the same names.
  void RemoveWeaponCommand();
  void RemoveArmourCommand();
  void RemoveHelmetCommand();
  void HideAllItems();

  /// The preview was started and not yet stopped.
  bool PreviewOn() const { return previewOn_; }

 private:
  void ClickButton();
  void SetHudShown(bool shown);
  void SetAllItemsTumbler();

  bool previewOn_ = false;
};

}  // namespace screens
