// Fuzzes the preference store's file: as "prefs.json", and as the backup
// beside a damaged main file. Whatever loads must save and load again to the
// same values; nothing may throw.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "engine/storage.h"
#include "fuzz_folder.h"

namespace {

std::string LoadSaveLoad(const fuzzfolder::Folder& f, const std::string& main, const std::string* backup) {
  const std::string dir = f / "prefs";
  f.Write("prefs/prefs.json", main);
  if (backup) f.Write("prefs/prefs.json.bak", *backup);
  engine::Log log;
  log.SetEcho(false);
  engine::FileStore files(dir, log);
  std::string first;
  {
    engine::Preferences prefs(files, log);
    first = prefs.Serialize();
    prefs.SetInt("fuzz-probe", 1);
    prefs.DeleteKey("fuzz-probe");
    if (!prefs.Save()) __builtin_trap();
  }
  engine::Preferences again(files, log);
  if (again.Serialize() != first) __builtin_trap();  // a value changed on its way through the file
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (std::size_t(1) << 16)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto& f = fuzzfolder::Scratch();
  LoadSaveLoad(f, input, nullptr);
  const std::string damaged = "{\"int\": [";
  LoadSaveLoad(f, damaged, &input);
  return 0;
}
