#pragma once
// File access of the save files. The game uses EncryptedFileService: it
// writes plain JSON text and reads plain or encrypted content (see
// save_crypto.h). QuelletFileService is the same without any encryption.
//
// Writes are whole-file and atomic: a temporary file in the same folder is
// flushed and renamed over the old file, which is first kept as
// "<path>.bak"; a crash at any moment leaves the old or the new file whole.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/files/save_crypto.h"

namespace engine {
class FileStore;
class World;
}  // namespace engine

namespace core {

/// A file that cannot be read, decrypted or written; the text names it.
class FileServiceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IFileService {
 public:
  virtual ~IFileService() = default;
  /// The whole text of the file; throws FileServiceError.
  virtual std::string FileToString(const std::string& path) = 0;
  /// Writes the text as the whole file; throws FileServiceError.
  virtual void StringToFile(const std::string& data, const std::string& path) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  /// Writes the bytes as the whole file; throws FileServiceError.
  virtual void WriteFile(const Bytes& data, const std::string& path) = 0;
  /// The file's bytes, or nothing when there is no file; throws FileServiceError.
  virtual std::optional<Bytes> ReadFile(const std::string& path) = 0;
  /// The file on disk that FileToString(path) reads, or "" when none exists.
  virtual std::string StoredPathOf(const std::string& path);
};

class EncryptedFileService final : public IFileService {
 public:
  /// Without a key, encrypted content is refused with a FileServiceError.
  EncryptedFileService(engine::FileStore& files, std::optional<SaveKey> key);
  /// With the key of the world's settings (save_crypto.h).
  static std::unique_ptr<EncryptedFileService> ForWorld(engine::World& world);

  /// Plain text as it is; text ending in the marker is decrypted. When only
  /// the ".enc" companion exists, that is decrypted instead.
  std::string FileToString(const std::string& path) override;
  void StringToFile(const std::string& data, const std::string& path) override;
  /// A file at the path, or its ".enc" companion.
  bool FileExists(const std::string& path) override;
  void WriteFile(const Bytes& data, const std::string& path) override;
  /// The plain file's bytes as they are, else the companion's bytes decrypted.
  std::optional<Bytes> ReadFile(const std::string& path) override;
  std::string StoredPathOf(const std::string& path) override;

  bool HasKey() const { return key_.has_value(); }

 private:
  const SaveKey* Key() const { return key_ ? &*key_ : nullptr; }

  engine::FileStore& files_;
  std::optional<SaveKey> key_;
};

/// Plain files only; the game does not construct it.
class QuelletFileService final : public IFileService {
 public:
  explicit QuelletFileService(engine::FileStore& files) : files_(files) {}
  std::string FileToString(const std::string& path) override;
  void StringToFile(const std::string& data, const std::string& path) override;
  bool FileExists(const std::string& path) override;
  void WriteFile(const Bytes& data, const std::string& path) override;
  std::optional<Bytes> ReadFile(const std::string& path) override;

 private:
  engine::FileStore& files_;
};

/// Whole-file byte operations.
struct FileUtils {
  /// Atomic like every save write (temporary file, flush, rename); throws FileServiceError.
  static void WriteAllBytes(engine::FileStore& files, const std::string& path, const Bytes& data);
  /// All bytes of the file, or nothing when it cannot be opened.
  static std::optional<Bytes> ReadAllBytes(const std::string& path);
};

/// Text as the reader takes it: a leading UTF-8 byte-order mark is dropped.
std::string WithoutByteOrderMark(std::string text);

/// A save file's whole text as the reader takes it: plain as it is, or
/// decrypted when it ends in the marker. key may be null; where names the
/// file in errors. Throws FileServiceError.
std::string DecodeSaveText(std::string text, const SaveKey* key, const std::string& where);
/// A companion's raw bytes, decrypted. Throws FileServiceError.
std::string DecodeSaveCompanion(const Bytes& bytes, const SaveKey* key, const std::string& where);

}  // namespace core
