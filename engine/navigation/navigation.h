#pragma once
// Navigation: a mesh baked with Recast from the walkable colliders of the
// loaded scenes, queried with Detour, and agents steered by DetourCrowd.
//
// The mesh is baked when a scene has loaded (and by Bake() on demand). Every
// walkable collider gives its up-facing surfaces (slopes up to the agent's
// limit) in its own area; navObstacle colliders only block. Areas are 0..15;
// an area mask has one bit per area.
//
// Agents move in BeforeFrame, on the frame's game time. The crowd is made for
// the agents there are (slots, and a neighbour grid fitted to the largest
// radius) and re-made larger, every agent keeping its state, as more come.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/navigation/nav_agent.h"
#include "engine/world.h"

class dtCrowd;

namespace engine {

using AreaMask = std::uint32_t;
inline constexpr AreaMask kAllAreas = 0xFFFFu;
inline constexpr int kMaxNavAreas = 16;
/// The most cells a bake's grid may have: twenty times the town's (800 x 1028
/// at the default cell size), some 200 MB at the bake's peak. A larger grid
/// is refused with one error naming the scene, not allocated.
inline constexpr std::int64_t kMaxBakeCells = std::int64_t(1) << 24;

/// How the mesh is baked. Lengths in metres, angles in degrees.
struct NavBakeSettings {
  float cellSize = 0.2f;          ///< Horizontal voxel size. [Limit: > 0]
  float cellHeight = 0.1f;        ///< Vertical voxel size. [Limit: > 0]
  float agentHeight = 2.0f;       ///< Clearance an agent needs. [Limit: > 0]
  float agentRadius = 0.4f;       ///< The mesh keeps this far from walls. [Limit: >= 0]
  float agentMaxClimb = 0.4f;     ///< Highest ledge an agent steps up. [Limit: >= 0]
  float agentMaxSlope = 45.0f;    ///< Steepest walkable surface. [Limit: 0..90]
  float regionMinSize = 2.0f;     ///< Islands smaller than this (metres, side) are dropped.
  float regionMergeSize = 6.0f;   ///< Regions smaller than this merge into neighbours.
  float edgeMaxLength = 12.0f;    ///< Longest polygon edge along a border.
  float edgeMaxError = 1.3f;      ///< In cells: how far a border may stray from the voxels.
  float detailSampleDistance = 6; ///< In cells: height detail sampling.
  float detailSampleMaxError = 1; ///< In cell heights: height detail error.
};

/// A point found on the mesh.
struct NavMeshHit {
  Vec3 position{0};    ///< On the mesh.
  Vec3 normal{0};      ///< Raycast: the wall's normal where it was blocked.
  float distance = 0;  ///< From the query point (sample) or along the ray. Metres.
  int area = 0;
  bool hit = false;    ///< Raycast: blocked before the end.
};

class Navigation : public WorldSystem {
 public:
  explicit Navigation(World& world);
  ~Navigation() override;

  NavBakeSettings settings;

  /// Bakes from every enabled walkable or obstacle collider; false (and no
  /// mesh) when there is nothing walkable. Agents are placed anew.
  bool Bake();
  bool HasMesh() const;
  /// The nearest point on the mesh within maxDistance of p, in the given areas.
  bool SamplePosition(const Vec3& p, NavMeshHit* hit, float maxDistance, AreaMask areas = kAllAreas) const;
  /// Walks the mesh surface from `from` towards `to`; true when blocked (hit filled).
  bool Raycast(const Vec3& from, const Vec3& to, NavMeshHit* hit, AreaMask areas = kAllAreas) const;
  /// The corners of the path from `from` to `to`; true when it reaches `to`.
  bool CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners, AreaMask areas = kAllAreas) const;
  /// The mesh's polygons in world space, for pictures and tools.
  std::vector<std::vector<Vec3>> Polygons() const;

  /// Moves every agent by dt seconds (done in BeforeFrame).
  void Update(float dt);
  /// Keeps each agent's walked positions (for pictures of a run).
  void SetRecordTrails(bool on) { recordTrails_ = on; }
  bool RecordTrails() const { return recordTrails_; }
  std::vector<NavAgent*> Agents() const { return agents_; }

  void BeforeFrame(double dt) override { Update(float(dt)); }
  /// Re-bakes only when the load changed the walkable geometry.
  void SceneLoaded(int sceneId) override;
  int Order() const override { return 50; }

  // --- Engine internals ---
  void Register(NavAgent* agent);
  void Unregister(NavAgent* agent);
  /// The crowd underneath, for benchmarks only. It is re-made (a new
  /// pointer) when more agents, or a larger one, join than it was made for.
  dtCrowd* Crowd();

 private:
  friend class NavAgent;
  struct Impl;
  void Place(NavAgent* agent);
  void Unplace(NavAgent* agent);
  int FilterFor(AreaMask mask);
  void ApplyParams(NavAgent* agent);
  /// Re-makes the crowd with a larger grid when an agent of this radius
  /// would not fit it.
  void FitCrowdTo(float radius);
  void Arrive(NavAgent* agent, float remaining);
  float FullRemaining(const NavAgent* agent, std::vector<Vec3>* corners) const;
  void WriteBack(NavAgent* agent, float dt);

  World& world_;
  std::unique_ptr<Impl> impl_;
  std::vector<NavAgent*> agents_;  ///< Registration order.
  bool recordTrails_ = false;
  /// What the mesh was baked from: the count and creation orders of the
  /// colliders that went in, so loads that add nothing walkable skip a bake.
  std::uint64_t BakeSignature() const;
  std::uint64_t bakedSignature_ = 0;
};

}  // namespace engine
