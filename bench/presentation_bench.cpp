// Per-frame cost of the presentation stand-ins at the sizes a war reaches:
// many animated units with events, fades by tween, and bound screen values.

#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/binding/registry.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/methods.h"
#include "engine/presentation/tween.h"
#include "engine/world.h"

namespace {

std::unique_ptr<engine::World> MakeWorld() {
  engine::WorldOptions o;
  o.dataDir = (std::filesystem::temp_directory_path() / "castle-presentation-bench").string();
  o.captureLog = true;
  return std::make_unique<engine::World>(o);
}

// What the walk and attack clips call.
class BenchSounds : public engine::Component {
 public:
  int steps = 0, hits = 0;
  void Step() { ++steps; }
  void Hit() { ++hits; }
  // These names are the strings that the clip events in Animators refer to, so the two must be
  // changed together.
  static void Methods(engine::MethodList<BenchSounds>& m) { m("Step", &BenchSounds::Step)("Hit", &BenchSounds::Hit); }
};
CASTLE_COMPONENT(BenchSounds);
CASTLE_METHODS(BenchSounds);

void Animators(benchmark::State& state) {
  auto world = MakeWorld();
  std::vector<engine::Animator*> units;
  for (int i = 0; i < state.range(0); ++i) {
    auto* unit = world->CreateObject("Unit");
    unit->AddComponent<BenchSounds>();
    auto* a = unit->AddComponent<engine::Animator>();
    a->controller.clips = {{"Walk", 0.8f, true, ""}, {"Attack", 1.2f, false, "Walk"}};
    a->controller.triggers = {{"IsWalk", "Walk"}, {"IsAttack", "Attack"}};
    a->controller.events = {{"Walk", 0.25f, "Step"}, {"Walk", 0.75f, "Step"}, {"Attack", 0.6f, "Hit"}};
    a->SetTrigger("IsWalk");
    units.push_back(a);
  }
  world->Step();
  std::size_t n = 0;
  for (auto _ : state) {
    // One unit attacks per frame, in turn: with 100 units, frame 100 comes back to unit 0. This
    // mixes attack triggers into a crowd that was set walking.
    units[n++ % units.size()]->SetTrigger("IsAttack");
    world->Step();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Shows errors logged during the run beside the timing, so a broken setup does not pass for a
  // fast one.
  state.counters["errors"] = world->GetLog().ErrorCount();
}
BENCHMARK(Animators)->Arg(100)->Arg(1000);

void FadeTweens(benchmark::State& state) {
  auto world = MakeWorld();
  // The animator gets no controller; it only serves as the component that owns the tweens.
  auto* owner = world->CreateObject("Owner")->AddComponent<engine::Animator>();
  auto& tweens = world->System<engine::Tweens>();
  float sink = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Tops the count up with the clock paused: the first iteration creates all the tweens, later
    // ones only replace what is missing, so the timed step starts with at least range(0) active.
    while (tweens.ActiveCount() < std::size_t(state.range(0)))
      tweens.Float(owner, 0, 1, 2.0, [&](float v) { sink += v; }, {.ease = engine::Ease::OutQuad, .loops = -1});
    state.ResumeTiming();
    world->Step();
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FadeTweens)->Arg(100)->Arg(1000);

class BenchHudContext : public engine::BindingContext {
 public:
  // This name and the one given to Coins form the path "BenchHudContext.Coins" that the benchmark
  // sets.
  explicit BenchHudContext(engine::World& w) : BindingContext(w, "BenchHudContext") {}
  engine::Bound<int> Coins{*this, "Coins"};
  engine::Bound<float> Health{*this, "Health"};
};

void BoundValueSetByName(benchmark::State& state) {
  auto world = MakeWorld();
  // Declared after world so that it is destroyed first, while the world it was built on still
  // exists; the subscription goes before both.
  BenchHudContext hud(*world);
  int views = 0;
  auto sub = hud.Coins.Subscribe([&](const int&) { ++views; });
  auto& reg = world->System<engine::BindingRegistry>();
  int v = 0;
  // Each pass writes a value different from the last, so no set repeats the current one. The time
  // covers the set by name with one subscriber attached.
  for (auto _ : state) reg.Set("BenchHudContext.Coins", ++v);
  benchmark::DoNotOptimize(views);
}
BENCHMARK(BoundValueSetByName);

}  // namespace

BENCHMARK_MAIN();
