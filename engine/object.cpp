/*
 * Gives scene objects their poses, hierarchy, active state and components, and keeps the table
 * that creates components by name. A transform stores only local values, so a world pose is
 * computed by walking up the parents, and setting one converts it back into the parent's space.
 * Each change takes a stamp from one shared clock, which lets a pose cache compare numbers instead
 * of matrices. Changes to activity, and requests for routines and timers, are recorded or checked
 * here and then handed to the world.
 */
#include "engine/object.h"

#include <algorithm>
#include <atomic>

#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {

// Without a world there is nothing to look the slot up in, so the result is null.
void* ResolveSlot(const World* world, std::uint32_t index, std::uint32_t gen) {
  return world ? world->Resolve(index, gen) : nullptr;
}

// --- Transform ---

namespace {
// A change clock for pose caches, shared by every world: it holds no game
// state, only an order of changes.
std::atomic<std::uint64_t> transformClock{0};
}  // namespace

// fetch_add returns the old count, so adding 1 gives the value StampNow() reads next: from 7, the
// new stamp is 8. Relaxed order is enough because the clock publishes no other data.
std::uint64_t Transform::NextStamp() { return transformClock.fetch_add(1, std::memory_order_relaxed) + 1; }
std::uint64_t Transform::StampNow() { return transformClock.load(std::memory_order_relaxed); }

// Moving a parent does not touch its children's stamps, so the whole chain must be searched. With
// stamps 5 here, 9 on the parent and 3 on the root the result is 9, and a cache filled at clock 8
// is stale.
std::uint64_t Transform::ChainStamp() const {
  std::uint64_t newest = stamp_;
  for (const GameObject* p = owner_->Parent(); p; p = p->Parent()) newest = std::max(newest, p->transform.stamp_);
  return newest;
}

glm::mat4 Transform::LocalToWorld() const {
  // Read from the right: scale, then rotate, then translate. Another order would let the scale or
  // rotation act on the offset from the parent.
  glm::mat4 m = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1), localScale_);
  if (auto* p = owner_->Parent()) return p->transform.LocalToWorld() * m;
  return m;
}

// An object's own rotation and scale do not move its origin, so only the parent's matrix is
// needed.
Vec3 Transform::Position() const {
  if (auto* p = owner_->Parent()) return p->transform.TransformPoint(localPosition_);
  return localPosition_;
}

Quat Transform::Rotation() const {
  if (auto* p = owner_->Parent()) return glm::normalize(p->transform.Rotation() * localRotation_);
  return localRotation_;
}

// Multiplies axis by axis and ignores rotations between levels, so it is exact only while the axes
// line up. Under a parent scaled (2,1,1), a child turned 90 degrees about z still reports 2 on x,
// though its x axis lies along the parent's unscaled y.
Vec3 Transform::LossyScale() const {
  if (auto* p = owner_->Parent()) return p->transform.LossyScale() * localScale_;
  return localScale_;
}

void Transform::SetPosition(const Vec3& p) {
  if (auto* parent = owner_->Parent()) localPosition_ = parent->transform.InverseTransformPoint(p);
  else localPosition_ = p;
  Touch();
}

void Transform::SetRotation(const Quat& q) {
  // Rotation() computes parent * local, so the local part is the parent's inverse times the wanted
  // world rotation.
  if (auto* parent = owner_->Parent()) localRotation_ = glm::normalize(glm::inverse(parent->transform.Rotation()) * q);
  else localRotation_ = glm::normalize(q);
  Touch();
}

void Transform::LookAt(const Vec3& point) {
  Vec3 d = point - Position();
  // A point at the object's own position gives no direction, so the current rotation stays.
  if (glm::length(d) > 1e-6f) SetRotation(LookRotation(d));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return Vec3(LocalToWorld() * glm::vec4(local, 1));
}

// The matrix must be invertible, so no scale on the chain may have a zero component. SetPosition()
// relies on this for child objects.
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(glm::inverse(LocalToWorld()) * glm::vec4(world, 1));
}

// --- GameObject ---

GameObject::GameObject(World& world, std::string name) : transform(*this), world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

// Values outside 0 to 31 go to the nearest end: 40 becomes 31 and -1 becomes 0.
void GameObject::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  // Before birth only the flag is stored. A top-level object counts as having an active parent.
  if (born_) world_->UpdateActive(this, parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::KeepAcrossLoads() {
  // Only top-level objects carry a scene; children follow their root.
  GameObject* root = this;
  while (root->parent_) root = root->parent_;
  // Starts at the root, so calling this on a child marks the whole tree, siblings included. Id 0
  // is what Persistent() tests.
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    auto* o = stack.back();
    stack.pop_back();
    o->sceneId_ = 0;
    for (auto* c : o->children_) stack.push_back(c);
  }
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPose) {
  // Parent links must never form a loop, or the upward walks for poses and paths would not end.
  if (parent == parent_ || parent == this || (parent && parent->IsDescendantOf(this))) return;
  // The world pose is computed through parent_, so it must be read before the link changes.
  Vec3 pos = transform.Position();
  Quat rot = transform.Rotation();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  // Needed even when the local values stay the same, because the new chain alone can change the
  // world pose.
  transform.Touch();
  if (parent_) {
    parent_->children_.push_back(this);
    // Detaching to the top level skips this, so the object keeps the scene id it had.
    sceneId_ = parent_->sceneId_;
  }
  // Only position and rotation are restored. The local scale is kept, so the world size can change
  // under a scaled parent.
  if (keepWorldPose) {
    transform.SetPosition(pos);
    transform.SetRotation(rot);
  }
  if (born_) world_->UpdateActive(this, parent_ ? parent_->activeInHierarchy_ : true);
}

