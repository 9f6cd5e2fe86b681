// The post managers: where their places lie, what they count (the saved
// counters only in peace), whom they move on a send, and what the units do
// when a post is full or re-picked.

#include <gtest/gtest.h>

#include <vector>

#include "soldier_fixtures.h"

namespace {

using core::UnitLocation;
using core::UnitType;
using defence::SoldierBase;
using engine::Vec3;
using OS = SoldierBase::OrderState;

// Adds nothing to the shared fixture; it gives these tests their own suite name and a base for the
// fixtures below that build a post.
class Posts : public soldiertest::SoldierWorld {};

// Takes the manager's own x off each place, so the expected tables can be written relative to the
// post.
std::vector<float> XOffsets(const std::vector<defence::DefendPlacePtr>& places, float x0) {
  std::vector<float> out;
  for (const auto& p : places) out.push_back(p->position.x - x0);
  return out;
}

// The size check comes first because the loop indexes got by want's length. A failed ASSERT leaves
// only this helper, and the calling test goes on.
void ExpectOffsets(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << " place " << i;
}

TEST_F(Posts, WallPlacesAlternateFromTheMiddleOnTheWallWalk) {
  struct Case {
    int shooters, melee;
    float d;
    std::vector<float> shootX, meleeX;
  };
  // Even indices go to the negative side and odd ones to the positive. Shooters stand at half
  // steps, (i / 2 + 0.5) * d, and melee at whole steps, (i / 2 + 1) * d, with i / 2 rounded down.
  // For d = 1.5 the third shooter is at -(1 + 0.5) * 1.5 = -2.25. The last case checks that a wall
  // without places gives empty lists.
  const Case cases[] = {
      {4, 4, 2, {-1, 1, -3, 3}, {-2, 2, -4, 4}},
      {3, 1, 1.5f, {-0.75f, 0.75f, -2.25f}, {-1.5f}},
      {0, 0, 1, {}, {}},
  };
  Floor("WallWalk", {10, 5, 0}, {40, 5, 10}, "Walls");
  int n = 0;
  for (const auto& c : cases) {
    auto* wall = Make<defence::WallManager>("Wall" + std::to_string(n++), {10, 6, 0}, [&](defence::WallManager& w) {
      w._archersPosQuantity = c.shooters;
      w._soldiersPosQuantity = c.melee;
      w._distanceBetweenPos = c.d;
    });
    ExpectOffsets(XOffsets(wall->wallShootPositions, 10), c.shootX, "shooter");
    ExpectOffsets(XOffsets(wall->wallMeleePositions, 10), c.meleeX, "melee");
    for (const auto& p : wall->wallShootPositions) EXPECT_NEAR(p->position.z, 0, 1e-4);
    // Shooters stand level with the manager, melee units d / 2.2 ahead of them and the captain
    // further on at d / 1.2. With d = 2 that is about 0.91 and 1.67.
    for (const auto& p : wall->wallMeleePositions) EXPECT_NEAR(p->position.z, c.d / 2.2f, 1e-4);
    for (const auto* list : {&wall->wallShootPositions, &wall->wallMeleePositions})
      for (const auto& p : *list) {
        EXPECT_NEAR(p->position.y, 5, 1e-3) << "dropped onto the wall walk";
        EXPECT_TRUE(p->empty);
        EXPECT_FALSE(p->onPlace);
        EXPECT_NEAR(p->dir.z, -1, 1e-4) << "facing away from the manager's forward";
      }
    EXPECT_NEAR(wall->captainWallPlace->position.z, c.d / 1.2f, 1e-4);
    EXPECT_NEAR(wall->captainWallPlace->position.x, 10, 1e-4);
    EXPECT_EQ(population->_soldiersOnWallLimit, c.melee);
    EXPECT_EQ(population->_archersOnWallLimit, c.shooters);
    // The wall is removed before the next case builds its own, so that two wall managers do not
    // stand in the world together.
    world.Destroy(&wall->gameObject());
    world.Step();
  }
}

// Rows are l apart. Two melee rows lie at 0 and 1.5, row 2 at 3.0 stays free, the archers stand at
// 3 * 1.5 = 4.5, and the princess at 5 * 1.5 = 7.5 with row 4 free between. The captain is on the
// other side of the first row, at -0.8 * 1.5 = -1.2.
TEST_F(Posts, DefenceLineRowsLeaveARowFreeBeforeTheArchersAndBehindThem) {
  Floor("Ground", {0, 0, 0}, {60, 1, 60}, "Ground");
  const float d = 1, l = 1.5f;
  auto* line = Make<defence::CastleDefenceLineManager>("Line", {2, 1, 4}, [&](defence::CastleDefenceLineManager& m) {
    m._soldiersPosQuantity = 3;
    m._archersPosQuantity = 2;
    m._distanceBetweenPos = d;
    m._distanceBetweenLines = l;
    m._linesSoldiers = 2;
    m._linesArchers = 1;
  });
  struct Place {
    float x, z;
  };
  // Quantities are per row: 3 places in 2 rows make the limit of 6. The list is filled row by row,
  // so the first row's places are the first to be handed out, each row starting from the middle.
  const std::vector<Place> melee = {{-0.5f, 0}, {0.5f, 0}, {-1.5f, 0}, {-0.5f, l}, {0.5f, l}, {-1.5f, l}};
  const std::vector<Place> archers = {{-0.5f, 3 * l}, {0.5f, 3 * l}};
  // The manager stands at x 2, z 4, which is subtracted here. The height is compared with the
  // ground, not with the manager's own height of 1.
  auto check = [](const std::vector<defence::DefendPlacePtr>& got, const std::vector<Place>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i]->position.x - 2, want[i].x, 1e-4) << what << " " << i;
      EXPECT_NEAR(got[i]->position.z - 4, want[i].z, 1e-4) << what << " " << i;
      EXPECT_NEAR(got[i]->position.y, 0, 1e-3) << "dropped onto the ground";
    }
  };
  check(line->castleDefLineMeleePositions, melee, "melee");
  check(line->castleDefLineArchersPositions, archers, "archers");
  EXPECT_NEAR(line->captainCastleDefLinePlace->position.z - 4, -0.8f * l, 1e-4);
  EXPECT_NEAR(line->princessCastleDefLinePlace->position.z - 4, 5 * l, 1e-4);
  EXPECT_EQ(population->_soldiersBeforeGateLimit, 6);
  EXPECT_EQ(population->_archersBeforeGateLimit, 2);
}

