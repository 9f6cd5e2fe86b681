/*
 * Carries a quest from offer to payment across components that share one Quest object by shared
 * pointer and mostly speak through per-world event hubs. Accepting on the giver's screen hands the
 * quest to the player's display. The delivery button marks its goal completed, which lets the
 * giver's entry panel offer the finish button, and that starts the giver's reward routine. The
 * routine raises the cut-scene event at its start and end, spawns the rewards, clears the player's
 * quest and moves on to the next. Rewards are listed only when a panel displays them, so display
 * has to come before payment.
 */
#include "progression/quests/older_quest.h"

#include "engine/input/input.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/canvas.h"
#include "progression/quests/path_helper_agent.h"

namespace progression::older {

CASTLE_COMPONENT(QuestGiver);
CASTLE_COMPONENT(QuestGiverScreen);
CASTLE_COMPONENT(PlayerQuestDisplay);
CASTLE_COMPONENT(PlayerQuestData);
CASTLE_COMPONENT(CutSceneFadeOut);
CASTLE_COMPONENT(OnQuestTriggers);
CASTLE_COMPONENT(SimpleMovement);
CASTLE_METHODS(QuestGiverScreen);
CASTLE_METHODS(PlayerQuestDisplay);

namespace {

// An empty handle is skipped, so a panel part left unset in the scene costs nothing but its
// display.
void Show(const engine::Handle<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.Get()) g->SetActive(on);
}

// A text on the object itself wins over one on its children; null when neither exists.
engine::Text3D* TextOf(const engine::Handle<engine::GameObject>& o) {
  engine::GameObject* g = o.Get();
  if (!g) return nullptr;
  if (auto* t = g->GetComponent<engine::Text3D>()) return t;
  return g->GetComponentInChildren<engine::Text3D>(true);
}

void Write(const engine::Handle<engine::GameObject>& o, const std::string& text) {
  if (engine::Text3D* t = TextOf(o)) t->SetText(text);
}

// Switches the Camera component only and leaves its object active. Null, or an object without a
// camera, is ignored.
void CameraOn(engine::GameObject* o, bool on) {
  if (auto* c = o ? o->GetComponent<engine::Camera>() : nullptr) c->SetEnabled(on);
}

}  // namespace

// --- Data

void QuestGoal::Fields(engine::FieldList<QuestGoal>& f) {
  f("GoalType", &QuestGoal::GoalType)("TargetLocation", &QuestGoal::TargetLocation)("RewardLocation", &QuestGoal::RewardLocation)(
      "TargerGoalCount", &QuestGoal::TargerGoalCount)("CurrentGoalCount", &QuestGoal::CurrentGoalCount)(
      "IsCompleted", &QuestGoal::IsCompleted);
}

// The test is strict: at 2.99 m it holds, at exactly 3 m it does not.
bool QuestGoal::ReachedDelivery(const engine::Transform& t) const {
  const engine::GameObject* target = TargetLocation.Get();
  return target && engine::Distance(t.Position(), target->transform.Position()) < kReachDistance;
}

bool QuestGoal::ReachedRewardPosition(const engine::Transform& t) const {
  const engine::GameObject* reward = RewardLocation.Get();
  return reward && IsCompleted && engine::Distance(t.Position(), reward->transform.Position()) < kReachDistance;
}

// With a target count of 3, the third call completes the goal. Later calls keep raising the count,
// and nothing here takes the completion back.
void QuestGoal::CollectedNewItem() {
  ++CurrentGoalCount;
  if (CurrentGoalCount >= TargerGoalCount) IsCompleted = true;
}

void RewardDisplays::Fields(engine::FieldList<RewardDisplays>& f) {
  f("_itemDisplay", &RewardDisplays::_itemDisplay)("_goldDisplay", &RewardDisplays::_goldDisplay)(
      "_experienceDisplay", &RewardDisplays::_experienceDisplay);
}

