/*
 * Queues messages and later calls the handlers listed for each one's class, then the catch-alls of
 * its kind. Registration turns a handler's entries into slots, kept in one list per kind and
 * class; a pump pass takes messages from the front of the queue and walks those lists. Handlers
 * may send, register, unregister or be destroyed during a call, so queue entries and slots are
 * taken out before use, and a list under a walk never shrinks. A weak token held by each handler
 * lets handler and dispatcher be destroyed in either order.
 */
#include "core/bus/message_dispatcher.h"

#include <algorithm>

#include "engine/world.h"

namespace core {

namespace {
// The two base classes have type ids like any message class, so catch-alls sit in ordinary lists
// and need no separate storage.
MessageTypeId CatchAllOf(MessageKind kind) {
  return kind == MessageKind::Command ? MessageTypeOf<ICommand>() : MessageTypeOf<IEvent>();
}

bool HasKind(const MessageHandler& h, MessageKind kind) {
  for (const auto& e : h.HandlerEntries())
    if (e.kind == kind) return true;
  return false;
}
}  // namespace

// A token that no longer locks belongs to a dispatcher already destroyed, whose lists went with
// it, so it is passed over.
MessageHandler::~MessageHandler() {
  for (auto& weak : registeredWith_)
    if (auto d = weak.lock()) (*d)->Forget(this);
}

bool MessageDispatcher::HandlerList::Contains(const MessageHandler* h) const {
  return h && std::any_of(slots.begin(), slots.end(), [h](const Slot& s) { return s.handler == h; });
}

// Erasing during a walk would shift later slots under its index and make it miss one, so slots are
// then only emptied; the outermost walk erases them when it ends.
template <class Pred>
bool MessageDispatcher::HandlerList::Drop(Pred&& pred) {
  bool any = false;
  if (walks > 0) {
    // Emptied in place: the walk under way skips the slot and keeps its place.
    for (auto& s : slots)
      if (s.handler && pred(s)) {
        s.handler = nullptr;
        any = emptied = true;
      }
  } else {
    any = std::erase_if(slots, pred) > 0;
  }
  if (any) ++version;
  return any;
}

MessageDispatcher::MessageDispatcher(engine::World& world)
    : log_(world.GetLog()), stopwatch_(world.Watch()), clock_(world.Clock()), life_(std::make_shared<MessageDispatcher*>(this)) {
  queue_.reserve(kQueueCapacity);
}

MessageDispatcher::~MessageDispatcher() = default;

// A type id is used directly as an index: id 7 with three lists grows the vector to eight, the
// gaps staying null. Lists are held by pointer, so a reference returned here stays good when a
// handler's registration grows the vector during a walk.
MessageDispatcher::HandlerList& MessageDispatcher::ListFor(MessageKind kind, MessageTypeId type) {
  auto& lists = kind == MessageKind::Command ? commandHandlers_ : eventHandlers_;
  if (type >= lists.size()) lists.resize(std::size_t(type) + 1);
  auto& list = lists[type];
  if (!list) {
    list = std::make_unique<HandlerList>();
    list->slots.reserve(kListCapacity);
  }
  return *list;
}

// --- Registration ---

void MessageDispatcher::Register(MessageHandler& handler) {
  // Both kinds are tested before anything is added, so an object that handles nothing throws with
  // the lists unchanged.
  const bool commands = HasKind(handler, MessageKind::Command);
  const bool events = HasKind(handler, MessageKind::Event);
  if (!commands && !events) throw std::logic_error(kNotAHandlerText);
  if (commands) Add(handler, MessageKind::Command);
  if (events) Add(handler, MessageKind::Event);
}

void MessageDispatcher::Unregister(MessageHandler& handler) {
  const bool commands = HasKind(handler, MessageKind::Command);
  const bool events = HasKind(handler, MessageKind::Event);
  if (!commands && !events) throw std::logic_error(kNotAHandlerText);
  if (commands) Remove(handler, MessageKind::Command);
  if (events) Remove(handler, MessageKind::Event);
}

void MessageDispatcher::RegisterCommandHandler(MessageHandler& handler) {
  if (!HasKind(handler, MessageKind::Command)) throw std::logic_error(kNotAHandlerText);
  Add(handler, MessageKind::Command);
}

void MessageDispatcher::UnregisterCommandHandler(MessageHandler& handler) {
  if (!HasKind(handler, MessageKind::Command)) throw std::logic_error(kNotAHandlerText);
  Remove(handler, MessageKind::Command);
}

void MessageDispatcher::RegisterEventHandler(MessageHandler& handler) {
  if (!HasKind(handler, MessageKind::Event)) throw std::logic_error(kNotAHandlerText);
  Add(handler, MessageKind::Event);
}

void MessageDispatcher::UnregisterEventHandler(MessageHandler& handler) {
  if (!HasKind(handler, MessageKind::Event)) throw std::logic_error(kNotAHandlerText);
  Remove(handler, MessageKind::Event);
}

void MessageDispatcher::Add(MessageHandler& handler, MessageKind kind) {
  // The token is stored before the first slot, so no list can point at a handler whose destructor
  // would not reach this dispatcher.
  Remember(handler);
  for (const auto& entry : handler.HandlerEntries()) {
    if (entry.kind != kind) continue;
    HandlerList& list = ListFor(kind, entry.type);
    if (list.Contains(&handler)) {
      log_.Error(kAlreadyRegisteredText);
      // Only this entry is skipped; the handler's other classes are still added.
      continue;
    }
    list.slots.push_back({&handler, entry.call});
    ++list.version;
  }
}

// A handler that was not registered matches no slot, so removing it twice changes nothing and logs
// nothing.
void MessageDispatcher::Remove(MessageHandler& handler, MessageKind kind) {
  for (const auto& entry : handler.HandlerEntries()) {
    if (entry.kind != kind) continue;
    HandlerList& list = ListFor(kind, entry.type);
    list.Drop([&](const Slot& s) { return s.handler == &handler; });
  }
}

void MessageDispatcher::Remember(MessageHandler& handler) {
  for (auto& weak : handler.registeredWith_)
    if (weak.lock() == life_) return;
  // Tokens of destroyed dispatchers are cleared here, so a long-lived handler does not gather
  // them.
  std::erase_if(handler.registeredWith_, [](const auto& w) { return w.expired(); });
  handler.registeredWith_.push_back(life_);
}

// Searches every list by address instead of asking the handler for its entries: the call comes
// from the base destructor, when the derived part is already gone.
void MessageDispatcher::Forget(const MessageHandler* handler) {
  for (auto* lists : {&commandHandlers_, &eventHandlers_}) {
    for (auto& list : *lists) {
      if (list) list->Drop([handler](const Slot& s) { return s.handler == handler; });
    }
  }
}

// --- Sending and delivery ---

void MessageDispatcher::Enqueue(std::shared_ptr<IMessage> message, MessageTypeId type, MessageKind kind) {
  // Made where no world plays (another thread): stamped at the send instead.
  if (!message->stamped_) message->Stamp(clock_.frame);
  // Everything queued has been taken, so the storage is reused from its start. This can also
  // happen in the middle of a delivery, when a handler of the last message sends another.
  if (head_ == queue_.size()) {
    queue_.clear();
    head_ = 0;
  }
  queue_.push_back({std::move(message), type, kind});
}

void MessageDispatcher::Walk(HandlerList& list, const IMessage& message) {
  // The handlers registered when the walk began, less those gone since; one
  // added meanwhile hears from the next message on.
  const std::size_t count = list.slots.size();
  ++list.walks;
  for (std::size_t i = 0; i < count; ++i) {
    // A copy, because the handler may register another one and make the vector reallocate during
    // the call.
    const Slot slot = list.slots[i];
    if (!slot.handler) continue;
    try {
      slot.call(*slot.handler, message);
    } catch (const std::exception& e) {
      LogFailure(e.what());
    } catch (...) {
      LogFailure("Unknown exception");
    }
  }
  // Walks can nest when a handler pumps, so only the outermost one may erase: the others still
  // rely on their indexes.
  if (--list.walks == 0 && list.emptied) {
    std::erase_if(list.slots, [](const Slot& s) { return !s.handler; });
    list.emptied = false;
  }
}

void MessageDispatcher::Deliver(const Pending& pending) {
  // Both lists are looked up now, not at the send: late registrations count.
  Walk(ListFor(pending.kind, pending.type), *pending.message);
  // This lookup comes after the first walk, so a catch-all registered by one of its handlers
  // already receives this message.
  Walk(ListFor(pending.kind, CatchAllOf(pending.kind)), *pending.message);
}

void MessageDispatcher::PumpPass() {
  try {
    const std::int64_t start = stopwatch_.NowNanos();
    while (head_ < queue_.size()) {
      if (stopwatch_.NowNanos() - start >= kUpdateTimeLimitNanos) break;
      // Moved out and counted as taken before delivery, since a handler's send may reallocate or
      // clear the queue. What it sends joins the end and can still go out in this pass if time
      // remains.
      Pending pending = std::move(queue_[head_]);
      ++head_;
      try {
        Deliver(pending);
      } catch (const std::exception& e) {
        LogFailure(e.what());
      } catch (...) {
        LogFailure("Unknown exception");
      }
    }
    if (head_ == queue_.size()) {
      queue_.clear();
      head_ = 0;
    } else if (head_ >= 1024 && head_ * 2 >= queue_.size()) {
      // A long backlog: drop the delivered front so the queue does not only grow.
      queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(head_));
      // With 2,000 entries and 1,024 delivered, 2,048 reaches 2,000, so the front is dropped and
      // 976 entries move down. Waiting for half keeps the entries moved no more than those
      // dropped.
      head_ = 0;
    }
  } catch (const std::exception& e) {
    LogFailure(e.what());
  }
}

void MessageDispatcher::LogFailure(const std::string& what) {
  log_.Error(what);
  log_.Error(engine::CurrentStackTrace(2));
}

}  // namespace core
