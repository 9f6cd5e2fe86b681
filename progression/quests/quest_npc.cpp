/*
 * Runs a quest giver's side of a quest: offering it, holding the talk that fulfils it, and paying
 * for it. OnPlayerEntered decides by the quest state which of these applies and puts up the
 * matching button; the bus brings the reward tap back to Handle. Handle claims the payment in
 * QuestRewardLedger, opens a cut scene and starts RewardRoutine, which lays the pickups and then
 * sends CompleteQuestCommand. That empties the quest id, and OnPlayerQuestChanged can offer the
 * next quest to a hero still standing there. Talk and reward scenes share SetSceneActions, which
 * pairs the switch of cameras and HUD with the switch back.
 */
#include "progression/quests/quest_npc.h"

#include <algorithm>
#include <memory>

#include "core/bus/message_bus.h"
#include "core/config/game_data.h"
#include "core/controllers/view_controllers.h"
#include "core/state/player_commands.h"
#include "core/state/player_state_controller.h"
#include "core/util/player_marker.h"
#include "economy/pickups/reward_views.h"
#include "engine/presentation/camera.h"
#include "engine/routine.h"
#include "engine/world.h"
#include "progression/quests/quest_utils.h"
#include "screens/windows/cut_scene_context.h"

namespace progression {

CASTLE_COMPONENT(QuestNpc);

namespace {

void SetCamera(engine::Camera* camera, bool on) {
  if (camera && !camera->Destroyed()) camera->SetEnabled(on);
}

engine::Camera* CameraOn(engine::GameObject* o) { return o ? o->GetComponent<engine::Camera>() : nullptr; }

/// The hero put on the cut scene's spot, facing `towards` across the ground.
void PlaceHero(engine::World& w, engine::GameObject* spot, const engine::Vec3& towards) {
  // Only the direction across the ground is used, so the hero stays upright when the giver stands
  // higher or lower. If the two points share the same ground position, there is no direction and
  // the old rotation stays.
  auto* marker = core::PlayerMarker::I(w);
  if (!spot || !marker || marker->Destroyed()) return;
  const engine::Vec3 at = spot->transform.Position();
  engine::Vec3 look = towards - at;
  look.y = 0;
  auto& t = marker->gameObject().transform;
  t.SetPosition(at);
  if (glm::length(look) > 1e-4f) t.SetRotation(engine::LookRotation(glm::normalize(look)));
}

/// Opens the cut scene; without the window (a scene of its own) its actions run at once.
void PlayCutScene(engine::World& w, screens::CutSceneDto dto) {
  if (auto* scene = screens::CutSceneContext::I(w)) {
    scene->Open(std::move(dto));
    return;
  }
  // The show action has to run before the hide action: the second gives back the HUD, camera and
  // input that the first and the caller took away.
  if (dto.OnShowFaded) dto.OnShowFaded();
  if (dto.OnHideFaded) dto.OnHideFaded();
}

/// Castle's line when the hero takes a laid-out reward (once: the pickup pays once).
void TellWhenTaken(engine::World& w, core::PlayerTriggerController& pickup, std::string what) {
  // The flag is shared through a pointer, so copies of the callback still tell the news only once
  // between them.
  pickup.PlayerEnter.Add([&w, told = std::make_shared<bool>(false), what = std::move(what)] {
    if (*told) return;
    *told = true;
    w.System<QuestNews>().told.Invoke("quest reward taken: " + what);
  });
}

// Spot 0 is for experience and spot 1 for coins. A giver with fewer spots yields null, which
// LayReward reports.
engine::GameObject* RewardSpot(const std::vector<engine::Handle<engine::GameObject>>& spots, std::size_t i) {
  return i < spots.size() ? spots[i].Get() : nullptr;
}

/// A reward pickup made at its spot; null (and one error line) without a spot or a template.
template <class View>
View* LayReward(engine::World& w, engine::GameObject* spot, const engine::TemplateRef& pickupTemplate, const char* what) {
  if (!spot || !pickupTemplate) {
    w.GetLog().Error(std::string("Quest reward: no ") + what + " pickup or no place for it");
    return nullptr;
  }
  engine::GameObject* pickup = w.Instantiate(pickupTemplate.name, spot);
  if (!pickup) return nullptr;
  pickup->transform.SetLocalPosition(engine::Vec3(0));
  return pickup->GetComponent<View>();
}

/// Lays out the pickups and hands the quest in; runs on the world's
/// scheduler, so a giver that goes meanwhile does not cut it short.
engine::Routine RewardRoutine(engine::World& w, std::vector<engine::Handle<engine::GameObject>> spots, std::string questId) {
  // The spots and the quest id are taken by value, because the routine goes on over many frames
  // after Handle has returned and the giver may be gone by then.
  co_await engine::Wait(QuestNpc::kFirstRewardWait);
  const core::QuestData* quest = QuestUtils::CurrentQuestOrNull(w);
  if (!quest || quest->Id != questId) co_return;  // cancelled meanwhile: nothing is paid
  const auto& rewards = core::GameData::Data(w).RewardTemplates;
  // Both amounts are copied before the next wait, so what is paid does not hang on the quest
  // record afterwards.
  const int xp = quest->XpCount, gold = quest->GoldCount;
  if (xp > 0) {
    if (auto* view = LayReward<economy::XpRewardView>(w, RewardSpot(spots, 0), rewards.XpTemplate, "experience")) {
      view->Xp = xp;
      TellWhenTaken(w, *view, std::to_string(xp) + " experience");
    }
    // The gap is waited even if no pickup could be laid. A quest with both rewards waits two gaps
    // before it is completed, one with a single reward waits one, and one with none completes
    // right after the first wait.
    co_await engine::Wait(QuestNpc::kRewardGap);
  }
  if (gold > 0) {
    if (auto* view = LayReward<economy::CoinRewardView>(w, RewardSpot(spots, 1), rewards.CoinTemplate, "coin")) {
      view->Coins = gold;
      TellWhenTaken(w, *view, std::to_string(gold) + " coins");
    }
    co_await engine::Wait(QuestNpc::kRewardGap);
  }
  // Sent last, because completing the quest ends it as the current one, and the check above needs
  // it to be current still.
  core::MessageBus::Of(w).DispatchCommand(core::CompleteQuestCommand());
}

}  // namespace

void QuestNpc::Fields(engine::FieldList<QuestNpc>& f) {
  f("Id", &QuestNpc::Id)("_rewardPositions", &QuestNpc::_rewardPositions)("_cutSceneCam", &QuestNpc::_cutSceneCam)(
      "_playerCutscenePos", &QuestNpc::_playerCutscenePos)("_nextQuestId", &QuestNpc::_nextQuestId);
}

void QuestNpc::OnFirstFrame() {
  auto& w = world();
  SetCamera(_cutSceneCam.Get(), false);
  // Held as the object and not the camera, and looked up through CameraOn at each use, so a main
  // camera that has gone is simply skipped.
  _mainCam = engine::Handle<engine::GameObject>(core::CameraController::Of(w).MainCamera());
  questChanged_ = core::PlayerStateController::I(w).State().Quests().OnQuestIdChanged.Subscribe(
      [this](const std::string& id) { OnPlayerQuestChanged(id); });
  core::MessageBus::Of(w).RegisterHandler(*this);
  onBus_ = true;
  // The ledger clears an id when that quest starts again, so it has to be listening before the
  // first reward is claimed.
  w.System<QuestRewardLedger>();
}

void QuestNpc::OnDestroyed() {
  questChanged_ = {};
  // A giver destroyed before its first frame never registered, and onBus_ keeps it from
  // unregistering. The bus is looked up with a null check, since it may not be there any more.
  if (onBus_)
    if (auto* bus = world().FindSystem<core::MessageBus>()) bus->UnregisterHandler(*this);
  onBus_ = false;
}

void QuestNpc::OnPlayerEntered() {
  auto& w = world();
  auto& state = core::PlayerStateController::I(w);
  _isPlayerNearby = true;
  // Forgets the button of the previous visit; OnPlayerExited takes down only what this visit put
  // up.
  _state = kNothing;
  auto& quests = state.State().Quests();
  if (state.HasActiveQuest()) {
    const core::QuestData* quest = QuestUtils::CurrentQuestOrNull(w);
    if (quest && quests.QuestState() == core::QuestState::Active && quest->QuestType == core::QuestSubType::TalkTo &&
        quest->PersonId == Id)
      TalkTo();
    // Read again: the talk above marks the quest done only when the bus delivers.
    if (quests.QuestState() == core::QuestState::Completed && quests.NpcId() == Id) {
      _state = kReward;
      core::MessageBus::Of(w).DispatchCommand(screens::ShowGetQuestRewardBtnCommand(true));
    }
    // A hero with a quest under way is never offered another, whichever giver the quest came from.
    return;
  }
  const auto open = QuestUtils::OpenQuestIds(w, Id);
  if (open.empty()) return;
  _state = kOffered;
  core::MessageBus::Of(w).DispatchCommand(screens::ShowGetQuestBtnCommand(open.front()));
  if (const core::QuestData* quest = core::GameData::Data(w).FindQuest(open.front()))
    w.System<QuestNews>().told.Invoke("quest offered by " + Id + ": " + quest->Title);
}

void QuestNpc::OnPlayerExited() {
  _isPlayerNearby = false;
  auto& bus = core::MessageBus::Of(world());
  if (_state == kOffered) bus.DispatchCommand(screens::ShowGetQuestBtnCommand(std::string()));
  if (_state == kReward) bus.DispatchCommand(screens::ShowGetQuestRewardBtnCommand(false));
}

// The enter event does not come again for a hero who stayed in the zone, so the end of a quest is
// treated as a fresh arrival.
void QuestNpc::OnPlayerQuestChanged(const std::string& id) {
  if (id.empty() && _isPlayerNearby && ZoneOpen()) OnPlayerEntered();
}

void QuestNpc::CutSceneBegins() {
  auto& w = world();
  core::MessageBus::Of(w).DispatchCommand(screens::EnableMainUiCommand(false));
  // The new camera goes on before the old one goes off, here and in CutSceneEnds, so there is no
  // moment with neither enabled.
  SetCamera(_cutSceneCam.Get(), true);
  SetCamera(CameraOn(_mainCam.Get()), false);
  PlaceHero(w, _playerCutscenePos.Get(), transform().Position());
}

void QuestNpc::CutSceneEnds() {
  auto& w = world();
  core::MessageBus::Of(w).DispatchCommand(screens::EnableMainUiCommand(true));
  SetCamera(CameraOn(_mainCam.Get()), true);
  SetCamera(_cutSceneCam.Get(), false);
  // Gives back the input that TalkTo or Handle took before opening the scene.
  core::InputController::Of(w).EnableInput();
}

void QuestNpc::TalkTo() {
  auto& w = world();
  const core::QuestData& quest = QuestUtils::CurrentQuest(w);
  core::InputController::Of(w).DisableInput();
  screens::CutSceneDto dto;
  dto.DialogText = quest.TargetReachedMessage;
  dto.OnOk = [] {};
  // The id is copied into the action, so the talk is still reported if the giver is gone when the
  // scene shows.
  const std::string id = Id;
  SetSceneActions(dto, [&w, id] { core::MessageBus::Of(w).DispatchCommand(core::TalkToNpcCommand(id)); });
  PlayCutScene(w, std::move(dto));
}

void QuestNpc::SetSceneActions(screens::CutSceneDto& dto, std::function<void()> atShow) {
  auto& w = world();
  // The scene's actions reach this giver only while it lives; without it the HUD and input still come back.
  engine::Handle<QuestNpc> self(this);
  dto.OnShowFaded = [&w, self, atShow = std::move(atShow)] {
    // Runs before the giver is looked up, so the caller's action does not depend on the giver
    // still being alive.
    if (atShow) atShow();
    if (auto* giver = self.Get(); giver && !giver->Destroyed()) giver->CutSceneBegins();
    else core::MessageBus::Of(w).DispatchCommand(screens::EnableMainUiCommand(false));
  };
  dto.OnHideFaded = [&w, self] {
    if (auto* giver = self.Get(); giver && !giver->Destroyed()) giver->CutSceneEnds();
    else {
      core::MessageBus::Of(w).DispatchCommand(screens::EnableMainUiCommand(true));
      core::InputController::Of(w).EnableInput();
    }
  };
}

void QuestNpc::Handle(const screens::GetQuestRewardCommand&) {
  auto& w = world();
  auto& quests = core::PlayerStateController::I(w).State().Quests();
  // The command names no giver, so every registered one may hear it; only the one holding the
  // current quest goes on.
  if (quests.NpcId() != Id) return;
  // A tap on a button left over from a quest not yet done pays nothing.
  if (quests.QuestState() != core::QuestState::Completed) return;
  const core::QuestData& quest = QuestUtils::CurrentQuest(w);
  // Claimed after the other checks, because a successful claim is recorded. A second tap, made
  // while RewardRoutine is still waiting and the quest still counts as completed, gets false here
  // and lays nothing more.
  if (!w.System<QuestRewardLedger>().TakeReward(quest.Id)) return;
  // The button has done its work: it goes now rather than when the hero leaves.
  if (_state == kReward) core::MessageBus::Of(w).DispatchCommand(screens::ShowGetQuestRewardBtnCommand(false));
  _state = kNothing;
  core::InputController::Of(w).DisableInput();
  screens::CutSceneDto dto;
  dto.DialogText = quest.QuestCompletedMessage;
  dto.Duration = kRewardSceneSeconds;
  // No extra action at show: the quest is completed by RewardRoutine and not by the scene.
  SetSceneActions(dto, {});
  PlayCutScene(w, std::move(dto));
  w.Routines().Start(nullptr, RewardRoutine(w, _rewardPositions, quest.Id), "QuestReward");
}

QuestRewardLedger::QuestRewardLedger(engine::World& world) {
  // A quest started again (after a cancel) may be paid again when done again.
  started_ = core::PlayerStateController::I(world).State().Quests().OnQuestIdChanged.Subscribe(
      [this](const std::string& id) { std::erase(laid_, id); });
}

// Tests and records in one call: the first claim for an id returns true, and later ones return
// false until the quest id changes to that id again.
bool QuestRewardLedger::TakeReward(const std::string& questId) {
  if (std::find(laid_.begin(), laid_.end(), questId) != laid_.end()) return false;
  laid_.push_back(questId);
  return true;
}

}  // namespace progression
