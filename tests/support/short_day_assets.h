#pragma once
// A copy of the project's assets whose days are short (25 s of peace, 10 s
// of preparation), so a run of castle reaches the war and its saves quickly.

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "temp_dir.h"

namespace testing_support {

inline std::string ShortDayAssets(const TempDir& dir) {
  namespace fs = std::filesystem;
  const std::string assets = dir / "assets";
  fs::copy(engine::AssetStore::DefaultRoot(), assets, fs::copy_options::recursive);
  const std::string path = assets + "/config/GameData.json";
  nlohmann::json data;
  {
    std::ifstream in(path);
    data = nlohmann::json::parse(in);
  }
  data["ModeSettings"]["PeaceModeLengthSeconds"] = 25;
  data["ModeSettings"]["PrepModeLengthSeconds"] = 10;
  std::ofstream(path) << data.dump(2);
  return assets;
}

}  // namespace testing_support
