// Fuzzes the scene and template loader: the input is both a scene file and a
// template file (so a scene may name it, and it may name itself). A load
// either builds or is refused with one LoadError; after a refusal nothing of
// the load may stay, and a built scene must run a frame and unload.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/reflect.h"
#include "engine/world.h"
#include "fuzz_folder.h"

namespace {

const std::string& Assets() {
  static const std::string root = [] {
    const auto& f = fuzzfolder::Scratch();
    std::filesystem::create_directories(f / "assets/config");
    std::filesystem::copy_file(engine::AssetStore::DefaultRoot() + "/config/Layers.json", f / "assets/config/Layers.json",
                               std::filesystem::copy_options::overwrite_existing);
    f.Write("assets/scenes/Empty.json", R"({"objects": []})");
    return f / "assets";
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (std::size_t(1) << 16)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto& f = fuzzfolder::Scratch();
  const std::string& assets = Assets();
  f.Write("assets/scenes/Fuzz.json", input);
  f.Write("assets/templates/Fuzz.json", input);

  engine::WorldOptions options;
  options.assetsDir = assets;
  options.dataDir = f / "data";
  options.captureLog = true;
  engine::World world(options);
  const std::size_t before = world.ObjectCount(true);
  try {
    world.LoadScene("Fuzz");
    world.Step();
    world.LoadScene("Empty");
    world.Step();
  } catch (const engine::LoadError&) {
    if (world.ObjectCount(true) != before) __builtin_trap();  // a refused load left objects behind
  }
  try {
    if (engine::GameObject* o = world.Instantiate("Fuzz")) world.Destroy(o);
    world.Step();
  } catch (const engine::LoadError&) {
  }
  return 0;
}
