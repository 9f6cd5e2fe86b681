/*
 * Finds cameras by scanning the world's Camera components, and answers how far a layer is drawn.
 * Each enable takes the next number from a counter kept per world, which DrawsAfter uses to order
 * cameras of equal depth. The lookups pass over cameras that are not rendering and keep the scan's
 * order, not the draw order.
 */
#include "engine/presentation/camera.h"

namespace engine {

CASTLE_COMPONENT(Camera);

float Camera::LayerCullDistance(int layer) const {
  if (layer < 0 || layer >= kLayers) return 0;
  const std::size_t i = std::size_t(layer);
  // A missing, zero or negative entry falls back to farClip.
  if (i < layerCullDistances.size() && layerCullDistances[i] > 0) return layerCullDistances[i];
  return farClip;
}

Camera* Camera::Main(const World& world) {
  for (Camera* c : world.FindObjectsOfType<Camera>())
    if (c->Rendering() && !c->IsPreview() && c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::RenderingInto(const World& world, const std::string& picture) {
  std::vector<Camera*> out;
  for (Camera* c : world.FindObjectsOfType<Camera>())
    if (c->Rendering() && c->targetPicture == picture) out.push_back(c);
  return out;
}

namespace {
/// The world's count of cameras that started rendering.
struct CameraEnables final : WorldSystem {
  explicit CameraEnables(World&) {}
  std::uint64_t count = 0;
};
}  // namespace

// Numbers start at 1, so 0 means never enabled.
void Camera::OnEnabled() { enabledOrder_ = ++world().System<CameraEnables>().count; }

void Camera::OnCreated() {
  if (layerCullDistances.size() > std::size_t(kLayers)) {
    world().GetLog().Warning("Camera on " + gameObject().Name() + ": more than 32 layer cull distances; the rest are ignored");
    layerCullDistances.resize(kLayers);
  }
}

}  // namespace engine
