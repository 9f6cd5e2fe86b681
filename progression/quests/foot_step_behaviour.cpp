/*
 * Lets a footprint lie until its timer has passed its lifetime, then raises its foot's pool event
 * and deactivates its object; being enabled again restarts the timer.
 */
#include "progression/quests/foot_step_behaviour.h"

#include "progression/quests/path_helper_agent.h"

namespace progression {

CASTLE_COMPONENT(FootStepBehaviour);

void FootStepBehaviour::Fields(engine::FieldList<FootStepBehaviour>& f) {
  f("_lifeTime", &FootStepBehaviour::_lifeTime)("_footType", &FootStepBehaviour::_footType);
}

void FootStepBehaviour::OnFrame() {
  // With 3 s, the frame that brings the timer to 3.01 still returns; the next one retires the
  // footprint.
  if (_timer <= _lifeTime) {
    _timer += float(world().Clock().deltaTime);
    return;
  }
  ReturToPool();
  gameObject().SetActive(false);
}

void FootStepBehaviour::ReturToPool() {
  auto& events = ObjectPoolEvents::Of(world());
  if (_footType == WhichFootNow::Left) events.OnReturnToLeftPool(&gameObject());
  else events.OnReturnToRightPool(&gameObject());
}

PathHelperAgent* FootStepBehaviour::Owner() const { return owner_.Get(); }

}  // namespace progression
