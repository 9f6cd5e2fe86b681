#include "engine/navigation/navigation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "engine/physics/physics.h"
#include "engine/reflect.h"

namespace engine {

namespace {
constexpr int kMaxAgents = 1024;             // the crowd grows up to this many agents
constexpr int kFirstCrowdSize = 64;
constexpr float kMaxAgentRadius = 2.0f;       // larger agents are clamped
constexpr float kGridRadiusStep = 0.25f;      // the crowd's grid is sized for its largest agent, in these steps
// Where the crowd looks for the polygon of a joining agent: it was sized for
// 2 m agents once, and a smaller box could pick another of two stacked floors.
const float kJoinExtents[3] = {2 * kMaxAgentRadius, 1.5f * kMaxAgentRadius, 2 * kMaxAgentRadius};
constexpr int kMaxQueryNodes = 4096;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
constexpr int kVertsPerPoly = 6;
constexpr float kArrivalEpsilon = 0.05f;      // the crowd eases into its goal; closer than this counts as there
const float kPlacementExtents[3] = {1.0f, 2.0f, 1.0f};     // how far off the mesh an agent may stand
const float kDestinationExtents[3] = {3.0f, 6.0f, 3.0f};   // how far off the mesh a destination may lie
constexpr float kTrailStep = 0.25f;           // metres between recorded trail points
constexpr std::size_t kMaxTrail = 8192;

Vec3 V(const float* p) { return {p[0], p[1], p[2]}; }
void F(const Vec3& v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }

/// The grid radius a crowd needs for an agent of radius r.
float GridRadiusFor(float r) {
  const float clamped = std::clamp(r, 0.01f, kMaxAgentRadius);
  return std::max(kGridRadiusStep, std::ceil(clamped / kGridRadiusStep) * kGridRadiusStep);
}

/// Moves one agent's state into the same slot of another crowd. A path
/// search in flight belongs to the old crowd's queue, so it queues again.
void MoveAgentState(const dtCrowdAgent& from, dtCrowdAgent& to) {
  to.state = from.state;
  to.partial = from.partial;
  to.corridor.reset(from.corridor.getFirstPoly(), from.corridor.getPos());
  to.corridor.setCorridor(from.corridor.getTarget(), from.corridor.getPath(), from.corridor.getPathCount());
  // Plain numbers and polygon refs, no pointers: its copy is only hidden.
  static_assert(std::is_standard_layout_v<dtLocalBoundary>);
  std::memcpy(static_cast<void*>(&to.boundary), &from.boundary, sizeof(dtLocalBoundary));
  to.topologyOptTime = from.topologyOptTime;
  std::copy(std::begin(from.neis), std::end(from.neis), std::begin(to.neis));
  to.nneis = from.nneis;
  to.desiredSpeed = from.desiredSpeed;
  dtVcopy(to.npos, from.npos);
  dtVcopy(to.disp, from.disp);
  dtVcopy(to.dvel, from.dvel);
  dtVcopy(to.nvel, from.nvel);
  dtVcopy(to.vel, from.vel);
  to.params = from.params;
  std::copy(std::begin(from.cornerVerts), std::end(from.cornerVerts), std::begin(to.cornerVerts));
  std::copy(std::begin(from.cornerFlags), std::end(from.cornerFlags), std::begin(to.cornerFlags));
  std::copy(std::begin(from.cornerPolys), std::end(from.cornerPolys), std::begin(to.cornerPolys));
  to.ncorners = from.ncorners;
  to.targetState = from.targetState;
  to.targetPathqRef = DT_PATHQ_INVALID;
  if (from.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) to.targetState = DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE;
  to.targetRef = from.targetRef;
  dtVcopy(to.targetPos, from.targetPos);
  to.targetReplan = from.targetReplan;
  to.targetReplanTime = from.targetReplanTime;
}

struct MeshDeleter {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
using MeshPtr = std::unique_ptr<dtNavMesh, MeshDeleter>;
using QueryPtr = std::unique_ptr<dtNavMeshQuery, MeshDeleter>;
}  // namespace

struct Navigation::Impl {
  MeshPtr mesh;
  QueryPtr query;
  std::unique_ptr<dtCrowd, MeshDeleter> crowd;
  std::vector<std::uint16_t> filterMasks;  ///< Crowd filter slot -> included area flags.
  float gridRadius = 0;                    ///< The crowd's grid fits agents up to this radius. Metres.

