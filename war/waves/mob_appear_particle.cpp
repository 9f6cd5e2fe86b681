/*
 * Waits out the life time from the first frame, then destroys the whole object.
 */
#include "war/waves/mob_appear_particle.h"

#include "engine/world.h"

namespace war {

CASTLE_COMPONENT(MobAppearParticle);

void MobAppearParticle::OnFirstFrame() { StartRoutine(Expire(), "Expire"); }

engine::Routine MobAppearParticle::Expire() {
  co_await engine::Wait(_lifeTime);
  world().Destroy(&gameObject());
}

}  // namespace war
