// The message logger: the ring's limit, the worker's cycles and the file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bus/message_bus.h"
#include "temp_dir.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// These tests drive the bus's message logger from outside: messages are dispatched, a world step
// hands them on, and they wait in the logger's ring until a worker cycle writes them to a file in
// a temporary folder. The fixture picks the worker's wait period, so a test can hold the worker
// asleep for an hour or let it run every few milliseconds. Since the worker runs beside the test,
// checks on the file come after polling for its lines or for its count of completed cycles. The
// worker's own errors are read from the engine log after one more step.
enum class Post { Wall = 0, Castle = 1, Guard = 2 };

CASTLE_EVENT(NumberedEvent, (int, Number));
CASTLE_EVENT(NoteEvent, (std::string, Text));
// The callback member has no JSON form and is missing from the text, while Number after it is
// still written.
CASTLE_COMMAND(FadeCommand, (std::function<void()>, OnFadedOut), (int, Number));
CASTLE_COMMAND(RichCommand, (Post, Location), (engine::Vec3, Where), (std::vector<int>, Ids), (std::optional<float>, Extra),
               (core::DateTime, When), (bool, Flag));

// Builds the exact text expected in the file, so key order counts too: NumberedLine(1, 0) gives
// {"Tag":"NumberedEvent","Tick":0,"Number":1}.
std::string NumberedLine(int n, int tick) {
  return R"({"Tag":"NumberedEvent","Tick":)" + std::to_string(tick) + R"(,"Number":)" + std::to_string(n) + "}";
}

class MessageLoggerTest : public ::testing::Test {
 protected:
  MessageLoggerTest() : world(testing_support::TestOptions(dir, true)) {}

  // Must run before Logger(), because bus is null until then. A wait of 1h leaves the worker
  // asleep unless it is nudged, which makes the ring's content predictable; 2ms lets cycles fall
  // anywhere.
  core::MessageBus& StartBus(std::chrono::milliseconds wait) {
    core::MessageBusSettings settings;
    settings.log.folder = dir.Path();
    settings.log.waitPeriod = wait;
    bus = &core::MessageBus::Init(world, settings);
    return *bus;
  }
  // Needs both a started bus and a living logger. The test that destroys the bus object calls
  // bus->Logger() itself, because the result is null there.
  core::MessageLogger& Logger() { return *bus->Logger(); }
  std::string LogPath() const { return dir / "my_log_0.txt"; }
  std::vector<std::string> FileLines() const { return testing_support::ReadLines(LogPath()); }
  /// Waits until a cycle that began after this call has ended.
  void WaitForFullCycle() {
    // One round is not enough: a cycle already running at the call may have looked at the ring
    // before the caller's message arrived. If the count is 4 and the fifth cycle is running, round
    // one ends at 5, and round two waits for 6, a cycle that must have begun after the call.
    for (int i = 0; i < 2; ++i) {
      const auto start = Logger().CyclesCompleted();
      Logger().Nudge();
      ASSERT_TRUE(testing_support::WaitFor([&] { return Logger().CyclesCompleted() > start; }));
    }
  }

  // Declared before world because world's options are built from it. Destruction runs in reverse,
  // so the world is gone before the folder object.
  testing_support::TempDir dir;
  engine::World world;
  core::MessageBus* bus = nullptr;
};

TEST_F(MessageLoggerTest, RingKeepsNinetyNineAndDropsTheHundredth) {
  // With a short wait the worker could empty the ring between dispatches, and the hundredth
  // message would find room.
  StartBus(1h);
  ASSERT_TRUE(testing_support::WaitFor([&] { return Logger().CyclesCompleted() >= 1; }));  // asleep for the hour now
  for (int i = 1; i <= 100; ++i) bus->DispatchEvent(NumberedEvent(i));
  world.Step();
  EXPECT_EQ(Logger().Waiting(), 99);
  // One dropped message gives one error line.
  EXPECT_THAT(world.GetLog().LinesAt(engine::LogLevel::Error), ElementsAre(core::kBufferFullText));

  Logger().Nudge();
  ASSERT_TRUE(testing_support::WaitFor([&] { return FileLines().size() == 99; }));
  const auto lines = FileLines();
  // The first and last lines show that the newest message, number 100, was dropped and not the
  // oldest. All were sent before the first step, so each has Tick 0.
  EXPECT_EQ(lines.front(), NumberedLine(1, 0));
  EXPECT_EQ(lines.back(), NumberedLine(99, 0));
}

TEST_F(MessageLoggerTest, LinesFollowDeliveryOrderAcrossCycles) {
  StartBus(2ms);
  std::vector<std::string> expected;
  for (int frame = 0; frame < 20; ++frame) {
    for (int k = 0; k < 3; ++k) {
      // Numbers run from 0 to 59 without a gap: frame 2 with k = 1 gives 7, expected with Tick 2.
      // A lost, doubled or swapped line therefore breaks the comparison.
      const int n = frame * 3 + k;
      bus->DispatchEvent(NumberedEvent(n));
      expected.push_back(NumberedLine(n, frame));
    }
    world.Step();
    std::this_thread::sleep_for(1ms);  // let cycles fall between frames
  }
  // Waits for at least the expected count, so a surplus line ends the wait and is then caught by
  // the comparison instead of by a timeout.
  ASSERT_TRUE(testing_support::WaitFor([&] { return FileLines().size() >= expected.size(); }));
  EXPECT_EQ(FileLines(), expected);
  EXPECT_GE(Logger().CyclesCompleted(), 2u);
}

