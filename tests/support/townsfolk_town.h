#pragma once
// The default town started as a returning player's game starts (the town
// loaded, then the start screen's play), with its seven townsfolk found by
// name, for scenario tests of their day.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "core/flow/mode_changer.h"
#include "core/saves/saves_manager.h"
#include "engine/math.h"
#include "town/npcs/npcs_manager.h"
#include "town/npcs/walkers.h"
#include "war_fixtures.h"

namespace towntest {

using town::TownWalker;
using Order = TownWalker::OrderState;

/// The townsfolk in the order the town lists them (their come-out order).
inline constexpr std::array<const char*, 7> kFolk = {"Blacksmith", "Doctor", "FarmBoy", "Farmer",
                                                     "King", "StableGirl", "Trader"};

class TownsfolkTown : public wartest::WarWorld {
 protected:
  void SetUp() override {
    LoadTown(prepare);
    for (std::size_t i = 0; i < kFolk.size(); ++i) {
      engine::GameObject* o = world.Find(std::string("Townsfolk/") + kFolk[i]);
      ASSERT_NE(o, nullptr) << kFolk[i];
      walkers[i] = o->GetComponent<town::NPC>()->Walker();
      ASSERT_NE(walkers[i], nullptr) << kFolk[i];
    }
    manager = town::NPCsManager::I(world);
    ASSERT_NE(manager, nullptr);
    core::SavesManager::I(world)->LoadGame(0);
    world.Step();
  }

  void Mode(int mode) { core::ModeChanger::I(world)->SetMode(mode); }
  TownWalker* Walker(const char* name) {
    for (std::size_t i = 0; i < kFolk.size(); ++i)
      if (std::string(kFolk[i]) == name) return walkers[i];
    return nullptr;
  }
  template <class T> T* As(const char* name) { return dynamic_cast<T*>(Walker(name)); }
  static bool Shown(const TownWalker* w) { return w->gameObject().ActiveInHierarchy(); }
  engine::Vec3 Marker(const std::string& name) { return world.Find("Townsfolk/Places/" + name)->transform.Position(); }
  /// Flat distance from a walker to a marker of the town.
  float From(const TownWalker* w, const std::string& marker) {
    return engine::FlatDistance(w->transform().Position(), Marker(marker));
  }
  /// A peace after preparation: the townsfolk's come-out begins now.
  void BeginPeace() {
    Mode(1);
    Mode(0);
  }

  /// Runs once the town is made, before its first frame (set before SetUp).
  std::function<void(engine::World&)> prepare;
  std::array<TownWalker*, 7> walkers{};
  town::NPCsManager* manager = nullptr;
};

}  // namespace towntest
