#pragma once
// The default town with the wall and the defence-line posts laid out, for
// the archers', captain's and princess's scenario tests.

#include <functional>
#include <string>

#include "battle/battle_zones.h"
#include "core/flow/mode_changer.h"
#include "defence/posts/castle_defence_line_manager.h"
#include "defence/posts/wall_manager.h"
#include "war_fixtures.h"

namespace defencetest {

class DefenceTown : public wartest::WarWorld {
 protected:
  void SetUp() override {
    LoadTown();
    if (!defence::WallManager::I(world))
      Post<defence::WallManager>("Posts/Wall", [](defence::WallManager& m) {
        m._archersPosQuantity = 4;
        m._soldiersPosQuantity = 4;
        m._distanceBetweenPos = 6;
      });
    if (!defence::CastleDefenceLineManager::I(world))
      Post<defence::CastleDefenceLineManager>("Posts/DefenceLine", [](defence::CastleDefenceLineManager& m) {
        m._soldiersPosQuantity = 4;
        m._archersPosQuantity = 4;
        m._distanceBetweenPos = 2;
        m._distanceBetweenLines = 2;
        m._linesSoldiers = 1;
        m._linesArchers = 1;
      });
    wall = defence::WallManager::I(world);
    line = defence::CastleDefenceLineManager::I(world);
    before = world.Instance<battle::BeforeWallArchersArea>();
    inside = world.Instance<battle::InsideCasleEnemiesArea>();
    switcher = core::ModeChanger::I(world);
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(inside, nullptr);
  }

  /// A post manager on a new object at a marker's pose, set up before it lays out its places.
  template <class M>
  M* Post(const std::string& marker, const std::function<void(M&)>& setup) {
    engine::GameObject* at = world.Find(marker);
    engine::GameObject* o = world.CreateObject(std::string(marker) + "Post");
    o->SetActive(false);
    if (at) o->transform.SetPositionAndRotation(at->transform.Position(), at->transform.Rotation());
    M* m = o->AddComponent<M>();
    setup(*m);
    o->SetActive(true);
    return m;
  }

  defence::WallManager* wall = nullptr;
  defence::CastleDefenceLineManager* line = nullptr;
  battle::BeforeWallArchersArea* before = nullptr;
  battle::InsideCasleEnemiesArea* inside = nullptr;
  core::ModeChanger* switcher = nullptr;
};

}  // namespace defencetest
