// The hero's looks: the armour assembled row by row from its pieces, the
// haircut under each helmet and as the helmet is hidden and shown, the
// wardrobe, the bath and the war's full dress (also one inside the other),
// the barber's cycle and draw, the random look, and numbers off the tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/random.h"
#include "hero/hero_looks.h"
#include "hero/item_rules.h"

namespace {

using hero::ArmourPiece;
using hero::HeroLooks;
using hero::LookModel;

// The worn armour pieces as the armour table writes them ("T0 L3 H4 B12",
// "S4R" for a right-only shoulder), checking on the way that each piece
// hangs at its own point, both sides of a pair share one list entry, and
// every piece is drawn as `shown` says.
std::string ArmourPieces(const HeroLooks& looks, bool shown) {
  // Only the left side is named by its enumerator. The right side is reached as left + 1, so the
  // two sides must stay neighbours, left first, in ArmourPiece.
  struct Pair {
    const char* letter;
    const char* list;
    ArmourPiece left;
    const char* parentL;
    const char* parentR;
  };
  // The order here is the order of the tokens in the result, with the body added last. The
  // expected strings are compared as text, so "T0 L3 H4 B12" matches only while thighs, legs,
  // hands and shoulders are visited in this order.
  const Pair pairs[] = {
      {"T", "_allThighArmors", ArmourPiece::ThighL, "_thighParentL", "_thighParentR"},
      {"L", "_allLegArmors", ArmourPiece::LegL, "_legParentL", "_legParentR"},
      {"H", "_allHandArmors", ArmourPiece::HandL, "_handParentL", "_handParentR"},
      {"S", "_allShoulders", ArmourPiece::ShoulderL, "_shoulderParentL", "_shoulderParentR"},
  };
  std::string out;
  // The space goes in front of every token but the first, so a hero with no pieces gives exactly
  // "", which is what the rows without pieces expect.
  auto add = [&](const std::string& token) { out += (out.empty() ? "" : " ") + token; };
  for (const auto& p : pairs) {
    const LookModel& l = looks.Armour(p.left);
    const LookModel& r = looks.Armour(ArmourPiece(int(p.left) + 1));
    // The right piece decides whether the pair is worn. An empty right side must come with an
    // empty left one, and the pair then adds no token.
    if (!r.Worn()) {
      EXPECT_FALSE(l.Worn()) << p.letter << ": a left piece without its right one";
      continue;
    }
    EXPECT_EQ(r.source, p.list);
    EXPECT_EQ(r.parent, p.parentR);
    EXPECT_EQ(r.shown, shown) << p.letter;
    // A missing left piece is allowed and is marked below with "R". When it is there it must carry
    // the same index as the right one, because the token has room for one number only.
    if (l.Worn()) {
      EXPECT_EQ(l.source, p.list);
      EXPECT_EQ(l.parent, p.parentL);
      EXPECT_EQ(l.index, r.index) << p.letter;
      EXPECT_EQ(l.shown, shown) << p.letter;
    }
    // With the right shoulder alone at index 0 this gives "S0R"; with both shoulders at index 1 it
    // gives "S1".
    add(p.letter + std::to_string(r.index) + (l.Worn() ? "" : "R"));
  }
  const LookModel& body = looks.Armour(ArmourPiece::Body);
  if (body.Worn()) {
    EXPECT_EQ(body.source, "_allArmors");
    EXPECT_EQ(body.parent, "_armorParent");
    EXPECT_EQ(body.shown, shown);
    add("B" + std::to_string(body.index));
  }
  return out;
}

// Puts a haircut's model, point and visibility into one string, so that a single comparison covers
// them all. A model from a list reads "_allHairstyles[20]@_haircutsParent"; one with a negative
// index is a single model outside the lists and reads without brackets, as
// "_hairstyleHelmet21@_helmetsParent". " hidden" follows when it is worn but not drawn.
std::string HaircutOf(const HeroLooks& looks) {
  const LookModel& h = looks.Haircut();
  if (!h.Worn()) return "none";
  return h.source + (h.index >= 0 ? "[" + std::to_string(h.index) + "]" : "") + "@" + h.parent +
         (h.shown ? "" : " hidden");
}

// --- The armour ---

TEST(HeroLooks, EveryArmourRowPutsOnItsClothAndPiecesAndTakesOffThePrevious) {
  // Armours 0 to 2 differ in cloth alone and hang no pieces. From 2 on the cloth stays the same
  // and the pieces tell the armours apart.
  const struct {
    int armour;
    int cloth;
    const char* pieces;
  } rows[] = {
      {0, 0, ""},           {1, 1, ""},           {2, 2, ""},
      {3, 2, "B0"},         {4, 2, "B1"},         {5, 2, "H0 B2"},
      {6, 2, "B3"},         {7, 2, "B4"},         {8, 2, "B5"},
      {9, 2, "H1 B5"},      {10, 2, "B6"},        {11, 2, "B7"},
      {12, 2, "S0R B7"},    {13, 2, "L0 S1 B7"},  {14, 2, "B8"},
      {15, 2, "S2 B8"},     {16, 2, "L1 S2 B8"},  {17, 2, "L1 H2 S3 B8"},
      {18, 2, "B9"},        {19, 2, "L2 S4R B10"}, {20, 2, "L2 H3 S5 B10"},
      {21, 2, "B11"},       {22, 2, "L3 B12"},    {23, 2, "T0 L3 H4 B12"},
      {24, 2, "B13"},       {25, 2, "L4 B14"},    {26, 2, "T1 L4 H5 B14"},
      {27, 2, "T2 L5 H6 B15"},   {28, 2, "L6 H7 S6 B16"},   {29, 2, "T3 L7 H8 B17"},
      {30, 2, "L8 H9 S7 B18"},   {31, 2, "T4 L9 H10 B19"},  {32, 2, "T5 L10 H11 B20"},
      {33, 2, "T6 L11 H12 B21"},
  };
  // Worn one after another on one hero, and then back down: a piece left
  // over from the armour before would show in the row.
  HeroLooks looks;
  // Works on the one hero outside the lambda, so each row starts from whatever the row before it
  // left on him.
  auto check = [&](const auto& row) {
    looks.SetArmor(row.armour);
    SCOPED_TRACE("armour " + std::to_string(row.armour));
    EXPECT_EQ(looks.BaseCloth(), row.cloth);
    EXPECT_EQ(ArmourPieces(looks, true), row.pieces);
    // The state follows the armour's number and not its pieces: armours 1 and 2 have no models to
    // draw, yet they count as shown.
    EXPECT_EQ(looks.GetArmourState(), row.armour > 0 ? hero::kItemShown : hero::kItemNone);
  };
  for (const auto& row : rows) check(row);
  // The way down meets other leftovers than the way up. From 13 to 12, for example, "L0 S1 B7"
  // must become "S0R B7", so both legs and the left shoulder have to come off. Armour 33 is also
  // put on twice running at the turn.
  for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) check(*it);
}

