#pragma once
// Multicast events, on-change values and polled values.
//
// Subscriptions are RAII tokens: a component keeps them as members so that
// they end with it, and a token outliving its source is harmless.

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class World;

/// Ends a subscription when destroyed or reset.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& o) noexcept : cancel_(std::move(o.cancel_)) { o.cancel_ = nullptr; }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) { Reset(); cancel_ = std::move(o.cancel_); o.cancel_ = nullptr; }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }
  void Reset() {
    if (cancel_) { auto c = std::move(cancel_); cancel_ = nullptr; c(); }
  }
  /// Keeps the subscription for the source's whole life.
  void Release() { cancel_ = nullptr; }

 private:
  std::function<void()> cancel_;
};

/// A multicast event. Listeners added during an invoke are not called by it;
/// listeners removed during an invoke are not called after their removal.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  Event() : state_(std::make_shared<State>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Subscription Subscribe(Listener fn) {
    auto id = ++state_->nextId;
    state_->entries.push_back({id, std::move(fn)});
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) {
        for (auto& e : s->entries)
          if (e.id == id) e.fn = nullptr;
        s->dirty = true;
        if (s->depth == 0) s->Compact();
      }
    });
  }
  /// A listener for the event's whole life.
  void Add(Listener fn) { Subscribe(std::move(fn)).Release(); }

  void Invoke(Args... args) {
    auto s = state_;  // keeps the list alive if the owner dies inside a listener
    ++s->depth;
    const std::size_t n = s->entries.size();
    for (std::size_t i = 0; i < n && i < s->entries.size(); ++i) {
      if (s->entries[i].fn) {
        auto fn = s->entries[i].fn;  // the listener may unsubscribe itself
        fn(args...);
      }
    }
    if (--s->depth == 0 && s->dirty) s->Compact();
  }
  std::size_t ListenerCount() const {
    return std::count_if(state_->entries.begin(), state_->entries.end(), [](auto& e) { return bool(e.fn); });
  }
  void Clear() {
    for (auto& e : state_->entries) e.fn = nullptr;
    state_->dirty = true;
    if (state_->depth == 0) state_->Compact();
  }

 private:
  struct Entry {
    unsigned long long id;
    Listener fn;
  };
  struct State {
    std::vector<Entry> entries;
    unsigned long long nextId = 0;
    int depth = 0;
    bool dirty = false;
    void Compact() {
      entries.erase(std::remove_if(entries.begin(), entries.end(), [](auto& e) { return !e.fn; }), entries.end());
      dirty = false;
    }
  };
  std::shared_ptr<State> state_;
};

/// A value that tells its subscribers of every change, and hands a new
/// subscriber the current value at once (inside Subscribe).
template <class T>
class ObservedValue {
 public:
  explicit ObservedValue(T initial = T{}) : value_(std::move(initial)) {}
  ObservedValue(const ObservedValue&) = delete;
  ObservedValue& operator=(const ObservedValue&) = delete;

  const T& Get() const { return value_; }
  operator const T&() const { return value_; }

  /// Stores the value; subscribers hear of it only when it changed.
  void Set(const T& v) {
    if (v == value_) return;
    value_ = v;
    changed_.Invoke(value_);
  }

  /// Subscribing is no change of the value, so it works on a read-only view.
  [[nodiscard]] Subscription Subscribe(std::function<void(const T&)> fn) const {
    Subscription s = changed_.Subscribe(fn);
    fn(value_);
    return s;
  }

 private:
  T value_;
  mutable Event<const T&> changed_;
};

/// Polled by the world once a frame.
class Pollable {
 public:
  virtual ~Pollable() = default;
  virtual void Poll() = 0;
};

void RegisterPollable(World& world, Pollable* p);
void UnregisterPollable(World& world, Pollable* p);

/// A value watched by per-frame polling: subscribing delivers the current
/// value at once; afterwards a subscriber hears of the value at the frame's
/// poll when it differs from what that subscriber last saw, never inside Set.
/// A change reverted before the poll is not seen.
template <class T>
class PolledValue : public Pollable {
 public:
  explicit PolledValue(World& world, T initial = T{}) : world_(&world), value_(std::move(initial)), state_(std::make_shared<State>()) {
    RegisterPollable(*world_, this);
  }
  ~PolledValue() override { UnregisterPollable(*world_, this); }
  PolledValue(const PolledValue&) = delete;
  PolledValue& operator=(const PolledValue&) = delete;

  const T& Get() const { return value_; }
  operator const T&() const { return value_; }
  void Set(const T& v) { value_ = v; }

  [[nodiscard]] Subscription Subscribe(std::function<void(const T&)> fn) {
    auto id = ++state_->nextId;
    state_->subs.push_back({id, fn, value_});
    std::weak_ptr<State> weak = state_;
    fn(value_);
    return Subscription([weak, id] {
      if (auto s = weak.lock())
        for (auto& e : s->subs)
          if (e.id == id) e.fn = nullptr;
    });
  }

  void Poll() override {
    auto s = state_;
    const std::size_t n = s->subs.size();
    for (std::size_t i = 0; i < n && i < s->subs.size(); ++i) {
      auto& e = s->subs[i];
      if (!e.fn || e.last == value_) continue;
      e.last = value_;
      auto fn = e.fn;
      fn(value_);
    }
    s->subs.erase(std::remove_if(s->subs.begin(), s->subs.end(), [](auto& e) { return !e.fn; }), s->subs.end());
  }

 private:
  struct Sub {
    unsigned long long id;
    std::function<void(const T&)> fn;
    T last;
  };
  struct State {
    std::vector<Sub> subs;
    unsigned long long nextId = 0;
  };
  World* world_;
  T value_;
  std::shared_ptr<State> state_;
};

}  // namespace engine
