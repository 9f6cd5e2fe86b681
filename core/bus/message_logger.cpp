/*
 * Writes messages to a file as lines of JSON on a worker thread, so the sender only pushes a
 * shared pointer into a ring. The worker runs in cycles: it drains the ring, appends the lines in
 * one batch, then sleeps until its period ends or it is nudged or stopped. Its errors are
 * collected under a mutex and reach the engine log only when FlushWorkerReports is called.
 */
#include "core/bus/message_logger.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/log.h"

namespace core {

std::string MessageLogger::FilePathFor(const std::string& folder) {
  std::string name = kMessageLogTemplate;
  name.replace(name.find("{0}"), 3, std::to_string(kMessageLogNumber));
  return folder.empty() ? name : (std::filesystem::path(folder) / name).string();
}

// The thread starts in the body, once every member it uses has been constructed.
MessageLogger::MessageLogger(engine::Log& log, MessageLogSettings settings)
    : log_(log), path_(FilePathFor(settings.folder)), waitPeriod_(settings.waitPeriod) {
  worker_ = std::thread([this] { WorkerRoutine(); });
}

MessageLogger::~MessageLogger() { Dispose(); }

// The ring shares ownership, which keeps the message alive until the worker pops it. One not held
// by a shared_ptr, such as a local variable, throws.
void MessageLogger::EnqueueMessage(const IMessage& message) {
  std::weak_ptr<const IMessage> weak = message.weak_from_this();
  std::shared_ptr<const IMessage> shared = weak.lock();
  if (!shared) throw std::logic_error("Only a message sent on the bus can be logged");
  if (ring_.TryPush(std::move(shared))) return;
  // A burst can leave out thousands: one line now, the count at the end.
  if (leftOut_++ == 0) log_.Error(kBufferFullText);
}

// After the join the thread is no longer joinable, so a second call, as from the destructor,
// returns at once.
void MessageLogger::Dispose() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(wakeMutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
  worker_.join();
  FlushWorkerReports();
  // The first failure has its own line already, so a total is added only from the second on: five
  // failures give one error and a count of 5.
  if (const std::uint64_t failed = failedCycles_.load(); failed > 1)
    log_.Warning("Message log: " + std::to_string(failed) + " writes of " + path_ + " failed");
  if (leftOut_ > 1)
    log_.Warning("Message log: " + std::to_string(leftOut_) + " messages were left out of " + path_ + " while its buffer was full");
}

void MessageLogger::Nudge() {
  {
    std::lock_guard lock(wakeMutex_);
    nudged_ = true;
  }
  wake_.notify_all();
}

// If cycle 5 is running, the target is 6, because cycle 5 may already have passed the ring's end.
// A cycle whose write fails counts too, so a bad path does not block the caller.
void MessageLogger::WaitUntilWritten() {
  // A cycle that starts after this point takes everything already in the ring.
  const std::uint64_t target = cyclesStarted_.load(std::memory_order_acquire) + 1;
  while (Running() && cycles_.load(std::memory_order_acquire) < target) {
    {
      std::lock_guard lock(wakeMutex_);
      if (stopRequested_) return;
    }
    Nudge();
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
}

void MessageLogger::FlushWorkerReports() {
  if (!hasReports_.load(std::memory_order_acquire)) return;
  std::vector<std::string> lines;
  {
    std::lock_guard lock(reportMutex_);
    lines.swap(reports_);
    // Cleared under the mutex that Report holds while setting it, so a line added after the swap
    // raises the flag again.
    hasReports_.store(false, std::memory_order_release);
  }
  for (const auto& line : lines) log_.Error(line);
}

void MessageLogger::Report(std::string line) {
  std::lock_guard lock(reportMutex_);
  reports_.push_back(std::move(line));
  hasReports_.store(true, std::memory_order_release);
}

void MessageLogger::WorkerRoutine() {
  std::vector<std::string> lines;
  lines.reserve(20);
  for (;;) {
    {
      std::lock_guard lock(wakeMutex_);
      if (stopRequested_) return;
    }
    cyclesStarted_.fetch_add(1, std::memory_order_acq_rel);
    RunCycle(lines);
    cycles_.fetch_add(1, std::memory_order_acq_rel);
    std::unique_lock lock(wakeMutex_);
    wake_.wait_for(lock, waitPeriod_, [this] { return stopRequested_ || nudged_; });
    nudged_ = false;
  }
}

void MessageLogger::RunCycle(std::vector<std::string>& lines) {
  lines.clear();
  try {
    while (const auto* slot = ring_.Front()) {
      const IMessage& message = **slot;
      // One message that cannot be written costs only its own line.
      try {
        lines.push_back(MessageToJsonText(message));
      } catch (const std::exception& e) {
        Report("Can't write message " + std::string(message.Tag()) + " to the log: " + e.what());
      }
      // Popped only now, because the message reference points into what the slot owns and the
      // catch above still reads its tag.
      ring_.PopFront();
    }
    if (!lines.empty()) AppendLines(lines);
  } catch (const std::exception& e) {
    // The file and why name the fault; a stack trace tells a player nothing.
    if (failedCycles_.fetch_add(1) == 0) Report(e.what());
  }
}

void MessageLogger::AppendLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += '\n';
  }
  std::ofstream out(path_, std::ios::binary | std::ios::app);
  if (!out) throw std::runtime_error("Can't open " + path_ + ": " + std::strerror(errno));
  out << text;
  // Flushed before the test, since a full disk may show only when the buffered text is really
  // written.
  out.flush();
  if (!out) throw std::runtime_error("Can't write " + path_ + ": " + std::strerror(errno));
}

}  // namespace core
