/*
 * Loads the JSON language tables found under the assets folder and answers term lookups from them.
 * The constructor hands each file's text to Parse(), which relies on ParseWithLines() for both the
 * values and the lines they stand on, so a wrong entry is reported where it is. Once loaded, the
 * tables stay unchanged, and lookups reach them through Table() by language name. SetLanguage()
 * changes which name is current, stores it in the preferences and then tells the listeners.
 */
#include "engine/localisation/localisation.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "engine/assets.h"
#include "engine/reflect.h"

namespace engine {

namespace {

// Iterates the text for the JSON parser and remembers the last character it
// read, so that parse callbacks know where in the file they are.
class TrackingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  TrackingIterator(const char* p, const char** last) : p_(p), last_(last) {}
  // The position is noted on reading, not on stepping, so *last_ stays on a character the parser
  // has really taken, even after the iterator moves on.
  reference operator*() const {
    *last_ = p_;
    return *p_;
  }
  TrackingIterator& operator++() {
    ++p_;
    return *this;
  }
  TrackingIterator operator++(int) {
    auto t = *this;
    ++p_;
    return t;
  }
  bool operator==(const TrackingIterator& o) const { return p_ == o.p_; }
  bool operator!=(const TrackingIterator& o) const { return p_ != o.p_; }

 private:
  const char* p_;
  // Belongs to the caller and is shared by all copies of the iterator, so it stays current however
  // the parser copies its input. It must outlive the parse.
  const char** last_;
};

/// The text parsed, with the line of each value by JSON pointer.
struct LinedJson {
  Json json;
  std::map<std::string, int> lines;
  int LineOf(const std::string& pointer) const {
    auto it = lines.find(pointer);
    return it == lines.end() ? 1 : it->second;
  }
};

// Parses the text while a callback mirrors the parser's nesting in a stack of frames, so that each
// value Parse() may complain about gets a pointer such as "/terms/3/text" and a line. Failures
// become LoadError with a line.
LinedJson ParseWithLines(const std::string& text, const std::string& file) {
  std::vector<std::size_t> lineStarts{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') lineStarts.push_back(i + 1);
  const char* base = text.data();
  const char* last = base;
  auto lineAt = [&](const char* p) {
    // The parser may have read one character past a number: step back over blanks.
    while (p > base && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) --p;
    const std::size_t off = std::size_t(p - base);
    return int(std::upper_bound(lineStarts.begin(), lineStarts.end(), off) - lineStarts.begin());
  };

  // Lines are kept only where Parse() reports: the top level, the terms and
  // their keys. Deeper values cost nothing, so a large or deep file costs what
  // its text does.
  struct Frame {
    std::string pointer;
    bool array;
    bool tracked;
    std::size_t index = 0;
    std::string key;
  };
  LinedJson out;
  std::vector<Frame> stack;
  // Says whether a value about to open inside the top frame is kept. Depth 1 is a top-level key,
  // depth 2 an entry of "/terms", depth 3 a key of that entry.
  auto childTracked = [&]() {
    return stack.size() == 1 || ((stack.size() == 2 || stack.size() == 3) && stack[1].tracked && stack[1].pointer == "/terms");
  };
  // Keys go in unescaped. Parse() joins its pointers in the same way, and the two must stay alike
  // or LineOf() finds nothing.
  auto childPointer = [&]() {
    if (stack.empty()) return std::string();
    const Frame& f = stack.back();
    return f.pointer + "/" + (f.array ? std::to_string(f.index) : f.key);
  };
  // Moves the enclosing array to its next element. It runs after an element is finished, so the
  // lines are recorded under the element's own index.
  auto advance = [&]() {
    if (!stack.empty() && stack.back().array) ++stack.back().index;
  };
  Json::parser_callback_t cb = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start: {
        const bool tracked = stack.empty() || childTracked();
        std::string p = tracked ? childPointer() : std::string();
        if (tracked) out.lines[p] = lineAt(last);
        // Untracked containers are pushed as well, with an empty pointer, because the depth tests
        // need the stack to match the real nesting.
        stack.push_back({std::move(p), event == Json::parse_event_t::array_start, tracked, 0, {}});
        break;
      }
      case Json::parse_event_t::key:
        if (!stack.empty() && stack.size() <= 3) stack.back().key = parsed.is_string() ? parsed.get<std::string>() : "";
        break;
      case Json::parse_event_t::value:
        if (childTracked()) out.lines[childPointer()] = lineAt(last);
        advance();
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        // Pop first: the index to advance is that of the array around the closed container, not of
        // the container itself.
        if (!stack.empty()) stack.pop_back();
        advance();
        break;
    }
    return true;
  };
  // Checked before parsing, so text that nests too deeply is refused before the parser builds
  // values from it.
  if (const std::size_t deep = JsonNestingBeyond(text); deep != std::string::npos)
    throw LoadError(file, "line " + std::to_string(lineAt(base + deep)), "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  try {
    out.json = Json::parse(TrackingIterator(base, &last), TrackingIterator(base + text.size(), &last), cb);
  } catch (const Json::parse_error& e) {
    std::size_t line = 1;
    for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i)
      if (text[i] == '\n') ++line;
    throw LoadError(file, "line " + std::to_string(line), "invalid JSON");
  } catch (const Json::exception&) {  // a number too large for a double
    throw LoadError(file, "line " + std::to_string(lineAt(last)), "invalid JSON (a number out of range)");
  }
  return out;
}

}  // namespace

