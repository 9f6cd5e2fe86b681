#include "screens/windows/barracks_list_items.h"

namespace screens {

UnitLocationViewContext::UnitLocationViewContext(engine::World& world)
    : BindingContext(world, kClassName, engine::ContextRole::Item) {
  AddCommand("ClickCommand", &UnitLocationViewContext::ClickCommand);
}

void UnitLocationViewContext::ClickCommand() {
  if (OnClicked) OnClicked(Location);
}

SelectableButtonViewContext::SelectableButtonViewContext(engine::World& world)
    : BindingContext(world, kClassName, engine::ContextRole::Item) {
  AddCommand("OnClickCommand", &SelectableButtonViewContext::OnClickCommand);
}

void SelectableButtonViewContext::OnClickCommand() {
  if (OnClick) OnClick();
}

}  // namespace screens
