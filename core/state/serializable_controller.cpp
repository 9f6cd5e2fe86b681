#include "core/state/serializable_controller.h"

#include <cstdio>
#include <filesystem>

#include "core/util/date_time.h"
#include "engine/world.h"

namespace core::detail {

SaveFileOwner::SaveFileOwner(engine::World& world, std::unique_ptr<IFileService> fileService, std::string filename)
    : world_(world), fileService_(std::move(fileService)), filename_(std::move(filename)) {
  filePath_ = world.Files().DataDir() + "/" + filename_ + ".json";
}

SaveJson SaveFileOwner::ReadRoot(const std::string& path) {
  return ParseSaveRoot(fileService_->FileToString(path));
}

std::string SaveFileOwner::KeepAside(const std::string& path) {
  namespace fs = std::filesystem;
  const DateTime::Parts t = DateTime{world_.Wall().Now()}.ToParts();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  std::string target = path + ".damaged-" + stamp;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec); ++n) target = path + ".damaged-" + stamp + "-" + std::to_string(n);
  fs::rename(path, target, ec);
  if (!ec) return target;
  // A file that cannot be moved is at least copied, so that no save replaces the only copy.
  fs::copy_file(path, target, ec);
  return ec ? std::string() : target;
}

SaveFileOwner::LoadOutcome SaveFileOwner::ReadWithRecovery(const std::function<void(const SaveJson&)>& read) {
  engine::Log& log = world_.GetLog();
  if (!fileService_->FileExists(filePath_)) return LoadOutcome::Fresh;
  try {
    read(ReadRoot(filePath_));
    return LoadOutcome::Loaded;
  } catch (const std::exception& e) {
    const std::string source = fileService_->StoredPathOf(filePath_);
    const std::string aside = source.empty() ? std::string() : KeepAside(source);
    const std::string backup = filePath_ + ".bak";
    const bool haveBackup = fileService_->FileExists(backup);
    log.Error(filename_ + ".json can't be read (" + e.what() + "); kept as " + (aside.empty() ? "(could not move it)" : aside) +
              (haveBackup ? ", starting from the backup" : ", starting fresh"));
    if (!haveBackup) return LoadOutcome::Fresh;
  }
  const std::string backup = filePath_ + ".bak";
  try {
    read(ReadRoot(backup));
    log.Warning(filename_ + ".json restored from " + backup);
    return LoadOutcome::Restored;
  } catch (const std::exception& e) {
    const std::string source = fileService_->StoredPathOf(backup);
    const std::string aside = source.empty() ? std::string() : KeepAside(source);
    log.Error(filename_ + ".json backup can't be read either (" + e.what() + "); kept as " +
              (aside.empty() ? "(could not move it)" : aside) + ", starting fresh");
    return LoadOutcome::Fresh;
  }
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
