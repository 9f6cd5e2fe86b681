#pragma once
// Follows the player's current quest: tells castle of each start, target
// reached, hand-in (with its reward) and cancel, and leads the path guide
// (an IQuestGuide of the scene, when there is one) to the active quest's
// target, back to its giver once the target is reached, and nowhere
// without a quest or with a target the town does not hold. A target that
// walks (a townsperson) is followed: the guide is given its new place once
// it has moved a metre.
//
// One on the logic scene's Quests object.

#include <optional>
#include <string>

#include "core/partners.h"
#include "core/state/game_enums.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/observable.h"
#include "progression/quests/quest_guide.h"

namespace engine {
class GameObject;
}

namespace progression {

class QuestJournal final : public engine::Component {
 public:
  static constexpr float kFollowMetres = 1;
  /// Frames between two searches for a target that is not there.
  static constexpr int kSearchFrames = 30;

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

  /// Where the guide is led now; none when it shows no way.
  std::optional<engine::Vec3> GuidedTo() const { return guidedTo_; }

 private:
  void StateChanged(core::QuestState state);
  void QuestChanged(const std::string& id);
  /// The object the guide should lead to now, or null.
  engine::GameObject* Destination();
  void Guide();
  void Tell(const std::string& line);

  std::string lastId_;
  core::QuestState lastState_ = core::QuestState::None;
  std::optional<engine::Vec3> guidedTo_;
  int sinceSearch_ = 0;
  engine::Handle<engine::GameObject> destination_;
  core::PartnerRef<IQuestGuide> guide_;
  engine::Subscription stateSub_, idSub_, npcSub_;
};

}  // namespace progression
