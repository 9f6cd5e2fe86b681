// The older standalone knight, carried by its own template, in the default
// town: it takes and leaves posts uncounted, follows the war, never fights.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "defence/knight/new_knight_ai.h"
#include "defence/population/new_population_controller.h"
#include "defence/rest/rest_infrustructure.h"
#include "defence/soldier/soldier_base.h"
#include "defence_town.h"
#include "engine/input/input.h"
#include "engine/navigation/nav_agent.h"

namespace {

using defence::NewKnightAI;
using OS = NewKnightAI::OrderState;

// Puts the older knight into the full town, where the wall, the line and the camp are real. The
// population counters are watched to show that his postings leave them alone.
class OlderKnightInTown : public defencetest::DefenceTown {
 protected:
  void SetUp() override {
    DefenceTown::SetUp();
    population = defence::NewPopulationController::I(world);
    // The town may come without a population controller, and the count checks need one, so it is
    // added only when none is found.
    if (!population) population = world.CreateObject("Tally")->AddComponent<defence::NewPopulationController>();
  }
  NewKnightAI* Knight(const engine::Vec3& at) { return world.Instantiate("OlderKnight", at)->GetComponent<NewKnightAI>(); }
  // Tells only that he has stopped, not where, so the tests measure the distance to the place
  // afterwards.
  bool Arrives(NewKnightAI* k, double seconds = 40) {
    return RunUntil([&] { return k->IsOnIdle(); }, seconds);
  }
  int Live(core::UnitLocation post) { return population->LiveCount(post, core::UnitType::Knight); }
  defence::NewPopulationController* population = nullptr;
};

// Handles are compared by the object they point to, so one whose object is gone does not match a
// living defender.
bool Holds(const std::vector<engine::Handle<battle::Defender>>& list, const battle::Defender* d) {
  return std::any_of(list.begin(), list.end(), [d](const auto& h) { return h.Get() == d; });
}

TEST_F(OlderKnightInTown, ItTakesTheWallsSecondPlaceUncountedFollowsTheWarAndNeverFights) {
  // A bought knight beside it shows what the counters hold.
  auto* bought = world.Instantiate("Knight", wall->wallMeleePositions.at(0)->position)->GetComponent<defence::SoldierBase>();
  // The bought knight is counted at the wall, so a count that stays at 1 after the older knight
  // joins shows that the latter adds nothing.
  bought->SetOrderState(0);
  ASSERT_EQ(Live(core::UnitLocation::Wall), 1);
  NewKnightAI* knight = Knight(wall->wallMeleePositions.at(1)->position + engine::Vec3(1, 0, 0));
  world.Step();
  knight->SetOrderState(0);
  EXPECT_EQ(knight->CurrentOrder(), OS::STAND_GUARD_ON_WALL);
  EXPECT_EQ(knight->CurArrayNumber(), 1) << "the wall's first place is never its own";
  EXPECT_FALSE(wall->wallMeleePositions[1]->empty);
  EXPECT_EQ(Live(core::UnitLocation::Wall), 1) << "no counter follows the older knight";
  EXPECT_TRUE(Holds(wall->curMelleeDefendersList, knight->Record())) << "it stands with the wall's melee units";
  ASSERT_TRUE(Arrives(knight));
  EXPECT_LE(engine::FlatDistance(knight->transform().Position(), wall->wallMeleePositions[1]->position), 0.3f);
  EXPECT_EQ(knight->LastActionState(), int(NewKnightAI::Animations::IDLE_SHORT));

  // The wall passes the war on to it.
  wall->SetArmyMode(2);
  EXPECT_EQ(knight->CurMode(), core::WorldModes::WAR);
  // The mode changes at once, but the battle stance is looked for only after a second of running.
  world.RunSeconds(1);
  EXPECT_EQ(knight->LastActionState(), int(NewKnightAI::Animations::BATTLE_IDLE));

  // At 0.4 away for three seconds the orc gives ample chance to engage, so an empty target and its
  // full health show that the knight does not fight.
  auto* orc = MakeEnemy("Orc", knight->transform().Position() + engine::Vec3(0.4f, 0, 0));
  world.RunSeconds(3);
  EXPECT_EQ(knight->Record()->CurrentTarget(), nullptr);
  EXPECT_FLOAT_EQ(orc->GetCurHP(), orc->_maxHP);
  world.Destroy(&orc->gameObject());
  // Sending the bought knight to rest empties the wall's count before the older knight leaves, so
  // any change after that could come only from him.
  bought->SetOrderState(4);
  world.Step();

  // Off to the defence line: the wall's place and list let it go, and the counters stay as they were.
  const int restingKnights = population->LiveCount(core::UnitLocation::Rest, core::UnitType::Knight);
  knight->SetOrderState(1);
  EXPECT_TRUE(wall->wallMeleePositions[1]->empty);
  EXPECT_FALSE(Holds(wall->curMelleeDefendersList, knight->Record()));
  EXPECT_TRUE(Holds(line->curMelleeDefendersList, knight->Record()));
  EXPECT_EQ(Live(core::UnitLocation::Wall), 0);
  EXPECT_EQ(Live(core::UnitLocation::Castle), 0);
  EXPECT_EQ(population->LiveCount(core::UnitLocation::Rest, core::UnitType::Knight), restingKnights);
  // Unlike at the wall, the first place of the line is open to him.
  EXPECT_EQ(knight->MyDefendPlace(), line->castleDefLineMeleePositions.at(0));
  ASSERT_TRUE(Arrives(knight, 60));
  EXPECT_LE(engine::FlatDistance(knight->transform().Position(), line->castleDefLineMeleePositions[0]->position), 0.3f);
}

// A camp seat, taken and left as the soldiers do: the seat is held in the
// knight's name, he sits with his agent off, and an order away frees it and
// stands him up at it before he walks.
TEST_F(OlderKnightInTown, ItSitsOnABenchSeatAndAnOrderAwayFreesTheSeatAndStandsHimUp) {
  auto* camp = defence::RestInfrustructure::I(world);
  ASSERT_NE(camp, nullptr);
  ASSERT_FALSE(camp->BenchPlacesLists().empty());
  ASSERT_FALSE(camp->BenchPlacesLists()[0].empty());
  const defence::RestPlacePtr seat = camp->BenchPlacesLists()[0][0];
  ASSERT_TRUE(seat->_empty);
  NewKnightAI* knight = Knight(seat->_sitPoint + engine::Vec3(1.5f, 0, 0));
  auto* agent = knight->GetComponent<engine::NavAgent>();
  ASSERT_NE(agent, nullptr);
  world.Step();
  // The rest order comes before the seat is given, so he is already resting when sent to the
  // bench.
  knight->SetOrderState(4);
  ASSERT_EQ(knight->CurrentOrder(), OS::REST);
  knight->SendToBench(seat);  // the camp seats only soldiers: the seat is given here
  // The seat is reserved when he is sent, not when he arrives, so nobody else can be given it
  // while he walks.
  EXPECT_FALSE(seat->_empty);
  EXPECT_EQ(seat->_defenderUnit.Get(), knight->Record());
  ASSERT_TRUE(Arrives(knight));
  EXPECT_FALSE(agent->Enabled()) << "seated";
  EXPECT_LE(engine::Distance(knight->transform().Position(), seat->_seatPoint), 0.01f);

  // No step runs before the checks, so the order itself must free the seat, switch the agent on
  // and move him from the seat to the standing point beside it.
  knight->SetOrderState(1);
  EXPECT_EQ(knight->CurrentOrder(), OS::GUARD_CASTLE_DEFENCE_LINE);
  EXPECT_TRUE(seat->_empty);
  EXPECT_EQ(seat->_defenderUnit.Get(), nullptr);
  EXPECT_EQ(knight->CurrentRestType(), NewKnightAI::RestTypes::NONE);
  EXPECT_TRUE(agent->Enabled()) << "up from the seat";
  EXPECT_LE(engine::FlatDistance(knight->transform().Position(), seat->_sitPoint), 0.3f) << "stood up at the seat";
}

TEST_F(OlderKnightInTown, AFullWallSendsItToRestAndKeyJOrdersARandomPost) {
  // Starts at 1 to leave place 0 free, which shows that he passes it over even when it is the only
  // one left.
  for (std::size_t i = 1; i < wall->wallMeleePositions.size(); ++i) wall->wallMeleePositions[i]->empty = false;
  NewKnightAI* knight = Knight(engine::Vec3(0, 0, 16));
  world.Step();
  knight->SetOrderState(0);
  EXPECT_EQ(knight->CurrentOrder(), OS::REST) << "place 0 is free, but not for it";
  // Opens the wall again so that it is among the posts a random order can give him.
  for (std::size_t i = 1; i < wall->wallMeleePositions.size(); ++i) wall->wallMeleePositions[i]->empty = true;

  auto& input = world.System<engine::Input>();
  int changes = 0;
  OS last = knight->CurrentOrder();
  for (int i = 0; i < 12; ++i) {
    input.TapKey("J");
    world.RunFrames(3);
    // A random order may repeat the post he already holds, so changes are counted instead of
    // expecting one for each tap. Three changes in twelve taps are enough to show that the key
    // works.
    if (knight->CurrentOrder() != last) ++changes;
    last = knight->CurrentOrder();
    EXPECT_NE(last, OS::NONE);
  }
  EXPECT_GE(changes, 3) << "J orders it about";
}

}  // namespace
