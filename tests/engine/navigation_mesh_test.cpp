// Baking the navigation mesh from colliders made in code.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace {

using engine::Vec3;

// Bakes walkable floors and obstacles built in code or read from a scene file, then questions the
// result through point samples, rays, paths and agents. Each test makes its own world from the
// shared options, because the mesh and the captured log belong to that world. Colliders and their
// walkable, area and obstacle settings have to be in place before the bake, since queries answer
// from the mesh it made. The last test goes through scene loading instead and also reads the log.
engine::WorldOptions Options() {
  engine::WorldOptions o;
  o.captureLog = true;
  o.dataDir = ::testing::TempDir() + "/castle-navmesh";
  return o;
}

/// A 20 x 20 floor at height 2 as a mesh wound either way.
engine::MeshCollider* Floor(engine::World& world, bool upwards) {
  auto* o = world.CreateObject("Floor");
  auto* m = o->AddComponent<engine::MeshCollider>();
  m->vertices = {{-10, 2, -10}, {10, 2, -10}, {10, 2, 10}, {-10, 2, 10}};
  // The first order faces up: from corner 0 the edges are (0, 0, 20) and (20, 0, 20), whose cross
  // product is (0, 400, 0). The second order swaps two corners of each triangle and so faces down.
  m->triangles = upwards ? std::vector<int>{0, 3, 2, 0, 2, 1} : std::vector<int>{0, 1, 2, 0, 2, 3};
  m->walkable = true;
  // Comes after both arrays are filled, so the change it announces is the finished mesh.
  m->MeshChanged();
  return m;
}

TEST(NavMesh, MeshFloorBakesWhicheverWayItIsWound) {
  for (bool upwards : {true, false}) {
    engine::World world(Options());
    Floor(world, upwards);
    auto& nav = world.System<engine::Navigation>();
    ASSERT_TRUE(nav.Bake()) << "upwards " << upwards;
    engine::NavMeshHit hit;
    ASSERT_TRUE(nav.SamplePosition({3, 2.5f, 3}, &hit, 1));
    EXPECT_NEAR(hit.position.y, 2, 0.05f);
    engine::RaycastHit ray;
    ASSERT_TRUE(world.System<engine::Physics>().Raycast({3, 5, 3}, {0, -1, 0}, &ray, 10));
    EXPECT_NEAR(ray.point.y, 2, 1e-3);
  }
}

TEST(NavMesh, ObstaclesCutTheMeshAndAreasFilterIt) {
  engine::World world(Options());
  Floor(world, true)->navArea = 2;
  auto* block = world.CreateObject("Block");
  // Centred on the floor's height, the 2 m tall block spans y 1 to 3 and cuts right through the
  // floor.
  block->transform.SetPosition({0, 2, 0});
  auto* box = block->AddComponent<engine::BoxCollider>();
  box->size = {4, 2, 4};
  box->navObstacle = true;
  auto& nav = world.System<engine::Navigation>();
  ASSERT_TRUE(nav.Bake());
  engine::NavMeshHit hit;
  // The block's top lies just 1 m above the sample point, so a walkable top would be found within
  // 1.5 m, while the sides are 2 m away.
  EXPECT_FALSE(nav.SamplePosition({0, 2, 0}, &hit, 1.5f)) << "the block's top is not walkable";
  ASSERT_TRUE(nav.SamplePosition({0, 2, 0}, &hit, 3.5f));
  // The nearest point may lie off any of the four sides, so the larger of the two offsets is
  // compared: the face at 2 plus about 0.4 m of clearance.
  EXPECT_NEAR(std::max(std::fabs(hit.position.x), std::fabs(hit.position.z)), 2.4f, 0.3f);
  EXPECT_EQ(hit.area, 2);
  EXPECT_TRUE(nav.SamplePosition({5, 2, 5}, &hit, 1, engine::AreaMask(1) << 2));
  EXPECT_FALSE(nav.SamplePosition({5, 2, 5}, &hit, 1, engine::AreaMask(1) << 0));
  EXPECT_TRUE(nav.Raycast({-6, 2, 0}, {6, 2, 0}, &hit)) << "the block stands in the way";
  std::vector<Vec3> corners;
  EXPECT_TRUE(nav.CalculatePath({-6, 2, 0}, {6, 2, 0}, corners));
  // A straight path would hold just its start and end; a third corner proves a turn.
  EXPECT_GE(corners.size(), 3u) << "around the block";
}

TEST(NavMesh, NothingWalkableMeansNoMeshAndAgentsOffIt) {
  engine::World world(Options());
  auto* o = world.CreateObject("Unit");
  auto* agent = o->AddComponent<engine::NavAgent>();
  auto& nav = world.System<engine::Navigation>();
  EXPECT_FALSE(nav.Bake());
  EXPECT_FALSE(nav.HasMesh());
  EXPECT_FALSE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
  // Once there is ground, the next bake places the waiting agent.
  Floor(world, true);
  // The floor is at height 2, so the unit is lifted onto it before the bake looks for its place.
  o->transform.SetPosition({0, 2, 0});
  ASSERT_TRUE(nav.Bake());
  EXPECT_TRUE(agent->IsOnNavMesh());
}

}  // namespace

namespace {

/// Two walkable floors `apart` metres from each other along both axes, in one scene file.
std::string TwoFloors(float apart) {
  auto floor = [](float at) {
    return R"({"position": [)" + std::to_string(at) + ", 0, " + std::to_string(at) +
           R"(], "components": [{"type": "BoxCollider", "size": [20, 1, 20], "walkable": true}]})";
  };
  // The second floor is shifted on both axes, so the bounding square grows with the distance while
  // the walkable area stays the same.
  return R"({"objects": [)" + floor(0) + ", " + floor(apart) + "]}";
}

}  // namespace

TEST(NavMesh, AGridBeyondTheBakesCapIsRefusedNamingTheSceneBeforeItIsAllocated) {
  struct Case {
    float apart;
    bool bakes;
  };
  // 9 km square at 0.2 m a cell is some 2e9 cells (16 GB of spans alone); 500 m square is within the cap.
  for (const Case c : {Case{500, true}, Case{9000, false}}) {
    SCOPED_TRACE(c.apart);
    const std::string dir = ::testing::TempDir() + "/castle-navmesh-cap";
    std::filesystem::create_directories(dir + "/scenes");
    // The temporary stream closes at the end of this statement, so the scene is fully on disk
    // before it is loaded.
    std::ofstream(dir + "/scenes/FarFloors.json", std::ios::trunc) << TwoFloors(c.apart);
    auto options = Options();
    options.assetsDir = dir;
    engine::World world(options);
    world.LoadScene("FarFloors");
    auto& nav = world.System<engine::Navigation>();
    // Nothing here calls Bake: loading the scene is what bakes. At 500 m the outer edges are 520 m
    // apart, which is 2600 cells a side or about 6.8 million in all.
    EXPECT_EQ(nav.HasMesh(), c.bakes);
    const auto errors = world.GetLog().LinesAt(engine::LogLevel::Error);
    if (c.bakes) {
      EXPECT_TRUE(errors.empty());
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(dir + "/scenes/FarFloors.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("navigation bake refuses"), std::string::npos) << errors[0];
    ASSERT_NE(world.DataFailure(), nullptr);
  }
}
