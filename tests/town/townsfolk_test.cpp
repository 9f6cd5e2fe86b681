// The seven townsfolk in the default town on the fixed clock: the peace's
// hiding and come-out 2 s apart, preparation's work, war's run to hide, the
// tutorial's quick return, the doctor's strolls and treatment, the stable
// girl's petting, and the faults that must not stop a walker's day.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/navigation/navigation.h"
#include "townsfolk_town.h"

namespace {

using namespace towntest;

TEST_F(TownsfolkTown, PeaceHidesAllSevenAtOnceAndBringsThemOutTwoSecondsApartEachWalkingHome) {
  world.RunSeconds(1);
  const double start = world.Clock().time;
  BeginPeace();
  // The first comes out inside the switch; the other six are hidden.
  EXPECT_TRUE(Shown(walkers[0]));
  for (std::size_t i = 1; i < walkers.size(); ++i) EXPECT_FALSE(Shown(walkers[i])) << kFolk[i];

  // -1 stands for not yet seen. The first is entered as 0 at once, because it shows before the
  // clock has moved.
  std::vector<double> out(walkers.size(), -1);
  out[0] = 0;
  // The seventh is due at 6 * 2 = 12 s, so 13 s cover them all. Going step by step catches each
  // one in the step it appears, still at its hiding place and already walking.
  while (world.Clock().time - start < 13) {
    world.Step();
    for (std::size_t i = 0; i < walkers.size(); ++i)
      if (out[i] < 0 && Shown(walkers[i])) {
        out[i] = world.Clock().time - start;
        const std::string hide = std::string(kFolk[i]) + "Hide";
        EXPECT_LT(From(walkers[i], kFolk[i] == std::string("Trader") ? "TraderHide" : hide), 0.6)
            << kFolk[i] << " shows at its hiding place";
        EXPECT_EQ(walkers[i]->CurrentState(), TownWalker::WALK) << kFolk[i];
      }
  }
  for (std::size_t i = 0; i < walkers.size(); ++i) EXPECT_NEAR(out[i], 2.0 * double(i), 0.05) << kFolk[i];

  // Home: the five with a home stand there; the king strolls his walk area,
  // the trader keeps his stall.
  const std::map<std::string, std::string> home = {
      {"Blacksmith", "BlacksmithHome"}, {"Doctor", "DoctorHome"},  {"FarmBoy", "FarmBoyHome"},
      {"Farmer", "FarmerHome"},         {"King", "KingWalkArea"},  {"StableGirl", "StableGirlHome"},
      {"Trader", "TraderStall"}};
  world.RunSeconds(40);
  for (std::size_t i = 0; i < walkers.size(); ++i) {
    // The king goes on strolling, so he may be anywhere in his walk area; the others have to stand
    // at their marker.
    const float near = kFolk[i] == std::string("King") ? 4.5f : 0.5f;
    EXPECT_LT(From(walkers[i], home.at(kFolk[i])), near) << kFolk[i] << " at " << walkers[i]->transform().Position().x
                                                         << ", " << walkers[i]->transform().Position().z;
  }
  EXPECT_TRUE(walkers[0]->IsOnIdle());
  EXPECT_EQ(walkers[0]->CurrentOrder(), Order::PIECE_REST);
}

TEST_F(TownsfolkTown, PreparationFiveSecondsIntoPeaceSendsTheThreeOutToWorkAndKeepsTheOthersHiddenUntilTheNextPeace) {
  BeginPeace();
  // At 5 s the townsfolk due at 0, 2 and 4 s are out and the fourth, due at 6 s, is not, which is
  // why the checks split at index 3.
  world.RunSeconds(5);
  Mode(1);
  world.RunSeconds(1);
  for (std::size_t i = 0; i < walkers.size(); ++i) {
    EXPECT_EQ(Shown(walkers[i]), i < 3) << kFolk[i];
    // The hidden ones only record the order.
    EXPECT_EQ(walkers[i]->CurrentOrder(), Order::PREPARE_WORK) << kFolk[i];
  }
  // Runs well past 12 s, when the last would have come out, so the rest of the peace's round must
  // have been called off and not just delayed.
  world.RunSeconds(20);
  for (std::size_t i = 3; i < walkers.size(); ++i) EXPECT_FALSE(Shown(walkers[i])) << kFolk[i] << " stays hidden";
  Mode(2);
  for (std::size_t i = 3; i < walkers.size(); ++i) {
    EXPECT_FALSE(Shown(walkers[i])) << kFolk[i];
    EXPECT_EQ(walkers[i]->CurrentOrder(), Order::WAR_HIDE) << kFolk[i];
  }
  ASSERT_TRUE(RunUntil([&] { return !Shown(walkers[0]) && !Shown(walkers[1]) && !Shown(walkers[2]); }, 40))
      << "the three at work ran to hide and vanished";
  Mode(0);
  // Half a second past the 12 s at which the seventh comes out. A full round is needed here, as
  // the four left hidden before must appear as well.
  world.RunSeconds(12.5);
  for (std::size_t i = 0; i < walkers.size(); ++i) EXPECT_TRUE(Shown(walkers[i])) << kFolk[i] << " out with the next peace";
}

TEST_F(TownsfolkTown, WarSendsEachRunningAtThreeTimesItsWalkToItsHidingPlaceWhereItVanishes) {
  BeginPeace();
  world.RunSeconds(14);
  Mode(1);
  world.RunSeconds(20);  // at work: routines running
  std::vector<float> walk;
  // Taken before the war as the base for the factor of three. This is the agent's set speed, not
  // its motion, so it also holds for one who is standing or sitting.
  for (auto* w : walkers) walk.push_back(w->Agent()->Speed());
  Mode(2);
  for (std::size_t i = 0; i < walkers.size(); ++i) {
    SCOPED_TRACE(kFolk[i]);
    EXPECT_EQ(walkers[i]->CurrentOrder(), Order::WAR_HIDE);
    EXPECT_TRUE(walkers[i]->Agent()->IsActiveAndEnabled()) << "the farm boy is stood up from his seat";
    EXPECT_FLOAT_EQ(walkers[i]->Agent()->Speed(), 3 * walk[i]);
    // The walkers number their states differently: running is 2 for the king and 3 for the others.
    // The run is asked for a second time because tripling the present speed, not the walking
    // speed, would make it 9 times the walk.
    walkers[i]->SetActionState(TownWalker::RUN == 3 && kFolk[i] != std::string("King") ? 3 : 2);
    EXPECT_FLOAT_EQ(walkers[i]->Agent()->Speed(), 3 * walk[i]) << "a second run does not speed it up again";
  }
  std::vector<bool> vanished(walkers.size(), false);
  ASSERT_TRUE(RunUntil(
      [&] {
        // The distance is checked the moment a walker is first seen hidden, and the flag keeps it
        // from being checked again. The wait ends when all have vanished.
        for (std::size_t i = 0; i < walkers.size(); ++i)
          if (!vanished[i] && !Shown(walkers[i])) {
            vanished[i] = true;
            EXPECT_LT(From(walkers[i], std::string(kFolk[i]) + "Hide"), 0.6) << kFolk[i] << " vanishes on arrival";
          }
        for (bool v : vanished)
          if (!v) return false;
        return true;
      },
      40));
  // Walking again restores the walking speed.
  walkers[0]->SetActionState(TownWalker::WALK);
  // The run must leave the walking speed recoverable, or each war would make the next day's walk
  // faster.
  EXPECT_FLOAT_EQ(walkers[0]->Agent()->Speed(), walk[0]);
}

class NewGameTownsfolk : public TownsfolkTown {
 protected:
  void SetUp() override {
    // Has to be set before the base class builds the town, which then begins as a new game.
    newGame = true;
    TownsfolkTown::SetUp();
  }
};

TEST_F(NewGameTownsfolk, WithTheTutorialsFirstPartOpenAllSevenShowAtOnceInTheQuickSpawnAreaAndGoToWork) {
  ASSERT_EQ(core::ModeChanger::I(world)->GetCurrentMode(), core::WorldModes::PREPARE) << "a new game begins in preparation";
  const engine::Vec3 c = Marker("QuickSpawnArea");
  for (std::size_t i = 0; i < walkers.size(); ++i) {
    SCOPED_TRACE(kFolk[i]);
    EXPECT_TRUE(Shown(walkers[i]));
    // The trader is the exception: he is given PIECE_REST here, whereas in an ordinary preparation
    // he records PREPARE_WORK like the others.
    EXPECT_EQ(walkers[i]->CurrentOrder(), kFolk[i] == std::string("Trader") ? Order::PIECE_REST : Order::PREPARE_WORK);
    // Inside the area (its scale is its size, 20 by 4), a frame's walk allowed.
    const engine::Vec3 p = walkers[i]->transform().Position();
    // Half of 20 is 10 and half of 4 is 2; the 0.2 added to each is the frame's walk.
    EXPECT_LE(std::abs(p.x - c.x), 10.2f);
    EXPECT_LE(std::abs(p.z - c.z), 2.2f);
  }
}

TEST_F(TownsfolkTown, EveryPlaceOfATownspersonIsReachableFromItsHome) {
  auto& nav = world.System<engine::Navigation>();
  // Each list starts from the place its owner lives or, for the trader, works. The other tests
  // wait for walkers to arrive at these markers, so a marker moved off the walkable ground shows
  // up here by name and not as a timeout there.
  const std::map<std::string, std::vector<std::string>> places = {
      {"BlacksmithHome", {"Forge", "BlacksmithHide"}},
      {"DoctorHome", {"DoctorWalkArea", "TreatPoint", "DoctorHide"}},
      {"FarmBoyHome", {"FarmBoyWork", "FarmBoyHide"}},
      {"FarmerHome", {"FarmArea", "FarmerHide"}},
      {"KingHome", {"KingWalkArea", "KingHide"}},
      {"StableGirlHome", {"StableGirlWalkArea", "StableGirlHide"}},
      {"TraderStall", {"TraderHide"}}};
  for (const auto& [home, to] : places)
    for (const auto& place : to) {
      std::vector<engine::Vec3> corners;
      EXPECT_TRUE(nav.CalculatePath(Marker(home), Marker(place), corners)) << home << " to " << place;
    }
}

class TownsfolkWithAStranger : public TownsfolkTown {
 protected:
  void SetUp() override {
    // Assigned before the base SetUp, which calls it while building the world. The stranger must
    // exist before the manager gathers its townsfolk, or it would not be among the eight.
    prepare = [this](engine::World& w) {
      auto* o = stranger = w.CreateObject("Stranger");
      o->transform.SetPosition(engine::Vec3(-30, 0, 84));
      o->AddComponent<town::NPC>();
    };
    TownsfolkTown::SetUp();
  }
  engine::GameObject* stranger = nullptr;  ///< Hidden objects are found by no name.
};

TEST_F(TownsfolkWithAStranger, ATownspersonWithoutAWalkerHidesAndShowsWithTheOthersAndNeverMoves) {
  ASSERT_NE(stranger, nullptr);
  // Stops here if the stranger was not gathered, since its staying in place would then prove
  // nothing.
  ASSERT_EQ(manager->AllNPCs().size(), 8u) << "gathered with the seven";
  BeginPeace();
  EXPECT_FALSE(stranger->ActiveSelf());
  // Seven others come out before it, so it is due at 7 * 2 = 14 s; the rest is slack.
  world.RunSeconds(16.1);  // the eighth comes out 14 s in
  EXPECT_TRUE(stranger->ActiveSelf());
  // Compared exactly, as nothing may move it at all. The same holds below, after the orders for
  // preparation and war that send the others off.
  EXPECT_EQ(stranger->transform.Position(), engine::Vec3(-30, 0, 84));
  Mode(1);
  Mode(2);
  world.RunSeconds(5);
  EXPECT_EQ(stranger->transform.Position(), engine::Vec3(-30, 0, 84));
}

}  // namespace
