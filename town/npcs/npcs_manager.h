#pragma once
// The townsfolk manager: turns the world's mode changes into the townsfolk's
// orders. Preparation and war reach the walkers through two events; peace
// hides everyone at once and brings them out one by one, 2 s apart. The
// replay of a lost wave, and the tutorial's first preparation, show them all
// at once in the quick-spawn area.

#include <functional>
#include <utility>
#include <vector>

#include "core/partners.h"
#include "engine/handle.h"
#include "engine/physics/collider.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace town {

class TownWalker;

/// The marker on every townsperson's object; the manager finds them by it.
class NPC final : public engine::Component {
 public:
  enum class WarType { FIGHT = 0, HIDE = 1 };
  int _warType = 1;  ///< Read by nothing; kept as the scene sets it.
  static void Fields(engine::FieldList<NPC>& f) { f("_warType", &NPC::_warType); }
  /// The walker on the same object, in the fixed order of the kinds; null for none.
  TownWalker* Walker() const;
};

/// An event without arguments; handlers are called in the order they were added.
class TownEvent {
 public:
  int Add(std::function<void()> fn) {
    handlers_.emplace_back(++next_, std::move(fn));
    return next_;
  }
  void Remove(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }
  void Raise() {
    const auto copy = handlers_;  // a handler may add or remove
    for (const auto& h : copy) h.second();
  }
  std::size_t Count() const { return handlers_.size(); }

 private:
  std::vector<std::pair<int, std::function<void()>>> handlers_;
  int next_ = 0;
};

class NPCsManager final : public engine::Component, public core::INPCsManager {
 public:
  /// Seconds between two townsfolk coming out in peace.
  static constexpr double kComeOutGap = 2;

  engine::Handle<engine::BoxCollider> _quickSpawnArea;  ///< Where the quick return shows them.
  static void Fields(engine::FieldList<NPCsManager>& f) { f("_quickSpawnArea", &NPCsManager::_quickSpawnArea); }

  static NPCsManager* I(const engine::World& world) { return world.Instance<NPCsManager>(); }

  TownEvent onPieceMode, onPrepareMode, onWarMode;

  void OnCreated() override;
  void OnFirstFrame() override { Collect(); }
  void OnDestroyed() override;

  void SetPieceMode() override { ComeOutAfterWar(); }
  void SetPrepareMode() override;
  void SetWarMode() override {
    Collect();
    onWarMode.Raise();
  }
  void QuickNPCsRespawn() override;
  void ComeOutAfterWar();
  void NPCsSetToHidePlace();
  void NPCsPrepareMode() {}
  void NPCsWarMode() {}

  const std::vector<engine::Handle<NPC>>& AllNPCs() {
    Collect();
    return _allNPCs;
  }

 private:
  engine::Routine NPCsPieceModeComeOut();
  /// Every NPC marker on an active object, once.
  void Collect();
  bool collected_ = false;
  std::vector<engine::Handle<NPC>> _allNPCs;
  engine::RoutineHandle comeOut_;
  bool comeOutStarted_ = false;
};

}  // namespace town
