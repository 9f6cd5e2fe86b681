/*
 * Stores the elements in a vector that gets its full size in the constructor; start_ and end_ then
 * move around it and wrap at its end. The two indices are equal both when the buffer is empty and
 * when it is full, so size_ is what tells these states apart and has to change with each push into
 * free space and each pop. Access by position and iteration go through InternalIndex, while
 * ToArray copies the two runs that ToArraySegments finds.
 */
#pragma once
// A fixed-capacity ring that grows at both ends and overwrites when full:
// pushing at the back of a full buffer drops its front element, pushing at the
// front drops its back one. Main thread; no locks.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace core {

template <class T>
class CircularBuffer {
 public:
  explicit CircularBuffer(std::ptrdiff_t capacity) : CircularBuffer(capacity, std::span<const T>{}) {}
  CircularBuffer(std::ptrdiff_t capacity, std::initializer_list<T> items)
      : CircularBuffer(capacity, std::span<const T>(items.begin(), items.size())) {}
  CircularBuffer(std::ptrdiff_t capacity, std::span<const T> items) {
    if (capacity < 1) throw std::invalid_argument("Circular buffer cannot have negative or zero capacity.");
    if (std::ptrdiff_t(items.size()) > capacity) throw std::invalid_argument("Too many items to fit circular buffer");
    // Every slot holds a T from the start, so T must be default-constructible, and pushes assign
    // to slots instead of constructing in them.
    buffer_.resize(std::size_t(capacity));
    std::copy(items.begin(), items.end(), buffer_.begin());
    size_ = items.size();
    start_ = 0;
    // Three items in a capacity of 4 give end_ 3; four items give 0, the wrapped position, equal
    // to start_.
    end_ = size_ == buffer_.size() ? 0 : size_;
  }

  std::size_t Capacity() const { return buffer_.size(); }
  std::size_t Size() const { return size_; }
  bool IsEmpty() const { return size_ == 0; }
  bool IsFull() const { return size_ == buffer_.size(); }

  T& Front() { return buffer_[CheckedNotEmpty(start_)]; }
  const T& Front() const { return buffer_[CheckedNotEmpty(start_)]; }
  T& Back() { return buffer_[CheckedNotEmpty(BackIndex())]; }
  const T& Back() const { return buffer_[CheckedNotEmpty(BackIndex())]; }

  /// The i-th element from the front; std::out_of_range outside the elements.
  T& operator[](std::ptrdiff_t i) { return buffer_[InternalIndex(Checked(i))]; }
  const T& operator[](std::ptrdiff_t i) const { return buffer_[InternalIndex(Checked(i))]; }

  void PushBack(T item) {
    if (IsFull()) {
      // When full, end_ is also the front's slot, so this write replaces the front. With a, b, c
      // in slots 0 to 2 and both indices 0, pushing d fills slot 0 and moves both to 1: the order
      // is now b, c, d.
      buffer_[end_] = std::move(item);
      end_ = Increment(end_);
      start_ = end_;
    } else {
      buffer_[end_] = std::move(item);
      end_ = Increment(end_);
      ++size_;
    }
  }

  void PushFront(T item) {
    if (IsFull()) {
      // When full, the slot before the front holds the back element. With a, b, c and start_ 0,
      // pushing z steps to slot 2 and replaces c; end_ follows to 2, giving z, a, b.
      start_ = Decrement(start_);
      end_ = start_;
      buffer_[start_] = std::move(item);
    } else {
      start_ = Decrement(start_);
      buffer_[start_] = std::move(item);
      ++size_;
    }
  }

  void PopBack() {
    CheckNotEmptyForTake();
    // end_ is one past the back, so it steps back first and then names the element to clear.
    end_ = Decrement(end_);
    buffer_[end_] = T{};
    --size_;
  }

  void PopFront() {
    CheckNotEmptyForTake();
    // Assigning T{} lets go of what the element held now, not when the slot is next overwritten.
    // It must come before start_ moves on.
    buffer_[start_] = T{};
    start_ = Increment(start_);
    --size_;
  }

