// The default town loaded headless: its named places, its ground and walls
// as rays see them, and the ways an agent can and cannot walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace {

using engine::GameObject;
using engine::NavAgent;
using engine::Navigation;
using engine::NavMeshHit;
using engine::Physics;
using engine::RaycastHit;
using engine::Vec3;

// The layout's promises, in metres.
constexpr float kWallFrontZ = -2;    // outer face of the front wall
constexpr float kWallBackZ = 2;      // inner face
constexpr float kWallTop = 5;        // the wall walk
constexpr float kGateHalf = 2.5f;    // the passage runs x -2.5..2.5
constexpr int kGround = 8, kWalls = 16;

const Vec3 kFarField{0, 0, -105};
const Vec3 kFarCorner{-74, 0, -108};
const Vec3 kSquare{5, 0, 50};
const Vec3 kOnWallWalk{-30, kWallTop, 0.2f};

engine::WorldOptions Options() {
  engine::WorldOptions o;
  o.captureLog = true;
  o.dataDir = ::testing::TempDir() + "/castle-town";
  return o;
}

std::string Where(const Vec3& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

void Descendants(GameObject* o, std::vector<GameObject*>& out) {
  for (GameObject* c : o->Children()) {
    out.push_back(c);
    Descendants(c, out);
  }
}

class DefaultTown : public ::testing::Test {
 protected:
  void SetUp() override {
    world.LoadScene("GameScene1");
    ASSERT_TRUE(nav.HasMesh());
  }

  /// What a ray straight down from high above (x, z) hits first.
  /// The first solid under a point; trigger zones (the battle zones) are passed through.
  RaycastHit Down(float x, float z) {
    RaycastHit hit;
    EXPECT_TRUE(physics.Raycast({x, 40, z}, {0, -1, 0}, &hit, 100, engine::kAllLayers, engine::QueryTriggers::Ignore))
        << "nothing under " << x << ", " << z;
    return hit;
  }

  /// Where a path first passes between the wall's faces, for every stretch that does.
  static std::vector<Vec3> WallCrossings(const std::vector<Vec3>& path) {
    std::vector<Vec3> out;
    for (std::size_t i = 1; i < path.size(); ++i)
      for (int k = 0; k <= 40; ++k) {
        const Vec3 p = path[i - 1] + (path[i] - path[i - 1]) * (float(k) / 40);
        if (p.z > kWallFrontZ && p.z < kWallBackZ && p.y < 1) out.push_back(p);
      }
    return out;
  }

  NavAgent* Agent(const Vec3& at, float speed) {
    GameObject* o = world.CreateObject("Walker");
    o->transform.SetPosition(at);
    auto* a = o->AddComponent<NavAgent>();
    a->speed = speed;
    a->acceleration = 40;
    a->stoppingDistance = 0.5f;
    return a;
  }

  /// Puts a blocker in the gate passage and bakes again.
  void CloseTheGate() {
    GameObject* door = world.CreateObject("ShutGate");
    door->transform.SetPosition({0, 0, 0});
    auto* box = door->AddComponent<engine::BoxCollider>();
    box->size = {2 * kGateHalf + 1, 4, kWallBackZ - kWallFrontZ};
    box->center = {0, 2, 0};
    box->navObstacle = true;
    physics.SyncTransforms();
    ASSERT_TRUE(nav.Bake());
  }

  engine::World world{Options()};
  Navigation& nav = world.System<Navigation>();
  Physics& physics = world.System<Physics>();
};

TEST_F(DefaultTown, LoadsCleanlyAndStaysModest) {
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
  EXPECT_TRUE(world.GetLog().LinesAt(engine::LogLevel::Warning).empty());
  // The hero's own object tree (his body, volumes, model, effects and props)
  // has a budget of its own; the rest of the town keeps its limit.
  std::size_t hero = 0;
  std::vector<const GameObject*> open{world.Find("Hero")};
  ASSERT_NE(open.back(), nullptr);
  while (!open.empty()) {
    const GameObject* o = open.back();
    open.pop_back();
    ++hero;
    for (std::size_t i = 0; i < o->ChildCount(); ++i) open.push_back(o->Child(i));
  }
  EXPECT_LE(hero, 17u) << "the hero should stay light";
  // The tutorial's sword is a whole item of some twenty objects (model, labels, bar);
  // the chests, their places and the day's random chests some thirty more, and
  // the upgradable buildings two dozen (labels, goods boards, zones), and the
  // seven townsfolk some forty (their places, name tags and the king's hats),
  // and the build places some fifty (each place with what it builds and its
  // preview, the statue's stages and brick areas, the treasury), and the sky
  // and minimap some twenty-five (the sky, its snow, the radar and its icons),
  // and the armoury some hundred and forty (three rows of seven shelf places,
  // each with its markers, buy spot and item point, and the six weapon spots),
  // and the sharpening stone, the stone shop, the lift, the name boards and
  // the build places' cameras some forty, and the quests some ninety (each
  // giver's four markers, its cut-scene camera, the hero's spot and the two
  // reward spots; the quest places), and the card rooms some sixty (a
  // platform for each of the 47 cards, the rooms and their counters) and the
  // stalls some thirty (their places and labels, the goods of a peace and
  // their buy spots).
  EXPECT_LT(world.ObjectCount() - hero, 1120u) << "the town should load fast";
}

TEST_F(DefaultTown, NamedPlacesExist) {
  std::vector<std::string> paths = {
      "Markers/HeroSpawnPoint", "Markers/PrincessPlace", "Markers/CaptainPlace", "Portal",
      "Formation/ArmyFirstLine", "Formation/UnderWallStopLine", "Formation/GatherArea",
      "Posts/Wall", "Posts/DefenceLine", "Posts/Guard/Peace1", "Posts/Guard/War1", "Posts/Patrol/Area1",
      "Posts/Rest/Campfire1", "Posts/Rest/Campfire2", "Posts/Rest/Campfire3", "Posts/Rest/HeroesCampfire",
      "Posts/Rest/Bench1", "Posts/Rest/Bench4", "Posts/Rest/WalkArea", "Posts/Rest/CaptainPrepare/WallSeat",
      "Posts/Rest/PrincessPrepare/WallSeat", "Barracks/SpawnPoint", "Barracks/SpawnArea", "GateApproach",
      "Gate", "Gate/LeftDoor", "Gate/RightDoor", "InsideCastle/WalkLine1", "InsideCastle/WalkLine2",
      "InsideCastle/Point1", "InsideCastle/Point5", "Cameras/Main", "Shrines/Shrine0/SpawnPoint",
      "Shrines/Shrine3/SpawnPoint", "SceneLoaders/LogicSceneLoader", "SceneLoaders/BeanStockLoader"};
  for (int k = 1; k <= 8; ++k) paths.push_back("WallSpots/Ladder" + std::to_string(k));
  for (int k = 1; k <= 4; ++k) paths.push_back("WallSpots/Tower" + std::to_string(k));
  for (const std::string& p : paths) EXPECT_NE(world.Find(p), nullptr) << p;

  // The gate's halves are its first two children; the doors have no colliders yet.
  GameObject* gate = world.Find("Gate");
  ASSERT_NE(gate, nullptr);
  ASSERT_GE(gate->ChildCount(), 2u);
  EXPECT_EQ(gate->Child(0)->Name(), "LeftDoor");
  EXPECT_EQ(gate->Child(1)->Name(), "RightDoor");
  EXPECT_EQ(gate->Child(0)->GetComponent<engine::Collider>(), nullptr);
  EXPECT_EQ(gate->Child(1)->GetComponent<engine::Collider>(), nullptr);
  EXPECT_LT(std::fabs(gate->transform.Position().x), 0.01f);
  EXPECT_GT(gate->transform.Position().z, kWallFrontZ - 0.01f);
  EXPECT_LT(gate->transform.Position().z, kWallBackZ);

  // A campfire's children: the fire, five seats, the hero's seat, the glow.
  GameObject* fire = world.Find("Posts/Rest/Campfire1");
  ASSERT_NE(fire, nullptr);
  ASSERT_EQ(fire->ChildCount(), 8u);
  EXPECT_EQ(fire->Child(0)->Name(), "Fire");
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(fire->Child(k)->Name(), "Seat" + std::to_string(k));
  EXPECT_EQ(fire->Child(7)->Name(), "Glow");
}

TEST_F(DefaultTown, PlacesStandWhereTheirUsersCanGo) {
  // Every marker on the ground or the walk is on the navigation mesh, not inside a house.
  std::vector<GameObject*> placed;
  for (const char* root : {"Markers", "Posts", "Barracks", "WallSpots", "InsideCastle", "Shrines", "Gate", "Formation"}) {
    GameObject* r = world.Find(root);
    ASSERT_NE(r, nullptr) << root;
    Descendants(r, placed);
  }
  placed.push_back(world.Find("Portal"));
  placed.push_back(world.Find("GateApproach"));
  for (GameObject* o : placed) {
    if (o->GetComponent<engine::Collider>()) continue;  // the barracks building
    if (o->transform.LocalScale() != Vec3(1)) continue;  // areas are volumes, not places
    NavMeshHit hit;
    const Vec3 p = o->transform.Position();
    EXPECT_TRUE(nav.SamplePosition(p, &hit, 0.6f)) << o->Name() << " at " << Where(p) << " is off the mesh";
    // ...and one walkable piece with the square: no place is cut off.
    std::vector<Vec3> path;
    EXPECT_TRUE(nav.CalculatePath(kSquare, hit.position, path)) << "no way from the square to " << o->Name();
  }

  // Outside the wall: the field's places; inside: the town's.
  auto z = [&](const std::string& path) { return world.Find(path)->transform.Position().z; };
  for (const char* p : {"Portal", "Formation/ArmyFirstLine", "Formation/UnderWallStopLine", "GateApproach", "Posts/DefenceLine",
                        "WallSpots/Ladder1", "WallSpots/Ladder8", "WallSpots/Tower1", "WallSpots/Tower4"})
    EXPECT_LT(z(p), kWallFrontZ) << p;
  for (const char* p : {"Markers/HeroSpawnPoint", "Markers/PrincessPlace", "Markers/CaptainPlace", "Barracks/SpawnPoint",
                        "Posts/Guard/Peace1", "Posts/Rest/Campfire1", "InsideCastle/Point1", "Shrines/Shrine0"})
    EXPECT_GT(z(p), kWallBackZ) << p;
  EXPECT_LT(z("Portal"), z("Formation/ArmyFirstLine")) << "the portal is on the far side of the army";
  EXPECT_LT(z("Formation/ArmyFirstLine"), z("Formation/UnderWallStopLine"));

  // The wall post's places are on the walk and face the field.
  GameObject* wall = world.Find("Posts/Wall");
  ASSERT_GE(wall->ChildCount(), 8u);
  for (GameObject* place : wall->Children()) {
    const Vec3 p = place->transform.Position();
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(p + Vec3(0, 1, 0), {0, -1, 0}, &hit, 2, engine::LayerBit(kWalls))) << place->Name();
    EXPECT_NEAR(hit.point.y, kWallTop, 0.01f) << place->Name();
    EXPECT_LT(place->transform.Forward().z, -0.99f) << place->Name();
  }
  // The wall post's anchor drops onto the walk from above.
  RaycastHit anchor;
  EXPECT_TRUE(physics.Raycast(wall->transform.Position(), {0, -1, 0}, &anchor, 2, engine::LayerBit(kWalls)));

  // Ladders lean on the wall where it stands, clear of the gate passage.
  for (int k = 1; k <= 8; ++k) {
    const Vec3 p = world.Find("WallSpots/Ladder" + std::to_string(k))->transform.Position();
    EXPECT_GT(std::fabs(p.x), kGateHalf + 1) << k;
    EXPECT_EQ(Down(p.x, kWallFrontZ + 0.5f).collider->Layer(), kWalls) << "no wall behind ladder " << k;
  }
}

