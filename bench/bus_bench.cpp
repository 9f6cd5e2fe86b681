// The message bus against a plain std::function queue, the idle pump, and the
// logger ring's producer side against moodycamel's circular buffer. Prints
// the two ratios at the end.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/bus/message_dispatcher.h"
#include "core/bus/message_logger.h"
#include "engine/world.h"

#if __has_include(<readerwriterqueue/readerwritercircularbuffer.h>)
#include <readerwriterqueue/readerwritercircularbuffer.h>
#define CASTLE_HAVE_MOODYCAMEL 1
#endif

namespace {

CASTLE_COMMAND(BenchCommand, (int, Number), (int, Post));

constexpr int kMessages = 1'000'000;
// Both ring benchmarks use this batch size, so a drained ring takes a whole batch without running
// out of room.
constexpr int kRingBatch = core::MessageLogger::Ring::kMaxItems;  // 99: a full ring per batch

class Counter : public core::Handles<BenchCommand> {
 public:
  // The work is a mere addition, so the measured time is mostly the cost of queueing and delivery.
  void Handle(const BenchCommand& c) override { sum += c.Number + c.Post; }
  long long sum = 0;
};

struct BenchWorld {
  BenchWorld() {
    std::string pattern = (std::filesystem::temp_directory_path() / "castle-bench-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so pattern holds the real folder name
    // afterwards. On failure dir stays empty and the destructor removes nothing.
    dir = mkdtemp(pattern.data()) ? pattern : std::string();
    engine::WorldOptions o;
    o.dataDir = dir;
    o.captureLog = true;
    world = std::make_unique<engine::World>(o);
  }
  ~BenchWorld() {
    // The world goes first, so it is no longer running when its data folder is deleted. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    world.reset();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  std::unique_ptr<engine::World> world;
};

void BM_Bus_OneHandler(benchmark::State& state) {
  BenchWorld w;
  core::MessageDispatcher bus(*w.world);
  Counter handler;
  bus.Register(handler);
  for (auto _ : state) {
    // Dispatch and delivery are both timed. The loop below is needed because a single pass may
    // leave messages queued, and they would spill into the next iteration.
    for (int i = 0; i < kMessages; ++i) bus.DispatchCommand(BenchCommand(i, 1));
    while (bus.QueueLength() > 0) bus.Pump();  // one pass a frame; 5 ms each
  }
  benchmark::DoNotOptimize(handler.sum);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_Bus_OneHandler)->Unit(benchmark::kMillisecond);

void BM_PlainFunctionQueue(benchmark::State& state) {
  std::vector<std::function<void()>> queue;
  Counter handler;
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) queue.push_back([&handler, m = BenchCommand(i, 1)] { handler.Handle(m); });
    for (auto& f : queue) f();
    // Clearing keeps the vector's capacity, so later iterations do not pay for growing it again.
    queue.clear();
  }
  benchmark::DoNotOptimize(handler.sum);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PlainFunctionQueue)->Unit(benchmark::kMillisecond);

void BM_Bus_IdlePump(benchmark::State& state) {
  BenchWorld w;
  core::MessageDispatcher bus(*w.world);
  // Nothing is ever dispatched here, so each pass finds the queue empty.
  for (auto _ : state) bus.Pump();
}
BENCHMARK(BM_Bus_IdlePump);

/// Times pushing a batch that fills the ring; draining it is not timed.
template <class Push, class Drain>
void TimeRingBatches(benchmark::State& state, Push push, Drain drain) {
  // The clock is read once around the whole batch, which spreads its cost over 99 pushes. Draining
  // after the second reading leaves the ring empty for the next batch.
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRingBatch; ++i) push();
    const auto end = std::chrono::steady_clock::now();
    drain();
    // This value counts only because the callers register with UseManualTime; without it the
    // library would report its own timing, drain included.
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetItemsProcessed(state.iterations() * kRingBatch);
}

void BM_LoggerRing_Producer(benchmark::State& state) {
  auto ring = std::make_unique<core::MessageLogger::Ring>();
  // The message is made once, outside the timed part, so its allocation is not charged to the
  // pushes.
  const std::shared_ptr<const core::IMessage> message = std::make_shared<BenchCommand>(1, 2);
  TimeRingBatches(
      state, [&] { benchmark::DoNotOptimize(ring->TryPush(message)); },
      [&] {
        while (ring->Front()) ring->PopFront();
      });
}
BENCHMARK(BM_LoggerRing_Producer)->UseManualTime();

#ifdef CASTLE_HAVE_MOODYCAMEL
void BM_Moodycamel_Producer(benchmark::State& state) {
  // The capacity equals the batch size, to match the conditions of the logger ring.
  moodycamel::BlockingReaderWriterCircularBuffer<std::shared_ptr<const core::IMessage>> ring(kRingBatch);
  const std::shared_ptr<const core::IMessage> message = std::make_shared<BenchCommand>(1, 2);
  TimeRingBatches(
      state, [&] { benchmark::DoNotOptimize(ring.try_enqueue(message)); },
      [&] {
        std::shared_ptr<const core::IMessage> out;
        while (ring.try_dequeue(out)) {
        }
      });
}
BENCHMARK(BM_Moodycamel_Producer)->UseManualTime();
#endif

/// Keeps each benchmark's time per item for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      // With repetitions the library also reports aggregates such as the mean; these are skipped,
      // as are failed runs. Zero iterations would divide by zero.
      if (r.error_occurred || r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      // The accumulated time is in seconds over all iterations, and is the manual time where that
      // is used: 0.5 s over 10 iterations gives 0.05 s.
      const double perIteration = r.real_accumulated_time / double(r.iterations);
      // The bare function name has no suffix such as the manual time mark, so main can look it up
      // by the plain name. A repeated run overwrites the earlier one.
      perIterationSeconds[r.run_name.function_name] = perIteration;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> perIterationSeconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything left over is a mistyped argument and
  // ends the program.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto& t = reporter.perIterationSeconds;
  // Turns seconds per iteration into nanoseconds per item: 0.05 s for 1,000,000 messages is 50 ns.
  // A benchmark that did not run, for example because a filter left it out, gives 0, and the
  // checks below then print no ratio for it.
  auto perItemNs = [&](const char* name, int items) { return t.count(name) ? t[name] / items * 1e9 : 0.0; };
  const double bus = perItemNs("BM_Bus_OneHandler", kMessages);
  const double plain = perItemNs("BM_PlainFunctionQueue", kMessages);
  const double idle = perItemNs("BM_Bus_IdlePump", 1);
  if (bus > 0 && plain > 0)
    std::printf("bus per message %.1f ns, plain queue %.1f ns: ratio %.2fx (limit 3x)\n", bus, plain, bus / plain);
  if (idle > 0) std::printf("idle pump pass %.2f ns\n", idle);
  const double ring = perItemNs("BM_LoggerRing_Producer", kRingBatch);
  const double moody = perItemNs("BM_Moodycamel_Producer", kRingBatch);
  if (ring > 0 && moody > 0)
    std::printf("logger ring push %.1f ns, moodycamel push %.1f ns: ratio %.2fx (limit 1.5x)\n", ring, moody, ring / moody);
  else if (ring > 0)
    std::printf("logger ring push %.1f ns (moodycamel's header is missing: no ratio)\n", ring);
  // The limits are only printed for the reader; a ratio above them does not change the exit
  // status.
  return 0;
}
