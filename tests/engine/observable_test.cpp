// Events, on-change values and polled values.

#include <gtest/gtest.h>

#include "engine/observable.h"
#include "engine/world.h"
#include "temp_dir.h"

using namespace engine;

// Exercises the ways a value or event reaches its listeners, and the random and clock sources that
// tests can control. A polled value compares at each world step, an observed value calls back
// inside its set, and an event calls whoever is listening when invoked. Each subscription is held
// by an object whose reset ends the delivery, so the tests keep it in a local variable while they
// listen.
TEST(Observable, PolledValueDeliversOnSubscribeAndAtTheNextPollOnly) {
  testing_support::TempDir dir;
  World world(testing_support::TestOptions(dir));
  PolledValue<int> mode(world, 0);
  std::vector<int> seen;
  auto sub = mode.Subscribe([&](const int& v) { seen.push_back(v); });
  EXPECT_EQ(seen, (std::vector<int>{0})) << "delivered at once";
  mode.Set(1);
  EXPECT_EQ(seen, (std::vector<int>{0})) << "never inside the set";
  world.Step();
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
  world.Step();
  EXPECT_EQ(seen, (std::vector<int>{0, 1})) << "no change, no call";
  mode.Set(2);
  // The poll compares with the value last delivered, which is 1, so the passing 2 leaves no trace.
  mode.Set(1);
  world.Step();
  EXPECT_EQ(seen, (std::vector<int>{0, 1})) << "a reverted change is not seen";
  mode.Set(2);
  // The 2 is still waiting for its poll here; ending the subscription drops it.
  sub.Reset();
  world.Step();
  EXPECT_EQ(seen, (std::vector<int>{0, 1})) << "an ended subscription hears nothing";
}

TEST(Observable, ObservedValueHandsOverTheCurrentValueThenOnlyChanges) {
  ObservedValue<float> health(100);
  const ObservedValue<float>& view = health;  // subscribing needs no write access
  std::vector<float> seen;
  auto sub = view.Subscribe([&](const float& v) { seen.push_back(v); });
  EXPECT_EQ(seen, (std::vector<float>{100})) << "delivered at once";
  health.Set(100);
  health.Set(90);
  health.Set(90);
  EXPECT_EQ(seen, (std::vector<float>{100, 90})) << "a set to the same value is no change";
  EXPECT_FLOAT_EQ(health.Get(), 90);
  sub.Reset();
  health.Set(80);
  EXPECT_EQ(seen, (std::vector<float>{100, 90})) << "an ended subscription hears nothing";
}

TEST(Observable, EventListenersMayUnsubscribeDuringInvoke) {
  Event<int> ev;
  std::vector<std::string> calls;
  // Declared ahead of the first listener, which captures it by reference and resets it, though it
  // is filled only afterwards.
  Subscription second;
  auto first = ev.Subscribe([&](int) {
    calls.push_back("first");
    second.Reset();  // removed before its turn: not called
  });
  second = ev.Subscribe([&](int) { calls.push_back("second"); });
  Subscription late;
  auto third = ev.Subscribe([&](int) {
    calls.push_back("third");
    late = ev.Subscribe([&](int) { calls.push_back("late"); });  // added during invoke: not called by it
  });
  ev.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  // The second listener is gone and the late one has joined: first, third and late.
  EXPECT_EQ(ev.ListenerCount(), 3u);
}

TEST(Observable, ASubscriptionMayOutliveItsSource) {
  Subscription sub;
  {
    // The inner scope destroys the event while the subscription lives on.
    Event<> ev;
    sub = ev.Subscribe([] {});
  }
  sub.Reset();  // no crash
  SUCCEED();
}

TEST(RandomSource, BoundsAndSeeds) {
  Random a(42), b(42), c(43);
  bool sawLow = false, sawHighInt = false;
  for (int i = 0; i < 10000; ++i) {
    int v = a.Range(0, 3);
    // Equal seeds must agree on every draw, not just the first.
    EXPECT_EQ(v, b.Range(0, 3));
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "the upper bound is excluded";
    sawLow |= v == 0;
    sawHighInt |= v == 2;
  }
  EXPECT_TRUE(sawLow && sawHighInt);
  // An empty range gives back its lower bound.
  EXPECT_EQ(a.Range(5, 5), 5);
  for (int i = 0; i < 1000; ++i) {
    float f = c.Range(1.0f, 2.0f);
    ASSERT_GE(f, 1.0f);
    // Unlike the integer form, the float form may return its upper bound.
    ASSERT_LE(f, 2.0f);
  }
  Random d(42);
  EXPECT_NE(Random(42).NextU64(), Random(43).NextU64());
  EXPECT_EQ(Random(42).NextU64(), d.NextU64());
}

TEST(WallClockAndStopwatch, AreInjectable) {
  WallClock wall;
  EXPECT_GT(wall.Now(), kUnixEpochTicks) << "the device clock counts from year 1";
  wall.Inject([] { return WallTicks(12345); });
  EXPECT_EQ(wall.Now(), 12345);
  Stopwatch sw;
  std::int64_t fake = 0;
  sw.Inject([&] { return fake; });
  // The injected source counts nanoseconds: 5,000,000 of them are 5 ms.
  fake = 5'000'000;
  EXPECT_DOUBLE_EQ(sw.NowMillis(), 5.0);
}