// No floor is laid on purpose. The place is still created and counted in the list, but at the
// world's origin rather than under the manager at (10, 6, 3), so a scene needs its floor before
// its posts are built.
TEST_F(Posts, ADropThatHitsNothingPutsThePlaceAtTheOrigin) {
  auto* wall = Make<defence::WallManager>("Wall", {10, 6, 3}, [](defence::WallManager& w) {
    w._soldiersPosQuantity = 2;
    w._distanceBetweenPos = 2;
  });
  for (const auto& p : wall->wallMeleePositions) EXPECT_EQ(p->position, Vec3(0));
}

TEST_F(Posts, GuardPlacesPairPeaceAndWarMarkersAndThePatrolHasNoArcherPlaces) {
  Floor("Ground", {0, 0, 0}, {60, 1, 60}, "Ground");
  std::vector<engine::GameObject*> marks;
  // Three peace markers meet only two war markers, so pairs are made by index up to the shorter
  // list and the guard limit becomes 2, not 3.
  for (float x : {-1.0f, 1.0f, 3.0f}) {
    marks.push_back(world.CreateObject("Peace"));
    marks.back()->transform.SetPosition({x, 0.5f, 5});
  }
  auto* warA = world.CreateObject("WarA");
  warA->transform.SetPosition({-1, 0.5f, 2});
  auto* warB = world.CreateObject("WarB");
  warB->transform.SetPosition({1, 0.5f, 2});
  auto* guard = Make<defence::GuardManager>("Guard", {0, 0, 4}, [&](defence::GuardManager& g) {
    for (auto* m : marks) g._soldiersPlacePoitns.emplace_back(m);
    g._soldiersWarPlacePoits = {engine::Handle<engine::GameObject>(warA), engine::Handle<engine::GameObject>(warB)};
  });
  auto* patrol = Make<defence::PatrolManager>("Patrol", {0, 0, 8});
  // The place lists and limits are read only after the world has settled.
  Settle();
  ASSERT_EQ(guard->_soldiersPositions.size(), 2u) << "a peace marker without its war marker makes no guard";
  ASSERT_EQ(guard->_soldiersWarPositions.size(), 2u);
  EXPECT_NEAR(guard->_soldiersPositions[1]->position.x, 1, 1e-4);
  EXPECT_NEAR(guard->_soldiersPositions[1]->position.y, 0, 1e-3);
  // Peace and war places face opposite ways, +z and -z, so a guard changing lists also turns
  // round.
  EXPECT_EQ(guard->_soldiersPositions[0]->dir, Vec3(0, 0, 1));
  EXPECT_EQ(guard->_soldiersWarPositions[0]->dir, Vec3(0, 0, -1));
  EXPECT_EQ(population->_soldiersGuardingGateLimit, 2);
  EXPECT_EQ(population->GetEmptyPlacesNumber(2, 1), 0);
  // The two patrol places are one shared limit, reported in full to swordsmen and knights alike
  // while nobody patrols.
  EXPECT_EQ(population->GetEmptyPlacesNumber(3, 0), 2);
  EXPECT_EQ(population->GetEmptyPlacesNumber(3, 2), 2);
  EXPECT_EQ(population->GetEmptyPlacesNumber(3, 1), 0);
  EXPECT_EQ(patrol->Post(), UnitLocation::Patrol);
}

