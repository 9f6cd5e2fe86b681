/*
 * Implements the unit bookkeeping for posts that keep melee units and archers apart. The unit's
 * type picks both the counter and the list, and the derived post supplies its location through
 * Post() and its places through Places().
 */
#include "defence/posts/two_list_post.h"

#include "defence/knight/new_knight_ai.h"
#include "defence/posts/post_lists.h"
#include "defence/soldier/new_archer_ai.h"
#include "defence/soldier/new_soldier_ai.h"

namespace defence {

void TwoListPost::AddUnit(battle::Defender& def) {
  const auto type = ClassifyUnit(def);
  if (!type) {
    // The older knight is counted by no one but stands with the melee units,
    // so that the war reaches it; it takes itself off the list when it leaves.
    if (def.gameObject().GetComponent<NewKnightAI>()) curMelleeDefendersList.emplace_back(&def);
    return;
  }
  CountUnit(world(), Post(), *type, +1);
  auto& list = *type == core::UnitType::Archer ? curArcherDefendersList : curMelleeDefendersList;
  list.emplace_back(&def);
}

void TwoListPost::RemoveUnit(battle::Defender& def) {
  const auto type = ClassifyUnit(def);
  if (!type) return;
  CountUnit(world(), Post(), *type, -1);
  posts::Drop(*type == core::UnitType::Archer ? curArcherDefendersList : curMelleeDefendersList, def);
}

void TwoListPost::SendTo(int soldierType, int targetPos) {
  // Types 0 and 2 share the melee list, where FirstOfType tells swordsmen from knights. A number
  // outside 0 to 2 also looks there but matches nobody, so no order is given.
  const auto& list = soldierType == 1 ? curArcherDefendersList : curMelleeDefendersList;
  if (SoldierBase* unit = posts::FirstOfType(list, soldierType)) unit->SetOrderState(targetPos);
}

void TwoListPost::SetArmyMode(int modeNum) {
  // The melee list is walked twice because it mixes two AI classes; a unit without the class asked
  // for is passed over.
  posts::ForEachWith<NewSoldierAI>(curMelleeDefendersList, [modeNum](NewSoldierAI& ai) { ai.SetMode(modeNum); });
  posts::ForEachWith<NewKnightAI>(curMelleeDefendersList, [modeNum](NewKnightAI& ai) { ai.SetMode(modeNum); });
  posts::ForEachWith<NewArcherAI>(curArcherDefendersList, [modeNum](NewArcherAI& ai) { ai.SetMode(modeNum); });
}

void TwoListPost::RefreshPositions() {
  curMelleeDefendersList.clear();
  curArcherDefendersList.clear();
  // The place objects are kept and just marked free, so pointers to them stay valid.
  for (auto* places : Places())
    for (auto& place : *places) place->empty = true;
}

}  // namespace defence
