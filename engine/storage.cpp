#include "engine/storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/save_journal.h"

namespace engine {
namespace fs = std::filesystem;

FileStore::FileStore(std::string dataDir, Log& log) : dataDir_(std::move(dataDir)), log_(log) {
  std::error_code ec;
  if (!dataDir_.empty()) fs::create_directories(dataDir_, ec);
}

FileStore::~FileStore() {
  // The lock file stays: removing it would let a copy that opened it just
  // before lock a file no later copy sees.
  if (lockFd_ >= 0) ::close(lockFd_);
}

void FileStore::LockDataDir() {
  if (lockFd_ >= 0 || dataDir_.empty()) return;
  const std::string path = PathOf(kLockFileName);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // The first failure says why (a read-only folder); the second open only
  // finds that there is no lock file to fall back on.
  const int firstError = errno;
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only folder that has one
  if (fd < 0) {
    log_.Warning("Can't lock the data folder " + dataDir_ + " (" + std::strerror(firstError) +
                 "); another copy of the game could use it at the same time");
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) throw DataFolderInUse("the data folder " + dataDir_ + " is in use by another copy of the game");
    log_.Warning("Can't lock the data folder " + dataDir_ + " (" + std::strerror(err) +
                 "); another copy of the game could use it at the same time");
    return;
  }
  lockFd_ = fd;
  RemoveStaleTemporaries();
}

namespace {
/// lockFd_ once the lock's name no longer gives the file it locked.
constexpr int kLockLost = -2;

/// Whether the lock's name still gives the file locked through fd. The lock
/// is on the file opened; a copy starting now locks whatever the name gives
/// it, so once that is another file (or none) a second copy may be writing
/// here, and this one can't know what it wrote.
bool NamesTheLockedFile(const std::string& path, int fd) {
  struct stat named {}, held {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}
}  // namespace

void FileStore::RemoveStaleTemporaries() {
  // Only the holder of the lock writes here, so every temporary left is a
  // killed copy's: "<file>.<pid>.tmp", or "<file>.json.tmp" of older versions.
  auto stale = [](const std::string& name) {
    constexpr std::string_view kTmp = ".tmp";
    if (name.size() <= kTmp.size() || !name.ends_with(kTmp)) return false;
    const std::string stem = name.substr(0, name.size() - kTmp.size());
    if (stem.ends_with(".json")) return true;
    const auto dot = stem.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == stem.size()) return false;
    return stem.find_first_not_of("0123456789", dot + 1) == std::string::npos;
  };
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(dataDir_, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && stale(it->path().filename().string())) found.push_back(it->path());
  for (const auto& p : found) fs::remove(p, ec);
}

std::string FileStore::DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/castle";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/castle";
  return "castle-data";
}

std::string FileStore::PathOf(const std::string& fileName) const {
  return (fs::path(dataDir_) / fileName).string();
}

std::optional<std::string> FileStore::ReadText(const std::string& path) const {
  // errno tells the caller why when this gives nothing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      errno = err;
      return std::nullopt;
    }
    text.append(buffer, std::size_t(n));
  }
  ::close(fd);
  return text;
}

bool FileStore::Exists(const std::string& path) const {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec)) && !ec;
}

bool FileStore::IsFile(const std::string& path) const {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::string FileStore::TempPathOf(const std::string& path) const {
  return path + "." + std::to_string(::getpid()) + ".tmp";
}

namespace {
bool WriteAllAndSync(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
    p += n;
    left -= std::size_t(n);
  }
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  const bool closed = ::close(fd) == 0;
  if (!synced) errno = error;
  return synced && closed;
}

void SyncDir(const std::string& path) {
  auto dir = fs::path(path).parent_path();
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}
}  // namespace

