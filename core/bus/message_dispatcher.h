#pragma once
// The queued dispatcher behind the message bus.
//
// Sending only queues: no handler runs inside a send. Once a frame Pump()
// delivers the queue in send order and starts no further delivery once 5 ms of
// the pass have gone by (tested before each delivery, never during one), so a
// backlog spreads over frames. Handlers are looked up at delivery: first the
// message class's list in registration order, then the catch-alls of its kind.
// A handler that throws is logged (its message and a stack trace) and the
// delivery goes on with the next handler, so one faulty handler costs the
// others nothing. A list may change while it is walked: a handler removed or
// destroyed meanwhile is skipped, one added hears from the next message on.
//
// Main thread only; no locks.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/bus/handler.h"
#include "core/bus/message.h"

namespace engine {
class World;
class Log;
class Stopwatch;
struct SimClock;
}  // namespace engine

namespace core {

/// The error of registering an object that handles nothing.
inline constexpr const char* kNotAHandlerText = "Target must implement ICommandHandler or IEventHandler";
/// The error line of a second registration (one per class; also for events).
inline constexpr const char* kAlreadyRegisteredText = "This command handler is already registered";

class MessageDispatcher {
 public:
  static constexpr std::int64_t kUpdateTimeLimitNanos = 5'000'000;  ///< Budget of one pump pass: 5 ms.
  static constexpr std::size_t kQueueCapacity = 50;                  ///< Room the queue starts with.
  static constexpr std::size_t kListCapacity = 3;                    ///< Room a handler list starts with.

  /// One registered object of a class's list.
  struct Slot {
    MessageHandler* handler;
    void (*call)(MessageHandler& handler, const IMessage& message);
  };
  struct HandlerList {
    std::vector<Slot> slots;    ///< A slot emptied during a walk has no handler until the walk ends.
    std::uint64_t version = 0;  ///< Bumped by every change.
    int walks = 0;              ///< Walks under way over this list.
    bool emptied = false;       ///< Slots were emptied during a walk.
    bool Contains(const MessageHandler* h) const;
    /// Removes the slots pred picks (empties them while walked); true when any.
    template <class Pred> bool Drop(Pred&& pred);
  };

  /// Uses the world's log, stopwatch (for the budget) and frame counter (for
  /// the Tick of a message made off the world's thread).
  explicit MessageDispatcher(engine::World& world);
  ~MessageDispatcher();
  MessageDispatcher(const MessageDispatcher&) = delete;
  MessageDispatcher& operator=(const MessageDispatcher&) = delete;

  /// Registers for every class the object handles: commands first, then events,
  /// each in declared order. Throws std::logic_error (kNotAHandlerText) for an
  /// object that handles nothing.
  void Register(MessageHandler& handler);
  void Unregister(MessageHandler& handler);
  /// Any object: one that is no handler fails with kNotAHandlerText.
  template <class T> void Register(T& object) { Register(AsHandler(object)); }
  template <class T> void Unregister(T& object) { Unregister(AsHandler(object)); }

  /// One kind only; an object without a class of that kind fails with kNotAHandlerText.
  void RegisterCommandHandler(MessageHandler& handler);
  void UnregisterCommandHandler(MessageHandler& handler);
  void RegisterEventHandler(MessageHandler& handler);
  void UnregisterEventHandler(MessageHandler& handler);

  /// Queues a delivery keyed by T and returns at once.
  template <class T> void DispatchCommand(T command);
  /// Queues a new T made with its parameterless constructor.
  template <class T> void DispatchCommand() { DispatchCommand(T()); }
  template <class T> void DispatchEvent(T event);
  template <class T> void DispatchEvent() { DispatchEvent(T()); }

  /// One pass: delivers queued messages while the budget lasts. An idle frame
  /// costs the one test here.
  void Pump() {
    if (head_ != queue_.size()) PumpPass();
  }

  std::size_t QueueLength() const { return queue_.size() - head_; }
  /// A class's list, made empty first when missing.
  const HandlerList& GetCommandHandlersForType(MessageTypeId type) { return ListFor(MessageKind::Command, type); }
  const HandlerList& GetEventHandlersForType(MessageTypeId type) { return ListFor(MessageKind::Event, type); }

 private:
  friend class MessageHandler;
  struct Pending {
    std::shared_ptr<const IMessage> message;
    MessageTypeId type;
    MessageKind kind;
  };

  template <class T> static MessageHandler& AsHandler(T& object);
  void PumpPass();
  void Enqueue(std::shared_ptr<IMessage> message, MessageTypeId type, MessageKind kind);
  void Deliver(const Pending& pending);
  void Walk(HandlerList& list, const IMessage& message);
  HandlerList& ListFor(MessageKind kind, MessageTypeId type);
  void Add(MessageHandler& handler, MessageKind kind);
  void Remove(MessageHandler& handler, MessageKind kind);
  void Remember(MessageHandler& handler);
  /// Drops a handler that is being destroyed from every list.
  void Forget(const MessageHandler* handler);
  void LogFailure(const std::string& what);

  engine::Log& log_;
  const engine::Stopwatch& stopwatch_;
  const engine::SimClock& clock_;
  std::vector<std::unique_ptr<HandlerList>> commandHandlers_;  ///< By message class.
  std::vector<std::unique_ptr<HandlerList>> eventHandlers_;
  std::vector<Pending> queue_;  ///< First-in-first-out from head_.
  std::size_t head_ = 0;
  std::shared_ptr<MessageDispatcher*> life_;  ///< Handlers hold it weakly to know the dispatcher is gone.
};

template <class T>
MessageHandler& MessageDispatcher::AsHandler(T& object) {
  if constexpr (std::is_base_of_v<MessageHandler, T>) {
    return object;
  } else if constexpr (std::is_polymorphic_v<T>) {
    if (auto* h = dynamic_cast<MessageHandler*>(&object)) return *h;
  }
  throw std::logic_error(kNotAHandlerText);
}

template <class T>
void MessageDispatcher::DispatchCommand(T command) {
  static_assert(std::is_base_of_v<BaseCommand, T>, "DispatchCommand takes a command class");
  Enqueue(std::make_shared<T>(std::move(command)), MessageTypeOf<T>(), MessageKind::Command);
}

template <class T>
void MessageDispatcher::DispatchEvent(T event) {
  static_assert(std::is_base_of_v<BaseEvent, T>, "DispatchEvent takes an event class");
  Enqueue(std::make_shared<T>(std::move(event)), MessageTypeOf<T>(), MessageKind::Event);
}

}  // namespace core