struct RayCase {
  const char* what;
  float x, z;
  int layer;
  float top;  ///< height of the surface hit
};

TEST_F(DefaultTown, RaysDownFindGroundAndWall) {
  const RayCase cases[] = {
      {"near field", 10, -20, kGround, 0},
      {"far field", -70, -108, kGround, 0},
      {"field 80 m out", 0, kWallFrontZ - 80, kGround, 0},
      {"square", 5, 50, kGround, 0.1f},
      {"barracks yard", 30, 9, kGround, 0.1f},
      {"gate, between the doors and the field", 0, -1.5f, kGround, 0},
      {"wall walk", -30, 0, kWalls, kWallTop},
      {"wall walk over the gate", 0, 0.5f, kWalls, kWallTop},
      {"parapet", 30, -1.8f, kWalls, kWallTop + 1},
      {"side wall", -52, 20, kWalls, kWallTop},
      {"back wall", 20, 90, kWalls, kWallTop},
  };
  for (const RayCase& c : cases) {
    const RaycastHit hit = Down(c.x, c.z);
    ASSERT_NE(hit.collider, nullptr) << c.what;
    EXPECT_EQ(hit.collider->Layer(), c.layer) << c.what << ": " << hit.gameObject()->Name();
    EXPECT_NEAR(hit.point.y, c.top, 0.01f) << c.what;
  }
  // Under the bridge the passage is open ground with headroom.
  RaycastHit up;
  ASSERT_TRUE(physics.Raycast({0, 0.1f, 0.5f}, {0, 1, 0}, &up, 10));
  EXPECT_GE(up.point.y, 3.4f);
}

