#pragma once
// Recording stand-ins for the HUD's partners in later layers (the hero, his
// equipment, items, purchases, cards) and for the windows it reaches by
// name, each noting its calls in one journal in call order.

#include <string>
#include <vector>

#include "engine/binding/context.h"
#include "engine/component.h"
#include "engine/world.h"
#include "screens/partners.h"

namespace hudtest {

class Journal final : public engine::WorldSystem {
 public:
  explicit Journal(engine::World&) {}
  // Nothing here empties the list, so entries from a test's setup stay ahead of those from the
  // step it checks.
  std::vector<std::string> calls;
};

inline void Note(engine::World& w, std::string call) { w.System<Journal>().calls.push_back(std::move(call)); }

struct RecSprites final : engine::Component, screens::IHudSprites {
  std::string RunButtonPassiveBG() const override { return "RunPassive"; }
  std::string RunButtonActiveBG() const override { return "RunActive"; }
  std::string RunButtonOverlay() const override { return "RunOverlay"; }
  std::string TumblerOnIcon() const override { return "TumblerOn"; }
  std::string TumblerOffIcon() const override { return "TumblerOff"; }
};

/// Each piece toggles between shown (1) and hidden (2); 0 is not worn.
struct RecEquipment final : engine::Component, screens::IHudEquipment {
  int helmet = 0, armour = 0, weapon = 0;
  void OpenCurrentItemsWindow() override { Note(world(), "OpenCurrentItemsWindow"); }
  // The bool is ignored in all three Hide calls: two calls with the same argument bring a worn
  // piece back to where it began.
  void HideHelmet(bool) override { Toggle(helmet, "HideHelmet"); }
  void HideArmour(bool) override { Toggle(armour, "HideArmour"); }
  void HideWeapon(bool) override { Toggle(weapon, "HideWeapon"); }
  int GetHelmetState() const override { return helmet; }
  int GetArmourState() const override { return armour; }
  int GetWeaponState() const override { return weapon; }

 private:
  // A piece at 0 stays 0, yet the call is still noted. A worn piece goes 1 to 2 and back to 1, and
  // changes before the note is made.
  void Toggle(int& piece, const char* call) {
    if (piece != 0) piece = piece == 1 ? 2 : 1;
    Note(world(), call);
  }
};

struct RecItem final : engine::Component, screens::IHudItem {
  void EquipItem() override { Note(world(), "EquipItem"); }
  void Switch() override { Note(world(), "Switch"); }
  void Collect() override { Note(world(), "Collect"); }
};

struct RecHero final : engine::Component, screens::IHudHero {
  bool running = false;
  bool RunToggleOn() const override { return running; }
};

struct RecFood final : engine::Component, screens::IHudPurchase {
  // The prefix in the note tells this purchase from the horse's, as both share the method name.
  Kind PurchaseKind() const override { return Kind::Food; }
  void BuyThisItem() override { Note(world(), "Food.BuyThisItem"); }
};

struct RecHorseStats final : engine::Component, screens::IHudPurchase {
  Kind PurchaseKind() const override { return Kind::Horse; }
  void BuyThisItem() override { Note(world(), "Horse.BuyThisItem"); }
};

struct RecCard final : engine::Component, screens::IHudCard {
  bool paid = true;  ///< Whether the purse pays for it.
  // Noted before the answer, so a refused purchase appears in the journal too.
  bool BuyThisCard() override {
    Note(world(), "BuyThisCard");
    return paid;
  }
  screens::CardPreviewValues PreviewValues() const override {
    // Filled by position, so the order must match the struct's fields. Only the object's name
    // differs between cards.
    return {"CardSprite", "Hero Card 1", gameObject().Name(), "", "1/47", "CardIcon"};
  }
};

/// The card preview window as the HUD reaches it by name.
class RecCardPreview final : public engine::BindingContext, public screens::ICardPreview {
 public:
  explicit RecCardPreview(engine::World& w) : BindingContext(w, "CardPreviewUIContext") {}
  void SetValueAndOpen(const screens::CardPreviewValues& card, bool collected) override {
    Note(world(), std::string("SetValueAndOpen ") + (collected ? "collected" : "shown"));
    names.push_back(card.name);
    at.push_back(world().Clock().time);
  }
  // Grows in step with names: at[i] is the game time at which names[i] was opened.
  std::vector<double> at;
  std::vector<std::string> names;
};

/// The equipped-items window's tumbler sprite.
class RecCurrentItems final : public engine::BindingContext {
 public:
  explicit RecCurrentItems(engine::World& w) : BindingContext(w, "CurrentItemsUIContext") {
    // A sprite set to "TumblerOn" is noted as "Tumbler TumblerOn".
    sub_ = AllItemsTumblerSprite.Subscribe([this](const std::string& s) { Note(world(), "Tumbler " + s); });
  }
  engine::Bound<std::string> AllItemsTumblerSprite{*this, "AllItemsTumblerSprite"};

 private:
  // Declared after the bound property, so it is destroyed before it.
  engine::Subscription sub_;
};

}  // namespace hudtest
