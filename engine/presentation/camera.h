#pragma once
// Camera stand-in: what a front end needs to draw a view. A camera with a
// target picture is a preview camera: it would render into that picture (a
// window shows it) instead of the screen.
//
// Template data: {"type": "Camera", "fieldOfView": 60, "near": 0.3, "far": 1000,
//                 "cullingMask": -1, "depth": 0, "targetPicture": "",
//                 "layerCullDistances": [0, 0, ...]}

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {

class Camera : public Component {
 public:
  static constexpr int kLayers = 32;
  float fieldOfView = 60;          ///< Vertical, degrees. [Limit: 1..179]
  float nearClip = 0.3f;           ///< Metres. [Limit: > 0]
  float farClip = 1000;            ///< Metres. [Limit: > nearClip]
  int cullingMask = -1;            ///< Bit per layer drawn.
  /// Draw order; higher draws later, and of two at one depth the one
  /// enabled later draws later (a cut scene's camera turned on over the game's shows).
  float depth = 0;
  std::string targetPicture;       ///< Render target name; empty: the screen.
  /// Per-layer draw distance in metres; 0 uses `farClip`. At most 32 entries.
  std::vector<float> layerCullDistances;

  static void Fields(FieldList<Camera>& f) {
    f("fieldOfView", &Camera::fieldOfView)("near", &Camera::nearClip)("far", &Camera::farClip)("cullingMask", &Camera::cullingMask)(
        "depth", &Camera::depth)("targetPicture", &Camera::targetPicture)("layerCullDistances", &Camera::layerCullDistances);
  }

  bool IsPreview() const { return !targetPicture.empty(); }
  /// Enabled on an active object.
  bool Rendering() const { return IsActiveAndEnabled(); }
  void SetLayerCullDistances(const std::array<float, kLayers>& d) { layerCullDistances.assign(d.begin(), d.end()); }
  /// The draw distance of a layer (0..31).
  float LayerCullDistance(int layer) const;
  bool DrawsLayer(int layer) const { return layer >= 0 && layer < kLayers && (cullingMask >> layer & 1); }
  /// An object of that layer at that distance would be drawn.
  bool WouldDraw(int layer, float distance) const { return DrawsLayer(layer) && distance <= LayerCullDistance(layer); }

  /// The first rendering camera to the screen on an object tagged "MainCamera", or null.
  static Camera* Main(const World& world);
  /// Rendering cameras whose target is that picture.
  static std::vector<Camera*> RenderingInto(const World& world, const std::string& picture);

  /// Rises each time a camera of this world starts rendering; ties of depth are broken by it.
  std::uint64_t EnabledOrder() const { return enabledOrder_; }
  /// Draws after (over) the other: a higher depth, or the same depth enabled later.
  bool DrawsAfter(const Camera& other) const {
    return depth != other.depth ? depth > other.depth : enabledOrder_ > other.enabledOrder_;
  }

  void OnCreated() override;
  void OnEnabled() override;

 private:
  std::uint64_t enabledOrder_ = 0;
};

}  // namespace engine
