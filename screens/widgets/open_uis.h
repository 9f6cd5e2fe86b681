#pragma once
// The barracks' trigger zone: the hero walking in opens the barracks window
// (after the interaction sound), walking out closes it. The window is
// reached by its class name; while it does not exist the steps are skipped.
//
// Template data: {"type": "OpenUIs"} beside a trigger collider.

#include "core/flow/screen_names.h"
#include "core/zones/player_trigger_controller.h"
#include "engine/presentation/methods.h"
#include "engine/reflect.h"

namespace screens {

class BaseWindowContext;

class OpenUIs : public core::PlayerTriggerController {
 public:
  static void Methods(engine::MethodList<OpenUIs>& m) {
    m("OpenBarracksWindow", &OpenUIs::OpenBarracksWindow)("OpenProgressUIWindow", &OpenUIs::OpenProgressUIWindow);
  }

  /// Opens the barracks window for this zone (a window already open stays as it is).
  void OpenBarracksWindow();
  /// Left in the scene data of an older button; does nothing.
  void OpenProgressUIWindow() {}

 protected:
  void OnPlayerEntered() override;
  void OnPlayerExited() override;

 private:
  BaseWindowContext* Window();
};

}  // namespace screens
