#pragma once
// JSON assets by kind and name: "<root>/<kind>/<name>.json". Parsed once and
// cached for the world's life.

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class AssetStore {
 public:
  explicit AssetStore(std::string root) : root_(std::move(root)) {}
  const std::string& Root() const { return root_; }
  std::string PathOf(const std::string& kind, const std::string& name) const;
  bool Exists(const std::string& kind, const std::string& name) const;
  /// The parsed file; throws LoadError naming the file and position when the
  /// file is missing or is not valid JSON.
  const nlohmann::json& Get(const std::string& kind, const std::string& name);
  /// Forgets cached files (tests that write assets).
  void Clear() { cache_.clear(); }

  static std::string DefaultRoot();

 private:
  std::string root_;
  std::map<std::string, std::shared_ptr<nlohmann::json>> cache_;
};

}  // namespace engine
