/*
 * Sends each log line to up to three places: memory, stderr and an appended file. Write() is the
 * one path for all levels, and the switches set on the object decide where a line goes. The stack
 * trace helper stands apart and touches no log state.
 */
#include "engine/log.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace engine {

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

Log::~Log() {
  if (file_) std::fclose(file_);
}

// The old file is closed first, so when opening fails no file is left in use and Write() skips
// that output.
bool Log::SetFile(const std::string& path) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (path.empty()) return true;
  file_ = std::fopen(path.c_str(), "a");
  return file_ != nullptr;
}

void Log::Write(LogLevel level, std::string_view text) {
  if (level == LogLevel::Error) ++errors_;
  if (capture_) lines_.push_back({level, std::string(text)});
  // The minimum level limits only the outputs below; counting and capture have already happened.
  if (level < minimum_) return;
  if (echo_) std::fprintf(stderr, "[%s] %.*s\n", ToString(level), int(text.size()), text.data());
  if (file_) {
    std::fprintf(file_, "[%s] %.*s\n", ToString(level), int(text.size()), text.data());
    // Flushed line by line so that the last lines reach the file even if the process then crashes.
    std::fflush(file_);
  }
}

std::vector<std::string> Log::LinesAt(LogLevel level) const {
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

bool Log::Contains(std::string_view fragment) const {
  for (const auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

std::string CurrentStackTrace(int skip) {
  void* frames[48];
  int n = backtrace(frames, 48);
  // backtrace_symbols() returns one allocated block, so a single free releases all the strings;
  // null makes each frame "?".
  std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, n), std::free);
  std::string out;
  for (int i = skip; i < n; ++i) {
    std::string line = symbols ? symbols.get()[i] : "?";
    // "binary(mangled+0x12) [0x...]": demangle the middle when we can.
    auto open = line.find('('), plus = line.find('+', open == std::string::npos ? 0 : open);
    // An empty name, as in "binary(+0x12)", keeps the raw line.
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
      std::string mangled = line.substr(open + 1, plus - open - 1);
      int status = 0;
      std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
      if (status == 0 && name) line = std::string("  at ") + name.get();
      else line = "  at " + mangled;
    } else {
      line = "  at " + line;
    }
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

}  // namespace engine
