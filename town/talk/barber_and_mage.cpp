/*
 * Two independent components, one acting on a trigger entry, the other in the late frame.
 */
#include "town/talk/barber_and_mage.h"

#include "core/sound/audio_manager.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/world.h"
#include "hero/char_armors_and_other.h"

namespace town {

CASTLE_COMPONENT(SimpleBarbershop);
CASTLE_COMPONENT(OldMageController);

void SimpleBarbershop::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("InteractLayer")) return;
  engine::World& w = world();
  if (auto* audio = core::AudioManager::I(w)) audio->Interact1();
  // The collider may sit on a child of the hero, so the gear is sought up its parents before the
  // world's own instance serves.
  auto* gear = other.gameObject().GetComponentInParent<hero::CharArmorsAndOther>();
  if (!gear) gear = hero::CharArmorsAndOther::I(w);
  if (!gear) return;
  gear->HideHelmet(true);
  gear->RandomHaircutBarber();
}

void OldMageController::OnLateFrame() {
  engine::GameObject* label = _name.Get();
  engine::GameObject* eye = cam.Get();
  if (!label || !eye) return;
  const engine::Vec3 d = eye->transform.Position() - label->transform.Position();
  // Within a millionth of a unit there is no usable direction, so the label keeps its last
  // rotation.
  if (glm::dot(d, d) < 1e-12f) return;
  label->transform.SetRotation(engine::LookRotation(d, transform().Up()));
}

}  // namespace town