// _rewardsList has no entry because it is derived: DisplayRewards rebuilds it from the flags and
// templates listed here.
void QuestReward::Fields(engine::FieldList<QuestReward>& f) {
  f("ItemReward", &QuestReward::ItemReward)("Item", &QuestReward::Item)("ItemName", &QuestReward::ItemName)(
      "GoldReward", &QuestReward::GoldReward)("GoldBag", &QuestReward::GoldBag)("GoldAmount", &QuestReward::GoldAmount)(
      "ExperienceReward", &QuestReward::ExperienceReward)("ExperienceBag", &QuestReward::ExperienceBag)(
      "ExperienceAmount", &QuestReward::ExperienceAmount);
}

// Fills the panel and, as a side effect, the list that RewardRoutine pays from. The order is item,
// gold, experience without gaps, and it decides the spawn position: a quest with only gold has its
// bag at index 0 and so uses the first position.
void QuestReward::DisplayRewards(const RewardDisplays& displays) {
  _rewardsList.clear();
  const auto one = [this](bool flag, const engine::Handle<engine::GameObject>& display, const engine::TemplateRef& what,
                          const std::string& text) {
    // Done before the flag test so that a display left on by an earlier quest is hidden when this
    // one lacks that reward.
    Show(display, flag);
    if (!flag) return;
    _rewardsList.push_back(what);
    Write(display, text);
  };
  one(ItemReward, displays._itemDisplay, Item, ItemName);
  one(GoldReward, displays._goldDisplay, GoldBag, std::to_string(GoldAmount));
  one(ExperienceReward, displays._experienceDisplay, ExperienceBag, std::to_string(ExperienceAmount));
}

void Quest::Fields(engine::FieldList<Quest>& f) {
  f("QuestID", &Quest::QuestID)("QuestType", &Quest::QuestType)("Name", &Quest::Name)("Description", &Quest::Description)(
      "QuestImage", &Quest::QuestImage)("QuestGoal", &Quest::QuestGoal)("QuestReward", &Quest::QuestReward)(
      "IsActive", &Quest::IsActive);
}

// --- QuestGiver

void QuestGiver::Fields(engine::FieldList<QuestGiver>& f) {
  f("_rewardCamera", &QuestGiver::_rewardCamera)("_questGiverScreen", &QuestGiver::_questGiverScreen)(
      "_playerRewardPosition", &QuestGiver::_playerRewardPosition)("_rewardSpawnPositions", &QuestGiver::_rewardSpawnPositions)(
      "_spawnAfterTime", &QuestGiver::_spawnAfterTime)("_spawnDelay", &QuestGiver::_spawnDelay)("_questList", &QuestGiver::_questList);
}

void QuestGiver::OnEnabled() {
  rewardSub_ = QuestEvents::Of(world()).ApplyQuestReward.Subscribe([this] {
    if (IsRoutineRunning(reward_)) return;  // one payment at a time
    reward_ = StartRoutine(RewardRoutine(), "QuestReward");
  });
}

void QuestGiver::OnDisabled() { rewardSub_.Reset(); }

// Has to run before CurrentQuest returns anything, since quests_ is empty until then.
void QuestGiver::OnFirstFrame() {
  quests_.clear();
  // Each entry is copied into a shared object: the giver, the screen and the player's display then
  // see the same progress, while _questList keeps its starting values.
  for (const Quest& q : _questList) quests_.push_back(std::make_shared<Quest>(q));
  _currentQuestIndex = 0;
  if (QuestGiverScreen* screen = _questGiverScreen.Get()) screen->SetQuest(CurrentQuest());
  // Without a marked object _player stays empty, and RewardRoutine pays without moving anybody.
  if (auto* marker = world().FindObjectOfType<OnQuestTriggers>()) _player = engine::Handle<engine::GameObject>(&marker->gameObject());
}

// With two quests, indexes 0 and 1 give a quest and 2 gives null, which is how the end of the list
// is told to the screen.
QuestPtr QuestGiver::CurrentQuest() const {
  return _currentQuestIndex >= 0 && std::size_t(_currentQuestIndex) < quests_.size() ? quests_[std::size_t(_currentQuestIndex)]
                                                                                     : nullptr;
}

