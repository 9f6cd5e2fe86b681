#pragma once
// The world's one seeded random source. Its own generator (not <random>'s
// distributions) so that a seed plays the same on every platform.

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);

  /// Integer in [lo, hi): the upper bound is excluded; lo when hi <= lo.
  int Range(int lo, int hi);
  /// Float in [lo, hi]: both ends included.
  float Range(float lo, float hi);
  /// Float in [0, 1], both ends included.
  float Value();
  std::uint64_t NextU64();

 private:
  std::uint64_t s_[4];
};

}  // namespace engine
