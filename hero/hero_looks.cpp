/*
 * Keeps an item's number, its model and whether it is shown as separate facts. The Set calls
 * replace the model and show it, the Hide calls keep the item and change whether it is drawn, and
 * the haircut is adjusted to the helmet in both. HideAllCloths remembers what was on and
 * UnhidePreviousCloths brings it back; the bath wraps that pair around a change of cloth. The free
 * functions hold the number rules and keep no state, apart from the barber's counter, which the
 * caller passes in.
 */
#include "hero/hero_looks.h"

#include <algorithm>

#include "engine/random.h"

namespace hero {
namespace {

constexpr int N = -1;  // no piece in this row

// The armour number is the index, so the order of the rows matters. Entries count from 0, which
// makes 0 a real model: armour 12 wears body 7 and shoulder 0, on the right side only. A row left
// out at the end would be filled with zeros and put on the first model of every list.
constexpr ArmourRow kArmourTable[kArmourModels + 1] = {
    // cloth, body, shoulder, hand, leg, thigh, shoulder right only
    {0, N, N, N, N, N, false},   // 0
    {1, N, N, N, N, N, false},   // 1
    {2, N, N, N, N, N, false},   // 2
    {2, 0, N, N, N, N, false},   // 3
    {2, 1, N, N, N, N, false},   // 4
    {2, 2, N, 0, N, N, false},   // 5
    {2, 3, N, N, N, N, false},   // 6
    {2, 4, N, N, N, N, false},   // 7
    {2, 5, N, N, N, N, false},   // 8
    {2, 5, N, 1, N, N, false},   // 9
    {2, 6, N, N, N, N, false},   // 10
    {2, 7, N, N, N, N, false},   // 11
    {2, 7, 0, N, N, N, true},    // 12
    {2, 7, 1, N, 0, N, false},   // 13
    {2, 8, N, N, N, N, false},   // 14
    {2, 8, 2, N, N, N, false},   // 15
    {2, 8, 2, N, 1, N, false},   // 16
    {2, 8, 3, 2, 1, N, false},   // 17
    {2, 9, N, N, N, N, false},   // 18
    {2, 10, 4, N, 2, N, true},   // 19
    {2, 10, 5, 3, 2, N, false},  // 20
    {2, 11, N, N, N, N, false},  // 21
    {2, 12, N, N, 3, N, false},  // 22
    {2, 12, N, 4, 3, 0, false},  // 23
    {2, 13, N, N, N, N, false},  // 24
    {2, 14, N, N, 4, N, false},  // 25
    {2, 14, N, 5, 4, 1, false},  // 26
    {2, 15, N, 6, 5, 2, false},  // 27
    {2, 16, 6, 7, 6, N, false},  // 28
    {2, 17, N, 8, 7, 3, false},  // 29
    {2, 18, 7, 9, 8, N, false},  // 30
    {2, 19, N, 10, 9, 4, false},  // 31
    {2, 20, N, 11, 10, 5, false}, // 32
    {2, 21, N, 12, 11, 6, false}, // 33
};

LookModel Model(const char* source, int index, const char* parent) { return {source, index, parent, true}; }

// Relies on ArmourPiece listing each right piece directly after its left one. A right-only pair
// leaves the left slot as it was, so SetArmor empties all the slots first.
void PlacePair(std::array<LookModel, kArmourPieces>& pieces, ArmourPiece left, const char* list, int index,
               const char* parentL, const char* parentR, bool rightOnly) {
  if (index < 0) return;
  if (!rightOnly) pieces[int(left)] = Model(list, index, parentL);
  pieces[int(left) + 1] = Model(list, index, parentR);
}

}  // namespace

const ArmourRow* ArmourTableRow(int armour) {
  return armour >= 0 && armour <= kArmourModels ? &kArmourTable[armour] : nullptr;
}

bool HasUnderHelmetForm(int haircut) { return haircut == 12 || haircut == 20 || haircut == 21 || haircut == 22; }

// The helmet is asked before the haircut: haircut 12 under helmet 9 is hidden although it has an
// under-helmet form. Under helmet 3, haircut 12 takes its form, 14 stays as it is and 5 is hidden.
HairUnderHelmet HaircutUnderHelmet(int helmet, int haircut) {
  if (helmet == 0 || helmet == 1 || helmet == 2 || helmet == 17) return HairUnderHelmet::Keep;
  if (helmet == 9 || helmet == 11 || helmet == 19 || helmet == 20) return HairUnderHelmet::Hide;
  if (HasUnderHelmetForm(haircut)) return HairUnderHelmet::UnderForm;
  if (haircut == 14 || haircut == 15) return HairUnderHelmet::Keep;
  return HairUnderHelmet::Hide;
}

int ClothForArmour(int armour) {
  if (armour < 0) return -1;
  return armour <= 1 ? armour : kClothArmour;
}

// Sharpness 4 gives -1, 7 gives effect 2, and 12 is cut to 10 and gives effect 5.
int SharpnessEffectFor(int sharpness) {
  constexpr int kFirstEffectSharpness = 5, kLastEffectSharpness = 10;
  if (sharpness < kFirstEffectSharpness) return -1;
  return std::min(sharpness, kLastEffectSharpness) - kFirstEffectSharpness;
}

int BarberHaircut(int level, int haircutCount, int& curRandomHaircutNum, engine::Random& rng) {
  if (haircutCount < 1) return 0;
  // Compared in long long: a huge level must not wrap the bound.
  const long long bound = (long long)level <= (long long)haircutCount - 2 ? (long long)level + 2 : haircutCount + 1;
  // With 22 haircuts, level 4 makes the bound 6 and draws one of 1..5; this way leaves the
  // barber's counter alone.
  if (bound > 5) return rng.Range(1, int(bound));
  // Level 1 makes the bound 3: the counter's 2 is worn and becomes 3, which is out of range, so
  // the next visit wears 1. The lower test also catches a counter below 1.
  const int haircut = curRandomHaircutNum <= bound - 1 && curRandomHaircutNum >= 1 ? curRandomHaircutNum : 1;
  curRandomHaircutNum = haircut + 1;
  return haircut;
}

RandomLook DrawRandomLook(int haircutCount, int chanceWithoutHelmet, engine::Random& rng) {
  RandomLook look{};
  look.haircut = haircutCount >= 1 ? rng.Range(1, haircutCount + 1) : 0;
  // A chance of 1 always gives a helmet and 100 never does. The second draw is made only when
  // there is a helmet, so the same seed can give other armour and weapons once the chance is
  // changed.
  look.helmet = rng.Range(1, 100) < chanceWithoutHelmet ? 0 : rng.Range(1, kHelmetModels + 1);
  look.armour = rng.Range(1, kArmourModels + 1);
  look.weapon = rng.Range(1, kWeaponModels + 1);
  return look;
}

HeroLooks::HeroLooks(int haircutCount) : haircutCount_(std::max(haircutCount, 0)) {}

// --- Wearing ---

void HeroLooks::SetHaircut(int n) {
  hairNum_ = n;
  haircut_ = {};
  if (HaircutInTable()) haircut_ = Model("_allHairstyles", n - 1, "_haircutsParent");
  // A new haircut under a helmet that is on follows the helmet.
  if (HelmetShown()) ApplyHaircutRule(helmetNum_);
}

void HeroLooks::SetWeapon(int n, int sharpness) {
  weaponNum_ = n;
  weaponSharpness_ = sharpness;
  weapon_ = {};
  sharpnessEffect_ = -1;
  // Taking the weapon off leaves weaponOn_ as it was; GetWeaponState asks for the model first and
  // answers kItemNone.
  if (n <= 0) return;
  weaponOn_ = true;
  if (n <= kWeaponModels) weapon_ = Model("_allWeapons", n - 1, "_weaponsParent");
  SetWeaponSharpnessParticle(sharpness);
}

void HeroLooks::SetWeaponSharpnessParticle(int sharpness) {
  weaponSharpness_ = sharpness;
  // Needs weapon_ already set, which is why SetWeapon calls this last. A hidden weapon still
  // counts as worn and keeps its effect.
  sharpnessEffect_ = weapon_.Worn() ? SharpnessEffectFor(sharpness) : -1;
}

void HeroLooks::SetArmor(int n) {
  armourNum_ = n;
  armour_ = {};
  if (n > 0) armourOn_ = true;
  const ArmourRow* row = ArmourTableRow(n);
  if (!row) return;  // off the table: no model, the cloth as it was
  SetBaseCloths(row->cloth);
  if (row->body >= 0) armour_[int(ArmourPiece::Body)] = Model("_allArmors", row->body, "_armorParent");
  PlacePair(armour_, ArmourPiece::ShoulderL, "_allShoulders", row->shoulder, "_shoulderParentL", "_shoulderParentR",
            row->shoulderRightOnly);
  PlacePair(armour_, ArmourPiece::HandL, "_allHandArmors", row->hand, "_handParentL", "_handParentR", false);
  PlacePair(armour_, ArmourPiece::LegL, "_allLegArmors", row->leg, "_legParentL", "_legParentR", false);
  PlacePair(armour_, ArmourPiece::ThighL, "_allThighArmors", row->thigh, "_thighParentL", "_thighParentR", false);
}

void HeroLooks::SetHelmet(int n) {
  if (HelmetShown() && haircut_.Worn()) haircut_.shown = true;
  helmetNum_ = n;
  // Set even for helmet 0. HelmetShown also wants a model, so the flag alone doesn't count as a
  // helmet.
  helmetOn_ = true;
  helmet_ = {};
  if (n >= 1 && n <= kHelmetModels) {
    ApplyHaircutRule(n);
    helmet_ = Model("_allHelmets", n - 1, "_helmetsParent");
  } else {
    // No helmet model (none, or a number without one): the hair is worn as
    // without a helmet, never left in its under-helmet form or hidden.
    ApplyHaircutRule(0);
  }
}

void HeroLooks::SetBaseCloths(int num) {
  if (num >= 0 && num < kBaseCloths) baseCloth_ = num;
}

void HeroLooks::ApplyHaircutRule(int helmet) {
  if (!HaircutInTable()) return;
  switch (HaircutUnderHelmet(helmet, hairNum_)) {
    case HairUnderHelmet::Keep:
      if (haircut_.source != "_allHairstyles") NormalHaircutAfterHelmet();  // the under-helmet form goes with the helmet
      haircut_.shown = true;
      break;
    case HairUnderHelmet::UnderForm:
      haircut_ = Model(hairNum_ == 12   ? "_hairstyleHelmet12"
                       : hairNum_ == 20 ? "_hairstyleHelmet20"
                       : hairNum_ == 21 ? "_hairstyleHelmet21"
                                        : "_hairstyleHelmet22",
                       -1, "_helmetsParent");
      break;
    case HairUnderHelmet::Hide:
      // Hides whichever model is there, even the form left by an earlier helmet. The normal model
      // returns with a helmet that keeps the hair, or when HideHelmet takes this one off.
      haircut_.shown = false;
      break;
  }
}

// The normal model of a haircut that has a form under the helmet hangs at
// the helmet's point, where its form was.
void HeroLooks::NormalHaircutAfterHelmet() { haircut_ = Model("_allHairstyles", hairNum_ - 1, "_helmetsParent"); }

// --- Showing and hiding ---

void HeroLooks::HideHelmet(bool justRemove) {
  if (HelmetShown()) {
    helmet_.shown = false;
    // An under-helmet form must be swapped for the normal model, not just shown. The table check
    // keeps haircut 20 from getting index 19 when there are only 15 haircuts.
    if (HasUnderHelmetForm(hairNum_) && HaircutInTable())
      NormalHaircutAfterHelmet();
    else if (haircut_.Worn())
      haircut_.shown = true;
    helmetOn_ = false;
  } else if (!justRemove && helmet_.Worn()) {
    helmet_.shown = true;
    helmetOn_ = true;
    // The haircut may have changed while the helmet was hidden, and SetHaircut applies the rule
    // only under a shown one.
    ApplyHaircutRule(helmetNum_);
  }
}

void HeroLooks::ShowArmour(bool shown) {
  for (auto& piece : armour_)
    if (piece.Worn()) piece.shown = shown;
  // Set even when no piece has a model, since GetArmourState goes by the armour number and this
  // flag.
  armourOn_ = shown;
}

void HeroLooks::HideArmour(bool justRemove) {
  if (armourNum_ <= 0) return;
  if (armourOn_)
    ShowArmour(false);
  else if (!justRemove)
    ShowArmour(true);
}

void HeroLooks::HideWeapon(bool justRemove) {
  if (!weapon_.Worn()) return;
  if (weaponOn_) {
    weapon_.shown = false;
    weaponOn_ = false;
  } else if (!justRemove) {
    weapon_.shown = true;
    weaponOn_ = true;
  }
}

int HeroLooks::GetHelmetState() const {
  if (!helmet_.Worn()) return kItemNone;
  return helmetOn_ ? kItemShown : kItemHidden;
}

int HeroLooks::GetArmourState() const {
  if (armourNum_ <= 0) return kItemNone;
  return armourOn_ ? kItemShown : kItemHidden;
}

int HeroLooks::GetWeaponState() const {
  if (!weapon_.Worn()) return kItemNone;
  return weaponOn_ ? kItemShown : kItemHidden;
}

void HeroLooks::HideAllCloths() {
  // Must be read before the hiding below clears the flags. On a second hide in a row helmetOn_ is
  // already false, and clothsHidden_ lets the remembered true stand; once the clothes are back,
  // the old memory no longer counts.
  helmetWasOn_ = helmetOn_ || (clothsHidden_ && helmetWasOn_);
  armourWasOn_ = armourOn_ || (clothsHidden_ && armourWasOn_);
  weaponWasOn_ = weaponOn_ || (clothsHidden_ && weaponWasOn_);
  clothsHidden_ = true;
  HideHelmet(true);
  HideArmour(true);
  HideWeapon(true);
}

// Shows again what was shown before the clothes came off. It sets rather
// than toggles: whatever showed an item in between (the war's full dress)
// must not have it hidden again here.
void HeroLooks::UnhidePreviousCloths() {
  clothsHidden_ = false;
  // The state is tested because HideHelmet(false) would take off a helmet that is already shown.
  // An item removed meanwhile answers kItemNone and is skipped.
  if (helmetWasOn_ && GetHelmetState() == kItemHidden) HideHelmet(false);
  if (armourWasOn_ && GetArmourState() == kItemHidden) HideArmour(false);
  if (weaponWasOn_ && GetWeaponState() == kItemHidden) HideWeapon(false);
}

int HeroLooks::ArmourCloth() const {
  const int cloth = ClothForArmour(armourNum_);
  if (cloth >= 0) return cloth;
  // An armour without a cloth of its own keeps the one he came in with.
  return baseCloth_ == kClothBath ? clothBeforeBath_ : baseCloth_;
}

void HeroLooks::BathClothsOn() {
  // On a second call the bath cloth is already on; saving it would lose the one to go back to.
  if (baseCloth_ != kClothBath) clothBeforeBath_ = baseCloth_;
  SetBaseCloths(kClothBath);
  HideAllCloths();
}

void HeroLooks::BathClothsOff() {
  // Goes by the armour worn now, not the one he came in with: armour 5 put on during the bath
  // gives cloth 2.
  SetBaseCloths(ArmourCloth());
  UnhidePreviousCloths();
}

void HeroLooks::FullWarClothsOn() {
  if (GetHelmetState() == kItemHidden) HideHelmet(false);
  if (GetArmourState() == kItemHidden) HideArmour(false);
  if (GetWeaponState() == kItemHidden) HideWeapon(false);
  SetBaseCloths(ArmourCloth());
  // Dressed for war: the next hide starts from what he wears now.
  clothsHidden_ = false;
}

int HeroLooks::RandomHaircutBarber(int level, engine::Random& rng) {
  // The helmet comes off first so that the new haircut hangs at the haircuts' own point. With the
  // helmet still on, haircut 12 could become its under-helmet form and later stay at the helmet's
  // point.
  if (HelmetShown()) HideHelmet(true);
  const int haircut = BarberHaircut(level, haircutCount_, curRandomHaircutNum_, rng);
  SetHaircut(haircut);
  return haircut;
}

}  // namespace hero