// Takes the first live child with a matching name at each step and does not go back to try a later
// sibling of the same name. Empty parts and "." stay in place, so "a//b" equals "a/b" and an empty
// path returns this object.
GameObject* GameObject::FindChild(const std::string& path) const {
  const GameObject* cur = this;
  std::size_t start = 0;
  // The bound includes size() so that a trailing slash, as in "a/", gives one last empty part and
  // ends on "a".
  while (cur && start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == ".") {
      // stays
    } else {
      const GameObject* next = nullptr;
      for (auto* c : cur->children_)
        if (c->name_ == part && !c->destroyPending_) { next = c; break; }
      cur = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(cur);
}

// An object is not its own descendant, which is why SetParent() tests for itself separately.
bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
  for (auto* p = parent_; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

std::string GameObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

// Fills in the owner, type and hooks before the world hears of the component. A null type is
// looked up by the object's dynamic class and stays null if unregistered. The raw pointer survives
// growth of the list, since only the owning pointers move.
Component* GameObject::Attach(std::unique_ptr<Component> c, const ComponentType* type, std::uint8_t hooks) {
  Component* raw = c.get();
  raw->object_ = this;
  raw->type_ = type ? type : ComponentRegistry::Global().Find(std::type_index(typeid(*raw)));
  raw->hooks_ = hooks;
  hooks_ |= hooks;
  components_.push_back(std::move(c));
  world_->ComponentAttached(raw);
  return raw;
}

Component* GameObject::AddComponentByName(const std::string& typeName) {
  const ComponentType* t = ComponentRegistry::Global().Find(typeName);
  if (!t) return nullptr;
  return Attach(t->make(), t, t->hooks);
}

namespace {
// The object's combined hook bits reject most needless sends early; each component's own bits then
// decide whether it is called.
template <class Fn>
void SendTrigger(GameObject& o, std::uint8_t hook, Fn fn) {
  if (!o.MayReceive(hook)) return;
  // By index, up to the count at the start: a hook may add components (the
  // list grows and moves) and those wait for the next event; a destroy is
  // deferred, and a disabled one is skipped by the live test.
  const auto& list = o.Components();
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n && i < list.size(); ++i) {
    Component* c = list[i].get();
    if ((c->Hooks() & hook) && c->IsActiveAndEnabled()) fn(c);
  }
}
}  // namespace

void GameObject::SendTriggerEnter(Collider& other) {
  SendTrigger(*this, kHookTriggerEnter, [&](Component* c) { c->OnTriggerEnter(other); });
}
void GameObject::SendTriggerStay(Collider& other) {
  SendTrigger(*this, kHookTriggerStay, [&](Component* c) { c->OnTriggerStay(other); });
}
void GameObject::SendTriggerExit(Collider& other) {
  SendTrigger(*this, kHookTriggerExit, [&](Component* c) { c->OnTriggerExit(other); });
}

// --- Component ---

const char* Component::TypeName() const { return type_ ? type_->name.c_str() : ""; }

// The world is told only of real changes, after the new value is in place.
void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  world().RefreshLive(this);
}

RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
  // The component's own enabled flag is not tested, so a disabled component on an active object
  // can still start a routine.
  if (destroyed_ || !object_->ActiveInHierarchy()) {
    world().GetLog().Warning(std::string("Routine not started: ") + TypeName() + " on " + object_->Name() + " is inactive");
    return {};
  }
  return world().Routines().Start(this, std::move(routine), std::move(name));
}

void Component::StopRoutine(RoutineHandle& handle) {
  world().Routines().Stop(handle);
  // Empties the caller's handle too, so it no longer names the stopped routine.
  handle = {};
}

void Component::StopAllRoutines() { world().Routines().StopAllOf(this); }

bool Component::IsRoutineRunning(RoutineHandle handle) const { return world().Routines().IsRunning(handle); }

// The component is passed along with the name, so the world can tell apart equal names on
// different components.
void Component::StartTimer(const std::string& name, double firstDelay, double period, std::function<void()> fn) {
  world().StartTimer(this, name, firstDelay, period, std::move(fn));
}
void Component::CancelTimer(const std::string& name) { world().CancelTimer(this, name); }
void Component::CancelAllTimers() { world().CancelAllTimers(this); }
bool Component::IsTimerRunning(const std::string& name) const { return world().IsTimerRunning(this, name); }

// --- Registry ---

ComponentRegistry& ComponentRegistry::Global() {
  // Built on the first call, so it is ready even for callers that run during static
  // initialization.
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Add(ComponentType type) {
  // The name must be copied before the next line moves the record away. Adding the same name again
  // replaces the earlier record.
  byType_[type.type] = type.name;
  byName_[type.name] = std::move(type);
}

const ComponentType* ComponentRegistry::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

// Goes from type to name to record, so both lookups end at the same entry.
const ComponentType* ComponentRegistry::Find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : Find(it->second);
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : byName_) out.push_back(n);
  return out;
}

}  // namespace engine
