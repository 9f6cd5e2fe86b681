#pragma once
// How an archer picks its next shot: by the zone its enemies stand in and by
// the post it shoots from, and which shot a target's height asks for. Plain
// functions over the war's zone lists, so the choice can be checked without
// a whole battle.

#include <vector>

#include "engine/handle.h"
#include "engine/math.h"

namespace battle {
class EnemyUnit;
class BeforeWallArchersArea;
class InsideCasleEnemiesArea;
}  // namespace battle

namespace engine {
class Random;
}

namespace defence {

/// Battle states of an archer.
inline constexpr int kArcherNotFighting = -1;
inline constexpr int kArcherWalkingToBattle = 0;
inline constexpr int kArcherShootingFromWall = 1;
inline constexpr int kArcherShootingFromDefenceLine = 2;

/// Heights of the shot bands, target minus archer. Metres.
inline constexpr float kLevelShotBand = 0.35f;

enum class ArcherShot { FRONT, UP, DOWN };

/// Level within 0.35 either way, up above that, down below it.
ArcherShot ShotForHeight(float targetMinusArcher);

struct ArcherChoice {
  enum class What { NOTHING, TARGET, LOB };
  What what = What::NOTHING;
  battle::EnemyUnit* target = nullptr;
  /// The target came from the inside of the castle.
  bool inside = false;
};

/// The nearest entry that is still there; ties keep the earlier one.
battle::EnemyUnit* NearestEnemy(const std::vector<engine::Handle<battle::EnemyUnit>>& enemies, const engine::Vec3& from);

/// The next shot of an archer in a battle state. On the wall: the nearest
/// enemy before the wall, else on the wall, else inside. On the defence line:
/// lob over the wall at enemies before it, shoot the nearest inside, and with
/// both a coin toss. Absent zones count as empty.
ArcherChoice ChooseArcherShot(int battleState, const engine::Vec3& archer, const battle::BeforeWallArchersArea* beforeWall,
                              const battle::InsideCasleEnemiesArea* inside, engine::Random& random);

}  // namespace defence
