#pragma once
// The older quest prototype: a giver with a list of delivery quests, the
// giver's panel, the player's quest panel, the delivery cut scene, a fade
// with letterbox borders, and the event hubs that join them. It runs only
// where a scene carries these components and calls their buttons (by
// method name); nothing else in the game raises its events, except that
// its player quest data leads the path guide to the quest's target.
// Several of its events are never raised by the prototype itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/observable.h"
#include "engine/presentation/methods.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/world.h"

namespace progression {
class PathHelperAgent;
}

namespace progression::older {

enum class QuestTypes : std::int32_t { Main = 0, Secondary = 1 };
enum class GoalTypes : std::int32_t { Deliver = 0, Collect = 1 };

/// Within this of a place counts as being there. Metres.
inline constexpr float kReachDistance = 3;

struct QuestGoal {
  GoalTypes GoalType = GoalTypes::Deliver;
  engine::Handle<engine::GameObject> TargetLocation, RewardLocation;
  int TargerGoalCount = 1;
  int CurrentGoalCount = 0;
  bool IsCompleted = false;
  static void Fields(engine::FieldList<QuestGoal>& f);

  /// Closer than 3 m to the target (false without one).
  bool ReachedDelivery(const engine::Transform& t) const;
  /// Closer than 3 m to the reward place, once the goal is completed.
  bool ReachedRewardPosition(const engine::Transform& t) const;
  void CollectedNewItem();
};

/// The three reward displays of a panel: each shown or hidden, with the text
/// of its `Text3D` (on it or its first child that has one).
struct RewardDisplays {
  engine::Handle<engine::GameObject> _itemDisplay, _goldDisplay, _experienceDisplay;
  static void Fields(engine::FieldList<RewardDisplays>& f);
};

struct QuestReward {
  bool ItemReward = false;
  engine::TemplateRef Item;
  std::string ItemName;
  bool GoldReward = false;
  engine::TemplateRef GoldBag;
  int GoldAmount = 0;
  bool ExperienceReward = false;
  engine::TemplateRef ExperienceBag;
  int ExperienceAmount = 0;
  /// What the last display of these rewards listed, to be made at the giver.
  std::vector<engine::TemplateRef> _rewardsList;
  static void Fields(engine::FieldList<QuestReward>& f);

  void DisplayRewards(const RewardDisplays& displays);
};

struct Quest {
  int QuestID = 0;
  QuestTypes QuestType = QuestTypes::Main;
  std::string Name, Description;
  std::string QuestImage;  ///< Sprite name.
  older::QuestGoal QuestGoal;
  older::QuestReward QuestReward;
  bool IsActive = false;
  static void Fields(engine::FieldList<Quest>& f);
};

using QuestPtr = std::shared_ptr<Quest>;

// --- Event hubs: one of each per world. A raise without listeners does nothing.

class QuestEvents final : public engine::WorldSystem {
 public:
  explicit QuestEvents(engine::World&) {}
  static QuestEvents& Of(engine::World& world) { return world.System<QuestEvents>(); }
  engine::Event<QuestPtr> ApplyNewQuest;
  engine::Event<> ClearCurrentQuest, ShowEntryQuestDisplay, CloseEntryQuestDisplay;
  engine::Event<engine::GameObject*> SetNewDestination;
  std::function<bool()> ReachedDelivery, ReachedReward;
  engine::Event<> ApplyQuestReward, EnableQuestHelper;
  void OnApplyNewQuest(QuestPtr q) { ApplyNewQuest.Invoke(std::move(q)); }
  void OnClearCurrentQuest() { ClearCurrentQuest.Invoke(); }
  void OnShowEntryQuestDisplay() { ShowEntryQuestDisplay.Invoke(); }
  void OnCloseEntryQuestDisplay() { CloseEntryQuestDisplay.Invoke(); }
  void OnSetNewDestination(engine::GameObject* at) { SetNewDestination.Invoke(at); }
  bool OnReachedDelivery() { return ReachedDelivery && ReachedDelivery(); }
  bool OnReachedReward() { return ReachedReward && ReachedReward(); }
  void OnApplyQuestReward() { ApplyQuestReward.Invoke(); }
  void OnEnableQuestHelper() { EnableQuestHelper.Invoke(); }
};

class CutSceneEvents final : public engine::WorldSystem {
 public:
  explicit CutSceneEvents(engine::World&) {}
  static CutSceneEvents& Of(engine::World& world) { return world.System<CutSceneEvents>(); }
  /// The camera object of the cut scene.
  engine::Event<engine::GameObject*> TriggerCutScene;
  engine::Event<> EnableDeliveryPanel;
  void OnTriggerCutScene(engine::GameObject* camera) { TriggerCutScene.Invoke(camera); }
  void OnEnableDeliveryPanel() { EnableDeliveryPanel.Invoke(); }
};

class UIEvents final : public engine::WorldSystem {
 public:
  explicit UIEvents(engine::World&) {}
  static UIEvents& Of(engine::World& world) { return world.System<UIEvents>(); }
  engine::Event<> OpenHUD, CloseHUD;
  void OnOpenHUD() { OpenHUD.Invoke(); }
  void OnCloseHUD() { CloseHUD.Invoke(); }
};

class GameEvents {};

// --- Components

class QuestGiverScreen;

/// Gives its quests one after the other and pays each one's rewards.
class QuestGiver final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _rewardCamera;
  engine::Handle<QuestGiverScreen> _questGiverScreen;
  engine::Handle<engine::GameObject> _playerRewardPosition;
  std::vector<engine::Handle<engine::GameObject>> _rewardSpawnPositions;
  float _spawnAfterTime = 1;  ///< Seconds. [Limit: >= 0]
  float _spawnDelay = 0.5f;   ///< Seconds before each reward. [Limit: >= 0]
  std::vector<Quest> _questList;
  static void Fields(engine::FieldList<QuestGiver>& f);

