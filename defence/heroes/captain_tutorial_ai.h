#pragma once
// The captain during the first part of the tutorial: he does not follow the
// game modes but walks the player through the castle from one tutorial
// point to the next on the tutorial's word, and waits at each facing the way
// the point faces. He neither scans for enemies nor fights.
//
// It sits on the captain's template beside NewCaptainAI, switched off; the
// hero shrines switch it on (and NewCaptainAI off) when they spawn the
// captain in the tutorial, hand it the points and send it to the first.
// The world's single instance while it lives.

#include <vector>

#include "defence/heroes/new_captain_ai.h"

namespace defence {

class CaptainTutorialAI : public NewSoldierAI {
 public:
  /// The tutorial's points, in walking order.
  std::vector<engine::Handle<engine::GameObject>> _tutorialPoints;

  static void Fields(engine::FieldList<CaptainTutorialAI>& f);
  static CaptainTutorialAI* I(const engine::World& world) { return world.Instance<CaptainTutorialAI>(); }

  void OnCreated() override;
  void OnDestroyed() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  void SetTutorialPoints(std::vector<engine::Handle<engine::GameObject>> points) { _tutorialPoints = std::move(points); }
  void GoToTutorPoint1() { GoToPoint(0); }
  void GoToTutorPoint2() { GoToPoint(1); }
  void GoToTutorPoint3() { GoToPoint(2); }
  void GoToTutorPoint4() { GoToPoint(3); }
  void GoToTutorPoint5() { GoToPoint(4); }
  void GoToTutorPoint6() { GoToPoint(5); }
  void GoToTutorPoint7() { GoToPoint(6); }
  /// Runs to the ground under point num; a number without a point is ignored.
  void GoToPoint(int num);

  engine::GameObject* CurTargetPoint() const { return _curTargetPoint.Get(); }
  /// The hero's object, if there is one.
  engine::GameObject* MainChar() const { return _mainChar.Get(); }

 private:
  engine::Handle<engine::GameObject> _mainChar;
  engine::Handle<engine::GameObject> _curTargetPoint;
};

}  // namespace defence
