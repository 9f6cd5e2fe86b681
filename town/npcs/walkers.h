/*
 * Declares the markers, timings and hooks by which each of the townsfolk varies one shared walker.
 * Fields ties members to their scene names, calling BaseFields first for the inherited ones. A
 * class with timed jobs keeps a RoutineHandle and a running flag for each routine, and its
 * StopJobRoutines must stop every such pair. The blacksmith, the farm boy and the trader start no
 * routines of their own and don't override it.
 */
#pragma once
// The seven townsfolk, each on the shared walker skeleton with its own
// markers and day: the blacksmith works at the forge, the doctor strolls and
// treats, the farm boy sits, the farmer digs, the king strolls in every mode
// but war, the stable girl strolls and pets a stabled horse, the trader
// keeps his stall.

#include <vector>

#include "core/partners.h"
#include "town/npcs/town_walker.h"

namespace town {

class SimpleBlacksmithAI final : public TownWalker {
 public:
  engine::Handle<engine::GameObject> _workPoint, _forgeParticle;
  static void Fields(engine::FieldList<SimpleBlacksmithAI>& f) {
    BaseFields(f);
    f("_workPoint", &SimpleBlacksmithAI::_workPoint)("_forgeParticle", &SimpleBlacksmithAI::_forgeParticle);
  }
  const char* Who() const override { return "the blacksmith"; }
  /// The forge's hit: its sound and the effect restarted. Called by the work animation.
  void HitParticle();

 protected:
  engine::GameObject* JobMarker() const override { return _workPoint.Get(); }
  engine::Vec3 HomeFacing() const override;
  void ArriveAtWork() override;
  bool JobAction(int state) override;
};

class SimpleDoctorAI final : public TownWalker {
 public:
  // Not listed in Fields, so it is the same for every doctor, unlike the idle times.
  static constexpr double kTreatTime = 14;
  engine::Handle<engine::GameObject> _walkArea, _treatPoint;
  // Bounds of the idle time, drawn afresh on each arrival that isn't a treatment. Keep the minimum
  // no larger than the maximum.
  float _minIdleTime = 2, _maxIdleTime = 4;
  int _idleNumberBeforeTreat = 3;
  static void Fields(engine::FieldList<SimpleDoctorAI>& f) {
    BaseFields(f);
    f("_walkArea", &SimpleDoctorAI::_walkArea)("_treatPoint", &SimpleDoctorAI::_treatPoint)(
        "_minIdleTime", &SimpleDoctorAI::_minIdleTime)("_maxIdleTime", &SimpleDoctorAI::_maxIdleTime)(
        "_idleNumberBeforeTreat", &SimpleDoctorAI::_idleNumberBeforeTreat);
  }
  // The doctor, the king and the stable girl override the search with the same pair of values; the
  // other townsfolk here keep the base's.
  int SearchTries() const override { return 21; }
  float SearchStep() const override { return -1.1693705f; }
  const char* Who() const override { return "the doctor"; }
  int CurrentIdle() const { return _currentIdle; }
  bool IsTreating() const { return _isTreating; }

 protected:
  engine::GameObject* JobMarker() const override { return _walkArea.Get(); }
  void StopJobRoutines() override;
  void ArriveAtWork() override;
  bool JobAction(int state) override;

 private:
  engine::Routine Wander(float wait);
  engine::Routine Treat();
  engine::RoutineHandle wander_, treat_;
  // Each flag belongs to the handle of the same name and goes to StopJob with it, so a new routine
  // needs both.
  bool wanderRunning_ = false, treatRunning_ = false;
  int _currentIdle = 0;
  // Set by Wander just before the walk to the treat point; ArriveAtWork reads it to tell that
  // arrival from a stroll's.
  bool _isTreating = false;
};

class SimpleFarmBoyAI final : public TownWalker {
 public:
  // He walks to _workPoint and is then placed straight onto _sitPoint with his agent off. Standing
  // up goes the other way, to a terrain point found from _workPoint.
  engine::Handle<engine::GameObject> _workPoint, _sitPoint;
  static void Fields(engine::FieldList<SimpleFarmBoyAI>& f) {
    BaseFields(f);
    f("_workPoint", &SimpleFarmBoyAI::_workPoint)("_sitPoint", &SimpleFarmBoyAI::_sitPoint);
  }
  const char* Who() const override { return "the farm boy"; }

 protected:
  engine::GameObject* JobMarker() const override { return _workPoint.Get(); }
  void ApplyOrder(OrderState order) override;
  engine::Vec3 HomeFacing() const override;
  void ArriveAtWork() override;
  bool JobAction(int state) override;
};

class SimpleFarmerAI final : public TownWalker {
 public:
  engine::Handle<engine::GameObject> _farmArea;
  float _minWorkTime = 3, _maxWorkTime = 6;
  static void Fields(engine::FieldList<SimpleFarmerAI>& f) {
    BaseFields(f);
    f("_farmArea", &SimpleFarmerAI::_farmArea)("_minWorkTime", &SimpleFarmerAI::_minWorkTime)(
        "_maxWorkTime", &SimpleFarmerAI::_maxWorkTime);
  }
  // The walk distances are inherited, so they are assigned in the constructor body; a default
  // member initialiser can't reach them. Steps of 0.7 to 1 keep him near the spot he was digging.
  SimpleFarmerAI() { minWalkDist = 0.7f, maxWalkDist = 1; }
  const char* Who() const override { return "the farmer"; }

