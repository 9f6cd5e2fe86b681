/*
 * Decides which wave comes next and what it is made of. A number inside the hand-made table gives
 * the same counts and types on each call and makes no draws; any other number is put together from
 * random draws, so asking twice can give two different waves. ChooseWaveNumber does not check the
 * stored number, and WaveFor accepts whatever it returns.
 */
#include "war/waves/wave_table.h"

#include <array>

namespace war {

namespace {

// Filled by position from the table rows, so the field order of WaveCounts and WaveTemplates has
// to match the column order given there; swapping two fields would shift the numbers without an
// error.
struct HandMadeWave {
  WaveCounts counts;
  WaveTemplates types;
};

// Counts: goblins, orcs, ladders, catapults, rams, towers, ballistas.
// Types: goblin, orc, ladder, catapult, ram, tower, ballista.
constexpr std::array<HandMadeWave, kLastHandMadeWave + 1> kHandMade{{
    /* 0 */ {{3, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
    /* 1 */ {{6, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
    /* 2 */ {{8, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
    /* 3 */ {{6, 2, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
    /* 4 */ {{0, 5, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
    /* 5 */ {{10, 0, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
    /* 6 */ {{6, 2, 1, 0, 0, 0, 0}, {2, 1, 1, 1, 1, 1, 1}},
    /* 7 */ {{12, 0, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 1}},
    /* 8 */ {{12, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
    /* 9 */ {{5, 0, 0, 0, 0, 0, 0}, {3, 1, 1, 1, 1, 1, 1}},
    /* 10 */ {{8, 0, 0, 1, 1, 0, 1}, {3, 1, 1, 1, 1, 1, 1}},
    /* 11 */ {{8, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
    /* 12 */ {{10, 2, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
    /* 13 */ {{8, 6, 1, 0, 0, 0, 1}, {2, 1, 1, 1, 1, 1, 1}},
    /* 14 */ {{14, 1, 1, 0, 0, 1, 0}, {1, 1, 1, 1, 1, 1, 1}},
    /* 15 */ {{5, 8, 2, 1, 0, 1, 0}, {1, 2, 1, 1, 1, 1, 1}},
    /* 16 */ {{5, 8, 2, 1, 0, 1, 0}, {1, 2, 1, 1, 1, 1, 1}},
    /* 17 */ {{10, 6, 0, 0, 0, 0, 2}, {1, 1, 1, 1, 1, 1, 1}},
    /* 18 */ {{20, 0, 0, 0, 1, 1, 2}, {1, 1, 1, 1, 1, 1, 1}},
    /* 19 */ {{14, 0, 1, 1, 0, 0, 2}, {2, 1, 1, 1, 1, 1, 1}},
    /* 20 */ {{14, 6, 2, 2, 1, 1, 0}, {3, 2, 1, 1, 2, 1, 1}},
    /* 21 */ {{8, 5, 2, 0, 0, 0, 0}, {2, 2, 1, 1, 1, 1, 1}},
    /* 22 */ {{8, 8, 0, 0, 0, 2, 0}, {1, 3, 1, 1, 1, 1, 1}},
    /* 23 */ {{10, 10, 0, 0, 1, 2, 1}, {1, 1, 1, 1, 1, 1, 1}},
    /* 24 */ {{24, 0, 0, 0, 1, 2, 0}, {1, 1, 1, 1, 1, 1, 1}},
    /* 25 */ {{0, 15, 0, 3, 1, 2, 0}, {1, 2, 1, 1, 1, 1, 1}},
    /* 26 */ {{0, 15, 4, 0, 1, 2, 0}, {1, 2, 2, 1, 2, 1, 1}},
    /* 27 */ {{20, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
    /* 28 */ {{0, 15, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
    /* 29 */ {{6, 10, 0, 0, 0, 0, 2}, {2, 2, 1, 1, 1, 1, 1}},
    /* 30 */ {{6, 8, 1, 2, 2, 0, 0}, {3, 4, 1, 1, 1, 1, 1}},
}};

/// r(a..b): both ends included.
int Between(const IntDraw& draw, int a, int b) { return draw(a, b + 1); }

// Number 40 is an assault, 41 is not. With a seeded draw the order of the statements is part of
// the result: moving one changes the values that follow.
Wave Generated(int number, const IntDraw& draw) {
  Wave w;
  w.number = number;
  const bool assault = number % 10 == 0;  // every tenth wave is a large assault
  if (assault) {
    w.types = {4, 4, 4, 1, 2, 2, 1};
    w.counts.goblins = Between(draw, 8, 11);
    w.counts.orcs = Between(draw, 8, 11);
    w.counts.ladders = Between(draw, 4, 8);
    // From here on the lower bounds are 1, so an assault brings every kind of engine. The upper
    // bounds for ladders, rams and towers equal the limits of the formation.
    w.counts.catapults = Between(draw, 1, 3);
    w.counts.rams = Between(draw, 1, 2);
    w.counts.siegeTowers = Between(draw, 1, 4);
    w.counts.ballistas = Between(draw, 1, 3);
  } else {
    w.types.goblin = Between(draw, 1, 3);
    w.types.orc = Between(draw, 1, 3);
    w.types.ladder = Between(draw, 1, 2);
    w.types.catapult = 1;
    w.types.gateBreaker = 2;
    w.types.siegeWeapon = 2;
    w.types.ballista = 1;
    // Makes 10 to 18 foot soldiers in all, while each engine count below may come out as 0.
    w.counts.goblins = Between(draw, 5, 9);
    w.counts.orcs = Between(draw, 5, 9);
    w.counts.ladders = Between(draw, 0, 4);
    w.counts.catapults = Between(draw, 0, 1);
    w.counts.rams = Between(draw, 0, 1);
    w.counts.siegeTowers = Between(draw, 0, 2);
    w.counts.ballistas = Between(draw, 0, 1);
  }
  return w;
}

}  // namespace

// A current number of 0 or less counts as not chosen yet. An unfinished tutorial then takes table
// row 0, even if another number is stored.
int ChooseWaveNumber(int current, bool tutorialActive, bool tutorialCompleted, int stored) {
  if (current > 0) return current;  // held from day to day; the victory raises it
  if (tutorialActive && !tutorialCompleted) return 0;
  return stored;
}

Wave WaveFor(int number, const IntDraw& draw) {
  // Sends negative numbers to the generator as well, which keeps the table index below in range.
  if (number < 0 || number > kLastHandMadeWave) return Generated(number, draw);
  const HandMadeWave& h = kHandMade[static_cast<std::size_t>(number)];
  Wave w;
  w.number = number;
  w.counts = h.counts;
  w.types = h.types;
  return w;
}

}  // namespace war
