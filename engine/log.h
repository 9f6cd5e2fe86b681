#pragma once
// Engine log: info, warning and error lines. Tests capture them; runs write
// them to stderr or a file.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, std::string_view text);

  /// Keeps every line in memory (tests read them back).
  void SetCapture(bool on) { capture_ = on; }
  const std::vector<LogLine>& Lines() const { return lines_; }
  void ClearCaptured() { lines_.clear(); }
  /// Captured lines of one level, in order.
  std::vector<std::string> LinesAt(LogLevel level) const;
  bool Contains(std::string_view fragment) const;
  int ErrorCount() const { return errors_; }

  /// Echo to stderr; on by default, off in tests that capture.
  void SetEcho(bool on) { echo_ = on; }
  /// Append lines to a file as well (empty path closes it).
  bool SetFile(const std::string& path);
  /// The lowest level echoed to stderr and the file.
  void SetMinimumLevel(LogLevel level) { minimum_ = level; }

  ~Log();

 private:
  bool capture_ = false;
  bool echo_ = true;
  LogLevel minimum_ = LogLevel::Info;
  int errors_ = 0;
  std::FILE* file_ = nullptr;
  std::vector<LogLine> lines_;
};

const char* ToString(LogLevel level);

/// A best-effort stack trace of the calling thread, one frame a line.
std::string CurrentStackTrace(int skip = 1);

}  // namespace engine
