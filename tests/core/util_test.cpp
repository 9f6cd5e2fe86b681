// The small core utilities: the circular buffer, the synchronous event bus
// and the player marker.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/util/circular_buffer.h"
#include "core/util/event_bus.h"
#include "core/util/player_marker.h"
#include "temp_dir.h"

namespace {

using ::testing::ElementsAre;

template <class T>
std::vector<T> Items(const core::CircularBuffer<T>& b) {
  // The iterators run from front to back, whatever the position of the items in storage.
  return std::vector<T>(b.begin(), b.end());
}

TEST(CircularBuffer, OverwritesAtTheOtherEndWhenFull) {
  core::CircularBuffer<int> b(3);
  // The capacity is 3, so the fourth push drops the 1 at the front and leaves 2, 3, 4.
  for (int i = 1; i <= 4; ++i) b.PushBack(i);
  EXPECT_THAT(Items(b), ElementsAre(2, 3, 4));
  EXPECT_TRUE(b.IsFull());
  // A push at the front of a full buffer drops the back item instead: the 4 goes and 0, 2, 3
  // remain.
  b.PushFront(0);
  EXPECT_THAT(Items(b), ElementsAre(0, 2, 3));
  EXPECT_EQ(b.Front(), 0);
  EXPECT_EQ(b.Back(), 3);
  EXPECT_EQ(b[1], 2);
  EXPECT_THAT(b.ToArray(), ElementsAre(0, 2, 3));

  // The items may lie in storage as two runs, so a caller must take both, in this order. Only
  // their total size and the first item are fixed here, not where the split falls.
  auto [one, two] = b.ToArraySegments();  // the front sits at the storage's end
  EXPECT_EQ(one.size() + two.size(), 3u);
  EXPECT_EQ(one.front(), 0);

  b.PopBack();
  b.PopFront();
  EXPECT_THAT(Items(b), ElementsAre(2));
  b.PopFront();
  EXPECT_TRUE(b.IsEmpty());
  // An empty buffer still gives two segments, both empty, so front() must not be called on them
  // unchecked.
  auto [e1, e2] = b.ToArraySegments();
  EXPECT_TRUE(e1.empty() && e2.empty());
}

TEST(CircularBuffer, StartsFromItemsAndRefusesWhatDoesNotFit) {
  core::CircularBuffer<int> full(2, {7, 8});
  EXPECT_TRUE(full.IsFull());
  // A buffer filled by its constructor overwrites like any other: the 7 makes room for the 9.
  full.PushBack(9);
  EXPECT_THAT(Items(full), ElementsAre(8, 9));

  struct Case {
    const char* name;
    // The faulty call is wrapped so that it runs inside the try below and not while the table is
    // built.
    std::function<void()> call;
    std::string text;
  };
  core::CircularBuffer<int> empty(2);
  // Two items in a capacity of 3 make index 2 a free slot within storage; access is limited by the
  // size, not the capacity.
  core::CircularBuffer<int> two(3, {1, 2});
  const Case cases[] = {
      {"zero capacity", [] { core::CircularBuffer<int>(0); }, "Circular buffer cannot have negative or zero capacity."},
      {"negative capacity", [] { core::CircularBuffer<int>(-1); }, "Circular buffer cannot have negative or zero capacity."},
      {"too many items", [] { core::CircularBuffer<int>(1, {1, 2}); }, "Too many items to fit circular buffer"},
      {"front of empty", [&] { empty.Front(); }, "Cannot access an empty buffer."},
      {"back of empty", [&] { empty.Back(); }, "Cannot access an empty buffer."},
      {"index of empty", [&] { empty[0]; }, "Cannot access index 0. Buffer is empty"},
      {"index past size", [&] { two[2]; }, "Cannot access index 2. Buffer size is 2"},
      {"negative index", [&] { two[-1]; }, "Cannot access index -1. Index is negative"},
      {"pop front of empty", [&] { empty.PopFront(); }, "Cannot take elements from an empty buffer."},
      {"pop back of empty", [&] { empty.PopBack(); }, "Cannot take elements from an empty buffer."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      // The expected text is a std::string, so this compares characters and not pointers.
      EXPECT_EQ(e.what(), c.text);
    }
  }
  // The table's lambdas refer to these two buffers, so this shows that the refused calls changed
  // neither.
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_THAT(Items(two), ElementsAre(1, 2));
}

// Both subscriber interfaces inherit the common base virtually. A class with both then has a
// single base part, and converting it to that base is not ambiguous.
class IRainSubscriber : public virtual core::IGlobalSubscriber {
 public:
  virtual void Rain(std::vector<std::string>& journal) = 0;
};
class ISunSubscriber : public virtual core::IGlobalSubscriber {
 public:
  virtual void Sun(std::vector<std::string>& journal) = 0;
};
class Townsman : public core::Subscribes<IRainSubscriber, ISunSubscriber> {
 public:
  explicit Townsman(std::string name) : name_(std::move(name)) {}
  void Rain(std::vector<std::string>& j) override {
    // The journal entry comes before the hook, so a call is recorded even when the hook throws.
    j.push_back(name_ + " rain");
    if (onRain) onRain();
  }
  void Sun(std::vector<std::string>& j) override { j.push_back(name_ + " sun"); }
  std::function<void()> onRain;

