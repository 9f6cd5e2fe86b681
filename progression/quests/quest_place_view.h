#pragma once
// A place that Visit quests lead to: the hero entering its zone while the
// current quest is to visit this place, and not yet done, plays the place's
// cut scene, midway through whose fade-in the visit is told to the player
// state. Leaving the zone does nothing.

#include <string>

#include "core/zones/player_trigger_controller.h"
#include "engine/handle.h"
#include "engine/reflect.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace progression {

class QuestPlaceView final : public core::PlayerTriggerController {
 public:
  std::string Id;
  engine::Handle<engine::Camera> _camera;
  engine::Handle<engine::GameObject> _playerCutscenePos;

  static void Fields(engine::FieldList<QuestPlaceView>& f);

  void OnFirstFrame() override;
  void OnPlayerEntered() override;

 private:
  void SceneBegins();
  void SceneEnds();
  engine::Handle<engine::GameObject> _mainCam;
};

}  // namespace progression
