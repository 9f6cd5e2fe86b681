#pragma once
// What the two combat records share of the engagement protocol, so that the
// defender's list of attackers and the enemy's follow one rule.

#include <vector>

#include "engine/handle.h"

namespace battle {

/// Drops the attackers that are gone, dead, or now aim at someone else, and
/// returns how many are left. An attacker that turned to another target
/// without a word would otherwise hold a place of the record's limit, and
/// keep others from engaging, until it died.
template <class Attacker, class Self>
int DropStaleAttackers(std::vector<engine::Handle<Attacker>>& attackers, const Self* self) {
  std::erase_if(attackers, [self](const engine::Handle<Attacker>& h) {
    const Attacker* a = h.Get();
    return !a || a->IsDead() || a->CurrentTarget() != self;
  });
  return int(attackers.size());
}

}  // namespace battle