namespace {

/// Moves a whole temporary over path, the old file first linked aside as
/// its backup (unless kept); false with the reason in error.
bool Install(const std::string& path, const std::string& tmp, bool makeBackup, std::string& error,
             const std::function<void(SaveStage, const std::string&)>& fault) {
  std::error_code ec;
  // Only a file becomes the backup (a folder in its place is the loader's to
  // move aside), and the old backup is replaced only by a whole new one.
  if (makeBackup && fs::is_regular_file(path, ec)) {
    const std::string bak = path + ".bak";
    const std::string bakTmp = bak + "." + std::to_string(::getpid()) + ".tmp";
    ::unlink(bakTmp.c_str());
    bool made = ::link(path.c_str(), bakTmp.c_str()) == 0;
    if (!made) made = fs::copy_file(path, bakTmp, fs::copy_options::overwrite_existing, ec) && !ec;
    if (made && ::rename(bakTmp.c_str(), bak.c_str()) != 0) ::unlink(bakTmp.c_str());
  }
  if (fault) fault(SaveStage::BackupMade, path);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "can't replace " + path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  SyncDir(path);
  return true;
}

}  // namespace

// Checked as late as can be, just before anything is replaced: a copy that
// got in while the temporaries were written has cleared them away too.
bool FileStore::LockStillOurs() {
  if (lockFd_ >= 0 && !NamesTheLockedFile(PathOf(kLockFileName), lockFd_)) {
    ::close(lockFd_);
    lockFd_ = kLockLost;
    log_.Error("The lock file " + PathOf(kLockFileName) +
               " was removed or replaced while the game ran, so another copy could be using the data folder; nothing more is saved");
  }
  if (lockFd_ != kLockLost) return true;
  lastWriteError_ = "the data folder's lock file " + std::string(kLockFileName) + " is no longer this copy's";
  return false;
}

bool FileStore::WriteAtomic(const std::string& path, const std::string& bytes) {
  if (savePointDepth_ > 0) {
    auto it = std::find_if(held_.begin(), held_.end(), [&](const auto& f) { return f.first == path; });
    if (it != held_.end()) it->second = bytes;
    else held_.emplace_back(path, bytes);
    return true;
  }
  return WriteNow(path, bytes);
}


bool FileStore::WriteEach(const std::vector<std::pair<std::string, std::string>>& files) {
  bool all = true;
  for (const auto& [path, bytes] : files)
    if (!WriteNow(path, bytes)) {
      ReportUnsaved(path, "Can't save " + fs::path(path).filename().string() + " (" + lastWriteError_ + ")");
      all = false;
    }
  return all;
}

bool FileStore::CloseSavePoint() {
  if (savePointDepth_ == 0 || --savePointDepth_ > 0) return true;
  auto files = std::move(held_);
  held_.clear();
  if (files.size() < 2) return WriteEach(files);
  // Every temporary whole first, then the journal, then the renames: a stop
  // before the journal leaves every old file, one after it is finished at
  // the next start. A file that can't be written saves none of them.
  const std::string journal = PathOf(kJournalFileName);
  const std::string journalTmp = TempPathOf(journal);
  auto dropAll = [&](std::size_t staged) {
    for (std::size_t i = 0; i < staged; ++i) ::unlink(TempPathOf(files[i].first).c_str());
    ::unlink(journalTmp.c_str());
    for (const auto& [path, bytes] : files)
      ReportUnsaved(path, "Can't save " + fs::path(path).filename().string() + " (" + lastWriteError_ + ")");
    return false;
  };
  std::error_code ec;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& [path, bytes] = files[i];
    auto parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    const std::string tmp = TempPathOf(path);
    if (!WriteAllAndSync(tmp, bytes)) {
      lastWriteError_ = "can't write " + tmp + ": " + std::strerror(errno);
      return dropAll(i + 1);
    }
    if (fault_) fault_(SaveStage::TempWritten, path);
  }
  if (!LockStillOurs()) return dropAll(files.size());
  if (!WriteAllAndSync(journalTmp, SaveJournalText(files))) {
    lastWriteError_ = "can't write " + journalTmp + ": " + std::strerror(errno);
    return dropAll(files.size());
  }
  if (::rename(journalTmp.c_str(), journal.c_str()) != 0) {
    lastWriteError_ = "can't replace " + journal + ": " + std::strerror(errno);
    return dropAll(files.size());
  }
  SyncDir(journal);
  if (fault_) fault_(SaveStage::Journaled, journal);
  bool all = true;
  for (const auto& [path, bytes] : files) {
    if (lockFd_ == kLockLost) {  // the folder is another copy's now: write nothing more of it
      ::unlink(TempPathOf(path).c_str());
      ReportUnsaved(path, "");
      all = false;
      continue;
    }
    if (!Install(path, TempPathOf(path), !keepBackup_.count(path), lastWriteError_, fault_)) {
      LockStillOurs();  // as in WriteNow: a lost lock explains the failed rename
      ReportUnsaved(path, "Can't save " + fs::path(path).filename().string() + " (" + lastWriteError_ + ")");
      all = false;
      continue;
    }
    keepBackup_.erase(path);
    if (fault_) fault_(SaveStage::Renamed, path);
    unsaved_.erase(path);
  }
  // Gone even after a failed rename: a journal left behind would later
  // write these values over newer saves.
  ::unlink(journal.c_str());
  SyncDir(journal);
  if (all && unsaved_.empty()) {
    lastUnsavedLine_.reset();
    untold_ = 0;
  }
  return all;
}

