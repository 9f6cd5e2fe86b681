#pragma once
// Small stand-ins for the war and defence tests: records on bare objects,
// and recorders for the partners the records report to (experience, the
// can-win flag, the defeat window, the hero's health bar).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/play_session.h"
#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "core/saves/saves_manager.h"
#include "engine/physics/collider.h"
#include "engine/world.h"
#include "hero/level_manager.h"
#include "screens/flow/defeat_ui_context.h"
#include "temp_dir.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/partners.h"

namespace wartest {

/// The units of a list that are still there and not dead, in list order.
inline std::vector<war::NewOrcAI*> Living(const std::vector<engine::Handle<war::NewOrcAI>>& units) {
  std::vector<war::NewOrcAI*> out;
  for (auto& h : units)
    if (h && !h->Record()->IsDead()) out.push_back(h.Get());
  return out;
}

/// Records every grant; in the town it then hands each on to the hero's
/// level, which it stands in front of.
struct ExperienceRecorder : core::IExperienceReceiver {
  std::vector<float> grants;
  std::function<void(float)> forward;
  void AddXP(float xp) override {
    grants.push_back(xp);
    if (forward) forward(xp);
  }
  float Total() const {
    float t = 0;
    for (float g : grants) t += g;
    return t;
  }
};

/// Records every defeat; in the town it then hands each on to the town's
/// defeat window, which it stands in front of.
struct DefeatRecorder : battle::IDefeatScreen {
  std::vector<std::pair<double, int>> opened;  ///< Game time, case.
  engine::World* world = nullptr;
  std::function<void(int)> forward;
  void OpenDefeat(int reason) override {
    opened.emplace_back(world->Clock().time, reason);
    if (forward) forward(reason);
  }
};

struct HealthRecorder : battle::IHeroHealthView {
  std::vector<float> levels;
  void SetHealthLevel(float f) override { levels.push_back(f); }
};

/// A world for one test with its own data folder and a captured log.
class WarWorld : public ::testing::Test {
 protected:
  WarWorld() : world(testing_support::TestOptions(dir, true)) {
    world.SetInstance<core::IExperienceReceiver>(&xp);
    defeat.world = &world;
    world.SetInstance<battle::IDefeatScreen>(&defeat);
    world.SetInstance<battle::IHeroHealthView>(&health);
  }
  ~WarWorld() override {
    world.ClearInstance<core::IExperienceReceiver>(&xp);
    world.ClearInstance<battle::IDefeatScreen>(&defeat);
    world.ClearInstance<battle::IHeroHealthView>(&health);
  }

  /// A unit object with its record and a tagged body collider on a child.
  template <class Record>
  Record* MakeUnit(const std::string& name, const engine::Vec3& at, const char* tag, int layer) {
    engine::GameObject* o = world.CreateObject(name);
    o->transform.SetPosition(at);
    o->SetLayer(layer);
    auto* r = o->AddComponent<Record>();
    engine::GameObject* body = world.CreateObject(name + "Body", o);
    body->SetTag(tag);
    body->SetLayer(layer);
    auto* c = body->AddComponent<engine::CapsuleCollider>();
    c->radius = 0.3f;
    c->height = 1.8f;
    c->center = engine::Vec3(0, 0.9f, 0);
    return r;
  }
  battle::EnemyUnit* MakeEnemy(const std::string& name, engine::Vec3 at = engine::Vec3(0)) {
    return MakeUnit<battle::EnemyUnit>(name, at, battle::kEnemyUnitTag, world.LayerByName("Enemies"));
  }
  battle::Defender* MakeDefender(const std::string& name, engine::Vec3 at = engine::Vec3(0)) {
    return MakeUnit<battle::Defender>(name, at, battle::kDefenderTag, world.LayerByName("Units"));
  }
  /// Runs frames until the test holds or the time is up; true when it held.
  bool RunUntil(const std::function<bool()>& test, double seconds) { return world.RunUntil(test, seconds); }
  /// The day cycle's flag that the war can still be won.
  bool& CanWinFlag() { return core::MainGameController::Of(world).CanWin; }
  /// Lets first-frame hooks run (health is filled there).
  void Settle() { world.Step(); }
  /// The default town as the game loads it (its game scene, then a frame later
  /// its logic scenes), settled; beforeFirstFrame runs once the game scene is
  /// made, before its first frame.
  /// Unless newGame is set first, the data folder is a returning player's,
  /// who has done the tutorial: the tests of the town play the days, and the
  /// tutorial's own tests start a new game.
  void LoadTown(const std::function<void(engine::World&)>& beforeFirstFrame = {}) {
    if (!newGame) core::SavesManager::StoreTutorialCompleted(world.Prefs());
    app::LoadTown(world, beforeFirstFrame);
    // The town's level manager took the experience over as it was made.
    world.SetInstance<core::IExperienceReceiver>(&xp);
    xp.forward = [this](float gain) {
      if (auto* level = hero::LevelManager::I(world)) level->AddXP(gain);
    };
    // So did the town's defeat window with the defeats.
    world.SetInstance<battle::IDefeatScreen>(&defeat);
    defeat.forward = [this](int reason) {
      if (auto* window = screens::DefeatUIContext::I(world)) window->OpenDefeat(reason);
    };
  }
  int LogCount(const std::string& line) {
    int n = 0;
    for (const auto& l : world.GetLog().Lines())
      if (l.text == line) ++n;
    return n;
  }

  bool newGame = false;
  testing_support::TempDir dir;
  engine::World world;
  ExperienceRecorder xp;
  DefeatRecorder defeat;
  HealthRecorder health;
};

}  // namespace wartest