// A wall with 4 melee and 2 shooter places, small enough to fill by hand. These tests look at
// which place a unit holds and what is counted, not at where the place lies.
class PostCounters : public Posts {
 protected:
  void SetUp() override {
    wall = Make<defence::WallManager>("Wall", {0, 6, 0}, [](defence::WallManager& w) {
      w._soldiersPosQuantity = 4;
      w._archersPosQuantity = 2;
      w._distanceBetweenPos = 2;
    });
  }
  defence::WallManager* wall = nullptr;
};

// The live counter rises on arrival and falls on leaving in each mode. The saved one moves only in
// PIECE, and there the departure must take back exactly what the arrival added.
TEST_F(PostCounters, TheSavedCounterFollowsOnlyInPeace) {
  struct Case {
    core::WorldModes mode;
    int savedDelta;
  };
  for (const Case c : {Case{core::WorldModes::PIECE, 1}, Case{core::WorldModes::PREPARE, 0}, Case{core::WorldModes::WAR, 0},
                       Case{core::WorldModes::NONE, 0}}) {
    mode.mode = c.mode;
    // Counts are compared with the values at the start of each pass, because the world, its
    // counters and the earlier units carry over from one mode to the next.
    const int saved0 = Saved(UnitLocation::Wall, UnitType::Swordsmen);
    const int live0 = Live(UnitLocation::Wall, UnitType::Swordsmen);
    auto* u = Unit("Swordsman", {0, 0, 0});
    u->SetOrderState(0);
    EXPECT_EQ(Live(UnitLocation::Wall, UnitType::Swordsmen), live0 + 1) << int(c.mode);
    EXPECT_EQ(Saved(UnitLocation::Wall, UnitType::Swordsmen), saved0 + c.savedDelta) << int(c.mode);
    u->SetOrderState(4);
    EXPECT_EQ(Live(UnitLocation::Wall, UnitType::Swordsmen), live0) << int(c.mode);
    EXPECT_EQ(Saved(UnitLocation::Wall, UnitType::Swordsmen), saved0) << int(c.mode);
  }
}

TEST_F(PostCounters, KnightsAndSwordsmenShareTheMeleePlacesAndArchersTakeTheShooterPlaces) {
  auto* s = Unit("Swordsman", {0, 0, 0});
  auto* k = Unit("Knight", {0, 0, 0});
  auto* a = Unit("Archer", {0, 0, 0});
  s->SetOrderState(0);
  k->SetOrderState(0);
  a->SetOrderState(0);
  // Order of arrival, not type, decides the melee index: the swordsman gets 0 and the knight 1.
  // The archer starts at 0 of its own list. That leaves 4 - 2 = 2 melee places and 2 - 1 = 1
  // shooter place.
  EXPECT_EQ(s->MyDefendPlace(), wall->wallMeleePositions[0]);
  EXPECT_EQ(k->MyDefendPlace(), wall->wallMeleePositions[1]);
  EXPECT_EQ(a->MyDefendPlace(), wall->wallShootPositions[0]);
  // The place refers to the unit's record rather than to the soldier component.
  EXPECT_EQ(wall->wallMeleePositions[1]->defenderUnit.Get(), k->Record());
  EXPECT_EQ(Live(UnitLocation::Wall, UnitType::Knight), 1);
  EXPECT_EQ(Live(UnitLocation::Wall, UnitType::Archer), 1);
  EXPECT_EQ(population->GetEmptyPlacesNumber(0, 0), 2);
  EXPECT_EQ(population->GetEmptyPlacesNumber(0, 1), 1);
  EXPECT_EQ(wall->curMelleeDefendersList.size(), 2u);
  EXPECT_EQ(wall->curArcherDefendersList.size(), 1u);
}