// HideArmour(false) is a toggle, while HideArmour(true) can only hide. The calls below depend on
// this, since each one starts from the state the last one left.
TEST(HeroLooks, HidingTheArmourHidesEveryPieceAndKeepsTheCloth) {
  HeroLooks looks;
  looks.SetArmor(23);
  looks.HideArmour(false);
  EXPECT_EQ(looks.GetArmourState(), hero::kItemHidden);
  // The string is the same as for the shown armour because hiding keeps the models and their
  // indices; the `false` is what makes the helper demand that none of them is drawn.
  EXPECT_EQ(ArmourPieces(looks, false), "T0 L3 H4 B12");
  EXPECT_EQ(looks.BaseCloth(), hero::kClothArmour);
  looks.HideArmour(true);  // only ever hides
  EXPECT_EQ(looks.GetArmourState(), hero::kItemHidden);
  looks.HideArmour(false);
  EXPECT_EQ(ArmourPieces(looks, true), "T0 L3 H4 B12");
  // A new armour worn while hidden is shown.
  looks.HideArmour(false);
  looks.SetArmor(12);
  EXPECT_EQ(ArmourPieces(looks, true), "S0R B7");
  EXPECT_TRUE(looks.ArmourOn());
}

// --- The haircut under a helmet ---

TEST(HeroLooks, EachHelmetKeepsSwapsOrHidesEachHaircut) {
  // The first two sets hold helmet numbers and the last two haircut numbers, so the 20 in
  // `hideAll` and the 20 in `withForm` have nothing to do with each other.
  const std::set<int> keepAll = {1, 2, 17}, hideAll = {9, 11, 19, 20};
  const std::set<int> withForm = {12, 20, 21, 22}, keptUnderOthers = {14, 15};
  for (int helmet = 1; helmet <= hero::kHelmetModels; ++helmet) {
    for (int haircut = 1; haircut <= hero::kDefaultHaircutCount; ++haircut) {
      HeroLooks looks;
      looks.SetHaircut(haircut);
      looks.SetHelmet(helmet);
      SCOPED_TRACE("helmet " + std::to_string(helmet) + ", haircut " + std::to_string(haircut));
      // Haircuts count from 1 and the list from 0: haircut 21 is entry 20.
      const std::string normal = "_allHairstyles[" + std::to_string(haircut - 1) + "]@_haircutsParent";
      std::string expected;
      // The helmet's own rule is asked before the haircut's. Haircut 21 under helmet 19 is
      // therefore expected as its normal model, hidden, although it has a form for under a helmet;
      // the form comes into play only for helmets in neither set.
      if (keepAll.count(helmet))
        expected = normal;
      else if (hideAll.count(helmet))
        expected = normal + " hidden";
      else if (withForm.count(haircut))
        expected = "_hairstyleHelmet" + std::to_string(haircut) + "@_helmetsParent";
      else if (keptUnderOthers.count(haircut))
        expected = normal;
      else
        expected = normal + " hidden";
      EXPECT_EQ(HaircutOf(looks), expected);
      EXPECT_EQ(looks.Helmet().source, "_allHelmets");
      EXPECT_EQ(looks.Helmet().index, helmet - 1);
      EXPECT_EQ(looks.Helmet().parent, "_helmetsParent");
      EXPECT_TRUE(looks.Helmet().shown);
      EXPECT_EQ(looks.GetHelmetState(), hero::kItemShown);
    }
  }
}

