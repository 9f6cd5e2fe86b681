#pragma once
// What the older arrow and ball share: the debug key, the flat direction of
// their arcs, the area they aim at and the clean-up of their effects.

#include "engine/input/input.h"
#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/presentation/particles.h"
#include "engine/world.h"

namespace war::older_flight {

inline bool KeyDown(engine::World& w, const char* key) {
  auto* input = w.FindSystem<engine::Input>();
  return input && input->GetKeyDown(key);
}

/// The horizontal unit direction from a to b; zero when they nearly meet.
inline engine::Vec3 FlatDirection(const engine::Vec3& a, const engine::Vec3& b) {
  engine::Vec3 d = b - a;
  d.y = 0;
  const float len = glm::length(d);
  return len < 1e-5f ? engine::Vec3(0) : d / len;
}

/// Seconds a particle system on the object (or its child 0) runs.
inline double ParticleDuration(const engine::GameObject& o) {
  if (auto* p = o.GetComponent<engine::ParticleSystem>()) return p->Duration();
  if (const engine::GameObject* c = o.Child(0))
    if (auto* p = c->GetComponent<engine::ParticleSystem>()) return p->Duration();
  return 0;
}

/// Destroys an object once the given seconds have passed, by a routine of the world.
inline engine::Routine DestroyLater(engine::World& w, engine::Handle<engine::GameObject> o, double seconds) {
  co_await engine::Wait(seconds);
  if (auto* g = o.Get()) w.Destroy(g);
}

template <class Area>
engine::Handle<engine::BoxCollider> FindArea(engine::World& w) {
  if (auto* a = w.FindObjectOfType<Area>()) return engine::Handle<engine::BoxCollider>(a->gameObject().template GetComponent<engine::BoxCollider>());
  return {};
}

}  // namespace war::older_flight
