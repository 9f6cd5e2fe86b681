/*
 * Numbers message classes, stamps a message at construction if a frame is playing, and writes it
 * as JSON, with WriteMembers adding each class's own fields after the tag and tick.
 */
#include "core/bus/message.h"

#include <atomic>

#include "engine/clock.h"

namespace core {

MessageTypeId NextMessageTypeId() {
  static std::atomic<MessageTypeId> next{0};
  // Relaxed order is enough: ids only need to be unique.
  return next.fetch_add(1, std::memory_order_relaxed);
}

IMessage::IMessage() {
  if (const auto frame = engine::PlayingFrame()) Stamp(*frame);
}

MessageJson IMessage::ToJson() const {
  MessageJson json = MessageJson::object();
  json["Tag"] = std::string(Tag());
  json["Tick"] = tick_;
  WriteMembers(json);
  return json;
}

std::string MessageToJsonText(const IMessage& message) { return message.ToJson().dump(); }

}  // namespace core
