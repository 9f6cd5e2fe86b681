// The clock a thread plays on, which stamps values with the frame of their
// making: the newest living one, whatever order the clocks end in.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

#include "engine/clock.h"

namespace {

using engine::PlayingClock;
using engine::PlayingFrame;
using engine::SimClock;

TEST(PlayingClock, TheNewestLivingClockIsReadWhicheverEndsFirst) {
  ASSERT_FALSE(PlayingFrame()) << "no world plays here";
  SimClock a, b, c;
  a.frame = 1;
  b.frame = 2;
  c.frame = 3;
  auto pa = std::make_unique<PlayingClock>(a);
  auto pb = std::make_unique<PlayingClock>(b);
  auto pc = std::make_unique<PlayingClock>(c);
  EXPECT_EQ(PlayingFrame(), 3u);
  pb.reset();  // a middle one ends
  EXPECT_EQ(PlayingFrame(), 3u);
  pc.reset();
  EXPECT_EQ(PlayingFrame(), 1u);
  pb = std::make_unique<PlayingClock>(b);
  pa.reset();  // the oldest ends before the newer
  EXPECT_EQ(PlayingFrame(), 2u);
  b.frame = 7;
  EXPECT_EQ(PlayingFrame(), 7u) << "read live, not copied";
  std::optional<std::uint64_t> elsewhere = 99;
  std::thread([&] { elsewhere = PlayingFrame(); }).join();
  EXPECT_FALSE(elsewhere) << "another thread has its own";
  pb.reset();
  EXPECT_FALSE(PlayingFrame());
}

}  // namespace
