#pragma once
// castle as a child process that a test can read while it runs, signal,
// kill and reap: its standard output on a pipe, its errors on the same pipe
// or in a file.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class CastleChild {
 public:
  using Clock = std::chrono::steady_clock;
  struct Options {
    std::string workDir;                  ///< Where it runs; the test's own folder when empty.
    std::string errFile;                  ///< Its errors go here; on the pipe with the output when empty.
    std::optional<rlim_t> fileSize;       ///< RLIMIT_FSIZE in bytes, as `ulimit -f` sets it.
    bool defaultSignals = false;          ///< The signals as a shell started from a terminal leaves them.
  };

  /// args[0] is the program.
  CastleChild(const std::vector<std::string>& args, const Options& options) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      if (options.errFile.empty()) dup2(fds[1], 2);
      else dup2(open(options.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      close(fds[0]);
      close(fds[1]);
      if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(126);
      if (options.fileSize) {
        rlimit r{*options.fileSize, *options.fileSize};
        setrlimit(RLIMIT_FSIZE, &r);
      }
      if (options.defaultSignals) {
        for (int s : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ}) signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
      }
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      // Headless whatever display the tests run beside.
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    fd_ = fds[0];
  }
  ~CastleChild() {
    if (pid_ > 0 && !reaped_) KillAndReap();
    if (fd_ >= 0) close(fd_);
  }
  CastleChild(const CastleChild&) = delete;
  CastleChild& operator=(const CastleChild&) = delete;

  bool Started() const { return pid_ > 0 && fd_ >= 0; }
  /// Reads what is there until the text appears (at or after from), the
  /// deadline passes or the pipe closes; whether it appeared.
  bool ReadUntil(const std::string& text, Clock::time_point deadline, std::size_t from = 0) {
    while (out_.find(text, from) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || !ReadSome(int(left))) return out_.find(text, from) != std::string::npos;
    }
    return true;
  }
  void Signal(int s) { kill(pid_, s); }
  /// Kills it and reads the rest of what it wrote: the wait status.
  int KillAndReap() {
    kill(pid_, SIGKILL);
    return Reap();
  }
  /// Reads everything, then reaps: the wait status.
  int Reap() {
    while (ReadSome(-1)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }
  const std::string& Out() const { return out_; }

 private:
  bool ReadSome(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[8192];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    out_.append(buf, std::size_t(n));
    return true;
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  bool reaped_ = false;
  std::string out_;
};

}  // namespace testing_support
