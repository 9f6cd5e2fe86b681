#pragma once
// What the defending units ask of the rest of the game beyond the posts:
// the windows that show the army's figures, and the statues that make the
// army stronger in war. Absent partners are skipped.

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

}  // namespace defence
