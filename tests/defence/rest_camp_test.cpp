// The rest camp of the default town: resting units take the seats in their
// fixed order, campfires are lit by their first sitter and put out after the
// last, seated units are healed, and a missing serial number only costs its
// own seats.

#include <gtest/gtest.h>

#include "defence/rest/rest_infrustructure.h"
#include "engine/presentation/audio.h"
#include "town_army_fixture.h"

namespace {

using core::UnitLocation;
using core::UnitType;
using defence::SoldierBase;
using Types = defence::IRestPost::RestingPlacesTypes;

class RestCamp : public armytest::TownArmy {
 protected:
  void SetUp() override { Start(); }
  void Start() {
    Peace();
    rest = defence::RestInfrustructure::I(W());
    ASSERT_NE(rest, nullptr);
  }
  defence::FireplaceRestPlaces* Fire(int n) { return rest->_fireplaces[n - 1].Get(); }
  bool Lit(int n) { return Fire(n)->_meshRenderer->Enabled(); }
  int Lines(const std::string& text) {
    int k = 0;
    for (const auto& l : W().GetLog().Lines())
      if (l.text == text) ++k;
    return k;
  }
  defence::RestInfrustructure* rest = nullptr;
};

TEST_F(RestCamp, UnitsTakeTheSeatsInTheirFixedOrderAndTheFirstSitterLightsEachCampfire) {
  auto& fires = rest->FirePlacesLists();
  auto& benches = rest->BenchPlacesLists();
  ASSERT_EQ(fires.size(), 3u);
  ASSERT_EQ(benches.size(), 4u);
  for (auto& l : fires) ASSERT_EQ(l.size(), 5u);
  for (auto& l : benches) ASSERT_EQ(l.size(), 3u);
  EXPECT_FALSE(Lit(1));

  // Where the n-th resting unit goes: campfire 1, benches 1 to 3, campfire 2,
  // six walking, bench 4, campfire 3, then walking without limit.
  struct Step {
    int count;
    Types type;
    const std::vector<defence::RestPlacePtr>* seats;  ///< Null for the walk area.
  };
  const Step steps[] = {{5, Types::FIREPLACE_1, &fires[0]}, {3, Types::BENCH, &benches[0]}, {3, Types::BENCH, &benches[1]},
                        {3, Types::BENCH, &benches[2]},     {5, Types::FIREPLACE_2, &fires[1]}, {6, Types::WALK_AREA_1, nullptr},
                        {3, Types::BENCH, &benches[3]},     {5, Types::FIREPLACE_3, &fires[2]}, {3, Types::WALK_AREA_LAST, nullptr}};
  int n = 0;
  for (const auto& s : steps) {
    for (int i = 0; i < s.count; ++i) {
      ++n;
      auto* u = Train(n % 3 == 0 ? UnitType::Knight : UnitType::Swordsmen, UnitLocation::Rest);
      ASSERT_NE(u, nullptr);
      EXPECT_EQ(u->RestingType(), s.type) << "unit " << n;
      if (s.seats) {
        EXPECT_EQ(u->MyRestPlace(), (*s.seats)[i]) << "unit " << n;
        EXPECT_FALSE((*s.seats)[i]->_empty);
      } else {
        EXPECT_EQ(u->MyRestPlace(), nullptr) << "unit " << n;
      }
    }
    if (s.type == Types::FIREPLACE_1) {
      EXPECT_TRUE(Lit(1));
      EXPECT_FALSE(Lit(2));
    }
  }
  EXPECT_TRUE(Lit(2));
  EXPECT_TRUE(Lit(3));
  EXPECT_EQ(rest->CurrentPeopleNumber(), n);
  EXPECT_EQ(rest->PeopleWalkArea1(), 6);
  EXPECT_EQ(Live(UnitLocation::Rest, UnitType::Swordsmen) + Live(UnitLocation::Rest, UnitType::Knight), n);
  EXPECT_EQ(population->GetEmptyPlacesNumber(4, 1), 99 - n);
  EXPECT_EQ(Saved(UnitLocation::Rest, UnitType::Knight), n / 3) << "saved in peace";

  // The first campfire's fire: sound on, fire and glow shown, faded in over 3 s.
  auto* fire = Fire(1);
  EXPECT_TRUE(fire->_fireSound->IsPlaying());
  EXPECT_TRUE(fire->gameObject().Child(0)->ActiveSelf());
  EXPECT_TRUE(fire->gameObject().Child(7)->ActiveSelf());
  Run(1.5);
  EXPECT_GT(fire->Alpha(), 0.3f);
  EXPECT_LT(fire->Alpha(), 0.7f);
  Run(2);
  EXPECT_FLOAT_EQ(fire->Alpha(), 1.0f);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(RestCamp, ASeatedUnitIsHealedAndTheLastSitterLeavingPutsTheCampfireOut) {
  std::vector<SoldierBase*> units;
  for (int i = 0; i < 15; ++i) units.push_back(Train(UnitType::Swordsmen, UnitLocation::Rest));
  SoldierBase* atFire2 = units[14];
  ASSERT_EQ(atFire2->RestingType(), Types::FIREPLACE_2);
  W().Step();  // records take their health on their first frame
  atFire2->Record()->GetDamage(40);
  ASSERT_LT(atFire2->Record()->GetCurHP(), atFire2->Record()->GetCurMaxHP());
  ASSERT_TRUE(RunUntil([&] { return atFire2->CurrentIdleType() == SoldierBase::IdleTypes::SIT; }, 60)) << "sits down";
  EXPECT_EQ(atFire2->Record()->GetCurHP(), atFire2->Record()->GetCurMaxHP()) << "healed at the seat";
  const defence::RestPlacePtr seat = atFire2->MyRestPlace();
  EXPECT_LT(engine::FlatDistance(atFire2->transform().Position(), seat->_sitPoint), 0.05f);

  // The only sitter of campfire 2 goes to the wall.
  W().GetLog().ClearCaptured();
  atFire2->SetOrderState(0);
  EXPECT_TRUE(seat->_empty);
  EXPECT_EQ(rest->PeopleAtFireplace(2), 0);
  EXPECT_EQ(Lines("Fireplace 1 people: 5"), 1);
  EXPECT_EQ(Lines("Fireplace 2 people: 0"), 1);
  EXPECT_EQ(Lines("Fireplace 3 people: 0"), 1);
  EXPECT_EQ(Lines("fireplace disappear"), 1) << "only campfire 2 was lit and is now empty";
  EXPECT_FALSE(Fire(2)->gameObject().Child(0)->ActiveSelf());
  EXPECT_FALSE(Fire(2)->_fireSound->IsPlaying());
  Run(3.5);
  EXPECT_FLOAT_EQ(Fire(2)->Alpha(), 0.0f);
  EXPECT_FALSE(Lit(2)) << "faded out, then switched off";
  // Another leaving unit recounts; the empty campfire is not faded out again.
  W().GetLog().ClearCaptured();
  units[0]->SetOrderState(1);
  EXPECT_EQ(Lines("fireplace disappear"), 0);
  EXPECT_TRUE(Lit(1));
}

TEST_F(RestCamp, RestingUnitsAreSentOnByTypeAndTheReplayEmptiesTheCamp) {
  auto* sword = Train(UnitType::Swordsmen, UnitLocation::Rest);
  auto* knight = Train(UnitType::Knight, UnitLocation::Rest);
  rest->SendTo(2, 1);
  EXPECT_EQ(knight->CurrentOrder(), SoldierBase::OrderState::GUARD_CASTLE_DEFENCE_LINE);
  EXPECT_EQ(sword->CurrentOrder(), SoldierBase::OrderState::REST);
  rest->SendTo(1, 0);  // no archer resting: nothing
  EXPECT_EQ(rest->AllRestingSoldiers().size(), 1u);

  rest->RefreshPositions();
  EXPECT_EQ(rest->CurrentPeopleNumber(), 0);
  EXPECT_TRUE(rest->AllRestingSoldiers().empty());
  for (auto& list : rest->FirePlacesLists())
    for (auto& seat : list) EXPECT_TRUE(seat->_empty);
  EXPECT_EQ(rest->PeopleAtFireplace(1), 0);
}

class RestCampMissingBench : public RestCamp {
 protected:
  void SetUp() override {
    // Bench 2 (serial number 1) is not there when the camp hands its seats over.
    StartGame([](engine::World& w) { w.Find("Posts/Rest/Bench2")->SetActive(false); });
    Start();
  }
};

TEST_F(RestCampMissingBench, AMissingSerialNumberIsLoggedAndOnlyItsOwnSeatsAreSkipped) {
  W().RunFrames(3);  // one bench a frame, in serial order
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Rest camp: no bench with serial number 1; that slot is skipped");
  auto& benches = rest->BenchPlacesLists();
  ASSERT_EQ(benches.size(), 4u) << "the benches after the gap still hand over";
  EXPECT_TRUE(benches[1].empty());
  EXPECT_EQ(benches[2].size(), 3u);
  EXPECT_EQ(benches[3].size(), 3u);
  // Campfire 1, then bench 1, then (no bench 2) bench 3.
  for (int i = 0; i < 8; ++i) Train(UnitType::Swordsmen, UnitLocation::Rest);
  auto* u = Train(UnitType::Archer, UnitLocation::Rest);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->RestingType(), Types::BENCH);
  EXPECT_EQ(u->MyRestPlace(), benches[2][0]);
}

}  // namespace
