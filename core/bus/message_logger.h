#pragma once
// Writes every message the bus delivers to a text file, one JSON line each,
// without slowing the main thread. It is the bus's first catch-all: on the main
// thread it only puts the message into a 100-slot ring (at most 99 waiting); a
// worker thread of its own empties the ring about once a second, turns each
// message into JSON and appends the lines to "my_log_0.txt".
//
// The worker never writes the engine log itself (it is the main thread's):
// its error lines wait in a small locked outbox until the main thread calls
// FlushWorkerReports(), which the bus does every frame.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/bus/handler.h"
#include "core/bus/spsc_ring.h"

namespace engine {
class Log;
}

namespace core {

/// The error line of the first message left out of the log file because the
/// worker is 99 behind; the message itself is delivered all the same.
inline constexpr const char* kBufferFullText =
    "Message log: can't add message, buffer is full; the log file leaves out messages until it catches up";
/// The log file's name; {0} is the file number.
inline constexpr const char* kMessageLogTemplate = "my_log_{0}.txt";
inline constexpr int kMessageLogNumber = 0;

struct MessageLogSettings {
  std::string folder;                            ///< Folder of the log file; empty: the working folder.
  std::chrono::milliseconds waitPeriod{1000};    ///< The worker's wait between cycles. [Limit: > 0]
};

class MessageLogger final : public Handles<ICommand, IEvent> {
 public:
  static constexpr std::int32_t kRingSlots = 100;
  using Ring = SpscRing<std::shared_ptr<const IMessage>, kRingSlots>;

  /// Starts the worker at once; its first cycle runs before its first wait.
  MessageLogger(engine::Log& log, MessageLogSettings settings);
  ~MessageLogger() override;
  MessageLogger(const MessageLogger&) = delete;
  MessageLogger& operator=(const MessageLogger&) = delete;

  void Handle(const ICommand& command) override { EnqueueMessage(command); }
  void Handle(const IEvent& event) override { EnqueueMessage(event); }
  /// Main thread. Keeps a share of the message (it must have been sent, so
  /// shared) for the worker; a full ring leaves it out of the file. The first
  /// left out is the error line kBufferFullText; the rest are counted and
  /// told once, as a warning, when the logger stops.
  void EnqueueMessage(const IMessage& message);
  /// Messages left out of the file so far.
  std::uint64_t LeftOut() const { return leftOut_; }

  /// Stops the worker: a waiting worker ends at once, one in a cycle ends after
  /// it. Messages still in the ring are not written. Idempotent.
  void Dispose();
  bool Running() const { return worker_.joinable(); }

  /// Main thread: writes the worker's error lines to the engine log.
  void FlushWorkerReports();
  /// Ends the worker's current wait now (a test, a flush before a long task).
  void Nudge();
  /// Main thread: returns once every message logged before the call is in the
  /// file (or the worker has stopped). For reproducible runs and tests; the
  /// game itself never waits for the worker.
  void WaitUntilWritten();
  /// Messages in the ring (a snapshot).
  std::int32_t Waiting() const { return ring_.Count(); }
  /// Cycles the worker has finished.
  std::uint64_t CyclesCompleted() const { return cycles_.load(std::memory_order_acquire); }
  /// "my_log_0.txt" inside the folder (relative when the folder is empty).
  const std::string& FilePath() const { return path_; }
  static std::string FilePathFor(const std::string& folder);

 private:
  void WorkerRoutine();
  void RunCycle(std::vector<std::string>& lines);
  void AppendLines(const std::vector<std::string>& lines);
  void Report(std::string line);

  engine::Log& log_;
  const std::string path_;
  const std::chrono::milliseconds waitPeriod_;
  Ring ring_;
  std::uint64_t leftOut_ = 0;  ///< Main thread only.
  std::atomic<std::uint64_t> cycles_{0};
  /// Cycles that failed; a failing disk fails them all, so only the first is
  /// reported and the count is told when the logger stops.
  std::atomic<std::uint64_t> failedCycles_{0};
  std::atomic<std::uint64_t> cyclesStarted_{0};

  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool stopRequested_ = false;  ///< Guarded by wakeMutex_.
  bool nudged_ = false;         ///< Guarded by wakeMutex_.

  std::mutex reportMutex_;
  std::vector<std::string> reports_;  ///< Guarded by reportMutex_.
  std::atomic<bool> hasReports_{false};

  std::thread worker_;  ///< Last: it starts once everything above exists.
};

}  // namespace core
