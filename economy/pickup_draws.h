#pragma once
// The beans' and the bricks' random source: a stream of its own off the
// world's seed, as the chests' rolls have, for which bean a row lays, where
// the day's bricks lie and how a bean or a brick flies out of a chest, so
// that the rows filling each peace leave the rest of play's draws as they were.

#include "engine/random.h"
#include "engine/world.h"

namespace economy {

class PickupDraws final : public engine::WorldSystem {
 public:
  explicit PickupDraws(engine::World& world) : rng(world.Seed() ^ 0x6265616e735f6231ull) {}
  engine::Random rng;
  static engine::Random& Of(engine::World& world) { return world.System<PickupDraws>().rng; }
};

}  // namespace economy