  /// Replaces the crowd with one of `capacity` slots whose grid fits agents
  /// of `radius`; every agent keeps its slot and state. False (old crowd
  /// kept) when the new one cannot be made.
  bool MakeCrowd(int capacity, float radius) {
    std::unique_ptr<dtCrowd, MeshDeleter> fresh(dtAllocCrowd());
    // The grid's cells are three radii wide, so an agent never spans more
    // than two by two cells and the grid's pool (four items an agent) holds.
    if (!fresh || !fresh->init(capacity, radius, mesh.get())) return false;
    for (std::size_t i = 0; i < filterMasks.size(); ++i) SetFilter(*fresh->getEditableFilter(int(i)), filterMasks[i]);
    if (crowd) {
      int last = -1;
      for (int i = 0; i < crowd->getAgentCount(); ++i)
        if (crowd->getAgent(i)->active) last = i;
      if (last >= capacity) return false;
      std::vector<int> holes;
      for (int i = 0; i <= last; ++i) {
        const dtCrowdAgent* from = crowd->getAgent(i);
        const int idx = fresh->addAgent(from->npos, &from->params);
        if (idx != i) return false;
        if (from->active) MoveAgentState(*from, *fresh->getEditableAgent(idx));
        else holes.push_back(idx);
      }
      for (int h : holes) fresh->removeAgent(h);
    }
    crowd = std::move(fresh);
    gridRadius = radius;
    return true;
  }

  /// Takes a fresh mesh and its query with a crowd of `capacity` slots for
  /// agents up to `radius`. False (and no mesh) when the crowd cannot be made.
  bool Install(MeshPtr fresh, QueryPtr freshQuery, int capacity, float radius) {
    mesh = std::move(fresh);
    filterMasks.push_back(std::uint16_t(kAllAreas));
    if (!MakeCrowd(capacity, radius)) {
      mesh.reset();
      filterMasks.clear();
      return false;
    }
    query = std::move(freshQuery);
    return true;
  }

