#pragma once
// Runs the castle executable as a player or a script would, and keeps what it
// printed (standard output and errors together) and how it ended.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testing_support {

struct CastleResult {
  int exitCode = -1;  ///< -1 when it did not exit normally.
  std::string out;
  bool Has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

/// A shell command's output (standard output and errors together) and exit code.
inline CastleResult RunCommand(const std::string& command) {
  const std::string cmd = command + " 2>&1";
  CastleResult r;
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf;
  while (p && std::fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
  const int status = p ? pclose(p) : -1;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

/// `castle <args>`; `folder`, when given, is the working folder (where the message log goes).
inline CastleResult RunCastle(const std::string& args, const std::string& folder = "") {
  // Headless whatever display the tests run beside.
  return RunCommand((folder.empty() ? "" : "cd '" + folder + "' && ") + "env -u DISPLAY -u WAYLAND_DISPLAY " +
                    std::string(CASTLE_BINARY) + " " + args);
}

}  // namespace testing_support