TEST_F(PostCounters, SendToMovesOnlyTheAskedTypeInListOrder) {
  auto* k1 = Unit("Knight", {0, 0, 0});
  auto* s1 = Unit("Swordsman", {0, 0, 0});
  auto* k2 = Unit("Knight", {0, 0, 0});
  auto* s2 = Unit("Swordsman", {0, 0, 0});
  // The arrival order k1, s1, k2, s2 mixes the types, so a search by type has to step over a
  // knight at the head of the list.
  for (auto* u : {k1, s1, k2, s2}) u->SetOrderState(0);
  // The first argument is the unit type and the second the order to give. One call moves at most
  // one unit.
  wall->SendTo(0, 4);
  EXPECT_EQ(s1->CurrentOrder(), OS::REST);
  EXPECT_EQ(k1->CurrentOrder(), OS::STAND_GUARD_ON_WALL) << "a swordsman is asked for: no knight moves";
  wall->SendTo(0, 4);
  EXPECT_EQ(s2->CurrentOrder(), OS::REST) << "a repeated send finds the next one";
  wall->SendTo(0, 4);
  EXPECT_EQ(k1->CurrentOrder(), OS::STAND_GUARD_ON_WALL);
  EXPECT_EQ(k2->CurrentOrder(), OS::STAND_GUARD_ON_WALL);
  wall->SendTo(2, 4);
  EXPECT_EQ(k1->CurrentOrder(), OS::REST);
  EXPECT_EQ(k2->CurrentOrder(), OS::STAND_GUARD_ON_WALL);
  wall->SendTo(1, 4);
  wall->SendTo(7, 4);
  EXPECT_EQ(k2->CurrentOrder(), OS::STAND_GUARD_ON_WALL) << "no archer there; an unknown type moves nobody";
  EXPECT_EQ(Live(UnitLocation::Wall, UnitType::Swordsmen), 0);
  EXPECT_EQ(Live(UnitLocation::Wall, UnitType::Knight), 1);
  EXPECT_TRUE(wall->wallMeleePositions[0]->empty) << "the knight that left freed its place";
}

