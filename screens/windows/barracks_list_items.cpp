/*
 * Connects each clickable list item's button command to the callback its owner supplied, handing
 * back the item's own UnitType or Location so that one handler can serve a whole list. The
 * progress item takes no clicks and registers no command.
 */
#include "screens/windows/barracks_list_items.h"

namespace screens {

UnitViewContext::UnitViewContext(engine::World& world) : BindingContext(world, "UnitViewContext", engine::ContextRole::Item) {
  AddCommand("ClickCommand", &UnitViewContext::ClickCommand);
}

void UnitViewContext::ClickCommand() {
  if (OnUnitSelected) OnUnitSelected(UnitType);
}

UnitLocationViewContext::UnitLocationViewContext(engine::World& world)
    : BindingContext(world, "UnitLocationViewContext", engine::ContextRole::Item) {
  AddCommand("ClickCommand", &UnitLocationViewContext::ClickCommand);
}

void UnitLocationViewContext::ClickCommand() {
  if (OnClicked) OnClicked(Location);
}

UnitProgressViewContext::UnitProgressViewContext(engine::World& world)
    : BindingContext(world, "UnitProgressViewContext", engine::ContextRole::Item) {}

SelectableButtonViewContext::SelectableButtonViewContext(engine::World& world)
    : BindingContext(world, "SelectableButtonViewContext", engine::ContextRole::Item) {
  AddCommand("OnClickCommand", &SelectableButtonViewContext::OnClickCommand);
}

void SelectableButtonViewContext::OnClickCommand() {
  // No argument is passed, so the callback itself must know which button it belongs to.
  if (OnClick) OnClick();
}

}  // namespace screens
