/*
 * Plays the tutorial as one coroutine per step, numbered 2 to 16, each mixing timed messages with
 * highlighted points, HUD arrows, voice lines and the captain's walk. TutorialStep takes a step
 * number; Enter hides the old message, and Start cuts off a step still running, records the new
 * number and launches its routine. Steps 2 and 8 can lead straight into the next step, with
 * handingOn_ set so that Start does not stop the routine calling it. Listeners follow progress
 * through news: Started, Text, Done or CutShort.
 */
#include "progression/tutorial/tutorial_controller.h"

#include "core/flow/mode_changer.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/saves/saves_manager.h"
#include "core/sound/audio_manager.h"
#include "defence/heroes/captain_tutorial_ai.h"
#include "engine/localisation/localisation.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/world.h"
#include "hero/char_armors_and_other.h"
#include "screens/windows/modes_info_ui_context.h"

namespace progression {

CASTLE_COMPONENT(TutorialController);

namespace {

constexpr int kFirstStep = 2;
constexpr int kLastStep = 16;

// Does nothing when no window context is found under that class name.
void CloseWindow(engine::World& world, const char* contextClass) {
  if (auto* window = core::screens::FindAs<core::IWindowContext>(world, contextClass)) window->CloseWindow();
}

}  // namespace

// Exposes these members by name; some of the names differ from those of the members.
void TutorialController::Fields(engine::FieldList<TutorialController>& f) {
  f("TutorialActive", &TutorialController::_tutorialActive)("HighlightedPoints", &TutorialController::HighlightedPoints)(
      "_barracksPlus", &TutorialController::_barracksPlus)("_messageTime", &TutorialController::_messageTime);
}

void TutorialController::OnCreated() {
  // Registered under its own type and under the core interface, so callers that know only the
  // interface find it too. Both entries are cleared on destruction.
  world().SetInstance<TutorialController>(this);
  world().SetInstance<core::ITutorialController>(this);
}

void TutorialController::OnFirstFrame() {
  // A wrong count is only logged: the steps still run, and Point skips indices the list does not
  // have.
  if (HighlightedPoints.size() != std::size_t(kPointCount))
    world().GetLog().Error("TutorialController: " + std::to_string(HighlightedPoints.size()) +
                           " highlighted points, the steps need " + std::to_string(kPointCount));
}

void TutorialController::OnDestroyed() {
  world().ClearInstance<core::ITutorialController>(this);
  world().ClearInstance<TutorialController>(this);
}

// Numbers outside 2 to 16, such as 1 or 17, are ignored.
void TutorialController::TutorialStep(int step) {
  if (step == kFirstStep) TutorialStep2();
  else if (step > kFirstStep && step <= kLastStep) Enter(step);
}

// The first step: every start of preparation before the first part is done
// begins the tutorial again, so a step left running is replaced, not doubled.
void TutorialController::TutorialStep2() {
  if (step_ == kFirstStep && StepRunning()) return;
  Start(kFirstStep);
}

void TutorialController::Enter(int step) {
  if (step_ == step && StepRunning()) return;  // asked twice: it advances once
  // Needed because a step that is cut off never reaches its own Hide, and step 2 leaves its
  // message up on purpose.
  Hide();
  Start(step);
}

void TutorialController::Start(int step) {
  // A routine that hands on to the next step at its end is not stopped from
  // within itself: it simply ends after the call.
  if (StepRunning() && !handingOn_) {
    StopRoutine(routine_);
    // Step 15 hides the inventory button while it runs, so a cut must undo that here.
    if (step_ == 15) EndStep15();
    // Sent before step_ changes, so listeners hear which step was cut.
    news.Invoke(TutorialNews{step_, TutorialNews::What::CutShort, {}});
  }
  // Set before the routine starts because Text reports step_ with each message.
  step_ = step;
  news.Invoke(TutorialNews{step, TutorialNews::What::Started, {}});
  routine_ = StartRoutine(StepRoutine(step), "TutorialStep" + std::to_string(step));
}

// Sent from the end of a step's own routine, so a step that was cut short reports CutShort and no
// Done.
void TutorialController::Done(int step) { news.Invoke(TutorialNews{step, TutorialNews::What::Done, {}}); }

engine::Routine TutorialController::StepRoutine(int step) {
  switch (step) {
    case 2: return Step2();
    case 3: return Step3();
    case 4: return Step4();
    case 5: return Step5();
    case 6: return Step6();
    case 7: return Step7();
    case 8: return Step8();
    case 9: return Step9();
    case 10: return Step10();
    case 11: return Step11();
    case 12: return Step12();
    case 13: return Step13();
    case 14: return Step14();
    case 15: return Step15();
    // TutorialStep lets nothing above 16 through, so the default stands for the last step.
    default: return Step16();
  }
}

void TutorialController::CaptainFromTutorToRegularAI() {
  // The plus comes back even when there is no captain to hand over.
  if (auto* plus = _barracksPlus.Get()) plus->SetActive(true);
  auto* walker = defence::CaptainTutorialAI::I(world());
  if (!walker) return;
  auto* regular = walker->GetComponent<defence::NewCaptainAI>();
  // A second call must stop here, or the speed below would be divided again.
  if (!regular || regular->Enabled()) return;  // handed over once
  // The walking AI goes off before the regular one comes on, so the two never steer him together.
  walker->SetEnabled(false);
  regular->SetEnabled(true);
  if (auto* sphere = walker->GetComponent<engine::SphereCollider>()) sphere->SetEnabled(true);
  // The walk is faster than his regular pace: an agent speed of 4.2 becomes 2.
  if (auto* agent = walker->GetComponent<engine::NavAgent>()) agent->SetSpeed(agent->Speed() / 2.1f);
  regular->FindAllKeyPositions();
}

// --- What the steps do ---

void TutorialController::Point(int index, bool on) {
  // The negative case is tested before the cast, which would otherwise wrap to a huge index.
  if (index < 0 || std::size_t(index) >= HighlightedPoints.size()) return;
  if (auto* point = HighlightedPoints[std::size_t(index)].Get()) point->SetActive(on);
}

void TutorialController::Text(int number) {
  auto& w = world();
  const std::string text = w.System<engine::Localisation>().Translate("TutorialText" + std::to_string(number));
  // The text is set before the notification is switched on, so the previous message does not flash
  // up. Number 7 looks up the term TutorialText7.
  core::screens::SetString(w, core::screens::kMainUIContext, "TutorialNotificationText", text);
  Hud("IsTutorialNotification", true);
  news.Invoke(TutorialNews{step_, TutorialNews::What::Text, text});
}

// Only the flag goes off; the text itself stays until the next message replaces it.
void TutorialController::Hide() { Hud("IsTutorialNotification", false); }

void TutorialController::Hud(const char* flag, bool on) {
  core::screens::SetBool(world(), core::screens::kMainUIContext, flag, on);
}

void TutorialController::Captain(int point) {
  // Once handed over he is a regular defender, and no tutorial point calls him.
  auto* captain = defence::CaptainTutorialAI::I(world());
  // The steps count points from 1 and his list from 0, so Captain(2) sends him to point 1.
  if (captain && captain->Enabled()) captain->GoToPoint(point - 1);
}

void TutorialController::Voice(int line) {
  auto* audio = core::AudioManager::I(world());
  if (!audio) return;
  if (line == 1) audio->CapLetsGo1();
  else if (line == 2) audio->CapLetsGo2();
  else audio->CapFight();
}

// The routines, each in the order the player meets it. Captain(k) is his
// GoToTutorPoint<k>: the tutorial point k - 1 of his list.

engine::Routine TutorialController::Step2() {
  // The barracks plus stays hidden until step 6 or the captain's handover shows it again.
  if (auto* plus = _barracksPlus.Get()) plus->SetActive(false);
  co_await engine::Wait(1);
  Point(0, true);
  Text(2);  // stays until the next step hides it
  Done(2);
  // A replayed preparation finds the sword of the first pass still in his
  // hand, and none lying there: the walk goes on from it.
  if (auto* gear = hero::CharArmorsAndOther::I(world()); gear && gear->HasEquippedItem(hero::ItemTypes::WEAPON)) {
    // The flag covers just this call. Left on, it would keep Start from stopping a running step
    // later.
    handingOn_ = true;
    TutorialStep3();
    handingOn_ = false;
  }
}

engine::Routine TutorialController::Step3() {
  Point(0, false);
  Point(1, true);
  co_await engine::Wait(1);
  Text(3);
  // The two halves add up to one full message time, with the captain setting off in the middle of
  // it.
  co_await engine::Wait(M() / 2);
  Captain(2);
  Voice(2);
  Hud("IsRunButtonHighlight", true);
  co_await engine::Wait(M() / 2);
  Hide();
  Done(3);
}

engine::Routine TutorialController::Step4() {
  Point(1, false);
  Point(2, true);
  // Here he sets off at once, a second before the text appears.
  Captain(3);
  Voice(1);
  co_await engine::Wait(1);
  Text(4);
  co_await engine::Wait(M());
  Hide();
  Done(4);
}

engine::Routine TutorialController::Step5() {
  Point(2, false);
  Point(3, true);
  Captain(4);
  Voice(2);
  co_await engine::Wait(1);
  Text(5);
  co_await engine::Wait(M());
  Hide();
  Done(5);
}

engine::Routine TutorialController::Step6() {
  if (auto* plus = _barracksPlus.Get()) plus->SetActive(true);
  // Marks the barracks part as open; step 7 closes it, and so does step 11 if war comes first.
  _barrackTutorialCompleted = false;
  Point(3, false);
  Point(4, true);
  Captain(5);
  Voice(1);
  co_await engine::Wait(1);
  Text(6);
  co_await engine::Wait(M());
  Hide();
  Done(6);
}

// Being asked for this step is what completes the barracks part, so the flag is set before any
// wait.
engine::Routine TutorialController::Step7() {
  _barrackTutorialCompleted = true;
  Point(4, false);
  Point(5, true);
  co_await engine::Wait(1);
  Text(7);
  co_await engine::Wait(M() / 2);
  Captain(6);
  Voice(2);
  co_await engine::Wait(M() / 2);
  Hide();
  Done(7);
}

engine::Routine TutorialController::Step8() {
  Point(5, false);
  co_await engine::Wait(1);
  Text(8);
  co_await engine::Wait(M());
  Hide();
  co_await engine::Wait(1);
  Text(9);
  Hud("IsTutorialArrowMode", true);  // the arrow at the mode button and its time left
  co_await engine::Wait(M());
  Hide();
  co_await engine::Wait(2);
  // The arrow outlasts its message by two seconds.
  Hud("IsTutorialArrowMode", false);
  Done(8);
  // Step 9 follows by itself, and the flag lets this routine finish normally after the call.
  handingOn_ = true;
  TutorialStep9();
  handingOn_ = false;
}

engine::Routine TutorialController::Step9() {
  co_await engine::Wait(2);
  // The player may have opened the mode information from the arrow.
  if (auto* info = screens::ModesInfoUIContext::I(world())) info->IsEnabled = false;
  Hud("IsEnabled", true);
  Text(10);
  // The one-second pause after hiding is taken out of this message's time, so text 11 appears one
  // full M() after text 10.
  co_await engine::Wait(M() - 1);
  Hide();
  co_await engine::Wait(1);
  Point(6, true);
  Text(11);
  co_await engine::Wait(M());
  Hide();
  co_await engine::Wait(1);
  Text(12);
  co_await engine::Wait(M() / 2);
  Captain(7);
  Voice(2);
  co_await engine::Wait(M() / 2);
  Hide();
  Done(9);
}

engine::Routine TutorialController::Step10() {
  Point(6, false);
  co_await engine::Wait(1);
  Text(13);
  co_await engine::Wait(M() / 2);
  // The handover falls in the middle of text 13. From then on Captain does nothing, since it
  // checks that the walking AI is enabled.
  CaptainFromTutorToRegularAI();
  co_await engine::Wait(M() / 2);
  Hide();
  co_await engine::Wait(1);
  Text(14);
  co_await engine::Wait(M());
  Hide();
  co_await engine::Wait(1);
  Text(15);
  co_await engine::Wait(M());
  Hide();
  Done(10);
}

engine::Routine TutorialController::Step11() {
  // A war ends the barracks walk too: its window is a plain window again.
  _barrackTutorialCompleted = true;
  // War can cut in during any earlier step, so all points are cleared instead of just the last one
  // lit.
  for (int i = 0; i < kPointCount; ++i) Point(i, false);
  // A step 8 cut off midway would have left this arrow on.
  Hud("IsTutorialArrowMode", false);
  co_await engine::Wait(10);
  Voice(3);
  Text(16);
  co_await engine::Wait(M());
  Hide();
  co_await engine::Wait(1);
  Text(17);
  co_await engine::Wait(M());
  Hide();
  Done(11);
}

engine::Routine TutorialController::Step12() {
  co_await engine::Wait(1);
  Text(18);
  co_await engine::Wait(M());
  Hide();
  Done(12);
}

engine::Routine TutorialController::Step13() {
  co_await engine::Wait(10);
  Text(19);
  co_await engine::Wait(M());
  Hide();
  co_await engine::Wait(1);
  Text(20);
  // The army button and its arrow appear together with text 20, not with the first message.
  Hud("IsArmyManagmentButton", true);
  Hud("IsTutorialArrowArmy", true);
  co_await engine::Wait(M());
  Hide();
  Done(13);
}

engine::Routine TutorialController::Step14() {
  auto& w = world();
  // Recorded before the first wait, so the step counts as shown even if it is cut off later.
  if (auto* saves = core::SavesManager::I(w)) saves->TutorialModesStepShown();
  co_await engine::Wait(10);
  // Runs after the ten-second wait, so windows the player opened in the meantime are closed before
  // text 21 appears.
  CloseWindow(w, core::screens::kArmyManagementWidowContext);
  core::screens::Invoke(w, core::screens::kArmyManagementWidowContext, "CloseWindowPlus");
  CloseWindow(w, core::screens::kProgressWindowContext);
  if (auto* info = screens::ModesInfoUIContext::I(w)) info->CloseWindow();
  Text(21);
  co_await engine::Wait(M());
  Hide();
  co_await engine::Wait(1);
  Text(22);
  Hud("IsTutorialArrowMode", true);
  // The information window learns of the tutorial step at the moment the arrow points to the mode
  // button.
  if (auto* info = screens::ModesInfoUIContext::I(w)) info->IsTutorialStep = true;
  co_await engine::Wait(M());
  Hide();
  Done(14);
}

engine::Routine TutorialController::Step15() {
  Hud("IsInventoryButton", false);
  co_await engine::Wait(1);
  Text(23);
  Hud("IsTutorialArrowProgressUI", true);
  co_await engine::Wait(M());
  Hide();
  // The same cleanup as in Start, so the button returns whether the step ends or is cut off.
  EndStep15();
  Done(15);
}

// Its arrow and the hidden inventory button last only as long as the step:
// nothing else would bring the button back before the next peace.
void TutorialController::EndStep15() {
  Hud("IsTutorialArrowProgressUI", false);
  Hud("IsInventoryButton", true);
}

engine::Routine TutorialController::Step16() {
  co_await engine::Wait(1);
  // Shows six messages, 24 to 29, with a second between them. The first has had its pause already,
  // so the whole run takes six seconds plus six times M().
  for (int text = 24; text <= 29; ++text) {
    if (text > 24) co_await engine::Wait(1);
    Text(text);
    co_await engine::Wait(M());
    Hide();
  }
  // Reached only when all six messages have been shown; a step that is cut off never makes this
  // call.
  if (auto* modes = core::ModeChanger::I(world())) modes->OnSitPlaces();
  Done(16);
}

}  // namespace progression
