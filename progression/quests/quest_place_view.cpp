/*
 * Plays a cut scene when the hero enters the zone, provided the current quest is an active Visit
 * quest for this place. OnPlayerEntered does these checks, disables input and fills a scene
 * description with two fade callbacks. The first tells the player state of the visit, hides the
 * main UI and calls SceneBegins; the second shows the UI, calls SceneEnds and enables input. Input
 * comes back only through the second callback.
 */
#include "progression/quests/quest_place_view.h"

#include "core/bus/message_bus.h"
#include "core/controllers/view_controllers.h"
#include "core/state/player_commands.h"
#include "core/state/player_state_controller.h"
#include "core/util/player_marker.h"
#include "engine/presentation/camera.h"
#include "engine/world.h"
#include "progression/quests/quest_utils.h"
#include "screens/hud_messages.h"
#include "screens/windows/cut_scene_context.h"

namespace progression {

CASTLE_COMPONENT(QuestPlaceView);

namespace {
void SetCamera(engine::Camera* camera, bool on) {
  if (camera && !camera->Destroyed()) camera->SetEnabled(on);
}
engine::Camera* CameraOn(engine::GameObject* o) { return o ? o->GetComponent<engine::Camera>() : nullptr; }
}  // namespace

void QuestPlaceView::Fields(engine::FieldList<QuestPlaceView>& f) {
  f("Id", &QuestPlaceView::Id)("_camera", &QuestPlaceView::_camera)("_playerCutscenePos", &QuestPlaceView::_playerCutscenePos);
}

void QuestPlaceView::OnFirstFrame() {
  SetCamera(_camera.Get(), false);
  _mainCam = engine::Handle<engine::GameObject>(core::CameraController::Of(world()).MainCamera());
}

void QuestPlaceView::OnPlayerEntered() {
  auto& w = world();
  auto& state = core::PlayerStateController::I(w);
  if (!state.HasActiveQuest()) return;
  const core::QuestData* quest = QuestUtils::CurrentQuestOrNull(w);
  if (!quest || quest->QuestType != core::QuestSubType::Visit || quest->PlaceId != Id ||
      state.State().Quests().QuestState() != core::QuestState::Active)
    return;
  core::InputController::Of(w).DisableInput();
  screens::CutSceneDto dto;
  dto.DialogText = quest->TargetReachedMessage;
  dto.OnOk = [] {};
  // The callbacks can run after this place is gone, so they hold a handle and a copy of the id
  // instead of this. The visit, the UI and the input are then still handled; only the camera steps
  // are skipped.
  engine::Handle<QuestPlaceView> self(this);
  const std::string id = Id;
  dto.OnShowFaded = [&w, self, id] {
    core::MessageBus::Of(w).DispatchCommand(core::VisitQuestPlaceCommand(id));
    core::MessageBus::Of(w).DispatchCommand(screens::EnableMainUiCommand(false));
    if (auto* place = self.Get(); place && !place->Destroyed()) place->SceneBegins();
  };
  dto.OnHideFaded = [&w, self] {
    core::MessageBus::Of(w).DispatchCommand(screens::EnableMainUiCommand(true));
    if (auto* place = self.Get(); place && !place->Destroyed()) place->SceneEnds();
    core::InputController::Of(w).EnableInput();
  };
  if (auto* scene = screens::CutSceneContext::I(w)) {
    scene->Open(std::move(dto));
  } else {
    // With no scene context both fades run at once, in their usual order, so the visit still
    // counts and input returns.
    dto.OnShowFaded();
    dto.OnHideFaded();
  }
}

void QuestPlaceView::SceneBegins() {
  SetCamera(_camera.Get(), true);
  SetCamera(CameraOn(_mainCam.Get()), false);
  auto* marker = core::PlayerMarker::I(world());
  auto* spot = _playerCutscenePos.Get();
  if (!marker || marker->Destroyed() || !spot) return;
  auto& t = marker->gameObject().transform;
  t.SetPosition(spot->transform.Position());
  // The hero turns towards the place on the level only: a place at (3, 2, 4) seen from a spot at
  // the origin gives (3, 0, 4), normalised to (0.6, 0, 0.8). A spot straight above or below gives
  // a length near zero, which can't be normalised, so the rotation is kept.
  engine::Vec3 look = transform().Position() - spot->transform.Position();
  look.y = 0;
  if (glm::length(look) > 1e-4f) t.SetRotation(engine::LookRotation(glm::normalize(look)));
}

void QuestPlaceView::SceneEnds() {
  SetCamera(CameraOn(_mainCam.Get()), true);
  SetCamera(_camera.Get(), false);
}

}  // namespace progression