// Swordsmen and knights alternate, so the four places go to two of each and the fifth unit, a
// swordsman, finds none. The last check covers a post with no manager at all, which ends in rest
// as well.
TEST_F(PostCounters, AFullPostSendsTheUnitToRest) {
  std::vector<SoldierBase*> units;
  for (int i = 0; i < 5; ++i) units.push_back(Unit(i % 2 ? "Knight" : "Swordsman", {0, 0, 0}));
  for (auto* u : units) u->SetOrderState(0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(units[i]->CurrentOrder(), OS::STAND_GUARD_ON_WALL);
  EXPECT_EQ(units[4]->CurrentOrder(), OS::REST);
  // Only the overflowing unit is handed to the rest post; the four that got a place never pass
  // through it.
  ASSERT_EQ(rest.added.size(), 1u);
  EXPECT_EQ(rest.added[0], units[4]->Record());
  EXPECT_TRUE(rest.removed.empty()) << "a unit sent straight to rest leaves no post";
  EXPECT_EQ(units[4]->CurrentRestType(), SoldierBase::RestTypes::WALK_AREA);
  // Asked for knights, the wall answers 4 - 2 - 2 = 0, as swordsmen fill the same places.
  EXPECT_EQ(population->GetEmptyPlacesNumber(0, 2), 0);
  // The line is not there at all: the same.
  auto* more = Unit("Swordsman", {0, 0, 0});
  more->SetOrderState(1);
  EXPECT_EQ(more->CurrentOrder(), OS::REST);
}

TEST_F(PostCounters, EveryOrderRecountsTheWindowsAndTheWallAgainChangesNothingElse) {
  auto* u = Unit("Swordsman", {0, 0, 0});
  u->SetOrderState(0);
  // The first order need only refresh at least once, so its total is the baseline. The repeated
  // order must add exactly one refresh while place and live count stay as they were.
  const int after = figures->refreshes;
  EXPECT_GE(after, 1);
  const auto place = u->MyDefendPlace();
  u->SetOrderState(0);
  EXPECT_EQ(figures->refreshes, after + 1);
  EXPECT_EQ(u->MyDefendPlace(), place);
  EXPECT_EQ(Live(UnitLocation::Wall, UnitType::Swordsmen), 1);
}

// RefreshPositions empties the wall's lists and places but gives the units no new order. The
// earlier unit is therefore no longer in the wall's list, and a mode sent through the wall passes
// it by.
TEST_F(PostCounters, RefreshPositionsFreesThePlacesAndOnlyLaterUnitsGetTheWarMode) {
  auto* before = Melee("Swordsman", {0, 0, 0});
  before->SetOrderState(0);
  Settle();
  wall->RefreshPositions();
  for (const auto& p : wall->wallMeleePositions) EXPECT_TRUE(p->empty);
  EXPECT_TRUE(wall->curMelleeDefendersList.empty());
  auto* after = Melee("Swordsman", {0, 0, 0});
  after->SetOrderState(0);
  // Place 0 is handed out a second time, which shows that the refresh really freed it.
  EXPECT_EQ(after->MyDefendPlace(), wall->wallMeleePositions[0]);
  Settle();
  // Mode 2 reaches the units as WAR.
  wall->SetArmyMode(2);
  EXPECT_EQ(after->CurMode(), core::WorldModes::WAR);
  EXPECT_NE(before->CurMode(), core::WorldModes::WAR);
}

// A guard post with two peace places and two war places. The markers are created before the
// manager, since its configuration takes handles to them.
class GuardPosts : public Posts {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      auto* p = world.CreateObject("Peace" + std::to_string(i));
      p->transform.SetPosition({float(i) * 2, 0, 5});
      auto* w = world.CreateObject("War" + std::to_string(i));
      w->transform.SetPosition({float(i) * 2, 0, 2});
      peace.push_back(p);
      war.push_back(w);
    }
    guard = Make<defence::GuardManager>("Guard", {0, 0, 4}, [&](defence::GuardManager& g) {
      for (auto* m : peace) g._soldiersPlacePoitns.emplace_back(m);
      for (auto* m : war) g._soldiersWarPlacePoits.emplace_back(m);
    });
  }
  std::vector<engine::GameObject*> peace, war;
  defence::GuardManager* guard = nullptr;
};

