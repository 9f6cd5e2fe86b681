#pragma once
// The two heroes of the defence, the captain and the princess. Both fight as
// melee units but are not bought, counted or placed by the post managers:
// each has its own place on the defence line (the captain one on the wall
// too), its own seat at the heroes' campfire and its own activity in
// preparation. The mode switch applies every mode to both directly; the
// hero shrines bring them back after a fall (Ressurect). The princess's fall
// loses the war (her record opens the defeat).

#include "core/partners.h"
#include "defence/soldier/new_soldier_ai.h"

namespace defence {

/// What the captain and the princess share on top of the melee unit.
class HeroUnitAI : public NewSoldierAI {
 public:
  /// The melee unit's template fields, for the heroes' own Fields().
  template <class T>
  static void MeleeFields(engine::FieldList<T>& f) {
    using S = NewSoldierAI;
    BaseFields(f);
    f("_meshRenderer", static_cast<engine::Handle<engine::Renderer> T::*>(&S::_meshRenderer))(
        "_bodyCollider", static_cast<engine::Handle<engine::CapsuleCollider> T::*>(&S::_bodyCollider))(
        "_minIdleTime", static_cast<float T::*>(&S::_minIdleTime))("_maxIdleTime", static_cast<float T::*>(&S::_maxIdleTime))(
        "_enemyCollidersLayer", static_cast<engine::LayerMask T::*>(&S::_enemyCollidersLayer))(
        "_enemyDetectRadius", static_cast<float T::*>(&S::_enemyDetectRadius))(
        "_enemyUpdatesTime", static_cast<float T::*>(&S::_enemyUpdatesTime))("heroNumber", static_cast<int T::*>(&S::heroNumber));
  }

  /// Stands at the spawn point, facing its way, and takes up the current
  /// mode after the hero's wait (unless held back, see ModeAfterRessurect).
  void Ressurect(const engine::Transform& spawnPoint);
  /// Fetches the places of the posts and of the rest camp.
  virtual void FindAllKeyPositions() = 0;

  const DefendPlacePtr& DefenceLinePlace() const { return defenceLinePlace_; }
  const RestPlacePtr& PrepareSitOnWallPlace() const { return _prepareSitOnWallPlace; }
  const RestPlacePtr& FireplaceSeat() const { return fireplaceSeat_; }

 protected:
  /// Seconds between standing up again and taking up the mode.
  virtual double RessurectWait() const = 0;
  /// False while something else (the tutorial) moves the hero.
  virtual bool ModeAfterRessurect() const { return true; }
  engine::Routine SetModeAfterRessurect(double wait);
  /// Back on the ground with the agent on, if seated on the wall or at the fire.
  void StandUpForMode();
  /// Off the campfire seat onto the ground, agent on.
  void UnseatFromFireplace();
  void PutOnGround(const engine::Vec3& point);
  void TakeDefenceLinePlace(int order, const DefendPlacePtr& place);
  void SitOnWallForPreparation();
  void ApplyMode(int modeNum);
  /// The mode switch's current mode.
  int CurrentMode() const;

  DefendPlacePtr defenceLinePlace_;
  RestPlacePtr _prepareSitOnWallPlace;
  RestPlacePtr fireplaceSeat_;
};

class NewCaptainAI : public HeroUnitAI, public core::ICaptainAI {
 public:
  int _restPlaceForestNumber = 2;  ///< His seat at the heroes' campfire (from 0).

  /// Seconds from the first frame (and from a resurrection) to taking up the mode.
  static constexpr double kModeWait = 1;

  static void Fields(engine::FieldList<NewCaptainAI>& f);

  void OnFirstFrame() override;
  void SetOrderState(int orderState) override;
  void SetMode(int modeNum) override;
  void FindAllKeyPositions() override;
  Role DefenderRole() const override { return Role::Captain; }

  const DefendPlacePtr& CapWallPlace() const { return _capWallPlace; }
  const RestPlacePtr& PrepareTrainPlace() const { return _prepareTrainPlace; }

 protected:
  double RessurectWait() const override { return kModeWait; }
  bool ModeAfterRessurect() const override;

 private:
  DefendPlacePtr _capWallPlace;
  RestPlacePtr _prepareTrainPlace;
};

class NewPrincessAI : public HeroUnitAI, public core::IPrincessAI {
 public:
  int _restPlaceForestNumber = 4;  ///< Her seat at the heroes' campfire (from 0).

  static constexpr double kModeWait = 2;

  static void Fields(engine::FieldList<NewPrincessAI>& f);

  void OnFirstFrame() override;
  /// Only the defence line (1) and rest (4); other orders are ignored.
  void SetOrderState(int orderState) override;
  void SetMode(int modeNum) override;
  void UpdateAnimClipTimes() override;
  void FindAllKeyPositions() override;
  Role DefenderRole() const override { return Role::Princess; }

  const RestPlacePtr& PrepareStandPlace() const { return _prepareStandPlace; }

 protected:
  double RessurectWait() const override { return kModeWait; }

 private:
  RestPlacePtr _prepareStandPlace;
};

}  // namespace defence
