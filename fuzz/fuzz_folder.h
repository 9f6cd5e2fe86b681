#pragma once
// A scratch folder for one fuzzer process, removed at exit, and whole-file writes.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzfolder {

class Folder {
 public:
  Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "castle-fuzz-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    path_ = made ? made : tmpl;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }
  void Write(const std::string& rel, const std::string& bytes) const {
    const auto p = std::filesystem::path(path_) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }

 private:
  std::string path_;
};

/// The fuzzer process's own folder (not game state).
inline const Folder& Scratch() {
  static const Folder folder;
  return folder;
}

}  // namespace fuzzfolder