  /// The elements front to back as two runs of the storage; both empty when the buffer is.
  std::pair<std::span<const T>, std::span<const T>> ToArraySegments() const {
    // Without this, the equal indices of an empty buffer would be read below as a full one.
    if (IsEmpty()) return {{}, {}};
    const T* base = buffer_.data();
    if (start_ < end_) return {std::span<const T>(base + start_, end_ - start_), std::span<const T>(base + end_, 0)};
    // Wrapped or full: with capacity 5, start_ 3 and end_ 2, the runs are slots 3 to 4 and then 0
    // to 1. If end_ is 0, the second run is empty.
    return {std::span<const T>(base + start_, buffer_.size() - start_), std::span<const T>(base, end_)};
  }

  std::vector<T> ToArray() const {
    std::vector<T> out;
    out.reserve(size_);
    auto [one, two] = ToArraySegments();
    out.insert(out.end(), one.begin(), one.end());
    out.insert(out.end(), two.begin(), two.end());
    return out;
  }

  // Holds a position counted from the front, not a slot, so after a PopFront the same iterator
  // refers to the following element. Dereferencing makes no range check, and equality compares
  // positions only, so both iterators must come from one buffer.
  class ConstIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    ConstIterator() = default;
    ConstIterator(const CircularBuffer* b, std::size_t i) : b_(b), i_(i) {}
    const T& operator*() const { return b_->buffer_[b_->InternalIndex(i_)]; }
    const T* operator->() const { return &**this; }
    ConstIterator& operator++() {
      ++i_;
      return *this;
    }
    ConstIterator operator++(int) {
      ConstIterator old = *this;
      ++i_;
      return old;
    }
    bool operator==(const ConstIterator& o) const { return i_ == o.i_; }

   private:
    const CircularBuffer* b_ = nullptr;
    std::size_t i_ = 0;
  };
  ConstIterator begin() const { return {this, 0}; }
  ConstIterator end() const { return {this, size_}; }

 private:
  std::size_t Increment(std::size_t i) const { return i + 1 == buffer_.size() ? 0 : i + 1; }
  std::size_t Decrement(std::size_t i) const { return i == 0 ? buffer_.size() - 1 : i - 1; }
  std::size_t BackIndex() const { return (end_ == 0 ? buffer_.size() : end_) - 1; }
  std::size_t InternalIndex(std::size_t i) const {
    // Compares with the room left up to the end of the storage. With capacity 5 and start_ 3,
    // position 1 is slot 4, and position 2 wraps to 3 + 2 - 5 = 0.
    return i < buffer_.size() - start_ ? start_ + i : start_ + i - buffer_.size();
  }
  std::size_t CheckedNotEmpty(std::size_t index) const {
    if (IsEmpty()) throw std::logic_error("Cannot access an empty buffer.");
    return index;
  }
  void CheckNotEmptyForTake() const {
    if (IsEmpty()) throw std::logic_error("Cannot take elements from an empty buffer.");
  }
  std::size_t Checked(std::ptrdiff_t i) const {
    if (IsEmpty()) throw std::out_of_range("Cannot access index " + std::to_string(i) + ". Buffer is empty");
    // Compared as signed: against an unsigned size, -1 would turn into a huge number and be
    // reported as too large, not as negative.
    if (i >= std::ptrdiff_t(size_))
      throw std::out_of_range("Cannot access index " + std::to_string(i) + ". Buffer size is " + std::to_string(size_));
    if (i < 0) throw std::out_of_range("Cannot access index " + std::to_string(i) + ". Index is negative");
    return std::size_t(i);
  }

  std::vector<T> buffer_;
  std::size_t start_ = 0;  ///< Index of the front element.
  std::size_t end_ = 0;    ///< One past the back element, wrapping to 0.
  std::size_t size_ = 0;
};

}  // namespace core
