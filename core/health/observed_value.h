#pragma once
// A value that tells its subscribers of every change, and hands a new
// subscriber the current value at once (inside Subscribe).

#include <functional>
#include <utility>

#include "engine/observable.h"

namespace core {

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
  [[nodiscard]] engine::Subscription Subscribe(std::function<void(const T&)> fn) const {
    engine::Subscription s = changed_.Subscribe(fn);
    fn(value_);
    return s;
  }

 private:
  T value_;
  mutable engine::Event<const T&> changed_;
};

}  // namespace core
