#pragma once
// Files in the persistent data folder, and the preference store.
//
// Every save goes to a temporary file in the same folder, is flushed to disk
// and renamed over the old file; the old file is first linked aside as
// "<name>.bak", so at every moment either the old or the new file is whole.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Log;
class Stopwatch;

/// Where a save stands when the fault hook is asked; tests throw from it to
/// simulate a crash at that point. Journaled: a save point's list of the
/// files it writes is whole on disk (see SavePoint).
enum class SaveStage { TempWritten, BackupMade, Renamed, Journaled };

/// Another running copy holds the data folder's lock; the text says which folder.
class DataFolderInUse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Moves the file at path to target (copies it when it cannot be moved, so
/// that no save replaces the only copy); target, or "" when neither worked.
std::string MoveAsideTo(const std::string& path, const std::string& target);
/// Copies the file at path to target; target, or "" when that failed.
std::string CopyAsideTo(const std::string& path, const std::string& target);

class FileStore {
 public:
  /// The lock file in the data folder while a copy of the game uses it.
  static constexpr const char* kLockFileName = "castle.lock";

  FileStore(std::string dataDir, Log& log);
  ~FileStore();
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  const std::string& DataDir() const { return dataDir_; }
  /// A path inside the data folder.
  std::string PathOf(const std::string& fileName) const;

  /// Takes the data folder's advisory lock for as long as this store lives,
  /// then removes the temporaries that killed copies left. Throws
  /// DataFolderInUse when another copy holds it; a folder where no lock file
  /// can be made (read-only) is used unlocked, with a warning. Every save
  /// checks that the lock file's name still gives the file locked; once it
  /// does not (removed or replaced: a second copy may be writing the folder),
  /// this store is no longer Locked and refuses every later write, with one
  /// error line.
  void LockDataDir();
  bool Locked() const { return lockFd_ >= 0; }

  std::optional<std::string> ReadText(const std::string& path) const;
  /// Anything at the path, a folder too.
  bool Exists(const std::string& path) const;
  /// A regular file (or a link to one) at the path.
  bool IsFile(const std::string& path) const;
  /// Whole-file atomic write; false on failure, with the reason in
  /// LastWriteError(). The caller reports it through ReportUnsaved. Inside a
  /// save point the bytes are held (true) and written when it closes.
  bool WriteAtomic(const std::string& path, const std::string& bytes);

  /// The file that lists a save point's files while they are written.
  static constexpr const char* kJournalFileName = "saves.journal";
  /// Saves made between Open and the outermost Close reach the disk as one:
  /// the held files are first written whole into the journal, then each over
  /// its own file, then the journal goes. A stop before the journal is whole
  /// leaves every old file; a stop after it is finished at the next start.
  void OpenSavePoint() { ++savePointDepth_; }
  /// False when a file could not be written (each reported as unsaved).
  bool CloseSavePoint();
  bool InSavePoint() const { return savePointDepth_ > 0; }
  /// Writes what a journal left by a stopped copy holds, then removes it;
  /// the game calls it before any file of the folder is read.
  void FinishInterruptedSave();
  const std::string& LastWriteError() const { return lastWriteError_; }

  /// A save that did not reach the disk. A failing disk fails every save, so
  /// the first failure is an error line and later ones at most one line a
  /// minute (of the clock's time), telling how many failed meanwhile. The
  /// file counts as unsaved until a write of it succeeds.
  void ReportUnsaved(const std::string& path, const std::string& line);
  /// Paths whose latest write failed.
  const std::set<std::string>& Unsaved() const { return unsaved_; }
  /// Seconds for the pace of the failure lines; without it, only the first is told.
  void SetClock(std::function<double()> seconds) { seconds_ = std::move(seconds); }
  static constexpr double kUnsavedLinePeriod = 60;
  /// The temporary a save of path writes first; unique to this process, so
  /// that two copies never write through the same name.
  std::string TempPathOf(const std::string& path) const;
  /// Appends text to a file, creating it when missing.
  bool Append(const std::string& path, const std::string& text);
  bool Remove(const std::string& path);
  /// Moves a damaged file (or whatever stands at its name) aside as
  /// "<path>.damaged-<n>"; returns the new path, or "" when it can't be moved.
  std::string KeepAside(const std::string& path);
  /// Copies a file aside under the same names and leaves it in place.
  std::string CopyAside(const std::string& path);
  std::string BackupPathOf(const std::string& path) const { return path + ".bak"; }
  /// The file at path holds damage the game refused: its next save leaves
  /// the backup as it is rather than making this file the backup.
  void KeepBackupAtNextSave(const std::string& path) { keepBackup_.insert(path); }

  /// Loads a file through a parser; when the file is damaged (missing files
  /// are not; unreadable ones and folders in its place are) it is kept aside
  /// with an error line and the backup is tried, which is kept aside too
  /// when damaged. A missing file with a good backup is a warning line.
  /// Returns the text that parsed (from names its file), or nothing.
  std::optional<std::string> LoadWithRecovery(const std::string& path, const std::function<bool(const std::string&)>& parses,
                                              const std::string& what, std::string* from = nullptr);

  void SetFaultHook(std::function<void(SaveStage, const std::string&)> hook) { fault_ = std::move(hook); }

  static std::string DefaultDataDir();

 private:
  std::string AsideName(const std::string& path) const;
  void RemoveStaleTemporaries();
  bool WriteNow(const std::string& path, const std::string& bytes);
  /// False (the reason in lastWriteError_) once the lock file no longer names the file this copy locked.
  bool LockStillOurs();
  /// Writes each held file over its own, reporting the ones that failed.
  bool WriteEach(const std::vector<std::pair<std::string, std::string>>& files);

  std::string dataDir_;
  Log& log_;
  std::function<void(SaveStage, const std::string&)> fault_;
  std::string lastWriteError_;
  std::set<std::string> unsaved_;
  std::set<std::string> keepBackup_;
  std::function<double()> seconds_;
  std::optional<double> lastUnsavedLine_;  ///< When the last failure line was written.
  int untold_ = 0;                         ///< Failures since that line.
  int lockFd_ = -1;
  int savePointDepth_ = 0;
  std::vector<std::pair<std::string, std::string>> held_;  ///< Path and bytes, in the order first saved.
};

/// Key-value preferences: int, float and string values in "prefs.json".
/// Changes are written at the end of the frame in which they happen, or on Save.
class Preferences {
 public:
  static constexpr const char* kFileName = "prefs.json";

  /// With gameSaveFile (a file name in the data folder) present, a stored
  /// file with no values is damage.
  Preferences(FileStore& files, Log& log, std::string gameSaveFile = {});
  ~Preferences();

  int GetInt(const std::string& key, int fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0) const;
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  /// Counts one more under the key (missing reads as 0); a count at the
  /// largest int stays there rather than wrapping.
  int Increment(const std::string& key);
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  void DeleteKey(const std::string& key);
  void DeleteAll();
  std::size_t Count() const { return values_.size(); }

  /// Writes pending changes now; false if the write failed.
  bool Save();
  bool Dirty() const { return dirty_; }
  /// The end of a frame's save: only when something changed since the last
  /// try, so a failing disk is tried again at the next change, not every frame.
  void SaveChanges() {
    if (changed_) Save();
  }
  /// Reads the file again, dropping unsaved changes.
  void Load();
  std::string Serialize() const;

 private:
  using Value = std::variant<int, float, std::string>;
  FileStore& files_;
  Log& log_;
  std::string gameSaveFile_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;    ///< The file lags the values.
  bool changed_ = false;  ///< A change since the last write was tried.
};

/// Holds the saves of one change that spans files (a payment and what it
/// buys: the bank in one file, the upgrade or the unit in another) and
/// commits them with the preferences' changes as one, when it ends.
class SavePoint {
 public:
  SavePoint(FileStore& files, Preferences& prefs) : files_(files), prefs_(prefs) { files_.OpenSavePoint(); }
  ~SavePoint() noexcept(false);
  SavePoint(const SavePoint&) = delete;
  SavePoint& operator=(const SavePoint&) = delete;

 private:
  FileStore& files_;
  Preferences& prefs_;
  int unwinding_ = std::uncaught_exceptions();
};

}  // namespace engine
