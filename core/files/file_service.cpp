/*
 * Reads and writes whole save files, turning encrypted content into plain text on the way in.
 * EncryptedFileService looks for the plain path first and its companion second, and sends what it
 * finds through DecodeSaveText or DecodeSaveCompanion, which share Decrypt. Both services write
 * through WriteWhole and the engine's FileStore, always as given, without encrypting. Crypto
 * errors are rethrown as FileServiceError, so callers have one type to catch.
 */
#include "core/files/file_service.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/storage.h"
#include "engine/world.h"

namespace core {

namespace {

bool IsFile(const std::string& path) {
  // The error_code overload reports a missing or unreachable path as false instead of throwing; a
  // directory is false too.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string CompanionOf(const std::string& path) { return path + std::string(kEncryptedSuffix); }

std::string ReadWholeText(const std::string& path) {
  std::optional<Bytes> bytes = FileUtils::ReadAllBytes(path);
  if (!bytes) throw FileServiceError("can't read " + path);
  return std::string(bytes->begin(), bytes->end());
}

void WriteWhole(engine::FileStore& files, const std::string& path, const std::string& data) {
  if (!files.WriteAtomic(path, data)) throw FileServiceError(files.LastWriteError());
}

}  // namespace

std::string WithoutByteOrderMark(std::string text) {
  // The casts matter where char is signed: there the byte 0xEF would compare as -17 and never
  // match.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF)
    text.erase(0, 3);
  return text;
}

namespace {

std::string Decrypt(const Bytes& buffer, const SaveKey* key, const std::string& where) {
  if (!key)
    throw FileServiceError(where + " is encrypted and no save key is set (" + kSaveKeyVariable + " or " + kSaveKeyFileName +
                           " in the data folder)");
  try {
    // The decrypted text can carry a byte-order mark of its own, apart from one at the start of
    // the file.
    return WithoutByteOrderMark(DecryptSaveBuffer(buffer, *key));
  } catch (const SaveCryptoError& e) {
    throw FileServiceError(where + ": " + e.what());
  }
}

}  // namespace

std::string DecodeSaveText(std::string text, const SaveKey* key, const std::string& where) {
  // The mark has to go before the Base64 is decoded, as it is not part of that alphabet.
  text = WithoutByteOrderMark(std::move(text));
  // Only a tag at the very end counts; other text is returned as plain and needs no key.
  if (text.size() < kEncryptedTag.size() || !text.ends_with(kEncryptedTag)) return text;
  Bytes buffer;
  try {
    // Cuts the 19-character tag off: a text of 63 characters leaves 44 of Base64, which hold 32
    // bytes, an initialisation vector and one cipher block.
    buffer = DecodeBase64(std::string_view(text).substr(0, text.size() - kEncryptedTag.size()));
  } catch (const SaveCryptoError& e) {
    throw FileServiceError(where + ": " + e.what());
  }
  return Decrypt(buffer, key, where);
}

std::string DecodeSaveCompanion(const Bytes& bytes, const SaveKey* key, const std::string& where) { return Decrypt(bytes, key, where); }

std::string IFileService::StoredPathOf(const std::string& path) { return FileExists(path) ? path : std::string(); }

// --- EncryptedFileService ---

EncryptedFileService::EncryptedFileService(engine::FileStore& files, std::optional<SaveKey> key)
    : files_(files), key_(std::move(key)) {}

std::unique_ptr<EncryptedFileService> EncryptedFileService::ForWorld(engine::World& world) {
  // The key is looked up once here, so a later change of the setting does not reach this service.
  return std::make_unique<EncryptedFileService>(world.Files(), FindSaveKey(world.Files(), world.GetLog()));
}

std::string EncryptedFileService::FileToString(const std::string& path) {
  if (!IsFile(path)) {
    const std::string companion = CompanionOf(path);
    // The game never writes companions, but a save may arrive as one alone.
    if (!IsFile(companion)) throw FileServiceError("can't read " + path);
    auto bytes = FileUtils::ReadAllBytes(companion);
    if (!bytes) throw FileServiceError("can't read " + companion);
    return DecodeSaveCompanion(*bytes, Key(), companion);
  }
  return DecodeSaveText(ReadWholeText(path), Key(), path);
}

// Writes the plain path even if the save was read from a companion; from then on the plain file is
// found first and the companion is ignored.
void EncryptedFileService::StringToFile(const std::string& data, const std::string& path) { WriteWhole(files_, path, data); }

bool EncryptedFileService::FileExists(const std::string& path) { return IsFile(path) || IsFile(CompanionOf(path)); }

void EncryptedFileService::WriteFile(const Bytes& data, const std::string& path) { FileUtils::WriteAllBytes(files_, path, data); }

std::optional<Bytes> EncryptedFileService::ReadFile(const std::string& path) {
  if (IsFile(path)) {
    auto bytes = FileUtils::ReadAllBytes(path);
    if (!bytes) throw FileServiceError("can't read " + path);
    // Unlike FileToString, this does not look for the tag: a text ending in it comes back still
    // encrypted.
    return bytes;
  }
  const std::string companion = CompanionOf(path);
  if (!IsFile(companion)) return std::nullopt;
  auto bytes = FileUtils::ReadAllBytes(companion);
  if (!bytes) throw FileServiceError("can't read " + companion);
  std::string plain = DecodeSaveCompanion(*bytes, Key(), companion);
  return Bytes(plain.begin(), plain.end());
}

// Must test in the same order as FileToString, or the path named would not be the file that was
// read.
std::string EncryptedFileService::StoredPathOf(const std::string& path) {
  if (IsFile(path)) return path;
  if (IsFile(CompanionOf(path))) return CompanionOf(path);
  return {};
}

// --- QuelletFileService ---

std::string QuelletFileService::FileToString(const std::string& path) { return WithoutByteOrderMark(ReadWholeText(path)); }

void QuelletFileService::StringToFile(const std::string& data, const std::string& path) { WriteWhole(files_, path, data); }

bool QuelletFileService::FileExists(const std::string& path) { return IsFile(path); }

void QuelletFileService::WriteFile(const Bytes& data, const std::string& path) { FileUtils::WriteAllBytes(files_, path, data); }

std::optional<Bytes> QuelletFileService::ReadFile(const std::string& path) { return FileUtils::ReadAllBytes(path); }

// --- FileUtils ---

void FileUtils::WriteAllBytes(engine::FileStore& files, const std::string& path, const Bytes& data) {
  WriteWhole(files, path, std::string(data.begin(), data.end()));
}

std::optional<Bytes> FileUtils::ReadAllBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses keep this from being parsed as a function declaration.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace core
