#pragma once
// JSON assets by kind and name: "<root>/<kind>/<name>.json". Parsed once and
// cached for the world's life. The root may list several folders separated
// by ':', searched in order, so a second folder can add scenes and templates
// beside the game's (the tests' own) without a copy of either.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

/// How deep arrays and objects may nest in a data file: far above what any
/// asset needs (a scene's deepest object chain, 64, takes about 130), and low
/// enough that a file of brackets is refused before it costs memory.
inline constexpr int kMaxJsonDepth = 256;

/// Where text first nests deeper than `limit` (a byte offset), or npos. One
/// pass over the text, strings skipped.
std::size_t JsonNestingBeyond(std::string_view text, int limit = kMaxJsonDepth);

/// "line L, column C" of a byte offset, for error messages.
std::string TextPosition(std::string_view text, std::size_t byte);

class AssetStore {
 public:
  explicit AssetStore(const std::string& roots);
  /// The first folder: where localisation is read and where a missing asset is reported.
  const std::string& Root() const { return roots_.front(); }
  /// The file in the first folder that has it, else where the first folder would hold it.
  std::string PathOf(const std::string& kind, const std::string& name) const;
  bool Exists(const std::string& kind, const std::string& name) const;
  /// Nothing at all is where the file would be: no file, folder or link. A
  /// folder or an unreadable file in its place is not absent, and Get reports it.
  bool Absent(const std::string& kind, const std::string& name) const;
  /// The parsed file; throws LoadError naming the file and position when the
  /// file is missing, not a file, nests too deep or is not valid JSON.
  const nlohmann::json& Get(const std::string& kind, const std::string& name);
  /// Forgets cached files (tests that write assets).
  void Clear() { cache_.clear(); }

  static std::string DefaultRoot();

 private:
  std::vector<std::string> roots_;
  std::map<std::string, std::shared_ptr<nlohmann::json>> cache_;
};

}  // namespace engine
