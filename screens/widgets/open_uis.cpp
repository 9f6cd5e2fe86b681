#include "screens/widgets/open_uis.h"

#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/sound/audio_manager.h"
#include "screens/window_context.h"

namespace screens {

CASTLE_COMPONENT(OpenUIs);
CASTLE_METHODS(OpenUIs);

BaseWindowContext* OpenUIs::Window() {
  return core::screens::FindAs<BaseWindowContext>(world(), core::screens::kBarracksWindowContext);
}

void OpenUIs::OnPlayerEntered() {
  if (auto* audio = core::AudioManager::I(world())) audio->Interact1();
  if (auto* window = Window()) window->OpenWindow();
}

void OpenUIs::OnPlayerExited() {
  if (auto* window = Window()) window->CloseWindow();
}

// The barracks window keeps no sender: opening for a zone is its plain open.
void OpenUIs::OpenBarracksWindow() {
  if (auto* window = Window()) window->OpenWindow();
}

}  // namespace screens