// Checks the shape strictly before copying anything out of an entry. fail() always throws, so the
// code after each check may rely on it.
LanguageTable Localisation::Parse(const std::string& text, const std::string& file, const std::string& language) {
  LinedJson doc = ParseWithLines(text, file);
  auto fail = [&](const std::string& pointer, const std::string& message) {
    throw LoadError(file, "line " + std::to_string(doc.LineOf(pointer)), message);
  };
  const Json& j = doc.json;
  if (!j.is_object()) fail("", "expected an object with \"terms\"");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "terms") fail("/" + it.key(), "unknown key \"" + it.key() + "\"");
  // A "terms" of the wrong type is reported at its own line, a missing one at the line of the
  // enclosing object. The contains() test must come first, since a const Json may not be indexed
  // with an absent key.
  if (!j.contains("terms") || !j["terms"].is_array()) fail(j.contains("terms") ? "/terms" : "", "expected an array \"terms\"");

  LanguageTable table;
  table.language = language;
  const Json& terms = j["terms"];
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const std::string at = "/terms/" + std::to_string(i);
    const Json& e = terms[i];
    if (!e.is_object()) fail(at, "expected a term {\"term\", \"text\", \"category\"}");
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "term" && it.key() != "text" && it.key() != "category") fail(at + "/" + it.key(), "unknown key \"" + it.key() + "\"");
    if (!e.contains("term") || !e["term"].is_string() || e["term"].get<std::string>().empty())
      fail(e.contains("term") ? at + "/term" : at, "expected a non-empty string \"term\"");
    if (!e.contains("text") || !e["text"].is_string()) fail(e.contains("text") ? at + "/text" : at, "expected a string \"text\"");
    if (e.contains("category") && !e["category"].is_string()) fail(at + "/category", "expected a string \"category\"");
    const std::string term = e["term"].get<std::string>();
    // emplace() refuses a key that is already there, so a duplicate is reported at its second
    // appearance.
    if (!table.texts.emplace(term, e["text"].get<std::string>()).second) fail(at + "/term", "term \"" + term + "\" is listed twice");
    // A term without a category is stored with an empty one, which Categories() leaves out.
    table.ordered.emplace_back(term, e.contains("category") ? e["category"].get<std::string>() : "");
  }
  return table;
}

