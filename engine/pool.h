#pragma once
// A size-class pool for components and objects. Objects of one size sit
// together in 64 KiB chunks, so the per-frame walk over components touches
// memory in order instead of hopping between heap blocks. Sanitizer builds
// use the plain heap so that use-after-free is still caught.

#include <cstddef>

namespace engine {

void* PoolAllocate(std::size_t size);
void PoolFree(void* p, std::size_t size) noexcept;

/// Inherit to allocate a class (and its subclasses) from the pool.
struct Pooled {
  static void* operator new(std::size_t size) { return PoolAllocate(size); }
  static void operator delete(void* p, std::size_t size) noexcept { PoolFree(p, size); }
};

}  // namespace engine
