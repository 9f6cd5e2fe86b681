#pragma once
// What the game checks of its asset folder before and while it loads: every
// file it ships is there, and every screen it shows has a view file whose
// names its context has. Each failure is one engine::LoadError naming the
// file, so that a broken install ends the start with one line.

#include <map>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/binding/view_file.h"
#include "engine/observable.h"
#include "engine/world.h"

namespace app {

/// The files the game ships, by path under the assets folder
/// ("config/GameData.json", "views/MainUIContext.json"), sorted.
const std::vector<std::string>& ShippedAssetFiles();

/// Throws engine::LoadError naming the first shipped file that is not in the
/// asset folder (the first of its folders), and how many more are missing.
void CheckShippedAssets(const engine::AssetStore& assets);

/// The view files of the asset folder, read at once (a malformed one, or
/// one for a class that is no screen context, throws engine::LoadError),
/// then held against each screen context of a class that scene data can
/// name (engine::ContextFactory) as it is announced: such a screen with no
/// view file, or a view naming what its screen lacks, is the world's data
/// error.
class ViewCheck {
 public:
  explicit ViewCheck(engine::World& world);
  ViewCheck(const ViewCheck&) = delete;
  ViewCheck& operator=(const ViewCheck&) = delete;

  const std::vector<engine::ViewFile>& Views() const { return views_; }

 private:
  void Check(const std::string& className);

  engine::World& world_;
  std::string folder_;
  std::vector<engine::ViewFile> views_;
  std::map<std::string, std::size_t> byContext_;
  std::map<std::string, bool> checked_;
  engine::Subscription added_;
};

}  // namespace app
