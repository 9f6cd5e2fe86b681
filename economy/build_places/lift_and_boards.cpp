/*
 * Carries a rider on a lift and plays a building's name board. The carrying works through the
 * object hierarchy alone: LiftMainController puts the rider under the lift object, so the rider
 * follows when LiftTravel moves that object. The two neither call each other nor share fields.
 * BuildingNameActivator is independent of both and only sets animator triggers.
 */
#include "economy/build_places/lift_and_boards.h"

#include <algorithm>

#include "core/zones/interact_tag.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/presentation/animator.h"
#include "engine/world.h"

namespace economy {

CASTLE_COMPONENT(LiftMainController);
CASTLE_COMPONENT(LiftTravel);
CASTLE_COMPONENT(BuildingNameActivator);

engine::GameObject& LiftMainController::RiderOf(engine::Collider& other) {
  engine::GameObject& o = other.gameObject();
  // Goes up one level only, so a collider nested deeper yields its direct parent.
  return o.Parent() ? *o.Parent() : o;
}

void LiftMainController::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().Layer() != kLiftRiderLayer) return;
  engine::GameObject& rider = RiderOf(other);
  engine::GameObject* lift = gameObject().Parent() ? gameObject().Parent() : &gameObject();
  // The hero's colliders may enter one after the other; he is put under the lift once.
  if (&rider == lift || rider.Parent() == lift) return;
  rider.SetParent(lift, true);
  rider_ = &rider;
}

void LiftMainController::OnTriggerExit(engine::Collider& other) {
  if (other.gameObject().Layer() != kLiftRiderLayer) return;
  engine::GameObject& rider = RiderOf(other);
  // Only the rider recorded on entry is released; other objects on the layer keep their parent.
  if (rider_.Get() != &rider) return;
  rider.SetParent(nullptr, true);
  rider_ = {};
}

void LiftMainController::OnDestroyed() {
  // A lift that goes does not take its rider with it.
  if (auto* rider = rider_.Get(); rider && !rider->Destroyed()) rider->SetParent(nullptr, true);
  rider_ = {};
}

void LiftTravel::OnCreated() { bottom_ = transform().Position(); }

void LiftTravel::OnFrame() {
  float dt = float(world().Clock().deltaTime);
  if (_speed <= 0 || _rise <= 0) return;
  // Waiting at an end first, then moving; a long frame may do both.
  const float atEnd = up_ ? 0.0f : _rise;
  // The exact float comparison holds because arrival assigns height_ the target itself.
  if (height_ == atEnd && waited_ < _wait) {
    // With _wait 3, waited_ 2.8 and a 0.5 s frame, 0.2 s goes to waiting and 0.3 s to moving.
    const float wait = std::min(dt, _wait - waited_);
    waited_ += wait;
    dt -= wait;
    if (dt <= 0) return;
  }
  const float target = up_ ? _rise : 0.0f;
  const float step = _speed * dt;
  // Landing on the target prevents overshoot; time left over after arrival is dropped.
  if (std::abs(target - height_) <= step) {
    height_ = target;
    up_ = !up_;
    waited_ = 0;
  } else {
    height_ += up_ ? step : -step;
  }
  transform().SetPosition(bottom_ + engine::Vec3(0, height_, 0));
}

void BuildingNameActivator::OnCreated() {
  if (!_board) {
    _board = GetComponent<engine::Animator>();
    if (!_board) _board = gameObject().GetComponentInChildren<engine::Animator>(true);
  }
}

void BuildingNameActivator::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  if (auto* board = _board.Get()) board->SetTrigger("Appear");
}

void BuildingNameActivator::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  if (auto* board = _board.Get()) board->SetTrigger("Disappear");
}

bool BuildingNameActivator::BoardShown() const {
  const auto* board = _board.Get();
  // Asks the animator for its current clip, as no flag is kept here; false without a board.
  return board && board->CurrentClip() == "Appear";
}

}  // namespace economy
