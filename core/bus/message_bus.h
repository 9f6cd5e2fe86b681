#pragma once
// The message bus of one world: the queued dispatcher, its logger and the
// hidden object "MessageBusEventProxy" that survives scene loads.
//
// It is an engine system, so the world owns it and nothing outlives the world:
//
//   core::MessageBus::Init(world);               // at load, before the first scene
//   auto& bus = core::MessageBus::Of(world());   // anywhere else
//   bus.RegisterHandler(*this);
//   bus.DispatchCommand(CreateUnitRequestCommand(UnitType::Archer, UnitLocation::Wall));
//
// Set-up runs on first use: the proxy object, the dispatcher (pumped once a
// frame, after the components' frame work), the logger with its worker thread,
// and the logger's registration as the first catch-all. Destroying the proxy
// object runs the shutdown step: the logger is unregistered and stopped. The
// dispatcher goes on delivering to the remaining handlers.

#include <chrono>
#include <memory>
#include <string>

#include "core/bus/message_dispatcher.h"
#include "core/bus/message_logger.h"
#include "engine/component.h"
#include "engine/observable.h"
#include "engine/world.h"

namespace core {

/// The name of the bus's hidden object.
inline constexpr const char* kMessageBusProxyName = "MessageBusEventProxy";

/// On the bus's hidden object: tells when the object starts and when it goes.
class EventProxy final : public engine::Component {
 public:
  engine::Event<> OnStartEvent;    ///< Raised on the object's first frame.
  engine::Event<> OnDestroyEvent;  ///< Raised when the object is destroyed.
  void OnFirstFrame() override { OnStartEvent.Invoke(); }
  void OnDestroyed() override { OnDestroyEvent.Invoke(); }
};

struct MessageBusSettings {
  MessageLogSettings log;  ///< Where the message log goes and how often it is written.
};

class MessageBus final : public engine::WorldSystem {
 public:
  /// The set-up, with the settings given to Init or the defaults.
  explicit MessageBus(engine::World& world);
  ~MessageBus() override;

  /// The load-time hook: sets the bus up now. Settings count only for the first
  /// set-up of a world; later calls return the bus as it is.
  static MessageBus& Init(engine::World& world);
  static MessageBus& Init(engine::World& world, const MessageBusSettings& settings);
  /// The world's bus, set up on first use.
  static MessageBus& Of(engine::World& world) { return world.System<MessageBus>(); }

  /// Registers a whole object for every class it handles (see Handles<...>).
  template <class T> void RegisterHandler(T& object) { dispatcher_.Register(object); }
  template <class T> void UnregisterHandler(T& object) { dispatcher_.Unregister(object); }
  template <class T> void DispatchCommand(T command) { dispatcher_.DispatchCommand(std::move(command)); }
  template <class T> void DispatchCommand() { dispatcher_.DispatchCommand<T>(); }
  template <class T> void DispatchEvent(T event) { dispatcher_.DispatchEvent(std::move(event)); }
  template <class T> void DispatchEvent() { dispatcher_.DispatchEvent<T>(); }

  MessageDispatcher& Dispatcher() { return dispatcher_; }
  /// Null once the shutdown step has run.
  MessageLogger* Logger() { return logger_.get(); }
  /// The component on the hidden object; null once the object is gone.
  EventProxy* Proxy() const { return proxy_.Get(); }

  void AfterFrame(double dt) override;

 private:
  void Shutdown();

  engine::World& world_;
  MessageDispatcher dispatcher_;
  engine::Handle<EventProxy> proxy_;
  std::unique_ptr<MessageLogger> logger_;
};

}  // namespace core
