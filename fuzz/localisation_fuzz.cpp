// Fuzzes the localisation table parser. A table either loads or is refused
// with one LoadError naming the file and a line of it; a loaded table keeps
// every term with its text and in table order, and no input may cost more
// than its size in time or memory (deep nesting and long keys included).

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/localisation/localisation.h"
#include "engine/reflect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (std::size_t(1) << 16)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string file = "localisation/Fuzz.json";
  try {
    const engine::LanguageTable table = engine::Localisation::Parse(input, file, "Fuzz");
    if (table.language != "Fuzz") __builtin_trap();
    if (table.ordered.size() != table.texts.size()) __builtin_trap();  // a term listed twice got through
    for (const auto& [term, category] : table.ordered)
      if (term.empty() || !table.texts.count(term)) __builtin_trap();
  } catch (const engine::LoadError& e) {
    if (e.File() != file) __builtin_trap();
    if (e.JsonPath().rfind("line ", 0) != 0) __builtin_trap();  // every refusal names a line
    const int line = std::stoi(e.JsonPath().substr(5));
    std::size_t lines = 1;
    for (char c : input) lines += c == '\n';
    if (line < 1 || std::size_t(line) > lines) __builtin_trap();
  }
  return 0;
}
