#include "engine/storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace engine {
namespace fs = std::filesystem;

FileStore::FileStore(std::string dataDir, Log& log) : dataDir_(std::move(dataDir)), log_(log) {
  std::error_code ec;
  if (!dataDir_.empty()) fs::create_directories(dataDir_, ec);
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
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool FileStore::Exists(const std::string& path) const {
  std::error_code ec;
  return fs::exists(path, ec);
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

bool FileStore::WriteAtomic(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  auto parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  const std::string tmp = path + ".tmp";
  if (!WriteAllAndSync(tmp, bytes)) {
    lastWriteError_ = "can't write " + tmp + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  if (fault_) fault_(SaveStage::TempWritten, path);
  if (Exists(path)) {
    // A hard link keeps the old file in place while the backup is made.
    const std::string bak = BackupPathOf(path);
    ::unlink(bak.c_str());
    if (::link(path.c_str(), bak.c_str()) != 0) {
      fs::copy_file(path, bak, fs::copy_options::overwrite_existing, ec);
    }
  }
  if (fault_) fault_(SaveStage::BackupMade, path);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    lastWriteError_ = "can't replace " + path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  SyncDir(path);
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

std::string FileStore::KeepAside(const std::string& path) {
  std::string target;
  for (int n = 1;; ++n) {
    target = path + ".damaged-" + std::to_string(n);
    if (!Exists(target)) break;
  }
  std::error_code ec;
  fs::rename(path, target, ec);
  return ec ? std::string() : target;
}

std::optional<std::string> FileStore::LoadWithRecovery(const std::string& path, const std::function<bool(const std::string&)>& parses,
                                                       const std::string& what) {
  if (auto text = ReadText(path)) {
    if (parses(*text)) return text;
    std::string aside = KeepAside(path);
    log_.Error(what + " file " + path + " is damaged; kept as " + (aside.empty() ? std::string("(could not move)") : aside) +
               ", starting from the backup");
  }
  const std::string bak = BackupPathOf(path);
  if (auto text = ReadText(bak)) {
    if (parses(*text)) {
      if (!Exists(path)) log_.Warning(what + " restored from the backup " + bak);
      return text;
    }
    log_.Error(what + " backup " + bak + " is damaged too; starting fresh");
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------

Preferences::Preferences(FileStore& files, Log& log) : files_(files), log_(log) { Load(); }

Preferences::~Preferences() {
  if (dirty_) Save();
}

void Preferences::Load() {
  values_.clear();
  dirty_ = changed_ = false;
  using nlohmann::json;
  json parsed;
  auto parses = [&](const std::string& text) {
    parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return false;
    for (const char* k : {"int", "float", "string"})
      if (parsed.contains(k) && !parsed[k].is_object()) return false;
    return true;
  };
  if (!files_.LoadWithRecovery(files_.PathOf(kFileName), parses, "Preferences")) return;
  if (parsed.contains("int"))
    for (auto& [k, v] : parsed["int"].items())
      if (v.is_number_integer()) values_[k] = v.get<int>();
  if (parsed.contains("float"))
    for (auto& [k, v] : parsed["float"].items())
      if (v.is_number()) values_[k] = v.get<float>();
  if (parsed.contains("string"))
    for (auto& [k, v] : parsed["string"].items())
      if (v.is_string()) values_[k] = v.get<std::string>();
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
