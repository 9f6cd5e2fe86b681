#pragma once
// A fixed ring shared by exactly one producer thread and one consumer thread,
// without a lock: two indices, each written by one side only, each store with
// release order and each load of the other side's index with acquire order, so
// a slot is never read before it is filled nor refilled before it is read.
// It holds at most Slots - 1 items (full when the write index is one behind
// the read index).
//
// The consumer reads an item in place and then frees its slot; the item stays
// in the slot until the producer fills it again, so items are always released
// on the producer's thread.

#include <array>
#include <atomic>
#include <cstdint>

namespace core {

template <class T, std::int32_t Slots>
class SpscRing {
  static_assert(Slots >= 2, "a ring needs two slots to hold one item");

 public:
  static constexpr std::int32_t kSlots = Slots;
  static constexpr std::int32_t kMaxItems = Slots - 1;

  // --- Producer side ---
  /// Stores the item and publishes it; false (nothing changes) when full.
  template <class U>
  bool TryPush(U&& item) {
    const std::int32_t w = write_.load(std::memory_order_relaxed);
    const std::int32_t next = Next(w);
    if (next == readSeen_) {
      readSeen_ = read_.load(std::memory_order_acquire);
      if (next == readSeen_) return false;
    }
    slots_[std::size_t(w)] = std::forward<U>(item);
    write_.store(next, std::memory_order_release);
    return true;
  }

  // --- Consumer side ---
  /// The oldest item, or null when the ring is empty.
  const T* Front() {
    const std::int32_t r = read_.load(std::memory_order_relaxed);
    if (r == writeSeen_) {
      writeSeen_ = write_.load(std::memory_order_acquire);
      if (r == writeSeen_) return nullptr;
    }
    return &slots_[std::size_t(r)];
  }
  /// Frees the slot of the item Front() gave.
  void PopFront() { read_.store(Next(read_.load(std::memory_order_relaxed)), std::memory_order_release); }

  // --- Either side (a snapshot) ---
  bool IsEmpty() const { return write_.load(std::memory_order_acquire) == read_.load(std::memory_order_acquire); }
  bool IsFull() const { return read_.load(std::memory_order_acquire) == Next(write_.load(std::memory_order_acquire)); }
  std::int32_t Count() const {
    const std::int32_t n = write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
    return n < 0 ? n + Slots : n;
  }

  static constexpr std::int32_t Next(std::int32_t i) { return i + 1 == Slots ? 0 : i + 1; }

 private:
  // Each side's index and its copy of the other's sit on their own cache line.
  alignas(64) std::atomic<std::int32_t> write_{0};
  std::int32_t readSeen_ = 0;  ///< Producer's last view of read_.
  alignas(64) std::atomic<std::int32_t> read_{0};
  std::int32_t writeSeen_ = 0;  ///< Consumer's last view of write_.
  alignas(64) std::array<T, std::size_t(Slots)> slots_{};
};

}  // namespace core