// Uses helmet 5, which treats haircuts by their number: 21 swaps to its own form, while 3 has none
// and is hidden.
TEST(HeroLooks, HidingAndShowingTheHelmetPutsTheHaircutBackAndUnderAgain) {
  HeroLooks looks;
  looks.SetHaircut(21);
  looks.SetHelmet(5);
  EXPECT_EQ(HaircutOf(looks), "_hairstyleHelmet21@_helmetsParent");

  looks.HideHelmet(false);
  EXPECT_EQ(looks.GetHelmetState(), hero::kItemHidden);
  EXPECT_FALSE(looks.Helmet().shown);
  // The list model is back, but it still hangs at the helmet's point, where the form was. Haircut
  // 3 further down never takes a form and so stays at _haircutsParent throughout.
  EXPECT_EQ(HaircutOf(looks), "_allHairstyles[20]@_helmetsParent");

  looks.HideHelmet(true);  // hides only: nothing changes
  EXPECT_EQ(looks.GetHelmetState(), hero::kItemHidden);

  looks.HideHelmet(false);
  EXPECT_EQ(looks.GetHelmetState(), hero::kItemShown);
  EXPECT_TRUE(looks.Helmet().shown);
  EXPECT_EQ(HaircutOf(looks), "_hairstyleHelmet21@_helmetsParent");

  // A haircut the helmet hides comes out with it hidden, and goes under again.
  looks.SetHaircut(3);
  // The haircut is changed while the helmet is on, so the helmet's rule has to be applied by
  // SetHaircut too and not just by SetHelmet.
  EXPECT_EQ(HaircutOf(looks), "_allHairstyles[2]@_haircutsParent hidden");
  looks.HideHelmet(false);
  EXPECT_EQ(HaircutOf(looks), "_allHairstyles[2]@_haircutsParent");
  looks.HideHelmet(false);
  EXPECT_EQ(HaircutOf(looks), "_allHairstyles[2]@_haircutsParent hidden");
}

