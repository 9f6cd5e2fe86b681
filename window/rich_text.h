#pragma once
// The screens' texts carry a few inline tags: "<color=#00A6FF>", "<color=yellow>",
// "<color=\"green\">" ... "</color>" (nested ones stack), and "<b>", "<i>",
// "<size=..>" which the window draws plainly. A tag it does not know, or a
// "<" that opens none, stays in the text as it stands.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace window {

struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

/// A stretch of text in one colour; no colour: the text's own.
struct TextRun {
  std::string text;
  std::optional<Rgba> colour;
  bool operator==(const TextRun& o) const { return text == o.text && colour == o.colour; }
};

/// "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour's name, quoted or not; nullopt if none.
std::optional<Rgba> ParseColour(std::string_view text);
/// The text without its tags, cut where its colour changes; neighbours of one colour are joined.
std::vector<TextRun> ParseRichText(std::string_view text);
/// The text as it reads, tags taken out.
std::string PlainText(std::string_view text);

}  // namespace window