 protected:
  engine::GameObject* JobMarker() const override { return _farmArea.Get(); }
  void StopJobRoutines() override { StopJob(work_, workRunning_); }
  engine::Vec3 HomeFacing() const override;
  void ArriveAtWork() override;
  bool JobAction(int state) override;

 private:
  engine::Routine Work(float wait);
  engine::RoutineHandle work_;
  bool workRunning_ = false;
};

class SimpleKingAI final : public TownWalker {
 public:
  engine::Handle<engine::GameObject> _walkArea;
  // PutOnHat switches one on and hides none, so the scene has to keep them inactive for him to
  // wear a single hat.
  std::vector<engine::Handle<engine::GameObject>> _hats;
  float _minIdleTime = 3, _maxIdleTime = 6;
  static void Fields(engine::FieldList<SimpleKingAI>& f) {
    BaseFields(f);
    f("_walkArea", &SimpleKingAI::_walkArea)("_hats", &SimpleKingAI::_hats)("_minIdleTime", &SimpleKingAI::_minIdleTime)(
        "_maxIdleTime", &SimpleKingAI::_maxIdleTime);
  }
  void OnFirstFrame() override;
  int SearchTries() const override { return 21; }
  float SearchStep() const override { return -1.1693705f; }
  const char* Who() const override { return "the king"; }

  /// Stops, faces the hero and waits for him to leave.
  void TurnToPlayer(const engine::Transform& hero);
  /// A wander step inside his walk area.
  void GoToNextPoint();
  // The counterpart of TurnToPlayer: takes a wander step if he is still held by the talk, and does
  // nothing otherwise.
  void KeepGoingAfterTalk();
  /// Shows one of the hats with chance 75 %.
  void PutOnHat();
  bool TurnedToPlayer() const { return _turnedToPlayer; }
  // Drops the hold without moving him; a KeepGoingAfterTalk that follows then has no effect.
  void ClearTurnedToPlayer() { _turnedToPlayer = false; }

 protected:
  engine::GameObject* JobMarker() const override { return _walkArea.Get(); }
  void StopJobRoutines() override { StopJob(idle_, idleRunning_); }
  void ApplyOrder(OrderState order) override;
  engine::Vec3 HomeFacing() const override;
  void ArriveAtWork() override;
  bool JobAction(int state) override;

 private:
  engine::Routine IdleThenWalk(float wait);
  engine::RoutineHandle idle_;
  bool idleRunning_ = false;
  bool _turnedToPlayer = false;
  // Goes true with the first order and is never reset; from then on HomeFacing gives no heading.
  bool ordered_ = false;
};

class SimpleStableGirlAI final : public TownWalker {
 public:
  static constexpr double kPetTime = 8;
  engine::Handle<engine::GameObject> _walkArea;
  float _minIdleTime = 2, _maxIdleTime = 4;
  int _idleNumberBeforePetting = 1;
  static void Fields(engine::FieldList<SimpleStableGirlAI>& f) {
    BaseFields(f);
    f("_walkArea", &SimpleStableGirlAI::_walkArea)("_minIdleTime", &SimpleStableGirlAI::_minIdleTime)(
        "_maxIdleTime", &SimpleStableGirlAI::_maxIdleTime)("_idleNumberBeforePetting",
                                                           &SimpleStableGirlAI::_idleNumberBeforePetting);
  }
  int SearchTries() const override { return 21; }
  float SearchStep() const override { return -1.1693705f; }
  const char* Who() const override { return "the stable girl"; }
  int CurrentIdle() const { return _currentIdle; }
  bool IsPetting() const { return _isPetting; }

 protected:
  engine::GameObject* JobMarker() const override { return _walkArea.Get(); }
  void StopJobRoutines() override;
  void ArriveAtWork() override;
  bool JobAction(int state) override;

 private:
  engine::Routine Wander(float wait);
  engine::Routine Pet();
  engine::RoutineHandle wander_, pet_;
  bool wanderRunning_ = false, petRunning_ = false;
  int _currentIdle = 0;
  bool _isPetting = false;
  // Looked up through the world whenever a visit is considered. It may give nothing, and then she
  // strolls on.
  core::PartnerRef<core::IStablesPlaces> stables_;
};

class SimpleTraderAI final : public TownWalker {
 public:
  // Sent as plain ints through SetActionState to JobAction, so every value here needs a case
  // there.
  enum TraderActions { GREETING = 2, SAY_YES = 4, SAY_NO = 5 };
  engine::Handle<engine::GameObject> _standPoint;
  static void Fields(engine::FieldList<SimpleTraderAI>& f) {
    BaseFields(f);
    f("_standPoint", &SimpleTraderAI::_standPoint);
  }
  void OnCreated() override;
  const char* Who() const override { return "the trader"; }
  void Greetings() { Gesture(GREETING); }
  void SayYes() { Gesture(SAY_YES); }
  void SayNo() { Gesture(SAY_NO); }

 protected:
  engine::GameObject* JobMarker() const override { return _standPoint.Get(); }
  void ApplyOrder(OrderState order) override;
  engine::Vec3 HomeFacing() const override;
  // Nothing to start: his ApplyOrder stores only WAR_HIDE or PIECE_REST, never PREPARE_WORK.
  void ArriveAtWork() override {}
  bool JobAction(int state) override;

 private:
  void Gesture(int state);
};

}  // namespace town
