#include "app/game_assets.h"

#include <filesystem>

#include "engine/assets.h"
#include "engine/binding/registry.h"

namespace app {

const std::vector<std::string>& ShippedAssetFiles() {
  // Written by the build from the project's assets folder.
  static const std::vector<std::string> files = {
#include "shipped_assets.inc"
  };
  return files;
}

void CheckShippedAssets(const engine::AssetStore& assets) {
  namespace fs = std::filesystem;
  std::string first;
  int more = 0;
  for (const std::string& file : ShippedAssetFiles()) {
    const std::string path = assets.Root() + "/" + file;
    std::error_code ec;
    // A folder or an unreadable file in its place is there: its own reader says what is wrong with it.
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) continue;
    if (first.empty()) first = path;
    else ++more;
  }
  if (first.empty()) return;
  throw engine::LoadError(first, "", "the game's file is missing" +
                                         (more > 0 ? " (and " + std::to_string(more) + " more of its files)" : std::string()));
}

ViewCheck::ViewCheck(engine::World& world) : world_(world), folder_(world.Assets().Root() + "/views") {
  views_ = engine::LoadViewFolder(folder_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    const engine::ViewFile& view = views_[i];
    if (!engine::ContextFactory::Global().Has(view.context))
      throw engine::LoadError(view.path, "/context", "no screen context class \"" + view.context + "\"");
    const std::string own = std::filesystem::path(view.path).stem().string();
    if (own != view.context)
      throw engine::LoadError(view.path, "/context", "the view of " + view.context + " belongs in " + view.context + ".json");
    byContext_[view.context] = i;
  }
  added_ = world.System<engine::BindingRegistry>().OnContextAdded([this](const std::string& name) { Check(name); });
}

void ViewCheck::Check(const std::string& className) {
  // Only a class that scene data can name is drawn from a view file; one
  // made in code alone is not. A class is checked on its first context:
  // later ones are made by the same code.
  if (checked_[className] || !engine::ContextFactory::Global().Has(className)) return;
  checked_[className] = true;
  const auto it = byContext_.find(className);
  if (it == byContext_.end()) {
    world_.ReportDataError(engine::LoadError(folder_ + "/" + className + ".json", "", "no view file of the screen " + className));
    return;
  }
  const engine::BindingContext* context = world_.System<engine::BindingRegistry>().Find(className);
  if (!context) return;
  const engine::ViewFile& view = views_[it->second];
  const auto problems = engine::ViewProblems(view, *context);
  if (problems.empty()) return;
  std::string message = problems.front();
  if (problems.size() > 1) message += " (and " + std::to_string(problems.size() - 1) + " more)";
  world_.ReportDataError(engine::LoadError(view.path, "", message));
}

}  // namespace app
