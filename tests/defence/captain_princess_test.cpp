// The captain and the princess in the default town: their places in each
// mode, their resurrection, the tutorial's hold on the captain, and their falls.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "defence/heroes/heroes_rest_seats.h"
#include "defence/heroes/new_captain_ai.h"
#include "defence_town.h"

namespace {

using defence::NewCaptainAI;
using defence::NewPrincessAI;
using SB = defence::SoldierBase;

/// The shrines as the heroes see them: who fell, the captain-alive flag.
class ShrinesRecorder : public engine::Component, public core::IHeroesController {
 public:
  std::vector<int> died;
  std::vector<bool> alive;
  void ResetHeroesHP() override {}
  void RespawnHeroes() override {}
  void HeroDie(int n) override { died.push_back(n); }
  void SetCaptainAlive(bool a) override { alive.push_back(a); }
};

// One object answers both tutorial questions, so it has to be registered under both interfaces.
// The tests change only completed; active stays true throughout.
struct Tutorial : core::ITutorialController, core::ITutorialProgress {
  bool active = true, completed = false;
  bool TutorialActive() const override { return active; }
  bool IsTutorialCompleted() const override { return completed; }
  void CaptainFromTutorToRegularAI() override {}
  void TutorialStep2() override {}
  void TutorialStep11() override {}
  void TutorialStep13() override {}
  void TutorialStep14() override {}
};

class HeroesInTown : public defencetest::DefenceTown {
 protected:
  void SetUp() override {
    DefenceTown::SetUp();
    seats = world.Instance<defence::IHeroesRestSeats>();
    ASSERT_NE(seats, nullptr);
  }
  template <class AI>
  AI* Spawn(const std::string& name, const engine::Vec3& at) {
    return world.Instantiate(name, at)->GetComponent<AI>();
  }
  NewCaptainAI* Captain() { return Spawn<NewCaptainAI>("Captain", engine::Vec3(24, 0, 14)); }
  NewPrincessAI* Princess() { return Spawn<NewPrincessAI>("Princess", engine::Vec3(0, 0, 40)); }
  static float Flat(const SB* u, const engine::Vec3& p) { return engine::FlatDistance(u->transform().Position(), p); }
  // Idle is the sign that he has reached his place. On a timeout the result is false, hence the
  // ASSERT_TRUE around the calls: the checks that follow mean nothing for a hero still on his way.
  bool Arrives(SB* u, double seconds = 40) {
    return RunUntil([&] { return u->IsOnIdle(); }, seconds);
  }
  // Null entries are skipped and an empty list gives false, so a town without places fails the
  // check instead of passing it.
  bool NearAny(const SB* u, const std::vector<defence::RestPlacePtr>& places, float d) {
    for (const auto& p : places)
      if (p && Flat(u, p->_pos) <= d) return true;
    return false;
  }
  defence::IHeroesRestSeats* seats = nullptr;
};

TEST_F(HeroesInTown, TheCaptainTakesUpTheModeOneSecondAfterHisFirstFrameAndGoesToHisPlaces) {
  switcher->SetMode(0);
  NewCaptainAI* cap = Captain();
  // 0.9 s and then 0.2 s more bracket the one-second mark: no order yet at 0.9 s, the resting
  // order by 1.1 s.
  world.RunSeconds(0.9);
  EXPECT_EQ(cap->CurrentOrder(), SB::OrderState::NONE);
  world.RunSeconds(0.2);
  ASSERT_EQ(cap->CurrentOrder(), SB::OrderState::REST);

  // Peace: a ground seat of his or his seat at the heroes' campfire.
  ASSERT_TRUE(Arrives(cap));
  // Which of the two resting places he gets is not fixed here, so the test reads his choice first
  // and then checks the position that belongs to it.
  const auto rest = cap->CurrentRestType();
  ASSERT_TRUE(rest == SB::RestTypes::SIT_ON_GROUND || rest == SB::RestTypes::FIREPLACE);
  if (rest == SB::RestTypes::FIREPLACE) {
    EXPECT_LE(Flat(cap, seats->HeroesFireplaceSeat(2)->_sitPoint), 0.3f);
    EXPECT_FALSE(cap->Agent()->Enabled()) << "seated";
  } else {
    EXPECT_TRUE(NearAny(cap, seats->CaptainRestPlaces(), 0.5f));
  }

  // Preparation: on the wall or at training.
  switcher->SetMode(1);
  // No frame runs between the mode switch and this line, so the agent must be on by the time
  // SetMode returns, whichever seat he had before.
  EXPECT_TRUE(cap->Agent()->Enabled()) << "up from his seat first";
  ASSERT_TRUE(Arrives(cap, 60));
  const auto prep = cap->CurrentPrepareType();
  ASSERT_TRUE(prep == SB::PrepareTypes::SIT_ON_WALL || prep == SB::PrepareTypes::TRAIN);
  if (prep == SB::PrepareTypes::TRAIN) {
    EXPECT_LE(Flat(cap, seats->PrepareGroundPlace(false)->_pos), 0.5f);
    EXPECT_EQ(cap->GetComponent<engine::Animator>()->LastTrigger(), "TrainTrigger");
  } else {
    EXPECT_LE(Flat(cap, seats->PrepareWallSeat(false)->_seatPoint), 0.05f);
    // The check above compares flat distance only, so a captain standing at the foot of the wall
    // under his seat would pass it. The height rules that out.
    EXPECT_GT(cap->transform().Position().y, 4.5f) << "on the wall walk";
  }

  // War: always the defence line, scanning.
  switcher->SetMode(2);
  EXPECT_EQ(cap->CurrentOrder(), SB::OrderState::GUARD_CASTLE_DEFENCE_LINE);
  EXPECT_EQ(cap->MyDefendPlace(), line->captainCastleDefLinePlace);
  EXPECT_TRUE(cap->IsTimerRunning("FindNearbyEnemies"));
  ASSERT_TRUE(Arrives(cap, 60));
  EXPECT_LE(Flat(cap, line->captainCastleDefLinePlace->position), 0.5f);
  EXPECT_EQ(cap->GetComponent<engine::Animator>()->LastTrigger(), "IsBattleIdle");
  // He takes the wall only when ordered there.
  cap->SetOrderState(0);
  EXPECT_EQ(cap->MyDefendPlace(), wall->captainWallPlace);
}

TEST_F(HeroesInTown, HalfTheCaptainsPreparationsAreOnTheWallAndThePrincessAlwaysSitsThere) {
  switcher->SetMode(1);
  NewCaptainAI* cap = Captain();
  NewPrincessAI* pr = Princess();
  world.Step();
  int onWall = 0, training = 0;
  // With even odds 200 draws give about 100 of each, with a standard deviation of about 7. The
  // bound of 70 below lies some four deviations away, so a fair half-and-half choice hardly ever
  // fails it.
  for (int i = 0; i < 200; ++i) {
    // SetMode is called on the heroes themselves, so every pass makes the captain choose anew
    // without a frame running in between.
    cap->SetMode(1);
    pr->SetMode(1);
    EXPECT_EQ(pr->CurrentPrepareType(), SB::PrepareTypes::SIT_ON_WALL);
    EXPECT_EQ(pr->CurrentRestType(), SB::RestTypes::BENCH);
    EXPECT_EQ(pr->MyRestPlace(), seats->PrepareWallSeat(true));
    EXPECT_EQ(cap->CurrentOrder(), SB::OrderState::REST);
    EXPECT_EQ(cap->BattleState(), SB::kNotFighting);
    if (cap->CurrentPrepareType() == SB::PrepareTypes::SIT_ON_WALL) {
      ++onWall;
      EXPECT_EQ(cap->MyRestPlace(), seats->PrepareWallSeat(false));
    } else {
      ++training;
      EXPECT_EQ(cap->CurrentPrepareType(), SB::PrepareTypes::TRAIN);
      EXPECT_EQ(cap->MyRestPlace(), seats->PrepareGroundPlace(false));
    }
  }
  EXPECT_GT(onWall, 70);
  EXPECT_GT(training, 70);
}

TEST_F(HeroesInTown, ThePrincessRestsAtHerSeatHoldsTheDefenceLineInWarAndIgnoresOtherOrders) {
  switcher->SetMode(0);
  NewPrincessAI* pr = Princess();
  world.Step();
  EXPECT_EQ(pr->CurrentOrder(), SB::OrderState::NONE) << "she waits for the mode switch";
  pr->SetMode(0);
  EXPECT_EQ(pr->MyRestPlace(), seats->HeroesFireplaceSeat(4));
  ASSERT_TRUE(Arrives(pr, 60));
  EXPECT_FALSE(pr->Agent()->Enabled());
  const float seatY = seats->HeroesFireplaceSeat(4)->_sitPoint.y;
  EXPECT_NEAR(pr->transform().Position().y - seatY, 0.054f, 1e-3) << "her own height at the fire";

  // Order 4, with which other tests here send the heroes to rest, is left out: these three must
  // each leave her resting order as it was.
  for (int order : {0, 2, 3}) {
    pr->SetOrderState(order);
    EXPECT_EQ(pr->CurrentOrder(), SB::OrderState::REST) << order;
  }
  switcher->SetMode(1);
  switcher->SetMode(2);
  EXPECT_TRUE(pr->Agent()->Enabled());
  EXPECT_EQ(pr->MyDefendPlace(), line->princessCastleDefLinePlace);
  ASSERT_TRUE(Arrives(pr, 60));
  EXPECT_LE(Flat(pr, line->princessCastleDefLinePlace->position), 0.5f);
}

TEST_F(HeroesInTown, TheCaptainRisesAfterOneSecondAndThePrincessAfterTwo) {
  switcher->SetMode(0);
  NewCaptainAI* cap = Captain();
  NewPrincessAI* pr = Princess();
  world.RunSeconds(1.5);
  switcher->SetMode(1);
  switcher->SetMode(2);
  // War has already given both the defence line. Order 4 sends them back to rest, so a later
  // GUARD_CASTLE_DEFENCE_LINE can only come from the resurrection.
  cap->SetOrderState(4);
  pr->SetOrderState(4);
  engine::GameObject* spawn = world.Find("Shrines/Shrine0/SpawnPoint");
  ASSERT_NE(spawn, nullptr);
  cap->Ressurect(spawn->transform);
  pr->Ressurect(spawn->transform);
  EXPECT_LE(Flat(cap, spawn->transform.Position()), 1e-3f);
  // A dot product above 0.99 allows about 8 degrees between the two directions.
  EXPECT_GT(glm::dot(cap->transform().Forward(), spawn->transform.Forward()), 0.99f) << "facing the spawn point's way";
  // The checks fall at 0.9, 1.1, 1.9 and 2.1 s after the resurrection, one on either side of each
  // hero's delay.
  world.RunSeconds(0.9);
  EXPECT_EQ(cap->CurrentOrder(), SB::OrderState::REST);
  world.RunSeconds(0.2);
  EXPECT_EQ(cap->CurrentOrder(), SB::OrderState::GUARD_CASTLE_DEFENCE_LINE) << "the war's place after 1 s";
  EXPECT_EQ(pr->CurrentOrder(), SB::OrderState::REST);
  world.RunSeconds(0.8);
  EXPECT_EQ(pr->CurrentOrder(), SB::OrderState::REST);
  world.RunSeconds(0.2);
  EXPECT_EQ(pr->CurrentOrder(), SB::OrderState::GUARD_CASTLE_DEFENCE_LINE) << "the princess's after 2 s";
}

TEST_F(HeroesInTown, InTheTutorialsFirstPartTheRisenCaptainWaitsForTheTutorial) {
  switcher->SetMode(0);
  NewCaptainAI* cap = Captain();
  world.RunSeconds(1.5);
  switcher->SetMode(1);
  switcher->SetMode(2);
  cap->SetOrderState(4);
  // Registered only now, so that the captain's start and the mode changes above run without this
  // tutorial.
  Tutorial tutorial;
  world.SetInstance<core::ITutorialController>(&tutorial);
  world.SetInstance<core::ITutorialProgress>(&tutorial);
  engine::Transform& spawn = world.Find("Shrines/Shrine0/SpawnPoint")->transform;
  cap->Ressurect(spawn);
  world.RunSeconds(3);
  EXPECT_EQ(cap->CurrentOrder(), SB::OrderState::REST) << "left where he is for the tutorial";
  // TutorialActive still answers true here. Completion alone therefore has to end the hold, and
  // the second resurrection follows the usual one-second delay.
  tutorial.completed = true;
  cap->Ressurect(spawn);
  world.RunSeconds(1.1);
  EXPECT_EQ(cap->CurrentOrder(), SB::OrderState::GUARD_CASTLE_DEFENCE_LINE);
  // The tutorial object is local and dies before the fixture's world, so both registrations must
  // go before the test returns.
  world.ClearInstance<core::ITutorialController>(&tutorial);
  world.ClearInstance<core::ITutorialProgress>(&tutorial);
}

TEST_F(HeroesInTown, TheCaptainsFallShowsOnHisShrineAndThePrincesssOpensTheDefeatOnce) {
  // The recorder stands in for the town's own shrines.
  world.DestroyImmediate(world.Find("HeroShrines"));
  auto* shrines = world.CreateObject("Shrines")->AddComponent<ShrinesRecorder>();
  switcher->SetMode(0);
  NewCaptainAI* cap = Captain();
  NewPrincessAI* pr = Princess();
  world.RunSeconds(1.5);
  EXPECT_TRUE(cap->Record()->IsHero());
  EXPECT_EQ(cap->Record()->HeroNumber(), 0);
  // The checks after the damage run with no frame in between: the fall has to reach the shrines
  // within the GetDamage call.
  cap->Record()->GetDamage(100000);
  EXPECT_TRUE(cap->IsDead());
  EXPECT_EQ(shrines->died, std::vector<int>{0});
  EXPECT_EQ(shrines->alive, std::vector<bool>{false});
  cap->SetMode(2);
  EXPECT_NE(cap->CurrentOrder(), SB::OrderState::GUARD_CASTLE_DEFENCE_LINE) << "a fallen captain takes no mode";

  // Set to true first, so that the false seen below is the effect of her fall and not a value left
  // from before.
  CanWinFlag() = true;
  const double fell = world.Clock().time;
  pr->Record()->GetDamage(100000);
  EXPECT_FALSE(CanWinFlag());
  EXPECT_TRUE(shrines->died == std::vector<int>{0}) << "the princess has no shrine";
  // Five seconds run past the expected two, so that a second defeat window would also be recorded
  // and break the count of one.
  world.RunSeconds(5);
  ASSERT_EQ(defeat.opened.size(), 1u);
  EXPECT_NEAR(defeat.opened[0].first - fell, 2.0, 0.05);
  EXPECT_EQ(defeat.opened[0].second, battle::kPrincessFellDefeat);
}

TEST_F(HeroesInTown, AModeChangeAtTheFireFirstPutsTheCaptainBackOnTheGround) {
  switcher->SetMode(0);
  NewCaptainAI* cap = Captain();
  world.RunSeconds(1.2);
  // Until he draws the fire.
  for (int i = 0; i < 40 && cap->CurrentRestType() != SB::RestTypes::FIREPLACE; ++i) cap->SetOrderState(4);
  // Order 4 draws a resting place anew each time, up to 40 times in the loop above. Without this
  // check a run that did not draw the fire would go on with the wrong seat.
  ASSERT_EQ(cap->CurrentRestType(), SB::RestTypes::FIREPLACE);
  ASSERT_TRUE(Arrives(cap, 60));
  ASSERT_FALSE(cap->Agent()->Enabled());
  // Taken while he is still seated, so it serves both for the seat's height and for his height
  // after he gets up.
  const float ground = cap->FindPointOnTerrain(cap->transform().Position()).y;
  EXPECT_NEAR(cap->transform().Position().y - ground, 0.077f, 0.01f) << "seated above the ground";
  cap->SetMode(2);
  EXPECT_TRUE(cap->Agent()->Enabled());
  // He must be down already when SetMode returns, for no frame has run since.
  EXPECT_NEAR(cap->transform().Position().y, ground, 0.01f);
  EXPECT_EQ(cap->CurrentOrder(), SB::OrderState::GUARD_CASTLE_DEFENCE_LINE);
}

}  // namespace
