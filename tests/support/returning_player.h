#pragma once
// A game session as a returning player starts it: the tutorial done.

#include "app/play_session.h"
#include "core/saves/saves_manager.h"
#include "temp_dir.h"

namespace testing_support {

/// A player who has finished the tutorial, on the reproducible clock.
inline app::SessionOptions ReturningPlayer(const TempDir& dir) {
  app::SessionOptions o;
  o.onWorld = [](engine::World& w) { core::SavesManager::StoreTutorialCompleted(w.Prefs()); };
  o.world = TestOptions(dir, true);
  o.clock = app::DeviceClock::Reproducible;
  return o;
}

}  // namespace testing_support