 private:
  std::string name_;
};

TEST(EventBus, CallsEverySubscriberOfOneInterface) {
  testing_support::TempDir dir;
  engine::World world(testing_support::TestOptions(dir, true));
  auto& events = core::EventBus::Of(world);
  std::vector<std::string> journal;
  auto rain = [&](IRainSubscriber& s) { s.Rain(journal); };

  events.RaiseEvent<IRainSubscriber>(rain);  // nobody subscribed yet: nothing happens
  Townsman ann("ann"), bob("bob"), cid("cid");
  EXPECT_EQ(core::EventBus::GetSubscribersTypes(ann).size(), 2u);
  events.Subscribe(ann);
  events.Subscribe(bob);
  // Repeated subscriptions are not merged, so bob gets two entries in each list and is called
  // twice per event.
  events.Subscribe(bob);  // twice: called twice
  events.Subscribe(cid);
  events.RaiseEvent<ISunSubscriber>([&](ISunSubscriber& s) { s.Sun(journal); });
  EXPECT_THAT(journal, ElementsAre("ann sun", "bob sun", "bob sun", "cid sun"));

  // Removed during a raise: not called later in it; the list is compacted after.
  journal.clear();
  // Ann is called first and removes cid while the raise is still walking the list, so cid's entry
  // must be skipped without disturbing the walk over the others.
  ann.onRain = [&] { events.Unsubscribe(cid); };
  // An exception is caught per call and its text logged. The raise goes on, so bob's two entries
  // give two "wet" lines.
  bob.onRain = [] { throw std::runtime_error("wet"); };
  events.RaiseEvent<IRainSubscriber>(rain);
  EXPECT_THAT(journal, ElementsAre("ann rain", "bob rain", "bob rain"));
  EXPECT_THAT(world.GetLog().LinesAt(engine::LogLevel::Error), ElementsAre("wet", "wet"));
  // Four entries less cid leave three: ann, bob and bob. The sun list shrinks as well, because
  // Unsubscribe removes an object from all its interfaces.
  EXPECT_EQ(events.Find(typeid(IRainSubscriber))->List().size(), 3u);
  EXPECT_EQ(events.Find(typeid(ISunSubscriber))->List().size(), 3u);
}

TEST(PlayerMarker, IsTheSingleInstanceWhileItLives) {
  testing_support::TempDir dir;
  engine::World world(testing_support::TestOptions(dir, true));
  EXPECT_EQ(core::PlayerMarker::I(world), nullptr);
  auto* hero = world.CreateObject("Hero");
  auto* marker = hero->AddComponent<core::PlayerMarker>();
  EXPECT_EQ(core::PlayerMarker::I(world), marker);
  world.Destroy(hero);
  // The lookup is checked after a step, when the destroyed hero has taken its marker along and the
  // place is free again.
  world.Step();
  EXPECT_EQ(core::PlayerMarker::I(world), nullptr);
}

}  // namespace