  static void SetFilter(dtQueryFilter& f, AreaMask mask) {
    f.setIncludeFlags(std::uint16_t(mask & kAllAreas));
    f.setExcludeFlags(0);
  }
  dtQueryFilter MakeFilter(AreaMask mask) const {
    dtQueryFilter f;
    SetFilter(f, mask);
    return f;
  }
  dtPolyRef Nearest(const Vec3& p, const float* extents, const dtQueryFilter& filter, float* nearest) const {
    if (!query) return 0;
    float pos[3];
    F(p, pos);
    dtPolyRef ref = 0;
    if (dtStatusFailed(query->findNearestPoly(pos, extents, &filter, &ref, nearest))) return 0;
    return ref;
  }
};

Navigation::Navigation(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
  // Made after a scene loaded (the first query or agent): bake what is there.
  if (BakeSignature() != 0) Bake();
}

std::uint64_t Navigation::BakeSignature() const {
  std::uint64_t sig = 0;
  if (auto* physics = world_.FindSystem<Physics>())
    for (Collider* c : physics->Colliders())
      if (!c->isTrigger && (c->walkable || c->navObstacle))
        sig = sig * 1000003u + c->gameObject().CreationOrder() + 1;
  return sig;
}

void Navigation::SceneLoaded(int) {
  if (BakeSignature() != bakedSignature_ || !HasMesh()) Bake();
}
Navigation::~Navigation() {
  for (NavAgent* a : agents_) {
    a->nav_ = nullptr;
    a->crowdIndex_ = -1;
  }
}

dtCrowd* Navigation::Crowd() { return impl_->crowd.get(); }
bool Navigation::HasMesh() const { return impl_->mesh != nullptr; }

// --- Bake ---

namespace {
/// Smallest voxel, either way. Metres. A zero setting would leave no grid.
constexpr float kMinVoxelSize = 0.01f;
/// Below this many cells the detail mesh samples no heights. Cells.
constexpr float kMinDetailSampleCells = 0.9f;
/// Detour indexes a tile's vertices in 16 bits: fewer than this many. [Limit: < 65536]
constexpr int kMaxTileVerts = 0xffff;

/// What a bake rasterises, in Recast's flat layout: three floats a vertex,
/// three indices and one area a triangle.
struct BakeGeometry {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  int VertCount() const { return int(verts.size() / 3); }
  int TriCount() const { return int(tris.size() / 3); }
  bool AnyWalkable() const {
    return std::any_of(areas.begin(), areas.end(), [](unsigned char a) { return a != RC_NULL_AREA; });
  }
};

/// One collider's triangles: those facing up within the slope (cosine
/// `minUp`) walk in its area; the rest, and every obstacle's, only block.
void AppendCollider(Collider& c, float minUp, BakeGeometry& g) {
  std::vector<Vec3> v;
  std::vector<int> idx;
  c.AppendTriangles(v, idx);
  const bool isMesh = dynamic_cast<MeshCollider*>(&c) != nullptr;
  const int base = g.VertCount();
  for (const Vec3& p : v) g.verts.insert(g.verts.end(), {p.x, p.y, p.z});
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    int a = idx[i], b = idx[i + 1], d = idx[i + 2];
    Vec3 n = glm::cross(v[b] - v[a], v[d] - v[a]);
    // Authored meshes may wind either way; a floor should be a floor.
    if (isMesh && n.y < 0) {
      std::swap(b, d);
      n = -n;
    }
    const float len = glm::length(n);
    unsigned char area = RC_NULL_AREA;
    if (c.walkable && !c.navObstacle && len > 0 && n.y / len >= minUp)
      area = static_cast<unsigned char>(std::clamp(c.navArea, 0, kMaxNavAreas - 1) + 1);
    g.tris.insert(g.tris.end(), {base + a, base + b, base + d});
    g.areas.push_back(area);
  }
}

/// Every enabled walkable or obstacle collider of the world, in the physics' order.
BakeGeometry GatherGeometry(World& world, float maxSlope) {
  BakeGeometry g;
  const float minUp = std::cos(glm::radians(std::clamp(maxSlope, 0.0f, 90.0f)));
  if (auto* physics = world.FindSystem<Physics>())
    for (Collider* c : physics->Colliders())
      if (!c->isTrigger && (c->walkable || c->navObstacle)) AppendCollider(*c, minUp, g);
  return g;
}

/// Recast's configuration in voxels from the settings in metres, and the
/// geometry's bounds; the grid's size is left to the caller.
rcConfig ConfigureBake(const NavBakeSettings& s, const BakeGeometry& g) {
  rcConfig cfg{};
  cfg.cs = std::max(s.cellSize, kMinVoxelSize);
  cfg.ch = std::max(s.cellHeight, kMinVoxelSize);
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  cfg.minRegionArea = int(std::pow(s.regionMinSize / cfg.cs, 2));
  cfg.mergeRegionArea = int(std::pow(s.regionMergeSize / cfg.cs, 2));
  cfg.maxVertsPerPoly = kVertsPerPoly;
  cfg.detailSampleDist = s.detailSampleDistance < kMinDetailSampleCells ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(g.verts.data(), g.VertCount(), cfg.bmin, cfg.bmax);
  return cfg;
}

/// Recast's stages, freed together.
struct RecastParts {
  rcHeightfield* hf = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* cset = rcAllocContourSet();
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  RecastParts() = default;
  RecastParts(const RecastParts&) = delete;
  RecastParts& operator=(const RecastParts&) = delete;
  ~RecastParts() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

/// Voxels, filters, regions, contours, polygons and their height detail.
/// The name of the stage that failed, or null.
const char* RunRecast(const rcConfig& cfg, const BakeGeometry& g, RecastParts& p) {
  rcContext ctx(false);
  if (!rcCreateHeightfield(&ctx, *p.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return "heightfield";
  if (!rcRasterizeTriangles(&ctx, g.verts.data(), g.VertCount(), g.tris.data(), g.areas.data(), g.TriCount(), *p.hf,
                            cfg.walkableClimb))
    return "rasterize";
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.hf);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf, *p.chf)) return "compact heightfield";
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.chf)) return "erode";
  if (!rcBuildDistanceField(&ctx, *p.chf)) return "distance field";
  if (!rcBuildRegions(&ctx, *p.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return "regions";
  if (!rcBuildContours(&ctx, *p.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.cset)) return "contours";
  if (!rcBuildPolyMesh(&ctx, *p.cset, cfg.maxVertsPerPoly, *p.pmesh)) return "polygons";
  if (!rcBuildPolyMeshDetail(&ctx, *p.pmesh, *p.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *p.dmesh))
    return "detail";
  return nullptr;
}

/// Detour's tile data from Recast's polygons: each polygon's area and one flag
/// bit for it, the surface put back on the ground. False when Detour refuses it.
bool MakeTileData(RecastParts& p, const rcConfig& cfg, const NavBakeSettings& s, unsigned char** data, int* size) {
  // Recast areas are 1 + our area; Detour gets the area and one flag bit for it.
  for (int i = 0; i < p.pmesh->npolys; ++i) {
    const int a = std::clamp(int(p.pmesh->areas[i]) - 1, 0, kMaxNavAreas - 1);
    p.pmesh->areas[i] = static_cast<unsigned char>(a);
    p.pmesh->flags[i] = static_cast<unsigned short>(1u << a);
  }
  dtNavMeshCreateParams params{};
  params.verts = p.pmesh->verts;
  params.vertCount = p.pmesh->nverts;
  params.polys = p.pmesh->polys;
  params.polyAreas = p.pmesh->areas;
  params.polyFlags = p.pmesh->flags;
  params.polyCount = p.pmesh->npolys;
  params.nvp = p.pmesh->nvp;
  params.detailMeshes = p.dmesh->meshes;
  params.detailVerts = p.dmesh->verts;
  params.detailVertsCount = p.dmesh->nverts;
  params.detailTris = p.dmesh->tris;
  params.detailTriCount = p.dmesh->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, p.pmesh->bmin);
  rcVcopy(params.bmax, p.pmesh->bmax);
  // Recast's surface sits one cell above the geometry; put it back on the ground.
  params.bmin[1] -= cfg.ch;
  params.bmax[1] -= cfg.ch;
  for (int i = 0; i < p.dmesh->nverts; ++i) p.dmesh->verts[i * 3 + 1] -= cfg.ch;
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  return dtCreateNavMeshData(&params, data, size);
}

/// The one-tile mesh over the tile data (which it then owns) and its query.
/// The name of the step that failed, or null.
const char* MakeDetourMesh(unsigned char* data, int size, MeshPtr& mesh, QueryPtr& query) {
  mesh.reset(dtAllocNavMesh());
  if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return "mesh init";
  }
  query.reset(dtAllocNavMeshQuery());
  if (dtStatusFailed(query->init(mesh.get(), kMaxQueryNodes))) return "query init";
  return nullptr;
}

