#pragma once
// Messages of the queued bus: commands (requests) and events (facts).
//
// Declaring one takes a line; the members are listed as (type, name) pairs and
// the generated constructor takes them in that order:
//
//   CASTLE_COMMAND(GivePlayerCoinsCommand, (int, Coins), (std::string, From));
//   CASTLE_EVENT(WeaponSlotUnlockedEvent);
//   CASTLE_EVENT_TAGGED(GameStartedEvent, "GameStarted", (core::DateTime, Time));
//
//   bus.DispatchCommand(GivePlayerCoinsCommand(25, "FarmBuilding"));
//   bus.DispatchEvent<WeaponSlotUnlockedEvent>();
//
// A class that needs its own constructor or documented members is written by
// hand and lists its logged members with CASTLE_MESSAGE_FIELDS:
//
//   class StartFadeOutCommand final : public core::BaseCommand {
//    public:
//     std::function<void()> OnFadedOut;  ///< Run once the screen is dark.
//     std::string_view Tag() const override { return "StartFadeOutCommand"; }
//     CASTLE_MESSAGE_FIELDS(OnFadedOut)
//   };
//
// A message is built whole, sent, and not changed afterwards: the logger's
// worker thread reads it while the game goes on. Every message writes itself
// as one JSON object (Tag, Tick, then its members in order) for the log;
// callbacks are left out of it. A member type holding a comma (std::map<A, B>)
// needs an alias to fit a (type, name) pair.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/util/date_time.h"
#include "engine/math.h"

namespace core {

/// The log's JSON: members keep the order in which they are written.
using MessageJson = nlohmann::ordered_json;

/// A small number per message class that keys the handler lists. Given out on
/// first use and kept for the process: code metadata, not game state.
using MessageTypeId = std::uint32_t;
MessageTypeId NextMessageTypeId();
template <class T>
MessageTypeId MessageTypeOf() {
  static const MessageTypeId id = NextMessageTypeId();
  return id;
}

class IMessage : public std::enable_shared_from_this<IMessage> {
 public:
  IMessage();
  virtual ~IMessage() = default;
  /// The class's name as the log shows it.
  virtual std::string_view Tag() const = 0;
  /// The frame in which the message was made (a message kept and sent later keeps it).
  std::int32_t Tick() const { return tick_; }
  /// Tag, Tick, then the class's own members.
  MessageJson ToJson() const;
  /// Adds the class's own members; CASTLE_MESSAGE_FIELDS writes this.
  virtual void WriteMembers(MessageJson& json) const {}

 private:
  friend class MessageDispatcher;
  void Stamp(std::uint64_t frame) {
    tick_ = std::int32_t(frame);
    stamped_ = true;
  }
  std::int32_t tick_ = 0;
  bool stamped_ = false;
};

/// Every command is one; a handler of ICommand itself receives every command.
class ICommand : public IMessage {};
/// Every event is one; a handler of IEvent itself receives every event.
class IEvent : public IMessage {};

class BaseCommand : public ICommand {};
class BaseEvent : public IEvent {};

/// One compact line of JSON: the message's log line. Throws when a member
/// cannot be written (a text that is not UTF-8, a member writer that fails).
std::string MessageToJsonText(const IMessage& message);

// --- Member writing ---

template <class V> struct IsCallback : std::false_type {};
template <class Sig> struct IsCallback<std::function<Sig>> : std::true_type {};
template <class V> struct IsOptional : std::false_type {};
template <class V> struct IsOptional<std::optional<V>> : std::true_type {};

template <class V>
MessageJson ToMessageJson(const V& v) {
  if constexpr (std::is_enum_v<V>) {
    return static_cast<long long>(v);
  } else if constexpr (std::is_arithmetic_v<V>) {
    return v;
  } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
    if constexpr (std::is_pointer_v<V>)
      if (!v) return nullptr;
    return std::string(std::string_view(v));
  } else if constexpr (std::is_same_v<V, DateTime>) {
    return v.ToIsoText();
  } else if constexpr (std::is_same_v<V, engine::Vec3> || std::is_same_v<V, engine::Vec2>) {
    MessageJson a = MessageJson::array();
    for (int i = 0; i < V::length(); ++i) a.push_back(v[i]);
    return a;
  } else if constexpr (IsOptional<V>::value) {
    return v ? ToMessageJson(*v) : MessageJson(nullptr);
  } else if constexpr (requires { v.begin(); v.end(); }) {
    MessageJson a = MessageJson::array();
    for (const auto& item : v) a.push_back(ToMessageJson(item));
    return a;
  } else if constexpr (std::is_constructible_v<MessageJson, const V&>) {
    return MessageJson(v);
  } else {
    static_assert(sizeof(V) == 0, "no JSON form for this message member; give it a to_json");
  }
}

template <class V>
constexpr bool kIsCallbackMember =
    IsCallback<V>::value || (std::is_pointer_v<V> && std::is_function_v<std::remove_pointer_t<V>>);

/// Writes one member under its name; callbacks are left out.
template <class V>
void WriteMember(MessageJson& json, const char* name, const V& value) {
  if constexpr (kIsCallbackMember<V>) {
    return;
  } else {
    static_assert(!std::is_pointer_v<V> || std::is_convertible_v<V, std::string_view>,
                  "messages carry values or handles, not pointers");
    json[name] = ToMessageJson(value);
  }
}

}  // namespace core