// Follows two guards through re-picks. The order of the steps matters, as each one depends on the
// places the previous one held or freed.
TEST_F(GuardPosts, AGuardRePicksAFreePlaceOfTheModesListAndKeepsItsOwnWhenNoneIsFree) {
  auto* a = Unit("Swordsman", {0, 0, 0});
  auto* b = Unit("Knight", {0, 0, 0});
  a->SetOrderState(2);
  b->SetOrderState(2);
  EXPECT_EQ(a->MyDefendPlace(), guard->_soldiersPositions[0]);
  EXPECT_EQ(b->MyDefendPlace(), guard->_soldiersPositions[1]);
  // Both places held: a re-pick keeps the unit where it is instead of sending it to rest.
  a->SetOrderState(2);
  EXPECT_EQ(a->CurrentOrder(), OS::GUARD_PLACES);
  EXPECT_EQ(a->MyDefendPlace(), guard->_soldiersPositions[0]);
  EXPECT_EQ(guard->GuardCount(), 2) << "each guard once in the list";
  EXPECT_EQ(Live(UnitLocation::Guard, UnitType::Swordsmen), 1);
  EXPECT_EQ(Live(UnitLocation::Guard, UnitType::Knight), 1);
  // With the first place free again, a re-pick moves the other guard there and frees its own.
  a->SetOrderState(4);
  // The first unit left for rest, so place 0 is free. The second moves from 1 to 0, and the place
  // it gave up is the one the first unit gets on its return.
  b->SetOrderState(2);
  EXPECT_EQ(b->MyDefendPlace(), guard->_soldiersPositions[0]);
  EXPECT_TRUE(guard->_soldiersPositions[1]->empty);
  a->SetOrderState(2);
  EXPECT_EQ(a->MyDefendPlace(), guard->_soldiersPositions[1]);
  // In war each takes a war place and frees its peace place.
  mode.mode = core::WorldModes::WAR;
  // The world's mode is read when the order is given, so changing it moves nobody until each guard
  // is ordered again. The second guard asks first and gets war place 0.
  b->SetOrderState(2);
  EXPECT_EQ(b->MyDefendPlace(), guard->_soldiersWarPositions[0]);
  EXPECT_TRUE(guard->_soldiersPositions[0]->empty);
  a->SetOrderState(2);
  EXPECT_EQ(a->MyDefendPlace(), guard->_soldiersWarPositions[1]);
  EXPECT_TRUE(guard->_soldiersPositions[1]->empty);
  // A third guard finds no free place of the war list and goes to rest.
  auto* c = Unit("Swordsman", {0, 0, 0});
  // Both peace places are free by now, yet the newcomer goes to rest: only the current mode's list
  // is searched. Unlike a guard that already has a place, it has none to keep, so the guard count
  // stays 2.
  c->SetOrderState(2);
  EXPECT_EQ(c->CurrentOrder(), OS::REST);
  EXPECT_EQ(guard->GuardCount(), 2);
}

// A guard's own place still counts as held during the search. Holding 0 with 1 free, it moves to
// 1, so repeating the same order is not a no-op here as it is on the wall.
TEST_F(GuardPosts, ARePickMovesAGuardToTheFirstFreePlaceEvenWhenItsOwnComesFirst) {
  auto* a = Unit("Swordsman", {0, 0, 0});
  auto* b = Unit("Swordsman", {0, 0, 0});
  a->SetOrderState(2);
  b->SetOrderState(2);
  ASSERT_EQ(a->MyDefendPlace(), guard->_soldiersPositions[0]);
  b->SetOrderState(4);
  ASSERT_TRUE(guard->_soldiersPositions[1]->empty);
  a->SetOrderState(2);
  EXPECT_EQ(a->MyDefendPlace(), guard->_soldiersPositions[1]) << "the first free place, not its own";
  // The stored index must follow the place to 1. The guard list and the live counter stay at 1, so
  // a re-pick is not counted as a second arrival.
  EXPECT_EQ(a->CurArrayNumber(), 1);
  EXPECT_TRUE(guard->_soldiersPositions[0]->empty) << "its old place is freed";
  EXPECT_FALSE(guard->_soldiersPositions[1]->empty);
  EXPECT_EQ(guard->GuardCount(), 1);
  EXPECT_EQ(Live(UnitLocation::Guard, UnitType::Swordsmen), 1);
}

TEST_F(GuardPosts, TheGuardsFlinchWhenTheGateIsHitThenHoldItOrStandReady) {
  // Uses the Melee helper instead of Unit because the test reads the unit's Animator.
  auto* a = Melee("Swordsman", {0, 0, 0});
  a->SetOrderState(2);
  Settle();
  auto* animator = a->GetComponent<engine::Animator>();
  // The flinch trigger is set within the call itself and the follow-up comes within 0.1 s, chosen
  // by the flag. The second pass starts from IsHoldGate, so seeing IsTakeDamage again proves a
  // fresh flinch.
  for (bool broken : {false, true}) {
    guard->AllGuardsTakeDamageFromGate(broken);
    EXPECT_EQ(animator->LastTrigger(), "IsTakeDamage");
    world.RunSeconds(0.1);
    EXPECT_EQ(animator->LastTrigger(), broken ? "IsBattleIdle" : "IsHoldGate");
  }
  // Clears the guard list along with the places, so the count falls to 0 although the unit still
  // exists.
  guard->RefreshPositions();
  EXPECT_EQ(guard->GuardCount(), 0);
  for (const auto& p : guard->_soldiersPositions) EXPECT_TRUE(p->empty);
}

}  // namespace