TEST_F(DefaultTown, PathsFromTheFieldEnterOnlyThroughTheGate) {
  for (const Vec3& from : {kFarField, kFarCorner, Vec3(48, 0, -6)}) {
    std::vector<Vec3> path;
    ASSERT_TRUE(nav.CalculatePath(from, kSquare, path)) << "no way in from " << Where(from);
    EXPECT_LT(engine::Distance(path.back(), kSquare), 0.3f);
    const auto crossings = WallCrossings(path);
    EXPECT_FALSE(crossings.empty()) << "the path should pass the wall line";
    for (const Vec3& p : crossings) EXPECT_LT(std::fabs(p.x), kGateHalf) << "through the wall at " << Where(p);
  }
}

TEST_F(DefaultTown, TheWallItselfLetsNothingThrough) {
  // Straight at the wall beside the gate, the mesh ends at its foot.
  NavMeshHit hit;
  EXPECT_TRUE(nav.Raycast({-30, 0, -8}, {-30, 0, 8}, &hit));
  EXPECT_LT(hit.position.z, kWallFrontZ);

  // With the passage shut there is no way in, to the square or onto the walk.
  CloseTheGate();
  std::vector<Vec3> path;
  EXPECT_FALSE(nav.CalculatePath(kFarField, kSquare, path));
  ASSERT_FALSE(path.empty());
  EXPECT_LT(path.back().z, kWallFrontZ) << "the best it can do stays outside";
  EXPECT_FALSE(nav.CalculatePath(kFarCorner, kOnWallWalk, path));
  // And nothing leaves the town either.
  EXPECT_FALSE(nav.CalculatePath(kSquare, kFarField, path));
  EXPECT_TRUE(nav.CalculatePath(kSquare, kOnWallWalk, path)) << "the stairs stay usable from inside";
}

