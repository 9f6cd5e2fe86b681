#pragma once
// The bus messages that belong to the HUD: what world objects and quest
// scenes tell it, and what its horse buttons ask of the horse. The HUD and the
// horse handle them once they exist; until then a sent one reaches no one.

#include "core/bus/message.h"

namespace screens {

/// Shows (true) or hides (false) the whole HUD, e.g. around a quest's cut scene.
CASTLE_COMMAND(EnableMainUiCommand, (bool, State));

/// The HUD's call button: the hero's horse runs to him.
CASTLE_COMMAND(CallHorseCommand);

/// The HUD's send-home button and the teleport doors: the horse goes home.
CASTLE_COMMAND(SendHorseHomeCommand);

/// The hero came into (true) or left (false) a ladder's reach: the HUD shows
/// or hides its climb button. A default-made event says he is near.
class NearLadderEvent final : public core::BaseEvent {
 public:
  NearLadderEvent() = default;
  explicit NearLadderEvent(bool isNear) : IsNear(isNear) {}
  bool IsNear = true;
  std::string_view Tag() const override { return "NearLadderEvent"; }
  CASTLE_MESSAGE_FIELDS(IsNear)
};

}  // namespace screens
