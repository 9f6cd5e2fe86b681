#pragma once
// Temporary asset and data folders for presentation, input, localisation and
// binding tests: each test writes the files it needs and gets a fresh world.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/world.h"
#include "temp_dir.h"

namespace present_test {

class TempAssets {
 public:
  TempAssets() {
    std::filesystem::create_directories(Assets());
    std::filesystem::create_directories(Data());
  }

  /// Writes a file under the assets folder ("templates/X.json").
  void Write(const std::string& relative, const std::string& text) const { dir_.Write("assets/" + relative, text); }
  static void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string Assets() const { return dir_ / "assets"; }
  std::string Data() const { return dir_ / "data"; }
  std::string Path(const std::string& name) const { return dir_ / name; }

  engine::WorldOptions Options() const {
    engine::WorldOptions o;
    o.assetsDir = Assets();
    o.dataDir = Data();
    o.captureLog = true;
    return o;
  }
  std::unique_ptr<engine::World> MakeWorld() const { return std::make_unique<engine::World>(Options()); }

 private:
  testing_support::TempDir dir_;
};

/// Runs frames until game time reaches t (at least one frame past it when t is on a frame).
inline void RunUntil(engine::World& w, double t) {
  while (w.Clock().time + 1e-9 < t) w.Step();
}

}  // namespace present_test
