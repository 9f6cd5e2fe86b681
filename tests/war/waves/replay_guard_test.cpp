// The defeat window's replay pressed more than once in the default town:
// the first press starts the replay, the others are ignored while its
// loading overlay is up. One replay, preparation 4 s after the first press,
// the army rebuilt once.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "battle/defender.h"
#include "core/flow/mode_changer.h"
#include "core/partners.h"
#include "war/waves/new_wave_spawner.h"
#include "town_war_fixture.h"

namespace {

using Modes = core::ModeChanger::Modes;

/// Stands in front of the town's army spawner, counting its rebuilds.
struct ArmyRebuilds : core::IArmyStartSpawner {
  core::IArmyStartSpawner* town = nullptr;
  int calls = 0;
  void SpawnArmy() override {
    ++calls;
    if (town) town->SpawnArmy();
  }
  bool Rebuilding() const override { return town && town->Rebuilding(); }
};

struct Presses {
  const char* name;
  double secondPressAt;  ///< Seconds after the first press.
};
void PrintTo(const Presses& p, std::ostream* os) { *os << p.name; }

class ReplayGuard : public wartest::TownWar, public ::testing::WithParamInterface<Presses> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadWarTown(true));
    army.town = world.Instance<core::IArmyStartSpawner>();
    ASSERT_NE(army.town, nullptr);
    world.SetInstance<core::IArmyStartSpawner>(&army);
    replays_ = spawner->replayStarted.Subscribe([this](int n) { replays.push_back(n); });
    called_ = spawner->waveCalled.Subscribe([this](const war::Wave& w) { called.push_back(w.number); });
  }
  void TearDown() override {
    world.ClearInstance<core::IArmyStartSpawner>(&army);
    if (army.town) world.SetInstance<core::IArmyStartSpawner>(army.town);
  }
  Modes Mode() { return core::ModeChanger::CurrentMode(world); }
  /// The defenders of the army standing now (not the hero, captain or princess).
  int ArmyUnits() {
    int n = 0;
    for (auto* d : world.FindObjectsOfType<battle::Defender>()) {
      const auto k = d->GetKind();
      const bool army = k == battle::Defender::Kind::SOLDIER || k == battle::Defender::Kind::ARCHER ||
                        k == battle::Defender::Kind::KNIGHT || k == battle::Defender::Kind::CROSSBOW;
      if (army && !d->IsDead() && !d->gameObject().Destroyed()) ++n;
    }
    return n;
  }
  /// The hero falls in war: the battle is lost and the defeat window opens.
  void LoseTheWar() {
    switcher->SetMode(int(Modes::PIECE));
    switcher->SetMode(int(Modes::PREPARE));
    world.RunSeconds(2);
    switcher->SetMode(int(Modes::WAR));
    world.RunSeconds(3);
    for (auto* d : world.FindObjectsOfType<battle::Defender>())
      if (d->GetKind() == battle::Defender::Kind::MAIN_HERO) d->GetDamage(100000);
    ASSERT_TRUE(RunUntil([&] { return !defeat.opened.empty(); }, 3)) << "the defeat window opens";
    world.RunSeconds(1);
  }

  ArmyRebuilds army;
  std::vector<int> replays, called;

 private:
  engine::Subscription replays_, called_;
};

TEST_P(ReplayGuard, ReplayPressedTwiceReplaysOnce) {
  const Presses p = GetParam();
  LoseTheWar();
  ASSERT_EQ(Mode(), Modes::WAR);
  const auto calledBefore = called.size();

  const double first = world.Clock().time;
  spawner->RestartFromPrepareMode();
  if (p.secondPressAt > 0) {
    ASSERT_TRUE(RunUntil([&] { return world.Clock().time - first >= p.secondPressAt - 1e-9; }, p.secondPressAt + 1));
  }
  ASSERT_TRUE(spawner->Replaying());
  const float progressAtSecond = spawner->LoadingProgress();
  spawner->RestartFromPrepareMode();
  EXPECT_EQ(spawner->LoadingProgress(), progressAtSecond) << "the overlay does not start over";

  ASSERT_TRUE(RunUntil([&] { return Mode() == Modes::PREPARE; }, 8)) << "preparation begins";
  EXPECT_NEAR(world.Clock().time - first, 4, 2.0 / 60) << "4 s after the first press";
  EXPECT_FALSE(spawner->Replaying());
  EXPECT_EQ(spawner->LoadingProgress(), 1.0f);
  world.RunSeconds(5);  // the rebuilt army takes its posts
  EXPECT_EQ(replays, std::vector<int>{1}) << "one replay";
  EXPECT_EQ(LogCount("wave 1 is replayed"), 1);
  EXPECT_EQ(army.calls, 1) << "the army is rebuilt once";
  EXPECT_GT(ArmyUnits(), 0) << "and stands again";
  EXPECT_EQ(called.size() - calledBefore, 1u) << "the wave is called once for the new preparation";
  EXPECT_EQ(Mode(), Modes::PREPARE);
  EXPECT_TRUE(CanWinFlag());
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Presses, ReplayGuard,
                         ::testing::Values(Presses{"TwoInOneFrame", 0}, Presses{"TheSecondTwoSecondsIn", 2}),
                         [](const ::testing::TestParamInfo<Presses>& i) { return std::string(i.param.name); });

}  // namespace
