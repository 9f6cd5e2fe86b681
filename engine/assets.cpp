/*
 * Finds JSON files by kind and name under one or more root folders, parses them and caches the
 * result by path. Get takes the path from PathOf, then checks the name, the file's type, blank
 * content and nesting depth before it parses. Each refusal becomes a LoadError that carries the
 * path, and only a successful parse is cached, so a failed load is tried again on the next call.
 */
#include "engine/assets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/reflect.h"

namespace engine {

// For "[[1]]" with a limit of 1, the second bracket takes the depth to 2 and offset 1 is returned.
std::size_t JsonNestingBeyond(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so \" does not end the string and expose later brackets to
      // the count.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

std::string TextPosition(std::string_view text, std::size_t byte) {
  std::size_t line = 1, col = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

std::string AssetStore::DefaultRoot() {
  if (const char* a = std::getenv("CASTLE_ASSETS"); a && *a) return a;
#ifdef CASTLE_SOURCE_DIR
  return std::string(CASTLE_SOURCE_DIR) + "/assets";
#else
  return "assets";
#endif
}

AssetStore::AssetStore(const std::string& roots) {
  // Empty pieces are dropped: "a::b" gives "a" and "b".
  for (std::size_t start = 0; start <= roots.size();) {
    const std::size_t end = std::min(roots.find(':', start), roots.size());
    if (end > start) roots_.push_back(roots.substr(start, end - start));
    start = end + 1;
  }
  // Keeps roots_ non-empty, which Root and PathOf rely on when they call front().
  if (roots_.empty()) roots_.push_back(roots);
}

std::string AssetStore::PathOf(const std::string& kind, const std::string& name) const {
  const std::string relative = "/" + kind + "/" + name + ".json";
  if (roots_.size() > 1) {  // one folder (the game's) needs no look
    std::error_code ec;
    for (const auto& root : roots_)
      if (std::filesystem::is_regular_file(root + relative, ec)) return root + relative;
  }
  return roots_.front() + relative;
}

bool AssetStore::Exists(const std::string& kind, const std::string& name) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(PathOf(kind, name), ec);
}

bool AssetStore::Absent(const std::string& kind, const std::string& name) const {
  std::error_code ec;
  return !std::filesystem::exists(std::filesystem::symlink_status(PathOf(kind, name), ec));
}

const nlohmann::json& AssetStore::Get(const std::string& kind, const std::string& name) {
  const std::string path = PathOf(kind, name);
  if (auto it = cache_.find(path); it != cache_.end()) return *it->second;
  // Names come from data: keep them inside the asset folder.
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
    throw LoadError(path, "", "bad asset name \"" + name + "\"");
  // Singular form for messages: "templates" becomes "template". The kind must not be empty,
  // because back() reads its last character.
  const std::string what = kind.substr(0, kind.size() - (kind.back() == 's' ? 1 : 0));
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // Tested before opening, because on some platforms a folder opens as a stream and would then
  // look like an empty file.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw LoadError(path, "", "the " + what + " \"" + name + "\" is not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (std::filesystem::exists(status)) throw LoadError(path, "", "the " + what + " \"" + name + "\" cannot be read");
    throw LoadError(path, "", "no such " + what + " \"" + name + "\"");
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw LoadError(path, "", "the file is empty");
  if (const std::size_t deep = JsonNestingBeyond(text); deep != std::string::npos)
    throw LoadError(path, "", "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels at " + TextPosition(text, deep));
  try {
    auto j = std::make_shared<nlohmann::json>(nlohmann::json::parse(text));
    // The map holds pointers, so the returned reference survives later loads; Clear ends it.
    return *(cache_[path] = j);
  } catch (const nlohmann::json::exception& e) {  // parse errors, and numbers out of range
    const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&e);
    const std::size_t byte = parse && parse->byte > 0 ? parse->byte - 1 : 0;
    throw LoadError(path, "", "invalid JSON at " + TextPosition(text, byte));
  }
}

}  // namespace engine