// --- Declaration macros ---
// A for-each over macro arguments (C++20 __VA_OPT__ recursion).
#define CASTLE_PP_PARENS ()
#define CASTLE_PP_EXPAND(...) CASTLE_PP_EXPAND3(CASTLE_PP_EXPAND3(CASTLE_PP_EXPAND3(CASTLE_PP_EXPAND3(__VA_ARGS__))))
#define CASTLE_PP_EXPAND3(...) CASTLE_PP_EXPAND2(CASTLE_PP_EXPAND2(CASTLE_PP_EXPAND2(CASTLE_PP_EXPAND2(__VA_ARGS__))))
#define CASTLE_PP_EXPAND2(...) CASTLE_PP_EXPAND1(CASTLE_PP_EXPAND1(CASTLE_PP_EXPAND1(CASTLE_PP_EXPAND1(__VA_ARGS__))))
#define CASTLE_PP_EXPAND1(...) __VA_ARGS__
#define CASTLE_PP_FOR_EACH(m, ...) __VA_OPT__(CASTLE_PP_EXPAND(CASTLE_PP_FE_STEP(m, __VA_ARGS__)))
#define CASTLE_PP_FE_STEP(m, a, ...) m(a) __VA_OPT__(CASTLE_PP_FE_AGAIN CASTLE_PP_PARENS(m, __VA_ARGS__))
#define CASTLE_PP_FE_AGAIN() CASTLE_PP_FE_STEP
#define CASTLE_PP_FOR_EACH_COMMA(m, ...) __VA_OPT__(CASTLE_PP_EXPAND(CASTLE_PP_FEC_STEP(m, __VA_ARGS__)))
#define CASTLE_PP_FEC_STEP(m, a, ...) m(a) __VA_OPT__(, CASTLE_PP_FEC_AGAIN CASTLE_PP_PARENS(m, __VA_ARGS__))
#define CASTLE_PP_FEC_AGAIN() CASTLE_PP_FEC_STEP

#define CASTLE_MSG_WRITE_NAME_(name) ::core::WriteMember(json, #name, name);
#define CASTLE_MSG_DECL_(pair) CASTLE_MSG_DECL_PAIR_ pair
#define CASTLE_MSG_DECL_PAIR_(type, name) type name{};
#define CASTLE_MSG_PARAM_(pair) CASTLE_MSG_PARAM_PAIR_ pair
#define CASTLE_MSG_PARAM_PAIR_(type, name) type name##_
#define CASTLE_MSG_INIT_(pair) CASTLE_MSG_INIT_PAIR_ pair
#define CASTLE_MSG_INIT_PAIR_(type, name) name(std::move(name##_))
#define CASTLE_MSG_WRITE_(pair) CASTLE_MSG_WRITE_PAIR_ pair
#define CASTLE_MSG_WRITE_PAIR_(type, name) ::core::WriteMember(json, #name, name);

/// Inside a hand-written message class: the members the log shows, in order.
#define CASTLE_MESSAGE_FIELDS(...) \
  void WriteMembers(::core::MessageJson& json) const override { CASTLE_PP_FOR_EACH(CASTLE_MSG_WRITE_NAME_, __VA_ARGS__) }

#define CASTLE_MESSAGE_CLASS_(BaseClass, Name, TagText, ...)                                                          \
  class Name final : public ::core::BaseClass {                                                                       \
   public:                                                                                                            \
    Name() = default;                                                                                                 \
    __VA_OPT__(explicit Name(CASTLE_PP_FOR_EACH_COMMA(CASTLE_MSG_PARAM_, __VA_ARGS__))                              \
               : CASTLE_PP_FOR_EACH_COMMA(CASTLE_MSG_INIT_, __VA_ARGS__) {})                                           \
    CASTLE_PP_FOR_EACH(CASTLE_MSG_DECL_, __VA_ARGS__)                                                                \
    std::string_view Tag() const override { return TagText; }                                                        \
    void WriteMembers(::core::MessageJson& json) const override { CASTLE_PP_FOR_EACH(CASTLE_MSG_WRITE_, __VA_ARGS__) } \
  }

/// A command class: CASTLE_COMMAND(Name, (type, Member)...); its Tag is its name.
#define CASTLE_COMMAND(Name, ...) CASTLE_MESSAGE_CLASS_(BaseCommand, Name, #Name, __VA_ARGS__)
/// An event class: CASTLE_EVENT(Name, (type, Member)...); its Tag is its name.
#define CASTLE_EVENT(Name, ...) CASTLE_MESSAGE_CLASS_(BaseEvent, Name, #Name, __VA_ARGS__)
/// The same with a Tag other than the class name.
#define CASTLE_COMMAND_TAGGED(Name, TagText, ...) CASTLE_MESSAGE_CLASS_(BaseCommand, Name, TagText, __VA_ARGS__)
#define CASTLE_EVENT_TAGGED(Name, TagText, ...) CASTLE_MESSAGE_CLASS_(BaseEvent, Name, TagText, __VA_ARGS__)
