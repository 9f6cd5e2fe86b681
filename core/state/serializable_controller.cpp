/*
 * Loads a save through a callback that throws when the content does not fit, falls back to the
 * backup, and writes text back to the same path. ReadWithRecovery runs TryRead on the file and
 * then on its backup, and tries to move aside whichever is damaged. TryRead leaves the reason
 * empty when nothing is at the path, which is how a missing file is told from a damaged one. The
 * path last read stays in loadedFrom_, so RefuseLoaded has to run after a load and before the next
 * save replaces that file.
 */
#include "core/state/serializable_controller.h"

#include <cstdio>
#include <filesystem>

#include "core/util/date_time.h"
#include "engine/storage.h"
#include "engine/world.h"

namespace core::detail {

SaveFileOwner::SaveFileOwner(engine::World& world, std::unique_ptr<IFileService> fileService, std::string filename)
    : world_(world), fileService_(std::move(fileService)), filename_(std::move(filename)) {
  // Uses the member filename_, since the parameter has already been moved from.
  filePath_ = world.Files().DataDir() + "/" + filename_ + ".json";
}

SaveJson SaveFileOwner::ReadRoot(const std::string& path) {
  return ParseSaveRoot(fileService_->FileToString(path));
}

namespace {

/// Something stands at the path that is not a file: a folder, a dangling link.
bool NotAFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // symlink_status does not follow a link, so a dangling one counts as present here; status on the
  // next line follows it, finds no regular file, and the answer is true.
  if (!fs::exists(fs::symlink_status(path, ec))) return false;
  return !fs::is_regular_file(fs::status(path, ec));
}

}  // namespace

std::string SaveFileOwner::AsideName(const std::string& path) {
  namespace fs = std::filesystem;
  const DateTime::Parts t = DateTime{world_.Wall().Now()}.ToParts();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  std::string target = path + ".damaged-" + stamp;
  std::error_code ec;
  // A second damaged file within the same second gets "-2" after the stamp, the next "-3", so the
  // name never points at one kept earlier.
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = path + ".damaged-" + stamp + "-" + std::to_string(n);
  return target;
}

std::string SaveFileOwner::KeepAside(const std::string& path) { return engine::MoveAsideTo(path, AsideName(path)); }

std::string SaveFileOwner::CopyAside(const std::string& path) { return engine::CopyAsideTo(path, AsideName(path)); }

bool SaveFileOwner::TryRead(const std::string& path, const std::function<void(const SaveJson&)>& read, std::string& why,
                            std::string& source) {
  why.clear();
  source.clear();
  if (NotAFile(path)) {
    why = "it is not a file";
    source = path;
    return false;
  }
  // Folders and dangling links are caught above, so false with an empty reason means there is
  // nothing to read.
  if (!fileService_->FileExists(path)) return false;
  try {
    read(ReadRoot(path));
    loadedFrom_ = fileService_->StoredPathOf(path);
    return true;
  } catch (const std::exception& e) {
    why = e.what();
    source = fileService_->StoredPathOf(path);
    // An empty reason would pass for a missing file.
    if (why.empty()) why = "unreadable";
    return false;
  }
}

SaveFileOwner::LoadOutcome SaveFileOwner::ReadWithRecovery(const std::function<void(const SaveJson&)>& read) {
  engine::Log& log = world_.GetLog();
  loadedFrom_.clear();
  const std::string backup = filePath_ + ".bak";
  std::string why, source;
  if (TryRead(filePath_, read, why, source)) return LoadOutcome::Loaded;
  // Taken now, because the second TryRead clears why.
  const bool missing = why.empty();
  // A folder in the backup's place counts too, so that the second TryRead reports it and it gets
  // moved aside.
  const bool haveBackup = fileService_->FileExists(backup) || NotAFile(backup);
  if (!missing) {
    const std::string aside = source.empty() ? std::string() : KeepAside(source);
    log.Error(filename_ + ".json can't be read (" + why + "); kept as " + (aside.empty() ? "(could not move it)" : aside) +
              (haveBackup ? ", starting from the backup" : ", starting fresh"));
  }
  if (!haveBackup) return LoadOutcome::Fresh;
  if (TryRead(backup, read, why, source)) {
    // A damaged file has had its line; a missing one has not.
    if (missing) log.Warning(filename_ + ".json is missing; restored from " + backup);
    return LoadOutcome::Restored;
  }
  const std::string aside = source.empty() ? std::string() : KeepAside(source);
  log.Error(filename_ + ".json backup can't be read" + (missing ? " (" : " either (") + why + "); kept as " +
            (aside.empty() ? "(could not move it)" : aside) + ", starting fresh");
  return LoadOutcome::Fresh;
}

void SaveFileOwner::RefuseLoaded(const std::vector<std::string>& reasons) {
  if (reasons.empty()) return;
  const std::string kept = loadedFrom_.empty() ? std::string() : CopyAside(loadedFrom_);
  // The backup stays the last whole save, not the file with the refused entries.
  world_.Files().KeepBackupAtNextSave(fileService_->StoredPathOf(filePath_));
  const std::string tail = "; refused" + (kept.empty() ? std::string() : ", the file as read is kept as " + kept);
  // A line for each, up to a few: a file of thousands of bad entries is one damage.
  constexpr std::size_t kLines = 5;
  // With 12 reasons, five get a line of their own and one last line says "7 more entries like
  // these".
  for (std::size_t i = 0; i < reasons.size() && i < kLines; ++i) world_.GetLog().Error(filename_ + ".json: " + reasons[i] + tail);
  if (reasons.size() > kLines)
    world_.GetLog().Error(filename_ + ".json: " + std::to_string(reasons.size() - kLines) + " more entries like these" + tail);
}

bool SaveFileOwner::WriteText(const std::string& text) {
  try {
    fileService_->StringToFile(text, filePath_);
    return true;
  } catch (const std::exception& e) {
    world_.Files().ReportUnsaved(filePath_, "Can't save " + filename_ + ".json (" + e.what() + ")");
    return false;
  }
}

}  // namespace core::detail
