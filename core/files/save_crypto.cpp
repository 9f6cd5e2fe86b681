/*
 * Turns a key setting and encrypted bytes into save text. FindSaveKey takes the setting from the
 * environment or the data folder and SaveKey::FromSetting parses it. DecodeBase64 gives the buffer
 * of a text save, and DecryptSaveBuffer decrypts a buffer and accepts the result only if
 * IsUtf8Text does. Decoding and decrypting failures are thrown as SaveCryptoError, while a
 * malformed key is logged and yields no key.
 */
#include "core/files/save_crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstdlib>
#include <memory>

#include "engine/log.h"
#include "engine/storage.h"

namespace core {

namespace {

constexpr std::size_t kMinKeyTextLength = 32;
constexpr std::size_t kMaxKeyTextLength = 64;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct DecodeContextFree {
  void operator()(EVP_ENCODE_CTX* c) const { EVP_ENCODE_CTX_free(c); }
};

}  // namespace

bool IsUtf8Text(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 0;
    std::uint32_t cp = 0;
    // Lead bytes C0 and C1 are left out because they could only start overlong forms of code
    // points below 0x80. n is the number of continuation bytes to follow.
    if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07u;
    else return false;
    // The last continuation byte sits at i + n, so a sequence cut off by the end of the text is
    // refused before it is read.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      cp = cp << 6 | (d & 0x3Fu);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// OPENSSL_cleanse is used because a plain memset just before the object dies may be optimised
// away. Each copy of a key wipes its own bytes.
SaveKey::~SaveKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

std::optional<SaveKey> SaveKey::FromSetting(std::string_view text) {
  text = Trim(text);
  std::array<std::uint8_t, kSaveKeyBytes> bytes{};
  if (text.size() == 2 * kSaveKeyBytes) {
    bool hex = true;
    for (std::size_t i = 0; i < kSaveKeyBytes && hex; ++i) {
      const int hi = HexValue(text[2 * i]), lo = HexValue(text[2 * i + 1]);
      // The first digit is the high half: "7F" gives 7 << 4 | 15, which is 127.
      if (hi < 0 || lo < 0) hex = false;
      else bytes[i] = std::uint8_t(hi << 4 | lo);
    }
    if (hex) return SaveKey(bytes);
  }
  // A text of 64 characters that is not all hex digits also gets here and can still pass as a key
  // text.
  if (text.size() < kMinKeyTextLength || text.size() > kMaxKeyTextLength) return std::nullopt;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  for (std::size_t i = 0; i < kSaveKeyBytes; ++i) bytes[i] = std::uint8_t(text[i]);
  SaveKey key(bytes);
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return key;
}

std::optional<SaveKey> FindSaveKey(const engine::FileStore& files, engine::Log& log) {
  // A variable that is set but empty counts as unset. A malformed one ends the search, so the key
  // file is not tried in its place.
  if (const char* v = std::getenv(kSaveKeyVariable); v && *v) {
    if (auto key = SaveKey::FromSetting(v)) return key;
    log.Error(std::string("The save key in ") + kSaveKeyVariable +
              " is neither 64 hex digits nor a key text of 32 to 64 letters and digits; encrypted saves can't be read");
    return std::nullopt;
  }
  if (files.DataDir().empty()) return std::nullopt;
  const std::string path = files.PathOf(kSaveKeyFileName);
  auto text = files.ReadText(path);
  // A key file that can't be read gives no key and no log line, since having no key is a normal
  // setup.
  if (!text) return std::nullopt;
  auto key = SaveKey::FromSetting(*text);
  // The file's text holds the key itself, so it is wiped once parsed, whether or not it was well
  // formed.
  OPENSSL_cleanse(text->data(), text->size());
  if (!key)
    log.Error("The save key in " + path +
              " is neither 64 hex digits nor a key text of 32 to 64 letters and digits; encrypted saves can't be read");
  return key;
}

Bytes DecodeBase64(std::string_view text) {
  // EVP_DecodeUpdate takes an int length; saves are far smaller.
  if (text.size() > std::size_t(1) << 30) throw SaveCryptoError("encrypted text is too long");
  std::unique_ptr<EVP_ENCODE_CTX, DecodeContextFree> ctx(EVP_ENCODE_CTX_new());
  if (!ctx) throw SaveCryptoError("out of memory decoding Base64");
  // Four characters decode to at most three bytes, and the extra 3 cover a remainder: 10
  // characters reserve 2 * 3 + 3 = 9 bytes.
  Bytes out(text.size() / 4 * 3 + 3);
  EVP_DecodeInit(ctx.get());
  int written = 0;
  if (EVP_DecodeUpdate(ctx.get(), out.data(), &written, reinterpret_cast<const unsigned char*>(text.data()), int(text.size())) < 0)
    throw SaveCryptoError("encrypted text is not valid Base64");
  int tail = 0;
  if (EVP_DecodeFinal(ctx.get(), out.data() + written, &tail) < 0) throw SaveCryptoError("encrypted text is not valid Base64");
  out.resize(std::size_t(written + tail));
  return out;
}

std::string DecryptSaveBuffer(const Bytes& buffer, const SaveKey& key) {
  constexpr std::size_t kBlock = 16;
  // PKCS7 adds 1 to 16 bytes, so even an empty text fills one block and 32 bytes is the minimum. A
  // buffer of 48 passes with two blocks; 40 leaves 24, not a multiple of 16, and is refused.
  if (buffer.size() < kSaveIvBytes + kBlock || (buffer.size() - kSaveIvBytes) % kBlock != 0)
    throw SaveCryptoError("encrypted content has the wrong length (" + std::to_string(buffer.size()) + " bytes)");
  if (buffer.size() > std::size_t(1) << 30) throw SaveCryptoError("encrypted content is too long");
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw SaveCryptoError("out of memory decrypting");
  // The buffer's first 16 bytes serve as the initialisation vector; the ciphertext starts right
  // after them.
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.Bytes().data(), buffer.data()) != 1)
    throw SaveCryptoError("can't start decrypting");
  const int cipherLength = int(buffer.size() - kSaveIvBytes);
  std::string plain(std::size_t(cipherLength) + kBlock, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  int written = 0, tail = 0;
  if (EVP_DecryptUpdate(ctx.get(), out, &written, buffer.data() + kSaveIvBytes, cipherLength) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out + written, &tail) != 1) {
    // Part of the plaintext may already have been written, so it is wiped before the error leaves.
    OPENSSL_cleanse(plain.data(), plain.size());
    throw SaveCryptoError("encrypted content does not decrypt (wrong key or damaged)");
  }
  // Cuts off the padding and the spare block: 32 cipher bytes holding 27 of text give 16 from the
  // update and 11 from the final call.
  plain.resize(std::size_t(written + tail));
  // A wrong key still gives valid padding about once in 256 tries; its
  // plaintext is noise, which is next to never UTF-8 at a save's length.
  if (!IsUtf8Text(plain)) {
    OPENSSL_cleanse(plain.data(), plain.size());
    throw SaveCryptoError("encrypted content does not decrypt to text (wrong key or damaged)");
  }
  return plain;
}

}  // namespace core
