#pragma once
// The small item contexts of the army's windows: the barracks' unit types,
// posts and training rows, and the army window's "from" buttons. The window
// that owns a list makes each item, fills it and hands it a callback; a
// click on the item's button (its command by name) goes back through that
// callback, and an item without one does nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "core/state/game_enums.h"
#include "engine/binding/context.h"
#include "engine/presentation/render.h"

namespace screens {

/// One unit type of the barracks window, with its price.
class UnitViewContext final : public engine::BindingContext {
 public:
  explicit UnitViewContext(engine::World& world);

  engine::Bound<int> Price{*this, "Price"};
  engine::Bound<std::string> Icon{*this, "Icon"};  ///< Sprite name.
  engine::Bound<bool> IsSelected{*this, "IsSelected"};

  core::UnitType UnitType = core::UnitType::Swordsmen;
  std::function<void(core::UnitType)> OnUnitSelected;

  void ClickCommand();
};

/// One post button (the barracks' posts, the army window's targets).
class UnitLocationViewContext final : public engine::BindingContext {
 public:
  explicit UnitLocationViewContext(engine::World& world);

  engine::Bound<std::string> Icon{*this, "Icon"};
  engine::Bound<std::string> IconOverlay{*this, "IconOverlay"};  ///< Drawn over the icon while selected.
  engine::Bound<std::string> Title{*this, "Title"};
  engine::Bound<bool> IsSelected{*this, "IsSelected"};

  core::UnitLocation Location = core::UnitLocation::Wall;
  std::function<void(core::UnitLocation)> OnClicked;

  void ClickCommand();
};

/// One trainee of the barracks' training list.
class UnitProgressViewContext final : public engine::BindingContext {
 public:
  explicit UnitProgressViewContext(engine::World& world);

  /// Elapsed share of the training time, 0 to 1; 0 also for a due trainee.
  engine::Bound<float> Progress{*this, "Progress"};
  engine::Bound<engine::Colour> Color{*this, "Color"};
  engine::Bound<std::string> Icon{*this, "Icon"};

  std::string Uid;                ///< The training request's id.
  std::int64_t SpawnTime = 0;     ///< When the unit is due, in device-clock ticks.
  core::UnitType UnitType = core::UnitType::Swordsmen;

  /// Takes the remaining share of the training time: Progress = 1 - remaining.
  void SetProgress(float remaining) { Progress = 1.0f - remaining; }
};

/// One "from" button of the army window, with the units at its post.
class SelectableButtonViewContext final : public engine::BindingContext {
 public:
  explicit SelectableButtonViewContext(engine::World& world);

  engine::Bound<std::string> Icon{*this, "Icon"};
  engine::Bound<std::string> IconOverlay{*this, "IconOverlay"};
  engine::Bound<std::string> Title{*this, "Title"};
  engine::Bound<int> Count{*this, "Count"};
  engine::Bound<bool> IsSelected{*this, "IsSelected"};

  std::function<void()> OnClick;

  void OnClickCommand();
};

}  // namespace screens