TEST_F(MessageLoggerTest, EmptyCycleLeavesTheFileUntouched) {
  StartBus(1h);
  WaitForFullCycle();
  EXPECT_FALSE(std::filesystem::exists(LogPath())) << "no message, no file";

  bus->DispatchEvent(NumberedEvent(1));
  world.Step();
  WaitForFullCycle();
  ASSERT_EQ(FileLines().size(), 1u);
  // The message is in the file by now, so the next cycles find an empty ring. If one of them wrote
  // anything, the time or the line count would show it.
  const auto time = std::filesystem::last_write_time(LogPath());
  WaitForFullCycle();
  WaitForFullCycle();
  EXPECT_EQ(std::filesystem::last_write_time(LogPath()), time);
  EXPECT_EQ(FileLines().size(), 1u);
}

TEST_F(MessageLoggerTest, DestroyingTheBusObjectStopsTheWorkerAtOnce) {
  StartBus(1h);
  ASSERT_TRUE(testing_support::WaitFor([&] { return Logger().CyclesCompleted() >= 1; }));
  bus->DispatchEvent(NumberedEvent(1));
  world.Step();
  ASSERT_EQ(Logger().Waiting(), 1);

  // The step is timed together with Destroy, so the worker's stop is covered whichever of the two
  // calls does it. The 2s limit is far below the hour the worker would otherwise sleep.
  const auto start = std::chrono::steady_clock::now();
  // Only the proxy's game object is destroyed. The bus itself stays usable: it then reports a null
  // logger and still takes messages.
  world.Destroy(&bus->Proxy()->gameObject());
  world.Step();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "a waiting worker wakes at once";
  EXPECT_EQ(bus->Logger(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(LogPath())) << "messages left in the ring are not written";

  // Later messages reach no logger.
  bus->DispatchEvent(NumberedEvent(2));
  world.Step();
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(MessageLoggerTest, MessageThatCannotBeWrittenCostsOnlyItsOwnLine) {
  StartBus(1h);
  ASSERT_TRUE(testing_support::WaitFor([&] { return Logger().CyclesCompleted() >= 1; }));
  bus->DispatchEvent(NumberedEvent(1));
  // The bytes 0xff and 0xfe are not valid UTF-8, so this text cannot become JSON. It stands
  // between two good messages to show that the lines before and after it survive.
  bus->DispatchEvent(NoteEvent("\xff\xfe not text"));
  bus->DispatchEvent(NumberedEvent(2));
  world.Step();
  WaitForFullCycle();
  EXPECT_THAT(FileLines(), ElementsAre(NumberedLine(1, 0), NumberedLine(2, 0)));
  world.Step();  // the worker's report reaches the engine log on the main thread
  auto errors = world.GetLog().LinesAt(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], ::testing::StartsWith("Can't write message NoteEvent to the log: "));
}

TEST_F(MessageLoggerTest, UnwritableFolderReportsEachCycleAndGoesOn) {
  // The temporary stream closes at the end of this statement, so a regular file already stands
  // where the folder should be when the bus starts. Opening a path below it fails with ENOTDIR.
  std::ofstream(dir / "not-a-folder") << "x";
  core::MessageBusSettings settings;
  settings.log.folder = dir / "not-a-folder";
  settings.log.waitPeriod = 1h;
  bus = &core::MessageBus::Init(world, settings);
  ASSERT_TRUE(testing_support::WaitFor([&] { return Logger().CyclesCompleted() >= 1; }));
  bus->DispatchEvent(NumberedEvent(1));
  world.Step();
  WaitForFullCycle();
  world.Step();
  // One line naming the file and why, not a stack trace a player can't use.
  auto errors = world.GetLog().LinesAt(engine::LogLevel::Error);
  // The helper waits for two cycles, but only the one that had the message to write reports. The
  // empty cycles, including the one before the dispatch, add no error.
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_THAT(errors[0], ::testing::StartsWith("Can't open " + core::MessageLogger::FilePathFor(dir / "not-a-folder")));
  EXPECT_THAT(errors[0], ::testing::HasSubstr(std::strerror(ENOTDIR)));
  EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
  EXPECT_TRUE(Logger().Running());
}

TEST(MessageLogFile, IsMyLog0InTheWorkingFolderUnlessAFolderIsSet) {
  EXPECT_EQ(core::MessageLogger::FilePathFor(""), "my_log_0.txt");
  EXPECT_EQ(core::MessageLogger::FilePathFor("/tmp/logs"), "/tmp/logs/my_log_0.txt");
}

TEST(MessageJson, MembersInOrderCallbacksLeftOut) {
  testing_support::TempDir dir;
  engine::World world(testing_support::TestOptions(dir, true));
  FadeCommand fade([] {}, 3);
  EXPECT_EQ(core::MessageToJsonText(fade), R"({"Tag":"FadeCommand","Tick":0,"Number":3})");
  RichCommand rich(Post::Guard, engine::Vec3(1, 2.5f, -3), {4, 5}, std::nullopt, core::DateTime::FromParts(2024, 12, 31, 23, 59, 58),
                   true);
  // Shows one form for each member type: an enum as its number, a vector as an array of three, an
  // empty optional as null, and a date as text without a zone. The message was never dispatched
  // and has Tick 0.
  EXPECT_EQ(core::MessageToJsonText(rich),
            R"({"Tag":"RichCommand","Tick":0,"Location":2,"Where":[1.0,2.5,-3.0],"Ids":[4,5],"Extra":null,)"
            R"("When":"2024-12-31T23:59:58","Flag":true})");
}

}  // namespace