// A missing folder is not an error: there are then no tables, and each term translates to itself.
Localisation::Localisation(World& world) : world_(world) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(world.Assets().Root()) / "localisation";
  std::error_code ec;
  std::vector<fs::path> files;
  if (fs::is_directory(dir, ec))
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory order is unspecified. Sorting makes the same broken table be the one reported each
  // time.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    // A table in the folder that is not a file, or cannot be read, is a broken install, not a missing language.
    if (!fs::is_regular_file(path, ec)) throw LoadError(path.string(), "", "the localisation table is not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LoadError(path.string(), "", "cannot read the localisation table");
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string language = path.stem().string();
    tables_[language] = Parse(ss.str(), path.string(), language);
  }
  const std::string saved = world.Prefs().GetString(kLanguageKey);
  // The saved language wins if it has a table, then the default, then the first by name: with only
  // Russian and Ukrainian, Russian. This choice is neither saved nor announced.
  if (HasLanguage(saved)) current_ = saved;
  else if (!HasLanguage(kDefaultLanguage) && !tables_.empty()) current_ = tables_.begin()->first;
}

std::vector<std::string> Localisation::Languages() const {
  std::vector<std::string> out;
  for (auto& [l, t] : tables_) out.push_back(l);
  return out;
}

bool Localisation::SetLanguage(const std::string& language) {
  if (!HasLanguage(language)) {
    world_.GetLog().Warning("No localisation table for \"" + language + "\"");
    return false;
  }
  // Saved before the comparison, so choosing the language that is already current still records
  // it, for example when it was only a fallback at start.
  world_.Prefs().SetString(kLanguageKey, language);
  if (language == current_) return true;
  // Set before the event, so listeners that call Translate() already get the new language.
  current_ = language;
  LanguageChanged.Invoke(current_);
  return true;
}

// Returns null for an unknown language. The pointer goes into tables_, so it must not outlive this
// object.
const LanguageTable* Localisation::Table(const std::string& language) const {
  auto it = tables_.find(language);
  return it == tables_.end() ? nullptr : &it->second;
}

std::string Localisation::Translate(const std::string& term) const { return Translate(term, current_); }

std::string Localisation::Translate(const std::string& term, const std::string& language) const {
  // Recorded before the lookup, so terms that turn out to be missing are kept too.
  if (recording_) asked_.insert(term);
  if (const LanguageTable* t = Table(language)) {
    auto it = t->texts.find(term);
    // An entry with empty text gives an empty string; only an absent term falls through to itself.
    // The default language is not tried.
    if (it != t->texts.end()) return it->second;
  }
  return term;
}

bool Localisation::HasTerm(const std::string& term) const { return HasTerm(term, current_); }

bool Localisation::HasTerm(const std::string& term, const std::string& language) const {
  const LanguageTable* t = Table(language);
  return t && t->texts.count(term) != 0;
}

std::vector<std::string> Localisation::TermsInCategory(const std::string& category) const {
  auto collect = [&](const LanguageTable* t) {
    std::vector<std::string> out;
    if (t)
      for (const auto& [term, cat] : t->ordered)
        if (cat == category) out.push_back(term);
    return out;
  };
  auto out = collect(Table(current_));
  // The fallback replaces the whole list and never merges: one matching term in the current table
  // is enough to keep the default table out.
  if (out.empty() && current_ != kDefaultLanguage) out = collect(Table(kDefaultLanguage));
  return out;
}

// Lists categories by first appearance: Tutorial, none, Army, Tutorial gives Tutorial, Army.
// Unlike TermsInCategory(), it does not turn to the default language.
std::vector<std::string> Localisation::Categories() const {
  std::vector<std::string> out;
  std::set<std::string> seen;
  if (const LanguageTable* t = Table(current_))
    for (const auto& [term, cat] : t->ordered)
      if (!cat.empty() && seen.insert(cat).second) out.push_back(cat);
  return out;
}

}  // namespace engine
