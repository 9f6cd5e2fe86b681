#pragma once
// The bus messages that belong to the HUD: what world objects and quest
// scenes tell it, what its horse buttons ask of the horse and what its quest
// buttons ask of the quests. A message without a handler reaches no one.

#include <string>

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

/// The quest buttons' request for the quest window: QuestId is the quest
/// offered at hand; empty asks for the current quest.
CASTLE_COMMAND(OpenQuestWindowCommand, (std::string, QuestId));

/// The get-reward button: hands in the finished quest.
CASTLE_COMMAND(GetQuestRewardCommand);

/// A quest giver offers its quest (QuestId) or withdraws it (empty): the HUD's
/// offer button follows.
CASTLE_COMMAND(ShowGetQuestBtnCommand, (std::string, QuestId));

/// Shows or hides the HUD's get-reward button.
CASTLE_COMMAND(ShowGetQuestRewardBtnCommand, (bool, State));

/// Shows or hides the HUD's talk-to button.
CASTLE_COMMAND(ShowTalkToBtnCommand, (bool, State));

}  // namespace screens
