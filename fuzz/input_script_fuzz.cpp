// Fuzzes the scripted-input reader: a script either parses or is refused with
// one LoadError; a parsed script is then applied in full to a world with no
// scene (commands and value paths fail as logged errors, never a crash).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "fuzz_folder.h"

namespace {

engine::World& FuzzWorld() {
  static const std::unique_ptr<engine::World> world = [] {
    engine::WorldOptions options;
    options.dataDir = fuzzfolder::Scratch() / "data";
    options.captureLog = true;
    return std::make_unique<engine::World>(options);
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (std::size_t(1) << 16)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  engine::World& world = FuzzWorld();
  auto& in = world.System<engine::Input>();
  std::unique_ptr<engine::InputScript> script;
  try {
    script = engine::InputScript::Parse(input, "fuzz.jsonl", in);
  } catch (const engine::LoadError&) {
    return 0;
  }
  script->ApplyDue(std::numeric_limits<double>::infinity(), in, world);
  if (!script->Done()) __builtin_trap();
  world.Step();
  world.GetLog().ClearCaptured();
  return 0;
}
