/*
 * Answers quest look-ups by scanning the quest table, the player's state and the scene's objects
 * anew on each call, with nothing cached. The quest and row pointers lead into the table itself,
 * so callers neither own nor free them. CurrentQuest builds on CurrentQuestOrNull, and
 * OpenQuestIds on QuestsOf.
 */
#include "progression/quests/quest_utils.h"

#include <algorithm>
#include <stdexcept>

#include "core/state/player_state_controller.h"
#include "progression/quests/quest_npc.h"
#include "progression/quests/quest_place_view.h"

namespace progression::QuestUtils {

std::vector<const core::QuestData*> MergedQuests(engine::World& world) {
  std::vector<const core::QuestData*> out;
  for (const auto& giver : core::GameData::Data(world).QuestsData.CharacterQuests)
    for (const auto& quest : giver.Quests) out.push_back(&quest);
  return out;
}

const core::QuestData* CurrentQuestOrNull(engine::World& world) {
  const std::string& id = core::PlayerStateController::I(world).State().Quests().QuestId();
  if (id.empty()) return nullptr;
  return core::GameData::Data(world).FindQuest(id);
}

const core::QuestData& CurrentQuest(engine::World& world) {
  const core::QuestData* quest = CurrentQuestOrNull(world);
  // The id in the message tells the two failures apart: empty brackets mean no current quest, a
  // filled pair an id that the table lacks.
  if (!quest)
    throw std::runtime_error("No current quest [" + core::PlayerStateController::I(world).State().Quests().QuestId() +
                             "] in the quest table");
  return *quest;
}

const core::CharacterQuests* QuestsOf(engine::World& world, const std::string& giverId) {
  // If two rows name the same character, the first wins; MergedQuests still lists the quests of
  // both.
  for (const auto& giver : core::GameData::Data(world).QuestsData.CharacterQuests)
    if (giver.Character == giverId) return &giver;
  return nullptr;
}

std::vector<std::string> OpenQuestIds(engine::World& world, const std::string& giverId) {
  std::vector<std::string> out;
  const core::CharacterQuests* giver = QuestsOf(world, giverId);
  if (!giver) return out;
  const auto& done = core::PlayerStateController::I(world).State().Quests().CompletedQuets();
  for (const auto& quest : giver->Quests) {
    if (std::find(done.begin(), done.end(), quest.Id) != done.end()) continue;
    // Guards against an id listed twice: quests a, b, a, c with b handed in give a, c.
    if (std::find(out.begin(), out.end(), quest.Id) != out.end()) continue;
    out.push_back(quest.Id);
  }
  return out;
}

QuestNpc* FindGiver(engine::World& world, const std::string& id) {
  // Destroyed objects are passed over, so a giver made again under the same id is found instead of
  // the old one.
  for (auto* giver : world.FindObjectsOfType<QuestNpc>())
    if (giver->Id == id && !giver->Destroyed()) return giver;
  return nullptr;
}

QuestPlaceView* FindPlace(engine::World& world, const std::string& id) {
  for (auto* place : world.FindObjectsOfType<QuestPlaceView>())
    if (place->Id == id && !place->Destroyed()) return place;
  return nullptr;
}

}  // namespace progression::QuestUtils
