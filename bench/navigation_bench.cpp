// 300 agents crossing the test town through the gate and back: the engine's
// agent layer per frame (Navigation::Update, which runs the crowd and then
// its own arrival, path and transform work) against raw dtCrowd::update on
// the same crowd, alternating frames so both see the same crowd state.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include <DetourCrowd.h>

#include "engine/navigation/navigation.h"
#include "engine/world.h"

namespace {

constexpr int kAgents = 300;
constexpr float kFrame = 1.0f / 60;

struct Town {
  engine::WorldOptions Options() {
    engine::WorldOptions o;
    o.captureLog = true;
    o.dataDir = "/tmp/castle-bench";
    return o;
  }
  engine::World world{Options()};
  engine::Navigation& nav = world.System<engine::Navigation>();
  std::vector<engine::NavAgent*> agents;
  std::mt19937 rng{11};

  engine::Vec3 Outside() {
    std::uniform_real_distribution<float> x(-27, 27), z(-27, -4);
    return {x(rng), 0, z(rng)};
  }
  engine::Vec3 Inside() {
    std::uniform_real_distribution<float> x(-27, 27), z(20, 27);
    return {x(rng), 0, z(rng)};
  }

  Town() {
    world.LoadScene("TestTown");
    for (int i = 0; i < kAgents; ++i) {
      engine::GameObject* o = world.CreateObject("Walker");
      o->transform.SetPosition(i % 2 ? Outside() : Inside());
      auto* a = o->AddComponent<engine::NavAgent>();
      a->stoppingDistance = 0.5f;
      a->radius = 0.4f;
      agents.push_back(a);
    }
    world.Step();
  }

  /// Game logic, not timed: an agent that arrived crosses back.
  void Reorder() {
    for (auto* a : agents)
      if (!a->PathPending() && !a->HasPath()) a->SetDestination(a->transform().Position().z < 10 ? Inside() : Outside());
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_CrowdSideBySide(benchmark::State& state) {
  Town town;
  dtCrowd* crowd = town.nav.Crowd();
  std::vector<double> ours, raw;
  for (auto _ : state) {
    town.Reorder();
    auto t0 = std::chrono::steady_clock::now();
    town.nav.Update(kFrame);
    auto t1 = std::chrono::steady_clock::now();
    crowd->update(kFrame, nullptr);
    auto t2 = std::chrono::steady_clock::now();
    ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    raw.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  const double mo = Median(ours), mr = Median(raw);
  state.counters["ours_median_us"] = mo;
  state.counters["raw_median_us"] = mr;
  state.counters["overhead_pct"] = mr > 0 ? (mo - mr) / mr * 100 : 0;
}
BENCHMARK(BM_CrowdSideBySide)->Unit(benchmark::kMicrosecond)->Iterations(1200);

}  // namespace

BENCHMARK_MAIN();
