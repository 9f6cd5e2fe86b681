#pragma once
// Screen canvas stand-ins: rect transforms and images. Positions are in
// canvas units relative to the parent rect's anchor; a rect's own corners are
// measured from its pivot.
//
// Template data:
//   {"type": "RectTransform", "anchoredPosition": [0, 0], "size": [100, 100], "pivot": [0.5, 0.5]}
//   {"type": "ScreenImage", "sprite": "CoinIcon", "colour": [1, 1, 1, 1], "fillAmount": 1}

#include <array>
#include <string>

#include "engine/presentation/render.h"

namespace engine {

class RectTransform : public Component {
 public:
  Vec2 anchoredPosition{0};
  Vec2 size{100, 100};      ///< Width and height. [Limit: >= 0]
  Vec2 pivot{0.5f, 0.5f};   ///< Fraction of the size. [Limit: 0..1]

  static void Fields(FieldList<RectTransform>& f) {
    f("anchoredPosition", &RectTransform::anchoredPosition)("size", &RectTransform::size)("pivot", &RectTransform::pivot);
  }

  float Width() const { return size.x; }
  float Height() const { return size.y; }
  /// The four corners in the rect's own space: bottom left, top left, top right, bottom right.
  std::array<Vec3, 4> LocalCorners() const;
  /// The corners after the object's transform (rotation and scale included).
  std::array<Vec3, 4> WorldCorners() const;
};

class ScreenImage : public Component {
 public:
  std::string sprite;       ///< Sprite name; empty: none.
  Colour colour = kWhite;
  float fillAmount = 1;     ///< [Limit: 0..1]

  static void Fields(FieldList<ScreenImage>& f) {
    f("sprite", &ScreenImage::sprite)("colour", &ScreenImage::colour)("fillAmount", &ScreenImage::fillAmount);
  }
  bool Visible() const { return IsActiveAndEnabled(); }
  void SetSprite(std::string s) { sprite = std::move(s); }
  void SetColour(const Colour& c) { colour = c; }
};

}  // namespace engine
