/*
 * Answers questions about an item from its type and number alone, with no state kept. The band
 * tables are the base: they give the rarity, and their top number decides which items have a name.
 * The stat then builds on rarity, number and sharpness. A negative number means a special award,
 * and HORSE falls through to an empty or neutral answer.
 */
#include "hero/item_rules.h"

namespace hero {

namespace {

constexpr RarityBands kArmourBands{8, 16, 25, 30, 33};
constexpr RarityBands kHelmetBands{7, 10, 13, 18, 20};
constexpr RarityBands kWeaponBands{10, 22, 32, 38, 41};
constexpr RarityBands kNoBands{-1, -1, -1, -1, -1};

engine::Colour Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

}  // namespace

RarityBands BandsOf(ItemTypes type) {
  switch (type) {
    case ItemTypes::ARMOR: return kArmourBands;
    case ItemTypes::HELMET: return kHelmetBands;
    case ItemTypes::WEAPON: return kWeaponBands;
    case ItemTypes::HORSE: break;
  }
  return kNoBands;
}

int LastItemNumber(ItemTypes type) { return type == ItemTypes::HORSE ? 0 : BandsOf(type).mystic; }

// The tests climb, so the first top that reaches the number wins: helmet 13 is EPIC, 14 is
// LEGENDARY and 21 keeps the current rarity. Number 0 counts as COMMON here.
Rarity RarityFor(ItemTypes type, int number, Rarity current) {
  if (type != ItemTypes::ARMOR && type != ItemTypes::HELMET && type != ItemTypes::WEAPON) return current;
  if (number < 0) return Rarity::SPECIAL_AWARD;
  const RarityBands b = BandsOf(type);
  if (number <= b.common) return Rarity::COMMON;
  if (number <= b.rare) return Rarity::RARE;
  if (number <= b.epic) return Rarity::EPIC;
  if (number <= b.legendary) return Rarity::LEGENDARY;
  if (number <= b.mystic) return Rarity::MYSTIC;
  return current;
}

// The steps grow with sharpness: 3 adds 3, 4 adds 5, 6 adds 9, 7 adds 12 and 9 adds 18.
int SharpnessBonus(int s) {
  if (s == 0) return 0;
  if (s >= 1 && s <= 3) return s;
  if (s >= 4 && s <= 6) return 2 * s - 3;
  if (s >= 7 && s <= 9) return 3 * s - 9;
  return 22;  // 10 and above, and the negative values the rule lets through
}

int BaseStat(Rarity rarity, int number) { return rarity == Rarity::SPECIAL_AWARD ? kSpecialAwardStat : number + 4; }

// Number 7 at sharpness 5 gives 11 + 7 = 18; a special award gives 10 + 7 = 17.
int StatFor(Rarity rarity, int number, int sharpness) { return BaseStat(rarity, number) + SharpnessBonus(sharpness); }

// Integer division cuts toward zero, so the negative side is done by hand: 5 gives 2, -5 gives -3.
int SaleValue(int price) {
  // Rounded down, also for a (faulty) negative price: never more than half.
  return price >= 0 ? price / 2 : -((-price + 1) / 2);
}

engine::Colour RarityColour(Rarity rarity) {
  switch (rarity) {
    case Rarity::COMMON: return Rgb(200, 199, 186);
    case Rarity::RARE: return Rgb(45, 192, 243);
    case Rarity::EPIC: return Rgb(206, 54, 255);
    case Rarity::LEGENDARY: return Rgb(255, 168, 28);
    case Rarity::MYSTIC: return Rgb(1, 229, 94);
    default: return Rgb(138, 88, 255);
  }
}

engine::Colour BetterItemColour() { return Rgb(53, 231, 72); }
engine::Colour WorseItemColour() { return Rgb(255, 25, 61); }
engine::Colour CollectPlaceColour(bool emptyPlace) { return emptyPlace ? Rgb(23, 229, 99) : Rgb(241, 10, 76); }

std::string HighestNumberKey(ItemTypes type) {
  switch (type) {
    case ItemTypes::ARMOR: return "HighestArmourNumber";
    case ItemTypes::HELMET: return "HighestHelmetNumber";
    case ItemTypes::WEAPON: return "HighestWeaponNumber";
    case ItemTypes::HORSE: break;
  }
  return {};
}

namespace {
const char* TemplateWord(ItemTypes type) {
  switch (type) {
    case ItemTypes::ARMOR: return "Armour";
    case ItemTypes::HELMET: return "Helmet";
    case ItemTypes::WEAPON: return "Weapon";
    case ItemTypes::HORSE: break;
  }
  return "";
}
// Lets any negative number through as an award; the names built from it leave the number out.
bool NamesAnItem(ItemTypes type, int number) {
  return type != ItemTypes::HORSE && number != kNoItem && number <= LastItemNumber(type);
}
}  // namespace

std::string ItemTemplateName(ItemTypes type, int number) {
  if (!NamesAnItem(type, number)) return "";
  return number < 0 ? std::string("Award") + TemplateWord(type) : TemplateWord(type) + std::to_string(number);
}

std::string ItemNameTerm(ItemTypes type, int number) {
  if (!NamesAnItem(type, number)) return "";
  if (number < 0) {
    std::string word = TemplateWord(type);
    // HORSE, whose word is empty, has been turned away above, so there is a capital letter to
    // lower.
    word[0] = char(word[0] - 'A' + 'a');
    return "Award " + word;
  }
  return TemplateWord(type) + (" " + std::to_string(number));
}

const char* StatTerm(ItemTypes type) { return type == ItemTypes::WEAPON ? "Hit:" : "Armor:"; }

}  // namespace hero
