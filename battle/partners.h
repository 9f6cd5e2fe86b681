#pragma once
// What the battle's records and zones ask of later layers: the archers of
// the defending army, the hero's armour, the HUD's health level, the hero
// shrines' arcs and the defeat window. Each is a small interface its owner
// implements beside engine::Component, reached as noted; an absent partner
// is skipped.

namespace battle {

/// The archers, as the population controller keeps them (single instance).
class IBattleArchers {
 public:
  /// Every archer of the population starts its battle.
  virtual void StartArchersBattle() = 0;

 protected:
  ~IBattleArchers() = default;
};

/// The hero's worn items: armour plus helmet, in percent. On the hero's object.
class IDefenderArmour {
 public:
  virtual int GetDefenceValue() const = 0;

 protected:
  ~IDefenderArmour() = default;
};

/// The HUD's health level of the hero (single instance).
class IHeroHealthView {
 public:
  virtual void SetHealthLevel(float fraction) = 0;

 protected:
  ~IHeroHealthView() = default;
};

/// The hero shrines' health arcs (single instance).
class IHeroShrines {
 public:
  virtual void SetHeroHealthArc(int heroNumber, float fraction) = 0;

 protected:
  ~IHeroShrines() = default;
};

/// The defeat window (single instance): the HUD goes off and the window opens
/// with its case (1 the hero fell, 2 the princess fell).
class IDefeatScreen {
 public:
  virtual void OpenDefeat(int reason) = 0;

 protected:
  ~IDefeatScreen() = default;
};

}  // namespace battle
