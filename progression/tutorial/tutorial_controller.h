#pragma once
// The tutorial of the first play: a captain walks ahead of the hero to
// highlighted places, short texts show in the HUD's tutorial notification,
// and HUD buttons are revealed one by one. The controller owns the
// tutorial's switches, its highlighted points and the one step routine that
// runs; the game flow, the windows and the tutorial zones call its entry
// points, each deciding whether its step may start.
//
// Every entry point but the first hides the notification, stops the routine
// last started and starts its own. A step asked for again while its own
// routine still runs (a double tap, a zone entered twice) is not restarted.
// The world's single instance while it lives.

#include <string>
#include <vector>

#include "core/partners.h"
#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/handle.h"
#include "engine/observable.h"
#include "engine/routine.h"

namespace engine {
class GameObject;
}

namespace progression {

/// What the tutorial did, for a reporter.
struct TutorialNews {
  enum class What { Started, Done, CutShort, Text };
  int step = 0;
  What what = What::Started;
  std::string text;  ///< With Text: the shown text, translated.
};

class TutorialController final : public engine::Component, public core::ITutorialController {
 public:
  /// The highlighted points, in the order of the texts: the sword, the three
  /// gold places, the barracks, the wall, the blue restore areas.
  static constexpr int kPointCount = 7;

  bool _tutorialActive = false;
  std::vector<engine::Handle<engine::GameObject>> HighlightedPoints;
  engine::Handle<engine::GameObject> _barracksPlus;
  float _messageTime = 4;  ///< Seconds a text stays shown. [Limit: > 1]

  static void Fields(engine::FieldList<TutorialController>& f);
  static TutorialController* I(const engine::World& world) { return world.Instance<TutorialController>(); }

  void OnCreated() override;
  void OnDestroyed() override;
  void OnFirstFrame() override;

  bool TutorialActive() const override { return _tutorialActive; }
  bool BarrackTutorialCompleted() const override { return _barrackTutorialCompleted; }
  void CaptainFromTutorToRegularAI() override;

  void TutorialStep2() override;
  /// Only while the sword is what the tutorial waits for: a weapon worn later changes nothing.
  void TutorialStep3() override {
    if (step_ == 2) Enter(3);
  }
  void TutorialStep4() { Enter(4); }
  void TutorialStep5() { Enter(5); }
  void TutorialStep6() { Enter(6); }
  /// The barracks window's close button while the barracks part runs.
  void TutorialStep7() override { Enter(7); }
  void TutorialStep8() { Enter(8); }
  void TutorialStep9() { Enter(9); }
  void TutorialStep10() { Enter(10); }
  void TutorialStep11() override { Enter(11); }
  void TutorialStep12() override { Enter(12); }
  void TutorialStep13() override { Enter(13); }
  void TutorialStep14() override { Enter(14); }
  void TutorialStep15() override { Enter(15); }
  void TutorialStep16() override { Enter(16); }
  /// The entry point of a step by its number (2 to 16); others are ignored.
  void TutorialStep(int step);

  /// The step last started (0 before any), whether or not its routine still runs.
  int CurrentStep() const { return step_; }
  bool StepRunning() const { return IsRoutineRunning(routine_); }

  engine::Event<const TutorialNews&> news;

 private:
  void Enter(int step);
  void Start(int step);
  engine::Routine StepRoutine(int step);
  engine::Routine Step2();
  engine::Routine Step3();
  engine::Routine Step4();
  engine::Routine Step5();
  engine::Routine Step6();
  engine::Routine Step7();
  engine::Routine Step8();
  engine::Routine Step9();
  engine::Routine Step10();
  engine::Routine Step11();
  engine::Routine Step12();
  engine::Routine Step13();
  engine::Routine Step14();
  engine::Routine Step15();
  engine::Routine Step16();
  /// The end of a step's routine, told once.
  void Done(int step);
  void EndStep15();

  void Point(int index, bool on);
  void Text(int number);
  void Hide();
  void Hud(const char* flag, bool on);
  void Captain(int point);
  void Voice(int line);

  double M() const { return _messageTime; }

  bool _barrackTutorialCompleted = true;
  int step_ = 0;
  bool handingOn_ = false;  ///< Step 8's routine starts step 9 as its last action.
  engine::RoutineHandle routine_;
};

}  // namespace progression