/// Logs the stage at which a bake of the loaded scenes failed; false.
bool BakeFailed(World& world, const char* what) {
  std::string scenes;
  for (const auto& name : world.LoadedScenes()) scenes += (scenes.empty() ? " of " : "+") + name;
  world.GetLog().Error("Navigation bake" + scenes + " failed: " + what);
  return false;
}

/// True, with one error naming the scene, when the bounds would make a grid
/// of more than kMaxBakeCells.
bool GridTooLarge(World& world, const rcConfig& cfg) {
  // The grid's size decides the bake's memory (some 10 bytes a cell before
  // the first filter), so it is checked before Recast allocates it.
  const double cellsX = std::ceil((double(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs);
  const double cellsZ = std::ceil((double(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs);
  if (cellsX * cellsZ <= double(kMaxBakeCells)) return false;
  const auto scenes = world.LoadedScenes();
  const std::string file = scenes.empty() ? std::string() : world.Assets().PathOf("scenes", scenes.back());
  char extent[160];
  std::snprintf(extent, sizeof extent, "%.0f x %.0f m from (%.1f, %.1f)", double(cfg.bmax[0]) - cfg.bmin[0],
                double(cfg.bmax[2]) - cfg.bmin[2], double(cfg.bmin[0]), double(cfg.bmin[2]));
  world.ReportDataError(LoadError(file, "", std::string("the navigation bake refuses walkable ground of ") + extent + ": " +
                                                std::to_string(std::int64_t(cellsX)) + " x " + std::to_string(std::int64_t(cellsZ)) +
                                                " cells, more than " + std::to_string(kMaxBakeCells) + " in all"));
  return true;
}
}  // namespace

bool Navigation::Bake() {
  bakedSignature_ = BakeSignature();
  for (NavAgent* a : agents_) Unplace(a);
  impl_->crowd.reset();
  impl_->query.reset();
  impl_->mesh.reset();
  impl_->filterMasks.clear();

  const BakeGeometry geometry = GatherGeometry(world_, settings.agentMaxSlope);
  if (!geometry.AnyWalkable()) return false;
  rcConfig cfg = ConfigureBake(settings, geometry);
  if (GridTooLarge(world_, cfg)) return false;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  RecastParts p;
  if (const char* failed = RunRecast(cfg, geometry, p)) return BakeFailed(world_, failed);
  if (p.pmesh->npolys == 0) return false;
  if (p.pmesh->nverts >= kMaxTileVerts) return BakeFailed(world_, "too many vertices for one tile");
  unsigned char* data = nullptr;
  int size = 0;
  if (!MakeTileData(p, cfg, settings, &data, &size)) return BakeFailed(world_, "mesh data");
  MeshPtr mesh;
  QueryPtr query;
  if (const char* failed = MakeDetourMesh(data, size, mesh, query)) return BakeFailed(world_, failed);

  // The crowd is made for the agents there are, and its grid for the largest.
  int capacity = kFirstCrowdSize;
  while (capacity < int(agents_.size()) && capacity < kMaxAgents) capacity *= 2;
  float radius = kGridRadiusStep;
  for (const NavAgent* a : agents_) radius = std::max(radius, GridRadiusFor(a->radius));
  if (!impl_->Install(std::move(mesh), std::move(query), capacity, radius)) return BakeFailed(world_, "crowd init");
  for (NavAgent* a : agents_) Place(a);
  return true;
}

// --- Mesh queries ---

bool Navigation::SamplePosition(const Vec3& p, NavMeshHit* hit, float maxDistance, AreaMask areas) const {
  if (!impl_->query || !(maxDistance >= 0)) return false;
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  float nearest[3];
  dtQueryFilter filter = impl_->MakeFilter(areas);
  dtPolyRef ref = impl_->Nearest(p, ext, filter, nearest);
  if (!ref) return false;
  const float d = glm::length(V(nearest) - p);
  if (d > maxDistance) return false;
  if (hit) {
    unsigned char area = 0;
    impl_->mesh->getPolyArea(ref, &area);
    *hit = {V(nearest), kUp, d, area, true};
  }
  return true;
}

bool Navigation::Raycast(const Vec3& from, const Vec3& to, NavMeshHit* hit, AreaMask areas) const {
  if (!impl_->query) return false;
  dtQueryFilter filter = impl_->MakeFilter(areas);
  float start[3];
  dtPolyRef ref = impl_->Nearest(from, kPlacementExtents, filter, start);
  if (!ref) {
    if (hit) *hit = {from, Vec3(0), 0, 0, true};
    return true;  // not on the mesh: blocked where it stands
  }
  float end[3], t = 0, normal[3] = {0, 0, 0};
  F(to, end);
  dtPolyRef path[kMaxPathPolys];
  int n = 0;
  impl_->query->raycast(ref, start, end, &filter, &t, normal, path, &n, kMaxPathPolys);
  const Vec3 s = V(start);
  const bool blocked = t <= 1.0f;
  Vec3 at = blocked ? s + (Vec3(to.x, s.y, to.z) - s) * t : to;
  if (n > 0) {
    float h = at.y;
    float pt[3];
    F(at, pt);
    if (dtStatusSucceed(impl_->query->getPolyHeight(path[n - 1], pt, &h))) at.y = h;
  }
  if (hit) {
    unsigned char area = 0;
    if (n > 0) impl_->mesh->getPolyArea(path[n - 1], &area);
    *hit = {at, V(normal), glm::length(Vec3(at.x, 0, at.z) - Vec3(s.x, 0, s.z)), area, blocked};
  }
  return blocked;
}

bool Navigation::CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners, AreaMask areas) const {
  corners.clear();
  if (!impl_->query) return false;
  dtQueryFilter filter = impl_->MakeFilter(areas);
  float s[3], e[3];
  dtPolyRef sref = impl_->Nearest(from, kPlacementExtents, filter, s);
  dtPolyRef eref = impl_->Nearest(to, kDestinationExtents, filter, e);
  if (!sref || !eref) return false;
  dtPolyRef path[kMaxPathPolys];
  int n = 0;
  dtStatus st = impl_->query->findPath(sref, eref, s, e, &filter, path, &n, kMaxPathPolys);
  if (dtStatusFailed(st) || n == 0) return false;
  float straight[kMaxCorners * 3];
  int ns = 0;
  impl_->query->findStraightPath(s, e, path, n, straight, nullptr, nullptr, &ns, kMaxCorners);
  for (int i = 0; i < ns; ++i) corners.push_back(V(&straight[i * 3]));
  const bool partial = path[n - 1] != eref || dtStatusDetail(st, DT_PARTIAL_RESULT);
  return !partial;
}

std::vector<std::vector<Vec3>> Navigation::Polygons() const {
  std::vector<std::vector<Vec3>> out;
  const dtNavMesh* m = impl_->mesh.get();
  if (!m) return out;
  for (int t = 0; t < m->getMaxTiles(); ++t) {
    const dtMeshTile* tile = m->getTile(t);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      std::vector<Vec3> pts;
      for (int k = 0; k < poly.vertCount; ++k) pts.push_back(V(&tile->verts[poly.verts[k] * 3]));
      out.push_back(std::move(pts));
    }
  }
  return out;
}

// --- Agents ---

void Navigation::Register(NavAgent* a) {
  if (std::find(agents_.begin(), agents_.end(), a) == agents_.end()) agents_.push_back(a);
  a->nav_ = this;
  Place(a);
}

void Navigation::Unregister(NavAgent* a) {
  Unplace(a);
  agents_.erase(std::remove(agents_.begin(), agents_.end(), a), agents_.end());
}

int Navigation::FilterFor(AreaMask mask) {
  const auto m = std::uint16_t(mask & kAllAreas);
  auto& masks = impl_->filterMasks;
  for (std::size_t i = 0; i < masks.size(); ++i)
    if (masks[i] == m) return int(i);
  if (int(masks.size()) >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
    world_.GetLog().Warning("Navigation: too many different area masks; the agent walks every area");
    return 0;
  }
  masks.push_back(m);
  Impl::SetFilter(*impl_->crowd->getEditableFilter(int(masks.size() - 1)), m);
  return int(masks.size() - 1);
}

void Navigation::Place(NavAgent* a) {
  if (!impl_->crowd || a->crowdIndex_ >= 0) return;
  const Vec3 pos = a->transform().Position() - Vec3(0, a->baseOffset, 0);
  a->filter_ = FilterFor(AreaMask(a->areaMask));
  float nearest[3];
  if (!impl_->Nearest(pos, kPlacementExtents, *impl_->crowd->getFilter(a->filter_), nearest)) {
    world_.GetLog().Warning("NavAgent on \"" + a->gameObject().Name() + "\" is not on the navigation mesh");
    return;
  }
  FitCrowdTo(a->radius);
  dtCrowdAgentParams p{};
  p.radius = std::clamp(a->radius, 0.01f, kMaxAgentRadius);
  p.height = std::max(a->height, 0.01f);
  a->crowdIndex_ = impl_->crowd->addAgent(nearest, &p);
  const int capacity = impl_->crowd->getAgentCount();
  if (a->crowdIndex_ < 0 && capacity < kMaxAgents && impl_->MakeCrowd(std::min(capacity * 2, kMaxAgents), impl_->gridRadius))
    a->crowdIndex_ = impl_->crowd->addAgent(nearest, &p);
  if (a->crowdIndex_ < 0) {
    world_.GetLog().Warning("NavAgent on \"" + a->gameObject().Name() + "\" not added: the crowd is full");
    return;
  }
  // Place it on the polygon a crowd sized for the largest agents would pick.
  {
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a->crowdIndex_);
    float joined[3];
    dtPolyRef ref = 0;
    if (dtStatusSucceed(impl_->query->findNearestPoly(nearest, kJoinExtents, impl_->crowd->getFilter(0), &ref, joined)) &&
        ref) {
      ag->corridor.reset(ref, joined);
      dtVcopy(ag->npos, joined);
      ag->state = DT_CROWDAGENT_STATE_WALKING;
    }
  }
  std::fill(std::begin(a->appliedParams_), std::end(a->appliedParams_), -1.0f);
  ApplyParams(a);
  a->hasRequest_ = false;
  if (a->updatePosition) {
    a->transform().SetPosition(V(nearest) + Vec3(0, a->baseOffset, 0));
  }
  a->written_ = a->transform().Position();
}

