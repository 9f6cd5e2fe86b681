#pragma once
// The signals that end a run from outside. SIGTERM, SIGINT and SIGHUP ask
// the run to stop: it finishes its frame, writes what is pending, and the
// process then ends by the same signal (its default action, raised again),
// so whoever started it sees the usual status. A second signal while the
// run winds down ends it at once. SIGXFSZ (a write past `ulimit -f`) is
// ignored: the write fails and is reported like any failed save.

#include <string>

namespace app {

void CatchStopSignals();
/// The signal that asked the run to stop, or 0.
int StopSignal();
/// "SIGTERM", "SIGINT", "SIGHUP", else "signal N".
std::string SignalName(int signal);
/// Ends the process by the signal's default action; stdout and stderr are flushed first.
[[noreturn]] void EndBySignal(int signal);

}  // namespace app
