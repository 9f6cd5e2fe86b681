#pragma once
// Handler objects of the queued bus. A class lists the message classes it
// handles, in order, and has one Handle overload for each:
//
//   class Barracks : public engine::Component,
//                    public core::Handles<CreateArmyUnitCommand, UnitRequestCreatedEvent> {
//     void Handle(const CreateArmyUnitCommand& c) override;
//     void Handle(const UnitRequestCreatedEvent& e) override;
//   };
//
// Listing core::ICommand or core::IEvent makes the object a catch-all of that
// kind (Handle(const core::ICommand&)). A class has one Handles<...> list;
// a missing Handle overload is a compile error.
//
// A handler destroyed while registered drops out of every list it is in, so
// the bus never calls an object after its end.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "core/bus/message.h"

namespace core {

class MessageDispatcher;
class MessageHandler;

enum class MessageKind : std::uint8_t { Command, Event };

/// One handled class of a handler object and the call that hands it a message.
struct HandlerEntry {
  MessageKind kind;
  MessageTypeId type;
  void (*call)(MessageHandler& handler, const IMessage& message);
};

class MessageHandler {
 public:
  virtual ~MessageHandler();
  /// The handled classes, in the order the class declares them.
  virtual std::span<const HandlerEntry> HandlerEntries() const = 0;

 protected:
  MessageHandler() = default;
  // A copy is registered nowhere.
  MessageHandler(const MessageHandler&) {}
  MessageHandler& operator=(const MessageHandler&) { return *this; }

 private:
  friend class MessageDispatcher;
  /// Dispatchers this object was registered with (expired once they are gone).
  std::vector<std::weak_ptr<MessageDispatcher*>> registeredWith_;
};

/// The Handle entry of one class.
template <class T>
class HandlerOf {
 public:
  virtual void Handle(const T& message) = 0;

 protected:
  ~HandlerOf() = default;
};

template <class T>
constexpr bool kIsMessageClass = std::is_base_of_v<ICommand, T> != std::is_base_of_v<IEvent, T>;

template <class... Ts>
class Handles : public MessageHandler, public HandlerOf<Ts>... {
  static_assert((kIsMessageClass<Ts> && ...), "Handles<...> lists command and event classes");

 public:
  std::span<const HandlerEntry> HandlerEntries() const override {
    static const std::array<HandlerEntry, sizeof...(Ts)> entries{Entry<Ts>()...};
    return entries;
  }

 private:
  template <class T>
  static HandlerEntry Entry() {
    return {std::is_base_of_v<ICommand, T> ? MessageKind::Command : MessageKind::Event, MessageTypeOf<T>(),
            [](MessageHandler& h, const IMessage& m) {
              static_cast<HandlerOf<T>&>(static_cast<Handles&>(h)).Handle(static_cast<const T&>(m));
            }};
  }
};

}  // namespace core
