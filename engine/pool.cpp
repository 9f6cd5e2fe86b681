/*
 * Serves blocks of 1 to 1024 bytes from one free list per size class and passes other sizes to the
 * global heap. Allocating pops the head of a list, refilled from a new chunk when empty, and
 * freeing pushes the block back. One mutex guards all lists. Blocks carry no header, so a free
 * must pass the size used to allocate.
 */
#include "engine/pool.h"

#include <mutex>
#include <new>
#include <vector>

namespace engine {

#if defined(__SANITIZE_ADDRESS__)
#define CASTLE_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CASTLE_PLAIN_HEAP 1
#endif
#endif

#ifndef CASTLE_PLAIN_HEAP
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxPooled = 1024;  ///< Larger blocks go to the heap.
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeNode {
  FreeNode* next;
};

class SizePools {
 public:
  void* Allocate(std::size_t size) {
    // Rounds up to 16-byte steps: 1 to 16 bytes give class 1, 17 gives 2, and 1024 gives 64, the
    // last slot of free_.
    const std::size_t cls = (size + kGranule - 1) / kGranule;
    std::lock_guard<std::mutex> lock(mutex_);
    FreeNode*& head = free_[cls];
    if (!head) Refill(cls);
    FreeNode* n = head;
    head = n->next;
    return n;
  }
  void Free(void* p, std::size_t size) noexcept {
    const std::size_t cls = (size + kGranule - 1) / kGranule;
    std::lock_guard<std::mutex> lock(mutex_);
    auto* n = static_cast<FreeNode*>(p);
    n->next = free_[cls];
    free_[cls] = n;
  }

 private:
  void Refill(std::size_t cls) {
    const std::size_t block = cls * kGranule;
    char* chunk = static_cast<char*>(::operator new(kChunkBytes));
    chunks_.push_back(chunk);
    // Thread the free list in address order so consecutive allocations are adjacent.
    FreeNode* head = nullptr;
    // Runs from the last whole block down, leaving the lowest address as head. For 48-byte blocks,
    // 1365 fit in 65536 bytes and the final 16 bytes stay unused.
    for (std::size_t off = (kChunkBytes / block) * block; off >= block; off -= block) {
      auto* n = reinterpret_cast<FreeNode*>(chunk + off - block);
      n->next = head;
      head = n;
    }
    free_[cls] = head;
  }
  std::mutex mutex_;
  FreeNode* free_[kMaxPooled / kGranule + 1] = {};
  std::vector<char*> chunks_;  // kept for the process's life: blocks are reused, never returned
};

SizePools& Pools() {
  static SizePools* pools = new SizePools();  // never destroyed: frees may come during static teardown
  return *pools;
}

}  // namespace
#endif

void* PoolAllocate(std::size_t size) {
#ifdef CASTLE_PLAIN_HEAP
  return ::operator new(size);
#else
  if (size == 0 || size > kMaxPooled) return ::operator new(size);
  return Pools().Allocate(size);
#endif
}

void PoolFree(void* p, std::size_t size) noexcept {
  if (!p) return;
#ifdef CASTLE_PLAIN_HEAP
  ::operator delete(p);
#else
  if (size == 0 || size > kMaxPooled) {
    ::operator delete(p);
    return;
  }
  Pools().Free(p, size);
#endif
}

}  // namespace engine
