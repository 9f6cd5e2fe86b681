#pragma once
// The bus self-test: a component that sends messages of its own every 3 s and
// handlers that write what they receive to the engine log, while the message
// logger writes the same messages to its file. It runs only where a scene
// places a TestProgram.

#include <memory>

#include "core/bus/handler.h"
#include "core/bus/message.h"
#include "core/util/date_time.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace engine {
class World;
}

namespace core {

CASTLE_COMMAND(TestCommand);
CASTLE_COMMAND(SuperTestCommand);
CASTLE_EVENT(TestEvent);
/// Time: the local wall-clock time at which the self-test started.
CASTLE_EVENT_TAGGED(GameStartedEvent, "GameStarted", (DateTime, Time));

/// "[frame] Command: {json}" and "[frame] Event: {json}", with the frame of the delivery.
void LogCmd(engine::World& world, const ICommand& command);
void LogEvent(engine::World& world, const IEvent& event);

class TestCommandHandler final : public Handles<TestCommand, SuperTestCommand> {
 public:
  explicit TestCommandHandler(engine::World& world) : world_(world) {}
  void Handle(const TestCommand& c) override { LogCmd(world_, c); }
  void Handle(const SuperTestCommand& c) override { LogCmd(world_, c); }
  /// Offered for any command, but not declared: the bus never calls it.
  void Handle(const ICommand& c) { LogCmd(world_, c); }

 private:
  engine::World& world_;
};

class TestEventHandler final : public Handles<TestEvent, GameStartedEvent> {
 public:
  explicit TestEventHandler(engine::World& world) : world_(world) {}
  void Handle(const TestEvent& e) override { LogEvent(world_, e); }
  void Handle(const GameStartedEvent& e) override { LogEvent(world_, e); }

 private:
  engine::World& world_;
};

class TestProgram final : public engine::Component {
 public:
  static constexpr double kPeriod = 3.0;  ///< Seconds between rounds of test messages.

  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  engine::Routine TestRoutine();

  std::unique_ptr<TestCommandHandler> commandHandler_;
  std::unique_ptr<TestEventHandler> eventHandler_;
};

}  // namespace core
