// Ray tests through the engine's physics layer against raw
// btCollisionWorld::rayTest on the same Bullet world: 1,000 rays a frame
// over the test town with a few hundred extra colliders.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/physics.h"
#include "engine/world.h"

namespace {

constexpr int kRaysPerFrame = 1000;
constexpr int kExtraBoxes = 300;
constexpr float kRayLength = 60;

// Member order matters: physics is a reference taken from world, so world must be declared first.
// Options() may run during construction because it reads no member.
struct Scene {
  engine::WorldOptions Options() {
    engine::WorldOptions o;
    o.captureLog = true;
    o.dataDir = "/tmp/castle-bench";
    return o;
  }
  engine::World world{Options()};
  engine::Physics& physics = world.System<engine::Physics>();
  std::vector<engine::Vec3> origins, directions;

  Scene() {
    world.LoadScene("TestTown");
    // The fixed seed repeats the same draws in each Scene, so the separate benchmarks below cast
    // the same rays at the same boxes.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-28, 28), h(0.5f, 3), s(0.3f, 2);
    for (int i = 0; i < kExtraBoxes; ++i) {
      engine::GameObject* o = world.CreateObject("Crate");
      o->transform.SetPosition({u(rng), h(rng), u(rng)});
      o->SetLayer(i % 2 ? engine::kWallsLayer : 15);
      o->AddComponent<engine::BoxCollider>()->size = {s(rng), s(rng), s(rng)};
    }
    world.Step();
    std::uniform_real_distribution<float> d(-1, 1);
    for (int i = 0; i < kRaysPerFrame; ++i) {
      origins.push_back({u(rng), 1 + h(rng), u(rng)});
      // The y part lies between -0.3 and -1.3, so the vector is never zero and can be normalized.
      // Even the flattest case, (1, -0.3, 1), drops about 12 units over kRayLength, more than the
      // highest origin of 4, so each ray passes below height 0.
      engine::Vec3 dir(d(rng), -0.3f - std::abs(d(rng)), d(rng));
      directions.push_back(glm::normalize(dir));
    }
  }

  // Returns the hit count so that the caller can hand it to DoNotOptimize and the casts cannot be
  // dropped as unused.
  int OurFrame() {
    int hits = 0;
    engine::RaycastHit hit;
    for (int i = 0; i < kRaysPerFrame; ++i)
      hits += physics.Raycast(origins[i], directions[i], &hit, kRayLength);  // every layer, as the raw test
    return hits;
  }

  int RawFrame() {
    int hits = 0;
    btCollisionWorld* bw = physics.BulletWorld();
    for (int i = 0; i < kRaysPerFrame; ++i) {
      // Bullet takes two end points instead of a direction and a length; this conversion is part
      // of the raw time.
      const engine::Vec3 a = origins[i], b = origins[i] + directions[i] * kRayLength;
      btVector3 from(a.x, a.y, a.z), to(b.x, b.y, b.z);
      // A new callback for each ray, since it carries the closest hit found so far and would cut
      // the next ray short.
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      bw->rayTest(from, to, cb);
      hits += cb.hasHit();
    }
    return hits;
  }
};

// Sorts its own copy. An even count gives the upper of the two middle values: {1, 2, 3, 4} gives
// 3.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

/// Both layers side by side, alternating frames, so both see the same machine state.
void BM_RaysSideBySide(benchmark::State& state) {
  Scene scene;
  std::vector<double> ours, raw;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(scene.OurFrame());
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(scene.RawFrame());
    auto t2 = std::chrono::steady_clock::now();
    ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    raw.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  // Medians keep a few interrupted frames from shifting the result. The time the library itself
  // reports for this benchmark covers both layers together, so compare these counters instead.
  const double mo = Median(ours), mr = Median(raw);
  state.counters["ours_median_us"] = mo;
  state.counters["raw_median_us"] = mr;
  state.counters["ratio"] = mr > 0 ? mo / mr : 0;
}
BENCHMARK(BM_RaysSideBySide)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_RaysOurLayer(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene.OurFrame());
}
BENCHMARK(BM_RaysOurLayer)->Unit(benchmark::kMicrosecond);

void BM_RaysRawBullet(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene.RawFrame());
}
BENCHMARK(BM_RaysRawBullet)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
