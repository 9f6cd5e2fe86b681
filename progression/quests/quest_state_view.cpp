/*
 * Picks the marker over a quest giver from the player's quest id, quest state and giver id.
 * OnFirstFrame hides the four markers, subscribes UpdateState to those three values and runs it
 * once, since the subscriptions only report later changes. UpdateState works out all four markers
 * afresh on each call, so it doesn't matter which value changed.
 */
#include "progression/quests/quest_state_view.h"

#include "core/state/player_state_controller.h"
#include "engine/world.h"
#include "progression/quests/quest_npc.h"
#include "progression/quests/quest_utils.h"

namespace progression {

CASTLE_COMPONENT(QuestStateView);

namespace {
void Show(engine::GameObject* marker, bool on) {
  if (marker && marker->ActiveSelf() != on) marker->SetActive(on);
}
bool Shows(const engine::GameObject* marker) { return marker && marker->ActiveSelf(); }
}  // namespace

void QuestStateView::Fields(engine::FieldList<QuestStateView>& f) {
  f("_questNpc", &QuestStateView::_questNpc)("_mainQuestMarker", &QuestStateView::_mainQuestMarker)(
      "_sideQuestMarker", &QuestStateView::_sideQuestMarker)("_activeQuestMarker", &QuestStateView::_activeQuestMarker)(
      "_completedQuestMarker", &QuestStateView::_completedQuestMarker);
}

void QuestStateView::OnFirstFrame() {
  auto& w = world();
  const QuestNpc* giver = _questNpc.Get();
  const core::CharacterQuests* row = giver ? QuestUtils::QuestsOf(w, giver->Id) : nullptr;
  // Read once here and kept. A giver without a row counts as a side giver, but has no open quests,
  // so no offer marker shows for it.
  _isMainQuest = row && row->QuestType == core::QuestType::Main;
  for (auto* m : {_mainQuestMarker.Get(), _sideQuestMarker.Get(), _activeQuestMarker.Get(), _completedQuestMarker.Get()})
    Show(m, false);
  auto& quests = core::PlayerStateController::I(w).State().Quests();
  questChanged_ = quests.OnQuestIdChanged.Subscribe([this](const std::string&) { UpdateState(); });
  stateChanged_ = quests.OnQuestStateChanged.Subscribe([this](const core::QuestState&) { UpdateState(); });
  npcChanged_ = quests.OnNpcIdChanged.Subscribe([this](const std::string&) { UpdateState(); });
  UpdateState();
}

void QuestStateView::OnDestroyed() {
  // The callbacks hold a raw this, so they must be dropped before the component goes.
  questChanged_ = {};
  stateChanged_ = {};
  npcChanged_ = {};
}

void QuestStateView::UpdateState() {
  auto& w = world();
  const QuestNpc* giver = _questNpc.Get();
  // Without a live giver the markers stay as they were last set.
  if (!giver || giver->Destroyed()) return;
  auto& quests = core::PlayerStateController::I(w).State().Quests();
  const bool free = quests.QuestId().empty();
  const bool more = !QuestUtils::OpenQuestIds(w, giver->Id).empty();
  const bool mine = !free && quests.NpcId() == giver->Id;
  // At most one condition holds: free excludes mine, _isMainQuest splits the offers, and the quest
  // state splits the other two. While the player is on another giver's quest, free and mine are
  // both false and nothing shows here.
  Show(_mainQuestMarker.Get(), free && more && _isMainQuest);
  Show(_sideQuestMarker.Get(), free && more && !_isMainQuest);
  Show(_activeQuestMarker.Get(), mine && quests.QuestState() == core::QuestState::Active);
  Show(_completedQuestMarker.Get(), mine && quests.QuestState() == core::QuestState::Completed);
}

// Read from the marker objects, not the quest state, so a marker that isn't set is never reported.
const char* QuestStateView::Shown() const {
  if (Shows(_mainQuestMarker.Get())) return "main";
  if (Shows(_sideQuestMarker.Get())) return "side";
  if (Shows(_activeQuestMarker.Get())) return "active";
  if (Shows(_completedQuestMarker.Get())) return "completed";
  return "";
}

}  // namespace progression
