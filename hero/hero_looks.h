#pragma once
// What the hero is drawn wearing: the base cloth, the haircut (and its form
// under a helmet), the helmet, the weapon in hand with its sharpness effect,
// the armour assembled from its pieces, and which worn item is shown. Plain
// render state, with no keys, templates or HUD: the equipment decides what is
// worn and writes it down, this only dresses the model, so every rule can be
// checked on its own.

#include <array>
#include <string>

namespace engine {
class Random;
}

namespace hero {

/// The scene's model lists end here: a number above them, or below 0, puts
/// on no model.
inline constexpr int kArmourModels = 33;
inline constexpr int kHelmetModels = 20;
inline constexpr int kWeaponModels = 41;
inline constexpr int kDefaultHaircutCount = 22;

/// Base cloths: the materials of the hero's body.
inline constexpr int kClothNoArmour = 0;
inline constexpr int kClothArmour1 = 1;
inline constexpr int kClothArmour = 2;  // every armour from 2 up
inline constexpr int kClothBath = 3;
inline constexpr int kBaseCloths = 4;

/// What GetHelmetState / GetArmourState / GetWeaponState answer.
inline constexpr int kItemNone = 0;
inline constexpr int kItemShown = 1;
inline constexpr int kItemHidden = 2;

/// One model on the hero: which scene list (or single model) it comes from,
/// where it hangs and whether it is drawn. An empty source is nothing worn.
struct LookModel {
  std::string source;  // "_allHairstyles", "_hairstyleHelmet21", ...
  int index = -1;      // index in the list; -1 for a single model
  std::string parent;  // "_haircutsParent", "_helmetsParent", ...
  bool shown = false;
  bool Worn() const { return !source.empty(); }
};

/// The armour's models: the body and four left/right pairs.
enum class ArmourPiece : int { Body, ShoulderL, ShoulderR, HandL, HandR, LegL, LegR, ThighL, ThighR };
inline constexpr int kArmourPieces = 9;

/// A row of the armour table: the base cloth and the list index of each
/// piece (-1 none). A pair hangs one model under each side's point, both from
/// the same list entry; a right-only shoulder only under the right one.
struct ArmourRow {
  int cloth;
  int body, shoulder, hand, leg, thigh;
  bool shoulderRightOnly;
};
/// The row of an armour number 0..kArmourModels; null off the table.
const ArmourRow* ArmourTableRow(int armour);

/// What a helmet does to the haircut under it.
enum class HairUnderHelmet { Keep, UnderForm, Hide };
/// Helmets 1, 2 and 17 (and no helmet) keep every haircut; 9, 11, 19 and 20
/// hide every haircut; the others take haircuts 12, 20, 21 and 22 in their
/// under-helmet form, keep 14 and 15 and hide the rest.
HairUnderHelmet HaircutUnderHelmet(int helmet, int haircut);
/// Haircuts 12, 20, 21 and 22 have a form of their own under a helmet.
bool HasUnderHelmetForm(int haircut);

/// The base cloth for a worn armour number: 0 and 1 their own, 2 above;
/// -1 for a negative number, which has no cloth of its own.
int ClothForArmour(int armour);

/// The sharpness effect a weapon shows (-1 none): above 4 the effect
/// sharpness - 5; the six effects end at sharpness 10, and above that the
/// last one stays on.
int SharpnessEffectFor(int sharpness);

/// The barber's haircut for a hero of `level` with `haircutCount` haircuts.
/// The haircuts open with the level (bound = level + 2, at most
/// haircutCount + 1); above bound 5 one of 1..bound-1 is drawn, below it the
/// barber cycles through them from `curRandomHaircutNum` (2 at first), which
/// moves on. 0 when there are no haircuts.
int BarberHaircut(int level, int haircutCount, int& curRandomHaircutNum, engine::Random& rng);

/// The random look's picks, to be worn like any item with sharpness 0. A
/// helmet of 0 is none (a draw of 1..99 below `chanceWithoutHelmet`).
struct RandomLook {
  int haircut;
  int helmet;
  int armour;
  int weapon;
};
RandomLook DrawRandomLook(int haircutCount, int chanceWithoutHelmet, engine::Random& rng);

class HeroLooks {
 public:
  explicit HeroLooks(int haircutCount = kDefaultHaircutCount);