void Navigation::Unplace(NavAgent* a) {
  if (a->crowdIndex_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(a->crowdIndex_);
  a->crowdIndex_ = -1;
  a->hasRequest_ = false;
}

void Navigation::FitCrowdTo(float radius) {
  const float need = GridRadiusFor(radius);
  if (impl_->crowd && need > impl_->gridRadius) impl_->MakeCrowd(impl_->crowd->getAgentCount(), need);
}

void Navigation::ApplyParams(NavAgent* a) {
  FitCrowdTo(a->radius);
  const float now[8] = {a->radius, a->height, a->acceleration, a->stopped_ ? 0.0f : a->speed, a->avoidance ? 1.0f : 0.0f,
                        float(a->areaMask), impl_->gridRadius, 0};
  if (std::equal(now, now + 8, a->appliedParams_)) return;
  std::copy(now, now + 8, a->appliedParams_);
  dtCrowdAgentParams p{};
  p.radius = std::clamp(a->radius, 0.01f, kMaxAgentRadius);
  p.height = std::max(a->height, 0.01f);
  p.maxAcceleration = std::max(a->acceleration, 0.0f);
  p.maxSpeed = a->stopped_ ? 0.0f : std::max(a->speed, 0.0f);
  // Without avoidance, neighbours only serve to push overlapping agents
  // apart, and no two overlap farther apart than this radius plus the
  // crowd's largest.
  p.collisionQueryRange = p.radius * 12;
  if (!a->avoidance) p.collisionQueryRange = std::min(p.collisionQueryRange, p.radius + impl_->gridRadius);
  p.pathOptimizationRange = p.radius * 30;
  p.separationWeight = 2;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (a->avoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 3;
  a->filter_ = FilterFor(AreaMask(a->areaMask));
  p.queryFilterType = static_cast<unsigned char>(a->filter_);
  impl_->crowd->updateAgentParameters(a->crowdIndex_, &p);
}

float Navigation::FullRemaining(const NavAgent* a, std::vector<Vec3>* corners) const {
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a->crowdIndex_);
  const dtPathCorridor& c = ag->corridor;
  float straight[kMaxCorners * 3];
  int n = 0;
  impl_->query->findStraightPath(ag->npos, c.getTarget(), c.getPath(), c.getPathCount(), straight, nullptr, nullptr, &n,
                                 kMaxCorners);
  float total = 0;
  Vec3 last = V(ag->npos);
  if (corners) corners->push_back(last);
  for (int i = 0; i < n; ++i) {
    Vec3 p = V(&straight[i * 3]);
    total += glm::length(p - last);
    last = p;
    if (corners && (i > 0 || glm::length(p - V(ag->npos)) > 1e-4f)) corners->push_back(p);
  }
  total += glm::length(V(c.getTarget()) - last);  // only when the corner list was cut short
  return total;
}

void Navigation::Arrive(NavAgent* a, float remaining) {
  dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a->crowdIndex_);
  if (remaining > a->stoppingDistance) {
    // Inside the easing distance: finish the last centimetres at once.
    dtVcopy(ag->npos, ag->corridor.getTarget());
    ag->corridor.reset(ag->corridor.getLastPoly(), ag->npos);
    remaining = 0;
  }
  impl_->crowd->resetMoveTarget(a->crowdIndex_);
  dtVset(ag->vel, 0, 0, 0);
  dtVset(ag->dvel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  ag->desiredSpeed = 0;
  a->hasRequest_ = false;
  a->lastRemaining_ = remaining;
}

void Navigation::WriteBack(NavAgent* a, float dt) {
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a->crowdIndex_);
  const Vec3 pos = V(ag->npos);
  Transform& t = a->transform();
  // An agent standing still leaves its transform (and so its change stamp) alone.
  if (a->updatePosition) {
    const Vec3 target = pos + Vec3(0, a->baseOffset, 0);
    if (t.Position() != target) t.SetPosition(target);
  }
  a->written_ = t.Position();
  if (a->updateRotation) {
    const Vec3 v(ag->vel[0], 0, ag->vel[2]);
    if (glm::length(v) > 0.1f) {
      const Quat turned = RotateTowards(t.Rotation(), LookRotation(v), a->angularSpeed * dt);
      if (glm::normalize(turned) != t.Rotation()) t.SetRotation(turned);
    }
  }
  if (recordTrails_) {
    auto& tr = a->trail_;
    if (tr.empty() || (glm::length(tr.back() - pos) >= kTrailStep && tr.size() < kMaxTrail)) tr.push_back(pos);
  }
}

