#pragma once
// Translation by term. One table per language under the assets folder,
// "localisation/<Language>.json" (English, Russian, Ukrainian):
//
//   {"terms": [
//     {"term": "TutorialText2", "text": "Quick, grab a sword!", "category": "Tutorial"},
//     {"term": "Day", "text": "Day"},
//     ...]}
//
// A term missing from the current language translates to itself. Terms keep
// table order within their category. The current language is kept in the
// preference "CurrentLanguage" between runs. A malformed table fails with one
// error naming the file and the line.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/observable.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {

struct LanguageTable {
  std::string language;
  std::map<std::string, std::string> texts;                    ///< Term to text.
  std::vector<std::pair<std::string, std::string>> ordered;    ///< Term and category, in table order.
};

class Localisation : public WorldSystem {
 public:
  static constexpr const char* kDefaultLanguage = "English";
  static constexpr const char* kLanguageKey = "CurrentLanguage";

  /// Reads every table; throws LoadError ("<file>: line <n>: ...") when one is malformed.
  explicit Localisation(World& world);

  /// Parses one table's text; throws LoadError naming the file and line.
  static LanguageTable Parse(const std::string& text, const std::string& file, const std::string& language);

  std::vector<std::string> Languages() const;
  bool HasLanguage(const std::string& language) const { return tables_.count(language) != 0; }
  const std::string& CurrentLanguage() const { return current_; }
  /// Switches at once and remembers it; an unknown language changes nothing and returns false.
  bool SetLanguage(const std::string& language);
  /// Raised with the new language after a switch.
  Event<const std::string&> LanguageChanged;

  /// The term's text in the current language, or the term itself.
  std::string Translate(const std::string& term) const;
  std::string Translate(const std::string& term, const std::string& language) const;
  bool HasTerm(const std::string& term) const;
  bool HasTerm(const std::string& term, const std::string& language) const;
  /// While on, every term asked for is kept, so that a run can show which
  /// terms it needed (a missing one would show raw).
  void RecordAskedTerms(bool on) { recording_ = on; }
  const std::set<std::string>& AskedTerms() const { return asked_; }
  /// The terms of a category in table order: the current language's table, or
  /// the default language's when the current one lacks the category.
  std::vector<std::string> TermsInCategory(const std::string& category) const;
  std::vector<std::string> Categories() const;

 private:
  const LanguageTable* Table(const std::string& language) const;
  World& world_;
  std::map<std::string, LanguageTable> tables_;
  std::string current_ = kDefaultLanguage;
  bool recording_ = false;
  mutable std::set<std::string> asked_;
};

}  // namespace engine
