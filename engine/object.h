#pragma once
// Scene objects: name, tag, layer, active flags, a transform, ordered
// children and components. Objects are owned by the world; keep Handle<>s,
// never raw pointers, across frames.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class GameObject;

/// Position, rotation and scale relative to the parent.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p) { localPosition_ = p; Touch(); }
  void SetLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); Touch(); }
  void SetLocalScale(const Vec3& s) { localScale_ = s; Touch(); }
  Vec3 LocalEulerAngles() const { return ToEulerDegrees(localRotation_); }
  void SetLocalEulerAngles(const Vec3& d) { localRotation_ = FromEulerDegrees(d); Touch(); }

  /// Change stamps, so a cache of a world pose knows when it is stale: every
  /// change of this transform or of its parent link takes a new stamp from a
  /// change clock that only counts up. The pose is unchanged since a moment
  /// while ChainStamp() (the newest stamp of it and its ancestors) is not
  /// later than that moment's StampNow().
  std::uint64_t ChainStamp() const;
  void Touch() { stamp_ = NextStamp(); }
  static std::uint64_t StampNow();

  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 LossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  Vec3 EulerAngles() const { return ToEulerDegrees(Rotation()); }
  void SetEulerAngles(const Vec3& d) { SetRotation(FromEulerDegrees(d)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q) { SetPosition(p); SetRotation(q); }

  Vec3 Forward() const { return Rotation() * kForward; }
  Vec3 Right() const { return Rotation() * kRight; }
  Vec3 Up() const { return Rotation() * kUp; }
  /// Turns the object to face a world point (up stays up).
  void LookAt(const Vec3& point);
  void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }
  /// Turns about up by degrees (positive: right).
  void RotateYaw(float degrees) { SetRotation(YawRotation(degrees) * Rotation()); }

  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }
  glm::mat4 LocalToWorld() const;

  GameObject& gameObject() const { return *owner_; }

 private:
  static std::uint64_t NextStamp();
  GameObject* owner_;
  std::uint64_t stamp_ = NextStamp();
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
};

class GameObject : public Pooled {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  World& world() const { return *world_; }
  Transform transform;

  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  /// Kept when another scene replaces the current one.
  void KeepAcrossLoads();
  bool Persistent() const { return sceneId_ == 0; }
  /// Hidden objects are left out of listings and the summary count.
  void SetHidden(bool h) { hidden_ = h; }
  bool Hidden() const { return hidden_; }
  int SceneId() const { return sceneId_; }
  std::uint64_t CreationOrder() const { return order_; }
  bool Destroyed() const { return destroyPending_; }

  // Hierarchy.
  GameObject* Parent() const { return parent_; }
  /// Re-parents; the child goes last among its new siblings.
  void SetParent(GameObject* parent, bool keepWorldPose = true);
  std::size_t ChildCount() const { return children_.size(); }
  GameObject* Child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<GameObject*>& Children() const { return children_; }
  /// A descendant by a "a/b/c" path of names.
  GameObject* FindChild(const std::string& path) const;
  bool IsDescendantOf(const GameObject* ancestor) const;
  /// Names from the top-level object down, joined by "/".
  std::string Path() const;

  // Components.
  template <class T> T* AddComponent();
  Component* AddComponentByName(const std::string& type);
  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> T* GetComponentInParent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  std::uint32_t SlotIndex() const { return slot_; }
  std::uint32_t SlotGeneration() const { return gen_; }

  /// Calls a trigger hook on every live component of this object whose class
  /// overrides it. Components added by a hook wait for the next event.
  void SendTriggerEnter(Collider& other);
  void SendTriggerStay(Collider& other);
  void SendTriggerExit(Collider& other);
  /// Whether a component ever attached here overrides one of these hooks
  /// (HookFlags); false means a send of them would call nothing.
  bool MayReceive(std::uint8_t hooks) const { return (hooks_ & hooks) != 0; }

 private:
  friend class World;
  friend class SceneBuilder;
  Component* Attach(std::unique_ptr<Component> c, const ComponentType* type, std::uint8_t hooks);
  template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  ///< Becomes true when the object is born.
  bool born_ = false;
  bool hidden_ = false;
  bool destroyPending_ = false;
  int sceneId_ = 1;
  std::uint64_t order_ = 0;
  std::uint32_t slot_ = 0;
  std::uint32_t gen_ = 0;
  std::uint8_t hooks_ = 0;  ///< Union of the hooks of every component attached so far.
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
Handle<T>::Handle(T* target) {
  if (!target) return;
  world_ = &target->world();
  index_ = target->SlotIndex();
  gen_ = target->SlotGeneration();
}

template <class T>
T* GameObject::AddComponent() {
  auto c = std::make_unique<T>();
  return static_cast<T*>(Attach(std::move(c), nullptr, HooksOf<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (!c->destroyPending_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->destroyPending_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_ && born_) return;
  for (auto& c : components_) {
    if (c->destroyPending_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (auto* ch : children_) {
    ch->CollectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, false);
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

inline Transform& Component::transform() const { return object_->transform; }
inline World& Component::world() const { return object_->world(); }

}  // namespace engine