void FileStore::FinishInterruptedSave() {
  if (dataDir_.empty()) return;
  const std::string journal = PathOf(kJournalFileName);
  if (!Exists(journal)) return;
  const auto text = IsFile(journal) ? ReadText(journal) : std::nullopt;
  const auto files = text ? ParseSaveJournal(*text) : std::nullopt;
  if (!files) {
    const std::string kept = KeepAside(journal);
    log_.Error(std::string(kJournalFileName) + " in " + dataDir_ + " is damaged; kept as " +
               (kept.empty() ? std::string("(could not move it)") : kept) + ", the files as they are");
    return;
  }
  std::vector<std::pair<std::string, std::string>> paths;
  std::string names;
  for (const auto& [name, bytes] : *files) {
    paths.emplace_back(PathOf(name), bytes);
    names += (names.empty() ? "" : ", ") + name;
  }
  log_.Warning("Finishing a save that a stop interrupted: " + names);
  if (WriteEach(paths)) {
    ::unlink(journal.c_str());
    SyncDir(journal);
  }
}

SavePoint::~SavePoint() noexcept(false) {
  if (std::uncaught_exceptions() > unwinding_) {
    // Leaving by an exception: what was done is still written, and no
    // second exception may leave here.
    try {
      prefs_.SaveChanges();
    } catch (...) {
    }
    try {
      files_.CloseSavePoint();
    } catch (...) {
    }
    return;
  }
  try {
    prefs_.SaveChanges();
  } catch (...) {
    files_.CloseSavePoint();
    throw;
  }
  files_.CloseSavePoint();
}

