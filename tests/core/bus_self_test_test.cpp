// The bus self-test running in a headless world on the fixed clock: what the
// engine log shows and what the message log file receives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/bus/message_bus.h"
#include "core/bus/self_test.h"
#include "temp_dir.h"
#include "wait_for.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::vector<std::string> InfoLines(engine::World& world) { return world.GetLog().LinesAt(engine::LogLevel::Info); }

std::string TagOf(const std::string& jsonLine) { return core::MessageJson::parse(jsonLine).at("Tag").get<std::string>(); }

TEST(BusSelfTest, LogsEachRoundInOrderAndTheFileAgrees) {
  testing_support::TempDir dir;
  engine::World world(testing_support::TestOptions(dir, true));
  world.Wall().Inject([] { return core::DateTime::FromParts(2025, 3, 14, 15, 9, 26).ticks; });
  core::MessageBusSettings settings;
  settings.log.folder = dir.Path();
  settings.log.waitPeriod = std::chrono::milliseconds(2);
  auto& bus = core::MessageBus::Init(world, settings);

  world.CreateObject("SelfTest")->AddComponent<core::TestProgram>();
  world.Step();  // first frame: registers, sends, and the pump delivers after the frame's work
  EXPECT_THAT(InfoLines(world),
              ElementsAre(R"([0] Event: {"Tag":"GameStarted","Tick":0,"Time":"2025-03-14T15:09:26"})"));

  world.RunSeconds(3.0 + 1.0 / 60);
  auto lines = InfoLines(world);
  ASSERT_EQ(lines.size(), 4u);
  // Started in frame 0 at 1/60 s, the routine wakes in the frame that reaches 3 + 1/60 s:
  // frame 180, which also delivers what it sent.
  EXPECT_EQ(lines[1], R"([180] Command: {"Tag":"TestCommand","Tick":180})");
  EXPECT_EQ(lines[2], R"([180] Command: {"Tag":"SuperTestCommand","Tick":180})");
  EXPECT_EQ(lines[3], R"([180] Event: {"Tag":"TestEvent","Tick":180})");

  world.RunSeconds(6.0);  // two more rounds, each handled once
  lines = InfoLines(world);
  ASSERT_EQ(lines.size(), 10u);
  for (std::size_t round = 0; round < 3; ++round) {
    EXPECT_THAT(lines[1 + round * 3], HasSubstr("Command: {\"Tag\":\"TestCommand\""));
    EXPECT_THAT(lines[2 + round * 3], HasSubstr("Command: {\"Tag\":\"SuperTestCommand\""));
    EXPECT_THAT(lines[3 + round * 3], HasSubstr("Event: {\"Tag\":\"TestEvent\""));
  }
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);

  const std::string path = dir / "my_log_0.txt";
  ASSERT_TRUE(testing_support::WaitFor([&] { return testing_support::ReadLines(path).size() >= 10; }));
  std::vector<std::string> tags;
  for (const auto& l : testing_support::ReadLines(path)) tags.push_back(TagOf(l));
  EXPECT_THAT(tags, ElementsAre("GameStarted", "TestCommand", "SuperTestCommand", "TestEvent", "TestCommand",
                                "SuperTestCommand", "TestEvent", "TestCommand", "SuperTestCommand", "TestEvent"));
  EXPECT_NE(bus.Logger(), nullptr);
}

TEST(BusSelfTest, EndsWithItsObject) {
  testing_support::TempDir dir;
  engine::World world(testing_support::TestOptions(dir, true));
  core::MessageBusSettings settings;
  settings.log.folder = dir.Path();
  core::MessageBus::Init(world, settings);
  auto* object = world.CreateObject("SelfTest");
  object->AddComponent<core::TestProgram>();
  world.RunSeconds(1);
  world.Destroy(object);
  world.RunSeconds(5);
  EXPECT_EQ(InfoLines(world).size(), 1u) << "no rounds after the test's end";
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

}  // namespace
