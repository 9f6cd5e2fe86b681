/*
 * The component's first frame sets up both handlers before anything is sent, then announces the
 * start and leaves the sending to a routine. Both handlers end in LogCmd or LogEvent, which stamp
 * the frame number read at the moment of delivery. Teardown takes the handlers off the bus while
 * they still exist.
 */
#include "core/bus/self_test.h"

#include "core/bus/message_bus.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace core {

CASTLE_COMPONENT(TestProgram);

void LogCmd(engine::World& world, const ICommand& command) {
  world.GetLog().Info("[" + std::to_string(world.Clock().frame) + "] Command: " + MessageToJsonText(command));
}

void LogEvent(engine::World& world, const IEvent& event) {
  world.GetLog().Info("[" + std::to_string(world.Clock().frame) + "] Event: " + MessageToJsonText(event));
}

void TestProgram::OnFirstFrame() {
  auto& bus = MessageBus::Of(world());
  commandHandler_ = std::make_unique<TestCommandHandler>(world());
  bus.RegisterHandler(*commandHandler_);
  eventHandler_ = std::make_unique<TestEventHandler>(world());
  bus.RegisterHandler(*eventHandler_);
  // Sent after both registrations, so that the event handler is in place to log it.
  bus.DispatchEvent(GameStartedEvent(DateTime{world().Wall().Now()}));
  StartRoutine(TestRoutine(), "TestRoutine");
}

void TestProgram::OnDestroyed() {
  // The handlers would drop out of the bus on their own; saying so is clearer.
  auto* bus = world().FindSystem<MessageBus>();
  // Either handler can still be null if the component is destroyed before its first frame.
  if (!bus) return;
  if (commandHandler_) bus->UnregisterHandler(*commandHandler_);
  if (eventHandler_) bus->UnregisterHandler(*eventHandler_);
}

engine::Routine TestProgram::TestRoutine() {
  // The first round comes 3 s after the start event, not together with it.
  co_await engine::Wait(kPeriod);
  for (;;) {
    auto& bus = MessageBus::Of(world());
    bus.DispatchCommand<TestCommand>();
    bus.DispatchCommand<SuperTestCommand>();
    bus.DispatchEvent<TestEvent>();
    co_await engine::Wait(kPeriod);
  }
}

}  // namespace core
