#include "screens/flow/simple_cut_scene_context.h"

#include "core/saves/game_starter.h"
#include "core/sound/audio_manager.h"
#include "engine/binding/registry.h"
#include "engine/world.h"

namespace screens {

CASTLE_CONTEXT(SimpleCutSceneContext);

SimpleCutSceneContext::SimpleCutSceneContext(engine::World& world)
    : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  AddCommand("CloseCommand", &SimpleCutSceneContext::CloseCommand);
}

SimpleCutSceneContext::~SimpleCutSceneContext() { EndScreen(); }

void SimpleCutSceneContext::CloseCommand() {
  // A hidden button cannot be pressed; a script or a stale view still may try.
  if (!IsCloseButton) return;
  if (auto* audio = core::AudioManager::I(world())) audio->ClickButton();
  if (auto* starter = core::GameStarter::I(world())) starter->SkipCutScene();
}

}  // namespace screens
