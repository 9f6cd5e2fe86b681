/*
 * Turns changes of the player's quest state into news lines and into orders for the path guide.
 * OnFirstFrame subscribes to the quest events; StateChanged tells of starts and reached targets
 * and calls Guide, while QuestChanged tells how a quest ended. Both compare with lastId_ and
 * lastState_, so these must be updated after the comparison. OnFrame follows a moving target and
 * searches for a lost one between events.
 */
#include "progression/quests/quest_journal.h"

#include "core/config/game_data.h"
#include "core/state/player_state_controller.h"
#include "engine/world.h"
#include "progression/quests/quest_npc.h"
#include "progression/quests/quest_place_view.h"
#include "progression/quests/quest_utils.h"

namespace progression {

CASTLE_COMPONENT(QuestJournal);

namespace {
// 50 gold and 20 experience give "50 coins, 20 experience"; amounts of zero or less are left out.
std::string Reward(const core::QuestData& q) {
  std::string out;
  if (q.GoldCount > 0) out += std::to_string(q.GoldCount) + " coins";
  if (q.XpCount > 0) out += (out.empty() ? "" : ", ") + std::to_string(q.XpCount) + " experience";
  return out.empty() ? "no reward" : out;
}
}  // namespace

void QuestJournal::OnFirstFrame() {
  auto& w = world();
  auto& quests = core::PlayerStateController::I(w).State().Quests();
  // Seeded from the saved state, so a quest already under way is not mistaken for a new one.
  lastId_ = quests.QuestId();
  lastState_ = quests.QuestState();
  stateSub_ = quests.OnQuestStateChanged.Subscribe([this](const core::QuestState& s) { StateChanged(s); });
  idSub_ = quests.OnQuestIdChanged.Subscribe([this](const std::string& id) { QuestChanged(id); });
  // The giver goes first as a quest ends, before any giver offers the next.
  npcSub_ = quests.OnNpcIdChanged.Subscribe([this](const std::string& npc) {
    if (npc.empty()) QuestChanged(npc);
  });
  Guide();
}

void QuestJournal::OnDestroyed() {
  stateSub_ = {};
  idSub_ = {};
  npcSub_ = {};
}

void QuestJournal::Tell(const std::string& line) { world().System<QuestNews>().told.Invoke(line); }

void QuestJournal::StateChanged(core::QuestState state) {
  auto& w = world();
  const std::string& id = core::PlayerStateController::I(w).State().Quests().QuestId();
  const core::QuestData* quest = core::GameData::Data(w).FindQuest(id);
  if (quest && state == core::QuestState::Active && (lastState_ != state || lastId_ != id))
    Tell("quest started: " + quest->Title);
  if (quest && state == core::QuestState::Completed && lastState_ != state)
    Tell("quest target reached: " + quest->Title);
  lastState_ = state;
  lastId_ = id;
  Guide();
}

// An emptied id means the quest ended: it was handed in if it is the newest completed one,
// otherwise cancelled. With a completed list of a, b, a last id of b was handed in and c was
// cancelled. Clearing lastId_ at the end makes a second call for the same ending tell nothing.
void QuestJournal::QuestChanged(const std::string& id) {
  auto& w = world();
  if (id.empty() && !lastId_.empty()) {
    const auto& done = core::PlayerStateController::I(w).State().Quests().CompletedQuets();
    if (const core::QuestData* quest = core::GameData::Data(w).FindQuest(lastId_)) {
      if (!done.empty() && done.back() == lastId_) Tell("quest handed in: " + quest->Title + " (" + Reward(*quest) + ")");
      else Tell("quest cancelled: " + quest->Title);
    }
  }
  lastId_ = id;
}

engine::GameObject* QuestJournal::Destination() {
  auto& w = world();
  auto& quests = core::PlayerStateController::I(w).State().Quests();
  const core::QuestData* quest = QuestUtils::CurrentQuestOrNull(w);
  if (!quest) return nullptr;
  engine::Component* target = nullptr;
  if (quests.QuestState() == core::QuestState::Completed) {
    target = QuestUtils::FindGiver(w, quests.NpcId());
  } else if (quests.QuestState() == core::QuestState::Active) {
    if (quest->QuestType == core::QuestSubType::TalkTo) target = QuestUtils::FindGiver(w, quest->PersonId);
    else if (quest->QuestType == core::QuestSubType::Visit) target = QuestUtils::FindPlace(w, quest->PlaceId);
    // A collect quest has no place to lead to.
  }
  return target ? &target->gameObject() : nullptr;
}

// Keeps destination_ and guidedTo_ in step: both are set or both are empty. OnFrame relies on this
// when it reads guidedTo_ without a check, so guidedTo_ is set even when the scene has no guide.
void QuestJournal::Guide() {
  engine::GameObject* target = Destination();
  destination_ = engine::Handle<engine::GameObject>(target);
  IQuestGuide* guide = guide_.Get(world());
  if (!target) {
    if (guide) guide->HidePath();
    guidedTo_.reset();
    return;
  }
  guidedTo_ = target->transform.Position();
  if (guide) guide->ShowPathTo(*guidedTo_);
}

void QuestJournal::OnFrame() {
  if (lastState_ == core::QuestState::None) return;
  engine::GameObject* target = destination_.Get();
  // A target that went (a townsperson hidden in war, the captain fallen) is
  // looked for again now and then: it may come back, or be made anew.
  if (!target || !target->ActiveInHierarchy()) {
    if (++sinceSearch_ < kSearchFrames) return;
    sinceSearch_ = 0;
    const bool shown = guidedTo_.has_value();
    // Guide runs only when there is something to show or to hide; a quest that has no place to
    // lead to does not send HidePath at every search.
    if (Destination() || shown) Guide();
    return;
  }
  const engine::Vec3 at = target->transform.Position();
  // Measured from the place last given to the guide, so slow walking adds up: two moves of 0.6 m
  // in one direction make 1.2 m and are passed on.
  if (glm::distance(at, *guidedTo_) < kFollowMetres) return;
  guidedTo_ = at;
  if (IQuestGuide* guide = guide_.Get(world())) guide->ShowPathTo(at);
}

}  // namespace progression
