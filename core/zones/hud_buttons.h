#pragma once
// The HUD's context buttons and the world objects that answer them. A zone
// the hero steps into shows its button (the HUD's bound value, such as
// "MainUIContext.IsBallistaBtn") and registers here as the button's owner
// with what a press does; leaving clears it, if it is still the owner. The
// HUD's command for the button presses it here; until the HUD exists a test
// or a script presses it the same way.
//
// The last zone entered owns a button. An owner that is gone, switched off
// or hidden (a zone that goes away hears no exit) is no owner.

#include <functional>
#include <map>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/world.h"

namespace core {

/// Button names: the HUD's bound values that show them.
inline constexpr const char* kBallistaButton = "IsBallistaBtn";
inline constexpr const char* kBuyButton = "IsBuyButton";

class HudButtonOwners final : public engine::WorldSystem {
 public:
  explicit HudButtonOwners(engine::World&) {}
  static HudButtonOwners& Of(engine::World& world) { return world.System<HudButtonOwners>(); }

  void Set(const std::string& button, engine::Component& owner, std::function<void()> press) {
    owners_[button] = Owner{engine::Handle<engine::Component>(&owner), std::move(press)};
  }
  /// Clears the button if owner still holds it.
  void Clear(const std::string& button, const engine::Component& owner) {
    auto it = owners_.find(button);
    if (it != owners_.end() && it->second.who.Get() == &owner) owners_.erase(it);
  }
  engine::Component* OwnerOf(const std::string& button) const {
    auto it = owners_.find(button);
    if (it == owners_.end()) return nullptr;
    engine::Component* who = it->second.who.Get();
    return who && who->IsActiveAndEnabled() ? who : nullptr;
  }
  /// The owner's answer to a press; false when the button has no live owner.
  bool Press(const std::string& button) {
    auto it = owners_.find(button);
    if (it == owners_.end()) return false;
    if (!OwnerOf(button)) {
      owners_.erase(it);
      return false;
    }
    auto press = it->second.press;  // the answer may set or clear owners
    press();
    return true;
  }

 private:
  struct Owner {
    engine::Handle<engine::Component> who;
    std::function<void()> press;
  };
  std::map<std::string, Owner> owners_;
};

}  // namespace core