// With the default delays and two rewards, they appear about 4.5 s and 5 s after the start: 3 s,
// then 1 s, then 0.5 s before each.
engine::Routine QuestGiver::RewardRoutine() {
  // The event is a toggle: CutSceneFadeOut enters a cut scene on one raise and leaves it on the
  // next. This raise therefore needs its partner after the loop.
  CutSceneEvents::Of(world()).OnTriggerCutScene(_rewardCamera.Get());
  co_await engine::Wait(3);
  // Resolved after the wait, because the object may have gone while the routine slept.
  engine::GameObject* player = _player.Get();
  if (engine::GameObject* at = _playerRewardPosition.Get(); player && at)
    player->transform.SetPositionAndRotation(at->transform.Position(), at->transform.Rotation());
  const QuestPtr quest = CurrentQuest();
  // Copied, not referenced: opening a quest panel during the waits below calls DisplayRewards,
  // which clears and refills the original list.
  const std::vector<engine::TemplateRef> rewards = quest ? quest->QuestReward._rewardsList : std::vector<engine::TemplateRef>{};
  co_await engine::Wait(_spawnAfterTime);
  for (std::size_t i = 0; i < rewards.size(); ++i) {
    co_await engine::Wait(_spawnDelay);
    engine::GameObject* spot = i < _rewardSpawnPositions.size() ? _rewardSpawnPositions[i].Get() : nullptr;
    // Covers more rewards than positions, an empty position and an unset template. Such a reward
    // is skipped after its delay, and the rest are still paid.
    if (!spot || !rewards[i]) {
      world().GetLog().Warning("QuestGiver on \"" + gameObject().Name() + "\": no place for reward " + std::to_string(i + 1));
      continue;
    }
    world().Instantiate(rewards[i].name, spot->transform.Position());
  }
  CutSceneEvents::Of(world()).OnTriggerCutScene(_rewardCamera.Get());
  QuestEvents::Of(world()).OnClearCurrentQuest();
  // A quest whose goal is not completed stays current. After the last quest the screen is given
  // null and its entry panel no longer opens.
  if (quest && quest->QuestGoal.IsCompleted) {
    ++_currentQuestIndex;
    if (QuestGiverScreen* screen = _questGiverScreen.Get()) screen->SetQuest(CurrentQuest());
  }
}

// --- QuestGiverScreen

void QuestGiverScreen::Fields(engine::FieldList<QuestGiverScreen>& f) {
  f("_entryPanel", &QuestGiverScreen::_entryPanel)("_enterButton", &QuestGiverScreen::_enterButton)(
      "_finishButton", &QuestGiverScreen::_finishButton)("_questPanel", &QuestGiverScreen::_questPanel)(
      "_nameText", &QuestGiverScreen::_nameText)("_descriptionText", &QuestGiverScreen::_descriptionText)(
      "_questImage", &QuestGiverScreen::_questImage)("_declineButton", &QuestGiverScreen::_declineButton)(
      "_acceptButton", &QuestGiverScreen::_acceptButton)("_rewards", &QuestGiverScreen::_rewards);
}

// Buttons call these by their strings, so a renamed string has to be changed in the scenes as
// well.
void QuestGiverScreen::Methods(engine::MethodList<QuestGiverScreen>& m) {
  m("EnterButton", &QuestGiverScreen::EnterButton)("AcceptButton", &QuestGiverScreen::AcceptButton)(
      "DeclineButton", &QuestGiverScreen::DeclineButton)("FinishButton", &QuestGiverScreen::FinishButton);
}

void QuestGiverScreen::OnEnabled() {
  auto& events = QuestEvents::Of(world());
  showSub_ = events.ShowEntryQuestDisplay.Subscribe([this] { ShowEntry(); });
  // Hides the entry panel only; an open quest panel stays until one of its own buttons closes it.
  closeSub_ = events.CloseEntryQuestDisplay.Subscribe([this] { Show(_entryPanel, false); });
}

void QuestGiverScreen::OnDisabled() {
  showSub_.Reset();
  closeSub_.Reset();
}

