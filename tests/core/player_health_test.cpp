// The hero's health and energy: bounds, the extra reserve that opens at full
// energy and closes when spent, the energy bands and the death signal.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/health/player_health_controller.h"
#include "core/state/player_state_controller.h"
#include "state_test_support.h"

namespace {

using core::EnergyLevel;
using core::PlayerHealthController;
using ::testing::ElementsAre;

// These tests change health and energy through the controller's add and decrease calls and read
// the results from its observable values, from the calls a fake energy bar records, and from the
// death events counted here. The values change at once, while the death event goes over the
// message bus and is counted only after a frame has run. Energy has a second store, the reserve,
// which takes and gives energy only while it is armed; while it is armed, ordinary energy is not
// spent.
class Died final : public core::Handles<core::PlayerDiedEvent> {
 public:
  int count = 0;
  void Handle(const core::PlayerDiedEvent&) override { ++count; }
};

class HealthTest : public ::testing::Test, public statetest::StateWorld {
 protected:
  // The bar is registered before any test asks for the controller, so the controller can report to
  // it from its first change.
  HealthTest() { world.SetInstance<core::IHudEnergyBar>(&hud); }
  PlayerHealthController& H() { return PlayerHealthController::Of(world); }
  statetest::FakeHud hud;
};

TEST_F(HealthTest, StartsFullFromThePlayerStateAndStaysInBounds) {
  auto& h = H();
  EXPECT_EQ(h.Health().Get(), 100.f);
  EXPECT_EQ(h.Energy().Get(), 100.f);
  EXPECT_EQ(h.EnergyExtra().Get(), 0.f);
  EXPECT_EQ(h.EnergyLevel().Get(), EnergyLevel::FULL);
  EXPECT_FALSE(h.ReadyForExtraEnergy());
  h.AddHealth(50);
  EXPECT_EQ(h.Health().Get(), 100.f);
  h.DecreaseHealth(30);
  EXPECT_EQ(h.Health().Get(), 70.f);
  // A negative amount is accepted and stops at the lower bound: 70 - 500 gives 0. Reaching zero
  // this way also marks the hero dead.
  h.AddHealth(-500);
  EXPECT_EQ(h.Health().Get(), 0.f);
  EXPECT_TRUE(h.IsDead().Get());
  h.DecreaseEnergy(250);
  EXPECT_EQ(h.Energy().Get(), 0.f);

  // A raised maximum applies at once.
  core::PlayerStateController::I(world).SetIncreasedByMonumentMaxEnergy();
  EXPECT_EQ(h.MaxEnergy(), 150);
  // 0 + 140 fits under the new maximum of 150; under the old one it would have been cut to 100.
  h.AddEnergy(140, false);
  EXPECT_EQ(h.Energy().Get(), 140.f);
}

TEST_F(HealthTest, SubscribersGetTheValueAtOnceThenEveryChange) {
  auto& h = H();
  std::vector<float> bar;
  auto sub = h.Energy().Subscribe([&](float v) { bar.push_back(v); });
  h.DecreaseEnergy(10);
  // A step of zero leaves the value as it was and is not published, so the list has two entries
  // and not three.
  h.DecreaseEnergy(0);
  EXPECT_THAT(bar, ElementsAre(100.f, 90.f));
}

TEST_F(HealthTest, RestoringToFullOpensTheReserveAndHoldsEnergyThere) {
  auto& h = H();
  h.DecreaseEnergy(10);
  h.AddEnergy(5, true);  // 95, and 95 + 5 reaches 99.9: full and armed
  EXPECT_EQ(h.Energy().Get(), 100.f);
  EXPECT_TRUE(h.ReadyForExtraEnergy());
  // While the reserve is armed this call takes nothing from ordinary energy, which stays at 100.
  h.DecreaseEnergy(10);
  EXPECT_EQ(h.Energy().Get(), 100.f);

  // The reserve has its own upper bound: 0 + 200 is cut to 120.
  h.AddExtraEnergy(200, true);
  EXPECT_EQ(h.EnergyExtra().Get(), 120.f);
  EXPECT_THAT(hud.changes, ElementsAre(true));
  // Ten steps of 10 bring 120 down to 20. Another such step would leave 10, above zero, so the
  // reserve stays open.
  for (int i = 0; i < 10; ++i) h.DecreaseExtraEnergy(10);  // a second a frame, say
  EXPECT_EQ(h.EnergyExtra().Get(), 20.f);
  EXPECT_TRUE(h.ReadyForExtraEnergy());
  h.DecreaseExtraEnergy(19.2f);  // 0.8 left, not more than one step: shut early
  EXPECT_FALSE(h.ReadyForExtraEnergy());
  EXPECT_EQ(h.EnergyExtra().Get(), 0.f);
  EXPECT_THAT(hud.changes, ElementsAre(true, false));

  h.AddEnergy(1, true);  // full again: armed
  h.AddExtraEnergy(0.8f, true);
  // 0.8 - 0.3 leaves 0.5, and one more step of 0.3 would leave 0.2, so the reserve stays open.
  // Closing depends on the size of the step and not on a fixed remainder.
  h.DecreaseExtraEnergy(0.3f);
  EXPECT_FLOAT_EQ(h.EnergyExtra().Get(), 0.5f);
  EXPECT_TRUE(h.ReadyForExtraEnergy());
  h.DecreaseExtraEnergy(0.5f);  // 0, and 0 - 0.5 <= 0: empty and shut
  EXPECT_EQ(h.EnergyExtra().Get(), 0.f);
  EXPECT_FALSE(h.ReadyForExtraEnergy());
  EXPECT_THAT(hud.changes, ElementsAre(true, false, true, false));

  // With the reserve shut, ordinary energy is spent again: 100 - 10 = 90.
  h.DecreaseEnergy(10);
  EXPECT_EQ(h.Energy().Get(), 90.f);
  h.AddExtraEnergy(5, true);  // shut: nothing
  EXPECT_EQ(h.EnergyExtra().Get(), 0.f);
  h.DecreaseExtraEnergy(1);
  EXPECT_THAT(hud.changes, ElementsAre(true, false, true, false));
}

TEST_F(HealthTest, NonRestoringStepsNeverArm) {
  auto& h = H();
  h.DecreaseEnergy(20);
  // 80 + 19.95 = 99.95 is past the 99.9 mark that arms the reserve on a restoring step. The false
  // argument alone keeps it shut, even once energy reaches 100.
  h.AddEnergy(19.95f, false);
  EXPECT_FALSE(h.ReadyForExtraEnergy());
  h.AddEnergy(1, false);
  EXPECT_EQ(h.Energy().Get(), 100.f);
  EXPECT_FALSE(h.ReadyForExtraEnergy());
}

TEST(EnergyBands, FollowTheTable) {
  struct Case {
    float energy;
    EnergyLevel band;
  };
  // Each lower edge belongs to the higher band: 75 is FULL and 74 is HIGH, 1 is LOW and 0.9 is
  // ZERO.
  for (const Case& c : {Case{100, EnergyLevel::FULL}, {75, EnergyLevel::FULL}, {74, EnergyLevel::HIGH}, {50, EnergyLevel::HIGH},
                        {49.9f, EnergyLevel::MEDIUM}, {25, EnergyLevel::MEDIUM}, {24, EnergyLevel::LOW}, {1, EnergyLevel::LOW},
                        {0.9f, EnergyLevel::ZERO}, {0, EnergyLevel::ZERO}}) {
    SCOPED_TRACE(c.energy);
    EXPECT_EQ(PlayerHealthController::BandOf(c.energy, 100), c.band);
  }
}

TEST_F(HealthTest, BandFollowsEveryEnergyValue) {
  auto& h = H();
  std::vector<EnergyLevel> bands;
  auto sub = h.EnergyLevel().Subscribe([&](EnergyLevel l) { bands.push_back(l); });
  h.DecreaseEnergy(26);  // 74
  h.DecreaseEnergy(49);  // 25
  // A large step may jump over a band: from 25 to 0.5 goes straight from MEDIUM to ZERO, and LOW
  // is never published.
  h.DecreaseEnergy(24.5f);  // 0.5
  h.AddEnergy(100, false);
  EXPECT_THAT(bands, ElementsAre(EnergyLevel::FULL, EnergyLevel::HIGH, EnergyLevel::MEDIUM, EnergyLevel::ZERO, EnergyLevel::FULL));
}

TEST_F(HealthTest, DeathIsSentWhenHealthReachesZero) {
  Died died;
  core::MessageBus::Of(world).RegisterHandler(died);
  auto& h = H();
  h.DecreaseHealth(100);
  h.DecreaseHealth(5);  // already dead: no second signal
  // Both decreases happen before this frame, so a count of 1 shows that the second one sent
  // nothing.
  world.RunFrames(1);
  EXPECT_EQ(died.count, 1);
  // Leaving zero clears the dead state, and that lets the next fall to zero send a new event.
  h.AddHealth(h.MaxHealth());  // the respawn
  EXPECT_FALSE(h.IsDead().Get());
  h.DecreaseHealth(100);
  world.RunFrames(1);
  EXPECT_EQ(died.count, 2);
}

}  // namespace