void Navigation::Update(float dt) {
  if (!impl_->crowd || !(dt > 0)) return;
  // Grow the grid first, so every agent's reach below counts the largest.
  for (NavAgent* a : agents_)
    if (a->crowdIndex_ >= 0) FitCrowdTo(a->radius);
  // A transform moved by hand since the last write is a warp.
  for (NavAgent* a : agents_) {
    if (a->crowdIndex_ < 0) continue;
    ApplyParams(a);
    const Vec3 p = a->transform().Position();
    if (glm::length(p - a->written_) > 1e-3f) {
      const bool had = a->hasRequest_;
      const Vec3 dest = a->destination_;
      a->Warp(p);
      if (had) a->SetDestination(dest);
    }
  }
  dtCrowd* crowd = impl_->crowd.get();
  crowd->update(dt, nullptr);
  for (NavAgent* a : agents_) {
    if (a->crowdIndex_ < 0) continue;
    const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
    if (a->hasRequest_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      const float threshold = std::max(a->stoppingDistance, kArrivalEpsilon);
      // The straight line is a lower bound; walk the whole path only near the end.
      if (dtVdist(ag->npos, ag->corridor.getTarget()) <= threshold) {
        const float remaining = FullRemaining(a, nullptr);
        if (remaining <= threshold) Arrive(a, remaining);
      }
    } else if (a->hasRequest_ && ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
      a->hasRequest_ = false;
      a->lastRemaining_ = kInfinity;
    }
    WriteBack(a, dt);
  }
}

