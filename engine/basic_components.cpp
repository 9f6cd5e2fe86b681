/*
 * Turns, expires or repeatedly clones scene objects, driven by the frame clock, a timer and a
 * routine.
 */
#include "engine/basic_components.h"

namespace engine {

CASTLE_COMPONENT(Spinner);
CASTLE_COMPONENT(LifeTimer);
CASTLE_COMPONENT(TemplateSpawner);

void Spinner::OnFrame() { transform().RotateYaw(degreesPerSecond * float(world().Clock().deltaTime)); }

void LifeTimer::OnCreated() {
  StartTimer("Expire", seconds, 0, [this] { world().Destroy(&gameObject()); });
}

void TemplateSpawner::OnFirstFrame() {
  if (prefab) StartRoutine(Run(), "Spawn");
}

Routine TemplateSpawner::Run() {
  // The wait comes first: with period 1 and count 3, clones appear after about 1, 2 and 3 seconds.
  while (count == 0 || spawned_ < count) {
    co_await Wait(period);
    world().Instantiate(prefab.name, transform().Position() + offset, transform().Rotation());
    ++spawned_;
  }
}

}  // namespace engine