TEST_F(DefaultTown, TheWallWalkIsReachedByTheStairs) {
  for (const Vec3& to : {kOnWallWalk, Vec3(30, kWallTop, 0.2f), Vec3(0, kWallTop, 0.5f)}) {
    std::vector<Vec3> path;
    ASSERT_TRUE(nav.CalculatePath(kSquare, to, path)) << Where(to);
    EXPECT_NEAR(path.back().y, kWallTop, 0.2f);
    // Up a flight of stairs: some corner stands on one of them, above the ground and below the walk.
    const bool viaStairs = std::any_of(path.begin(), path.end(), [](const Vec3& c) {
      const float ax = std::fabs(c.x);
      return ax > 8.5f && ax < 20.5f && c.z > kWallBackZ - 0.5f && c.z < 5.5f && c.y > 0.1f && c.y < kWallTop + 0.1f;
    });
    EXPECT_TRUE(viaStairs) << Where(to);
  }
  // The walk is one piece across the gate.
  std::vector<Vec3> path;
  EXPECT_TRUE(nav.CalculatePath(kOnWallWalk, {30, kWallTop, 0.2f}, path));
  for (const Vec3& c : path) EXPECT_GT(c.y, kWallTop - 0.2f) << "left the walk at " << Where(c);
}

TEST_F(DefaultTown, AnAgentWalksFromTheFarFieldToTheSquare) {
  NavAgent* a = Agent(kFarField, 8);
  ASSERT_TRUE(a->IsOnNavMesh());
  ASSERT_TRUE(a->SetDestination(kSquare));
  bool passedGate = false;
  for (int frame = 0; frame < 60 * 60 && (a->PathPending() || a->HasPath()); ++frame) {
    world.Step();
    const Vec3 p = a->transform().Position();
    if (p.z > kWallFrontZ && p.z < kWallBackZ) {
      EXPECT_LT(std::fabs(p.x), kGateHalf) << "inside the wall at " << Where(p);
      passedGate = true;
    }
  }
  EXPECT_TRUE(passedGate);
  EXPECT_FALSE(a->HasPath());
  EXPECT_LE(engine::FlatDistance(a->transform().Position(), kSquare), 0.6f);
}