void QuestGiverScreen::ShowEntry() {
  if (!_currentQuest) return;  // every quest given
  Show(_entryPanel, true);
  const bool finished = _currentQuest->QuestGoal.IsCompleted;
  // A new quest shows the enter button, an active unfinished one shows neither button, and a
  // completed one shows finish, even if it is still marked active.
  Show(_enterButton, !_currentQuest->IsActive && !finished);
  Show(_finishButton, finished);
}

void QuestGiverScreen::EnterButton() {
  if (!_currentQuest) return;
  Show(_questPanel, true);
  Write(_nameText, _currentQuest->Name);
  Write(_descriptionText, _currentQuest->Description);
  if (engine::GameObject* image = _questImage.Get())
    if (auto* picture = image->GetComponent<engine::ScreenImage>()) picture->SetSprite(_currentQuest->QuestImage);
  // More than display: this lists the rewards that the giver will later spawn.
  _currentQuest->QuestReward.DisplayRewards(_rewards);
}

// Passes on the shared quest without marking it active; PlayerQuestData::GetNewQuest does that.
void QuestGiverScreen::AcceptButton() {
  if (_currentQuest) QuestEvents::Of(world()).OnApplyNewQuest(_currentQuest);
  Show(_questPanel, false);
}

void QuestGiverScreen::DeclineButton() { Show(_questPanel, false); }

// Only asks for the payment. The giver ignores further presses while its reward routine is
// running.
void QuestGiverScreen::FinishButton() {
  Show(_questPanel, false);
  QuestEvents::Of(world()).OnApplyQuestReward();
}

// --- PlayerQuestDisplay

void PlayerQuestDisplay::Fields(engine::FieldList<PlayerQuestDisplay>& f) {
  f("_deliveryCamera", &PlayerQuestDisplay::_deliveryCamera)("_deliveryPanel", &PlayerQuestDisplay::_deliveryPanel)(
      "_applyDeliveryButton", &PlayerQuestDisplay::_applyDeliveryButton)("_openPanelDelay", &PlayerQuestDisplay::_openPanelDelay)(
      "_currentQuestPanel", &PlayerQuestDisplay::_currentQuestPanel)("_currentQuestName", &PlayerQuestDisplay::_currentQuestName)(
      "_currentQuestDescription", &PlayerQuestDisplay::_currentQuestDescription)(
      "_currentCloseButton", &PlayerQuestDisplay::_currentCloseButton)("_emptyQuestPanel", &PlayerQuestDisplay::_emptyQuestPanel)(
      "_emptyQuestText", &PlayerQuestDisplay::_emptyQuestText)("_emptyCloseButton", &PlayerQuestDisplay::_emptyCloseButton)(
      "_currentQuestButton", &PlayerQuestDisplay::_currentQuestButton)("_rewards", &PlayerQuestDisplay::_rewards);
}

void PlayerQuestDisplay::Methods(engine::MethodList<PlayerQuestDisplay>& m) {
  m("CurrentQuestButton", &PlayerQuestDisplay::CurrentQuestButton)("CloseButton", &PlayerQuestDisplay::CloseButton)(
      "ApplyDeliveryButton", &PlayerQuestDisplay::ApplyDeliveryButton);
}

void PlayerQuestDisplay::OnEnabled() {
  auto& quests = QuestEvents::Of(world());
  auto& ui = UIEvents::Of(world());
  // Emptied first so that enabling never leaves two subscriptions to the same event.
  subs_.clear();
  subs_.push_back(quests.ApplyNewQuest.Subscribe([this](QuestPtr q) {
    // A null quest replaces the held one too, but leaves the panel's texts as they were.
    _currentQuest = std::move(q);
    if (!_currentQuest) return;
    Write(_currentQuestName, _currentQuest->Name);
    Write(_currentQuestDescription, _currentQuest->Description);
    // The giver's screen may have listed these rewards already. DisplayRewards clears the list
    // first, so each is still paid once.
    _currentQuest->QuestReward.DisplayRewards(_rewards);
  }));
  // Drops this component's share only; the giver's own pointer keeps the quest alive while it is
  // being paid.
  subs_.push_back(quests.ClearCurrentQuest.Subscribe([this] { _currentQuest.reset(); }));
  subs_.push_back(CutSceneEvents::Of(world()).EnableDeliveryPanel.Subscribe([this] {
    // A repeated request restarts the delay: asked for at 0 s and again at 0.6 s, the panel opens
    // at 1.6 s by default.
    StopRoutine(panel_);
    panel_ = StartRoutine(OpenDeliveryPanel(), "DeliveryPanel");
  }));
  subs_.push_back(ui.OpenHUD.Subscribe([this] { Show(_currentQuestButton, true); }));
  subs_.push_back(ui.CloseHUD.Subscribe([this] { Show(_currentQuestButton, false); }));
}

