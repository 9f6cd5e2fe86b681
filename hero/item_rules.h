#pragma once
// The rules every armour, helmet and weapon follows, by type and number:
// the rarity band, the base stat and what sharpness adds, the sale value,
// the colours of the rarities and the keys of the best numbers found. Pure
// functions, so the tables can be checked row by row; WearingItem, the
// chests, the loot and the armoury all read them from here.

#include <string>

#include "engine/presentation/render.h"

namespace hero {

/// Stored numbers: the armoury slots and the confirmation window use them.
/// HORSE names no item (the extra places and the sale of a horse).
enum class ItemTypes : int { ARMOR = 0, HELMET = 1, WEAPON = 2, HORSE = 3 };
enum class Rarity : int { NONE = 0, COMMON = 1, RARE = 2, EPIC = 3, LEGENDARY = 4, MYSTIC = 5, SPECIAL_AWARD = 6 };

/// Sharpness runs 0..10; the bonus table stops at the top.
inline constexpr int kMaxSharpness = 10;
/// The stat of every special award item before sharpness.
inline constexpr int kSpecialAwardStat = 10;
/// Real items are numbered from 1; 0 is "no item" in every slot and key.
inline constexpr int kNoItem = 0;
/// The number every special award item carries (their templates have no other).
inline constexpr int kAwardNumber = -1;

/// The top number of each rarity band of a type (COMMON .. MYSTIC); a band
/// starts one above the previous one's top, COMMON at 0.
struct RarityBands {
  int common, rare, epic, legendary, mystic;
};
/// Bands of ARMOR, HELMET, WEAPON; a HORSE has none.
RarityBands BandsOf(ItemTypes type);
/// The last item number of a type (the top of its MYSTIC band); 0 for HORSE.
int LastItemNumber(ItemTypes type);

/// The band of a number: below 0 a special award; above the top band, and
/// for a HORSE, the rarity stays `current`.
Rarity RarityFor(ItemTypes type, int number, Rarity current);
/// What sharpness s adds: 1-3 s, 4-6 2s-3, 7-9 3s-9, 10 and above 22, and
/// (as the stored rule has it) 22 for any negative s.
int SharpnessBonus(int sharpness);
/// 10 for a special award, otherwise the number plus 4.
int BaseStat(Rarity rarity, int number);
/// The base plus the sharpness bonus (defence for armour and helmets, attack for weapons).
int StatFor(Rarity rarity, int number, int sharpness);
/// Half the price, rounded down; paid in coins.
int SaleValue(int price);

/// The name colour of a rarity; every rarity off the table takes the award colour.
engine::Colour RarityColour(Rarity rarity);
/// The highlight of an item better than the worn one (or with none worn), and of one no better.
engine::Colour BetterItemColour();
engine::Colour WorseItemColour();
/// The HUD collect button's overlay: the armoury has an empty place of the type, or not.
engine::Colour CollectPlaceColour(bool emptyPlace);

/// The preference key of the best number found of a type ("HighestArmourNumber" ...); empty for HORSE.
std::string HighestNumberKey(ItemTypes type);
/// The template of an item ("Armour7", "Helmet2", "Weapon41"; "AwardWeapon" for a special award); empty for
/// HORSE, 0 or a number past the type's last item.
std::string ItemTemplateName(ItemTypes type, int number);
/// The localisation term of its name ("Armour 7", "Award weapon"); empty where the template is.
std::string ItemNameTerm(ItemTypes type, int number);
/// The label term before the stat: "Hit:" for a weapon, "Armor:" otherwise.
const char* StatTerm(ItemTypes type);

}  // namespace hero
