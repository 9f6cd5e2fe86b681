#pragma once
// The journal a save point writes before it replaces its files: for every
// file its name inside the data folder and its whole new bytes.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// Files as (path, bytes); the journal keeps only each path's file name.
using JournalFiles = std::vector<std::pair<std::string, std::string>>;

std::string SaveJournalText(const JournalFiles& files);
/// The files (by name) a journal lists, or nothing when the text is not a whole journal.
std::optional<JournalFiles> ParseSaveJournal(const std::string& text);

}  // namespace engine
