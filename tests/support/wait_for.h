#pragma once
// Waiting on work that another thread does (the message logger's worker).

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

/// Polls until the condition holds; false after the timeout.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testing_support
