#pragma once
// Reading encrypted save content. The game never encrypts; it accepts saves
// that arrive encrypted: an encrypted buffer is a 16-byte initialisation
// vector followed by AES-256-CBC ciphertext with PKCS7 padding, whose
// plaintext is UTF-8 JSON. In a text file the buffer stands as Base64 followed
// directly by "-----encrypted-----"; in a companion file ("<path>.enc") as raw
// bytes.
//
// The key is a setting, never part of the code: the environment variable
// CASTLE_SAVE_KEY, or else the file "save.key" in the data folder. Either
// holds 64 hex digits (the 32 key bytes), or a key text of 32 to 64 letters
// and digits whose first 32 bytes are the key (the 36-character form).

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class FileStore;
class Log;
}  // namespace engine

namespace core {

using Bytes = std::vector<std::uint8_t>;

/// Ends every encrypted save text.
inline constexpr std::string_view kEncryptedTag = "-----encrypted-----";
/// Appended to a save's path to name its raw-bytes companion.
inline constexpr std::string_view kEncryptedSuffix = ".enc";
inline constexpr const char* kSaveKeyVariable = "CASTLE_SAVE_KEY";
inline constexpr const char* kSaveKeyFileName = "save.key";

constexpr std::size_t kSaveIvBytes = 16;
constexpr std::size_t kSaveKeyBytes = 32;

/// Content that cannot be decrypted or decoded; the text never holds key bytes.
class SaveCryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The 32 bytes of the AES key; wiped when it goes.
class SaveKey {
 public:
  explicit SaveKey(const std::array<std::uint8_t, kSaveKeyBytes>& bytes) : bytes_(bytes) {}
  SaveKey(const SaveKey&) = default;
  SaveKey& operator=(const SaveKey&) = default;
  ~SaveKey();
  /// From the setting's text (see above; surrounding white space is ignored),
  /// or nothing when the text has neither form.
  static std::optional<SaveKey> FromSetting(std::string_view text);
  const std::array<std::uint8_t, kSaveKeyBytes>& Bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, kSaveKeyBytes> bytes_;
};

/// The key the settings give, or nothing. A setting that is present but
/// malformed gives one error line (never echoing it) and no key.
std::optional<SaveKey> FindSaveKey(const engine::FileStore& files, engine::Log& log);

/// Strict Base64 (line breaks and spaces allowed); throws SaveCryptoError.
Bytes DecodeBase64(std::string_view text);
/// IV + ciphertext to plaintext; throws SaveCryptoError on a short buffer,
/// bad padding or a plaintext that is not UTF-8 (a wrong key shows as one of
/// the last two).
std::string DecryptSaveBuffer(const Bytes& buffer, const SaveKey& key);
/// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8Text(std::string_view text);

}  // namespace core
