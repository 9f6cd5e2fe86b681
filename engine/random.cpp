/*
 * Produces repeatable random numbers: a seed is spread over four state words, NextU64 steps them,
 * and the integer and float helpers draw from it.
 */
#include "engine/random.h"

namespace engine {
namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
  // SplitMix advances seed by reference, so the four words differ; an all-zero state would yield
  // only zeros.
  for (auto& s : s_) s = SplitMix(seed);
}

std::uint64_t Random::NextU64() {  // xoshiro256**
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Taken in 64 bits, since INT_MAX - INT_MIN overflows an int.
  std::uint64_t span = std::uint64_t(std::int64_t(hi) - std::int64_t(lo));
  // Rejection keeps every value equally likely.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  // With span 10, limit ends in 610, so the six highest draws are repeated.
  do r = NextU64(); while (r >= limit);
  return int(std::int64_t(lo) + std::int64_t(r % span));
}

float Random::Value() {
  // 24 bits over 2^24 - 1 reaches both 0 and 1 exactly.
  return float(NextU64() >> 40) / float((1u << 24) - 1);
}

float Random::Range(float lo, float hi) {
  float v = lo + (hi - lo) * Value();
  // Rounding in the sum may land just above hi.
  return v > hi && hi >= lo ? hi : v;
}

}  // namespace engine