// The outcome can depend on the helmet before. Haircut 21 put straight under helmet 19 is its
// normal model, hidden; coming from helmet 5 it is already in its form, and that form is what gets
// hidden.
TEST(HeroLooks, ChangingTheHelmetNeverLeavesTheUnderHelmetFormOrAHiddenHaircut) {
  const struct {
    int haircut, from, to;
    const char* haircutAfter;
  } cases[] = {
      {21, 5, 1, "_allHairstyles[20]@_helmetsParent"},   // a helmet that keeps the hair
      {21, 5, 0, "_allHairstyles[20]@_helmetsParent"},   // no helmet
      {21, 5, 19, "_hairstyleHelmet21@_helmetsParent hidden"},
      {21, 19, 5, "_hairstyleHelmet21@_helmetsParent"},
      {3, 19, 17, "_allHairstyles[2]@_haircutsParent"},
      {3, 19, 0, "_allHairstyles[2]@_haircutsParent"},
      {14, 9, 5, "_allHairstyles[13]@_haircutsParent"},
      {12, 6, 21, "_allHairstyles[11]@_helmetsParent"},  // a number with no model
      {3, 6, -1, "_allHairstyles[2]@_haircutsParent"},
  };
  for (const auto& c : cases) {
    HeroLooks looks;
    looks.SetHaircut(c.haircut);
    looks.SetHelmet(c.from);
    looks.SetHelmet(c.to);
    EXPECT_EQ(HaircutOf(looks), c.haircutAfter)
        << "haircut " << c.haircut << ", helmet " << c.from << " then " << c.to;
  }
}

// --- Wardrobe, bath and war ---

enum class Step { HideHelmet, HideArmour, HideWeapon, Wardrobe, WardrobeOut, BathIn, BathOut, War };

