/*
 * Latches a press on the control, but only when the input system reports the pointer down as well.
 */
#include "screens/widgets/ui_buttons.h"

#include "engine/input/input.h"
#include "engine/world.h"

namespace screens {

CASTLE_COMPONENT(UIButtons);
CASTLE_METHODS(UIButtons);

void UIButtons::OnPointerDown() {
  if (world().System<engine::Input>().PointerDown() && !dragInterected) dragInterected = true;
}

}  // namespace screens
