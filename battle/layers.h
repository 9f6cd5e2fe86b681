#pragma once
// The game's physics layers, by the names of the "Layers" configuration
// asset (a test checks that the two agree). Which layer an object is on says
// what it is to the battle: the hero, a unit, the wall walk, a dragon.

#include <array>
#include <string_view>

#include "engine/physics/layers.h"

namespace battle {

inline constexpr int kDefaultLayer = 0;
inline constexpr int kTransparentFXLayer = 1;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kWaterLayer = 4;
inline constexpr int kUILayer = 5;
inline constexpr int kGroundLayer = 8;
/// The volumes of ladders the hero can climb.
inline constexpr int kLadderLayer = 9;
inline constexpr int kBuildingsLayer = 15;
inline constexpr int kWallsLayer = 16;
/// Also what the enemy ballista's bolt treats as a building.
inline constexpr int kTerrainLayer = 17;
inline constexpr int kBeansLayer = 20;
inline constexpr int kHeroLayer = 25;
/// Defending units (and the enemy bolt's human targets).
inline constexpr int kUnitsLayer = 27;
inline constexpr int kEnemiesLayer = 28;
inline constexpr int kSmallDetailsLayer = 30;
inline constexpr int kDragonLayer = 31;

struct NamedLayer {
  std::string_view name;
  int number;
};

/// Every layer with its configuration name.
inline constexpr std::array<NamedLayer, 16> kLayers{{
    {"Default", kDefaultLayer},
    {"TransparentFX", kTransparentFXLayer},
    {"Ignore Raycast", kIgnoreRaycastLayer},
    {"Water", kWaterLayer},
    {"UI", kUILayer},
    {"Ground", kGroundLayer},
    {"Ladder", kLadderLayer},
    {"Buildings", kBuildingsLayer},
    {"Walls", kWallsLayer},
    {"Terrain", kTerrainLayer},
    {"Beans", kBeansLayer},
    {"Hero", kHeroLayer},
    {"Units", kUnitsLayer},
    {"Enemies", kEnemiesLayer},
    {"SmallDetails", kSmallDetailsLayer},
    {"Dragon", kDragonLayer},
}};

// The engine's own defaults name the same numbers.
static_assert(engine::kDefaultLayer == kDefaultLayer && engine::kGroundLayer == kGroundLayer &&
              engine::kWallsLayer == kWallsLayer);

}  // namespace battle