TEST(HeroLooks, WardrobeBathAndWarShowWhatTheyShould) {
  // Short names to keep the table narrow. Armour 0 expects kItemNone instead of either, since
  // there is nothing on him to show or hide.
  const int S = hero::kItemShown, H = hero::kItemHidden;
  const struct {
    const char* name;
    int armour;
    std::vector<Step> steps;
    int helmet, armourState, weapon;
    int cloth;
  } cases[] = {
      {"the bath hides everything", 9, {Step::BathIn}, H, H, H, hero::kClothBath},
      {"leaving the bath shows only what was shown",
       9,
       {Step::HideArmour, Step::BathIn, Step::BathOut},
       S, H, S, hero::kClothArmour},
      {"leaving the bath in armour 1 gives its own cloth", 1, {Step::BathIn, Step::BathOut}, S, S, S,
       hero::kClothArmour1},
      {"the wardrobe leaves the cloth",
       0,
       {Step::HideWeapon, Step::Wardrobe},
       H, hero::kItemNone, H, hero::kClothNoArmour},
      {"out of the wardrobe", 0, {Step::HideWeapon, Step::Wardrobe, Step::WardrobeOut}, S, hero::kItemNone, H,
       hero::kClothNoArmour},
      {"war shows a hidden helmet and weapon", 9, {Step::HideHelmet, Step::HideWeapon, Step::War}, S, S, S,
       hero::kClothArmour},
      {"war in the bath gives the armour's cloth", 9, {Step::BathIn, Step::War}, S, S, S, hero::kClothArmour},
      // The bath and the war share the shown flags: leaving the bath after
      // the war dressed him must not take anything off.
      {"war during the bath, then out", 9, {Step::BathIn, Step::War, Step::BathOut}, S, S, S, hero::kClothArmour},
      {"an item hidden before the bath stays on after the war", 9,
       {Step::HideWeapon, Step::BathIn, Step::War, Step::BathOut}, S, S, S, hero::kClothArmour},
      // Two doors: the second hide must not forget what the first remembered.
      {"the bath inside the wardrobe", 9, {Step::Wardrobe, Step::BathIn, Step::BathOut}, S, S, S,
       hero::kClothArmour},
      {"a second bath after the war remembers afresh", 9,
       {Step::BathIn, Step::War, Step::HideWeapon, Step::BathIn, Step::BathOut}, S, S, H, hero::kClothArmour},
  };
  // Every case starts with all that is worn shown. Haircut 21 and helmet 5 are paired because this
  // haircut has a form under that helmet, so the hair gives away whether it followed the helmet.
  for (const auto& c : cases) {
    HeroLooks looks;
    looks.SetHaircut(21);
    looks.SetArmor(c.armour);
    looks.SetHelmet(5);
    looks.SetWeapon(7, 0);
    for (Step step : c.steps) {
      // The three single hides are toggles. In each case they are used on an item that is shown at
      // that moment, so here they do hide; a step added after a hide of the same item would show
      // it again.
      switch (step) {
        case Step::HideHelmet: looks.HideHelmet(false); break;
        case Step::HideArmour: looks.HideArmour(false); break;
        case Step::HideWeapon: looks.HideWeapon(false); break;
        case Step::Wardrobe: looks.HideAllCloths(); break;
        case Step::WardrobeOut: looks.UnhidePreviousCloths(); break;
        case Step::BathIn: looks.BathClothsOn(); break;
        case Step::BathOut: looks.BathClothsOff(); break;
        case Step::War: looks.FullWarClothsOn(); break;
      }
    }
    SCOPED_TRACE(c.name);
    EXPECT_EQ(looks.GetHelmetState(), c.helmet);
    EXPECT_EQ(looks.GetArmourState(), c.armourState);
    EXPECT_EQ(looks.GetWeaponState(), c.weapon);
    EXPECT_EQ(looks.BaseCloth(), c.cloth);
    // The state and the model's own flag are checked apart, as one could change without the other.
    EXPECT_EQ(looks.Weapon().shown, c.weapon == S);
    EXPECT_EQ(looks.Helmet().shown, c.helmet == S);
    // The hair always matches the helmet: its form under it, else haircut 21.
    EXPECT_EQ(HaircutOf(looks), c.helmet == S ? "_hairstyleHelmet21@_helmetsParent"
                                              : "_allHairstyles[20]@_helmetsParent");
    // What is worn never changes.
    EXPECT_EQ(looks.ArmourNum(), c.armour);
    EXPECT_EQ(looks.HelmetNum(), 5);
    EXPECT_EQ(looks.WeaponNum(), 7);
  }
}

// --- The barber ---

