#pragma once
// The path guide: an unseen walker that goes over the navigation mesh from
// the hero towards a destination and lays left and right footprints behind
// it, so the player sees the way to a quest's target. The quest logic finds
// it as the world's `IQuestGuide` and tells it where to lead, or to stop.
//
// It walks a path planned on the mesh rather than joining the crowd of
// agents, so townsfolk and units never step around an invisible walker.
// It walks only while the hero keeps within `_distanceFromPlayer`; a hero
// out of reach for `_helperRespawnTime` brings it back to him, and it walks
// the way again. Footprints come from two pools made when the guide starts
// (one a foot) and go back to them when their lifetime ends; a step whose
// pool is empty lays nothing. A destination it cannot reach (or none) hides
// the trail; it shows again once a destination can be reached.

#include <deque>
#include <optional>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/observable.h"
#include "engine/reflect.h"
#include "progression/quests/foot_step_behaviour.h"
#include "progression/quests/quest_guide.h"

namespace progression {

class PathHelperAgent final : public engine::Component, public IQuestGuide {
 public:
  float _helperSpeed = 4;               ///< Metres a second. [Limit: > 0]
  float _stoppingDistance = 0.5f;       ///< Stops this far from the destination. Metres. [Limit: >= 0]
  float _helperRespawnTime = 3;         ///< Seconds the hero may stay out of reach. [Limit: >= 0]
  float _distanceFromPlayer = 8;        ///< Waits for the hero when this far ahead. Metres. [Limit: > 0]
  int _numberOfCashedFootprints = 12;   ///< Footprints made for each foot. [Limit: 0 to 256]
  engine::TemplateRef _leftFootPrint, _rightFootPrint;
  float _footPrintOffset = 0.8f;        ///< Walked between two footprints. Metres. [Limit: > 0.05]
  int _groundLayers = -1;               ///< What a footprint may lie on (bit per layer).

  static void Fields(engine::FieldList<PathHelperAgent>& f);
  /// The world's guide, or null.
  static PathHelperAgent* I(const engine::World& world) { return world.Instance<PathHelperAgent>(); }

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

  // IQuestGuide.
  /// Leads from the hero to the mesh point nearest `destination`. The same
  /// destination again while the guide leads there changes nothing; one
  /// moved a few metres (a walking target) is walked to from where the guide
  /// stands.
  void ShowPathTo(const glm::vec3& destination) override;
  /// Stops the guide where it stands and takes every footprint up.
  void HidePath() override;

  /// Starts from the hero towards the destination; without one, or when it
  /// cannot be reached, the guide hides instead.
  void EnableHelper();
  /// Stops where it stands; laid footprints run out their time.
  void DisableHelper();
  void SetNewDestination(const engine::Vec3& destination) { _destination = destination; }

  bool IsEnabled() const { return _isEnabled; }
  /// The destination it was last told, if any.
  std::optional<engine::Vec3> Destination() const { return _destination; }
  /// The way ahead as mesh points, from the guide's place to the destination.
  std::vector<engine::Vec3> WayAhead() const;
  WhichFootNow NextFoot() const { return _currentFootPrint; }
  std::size_t PoolSize(WhichFootNow foot) const { return (foot == WhichFootNow::Left ? _leftFootPrints : _rightFootPrints).size(); }
  /// The footprints lying on the ground now, oldest first.
  std::vector<FootStepBehaviour*> LaidFootprints() const;

 private:
  void ReturnToLeftPool(engine::GameObject* footprint);
  void ReturnToRightPool(engine::GameObject* footprint);
  void ReturnToPool(engine::GameObject* footprint, WhichFootNow foot);
  void MakeFootprints(WhichFootNow foot);
  void LayFootprint();
  /// Plans from `from`; false when there is no way there.
  bool PlanFrom(const engine::Vec3& from);
  /// Walks the planned way for `dt` seconds.
  void Walk(float dt);
  engine::GameObject* Hero() const;
  void TakeUp(engine::GameObject* footprint);

  std::deque<engine::Handle<engine::GameObject>> _leftFootPrints, _rightFootPrints;
  std::deque<engine::Handle<engine::GameObject>> laid_;  ///< On the ground, oldest first.
  WhichFootNow _currentFootPrint = WhichFootNow::Left;
  engine::Vec3 _lastFootPrintPosition{0};
  float _timer = 0;
  std::optional<engine::Vec3> _destination;
  bool _isEnabled = false;
  bool wanted_ = false;       ///< Told to lead and not told to stop, reachable or not.
  float retryIn_ = 0;         ///< Seconds until an unreachable destination is tried again.
  std::vector<engine::Vec3> way_;
  std::size_t next_ = 0;      ///< The corner of way_ it walks to.
  bool pooled_ = false;       ///< The footprints were made.
  engine::Subscription leftSub_, rightSub_;
};

}  // namespace progression
