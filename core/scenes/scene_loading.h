#pragma once
// The first scene is a loading screen: its context loads the game scene
// "GameScene1" in the background, shows the progress and waits for the
// player's tap before it lets its screen close. Two components of the game
// scene add "LogicScene" and "LogicScene_BeanStock" to it when created.
//
// The loading routine belongs to the world, not to a scene object, so it
// outlives the loading scene; the loading screen (its context holder and
// view) is kept across the load and must live until AnimCompletedCommand.

#include <memory>
#include <string>

#include "engine/binding/context.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace core {

class LoadingContext final : public engine::BindingContext {
 public:
  static constexpr const char* kGameScene = "GameScene1";
  /// Before the load starts. Seconds.
  static constexpr double kStartDelay = 0.5;

  explicit LoadingContext(engine::World& world);
  ~LoadingContext() override;

  engine::Bound<float> Progress{*this, "Progress"};       ///< 0 to 1.
  engine::Bound<bool> HasLoaded{*this, "HasLoaded"};      ///< The game scene has finished loading.
  engine::Bound<bool> AnimStarted{*this, "AnimStarted"};  ///< The screen may play its closing animation.
  engine::Bound<bool> IsEnabled{*this, "IsEnabled"};      ///< The loading screen is shown.

  /// The tap: counts only once the game scene has loaded.
  void FinishLoadCommand();
  /// The end of the closing animation.
  void AnimCompletedCommand();

  /// The load failed; the screen stays up.
  bool Failed() const { return failed_; }

 private:
  engine::Routine Loading();
  bool _canContinue = false;
  bool failed_ = false;
  engine::RoutineHandle routine_;
};

/// Adds "LogicScene" to the game scene when created.
class LogicSceneLoader final : public engine::Component {
 public:
  static constexpr const char* kScene = "LogicScene";
  void OnCreated() override { world().LoadSceneAdditive(kScene); }
};

/// Adds "LogicScene_BeanStock" to the game scene when created.
class LogicSceneLoader2 final : public engine::Component {
 public:
  static constexpr const char* kScene = "LogicScene_BeanStock";
  void OnCreated() override { world().LoadSceneAdditive(kScene); }
};

/// A screen's tap control: each press of the primary pointer runs a command
/// by name ("LoadingContext.FinishLoadCommand").
class TapCommandView final : public engine::Component {
 public:
  std::string command;  ///< "Context.Command".
  static void Fields(engine::FieldList<TapCommandView>& f) { f("command", &TapCommandView::command); }
  void OnFrame() override;
};

}  // namespace core