TEST(HeroLooks, TheBarberCyclesThroughTheOpenHaircuts) {
  // The highest open haircut in these rows is the smaller of level + 1 and the number of haircuts,
  // and never below 1. Level 2 with 22 haircuts opens 1 to 3, so a cycle starting at 2 gives 2, 3,
  // 1, 2.
  const struct {
    int level, haircuts;
    std::vector<int> sequence;
  } cases[] = {
      {1, 22, {2, 1, 2, 1}},
      {2, 22, {2, 3, 1, 2}},
      {3, 22, {2, 3, 4, 1, 2, 3}},
      {0, 22, {1, 1, 1}},
      {-4, 22, {1, 1}},
      {50, 4, {2, 3, 4, 1, 2}},  // every haircut open: bound 5
      {10, 3, {2, 3, 1, 2}},
      {1, 1, {1, 1}},
  };
  for (const auto& c : cases) {
    engine::Random rng(7);
    // The first number a fresh generator with the same seed gives. If the cycle had drawn
    // anything, `rng` would be further along and the comparison after the loop would fail.
    const std::uint64_t untouched = engine::Random(7).NextU64();
    // The cycle's place is kept by the caller: `cur` is the number due next, and each call moves
    // it on. If it lies above what is open, as 2 does at level 0, the cycle falls back to 1.
    int cur = 2;
    std::vector<int> got;
    for (size_t i = 0; i < c.sequence.size(); ++i) got.push_back(hero::BarberHaircut(c.level, c.haircuts, cur, rng));
    EXPECT_EQ(got, c.sequence) << "level " << c.level << ", " << c.haircuts << " haircuts";
    EXPECT_EQ(rng.NextU64(), untouched) << "the cycle draws nothing";
  }
  int cur = 2;
  engine::Random rng(1);
  EXPECT_EQ(hero::BarberHaircut(5, 0, cur, rng), 0) << "no haircuts, none given";
}

TEST(HeroLooks, AboveBoundFiveTheBarberDrawsFromTheWorldsSource) {
  // `top` is again the smaller of level + 1 and the number of haircuts. Level 4 is the first level
  // that draws, with 5 haircuts open; level 3 with 4 open still cycles.
  const struct {
    int level, haircuts, top;
  } cases[] = {{4, 22, 5}, {10, 22, 11}, {20, 22, 21}, {21, 22, 22}, {100, 22, 22}, {100, 8, 8}};
  for (const auto& c : cases) {
    // Two generators with one seed run side by side, so a draw from any other source would make
    // the two results drift apart.
    engine::Random a(42), b(42);
    int curA = 2, curB = 2;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int haircut = hero::BarberHaircut(c.level, c.haircuts, curA, a);
      ASSERT_GE(haircut, 1);
      ASSERT_LE(haircut, c.top) << "level " << c.level;
      ASSERT_EQ(haircut, hero::BarberHaircut(c.level, c.haircuts, curB, b)) << "same seed, same haircut";
      seen.insert(haircut);
    }
    // Each value was already held to 1 to `top`, so a set of `top` values can only be the whole
    // range. With 2000 draws over at most 22 haircuts a gap by chance is practically ruled out,
    // and the fixed seed makes every run alike.
    EXPECT_EQ(int(seen.size()), c.top) << "level " << c.level << ": every open haircut comes up";
    EXPECT_EQ(curA, 2) << "the cycle waits";
  }
}

// Helmet 19 hides every haircut, so the new cut can be seen only if the barber really took the
// helmet off.
TEST(HeroLooks, TheBarberTakesAShownHelmetOffAndCutsTheHair) {
  HeroLooks looks;
  engine::Random rng(3);
  looks.SetHaircut(7);
  looks.SetHelmet(19);
  EXPECT_EQ(looks.RandomHaircutBarber(1, rng), 2);
  EXPECT_EQ(looks.GetHelmetState(), hero::kItemHidden);
  EXPECT_EQ(looks.HaircutNum(), 2);
  EXPECT_EQ(HaircutOf(looks), "_allHairstyles[1]@_haircutsParent");
  // The helmet is hidden already. A plain toggle on every visit would put it back on here, so the
  // barber has to hide without ever showing.
  EXPECT_EQ(looks.RandomHaircutBarber(1, rng), 1);
  EXPECT_EQ(looks.CurRandomHaircutNum(), 2);
  EXPECT_EQ(looks.GetHelmetState(), hero::kItemHidden) << "a hidden helmet stays hidden";
}

// --- The random look ---

