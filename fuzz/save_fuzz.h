#pragma once
// The shared body of the save-file fuzzers. Each input is tried three ways:
// as a save file's whole text (plain JSON, or the encrypted text form), as
// the raw bytes of a ".enc" companion, and as plaintext that arrives
// encrypted. Whatever loads must save and load again to the same values;
// anything else must be refused with the loader's own errors.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/files/file_service.h"
#include "core/state/record.h"
#include "save_crypto_fixture.h"

namespace savefuzz {

/// A key made for this run; never one of the game's.
struct RunKey {
  savefixture::KeyBytes bytes = savefixture::RandomKey();
  core::SaveKey key{bytes};
};

inline const RunKey& Key() {
  static const RunKey key;  // the fuzzer process's own, not game state
  return key;
}

template <class Record>
void CheckLoadsAndRoundTrips(const std::string& text) {
  auto first = std::make_unique<Record>();
  try {
    first->ReadJson(core::ParseSaveRoot(text));
  } catch (const core::SaveFormatError&) {
    return;  // refused cleanly
  }
  const std::string saved = core::SaveJsonText(first->ToJson());
  Record second;
  second.ReadJson(core::ParseSaveRoot(saved));  // a throw here is a finding
  if (core::SaveJsonText(second.ToJson()) != saved) __builtin_trap();
}

template <class Record>
int Run(const std::uint8_t* data, std::size_t size) {
  if (size > (std::size_t(1) << 20)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const RunKey& k = Key();

  try {
    CheckLoadsAndRoundTrips<Record>(core::DecodeSaveText(input, &k.key, "fuzz"));
  } catch (const core::FileServiceError&) {
  }
  try {
    CheckLoadsAndRoundTrips<Record>(core::DecodeSaveCompanion(core::Bytes(input.begin(), input.end()), &k.key, "fuzz"));
  } catch (const core::FileServiceError&) {
  }

  // Encrypted with the right key, both forms must give the plaintext back;
  // a plaintext that is not UTF-8 is refused as a wrong key's would be.
  if (!core::IsUtf8Text(input)) {
    try {
      core::DecodeSaveCompanion(savefixture::Encrypt(input, k.bytes), &k.key, "fuzz");
    } catch (const core::FileServiceError&) {
      return 0;
    }
    __builtin_trap();
  }
  const std::string plain = core::WithoutByteOrderMark(input);
  const std::string fromText = core::DecodeSaveText(savefixture::EncryptedText(input, k.bytes), &k.key, "fuzz");
  const std::string fromCompanion = core::DecodeSaveCompanion(savefixture::Encrypt(input, k.bytes), &k.key, "fuzz");
  if (fromText != plain || fromCompanion != plain) __builtin_trap();
  CheckLoadsAndRoundTrips<Record>(fromText);
  return 0;
}

}  // namespace savefuzz
