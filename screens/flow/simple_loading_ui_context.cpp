/*
 * Shows and hides the loading overlay through IsEnabled; its own code only ever empties the bar,
 * and progress arrives through the bound ProgressValue.
 */
#include "screens/flow/simple_loading_ui_context.h"

#include "engine/binding/registry.h"

namespace screens {

CASTLE_CONTEXT(SimpleLoadingUIContext);

SimpleLoadingUIContext::SimpleLoadingUIContext(engine::World& world)
    : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  AddCommand("OpenWindowCommand", &SimpleLoadingUIContext::OpenWindowCommand);
  AddCommand("CloseWindowCommand", &SimpleLoadingUIContext::CloseWindowCommand);
}

SimpleLoadingUIContext::~SimpleLoadingUIContext() {
  EndScreen();
  world().ClearInstance<SimpleLoadingUIContext>(this);
}

void SimpleLoadingUIContext::OpenWindowCommand() {
  // Emptied before the overlay is shown, or a bar left full by an earlier replay would appear
  // first.
  ProgressValue = 0;
  IsEnabled = true;
}

void SimpleLoadingUIContext::CloseWindowCommand() { IsEnabled = false; }

}  // namespace screens
