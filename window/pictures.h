#pragma once
// The screens name their pictures by sprite name; the window draws each as a
// coloured shape from a small table (assets/window/Pictures.json): exact
// names first, then the first "part" a name contains, else a grey tile with
// the name's first letter, so that no picture is a bare name.

#include <string>
#include <vector>

#include "window/rich_text.h"

struct ImDrawList;

namespace window {

struct PictureLook {
  std::string shape = "tile";  ///< "circle", "square", "diamond", "triangle", "shield", "ring", "check", "cross", "tile".
  Rgba colour{0.45f, 0.45f, 0.5f, 1};
  bool operator==(const PictureLook& o) const { return shape == o.shape && colour == o.colour; }
};

class PictureTable {
 public:
  /// Reads the table; a missing or broken file leaves it empty and says why in `error`.
  bool Load(const std::string& path, std::string& error);
  PictureLook LookOf(const std::string& name) const;
  bool Empty() const { return named_.empty() && parts_.empty(); }

 private:
  std::vector<std::pair<std::string, PictureLook>> named_, parts_;
};

/// Draws the look centred in the box, at the given alpha; a tile carries the name's first letter.
void DrawPicture(ImDrawList& draw, float x, float y, float w, float h, const PictureLook& look, const std::string& name,
                 float alpha);

}  // namespace window
