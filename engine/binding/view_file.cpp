#include "engine/binding/view_file.h"

#include "engine/binding/context.h"

namespace engine {

ViewFile LoadViewFile(const std::string& path) {
  ViewFile v;
  v.path = path;
  return v;
}

std::vector<ViewFile> LoadViewFolder(const std::string&) { return {}; }

std::vector<std::string> ViewProblems(const ViewFile&, const BindingContext&) { return {}; }

}  // namespace engine
