#pragma once
// JSON assets by kind and name: "<root>/<kind>/<name>.json". Parsed once and
// cached for the world's life. The root may list several folders separated
// by ':', searched in order, so a second folder can add scenes and templates
// beside the game's (the tests' own) without a copy of either.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class AssetStore {
 public:
  explicit AssetStore(const std::string& roots);
  /// The first folder: where localisation is read and where a missing asset is reported.
  const std::string& Root() const { return roots_.front(); }
  /// The file in the first folder that has it, else where the first folder would hold it.
  std::string PathOf(const std::string& kind, const std::string& name) const;
  bool Exists(const std::string& kind, const std::string& name) const;
  /// The parsed file; throws LoadError naming the file and position when the
  /// file is missing or is not valid JSON.
  const nlohmann::json& Get(const std::string& kind, const std::string& name);
  /// Forgets cached files (tests that write assets).
  void Clear() { cache_.clear(); }

  static std::string DefaultRoot();

 private:
  std::vector<std::string> roots_;
  std::map<std::string, std::shared_ptr<nlohmann::json>> cache_;
};

}  // namespace engine
