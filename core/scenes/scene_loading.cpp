#include "core/scenes/scene_loading.h"

#include "engine/binding/registry.h"
#include "engine/input/input.h"

namespace core {

CASTLE_CONTEXT(LoadingContext);
CASTLE_COMPONENT(LogicSceneLoader);
CASTLE_COMPONENT(LogicSceneLoader2);
CASTLE_COMPONENT(TapCommandView);

LoadingContext::LoadingContext(engine::World& world) : BindingContext(world, "LoadingContext") {
  PublishInstance(this);
  AddCommand("FinishLoadCommand", &LoadingContext::FinishLoadCommand);
  AddCommand("AnimCompletedCommand", &LoadingContext::AnimCompletedCommand);
  IsEnabled = true;
  routine_ = world.StartGlobalRoutine(Loading(), "LoadingContext");
}

LoadingContext::~LoadingContext() {
  // The routine is the world's: it must not wake up on a context that is gone.
  world().Routines().Stop(routine_);
}

engine::Routine LoadingContext::Loading() {
  co_await engine::Wait(kStartDelay);
  auto load = world().LoadSceneAsync(kGameScene);
  while (!load->done) {
    Progress = load->progress;
    co_await engine::NextFrame();
  }
  if (!load->error.empty()) {
    // The world has logged the reason; a screen that never says "loaded"
    // is better than a game scene that is not there.
    failed_ = true;
    co_return;
  }
  Progress = load->progress;
  HasLoaded = true;
  while (!_canContinue) co_await engine::NextFrame();
  AnimStarted = true;
}

void LoadingContext::FinishLoadCommand() {
  if (HasLoaded) _canContinue = true;
}

void LoadingContext::AnimCompletedCommand() { IsEnabled = false; }

void TapCommandView::OnFrame() {
  if (command.empty() || !world().System<engine::Input>().PointerDown()) return;
  auto& registry = world().System<engine::BindingRegistry>();
  const auto dot = command.find('.');
  if (dot == std::string::npos || !registry.Find(command.substr(0, dot))) return;
  registry.Invoke(command);
}

}  // namespace core
