#pragma once
// Layer masks: one bit per object layer (0..31). Layer names live in the
// "Layers" configuration asset; the numbers below are the ones the engine's
// own defaults refer to.

#include <cstdint>

namespace engine {

using LayerMask = std::uint32_t;

inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr int kDefaultLayer = 0;
inline constexpr int kGroundLayer = 8;
inline constexpr int kWallsLayer = 16;

/// The mask of a single layer; empty for a number outside 0..31.
constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < 32 ? LayerMask(1) << layer : 0; }
constexpr bool InMask(LayerMask mask, int layer) { return (LayerBit(layer) & mask) != 0; }

}  // namespace engine