// --- NavAgent ---

CASTLE_COMPONENT(NavAgent);
CASTLE_COMPONENT(NavWalker);

void NavAgent::OnEnabled() { world().System<Navigation>().Register(this); }

void NavAgent::OnDisabled() {
  if (auto* n = world().FindSystem<Navigation>()) n->Unregister(this);
  nav_ = nullptr;
}

bool NavAgent::CanTakeOrder(const char* order) const {
  const char* why = nullptr;
  if (!IsActiveAndEnabled() || !nav_) why = "the agent is disabled";
  else if (crowdIndex_ < 0) why = "the agent is not on the navigation mesh";
  if (!why) return true;
  world().GetLog().Warning(std::string("NavAgent.") + order + " on \"" + gameObject().Name() + "\" ignored: " + why);
  return false;
}

bool NavAgent::SetDestination(const Vec3& target) {
  if (!CanTakeOrder("SetDestination")) return false;
  auto& impl = *nav_->impl_;
  float nearest[3];
  dtPolyRef ref = impl.Nearest(target, kDestinationExtents, *impl.crowd->getFilter(filter_), nearest);
  if (!ref || !impl.crowd->requestMoveTarget(crowdIndex_, ref, nearest)) return false;
  destination_ = V(nearest);
  hasRequest_ = true;
  return true;
}