TEST_F(DefaultTown, AnAgentClimbsFromTheSquareOntoTheWall) {
  NavAgent* a = Agent(kSquare, 8);
  ASSERT_TRUE(a->SetDestination(kOnWallWalk));
  for (int frame = 0; frame < 60 * 40 && (a->PathPending() || a->HasPath()); ++frame) world.Step();
  EXPECT_FALSE(a->HasPath());
  const Vec3 p = a->transform().Position();
  EXPECT_LE(engine::FlatDistance(p, kOnWallWalk), 0.6f);
  EXPECT_NEAR(p.y, kWallTop, 0.2f);
}

TEST(DefaultTownScenes, TheTownsfolksAgentsMakeTheNavigationAtTheLoadOverTheWholeTown) {
  engine::World world(Options());
  world.LoadScene("GameScene1");
  auto* nav = world.FindSystem<Navigation>();
  ASSERT_NE(nav, nullptr) << "the townsfolk walk on it";
  EXPECT_TRUE(nav->HasMesh());
  for (const char* who : {"Blacksmith", "Doctor", "FarmBoy", "Farmer", "King", "StableGirl", "Trader"})
    EXPECT_TRUE(world.Find(std::string("Townsfolk/") + who)->GetComponent<NavAgent>()->IsOnNavMesh()) << who;
}

TEST(DefaultTownScenes, StartUpLoadsTheGameSceneThenTheLogicScenes) {
  engine::World world(Options());
  world.LoadScene("LoadingScene");
  EXPECT_NE(world.Find("LoadingScreen"), nullptr);

  auto load = world.LoadSceneAsync("GameScene1");
  for (int frame = 0; frame < 60 && !load->done; ++frame) world.Step();
  ASSERT_TRUE(load->done);
  ASSERT_TRUE(load->error.empty()) << load->error;
  EXPECT_EQ(world.Find("LoadingScreen"), nullptr) << "the game scene replaces the loading scene";

  world.Step();  // the game scene's two loaders add the logic scenes
  auto scenes = world.LoadedScenes();
  std::sort(scenes.begin(), scenes.end());
  EXPECT_EQ(scenes, (std::vector<std::string>{"GameScene1", "LogicScene", "LogicScene_BeanStock"}));
  EXPECT_NE(world.Find("Markers/HeroSpawnPoint"), nullptr);
  for (const char* name : {"GameFlow", "WaveSpawner", "Army", "HeroesController", "BeanStock"})
    EXPECT_NE(world.Find(name), nullptr) << name;
  EXPECT_TRUE(world.System<Navigation>().HasMesh());
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);

  // Bean rows lie on open ground along +x, clear of buildings.
  GameObject* stock = world.Find("BeanStock");
  ASSERT_NE(stock, nullptr);
  ASSERT_GE(stock->ChildCount(), 1u);
  auto& physics = world.System<Physics>();
  for (GameObject* row : stock->Children())
    for (float along : {0.0f, 6.0f}) {
      const Vec3 p = row->transform.Position() + Vec3(along, 0, 0);
      RaycastHit hit;
      // Trigger zones (the castle's inside) are not buildings.
      ASSERT_TRUE(physics.Raycast(p + Vec3(0, 30, 0), {0, -1, 0}, &hit, 40, engine::kAllLayers, engine::QueryTriggers::Ignore))
          << row->Name();
      EXPECT_EQ(hit.collider->Layer(), kGround) << row->Name() << " at " << along << " m: " << hit.gameObject()->Name();
      EXPECT_GT(p.z, kWallBackZ) << row->Name();
    }
}

}  // namespace
