#pragma once
// The HUD's context buttons and the world objects that answer them. A zone
// the hero steps into offers itself for its button (the HUD's bound value,
// such as "MainUIContext.IsBallistaBtn") with what a press does and how it
// fills the button's values; leaving withdraws it. The HUD's command for the
// button presses it here.
//
// Several zones may be in reach at once: the last one entered drives the
// button; when the driver leaves, the first remaining one takes its place
// and fills the button again; when none is left the button hides. An owner
// that is gone, switched off or hidden (a zone that goes away hears no exit)
// drops out the same way, at the next call or at the end of the frame.

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/world.h"

namespace core {

/// Button names: the HUD's bound values that show them.
inline constexpr const char* kBallistaButton = "IsBallistaBtn";
inline constexpr const char* kBuyButton = "IsBuyButton";

class HudButtonOwners final : public engine::WorldSystem {
 public:
  explicit HudButtonOwners(engine::World& world) : world_(world) {}
  static HudButtonOwners& Of(engine::World& world) { return world.System<HudButtonOwners>(); }

  /// The owner drives the button from now on (entering again moves it to the
  /// end, never twice in the list): show fills the button's values, then the
  /// button is shown.
  void Offer(const std::string& button, engine::Component& owner, std::function<void()> press,
             std::function<void()> show = {}) {
    auto& list = owners_[button];
    Prune(list);
    std::erase_if(list, [&](const Owner& o) { return o.who.Get() == &owner; });
    list.push_back(Owner{engine::Handle<engine::Component>(&owner), std::move(press), std::move(show)});
    Drive(button, list.back());
  }
  /// The owner leaves; if it drove the button, the first remaining owner
  /// takes over, and without one the button hides.
  void Withdraw(const std::string& button, const engine::Component& owner) {
    auto it = owners_.find(button);
    if (it == owners_.end()) return;
    auto& list = it->second;
    const bool drove = !list.empty() && list.back().who.Get() == &owner;
    std::erase_if(list, [&](const Owner& o) { return o.who.Get() == &owner; });
    const bool pruned = Prune(list);
    if (drove || pruned) HandOver(button, list);
  }
  /// The owner that drives the button, or null.
  engine::Component* OwnerOf(const std::string& button) const {
    auto it = owners_.find(button);
    if (it == owners_.end()) return nullptr;
    for (auto o = it->second.rbegin(); o != it->second.rend(); ++o)
      if (Live(*o)) return o->who.Get();
    return nullptr;
  }
  /// The owners in reach, first entered first (live ones only).
  std::vector<engine::Component*> OwnersOf(const std::string& button) const {
    std::vector<engine::Component*> out;
    if (auto it = owners_.find(button); it != owners_.end())
      for (const auto& o : it->second)
        if (Live(o)) out.push_back(o.who.Get());
    return out;
  }
  /// The driver's answer to a press; false when the button has no live owner.
  bool Press(const std::string& button) {
    auto it = owners_.find(button);
    if (it == owners_.end()) return false;
    if (Prune(it->second)) HandOver(button, it->second);
    if (it->second.empty()) return false;
    auto press = it->second.back().press;  // the answer may offer or withdraw owners
    if (press) press();
    return true;
  }

  /// Owners that went without leaving drop out once a frame.
  void AfterFrame(double) override {
    for (auto& [button, list] : owners_)
      if (Prune(list)) HandOver(button, list);
  }

 private:
  struct Owner {
    engine::Handle<engine::Component> who;
    std::function<void()> press;
    std::function<void()> show;
  };
  static bool Live(const Owner& o) {
    engine::Component* who = o.who.Get();
    return who && !who->Destroyed() && who->IsActiveAndEnabled();
  }
  /// Drops the owners that are no longer live; true when the driver was one of them.
  static bool Prune(std::vector<Owner>& list) {
    const bool driverDead = !list.empty() && !Live(list.back());
    std::erase_if(list, [](const Owner& o) { return !Live(o); });
    return driverDead;
  }
  void Drive(const std::string& button, const Owner& owner) {
    if (owner.show) owner.show();
    screens::SetBool(world_, screens::kMainUIContext, button, true);
  }
  /// The first remaining owner drives, or the button hides.
  void HandOver(const std::string& button, std::vector<Owner>& list) {
    if (list.empty()) {
      screens::SetBool(world_, screens::kMainUIContext, button, false);
      return;
    }
    std::rotate(list.begin(), list.begin() + 1, list.end());
    Owner next = list.back();  // show may change the list
    Drive(button, next);
  }

  engine::World& world_;
  std::map<std::string, std::vector<Owner>> owners_;
};

}  // namespace core
