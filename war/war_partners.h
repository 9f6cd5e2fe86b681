#pragma once
// What the war reads from and tells the rest of the game: the saves' wave
// number and tutorial tests, the day cycle's can-win flag, the hero's level.
// Each goes through the owner's single instance; an absent owner reads as
// the default given here, as missing objects are skipped everywhere.

#include "core/seams.h"
#include "engine/world.h"

namespace war {

/// The saves and the tutorial switch as the wave table asks them.
class IWaveSaves {
 public:
  virtual int GetWaveNumber() const = 0;    ///< Stored wave number, default 1.
  virtual bool TutorialActive() const = 0;  ///< The tutorial is switched on.

 protected:
  ~IWaveSaves() = default;
};

/// The day cycle's flag that a war can still be won (cleared by a defeat).
class IWarOutcome {
 public:
  virtual bool CanWin() const = 0;
  virtual void SetCanWin(bool canWin) = 0;

 protected:
  ~IWarOutcome() = default;
};

inline int StoredWaveNumber(const engine::World& w) {
  const auto* s = w.Instance<IWaveSaves>();
  return s ? s->GetWaveNumber() : 1;
}
inline bool TutorialCompleted(const engine::World& w) { return core::IsTutorialCompleted(w); }
inline bool TutorialActive(const engine::World& w) {
  const auto* s = w.Instance<IWaveSaves>();
  return s ? s->TutorialActive() : false;
}
inline bool CanWin(const engine::World& w) {
  const auto* o = w.Instance<IWarOutcome>();
  return o ? o->CanWin() : true;
}
inline void SetCanWin(engine::World& w, bool canWin) {
  if (auto* o = w.Instance<IWarOutcome>()) o->SetCanWin(canWin);
}
inline void AddExperience(engine::World& w, float xp) {
  if (auto* e = w.Instance<core::IExperienceReceiver>()) e->AddXP(xp);
}

}  // namespace war
