#pragma once
// What the screens ask of later layers (the hero, his equipment and horses,
// the economy's purchasable things, the bath): small interfaces their owners
// implement beside engine::Component. A screen holds such a partner weakly
// (PartnerHandle), so an owner that is destroyed is no longer called; an
// absent partner's step is skipped.

#include <string>

#include "engine/component.h"
#include "engine/handle.h"

namespace screens {

/// A partner component kept by handle: null once its component is gone.
template <class I>
class PartnerHandle {
 public:
  PartnerHandle() = default;
  /// p must be a component (or null).
  void Set(I* p) { handle_ = engine::Handle<engine::Component>(dynamic_cast<engine::Component*>(p)); }
  PartnerHandle& operator=(I* p) {
    Set(p);
    return *this;
  }
  I* Get() const {
    engine::Component* c = handle_.Get();
    return c && !c->Destroyed() ? dynamic_cast<I*>(c) : nullptr;
  }
  I* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  engine::Handle<engine::Component> handle_;
};

/// Screens and labels that fill themselves once as play starts (the barracks
/// and army windows, by class name; the buildings' level labels and the
/// newspaper, scene components found by type). The mode banner starts them;
/// one that does not exist is skipped.
class IInitValues {
 public:
  virtual ~IInitValues() = default;
  virtual void InitValues() = 0;
};

/// The hero controller: whether his run toggle is on.
class IHudHero {
 public:
  virtual bool RunToggleOn() const = 0;

 protected:
  ~IHudHero() = default;
};

/// The sprite holder: the HUD's button sprites, by name.
class IHudSprites {
 public:
  virtual std::string RunButtonPassiveBG() const = 0;
  virtual std::string RunButtonActiveBG() const = 0;
  virtual std::string RunButtonOverlay() const = 0;
  virtual std::string TumblerOnIcon() const = 0;
  virtual std::string TumblerOffIcon() const = 0;

 protected:
  ~IHudSprites() = default;
};

/// The hero's equipment: the equipped-items window and the worn pieces.
class IHudEquipment {
 public:
  /// A piece's state.
  enum PieceState { kNone = 0, kShown = 1, kHidden = 2 };
  virtual void OpenCurrentItemsWindow() = 0;
  /// Each toggles the piece between shown and hidden (the HUD passes false).
  virtual void HideHelmet(bool force) = 0;
  virtual void HideArmour(bool force) = 0;
  virtual void HideWeapon(bool force) = 0;
  virtual int GetHelmetState() const = 0;
  virtual int GetArmourState() const = 0;
  virtual int GetWeaponState() const = 0;

 protected:
  ~IHudEquipment() = default;
};

/// A wearable item lying at hand.
class IHudItem {
 public:
  virtual void EquipItem() = 0;
  virtual void Switch() = 0;
  virtual void Collect() = 0;

 protected:
  ~IHudItem() = default;
};

/// A horse: the active one is the world's single instance.
class IHudHorse {
 public:
  virtual void Mount() = 0;
  virtual void Unmount() = 0;

 protected:
  ~IHudHorse() = default;
};

/// The bath's water switch.
class IHudBath {
 public:
  virtual void WaterOnOff() = 0;

 protected:
  ~IHudBath() = default;
};

/// What the card preview shows of a card, copied when it opens: the card
/// itself may be gone by then (a card touched or bought is destroyed).
struct CardPreviewValues {
  std::string sprite;       ///< The card's picture.
  std::string typeText;     ///< "Hero Card 3".
  std::string name;         ///< Translated.
  std::string description;  ///< Translated.
  std::string progress;     ///< The collection's count, as in "12/47".
  std::string icon;         ///< The collection's icon, for the "collected" notice.
};

/// A collection card on a purchasable object.
class IHudCard {
 public:
  /// True when it was paid for and is now collected.
  virtual bool BuyThisCard() = 0;
  virtual CardPreviewValues PreviewValues() const = 0;

 protected:
  ~IHudCard() = default;
};

/// Food and horses on a purchasable object; the buy button takes food first.
class IHudPurchase {
 public:
  enum class Kind { Food, Horse };
  virtual Kind PurchaseKind() const = 0;
  virtual void BuyThisItem() = 0;

 protected:
  ~IHudPurchase() = default;
};

/// The card preview window (CardPreviewUIContext), reached by class name.
class ICardPreview {
 public:
  virtual void SetValueAndOpen(const CardPreviewValues& card, bool collected) = 0;

 protected:
  ~ICardPreview() = default;
};

/// The hero's equipment as the confirmation window sells from it: the item
/// or horse in reach goes once the player said yes.
class IConfirmSeller {
 public:
  virtual void SellInteractedHorse() = 0;
  /// The item of that type in reach leaves the arsenal.
  virtual void RemoveCurrentItemFromArsenal(int type) = 0;
  virtual bool ItemsInReach() const = 0;
  virtual bool HorsesInReach() const = 0;

 protected:
  ~IConfirmSeller() = default;
};

/// The live preview of the worn items in the equipped-items window (the
/// sharpening stone stands copies of them before its cameras). The world's
/// single instance; absent: the window opens without it.
class IItemsPreview {
 public:
  virtual void AllItemsPreview() = 0;
  virtual void AllItemsPreviewOff() = 0;

 protected:
  ~IItemsPreview() = default;
};

/// The hero's equipment as the extra-places window asks it (CharArmorsAndOther).
/// Handed to the window with the places it marks, or found by type; it must
/// be a component (the window holds it by handle).
class IArmouryPlaces {
 public:
  /// One bought place of that type (0 armour, 1 helmet, 2 weapon, 3 horse).
  virtual void AddNewEmptySlot(int type) = 0;
  /// Items lie in the hero's reach (the HUD's item buttons come back on close).
  virtual bool HasItemsInReach() const = 0;

 protected:
  ~IArmouryPlaces() = default;
};

}  // namespace screens
