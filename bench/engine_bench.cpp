// Frame-loop and routine costs of the engine core, each beside a plain
// baseline measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"

// Outside the anonymous namespace: a class only this file can see would let
// the compiler turn the baseline's virtual calls into direct ones.
namespace baseline {
struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Tick() = 0;
};
struct PlainTicker : PlainBase {
  std::uint64_t n = 0;
  // Declared here and defined outside the class, so the body is not implicitly inline.
  void Tick() override;
};
void PlainTicker::Tick() { benchmark::DoNotOptimize(++n); }
}  // namespace baseline

namespace {
using baseline::PlainBase;
using baseline::PlainTicker;

constexpr int kObjects = 10'000;

struct Ticker : engine::Component {
  std::uint64_t n = 0;
  void OnFrame() override { benchmark::DoNotOptimize(++n); }
};


// Time of one benchmark iteration by benchmark name. An iteration is a whole pass or frame over
// kObjects items, so main still has to divide by kObjects.
std::map<std::string, double> g_perItemNs;

engine::WorldOptions BenchOptions() {
  engine::WorldOptions o;
  o.dataDir = "/tmp/castle-bench-data";
  o.captureLog = true;
  return o;
}

void BM_PlainVirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> items;
  for (int i = 0; i < kObjects; ++i) items.push_back(std::make_unique<PlainTicker>());
  for (auto _ : state)
    for (auto& p : items) p->Tick();
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PlainVirtualLoop);

void BM_WorldFrame10kObjects(benchmark::State& state) {
  engine::World world(BenchOptions());
  for (int i = 0; i < kObjects; ++i) world.CreateObject("T")->AddComponent<Ticker>();
  // Played before the timed loop, so the one-time start of 10,000 components stays out of the
  // per-frame figure.
  world.Step();  // first-frame calls
  world.Clock().physicsStep = 1e9;  // the frame loop alone: no physics steps
  for (auto _ : state) world.Step();
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_WorldFrame10kObjects);

// Its coroutine never finishes: each resume runs straight to the next co_await, so a frame costs
// little more than the resume itself.
struct Host : engine::Component {
  engine::Routine Loop() {
    while (true) co_await engine::NextFrame();
  }
};

// The fixed cost of a frame with no objects. main subtracts it from the two loaded worlds, leaving
// only what the objects or routines add.
void BM_EmptyWorldFrame(benchmark::State& state) {
  engine::World world(BenchOptions());
  world.Clock().physicsStep = 1e9;
  for (auto _ : state) world.Step();
}
BENCHMARK(BM_EmptyWorldFrame);

void BM_Resume10kRoutines(benchmark::State& state) {
  engine::World world(BenchOptions());
  auto* host = world.CreateObject("Host")->AddComponent<Host>();
  for (int i = 0; i < kObjects; ++i) host->StartRoutine(host->Loop());
  world.Clock().physicsStep = 1e9;
  for (auto _ : state) world.Step();
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Resume10kRoutines);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps each time before passing the runs on to the normal console output. A later run with the
  // same name replaces the earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) g_perItemNs[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A benchmark that did not run, for example because of a name filter, reads as 0, and the checks
  // below then drop its line or ratio.
  auto get = [](const char* n) { return g_perItemNs.count(n) ? g_perItemNs[n] : 0.0; };
  const double plain = get("BM_PlainVirtualLoop"), frame = get("BM_WorldFrame10kObjects");
  const double empty = get("BM_EmptyWorldFrame"), routines = get("BM_Resume10kRoutines");
  // With plain 20,000 ns, frame 50,000 ns and empty 10,000 ns, this prints 4.00 ns per object
  // against 2.00 ns, ratio 2.00x.
  if (plain > 0 && frame > 0)
    std::printf("frame loop per object: %.2f ns, plain virtual call: %.2f ns, ratio %.2fx (goal <= 2x)\n",
                (frame - empty) / kObjects, plain / kObjects, (frame - empty) / plain);
  if (routines > 0)
    std::printf("routine resume per routine: %.2f ns (%.2fx a plain virtual call)\n", (routines - empty) / kObjects,
                plain > 0 ? (routines - empty) / plain : 0.0);
  benchmark::Shutdown();
  return 0;
}
