// The main-thread work queue: work queued from another thread runs on the
// main thread in the next frame's drain, in order.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/util/main_thread_dispatcher.h"
#include "temp_dir.h"

namespace {

using ::testing::ElementsAre;

TEST(MainThreadDispatcher, RunsQueuedWorkOnTheMainThreadEachFrame) {
  testing_support::TempDir dir;
  engine::World world(testing_support::TestOptions(dir, true));
  auto& queue = core::MainThreadDispatcher::Init(world);
  std::vector<std::string> journal;
  const auto mainThread = std::this_thread::get_id();
  std::atomic<bool> wrongThread{false};

  std::thread worker([&] {
    for (int i = 0; i < 50; ++i)
      queue.Dispatch([&, i] {
        if (std::this_thread::get_id() != mainThread) wrongThread = true;
        if (i == 0) journal.push_back("from worker");
      });
  });
  worker.join();
  queue.Dispatch([&] { throw std::runtime_error("spilled"); });
  queue.Dispatch([&] {
    journal.push_back("after the throw");
    queue.Dispatch([&] { journal.push_back("same drain"); });
  });
  queue.DispatchOnNextFrame([&] { journal.push_back("next frame"); });
  EXPECT_THAT(journal, ::testing::IsEmpty());

  // Between frames, the coming frame is the next one: the routine's wait ends
  // in the same frame whose drain runs the queued work.
  world.Step();
  EXPECT_THAT(journal, ElementsAre("from worker", "after the throw", "same drain", "next frame"));
  EXPECT_FALSE(wrongThread);
  auto errors = world.GetLog().LinesAt(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "spilled");
  journal.clear();
  world.Step();
  queue.DispatchOnNextFrame([&] { journal.push_back("later"); });
  queue.Dispatch([&] { journal.push_back("queued"); });
  world.Step();
  EXPECT_THAT(journal, ElementsAre("queued", "later"));
  EXPECT_EQ(queue.Pending(), 0u);
}

}  // namespace
