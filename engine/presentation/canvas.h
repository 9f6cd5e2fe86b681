#pragma once
// Screen canvas stand-ins: rect transforms and images. Positions are in
// canvas units relative to the parent rect's anchor; a rect's own corners are
// measured from its pivot.
//
// Template data:
//   {"type": "RectTransform", "anchoredPosition": [0, 0], "size": [100, 100], "pivot": [0.5, 0.5]}
//   {"type": "ScreenImage", "sprite": "CoinIcon", "colour": [1, 1, 1, 1], "fillAmount": 1}
//   {"type": "GridLayoutGroup", "cellSize": [100, 100]}
//   {"type": "LayoutElement", "ignoreLayout": false}
//   {"type": "InputField", "text": ""}

#include <array>
#include <string>

#include "engine/observable.h"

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

/// Lays its children out in cells of one size.
class GridLayoutGroup : public Component {
 public:
  Vec2 cellSize{100, 100};  ///< [Limit: >= 0]
  static void Fields(FieldList<GridLayoutGroup>& f) { f("cellSize", &GridLayoutGroup::cellSize); }
};

/// A child's say in its parent's layout.
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;  ///< Placed by hand, left out of the parent's layout.
  static void Fields(FieldList<LayoutElement>& f) { f("ignoreLayout", &LayoutElement::ignoreLayout); }
};

/// A one-line text field the player types into.
class InputField : public Component {
 public:
  std::string text;
  static void Fields(FieldList<InputField>& f) { f("text", &InputField::text); }

  const std::string& Text() const { return text; }
  /// A new text (typed or set): ValueChanged when it differs.
  void SetText(const std::string& t);
  /// The player left the field (enter, or a click elsewhere).
  void EndEdit() { EndEdited.Invoke(text); }

  Event<const std::string&> ValueChanged;
  Event<const std::string&> EndEdited;
};

}  // namespace engine
