#include "engine/save_journal.h"

#include <filesystem>
#include <string_view>

namespace engine {
namespace {

// A header line, then for every file its name and its length, each on a
// line of its own, its bytes and a newline.
constexpr std::string_view kJournalHeader = "castle save point 1\n";

}  // namespace

std::string SaveJournalText(const JournalFiles& files) {
  std::string out(kJournalHeader);
  for (const auto& [path, bytes] : files) {
    out += std::filesystem::path(path).filename().string() + "\n" + std::to_string(bytes.size()) + "\n";
    out += bytes;
    out += "\n";
  }
  return out;
}

std::optional<JournalFiles> ParseSaveJournal(const std::string& text) {
  if (!text.starts_with(kJournalHeader)) return std::nullopt;
  JournalFiles out;
  std::size_t at = kJournalHeader.size();
  while (at < text.size()) {
    const auto nameEnd = text.find('\n', at);
    if (nameEnd == std::string::npos) return std::nullopt;
    const std::string name = text.substr(at, nameEnd - at);
    const auto sizeEnd = text.find('\n', nameEnd + 1);
    if (sizeEnd == std::string::npos) return std::nullopt;
    const std::string size = text.substr(nameEnd + 1, sizeEnd - nameEnd - 1);
    // Only a plain name: a journal never writes outside its folder.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." || size.empty() ||
        size.size() > 12 || size.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    const std::size_t n = std::stoull(size);
    if (n > text.size() || sizeEnd + 1 + n + 1 > text.size() || text[sizeEnd + 1 + n] != '\n') return std::nullopt;
    out.emplace_back(name, text.substr(sizeEnd + 1, n));
    at = sizeEnd + 1 + n + 1;
  }
  return out;
}

}  // namespace engine
