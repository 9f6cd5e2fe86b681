#pragma once
// A temporary folder for one test, removed with it, and small file helpers.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/world.h"

namespace testing_support {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "castle-test-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    path_ = made ? made : tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

  /// Writes a file under the folder, making its parent folders.
  std::string Write(const std::string& rel, const std::string& text) const {
    std::filesystem::path p = std::filesystem::path(path_) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(std::filesystem::path(path_) / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(std::filesystem::path(path_) / rel); }

 private:
  std::string path_;
};

/// The lines of a text file (none when it is missing).
inline std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The game's assets, then the scenes and templates only tests use
/// (tests/assets): a search list for WorldOptions::assetsDir or `castle --assets`.
inline std::string ProjectAssets() { return engine::AssetStore::DefaultRoot() + ":" + CASTLE_TEST_ASSETS; }

/// World options for a test: data under the folder, log captured, and the
/// assets under the folder or, with projectAssets, the project's.
inline engine::WorldOptions TestOptions(const TempDir& dir, bool projectAssets = false) {
  engine::WorldOptions o;
  o.dataDir = dir / "data";
  o.assetsDir = projectAssets ? ProjectAssets() : dir / "assets";
  o.captureLog = true;
  return o;
}

}  // namespace testing_support