void NavAgent::ResetPath() {
  if (!CanTakeOrder("ResetPath")) return;
  nav_->impl_->crowd->resetMoveTarget(crowdIndex_);
  hasRequest_ = false;
  lastRemaining_ = 0;
}

void NavAgent::SetStopped(bool stopped) {
  if (!CanTakeOrder("SetStopped")) return;
  stopped_ = stopped;
  nav_->ApplyParams(this);
  if (stopped) {
    dtCrowdAgent* ag = nav_->impl_->crowd->getEditableAgent(crowdIndex_);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
  }
}

bool NavAgent::Warp(const Vec3& position) {
  if (!IsActiveAndEnabled() || !nav_) return CanTakeOrder("Warp");
  auto& impl = *nav_->impl_;
  if (!impl.crowd) return CanTakeOrder("Warp");
  const Vec3 pos = position - Vec3(0, baseOffset, 0);
  float nearest[3];
  dtPolyRef ref = impl.Nearest(pos, kPlacementExtents, *impl.crowd->getFilter(filter_), nearest);
  if (!ref) {
    world().GetLog().Warning("NavAgent.Warp on \"" + gameObject().Name() + "\" failed: no navigation mesh near the point");
    return false;
  }
  if (crowdIndex_ < 0) {
    transform().SetPosition(V(nearest) + Vec3(0, baseOffset, 0));
    nav_->Place(this);
    return crowdIndex_ >= 0;
  }
  impl.crowd->resetMoveTarget(crowdIndex_);
  dtCrowdAgent* ag = impl.crowd->getEditableAgent(crowdIndex_);
  ag->corridor.reset(ref, nearest);
  ag->boundary.reset();
  ag->topologyOptTime = 0;
  ag->nneis = 0;
  ag->ncorners = 0;
  ag->desiredSpeed = 0;
  dtVset(ag->vel, 0, 0, 0);
  dtVset(ag->dvel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  dtVset(ag->disp, 0, 0, 0);
  dtVcopy(ag->npos, nearest);
  hasRequest_ = false;
  lastRemaining_ = 0;
  if (updatePosition) transform().SetPosition(V(nearest) + Vec3(0, baseOffset, 0));
  written_ = transform().Position();
  return true;
}

bool NavAgent::PathPending() const {
  if (crowdIndex_ < 0 || !nav_ || !hasRequest_) return false;
  const unsigned char s = nav_->impl_->crowd->getAgent(crowdIndex_)->targetState;
  return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavAgent::HasPath() const {
  if (crowdIndex_ < 0 || !nav_ || !hasRequest_) return false;
  return nav_->impl_->crowd->getAgent(crowdIndex_)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavAgent::PathPartial() const { return HasPath() && nav_->impl_->crowd->getAgent(crowdIndex_)->partial; }

float NavAgent::RemainingDistance() const {
  if (PathPending()) return kInfinity;
  if (!HasPath()) return lastRemaining_;
  return nav_->FullRemaining(this, nullptr);
}

bool NavAgent::RemainingWithin(float d) const {
  if (!HasPath()) return RemainingDistance() <= d;
  const dtCrowdAgent* ag = nav_->impl_->crowd->getAgent(crowdIndex_);
  const float straight = dtVdist(ag->npos, ag->corridor.getTarget());
  // A path is never shorter than the straight line; the margin covers the
  // rounding of a sum of many legs.
  if (straight > d + 1e-3f + straight * 1e-4f) return false;
  return nav_->FullRemaining(this, nullptr) <= d;
}

Vec3 NavAgent::Velocity() const {
  if (crowdIndex_ < 0 || !nav_) return Vec3(0);
  return V(nav_->impl_->crowd->getAgent(crowdIndex_)->vel);
}

std::vector<Vec3> NavAgent::PathCorners() const {
  std::vector<Vec3> out;
  if (HasPath()) nav_->FullRemaining(this, &out);
  return out;
}

// --- NavWalker ---

void NavWalker::OnFirstFrame() {
  if (!points.empty()) StartRoutine(Walk(), "Walk");
}

Routine NavWalker::Walk() {
  if (startDelay > 0) co_await Wait(startDelay);
  auto* agent = GetComponent<NavAgent>();
  if (!agent) co_return;
  while (next_ < points.size()) {
    if (!agent->SetDestination(points[next_])) co_return;
    co_await NextFrame();
    // Arrival (or a failed plan) leaves the agent with no path.
    while (agent->PathPending() || agent->HasPath()) co_await NextFrame();
    if (pause > 0) co_await Wait(pause);
    ++next_;
    if (loop && next_ >= points.size()) next_ = 0;
  }
}

}  // namespace engine
