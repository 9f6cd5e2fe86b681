#include "core/zones/upgrade_arrow_controller.h"

#include "core/partners.h"
#include "engine/presentation/render.h"
#include "engine/world.h"

namespace core {

CASTLE_COMPONENT(UpgradeArrowController);

void UpgradeArrowController::OnCreated() {
  SetMat(_default);
  FollowMode();
}

void UpgradeArrowController::OnFirstFrame() {
  // The day cycle may come up after the arrows of the first scene.
  if (!following_) FollowMode();
}

void UpgradeArrowController::FollowMode() {
  auto* source = world().Instance<IGameModeSource>();
  if (!source) return;
  following_ = true;
  mode_ = source->GameModeValue().Subscribe([this](const GameMode& mode) { ApplyMode(mode); });
}

void UpgradeArrowController::ApplyMode(GameMode mode) {
  const bool peace = mode == GameMode::Peace;
  if (auto* arrow = _arrow.Get()) arrow->SetActive(peace);
  // A hero inside when the zone shuts gets no exit: the next peace starts unlit.
  if (!peace) SetMat(_default);
  SetZoneOpen(peace);
}

void UpgradeArrowController::SetMat(const std::string& mat) {
  current_ = mat;
  if (auto* arrow = _arrow.Get())
    if (auto* renderer = arrow->GetComponent<engine::Renderer>()) renderer->SetMaterial(mat);
}

void UpgradeArrowController::PlayInteractSound() {
  if (auto* sounds = world().Instance<ISoundHub>()) sounds->UpgradeArrow();
}

}  // namespace core
