/*
 * Turns a collider's entry into a tutorial zone into a call on the controller, once the zone's
 * number and the step last started are found to fit.
 */
#include "progression/tutorial/tutorial_helper.h"

#include "core/partners.h"
#include "core/zones/interact_tag.h"
#include "engine/physics/collider.h"
#include "engine/world.h"
#include "progression/tutorial/tutorial_controller.h"

namespace progression {

CASTLE_COMPONENT(TutorialHelper);

void TutorialHelper::Fields(engine::FieldList<TutorialHelper>& f) { f("number", &TutorialHelper::number); }

bool TutorialHelper::Live() const {
  if (number != 4 && number != 5 && number != 6 && number != 8 && number != 10) return false;
  const auto* tutorial = TutorialController::I(world());
  if (!tutorial || !tutorial->TutorialActive()) return false;
  if (core::IsTutorialCompleted(world())) return false;
  // Zone 8 passes only while CurrentStep is 7; once step 8 has started, 8 no longer equals 7.
  return tutorial->CurrentStep() == number - 1;
}

void TutorialHelper::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag(core::kInteractLayerTag) || !Live()) return;
  // Live has just found the controller, so the pointer is not null here.
  TutorialController::I(world())->TutorialStep(number);
}

}  // namespace progression