bool FileStore::WriteNow(const std::string& path, const std::string& bytes) {
  if (lockFd_ == kLockLost) return LockStillOurs();
  std::error_code ec;
  auto parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  const std::string tmp = TempPathOf(path);
  if (!WriteAllAndSync(tmp, bytes)) {
    lastWriteError_ = "can't write " + tmp + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  if (fault_) fault_(SaveStage::TempWritten, path);
  if (!LockStillOurs()) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (!Install(path, tmp, !keepBackup_.count(path), lastWriteError_, fault_)) {
    // A copy that got in after the check above clears our temporaries, so
    // the rename fails: the lost lock is the cause to tell, once.
    LockStillOurs();
    return false;
  }
  keepBackup_.erase(path);
  if (fault_) fault_(SaveStage::Renamed, path);
  unsaved_.erase(path);
  // Once every file is saved again, the next failure is told at once.
  if (unsaved_.empty()) {
    lastUnsavedLine_.reset();
    untold_ = 0;
  }
  return true;
}

void FileStore::ReportUnsaved(const std::string& path, const std::string& line) {
  unsaved_.insert(path);
  if (lockFd_ == kLockLost) return;  // told once, when it was lost; no save will succeed again
  const std::optional<double> now = seconds_ ? std::optional<double>(seconds_()) : std::nullopt;
  const bool due = !lastUnsavedLine_ || (now && *lastUnsavedLine_ + kUnsavedLinePeriod <= *now);
  if (!due) {
    ++untold_;
    return;
  }
  if (!lastUnsavedLine_) log_.Error(line + "; the game plays on and saves again at the next save point");
  else log_.Error(line + " (" + std::to_string(untold_) + " more failed saves since the last line)");
  lastUnsavedLine_ = now.value_or(0);
  untold_ = 0;
}

bool FileStore::Append(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out << text;
  return bool(out.flush());
}

bool FileStore::Remove(const std::string& path) {
  std::error_code ec;
  return fs::remove(path, ec);
}

std::string FileStore::AsideName(const std::string& path) const {
  std::string target;
  for (int n = 1;; ++n) {
    target = path + ".damaged-" + std::to_string(n);
    if (!Exists(target)) return target;
  }
}

std::string MoveAsideTo(const std::string& path, const std::string& target) {
  std::error_code ec;
  fs::rename(path, target, ec);
  if (!ec) return target;
  return CopyAsideTo(path, target);
}

std::string CopyAsideTo(const std::string& path, const std::string& target) {
  std::error_code ec;
  fs::copy_file(path, target, ec);
  return ec ? std::string() : target;
}

std::string FileStore::KeepAside(const std::string& path) { return MoveAsideTo(path, AsideName(path)); }

std::string FileStore::CopyAside(const std::string& path) { return CopyAsideTo(path, AsideName(path)); }

std::optional<std::string> FileStore::LoadWithRecovery(const std::string& path, const std::function<bool(const std::string&)>& parses,
                                                       const std::string& what, std::string* from) {
  // The text when it parses; otherwise why not ("" when there is nothing).
  auto attempt = [&](const std::string& p, std::string& why) -> std::optional<std::string> {
    why.clear();
    if (!Exists(p)) return std::nullopt;
    if (!IsFile(p)) {
      why = "is not a file";
      return std::nullopt;
    }
    auto text = ReadText(p);
    if (!text) {
      why = std::string("can't be read (") + std::strerror(errno) + ")";
      return std::nullopt;
    }
    if (!parses(*text)) {
      why = "is damaged";
      return std::nullopt;
    }
    return text;
  };
  auto aside = [this](const std::string& p) {
    const std::string kept = KeepAside(p);
    return kept.empty() ? std::string("(could not move it)") : kept;
  };
  const std::string bak = BackupPathOf(path);
  std::string why;
  if (auto text = attempt(path, why)) {
    if (from) *from = path;
    return text;
  }
  const bool missing = why.empty();
  if (!missing)
    log_.Error(what + " file " + path + " " + why + "; kept as " + aside(path) +
               (Exists(bak) ? ", starting from the backup" : ", starting fresh"));
  if (auto text = attempt(bak, why)) {
    if (missing) log_.Warning(what + " file " + path + " is missing; restored from the backup " + bak);
    if (from) *from = bak;
    return text;
  }
  if (!why.empty()) log_.Error(what + " backup " + bak + " " + why + " too; kept as " + aside(bak) + ", starting fresh");
  return std::nullopt;
}

// ---------------------------------------------------------------------------

Preferences::Preferences(FileStore& files, Log& log, std::string gameSaveFile)
    : files_(files), log_(log), gameSaveFile_(std::move(gameSaveFile)) {
  Load();
}

Preferences::~Preferences() {
  if (dirty_) Save();
}

void Preferences::Load() {
  values_.clear();
  dirty_ = changed_ = false;
  using nlohmann::json;
  json parsed;
  const bool gameStarted = !gameSaveFile_.empty() && files_.IsFile(files_.PathOf(gameSaveFile_));
  auto parses = [&](const std::string& text) {
    parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return false;
    std::size_t values = 0;
    for (const char* k : {"int", "float", "string"}) {
      if (parsed.contains(k) && !parsed[k].is_object()) return false;
      if (parsed.contains(k)) values += parsed[k].size();
    }
    // Emptied beside a begun game: read as defaults it would restart the
    // tutorial, whose start resets the purse.
    return values > 0 || !gameStarted;
  };
  std::string from;
  if (!files_.LoadWithRecovery(files_.PathOf(kFileName), parses, "Preferences", &from)) return;
  // A value the game could not have written (edited, or a number past its
  // type) is not used: its key reads as the default.
  std::vector<std::string> refused;
  auto refuse = [&](const std::string& section, const std::string& key, const json& v) {
    refused.push_back(section + " \"" + key + "\" = " + v.dump(-1, ' ', false, json::error_handler_t::replace).substr(0, 40));
  };
  if (parsed.contains("int"))
    for (auto& [k, v] : parsed["int"].items()) {
      bool fits = false;
      if (v.is_number_unsigned()) fits = v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max());
      else if (v.is_number_integer())
        fits = v.get<std::int64_t>() >= std::numeric_limits<int>::min() && v.get<std::int64_t>() <= std::numeric_limits<int>::max();
      if (fits) values_[k] = static_cast<int>(v.get<std::int64_t>());
      else refuse("int", k, v);
    }
  if (parsed.contains("float"))
    for (auto& [k, v] : parsed["float"].items()) {
      const bool fits = v.is_number() && std::isfinite(v.get<double>()) &&
                        std::fabs(v.get<double>()) <= double(std::numeric_limits<float>::max());
      if (fits) values_[k] = static_cast<float>(v.get<double>());
      else refuse("float", k, v);
    }
  if (parsed.contains("string"))
    for (auto& [k, v] : parsed["string"].items()) {
      if (v.is_string()) values_[k] = v.get<std::string>();
      else refuse("string", k, v);
    }
  if (refused.empty()) return;
  std::string list;
  constexpr std::size_t kNamed = 3;
  for (std::size_t i = 0; i < refused.size() && i < kNamed; ++i) list += (i ? ", " : "") + refused[i];
  if (refused.size() > kNamed) list += " and " + std::to_string(refused.size() - kNamed) + " more";
  const std::string kept = files_.CopyAside(from);
  log_.Warning("Preferences file " + from + " has values out of range or of the wrong type (" + list +
               "); their defaults are used, the file as read is kept as " + (kept.empty() ? std::string("(could not copy it)") : kept));
}

