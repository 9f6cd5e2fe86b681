#include "window/fonts.h"

#include <imgui.h>

#include <algorithm>
#include <filesystem>

namespace window {

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

namespace {

/// Latin with its extensions, Cyrillic, general punctuation, currency signs
/// and arrows; and the replacement character, which ImGui then draws for a
/// letter the font lacks, so a missing one never passes for a "?".
const ImWchar kRanges[] = {0x0020, 0x024F, 0x0400, 0x052F, 0x2000, 0x206F, 0x20A0,
                           0x20CF, 0x2190, 0x21FF, 0xFFFD, 0xFFFD, 0};

/// The next code point of UTF-8 text; a broken byte reads as U+FFFD.
unsigned NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || i + std::size_t(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  unsigned c = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto n = static_cast<unsigned char>(s[i + std::size_t(k)]);
    if ((n & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (n & 0x3F);
  }
  i += std::size_t(extra) + 1;
  return c;
}

}  // namespace

float FontPoints(int windowHeight) { return std::clamp(18.0f * float(windowHeight) / 720.0f, 9.0f, 48.0f); }

bool LoadScreenFont(ImFontAtlas& atlas, float pixels, std::string& error) {
  atlas.Clear();
  std::error_code ec;
  if (std::filesystem::is_regular_file(kFontPath, ec)) {
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    if (atlas.AddFontFromFileTTF(kFontPath, pixels, &config, kRanges)) return true;
    error = std::string("the font ") + kFontPath + " could not be read";
  } else {
    error = std::string("no font at ") + kFontPath + " (fonts-dejavu-core): only Latin letters read";
  }
  ImFontConfig config;
  config.SizePixels = pixels;
  atlas.AddFontDefault(&config);
  return false;
}

std::string MissingGlyphs(const ImFont& font, std::string_view utf8) {
  std::string missing;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t from = i;
    const unsigned c = NextCodePoint(utf8, i);
    if (c == '\n' || c == '\r' || c == '\t') continue;
    if (c > 0xFFFF || !font.FindGlyphNoFallback(ImWchar(c))) missing.append(utf8.substr(from, i - from));
  }
  return missing;
}

}  // namespace window
