#pragma once
// The marker over a quest giver: a main or side quest to offer (while the
// player has no quest and the giver has one left), the giver's quest under
// way, or its quest done and waiting for the hand-in. At most one shows.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/observable.h"
#include "engine/reflect.h"

namespace engine {
class GameObject;
}

namespace progression {

class QuestNpc;

class QuestStateView final : public engine::Component {
 public:
  engine::Handle<QuestNpc> _questNpc;
  engine::Handle<engine::GameObject> _mainQuestMarker, _sideQuestMarker, _activeQuestMarker, _completedQuestMarker;

  static void Fields(engine::FieldList<QuestStateView>& f);

  void OnFirstFrame() override;
  void OnDestroyed() override;
  void UpdateState();

  /// The marker shown: "main", "side", "active", "completed" or "" (none).
  const char* Shown() const;

 private:
  bool _isMainQuest = false;
  engine::Subscription npcChanged_, questChanged_, stateChanged_;
};

}  // namespace progression
