#pragma once
// What the defence asks of the rest of the game beyond the posts: the
// windows that show the army's figures and the barracks' place markers, the statues that make the army
// stronger in war, the store of black arrows the wall ballista spends, the
// ballista overlay and the HUD's buy button. Absent partners are skipped.

namespace engine {
class GameObject;
}

namespace defence {

class DragonBallistaNew;

/// The barracks manager and the army-management logic: each recounts the
/// free places it shows after every post order. Found by type, all of them.
class IArmyFigures {
 public:
  virtual void RefreshNumbers() = 0;

 protected:
  ~IArmyFigures() = default;
};

/// The barracks window (BarracksWindowContext) as the barracks manager
/// tells it how many places of the chosen post are taken for the chosen
/// type; reached by class name.
class IBarracksPlaceMarkers {
 public:
  /// The first filledPositionsNum place markers show as taken, the others as
  /// free; zero or less leaves them all free.
  virtual void SetPositionsColors(int filledPositionsNum) = 0;

 protected:
  ~IBarracksPlaceMarkers() = default;
};

/// The built statues (1 = built); single instance. None counts as unbuilt.
class IStatueStates {
 public:
  virtual int MeleeAttackStatueState() const = 0;
  virtual int RangeAttackStatueState() const = 0;
  virtual int DefenceStatueState() const = 0;

 protected:
  ~IStatueStates() = default;
};

/// The older resource store of black arrows (the screens' GameController);
/// found by type, inactive ones too.
class IBlackArrowStore {
 public:
  /// The stock, 0 when never stored.
  virtual int GetCurrentArrows() const = 0;
  /// Lowers the stock by value; never below 0.
  virtual void SubstractBlackArrows(int value) = 0;

 protected:
  ~IBlackArrowStore() = default;
};

/// The ballista overlay screen (BallistaUIContext) as the ballista tells it
/// which ballista the hero walked up to; reached by class name.
class IBallistaOverlay {
 public:
  virtual void SetCurrentBallista(DragonBallistaNew* ballista) = 0;

 protected:
  ~IBallistaOverlay() = default;
};

/// The HUD's buy button (MainUIContext) as the shrines prepare it: the item
/// its buy command buys (a shrine's buy trigger, which carries
/// HeroesBuyInteract) and whether the coins suffice.
class IHudBuyButton {
 public:
  virtual void BuyButtonSetValues(engine::GameObject& item, bool enoughMoney) = 0;

 protected:
  ~IHudBuyButton() = default;
};

}  // namespace defence
