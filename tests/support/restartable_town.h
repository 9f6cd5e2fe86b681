#pragma once
// The default town started as a player's game starts (the scenes loaded one
// after the other, then the saved mode), and started again on the same data
// folder as a player's restart would: for scenario tests of what the town
// keeps across a restart.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/play_session.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "engine/world.h"
#include "hero/character_controller.h"
#include "temp_dir.h"

namespace testing_support {

class RestartableTown : public ::testing::Test {
 protected:
  /// Starts (or starts again) the town; `before` edits the stored keys first.
  void Start(const std::function<void(engine::Preferences&)>& before = {}) {
    if (world) world->Step();  // the frame's end stores what it changed
    world.reset();
    world = std::make_unique<engine::World>(TestOptions(dir, true));
    if (before) before(world->Prefs());
    core::SavesManager::StoreTutorialCompleted(world->Prefs());  // a returning player's start: peace
    app::LoadTown(*world);
    // The start of play: peace, or the saved preparation or war (which starts as preparation).
    core::SavesManager::I(*world)->LoadGame();
    world->RunSeconds(0.5);
    hero = hero::CharacterController::Ref(*world);
    ASSERT_NE(hero, nullptr);
  }
  /// A new game: the data folder emptied first.
  void StartNew() {
    Start([](engine::Preferences& p) { p.DeleteAll(); });
  }
  /// The game's mode moved on as its timer moves it (0 peace, 1 preparation,
  /// 2 war): the mode switch follows at the next poll.
  void Mode(int m) {
    core::MainGameController::Of(*world).GameMode.Set(static_cast<core::GameMode>(m));
    world->Step();
    world->Step();
  }
  /// War and back: a new day's peace.
  void NewDay() {
    Mode(2);
    Mode(0);
  }
  core::PlayerStateController& State() { return core::PlayerStateController::I(*world); }
  int Beans() { return State().State().Bank().Beans(); }
  int Coins() { return State().State().Bank().Coins(); }
  int Gems() { return State().State().Bank().Gems(); }
  engine::Preferences& Prefs() { return world->Prefs(); }
  /// The hero put on the spot, one physics step for his zones to notice.
  void Put(const engine::Vec3& at, double seconds = 0.1) {
    hero->transform().SetPosition(at);
    world->RunSeconds(seconds);
  }
  template <class T>
  int Count() {
    return int(world->FindObjectsOfType<T>().size());
  }

  TempDir dir;
  std::unique_ptr<engine::World> world;
  hero::CharacterController* hero = nullptr;
};

}  // namespace testing_support
