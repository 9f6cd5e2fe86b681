#pragma once
// The screens' font: DejaVu Sans from the system's fonts-dejavu-core, with
// Latin, Cyrillic and the common punctuation, so that every language of the
// tables reads. Its size follows the window's height (the screens are laid
// out in fractions of it) and is rasterised at the display's pixel density.

#include <string>
#include <string_view>

struct ImFont;
struct ImFontAtlas;

namespace window {

extern const char* const kFontPath;

/// The text's height in window points for a window this many points high.
float FontPoints(int windowHeight);
/// Fills the atlas with the screens' font at `pixels`; without the font file
/// it takes ImGui's own (Latin only), returns false and says why in `error`.
bool LoadScreenFont(ImFontAtlas& atlas, float pixels, std::string& error);
/// The characters of the UTF-8 text the font has no glyph for, as UTF-8.
std::string MissingGlyphs(const ImFont& font, std::string_view utf8);

}  // namespace window
