#pragma once
// The common owner of one save file: keeps the whole record tree in memory,
// loads it (or creates it) once, lets the owner check and complete it, and
// writes it back whole on request.
//
//   class PlayerStateController : public engine::WorldSystem,
//                                 public core::AbstractSerializableController<MutablePlayerState> {
//     PlayerStateController(engine::World& w)
//         : AbstractSerializableController(w, EncryptedFileService::ForWorld(w), "State") {
//       LoadData();           // before anything can handle a message
//       ...registrations...
//     }
//   };
//
// The file is "{persistent data folder}/{name}.json". A file that exists but
// cannot be read (not JSON, none of the record's keys, wrong types, undecryptable, unreadable, a folder
// in its place) is moved aside as "<file>.damaged-<timestamp>" with one
// error line naming it; the controller then starts from the backup the
// previous save left ("<file>.bak"), or fresh when there is none. A missing
// file with a backup is restored from it with a warning. A damaged backup
// is moved aside too. Entries the owner refuses after a load (RefuseLoaded)
// leave a copy of the file as read. The game always starts and never
// overwrites what it could not read.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_service.h"
#include "core/state/record.h"

namespace engine {
class World;
}

namespace core {

namespace detail {

/// The parts of loading and saving that do not depend on the record type.
class SaveFileOwner {
 public:
  const std::string& Filename() const { return filename_; }
  /// "{persistent data folder}/{Filename}.json".
  const std::string& FilePath() const { return filePath_; }
  IFileService& FileService() { return *fileService_; }

 protected:
  enum class LoadOutcome { Loaded, Restored, Fresh };

  SaveFileOwner(engine::World& world, std::unique_ptr<IFileService> fileService, std::string filename);
  ~SaveFileOwner() = default;

  /// Reads the file, or else its backup, through read (which throws when the
  /// content does not fit); damaged files are moved aside with an error line.
  LoadOutcome ReadWithRecovery(const std::function<void(const SaveJson&)>& read);
  /// Writes text as the file; false with an error line when the write failed.
  bool WriteText(const std::string& text);
  /// The owner refused these entries of what was loaded (each reason names
  /// its JSON path): an error line for each (a few, then one for the rest),
  /// and the file as read is copied aside, since the next save writes it
  /// without them.
  void RefuseLoaded(const std::vector<std::string>& reasons);

  engine::World& world_;

 private:
  SaveJson ReadRoot(const std::string& path);
  /// Reads path through read: true when it fits; otherwise why is the reason
  /// ("" when there is nothing at the path) and source the file to keep aside.
  bool TryRead(const std::string& path, const std::function<void(const SaveJson&)>& read, std::string& why,
               std::string& source);
  std::string AsideName(const std::string& path);
  /// Moves a file aside as "<file>.damaged-<timestamp>"; the new path, or "".
  std::string KeepAside(const std::string& path);
  /// Copies it there and leaves it in place; the new path, or "".
  std::string CopyAside(const std::string& path);

  std::string loadedFrom_;  ///< The file the last load read, "" for a fresh start.

  std::unique_ptr<IFileService> fileService_;
  std::string filename_;
  std::string filePath_;
};

}  // namespace detail

template <class T>
class AbstractSerializableController : public detail::SaveFileOwner {
 public:
  virtual ~AbstractSerializableController() = default;

  /// Writes the whole tree as compact JSON, then OnDataSaved. A failed write
  /// is reported (FileStore::ReportUnsaved: one line, not one a save) and
  /// false: the memory keeps the values and the next save writes them.
  bool SaveData() {
    if (!WriteText(SaveJsonText(data_->ToJson()))) return false;
    OnDataSaved();
    return true;
  }

 protected:
  AbstractSerializableController(engine::World& world, std::unique_ptr<IFileService> fileService, std::string filename)
      : SaveFileOwner(world, std::move(fileService), std::move(filename)) {}

  /// Fills a freshly created tree before its first save.
  virtual void SetInitialValues() = 0;
  /// Checks and completes the values after every load; may save by itself.
  virtual void ValidateValues() {}
  virtual void OnDataSaved() {}

  /// Loads the file or creates the tree; the owner's constructor calls it
  /// before anything else. A fresh tree is validated and saved at once; a
  /// tree restored from the backup is validated and saved as the file again.
  void LoadData() {
    const LoadOutcome outcome = ReadWithRecovery([this](const SaveJson& root) {
      // Every save holds the record's keys: one with none of them (an empty
      // object, another program's JSON) is damage, not a new game.
      const SaveJson keys = T().ToJson();
      bool known = keys.empty();
      for (auto it = keys.begin(); it != keys.end() && !known; ++it) known = root.contains(it.key());
      if (!known) throw SaveFormatError("it holds none of its keys");
      auto data = std::make_unique<T>();
      data->ReadJson(root);
      data_ = std::move(data);
    });
    if (outcome == LoadOutcome::Fresh) {
      data_ = std::make_unique<T>();
      SetInitialValues();
      ValidateValues();
      SaveData();
      return;
    }
    ValidateValues();
    if (outcome == LoadOutcome::Restored) SaveData();
  }

  std::unique_ptr<T> data_;
};

}  // namespace core
