#pragma once
// The sharpening window: the worn weapon, armour or helmet (one tab each)
// with its preview, its name, sharpness and stat, what the next sharpness
// would give and the chance of getting it. A try costs one miracle stone; a
// success raises the sharpness by one, a failure drops it to 0. After a try
// the sharpen button rests for two seconds.
//
// An immediate window. The sharpening stone in the world (hero's
// SharpenStone) hands it itself and the three preview cameras as it starts,
// and shows the window's stone button while the hero stands at it.

#include <array>
#include <string>

#include "core/flow/screen_names.h"
#include "engine/handle.h"
#include "engine/presentation/render.h"
#include "screens/window_context.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace screens {

/// The sharpening stone and, through it, the worn items (types 0 armour, 1 helmet, 2 weapon).
class ISharpenStone {
 public:
  /// The worn item's number (0: none), sharpness, translated name and stat at a sharpness.
  virtual int WornNumber(int type) const = 0;
  virtual int WornSharpness(int type) const = 0;
  virtual std::string WornName(int type) const = 0;
  virtual int WornStatAt(int type, int sharpness) const = 0;
  /// The try's result on the worn item: +1, or back to 0.
  virtual void SharpenWorn(int type, bool success) = 0;
  virtual void SpawnPreviewItem(int type) = 0;
  virtual void UpdatePreviewItem(int sharpness) = 0;
  virtual void DestroyPreviewItem() = 0;
  virtual void SpawnAll3PreviewItems() = 0;
  virtual void DestroyAllPreviewItems() = 0;
  virtual void HighlightOff() = 0;
  virtual engine::Component& AsComponent() = 0;

 protected:
  ~ISharpenStone() = default;
};

class SharpenUIContext final : public BaseWindowContext {
 public:
  static constexpr const char* kClassName = core::screens::kSharpenUIContext;
  static constexpr int kArmour = 0, kHelmet = 1, kWeapon = 2;
  static constexpr int kMaxSharpness = 10;
  static constexpr double kPauseSeconds = 2;

  explicit SharpenUIContext(engine::World& world);
  ~SharpenUIContext() override;

  static SharpenUIContext* I(const engine::World& world) { return world.Instance<SharpenUIContext>(); }

  /// Success in percent by the current sharpness.
  std::array<int, 10> _sharpenChances{100, 96, 93, 87, 80, 65, 45, 30, 12, 5};
  engine::Colour _greenColor{0, 1, 0, 1}, _redColor{1, 0, 0, 1};
  bool IsNearSharpenStone = false;  ///< Written by the stone.

  engine::Bound<bool> IsSharpenStoneButton{*this, "IsSharpenStoneButton"};
  engine::Bound<bool> IsWeaponButton{*this, "IsWeaponButton"}, IsArmourButton{*this, "IsArmourButton"},
      IsHelmetButton{*this, "IsHelmetButton"};
  engine::Bound<bool> IsWeaponPreviewTexture{*this, "IsWeaponPreviewTexture"},
      IsArmourPreviewTexture{*this, "IsArmourPreviewTexture"}, IsHelmetPreviewTexture{*this, "IsHelmetPreviewTexture"};
  engine::Bound<std::string> MiracleStonesText{*this, "MiracleStonesText"};
  engine::Bound<bool> IsMiracleStoneIcon{*this, "IsMiracleStoneIcon"};
  engine::Bound<engine::Colour> SharpenPriceColor{*this, "SharpenPriceColor"};
  engine::Bound<bool> IsSharpenButton{*this, "IsSharpenButton"};
  engine::Bound<bool> IsItem{*this, "IsItem"};
  engine::Bound<bool> IsNoItemText{*this, "IsNoItemText"};
  engine::Bound<std::string> YouDontHaveItemTMP{*this, "YouDontHaveItemTMP"};
  engine::Bound<std::string> CurrentItemName{*this, "CurrentItemName"};
  engine::Bound<std::string> CurrentItemSharpness{*this, "CurrentItemSharpness"};
  engine::Bound<int> CurrentItemStat{*this, "CurrentItemStat"};
  engine::Bound<std::string> CurrentItemStatName{*this, "CurrentItemStatName"};
  engine::Bound<std::string> StatNamePlusStat{*this, "StatNamePlusStat"};
  engine::Bound<std::string> NextSharpnessText{*this, "NextSharpnessText"};
  engine::Bound<int> NextStatValue{*this, "NextStatValue"};
  engine::Bound<std::string> ChanceOfSuccessNum{*this, "ChanceOfSuccessNum"};
  engine::Bound<bool> CanBeSharpened{*this, "CanBeSharpened"};
  engine::Bound<bool> IsStatsShown{*this, "IsStatsShown"};
  engine::Bound<bool> IsSuccessHighlight{*this, "IsSuccessHighlight"}, IsFailureHighlight{*this, "IsFailureHighlight"};

  /// The stone, as it starts: itself and its three preview cameras.
  void SetValues(ISharpenStone& stone, engine::GameObject* weaponCamera, engine::GameObject* armourCamera,
                 engine::GameObject* helmetCamera);

  void OpenWindowCommand();
  void SelectWeaponCommand() { Select(kWeapon); }
  void SelectArmourCommand() { Select(kArmour); }
  void SelectHelmetCommand() { Select(kHelmet); }
  /// One try on the selected worn item; nothing while resting, at the top sharpness or without stones.
  void SharpenCommand();
  void CloseWindowCommand();

  /// The equipped-items window's preview of the three worn items.
  void AllItemsPreview();
  void AllItemsPreviewOff();

  /// The success chance at a sharpness, 0 at the top and beyond.
  int ChanceAt(int sharpness) const;
  int SelectedType() const { return type_; }
  bool Resting() const;

 protected:
  void OnDeactivate() override;

 private:
  ISharpenStone* Stone() const;
  void Select(int type);
  void RefreshValues();
  void Cameras(bool weapon, bool armour, bool helmet);
  engine::Routine PauseAfterTry();
  void Flash(engine::Bound<bool>& flag);

  engine::Handle<engine::Component> stone_;
  engine::Handle<engine::GameObject> weaponCamera_, armourCamera_, helmetCamera_;
  int type_ = kWeapon;
  bool hasItem_ = false;
  engine::RoutineHandle pause_;
};

}  // namespace screens
