#pragma once
// Encrypted save fixtures for tests and the fuzzers: a fresh random key per
// run, and content encrypted the way the game's reader expects it (16-byte
// IV, then AES-256-CBC with PKCS7 padding), as raw bytes or as Base64 text
// followed by the marker. The game itself never encrypts.

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace savefixture {

using Bytes = std::vector<std::uint8_t>;
using KeyBytes = std::array<std::uint8_t, 32>;

inline KeyBytes RandomKey() {
  KeyBytes key{};
  if (RAND_bytes(key.data(), int(key.size())) != 1) throw std::runtime_error("no random bytes");
  return key;
}

/// The key as the setting's 64 hex digits.
inline std::string HexOf(const KeyBytes& key) {
  static const char* kDigits = "0123456789abcdef";
  std::string s;
  for (auto b : key) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

/// IV + ciphertext of plaintext.
inline Bytes Encrypt(const std::string& plaintext, const KeyBytes& key) {
  Bytes out(16 + plaintext.size() + 16);
  if (RAND_bytes(out.data(), 16) != 1) throw std::runtime_error("no random bytes");
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0, tail = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), out.data());
  EVP_EncryptUpdate(ctx, out.data() + 16, &n, reinterpret_cast<const unsigned char*>(plaintext.data()), int(plaintext.size()));
  EVP_EncryptFinal_ex(ctx, out.data() + 16 + n, &tail);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(std::size_t(16 + n + tail));
  return out;
}

inline std::string Base64(const Bytes& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()));
  out.resize(std::size_t(n));
  return out;
}

/// The text form of an encrypted save.
inline std::string EncryptedText(const std::string& plaintext, const KeyBytes& key) {
  return Base64(Encrypt(plaintext, key)) + "-----encrypted-----";
}

}  // namespace savefixture
