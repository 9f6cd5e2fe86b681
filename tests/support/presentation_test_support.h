#pragma once
// Temporary asset and data folders for presentation, input, localisation and
// binding tests: each test writes the files it needs and gets a fresh world.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/world.h"

namespace present_test {

class TempAssets {
 public:
  TempAssets() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "test";
    for (char& c : name)
      if (c == '/') c = '_';
    root_ = std::filesystem::temp_directory_path() /
            ("castle-present-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
    std::filesystem::create_directories(root_ / "assets");
    std::filesystem::create_directories(root_ / "data");
  }
  ~TempAssets() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  /// Writes a file under the assets folder ("templates/X.json").
  void Write(const std::string& relative, const std::string& text) const { WriteFile(Assets() + "/" + relative, text); }
  static void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string Assets() const { return (root_ / "assets").string(); }
  std::string Data() const { return (root_ / "data").string(); }
  std::string Path(const std::string& name) const { return (root_ / name).string(); }

  engine::WorldOptions Options() const {
    engine::WorldOptions o;
    o.assetsDir = Assets();
    o.dataDir = Data();
    o.captureLog = true;
    return o;
  }
  std::unique_ptr<engine::World> MakeWorld() const { return std::make_unique<engine::World>(Options()); }

 private:
  std::filesystem::path root_;
};

/// Runs frames until game time reaches t (at least one frame past it when t is on a frame).
inline void RunUntil(engine::World& w, double t) {
  while (w.Clock().time + 1e-9 < t) w.Step();
}

}  // namespace present_test
