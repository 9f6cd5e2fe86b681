#pragma once
// Copies of the project's assets with their game data changed: among them
// short days (25 s of peace, 10 s of preparation), so a run of castle
// reaches the war and its saves quickly.

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "temp_dir.h"

namespace testing_support {

/// A copy of the project's assets in dir/assets whose game data `edit` has
/// changed; the copy's folder.
template <class Edit>
std::string AssetsWithGameData(const TempDir& dir, Edit&& edit) {
  namespace fs = std::filesystem;
  const std::string assets = dir / "assets";
  fs::copy(engine::AssetStore::DefaultRoot(), assets, fs::copy_options::recursive);
  const std::string path = assets + "/config/GameData.json";
  nlohmann::json data;
  {
    std::ifstream in(path);
    data = nlohmann::json::parse(in);
  }
  edit(data);
  std::ofstream(path) << data.dump(2);
  return assets;
}

/// A copy of the project's assets as they are, for a test to break.
inline std::string AssetsCopy(const TempDir& dir) {
  return AssetsWithGameData(dir, [](nlohmann::json&) {});
}

inline std::string ShortDayAssets(const TempDir& dir) {
  return AssetsWithGameData(dir, [](nlohmann::json& data) {
    data["ModeSettings"]["PeaceModeLengthSeconds"] = 25;
    data["ModeSettings"]["PrepModeLengthSeconds"] = 10;
  });
}

}  // namespace testing_support
