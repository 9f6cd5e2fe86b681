#include "core/bus/message_bus.h"

#include "engine/reflect.h"

namespace core {

CASTLE_COMPONENT(EventProxy);

MessageBus& MessageBus::Init(engine::World& world) { return world.System<MessageBus>(); }

MessageBus& MessageBus::Init(engine::World& world, const MessageBusSettings& settings) {
  if (auto* bus = world.FindSystem<MessageBus>()) return *bus;
  // The system is made by the world with the world alone; the settings reach
  // its constructor through the instance registry for that one call.
  MessageBusSettings copy = settings;
  world.SetInstance<MessageBusSettings>(&copy);
  struct Clear {
    engine::World& w;
    MessageBusSettings* s;
    ~Clear() { w.ClearInstance(s); }
  } clear{world, &copy};
  return world.System<MessageBus>();
}

MessageBus::MessageBus(engine::World& world) : world_(world), dispatcher_(world) {
  const MessageBusSettings* given = world.Instance<MessageBusSettings>();
  const MessageBusSettings settings = given ? *given : MessageBusSettings{};

  engine::GameObject* object = world.CreateObject(kMessageBusProxyName);
  object->SetHidden(true);
  object->KeepAcrossLoads();
  EventProxy* proxy = object->AddComponent<EventProxy>();
  proxy_ = engine::Handle<EventProxy>(proxy);
  proxy->OnDestroyEvent.Add([this] { Shutdown(); });

  logger_ = std::make_unique<MessageLogger>(world.GetLog(), settings.log);
  // The first registration of the world: the logger is the first catch-all.
  dispatcher_.Register(*logger_);
}

MessageBus::~MessageBus() { Shutdown(); }

void MessageBus::AfterFrame(double) {
  dispatcher_.Pump();
  if (logger_) logger_->FlushWorkerReports();
}

void MessageBus::Shutdown() {
  if (!logger_) return;
  dispatcher_.Unregister(*logger_);
  logger_->Dispose();
  logger_.reset();
}

}  // namespace core
