#pragma once
// The small item contexts the army windows list: a post button (the target
// posts) and a selectable "from" button with its unit count (the source
// posts). The owning window makes each item, fills it and keeps it in one of
// its bound lists; a click calls the item's command by name, and the item
// hands it to the window through the callback the window stored. An item
// whose callback was never set ignores the click.

#include <functional>
#include <string>

#include "core/state/game_enums.h"
#include "engine/binding/context.h"

namespace screens {

/// One post button.
class UnitLocationViewContext final : public engine::BindingContext {
 public:
  static constexpr const char* kClassName = "UnitLocationViewContext";
  explicit UnitLocationViewContext(engine::World& world);

  engine::Bound<std::string> Icon{*this, "Icon"};                ///< Sprite name of the button.
  engine::Bound<std::string> IconOverlay{*this, "IconOverlay"};  ///< Drawn over it while selected.
  engine::Bound<std::string> Title{*this, "Title"};              ///< The translated post name.
  engine::Bound<bool> IsSelected{*this, "IsSelected"};

  core::UnitLocation Location = core::UnitLocation::Wall;
  std::function<void(core::UnitLocation)> OnClicked;

  void ClickCommand();
};

/// One "from" button: a post and how many units stand there.
class SelectableButtonViewContext final : public engine::BindingContext {
 public:
  static constexpr const char* kClassName = "SelectableButtonViewContext";
  explicit SelectableButtonViewContext(engine::World& world);

  engine::Bound<std::string> Icon{*this, "Icon"};
  engine::Bound<std::string> IconOverlay{*this, "IconOverlay"};
  engine::Bound<std::string> Title{*this, "Title"};  ///< The translated "from" name of the post.
  engine::Bound<int> Count{*this, "Count"};
  engine::Bound<bool> IsSelected{*this, "IsSelected"};

  std::function<void()> OnClick;

  void OnClickCommand();
};

}  // namespace screens
