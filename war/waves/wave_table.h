#pragma once
// The wave of the day: which wave is called and what it holds. Fixed game
// rules: thirty-one hand-made waves (0 is the tutorial's) and two rules that
// generate every other number.

#include <functional>

namespace war {

/// Draws an integer in [lo, hi) (the upper bound excluded, as the world's
/// random source does). Tests pass scripted draws.
using IntDraw = std::function<int(int lo, int hi)>;

/// 1-based template numbers: n selects entry n - 1 of the spawner's list.
struct WaveTemplates {
  int goblin = 1;       ///< Into `_EnemyGoblins`.
  int orc = 1;          ///< Into `_EnemyOrcs`.
  int ladder = 1;       ///< Into `_EnemyOrcs` as well: ladder carriers are orcs.
  int catapult = 1;     ///< Into `_Catapults`.
  int gateBreaker = 1;  ///< Into `_BattleRams`.
  int siegeWeapon = 1;  ///< Into `_SiegeTowers`.
  int ballista = 1;     ///< Into `_Ballistas`.
  bool operator==(const WaveTemplates&) const = default;
};

/// How many of each kind a wave holds, in the order the spawner takes them.
struct WaveCounts {
  int goblins = 0;
  int orcs = 0;
  int ladders = 0;      ///< One extra orc carries each ladder. [Limit: 0..8]
  int catapults = 0;
  int rams = 0;         ///< At most 2 are used.
  int siegeTowers = 0;  ///< [Limit: 0..4]
  int ballistas = 0;
  bool operator==(const WaveCounts&) const = default;
};

struct Wave {
  int number = 0;
  WaveTemplates types;
  WaveCounts counts;
};

/// Last hand-made wave; every number above (or below 0) is generated.
inline constexpr int kLastHandMadeWave = 30;

/// The wave number to call. `current` is the number held in memory (0 until
/// the first call of a run), `stored` the saved one (default 1).
int ChooseWaveNumber(int current, bool tutorialActive, bool tutorialCompleted, int stored);

/// What wave `number` holds. Generated waves draw, in this order: goblin
/// type, orc type, ladder type (not on multiples of 10), then the counts from
/// goblins to ballistas. Hand-made waves draw nothing.
Wave WaveFor(int number, const IntDraw& draw);

}  // namespace war
