#pragma once
// A top-down picture of the world, written as PNG: the ground and every
// collider coloured by layer (lighter when higher), triggers as outlines,
// the navigation mesh as a blue tint, agents as red dots (or a colour of
// their own that the caller gives, the townsfolk's) with their walked
// trails (orange) and the path still ahead (yellow), movers in magenta and
// rigid bodies in white, and any marks the game lays on the ground. North (+z, towards the castle) is up.
// It is how a person checks a headless run at a glance.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class World;
class NavAgent;

/// A small mark on the ground that the game asks for (a footprint of its
/// path guide): a dash along its heading, under the agents and movers.
struct SnapshotMark {
  float x = 0, z = 0;      ///< Where it lies. Metres.
  float yawDegrees = 0;    ///< Its heading: 0 along +z, 90 along +x.
  float length = 0.3f;     ///< Metres; at least 3 pixels are drawn.
  std::array<std::uint8_t, 3> colour{0, 0, 0};
};

struct SnapshotOptions {
  float metresPerPixel = 0.1f;  ///< Picture scale. [Limit: > 0]
  int maxPixels = 2048;         ///< Longest side; the scale grows to fit. [Limit: >= 16]
  float margin = 2;             ///< Metres around the scene's bounds. [Limit: >= 0]
  bool navMesh = true;          ///< Tint the walkable mesh.
  /// An agent's own colour (0-255 RGB) where it has one; the others keep the red dot.
  std::function<std::optional<std::array<std::uint8_t, 3>>(const NavAgent&)> agentColour;
  /// The game's own marks on the ground, if any.
  std::function<std::vector<SnapshotMark>()> marks;
};

/// An RGB picture, row 0 at the top.
struct SnapshotImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  ///< width * height * 3 bytes.
  float minX = 0, maxZ = 0;       ///< World x of column 0 and z of row 0. Metres.
  float metresPerPixel = 1;
  /// Pixel column and row of a world point.
  void PixelOf(float x, float z, int& col, int& row) const {
    col = int((x - minX) / metresPerPixel);
    row = int((maxZ - z) / metresPerPixel);
  }
  const std::uint8_t* At(int col, int row) const { return &rgb[(std::size_t(row) * std::size_t(width) + std::size_t(col)) * 3]; }
};

/// Draws the world's current state.
SnapshotImage RenderSnapshot(World& world, const SnapshotOptions& options = {});
/// Writes a picture as PNG; false (and an error line in the world's log) on failure.
bool WritePng(World& world, const SnapshotImage& image, const std::string& path);
/// Renders and writes in one go.
bool WriteSnapshot(World& world, const std::string& path, const SnapshotOptions& options = {});

}  // namespace engine
