#pragma once
// The arrow over an upgradable place: shown, with its zone open, only in
// peace; it lights up while the hero stands in the zone. It follows the day
// cycle's mode, polled once a frame, from its creation on.

#include <string>

#include "core/state/game_enums.h"
#include "core/zones/player_trigger_controller.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace core {

class UpgradeArrowController final : public PlayerTriggerController {
 public:
  std::string _default;                   ///< Material while the hero is away.
  std::string _active;                    ///< Material while the hero is in the zone.
  engine::Handle<engine::GameObject> _arrow;  ///< The arrow's renderer object.

  static void Fields(engine::FieldList<UpgradeArrowController>& f) {
    f("_default", &UpgradeArrowController::_default)("_active", &UpgradeArrowController::_active)(
        "_arrow", &UpgradeArrowController::_arrow);
  }

  void OnCreated() override;
  void OnFirstFrame() override;

  /// The arrow shows mat (bound in the scene).
  void SetMat(const std::string& mat);
  /// The sound hub's upgrade-arrow sound (bound in the scene).
  void PlayInteractSound();
  /// The material the arrow shows now.
  const std::string& CurrentMaterial() const { return current_; }

 protected:
  void OnPlayerEntered() override { SetMat(_active); }
  void OnPlayerExited() override { SetMat(_default); }

 private:
  void FollowMode();
  void ApplyMode(GameMode mode);

  std::string current_;
  engine::Subscription mode_;
  bool following_ = false;
};

}  // namespace core
