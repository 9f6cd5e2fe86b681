/*
 * Keeps one subscriber list per interface type and walks it synchronously on a raise. Removal and
 * raising cooperate through the list's executing_ count, which delays compaction until no raise is
 * walking the list.
 */
#include "core/util/event_bus.h"

#include <algorithm>

namespace core {

void SubscribersList::Remove(IGlobalSubscriber* s) {
  auto it = std::find(list_.begin(), list_.end(), s);
  if (it == list_.end()) return;
  // RaiseOn walks by index, so erasing here would shift later entries and make it skip one.
  if (executing_ > 0) {
    *it = nullptr;
    needsCleanUp_ = true;
  } else {
    list_.erase(it);
  }
}

void SubscribersList::Cleanup() {
  if (!needsCleanUp_) return;
  std::erase(list_, nullptr);
  needsCleanUp_ = false;
}

void EventBus::Subscribe(IGlobalSubscriber& subscriber) {
  for (const auto& type : subscriber.SubscriberTypes()) subscribers_[type].Add(&subscriber);
}

void EventBus::Unsubscribe(IGlobalSubscriber& subscriber) {
  for (const auto& type : subscriber.SubscriberTypes())
    if (auto it = subscribers_.find(type); it != subscribers_.end()) it->second.Remove(&subscriber);
}

const SubscribersList* EventBus::Find(std::type_index type) const {
  auto it = subscribers_.find(type);
  return it == subscribers_.end() ? nullptr : &it->second;
}

void EventBus::RaiseOn(std::type_index type, const std::function<void(IGlobalSubscriber&)>& call) {
  auto it = subscribers_.find(type);
  if (it == subscribers_.end()) return;
  SubscribersList& list = it->second;  // map nodes stay put while others are added
  ++list.executing_;
  // The count is fixed up front so that additions wait for the next raise; indexing also survives
  // the vector reallocating when a subscriber is added.
  const std::size_t n = list.list_.size();
  for (std::size_t i = 0; i < n; ++i) {
    IGlobalSubscriber* s = list.list_[i];
    if (!s) continue;
    try {
      call(*s);
    } catch (const std::exception& e) {
      world_.GetLog().Error(e.what());
    } catch (...) {
      world_.GetLog().Error("Unknown exception in a subscriber");
    }
  }
  // Nested raises of the same type share the list, so only the outermost one compacts it.
  if (--list.executing_ == 0) list.Cleanup();
}

}  // namespace core
