#pragma once
// A tutorial zone: when the hero's interaction collider enters, it starts
// its step (4, 5, 6, 8 or 10). It acts only while the tutorial runs, its
// part is open and the step before its own is the tutorial's last, so a zone
// entered out of order, again, or after the tutorial does nothing. Step 3
// has no zone: wearing the sword the tutorial lays out starts it.

#include "engine/component.h"
#include "engine/reflect.h"

namespace progression {

class TutorialHelper final : public engine::Component {
 public:
  int number = 0;

  static void Fields(engine::FieldList<TutorialHelper>& f);

  void OnTriggerEnter(engine::Collider& other) override;
  /// Whether an entry now would start the zone's step.
  bool Live() const;
};

}  // namespace progression