  void OnEnabled() override;
  void OnDisabled() override;
  void OnFirstFrame() override;

  int CurrentQuestIndex() const { return _currentQuestIndex; }
  /// The quest at the current index, or null once all are given.
  QuestPtr CurrentQuest() const;

 private:
  engine::Routine RewardRoutine();
  int _currentQuestIndex = 0;
  std::vector<QuestPtr> quests_;
  engine::Handle<engine::GameObject> _player;
  engine::Subscription rewardSub_;
  engine::RoutineHandle reward_;
};

/// The giver's panels: an entry panel with an enter and a finish button, and
/// the quest panel with its texts, picture, rewards and answers.
class QuestGiverScreen final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _entryPanel, _enterButton, _finishButton;
  engine::Handle<engine::GameObject> _questPanel, _nameText, _descriptionText, _questImage;
  engine::Handle<engine::GameObject> _declineButton, _acceptButton;
  RewardDisplays _rewards;
  static void Fields(engine::FieldList<QuestGiverScreen>& f);
  /// The buttons, by name: "EnterButton", "AcceptButton", "DeclineButton", "FinishButton".
  static void Methods(engine::MethodList<QuestGiverScreen>& m);

  void OnEnabled() override;
  void OnDisabled() override;

  void SetQuest(QuestPtr quest) { _currentQuest = std::move(quest); }
  const QuestPtr& CurrentQuest() const { return _currentQuest; }

  // Buttons.
  void EnterButton();
  void AcceptButton();
  void DeclineButton();
  void FinishButton();

 private:
  void ShowEntry();
  QuestPtr _currentQuest;
  engine::Subscription showSub_, closeSub_;
};

/// The player's quest panels and the delivery cut scene's panel.
class PlayerQuestDisplay final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _deliveryCamera, _deliveryPanel, _applyDeliveryButton;
  float _openPanelDelay = 1;  ///< Seconds. [Limit: >= 0]
  engine::Handle<engine::GameObject> _currentQuestPanel, _currentQuestName, _currentQuestDescription, _currentCloseButton;
  engine::Handle<engine::GameObject> _emptyQuestPanel, _emptyQuestText, _emptyCloseButton;
  engine::Handle<engine::GameObject> _currentQuestButton;
  RewardDisplays _rewards;
  static void Fields(engine::FieldList<PlayerQuestDisplay>& f);
  /// The buttons, by name: "CurrentQuestButton", "CloseButton", "ApplyDeliveryButton".
  static void Methods(engine::MethodList<PlayerQuestDisplay>& m);

  void OnEnabled() override;
  void OnDisabled() override;

  const QuestPtr& CurrentQuest() const { return _currentQuest; }

  // Buttons.
  void CurrentQuestButton();
  void CloseButton();
  void ApplyDeliveryButton();

 private:
  engine::Routine OpenDeliveryPanel();
  QuestPtr _currentQuest;
  std::vector<engine::Subscription> subs_;
  engine::RoutineHandle panel_;
};

/// The player's side of the quest: it holds the quest and leads the guide.
/// It listens to no event: its operations run when the scene calls them.
class PlayerQuestData final : public engine::Component {
 public:
  engine::Handle<PathHelperAgent> _questHelper;
  static void Fields(engine::FieldList<PlayerQuestData>& f);

  /// Holds the quest, marks it active and sends the guide to its target.
  void GetNewQuest(QuestPtr quest);
  /// The goal tests from the player's place; each stops the guide when it holds.
  bool IsObjectDelivered();
  bool IsReachedRewardGiver();
  const QuestPtr& CurrentQuest() const { return _currentQuest; }

 private:
  QuestPtr _currentQuest;
};

/// Fades to the cut scene's camera between letterbox borders, and back.
class CutSceneFadeOut final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _mainCamera;
  float _fadeOutTime = 0.5f;  ///< Seconds each way. [Limit: >= 0]
  engine::Handle<engine::GameObject> _fadeImage;
  engine::Colour _fadeInColor{0, 0, 0, 0}, _fadeOutColor{0, 0, 0, 1};
  engine::Handle<engine::GameObject> _topBorder, _bottomBorder;
  bool _isInCutScene = false;
  static void Fields(engine::FieldList<CutSceneFadeOut>& f);

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  engine::Routine Fade(engine::Handle<engine::GameObject> camera);
  engine::Routine Blend(engine::Colour from, engine::Colour to);
  engine::Subscription sub_;
  engine::RoutineHandle fade_;
  engine::Handle<engine::GameObject> cutSceneCamera_;
};

/// Marks the player's object for the prototype's triggers.
class OnQuestTriggers final : public engine::Component {};

/// Turns with the horizontal axis and walks with the vertical one.
class SimpleMovement final : public engine::Component {
 public:
  float _speed = 3;        ///< Metres a second.
  float _turnSpeed = 120;  ///< Degrees a second.
  static void Fields(engine::FieldList<SimpleMovement>& f);
  void OnFrame() override;
};

}  // namespace progression::older
