#pragma once
// One footprint of the path guide's trail. Shown on the ground it counts its
// lifetime; then it tells its foot's pool that it is free again and hides.
// The footprints are made once by their guide and reused, never destroyed
// while playing.

#include <cstdint>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/observable.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace progression {

class PathHelperAgent;

enum class WhichFootNow : std::int32_t { Left = 0, Right = 1 };

/// Where a footprint whose lifetime is over says so: one event a foot. Each
/// guide takes back only the footprints it made.
class ObjectPoolEvents final : public engine::WorldSystem {
 public:
  explicit ObjectPoolEvents(engine::World&) {}
  engine::Event<engine::GameObject*> ReturnToLeftPool;
  engine::Event<engine::GameObject*> ReturToRightPool;
  void OnReturnToLeftPool(engine::GameObject* footprint) { ReturnToLeftPool.Invoke(footprint); }
  void OnReturnToRightPool(engine::GameObject* footprint) { ReturToRightPool.Invoke(footprint); }
  static ObjectPoolEvents& Of(engine::World& world) { return world.System<ObjectPoolEvents>(); }
};

class FootStepBehaviour final : public engine::Component {
 public:
  float _lifeTime = 3;  ///< Seconds it lies on the ground. [Limit: >= 0]
  WhichFootNow _footType = WhichFootNow::Left;

  static void Fields(engine::FieldList<FootStepBehaviour>& f);

  void OnEnabled() override { _timer = 0; }
  void OnFrame() override;

  /// Tells its foot's pool that it is free.
  void ReturToPool();

  float Timer() const { return _timer; }
  /// The guide that made it (null for a footprint put in a scene by hand).
  PathHelperAgent* Owner() const;
  void SetOwner(engine::Handle<PathHelperAgent> owner) { owner_ = owner; }

 private:
  float _timer = 0;
  engine::Handle<PathHelperAgent> owner_;
};

}  // namespace progression