int Preferences::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return fallback;
}

float Preferences::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return fallback;
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return fallback;
}

void Preferences::SetInt(const std::string& key, int value) { values_[key] = value; dirty_ = changed_ = true; }
void Preferences::SetFloat(const std::string& key, float value) { values_[key] = value; dirty_ = changed_ = true; }
void Preferences::SetString(const std::string& key, const std::string& value) { values_[key] = value; dirty_ = changed_ = true; }

int Preferences::Increment(const std::string& key) {
  const int now = GetInt(key, 0);
  const int next = now == std::numeric_limits<int>::max() ? now : now + 1;
  SetInt(key, next);
  return next;
}

void Preferences::DeleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = changed_ = true;
}

void Preferences::DeleteAll() {
  values_.clear();
  dirty_ = changed_ = true;
}

std::string Preferences::Serialize() const {
  nlohmann::json j = {{"int", nlohmann::json::object()}, {"float", nlohmann::json::object()}, {"string", nlohmann::json::object()}};
  for (auto& [k, v] : values_) {
    if (auto* i = std::get_if<int>(&v)) j["int"][k] = *i;
    else if (auto* f = std::get_if<float>(&v)) j["float"][k] = *f;
    else j["string"][k] = std::get<std::string>(v);
  }
  return j.dump();
}

bool Preferences::Save() {
  changed_ = false;
  if (!dirty_) return true;
  if (files_.DataDir().empty()) return false;
  const std::string path = files_.PathOf(kFileName);
  if (!files_.WriteAtomic(path, Serialize())) {
    files_.ReportUnsaved(path, std::string("Can't save ") + kFileName + " (" + files_.LastWriteError() + ")");
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace engine