TEST(HeroLooks, TheRandomLookDrawsEveryPickInItsRangeFromTheSeed) {
  // A chance of 1 is expected to act like 0: not one bare head in 3000 looks, where a true one in
  // a hundred would give about 30. At 100 he never gets a helmet.
  const struct {
    int chanceWithoutHelmet;
    bool someNone, someHelmet;
  } cases[] = {{0, false, true}, {1, false, true}, {50, true, true}, {100, true, false}};
  for (const auto& c : cases) {
    engine::Random a(9), b(9);
    std::set<int> haircuts, helmets, armours, weapons;
    for (int i = 0; i < 3000; ++i) {
      const hero::RandomLook look = hero::DrawRandomLook(22, c.chanceWithoutHelmet, a);
      const hero::RandomLook again = hero::DrawRandomLook(22, c.chanceWithoutHelmet, b);
      ASSERT_EQ(look.haircut, again.haircut);
      ASSERT_EQ(look.helmet, again.helmet);
      ASSERT_EQ(look.armour, again.armour);
      ASSERT_EQ(look.weapon, again.weapon);
      haircuts.insert(look.haircut);
      helmets.insert(look.helmet);
      armours.insert(look.armour);
      weapons.insert(look.weapon);
    }
    SCOPED_TRACE("chance " + std::to_string(c.chanceWithoutHelmet));
    // A std::set is sorted, so its first and last elements are the lowest and highest number
    // drawn. Reaching both ends proves the range is neither too narrow nor too wide.
    EXPECT_EQ(*haircuts.begin(), 1);
    EXPECT_EQ(*haircuts.rbegin(), 22);
    EXPECT_EQ(helmets.count(0) == 1, c.someNone);
    // At chance 100 the set holds just the 0 of "no helmet"; otherwise several helmet numbers turn
    // up and the size passes 1.
    EXPECT_EQ(helmets.size() > 1, c.someHelmet);
    if (c.someHelmet) {
      EXPECT_EQ(*helmets.rbegin(), hero::kHelmetModels);
    }
    EXPECT_EQ(*armours.begin(), 1);
    EXPECT_EQ(*armours.rbegin(), hero::kArmourModels);
    EXPECT_EQ(*weapons.begin(), 1);
    EXPECT_EQ(*weapons.rbegin(), hero::kWeaponModels);
  }
}

// --- The weapon and numbers off the tables ---

TEST(HeroLooks, TheWeaponInHandShowsItsSharpnessEffect) {
  // Effects start at sharpness 5 and stop at the sixth: the index is sharpness - 5, held at 5, and
  // -1 means none. So 7 gives 2, while 11 and 1000 both give 5.
  const struct {
    int sharpness, effect;
  } cases[] = {{-1, -1}, {0, -1}, {4, -1}, {5, 0}, {7, 2}, {10, 5}, {11, 5}, {1000, 5}};
  for (const auto& c : cases) {
    HeroLooks looks;
    looks.SetWeapon(12, c.sharpness);
    EXPECT_EQ(looks.WeaponSharpnessEffect(), c.effect) << "sharpness " << c.sharpness;
    EXPECT_EQ(looks.Weapon().source, "_allWeapons");
    EXPECT_EQ(looks.Weapon().index, 11);
    EXPECT_EQ(looks.Weapon().parent, "_weaponsParent");
  }
  HeroLooks looks;
  looks.SetWeapon(12, 9);
  looks.SetWeaponSharpnessParticle(0);  // a failed sharpening
  EXPECT_EQ(looks.WeaponSharpnessEffect(), -1);
  looks.SetWeaponSharpnessParticle(6);
  EXPECT_EQ(looks.WeaponSharpnessEffect(), 1);
  // Hidden first, so that the next weapon has a hidden state to clear.
  looks.HideWeapon(false);
  looks.SetWeapon(3, 0);
  EXPECT_EQ(looks.GetWeaponState(), hero::kItemShown) << "a new weapon comes out shown";
  // Sharpness 8 would give effect 3 on a weapon in hand, so the -1 below can come only from the
  // hand being empty.
  looks.SetWeapon(0, 8);
  EXPECT_EQ(looks.GetWeaponState(), hero::kItemNone);
  EXPECT_EQ(looks.WeaponSharpnessEffect(), -1) << "no weapon, no effect";
}

