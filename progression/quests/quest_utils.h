#pragma once
// The quest table's shared look-ups: the quests in table order (givers in
// order, each giver's quests in order), the player's current quest, what a
// giver still has to offer, and the givers and places of the scene by id.
// Ids are compared as exact, case-sensitive strings.

#include <string>
#include <vector>

#include "core/config/game_data.h"
#include "engine/world.h"

namespace progression {

class QuestNpc;
class QuestPlaceView;

namespace QuestUtils {

/// Every quest of every giver, in table order.
std::vector<const core::QuestData*> MergedQuests(engine::World& world);
/// The player's current quest; throws when there is none or the table lacks its id.
const core::QuestData& CurrentQuest(engine::World& world);
/// The current quest, or null (none, or an id the table lacks).
const core::QuestData* CurrentQuestOrNull(engine::World& world);
/// The giver's row of the table (its first), or null.
const core::CharacterQuests* QuestsOf(engine::World& world, const std::string& giverId);
/// The giver's quest ids not yet handed in, in order, each once.
std::vector<std::string> OpenQuestIds(engine::World& world, const std::string& giverId);
/// The first live giver or quest place of the scene with that id, or null.
QuestNpc* FindGiver(engine::World& world, const std::string& id);
QuestPlaceView* FindPlace(engine::World& world, const std::string& id);

}  // namespace QuestUtils

/// What castle tells of the quests: each offer, start, target reached,
/// hand-in with its reward, and cancel, as a line.
class QuestNews final : public engine::WorldSystem {
 public:
  explicit QuestNews(engine::World&) {}
  engine::Event<const std::string&> told;
};

}  // namespace progression
