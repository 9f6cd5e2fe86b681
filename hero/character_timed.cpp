// The hero's timed actions: the hot dog eaten at a sitting place, and the
// short flag after coming out of a door.

#include "engine/object.h"
#include "hero/character_controller.h"

namespace hero {

namespace {
constexpr double kBiteDelay = 3.5;  // seconds from the first bite to the bitten look
constexpr double kDoorPause = 1;    // seconds the door flag holds
constexpr std::size_t kWholeHotDog = 0, kBittenHotDog = 1;  // children of the hand's hot dog

void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

void CharacterController::SetEatAnim() {
  engine::GameObject* hand = _hotDogInHand.Get();
  if (hand) {
    Show(hand->Child(kWholeHotDog), true);
    Show(hand->Child(kBittenHotDog), false);
  }
  Show(_hotDogOnStick.Get(), false);
  Show(hand, true);
  // A new hot dog starts whole: an earlier one's bite must not spoil it early.
  StopRoutine(bite_);
  bite_ = StartRoutine(SetBittenHotdog(), "SetBittenHotdog");
  SetActionState(ActionRequest::SIT_EAT_FOOD);
}

engine::Routine CharacterController::SetBittenHotdog() {
  co_await engine::Wait(kBiteDelay);
  // Standing up early only hid the hand: the bite still lands, unseen.
  if (engine::GameObject* hand = _hotDogInHand.Get()) {
    Show(hand->Child(kWholeHotDog), false);
    Show(hand->Child(kBittenHotDog), true);
  }
}

void CharacterController::StopEatingHotDog() {
  RestoreEnergyParticleOff();
  Show(_hotDogOnStick.Get(), false);
  Show(_hotDogInHand.Get(), false);
  // In the saddle the horse keeps his pose.
  if (!onHorse) SetActionState(ActionRequest::IDLE_TRIGGERED);
}

void CharacterController::JustEnteredDoor() {
  _justEnteredDoor = true;
  // A second door within the pause starts its own; the first still clears the flag on time.
  doorPause_ = StartRoutine(EnteredDoorPause(), "EnteredDoorPause");
}

engine::Routine CharacterController::EnteredDoorPause() {
  co_await engine::Wait(kDoorPause);
  _justEnteredDoor = false;
}

}  // namespace hero
