#pragma once
// A navigation agent: moves its object over the navigation mesh towards a
// destination, steered with the other agents of the crowd.
//
// Path state: after SetDestination the path is pending until the crowd has
// planned it, then the agent has a path. It arrives when the remaining path
// length is within the stopping distance: it stops at once, velocity exactly
// zero and no path. Orders (SetDestination, ResetPath, SetStopped, Warp) to a
// disabled agent, or to one that is not on the mesh, change nothing and log
// one warning line. Moving the object's transform by hand warps the agent.

#include <string>
#include <vector>

#include "engine/reflect.h"

namespace engine {

class Navigation;

class NavAgent : public Component {
 public:
  float speed = 3.5f;             ///< Top speed. Metres a second. [Limit: >= 0]
  float angularSpeed = 120;       ///< Turn rate. Degrees a second. [Limit: >= 0]
  float acceleration = 8;         ///< Metres a second squared. [Limit: > 0]
  float stoppingDistance = 0;     ///< Arrives this far from the destination. Metres. [Limit: >= 0]
  float radius = 0.5f;            ///< Metres. [Limit: > 0]
  float height = 2;               ///< Metres. [Limit: > 0]
  float baseOffset = 0;           ///< Object height above the mesh. Metres.
  int areaMask = -1;              ///< Areas it may walk (bit per area); -1: all.
  bool avoidance = true;          ///< Steers around other agents.
  bool updatePosition = true;     ///< Writes its position to the object.
  bool updateRotation = true;     ///< Turns the object to face where it goes.
  static void Fields(FieldList<NavAgent>& f) {
    f("speed", &NavAgent::speed)("angularSpeed", &NavAgent::angularSpeed)("acceleration", &NavAgent::acceleration)(
        "stoppingDistance", &NavAgent::stoppingDistance)("radius", &NavAgent::radius)("height", &NavAgent::height)(
        "baseOffset", &NavAgent::baseOffset)("areaMask", &NavAgent::areaMask)("avoidance", &NavAgent::avoidance)(
        "updatePosition", &NavAgent::updatePosition)("updateRotation", &NavAgent::updateRotation);
  }

  // Orders.
  /// Plans a path to the mesh point nearest `target`; false if impossible.
  bool SetDestination(const Vec3& target);
  void ResetPath();
  void SetStopped(bool stopped);
  /// Moves the agent (and its object) to the mesh point nearest `position` at
  /// once, dropping its path; false if there is no mesh near it.
  bool Warp(const Vec3& position);

  // State.
  bool IsStopped() const { return stopped_; }
  bool PathPending() const;
  bool HasPath() const;
  /// True when the planned path ends short of the destination.
  bool PathPartial() const;
  /// Length of the whole remaining path; infinity while pending; with no path,
  /// what was left at the last arrival (0 before any).
  float RemainingDistance() const;
  /// RemainingDistance() <= d, walking the path only when the straight line
  /// to the path's end does not already rule it out.
  bool RemainingWithin(float d) const;
  Vec3 Destination() const { return destination_; }
  Vec3 Velocity() const;
  float Speed() const { return speed; }
  void SetSpeed(float s) { speed = s; }
  float StoppingDistance() const { return stoppingDistance; }
  void SetStoppingDistance(float d) { stoppingDistance = d; }
  bool IsOnNavMesh() const { return crowdIndex_ >= 0; }
  /// The path ahead as corners, starting at the agent.
  std::vector<Vec3> PathCorners() const;
  /// Positions walked so far, when the navigation records trails.
  const std::vector<Vec3>& Trail() const { return trail_; }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class Navigation;
  bool CanTakeOrder(const char* order) const;

  Navigation* nav_ = nullptr;
  int crowdIndex_ = -1;
  int filter_ = 0;
  bool stopped_ = false;
  bool hasRequest_ = false;        ///< A destination was ordered and not yet reached or reset.
  Vec3 destination_{0};
  float lastRemaining_ = 0;
  Vec3 written_{0};                ///< Object position the agent last wrote.
  float appliedParams_[8] = {-1};  ///< Crowd parameters last sent.
  std::vector<Vec3> trail_;
};

/// Walks its agent through a list of points, one after the other.
class NavWalker : public Component {
 public:
  std::vector<Vec3> points;  ///< World points, in order.
  bool loop = false;         ///< Starts again from the first point after the last.
  float pause = 0;           ///< Seconds to wait at each point. [Limit: >= 0]
  float startDelay = 0;      ///< Seconds before the first order. [Limit: >= 0]
  static void Fields(FieldList<NavWalker>& f) {
    f("points", &NavWalker::points)("loop", &NavWalker::loop)("pause", &NavWalker::pause)("startDelay", &NavWalker::startDelay);
  }
  /// Index of the point it is walking to; points.size() when done.
  std::size_t Current() const { return next_; }
  void OnFirstFrame() override;

 private:
  Routine Walk();
  std::size_t next_ = 0;
};

}  // namespace engine
