#pragma once
// A quest-giving character. The hero entering its zone is offered the
// giver's first quest not yet handed in (the HUD's get-quest button), or,
// when this giver is the current quest's talk target, the target's cut
// scene, or, when the current quest is done and this is its giver, the
// reward button. The reward tap (GetQuestRewardCommand reaches every giver;
// only the current quest's giver answers) plays the reward cut scene, lays
// out the experience and coin pickups and hands the quest in.
//
// A reward is laid out once per completion: a second tap before the hand-in
// lands, or another giver of the same id (a captain made again), pays
// nothing more.

#include <functional>
#include <string>
#include <vector>

#include "core/bus/handler.h"
#include "core/zones/player_trigger_controller.h"
#include "engine/handle.h"
#include "engine/observable.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "screens/hud_messages.h"
#include "screens/windows/cut_scene_context.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace progression {

class QuestNpc final : public core::PlayerTriggerController, public core::Handles<screens::GetQuestRewardCommand> {
 public:
  /// What the giver last showed on the HUD (_state).
  static constexpr int kNothing = 0, kOffered = 1, kReward = 3;
  static constexpr float kRewardSceneSeconds = 4.5f;
  static constexpr float kFirstRewardWait = 2, kRewardGap = 1;

  std::string Id;
  /// 0: where the experience pickup is laid, 1: the coin pickup.
  std::vector<engine::Handle<engine::GameObject>> _rewardPositions;
  engine::Handle<engine::Camera> _cutSceneCam;
  engine::Handle<engine::GameObject> _playerCutscenePos;
  std::string _nextQuestId;  ///< Unused.

  static void Fields(engine::FieldList<QuestNpc>& f);

  void OnFirstFrame() override;
  void OnDestroyed() override;

  /// The giver's zone: an offer, the talk target's scene or the reward button.
  void OnPlayerEntered() override;
  void OnPlayerExited() override;
  /// The player's current quest id changed: none left while the hero stands here offers the next.
  void OnPlayerQuestChanged(const std::string& id);
  /// The talk target's cut scene of the current quest.
  void TalkTo();
  void Handle(const screens::GetQuestRewardCommand& command) override;

  bool PlayerNearby() const { return _isPlayerNearby; }
  int State() const { return _state; }

 private:
  /// The cut scene's camera on, the main one off (or back), the hero put facing this character.
  void CutSceneBegins();
  void CutSceneEnds();
  /// The cut scene's fade actions: atShow (may be empty), then this giver's begin and end while it lives.
  void SetSceneActions(screens::CutSceneDto& dto, std::function<void()> atShow);

  bool _isPlayerNearby = false;
  int _state = kNothing;
  engine::Handle<engine::GameObject> _mainCam;
  engine::Subscription questChanged_;
  bool onBus_ = false;
};

/// The quests whose reward was laid out this run, until they are started again.
class QuestRewardLedger final : public engine::WorldSystem {
 public:
  explicit QuestRewardLedger(engine::World& world);
  /// False when this quest's reward is already under way.
  bool TakeReward(const std::string& questId);

 private:
  std::vector<std::string> laid_;
  engine::Subscription started_;
};

}  // namespace progression