void PlayerQuestDisplay::OnDisabled() { subs_.clear(); }

engine::Routine PlayerQuestDisplay::OpenDeliveryPanel() {
  co_await engine::Wait(_openPanelDelay);
  Show(_deliveryPanel, true);
}

// Shows exactly one of the two panels. Holding a quest is not enough for the current one: its
// IsActive has to be set too.
void PlayerQuestDisplay::CurrentQuestButton() {
  const bool active = _currentQuest && _currentQuest->IsActive;
  Show(_emptyQuestPanel, !active);
  Show(_currentQuestPanel, active);
}

void PlayerQuestDisplay::CloseButton() {
  Show(_emptyQuestPanel, false);
  Show(_currentQuestPanel, false);
}

void PlayerQuestDisplay::ApplyDeliveryButton() {
  if (_currentQuest) {
    // Completes the goal directly, whatever its item count. ReachedRewardPosition and the giver's
    // finish button both depend on this flag.
    _currentQuest->QuestGoal.IsCompleted = true;
    QuestEvents::Of(world()).OnSetNewDestination(_currentQuest->QuestGoal.RewardLocation.Get());
  }
  // Raised even when no quest is held. It toggles the cut scene, so whether this enters or leaves
  // one depends on the fader's state.
  CutSceneEvents::Of(world()).OnTriggerCutScene(_deliveryCamera.Get());
  Show(_deliveryPanel, false);
}

// --- PlayerQuestData

void PlayerQuestData::Fields(engine::FieldList<PlayerQuestData>& f) { f("_questHelper", &PlayerQuestData::_questHelper); }

// Null drops the held quest and returns before the guide or the destination event is touched.
void PlayerQuestData::GetNewQuest(QuestPtr quest) {
  _currentQuest = std::move(quest);
  if (!_currentQuest) return;
  _currentQuest->IsActive = true;
  engine::GameObject* target = _currentQuest->QuestGoal.TargetLocation.Get();
  QuestEvents::Of(world()).OnSetNewDestination(target);
  PathHelperAgent* guide = _questHelper.Get();
  if (!guide) return;
  // The event above has no listener: the guide is given the target itself,
  // or it would have nowhere to lead.
  if (target) guide->ShowPathTo(target->transform.Position());
  else guide->EnableHelper();
}

// A test with a side effect: every true result also disables the guide. It does not complete the
// goal.
bool PlayerQuestData::IsObjectDelivered() {
  if (!_currentQuest || !_currentQuest->QuestGoal.ReachedDelivery(transform())) return false;
  if (PathHelperAgent* guide = _questHelper.Get()) guide->DisableHelper();
  return true;
}

// Stays false at the reward place until the goal is completed, so the guide is not stopped there
// too early.
bool PlayerQuestData::IsReachedRewardGiver() {
  if (!_currentQuest || !_currentQuest->QuestGoal.ReachedRewardPosition(transform())) return false;
  if (PathHelperAgent* guide = _questHelper.Get()) guide->DisableHelper();
  return true;
}

// --- CutSceneFadeOut

void CutSceneFadeOut::Fields(engine::FieldList<CutSceneFadeOut>& f) {
  f("_mainCamera", &CutSceneFadeOut::_mainCamera)("_fadeOutTime", &CutSceneFadeOut::_fadeOutTime)(
      "_fadeImage", &CutSceneFadeOut::_fadeImage)("_fadeInColor", &CutSceneFadeOut::_fadeInColor)(
      "_fadeOutColor", &CutSceneFadeOut::_fadeOutColor)("_topBorder", &CutSceneFadeOut::_topBorder)(
      "_bottomBorder", &CutSceneFadeOut::_bottomBorder)("_isInCutScene", &CutSceneFadeOut::_isInCutScene);
}

