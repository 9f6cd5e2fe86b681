#pragma once
// A synchronous publish-subscribe hub beside the queued bus: a raise calls an
// action on every subscriber of one subscriber interface, at once.
//
//   class IWeatherSubscriber : public virtual core::IGlobalSubscriber {
//    public:
//     virtual void RainStarted() = 0;
//   };
//   class Townsman : public core::Subscribes<IWeatherSubscriber> { ... };
//   auto& events = core::EventBus::Of(world);
//   events.Subscribe(townsman);
//   events.RaiseEvent<IWeatherSubscriber>([](IWeatherSubscriber& s) { s.RainStarted(); });
//
// A subscriber removed during a raise is not called later in it; its entry is
// emptied and the list compacted when the outermost raise ends. Subscribers
// added during a raise are called from the next raise on. Main thread only.

#include <functional>
#include <span>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/world.h"

namespace core {

/// The base of every subscriber interface (derive from it virtually).
class IGlobalSubscriber {
 public:
  virtual ~IGlobalSubscriber() = default;
  /// The subscriber interfaces of the object's class, in the class's order.
  virtual std::span<const std::type_index> SubscriberTypes() const = 0;
};

/// Lists the subscriber interfaces a class implements.
template <class... Interfaces>
class Subscribes : public Interfaces... {
  static_assert((std::is_base_of_v<IGlobalSubscriber, Interfaces> && ...), "subscriber interfaces extend IGlobalSubscriber");

 public:
  std::span<const std::type_index> SubscriberTypes() const override {
    static const std::type_index types[] = {typeid(Interfaces)...};
    return types;
  }
};

class SubscribersList {
 public:
  void Add(IGlobalSubscriber* s) { list_.push_back(s); }
  /// Outside a raise: removes the first occurrence. During one: empties it.
  void Remove(IGlobalSubscriber* s);
  /// Drops emptied entries, when a raise emptied any.
  void Cleanup();
  const std::vector<IGlobalSubscriber*>& List() const { return list_; }
  bool Executing() const { return executing_ > 0; }

 private:
  friend class EventBus;
  bool needsCleanUp_ = false;
  int executing_ = 0;  ///< Raises walking the list (a raise may raise again).
  std::vector<IGlobalSubscriber*> list_;
};

class EventBus final : public engine::WorldSystem {
 public:
  explicit EventBus(engine::World& world) : world_(world) {}
  static EventBus& Of(engine::World& world) { return world.System<EventBus>(); }

  /// Appends to the list of each of its interfaces (no check for an entry already there).
  void Subscribe(IGlobalSubscriber& subscriber);
  void Unsubscribe(IGlobalSubscriber& subscriber);
  /// Calls the action on every subscriber of TSubscriber; a throwing action is
  /// logged as one error line and the walk goes on. No subscriber: nothing happens.
  template <class TSubscriber>
  void RaiseEvent(const std::function<void(TSubscriber&)>& action) {
    RaiseOn(typeid(TSubscriber), [&](IGlobalSubscriber& s) {
      if (auto* t = dynamic_cast<TSubscriber*>(&s)) action(*t);
    });
  }
  static std::span<const std::type_index> GetSubscribersTypes(const IGlobalSubscriber& s) { return s.SubscriberTypes(); }
  /// The list of an interface, or null when it never had a subscriber.
  const SubscribersList* Find(std::type_index type) const;

 private:
  void RaiseOn(std::type_index type, const std::function<void(IGlobalSubscriber&)>& call);

  engine::World& world_;
  std::unordered_map<std::type_index, SubscribersList> subscribers_;
};

}  // namespace core
