#pragma once
// What the defence asks of the rest of the game beyond the posts: the
// windows that show the army's figures, the statues that make the army
// stronger in war, and the store of black arrows the wall ballista spends.
// Absent partners are skipped.

namespace defence {

/// The barracks manager and the army-management logic: each recounts the
/// free places it shows after every post order. Found by type, all of them.
class IArmyFigures {
 public:
  virtual void RefreshNumbers() = 0;

 protected:
  ~IArmyFigures() = default;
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

}  // namespace defence