void CutSceneFadeOut::OnEnabled() {
  sub_ = CutSceneEvents::Of(world()).TriggerCutScene.Subscribe([this](engine::GameObject* camera) {
    // A second cut scene asked for during a fade takes over from the point it reached.
    StopRoutine(fade_);
    // The fade outlives the event call, so it keeps a handle to the camera instead of the raw
    // pointer.
    fade_ = StartRoutine(Fade(engine::Handle<engine::GameObject>(camera)), "CutSceneFade");
  });
}

void CutSceneFadeOut::OnDisabled() { sub_.Reset(); }

// Without an image it still takes the full time, so the camera switch in Fade keeps its timing.
engine::Routine CutSceneFadeOut::Blend(engine::Colour from, engine::Colour to) {
  auto* image = _fadeImage ? _fadeImage->GetComponent<engine::ScreenImage>() : nullptr;
  // At 0.25 s of 0.5 s the colour is halfway. A time of 0 skips the loop, and with it the
  // division, and goes straight to the end colour.
  for (double t = 0; t < _fadeOutTime; t += world().Clock().deltaTime) {
    if (image) image->SetColour(glm::mix(from, to, float(t / _fadeOutTime)));
    co_await engine::NextFrame();
  }
  // The loop stops short of the full blend, so the exact end colour is set here.
  if (image) image->SetColour(to);
}

engine::Routine CutSceneFadeOut::Fade(engine::Handle<engine::GameObject> camera) {
  // With the default colours this goes from clear to opaque black, so that the cameras and borders
  // change while the screen is covered.
  co_await Blend(_fadeInColor, _fadeOutColor);
  if (_isInCutScene) {
    UIEvents::Of(world()).OnOpenHUD();
    Show(_topBorder, false);
    Show(_bottomBorder, false);
    CameraOn(_mainCamera.Get(), true);
    // The camera the cut scene began with goes off, whichever the end names,
    // so that no cut-scene camera is left on over the main one.
    CameraOn(cutSceneCamera_.Get(), false);
    // Also needed when a scene starts with _isInCutScene set, as cutSceneCamera_ is still empty
    // then.
    CameraOn(camera.Get(), false);
    cutSceneCamera_.Reset();
  } else {
    UIEvents::Of(world()).OnCloseHUD();
    Show(_topBorder, true);
    Show(_bottomBorder, true);
    CameraOn(_mainCamera.Get(), false);
    CameraOn(camera.Get(), true);
    // Remembered because the raise that ends the cut scene may name another camera, as when
    // delivery begins it and the reward ends it.
    cutSceneCamera_ = camera;
  }
  // Flipped together with the switch, before the next wait. A fade stopped in its first blend
  // leaves the flag alone, so its successor takes the same branch; one stopped in its second has
  // already switched, so its successor takes the other.
  _isInCutScene = !_isInCutScene;
  co_await Blend(_fadeOutColor, _fadeInColor);
}

// --- SimpleMovement

void SimpleMovement::Fields(engine::FieldList<SimpleMovement>& f) {
  f("_speed", &SimpleMovement::_speed)("_turnSpeed", &SimpleMovement::_turnSpeed);
}

void SimpleMovement::OnFrame() {
  auto& input = world().System<engine::Input>();
  const float dt = float(world().Clock().deltaTime);
  const float turn = input.GetAxis(input.ActionId("JoystickX"));
  const float walk = input.GetAxis(input.ActionId("JoystickY"));
  // Turning comes first so that the step below follows the new heading. At full axis and a 0.02 s
  // frame it turns 2.4 degrees and walks 0.06 m; a negative axis reverses either.
  if (turn != 0) transform().RotateYaw(turn * _turnSpeed * dt);
  if (walk != 0) transform().Translate(transform().Forward() * (walk * _speed * dt));
}

}  // namespace progression::older
