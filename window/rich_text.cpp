/*
 * Turns tagged text into runs of one colour each, and colour words or hex codes into float
 * colours. ParseRichText walks the string once from "<" to "<", keeps the open colours on a stack
 * and asks ParseColour about each colour tag; PlainText joins the resulting runs and drops their
 * colours. Nothing is kept between calls, and malformed input gives an empty optional or literal
 * text rather than an error.
 */
#include "window/rich_text.h"

#include <algorithm>
#include <cctype>

namespace window {

namespace {

// The colour is packed as 0xRRGGBB with no alpha; ParseColour unpacks it and sets alpha to 1.
// Names must be lower case here, because the text is lowered before it is compared.
struct Named {
  const char* name;
  unsigned rgb;
};

// The names the game's texts use, and the common ones beside them.
constexpr Named kNamed[] = {
    {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000},     {"green", 0x008000},  {"lime", 0x00FF00},
    {"blue", 0x0000FF},  {"yellow", 0xFFEB04}, {"orange", 0xFFA500}, {"cyan", 0x00FFFF},   {"aqua", 0x00FFFF},
    {"magenta", 0xFF00FF}, {"purple", 0x800080}, {"grey", 0x808080}, {"gray", 0x808080},   {"brown", 0xA52A2A},
    {"silver", 0xC0C0C0}, {"navy", 0x000080},  {"maroon", 0x800000}, {"olive", 0x808000}, {"teal", 0x008080},
};

// The value 0 to 15, or -1 for any other character. The cast matters because tolower is undefined
// for a negative char.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

std::optional<Rgba> ParseColour(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Only a matching pair of quotes comes off, and spaces inside them are not trimmed again.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
    text = text.substr(1, text.size() - 2);
  if (text.empty()) return std::nullopt;
  if (text.front() == '#') {
    text.remove_prefix(1);
    std::vector<int> d;
    for (char c : text) {
      const int v = Hex(c);
      if (v < 0) return std::nullopt;
      d.push_back(v);
    }
    auto byte = [&](std::size_t i) { return float(d[i] * 16 + d[i + 1]) / 255.0f; };
    // One digit over 15 equals the doubled digit over 255: "8" gives 8/15, the same as 0x88/255.
    // In the longer forms "A6" gives 166/255, about 0.65. Other lengths are refused.
    if (d.size() == 3) return Rgba{float(d[0]) / 15, float(d[1]) / 15, float(d[2]) / 15, 1};
    if (d.size() == 6) return Rgba{byte(0), byte(2), byte(4), 1};
    if (d.size() == 8) return Rgba{byte(0), byte(2), byte(4), byte(6)};
    return std::nullopt;
  }
  const std::string name = Lower(text);
  for (const Named& n : kNamed)
    if (name == n.name)
      return Rgba{float((n.rgb >> 16) & 0xFF) / 255.0f, float((n.rgb >> 8) & 0xFF) / 255.0f, float(n.rgb & 0xFF) / 255.0f, 1};
  return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text) {
  std::vector<TextRun> runs;
  std::vector<std::optional<Rgba>> colours;  // the open colour tags, innermost last
  auto current = [&]() -> std::optional<Rgba> { return colours.empty() ? std::nullopt : colours.back(); };
  auto emit = [&](std::string_view s) {
    if (s.empty()) return;
    // Colours are compared by value, not by tag, so "red" directly followed by "#F00" makes one
    // run.
    if (!runs.empty() && runs.back().colour == current()) runs.back().text.append(s);
    else runs.push_back({std::string(s), current()});
  };

  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('<', i);
    if (open == std::string_view::npos) {
      emit(text.substr(i));
      break;
    }
    emit(text.substr(i, open - i));
    const std::size_t close = text.find('>', open + 1);
    if (close == std::string_view::npos) {
      emit(text.substr(open));
      break;
    }
    const std::string_view tag = text.substr(open + 1, close - open - 1);
    const std::string lower = Lower(tag);
    bool known = true;
    if (StartsWith(lower, "color=")) {
      if (auto c = ParseColour(tag.substr(6))) colours.push_back(c);
      else known = false;
    } else if (lower == "/color") {
      // A closing tag with no colour open is still taken out of the text.
      if (!colours.empty()) colours.pop_back();
    } else if (lower == "b" || lower == "/b" || lower == "i" || lower == "/i" || lower == "/size" ||
               StartsWith(lower, "size=")) {
      // drawn plainly: one font, one size
    } else {
      known = false;
    }
    if (known) {
      i = close + 1;
    } else {
      // Only the "<" is kept as text and the scan resumes right after it, so a real tag further on
      // is still found. In "x < y <b>z</b>" the first "<" pairs with the ">" of "<b>", is not
      // known, and the result reads "x < y z".
      emit(text.substr(open, 1));
      i = open + 1;
    }
  }
  return runs;
}

std::string PlainText(std::string_view text) {
  std::string out;
  for (const TextRun& run : ParseRichText(text)) out += run.text;
  return out;
}

}  // namespace window
