// The screens' inline tags as the window reads them: colours by code and by
// name, nesting, and text that only looks like a tag kept as it stands.

#include "window/rich_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using window::ParseColour;
using window::ParseRichText;
using window::Rgba;
using window::TextRun;

struct ColourCase {
  const char* text;
  std::optional<Rgba> colour;
};

TEST(RichText, ColoursByCodeAndByName) {
  const ColourCase cases[] = {
      {"#00A6FF", Rgba{0, 166 / 255.0f, 1, 1}},
      {"#00a6ff", Rgba{0, 166 / 255.0f, 1, 1}},
      {"#F00", Rgba{1, 0, 0, 1}},
      {"#FF000080", Rgba{1, 0, 0, 128 / 255.0f}},
      {"\"green\"", Rgba{0, 128 / 255.0f, 0, 1}},
      {"yellow", Rgba{1, 235 / 255.0f, 4 / 255.0f, 1}},
      {"Yellow", Rgba{1, 235 / 255.0f, 4 / 255.0f, 1}},
      {"#12345", std::nullopt},
      {"#GG0000", std::nullopt},
      {"sparkly", std::nullopt},
      {"", std::nullopt},
      {"\"\"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseColour(c.text), c.colour) << c.text;
}

struct RunsCase {
  const char* text;
  std::vector<TextRun> runs;
};

TEST(RichText, TheGamesLinesCutWhereTheirColourChanges) {
  const Rgba blue{0, 166 / 255.0f, 1, 1}, green{0, 128 / 255.0f, 0, 1}, yellow{1, 235 / 255.0f, 4 / 255.0f, 1};
  const RunsCase cases[] = {
      // The upgrade window's line and the confirmation's question, as the screens make them.
      {"Arrows: <color=#00A6FF>7.5/min</color> <color=\"green\">(+2.5/min)</color>",
       {{"Arrows: ", {}}, {"7.5/min", blue}, {" ", {}}, {"(+2.5/min)", green}}},
      {"Sell it for <color=yellow>15 gold</color> ?", {{"Sell it for ", {}}, {"15 gold", yellow}, {" ?", {}}}},
      // Nested colours stack; a close without an open is dropped.
      {"<color=yellow>a<color=#00A6FF>b</color>c</color></color>d",
       {{"a", yellow}, {"b", blue}, {"c", yellow}, {"d", {}}}},
      // Tags drawn plainly vanish and join their neighbours.
      {"<b>bold</b> and <size=20>big</size>", {{"bold and big", {}}}},
      // What only looks like a tag stays.
      {"1 < 2 and <-- back", {{"1 < 2 and <-- back", {}}}},
      {"<color=sparkly>x</color>", {{"<color=sparkly>x", {}}}},
      {"open <color=#00A6FF", {{"open <color=#00A6FF", {}}}},
      {"Привет <color=yellow>мир</color>", {{"Привет ", {}}, {"мир", yellow}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRichText(c.text), c.runs) << c.text;
  EXPECT_EQ(window::PlainText("Level: <color=#00A6FF>2</color>"), "Level: 2");
}

}  // namespace
