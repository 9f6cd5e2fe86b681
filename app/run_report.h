#pragma once
// castle's other lines: the data files a run starts with and every save
// (--report-saves), the resident memory each day (--report-memory), the
// picture of the world (--snapshot), the run's summary and the fingerprint of
// its end state (--hash).

#include <string>

#include "core/partners.h"
#include "engine/snapshot/snapshot.h"
#include "engine/world.h"

namespace app {

/// One line per file the run starts with, "loaded NAME HASH".
void ReportFilesAtStart(const std::string& folder);
/// "saving NAME HASH" once a save's new content is on disk beside the file,
/// "saved NAME HASH" once it has replaced the file.
void ReportSaves(engine::World& world);

/// "memory at day N: X MiB resident" as every day's preparation begins (replays too).
class MemoryReport {
 public:
  void Frame(engine::World& world);

 private:
  core::WorldModes last_ = core::WorldModes::NONE;
  int daysBegun_ = 0;
};

/// The snapshot's options for the game: each townsperson drawn in its body's
/// colour, and the path guide's footprints as short dark dashes.
engine::SnapshotOptions GameSnapshotOptions(engine::World& world);

/// A top-down picture of the world, taken once: when due, else at the end.
class Snapshot {
 public:
  /// No picture with an empty path; `at` < 0: at the end of the run.
  Snapshot(engine::World& world, std::string path, double at);
  /// Takes it once its game second has come.
  void Due();
  /// Takes it now unless it was taken.
  void Take();
  bool Failed() const { return failed_; }

 private:
  engine::World& world_;
  std::string path_;
  double at_;
  bool taken_, failed_ = false;
};

/// "scene NAME: frames, game seconds, wall seconds, objects alive, error lines".
void PrintRunSummary(engine::World& world, const std::string& scene, double wallSeconds);
/// Positions and activity of every object, the health of every fighter and
/// the hero, and the saves.
std::string EndStateHash(engine::World& world);

}  // namespace app