  // --- Wearing ---
  void SetHaircut(int n);
  void SetWeapon(int n, int sharpness);
  /// The effect of the weapon in hand for a new sharpness (after sharpening).
  void SetWeaponSharpnessParticle(int sharpness);
  void SetArmor(int n);
  void SetHelmet(int n);
  /// The body's material; a number off the material list leaves it.
  void SetBaseCloths(int num);

  // --- Showing and hiding ---
  /// Toggles between shown and hidden; justRemove only ever hides.
  void HideHelmet(bool justRemove);
  void HideArmour(bool justRemove);
  void HideWeapon(bool justRemove);
  /// kItemNone, kItemShown or kItemHidden. Helmet and weapon by their model,
  /// armour by the worn number being above 0.
  int GetHelmetState() const;
  int GetArmourState() const;
  int GetWeaponState() const;

  /// The wardrobe and the bath.
  void HideAllCloths();
  void UnhidePreviousCloths();
  void BathClothsOn();
  void BathClothsOff();
  /// The mode switch at preparation and war: everything worn shown, the
  /// armour's cloth back.
  void FullWarClothsOn();

  /// The barber's chair: a shown helmet comes off, then the next haircut of
  /// BarberHaircut is worn. Answers it, for the caller to store.
  int RandomHaircutBarber(int level, engine::Random& rng);

  // --- Render state ---
  int BaseCloth() const { return baseCloth_; }
  const LookModel& Haircut() const { return haircut_; }
  const LookModel& Helmet() const { return helmet_; }
  const LookModel& Weapon() const { return weapon_; }
  const LookModel& Armour(ArmourPiece piece) const { return armour_[int(piece)]; }
  const std::array<LookModel, kArmourPieces>& ArmourModels() const { return armour_; }
  /// The sharpness effect on in the weapon's model, -1 none.
  int WeaponSharpnessEffect() const { return sharpnessEffect_; }

  bool HelmetOn() const { return helmetOn_; }
  bool ArmourOn() const { return armourOn_; }
  bool WeaponOn() const { return weaponOn_; }
  bool HelmetWasOn() const { return helmetWasOn_; }
  bool ArmourWasOn() const { return armourWasOn_; }
  bool WeaponWasOn() const { return weaponWasOn_; }

  int HaircutNum() const { return hairNum_; }
  int HelmetNum() const { return helmetNum_; }
  int ArmourNum() const { return armourNum_; }
  int WeaponNum() const { return weaponNum_; }
  int WeaponSharpness() const { return weaponSharpness_; }
  int HaircutCount() const { return haircutCount_; }
  int CurRandomHaircutNum() const { return curRandomHaircutNum_; }

 private:
  bool HaircutInTable() const { return hairNum_ >= 1 && hairNum_ <= haircutCount_; }
  bool HelmetShown() const { return helmetOn_ && helmet_.Worn(); }
  void ApplyHaircutRule(int helmet);
  void NormalHaircutAfterHelmet();
  void ShowArmour(bool shown);
  int ArmourCloth() const;

  int haircutCount_;
  int baseCloth_ = kClothNoArmour;
  int hairNum_ = 0;
  int helmetNum_ = 0;
  int armourNum_ = 0;
  int weaponNum_ = 0;
  int weaponSharpness_ = 0;
  int sharpnessEffect_ = -1;
  int curRandomHaircutNum_ = 2;
  int clothBeforeBath_ = kClothNoArmour;

  LookModel haircut_;
  LookModel helmet_;
  LookModel weapon_;
  std::array<LookModel, kArmourPieces> armour_;

  bool helmetOn_ = false;
  bool armourOn_ = false;
  bool weaponOn_ = false;
  bool helmetWasOn_ = false;
  bool armourWasOn_ = false;
  bool weaponWasOn_ = false;
  // Between HideAllCloths and the clothes coming back: a second hide (two
  // doors) adds to what is remembered instead of forgetting it.
  bool clothsHidden_ = false;
};

}  // namespace hero
