#pragma once
// Generation-checked handles to scene objects and components. A handle kept
// across frames tests false once its target is destroyed, even if the slot was
// reused, so stale references are detected instead of dereferenced.

#include <cstdint>
#include <type_traits>

namespace engine {

class World;
class GameObject;
class Component;

/// One entry of the world's slot table.
struct Slot {
  void* ptr = nullptr;       ///< GameObject* or Component*, null while free.
  std::uint32_t gen = 1;     ///< Bumped on every release.
  bool isComponent = false;
};

/// Looks a slot up; declared here so handles need not include world.h.
void* ResolveSlot(const World* world, std::uint32_t index, std::uint32_t gen);

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target);  // defined in object.h, where slots are known
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Handle(const Handle<U>& other) : world_(other.world_), index_(other.index_), gen_(other.gen_) {}

  T* Get() const {
    void* p = ResolveSlot(world_, index_, gen_);
    if (!p) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>) {
      return static_cast<T*>(static_cast<Component*>(p));
    } else {
      return static_cast<T*>(p);
    }
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Handle& o) const { return world_ == o.world_ && index_ == o.index_ && gen_ == o.gen_; }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { *this = Handle(); }

 private:
  template <class U> friend class Handle;
  World* world_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t gen_ = 0;
};

}  // namespace engine