TEST(HeroLooks, NumbersOffTheTablesPutOnNoModel) {
  // The look tables must end at the same numbers as the item rules. Otherwise an item could be
  // owned without a model to put on, or a model could never be reached.
  EXPECT_EQ(hero::kArmourModels, hero::LastItemNumber(hero::ItemTypes::ARMOR));
  EXPECT_EQ(hero::kHelmetModels, hero::LastItemNumber(hero::ItemTypes::HELMET));
  EXPECT_EQ(hero::kWeaponModels, hero::LastItemNumber(hero::ItemTypes::WEAPON));

  for (int armour : {34, 1000, -1}) {
    HeroLooks looks;
    // Armour 9 goes on first so that there are pieces to take off and a cloth to keep. On a bare
    // hero neither expectation would prove much.
    looks.SetArmor(9);
    looks.SetArmor(armour);
    EXPECT_EQ(ArmourPieces(looks, true), "") << armour;
    EXPECT_EQ(looks.BaseCloth(), hero::kClothArmour) << armour << ": the cloth as it was";
    // Leaving the bath has to choose a cloth again, and a number with no row in the table must
    // still bring back the one from before.
    looks.BathClothsOn();
    looks.BathClothsOff();
    EXPECT_EQ(looks.BaseCloth(), hero::kClothArmour) << armour;
  }
  for (int helmet : {21, 1000, -1}) {
    HeroLooks looks;
    looks.SetHaircut(4);
    looks.SetHelmet(helmet);
    EXPECT_FALSE(looks.Helmet().Worn()) << helmet;
    EXPECT_EQ(looks.GetHelmetState(), hero::kItemNone) << helmet;
    EXPECT_EQ(HaircutOf(looks), "_allHairstyles[3]@_haircutsParent") << helmet << ": hair as without a helmet";
    // With no helmet model there is nothing to toggle, so the state must stay none and not turn
    // into hidden or shown.
    looks.HideHelmet(false);
    EXPECT_EQ(looks.GetHelmetState(), hero::kItemNone);
  }
  for (int weapon : {42, 1000, -1}) {
    HeroLooks looks;
    looks.SetWeapon(weapon, 7);
    EXPECT_FALSE(looks.Weapon().Worn()) << weapon;
    EXPECT_EQ(looks.GetWeaponState(), hero::kItemNone) << weapon;
    EXPECT_EQ(looks.WeaponSharpnessEffect(), -1) << weapon;
  }
  {
    HeroLooks looks(10);  // ten haircuts in the scene
    // 11 is the first number past this scene's haircuts. 21 has a form for under a helmet, which
    // must not appear either when the haircut itself is out of range.
    for (int haircut : {11, 21, 0, -2}) {
      looks.SetHaircut(haircut);
      looks.SetHelmet(5);
      EXPECT_EQ(HaircutOf(looks), "none") << haircut;
      looks.HideHelmet(false);
      EXPECT_EQ(HaircutOf(looks), "none") << haircut;
    }
    // The last one in range. The loop left helmet 5 hidden, which is why this haircut is drawn;
    // under the shown helmet it would be hidden.
    looks.SetHaircut(10);
    EXPECT_EQ(HaircutOf(looks), "_allHairstyles[9]@_haircutsParent");
  }
  HeroLooks looks;
  // 3 is the highest cloth accepted; 4 and -1 lie just outside the two ends and must leave it as
  // it is.
  looks.SetBaseCloths(3);
  for (int cloth : {4, -1, 100}) {
    looks.SetBaseCloths(cloth);
    EXPECT_EQ(looks.BaseCloth(), 3) << cloth;
  }
}

}  // namespace
