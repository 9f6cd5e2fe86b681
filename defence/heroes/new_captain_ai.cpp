/*
 * Sends the captain and the princess to their places for each mode. SetMode calls ApplyMode, which
 * stands the hero up, clears the old rest and preparation types and hands war and peace on to
 * SetOrderState; preparation is finished by each hero's own SetMode. The places are cached by
 * FindAllKeyPositions on the first frame, so orders given before that find none. The captain then
 * takes up the current mode by himself after a wait, while the princess waits for a SetMode call.
 */
#include "defence/heroes/new_captain_ai.h"

#include "core/partners.h"
#include "defence/heroes/heroes_rest_seats.h"
#include "defence/partners.h"
#include "defence/posts/castle_defence_line_manager.h"
#include "defence/posts/wall_manager.h"
#include "defence/soldier/post_orders.h"
#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(NewCaptainAI);
CASTLE_COMPONENT(NewPrincessAI);

using A = SoldierBase::Animations;

namespace {

constexpr const char* kScanTimer = "FindNearbyEnemies";

}  // namespace

// --- Shared by both heroes ---

int HeroUnitAI::CurrentMode() const { return static_cast<int>(core::CurrentWorldMode(world())); }

// The position is set before the agent comes on, so the agent starts from the ground point and not
// from the raised seat.
void HeroUnitAI::PutOnGround(const engine::Vec3& point) {
  transform().SetPosition(point);
  if (auto* agent = _navMeshAgent.Get()) agent->SetEnabled(true);
}

// During a mode switch ApplyMode has already cleared the rest type, so this takes effect for
// orders given directly.
void HeroUnitAI::UnseatFromFireplace() {
  if (_currentOrderState == OrderState::REST && _currentRestType == RestTypes::FIREPLACE)
    PutOnGround(FindPointOnTerrain(transform().Position()));
}

// Reads the preparation and rest types of the outgoing mode, so it must run before ApplyMode
// clears them. An agent that is still on means the hero has not sat down yet, and he is left where
// he is.
void HeroUnitAI::StandUpForMode() {
  const bool agentOff = !AgentEnabled();
  if (_currentPrepareType == PrepareTypes::SIT_ON_WALL && agentOff) {
    if (_prepareSitOnWallPlace) PutOnGround(_prepareSitOnWallPlace->_sitPoint);
  } else if (_currentRestType == RestTypes::FIREPLACE && agentOff) {
    StopAll();
    PutOnGround(FindPointOnTerrain(transform().Position()));
  }
}

// A hero who already holds this order is not sent again. Without a place nothing changes, not even
// the order, so a later call can still succeed. Preparation sets the order to REST, which is why
// war after it passes this check and moves the hero to the line.
void HeroUnitAI::TakeDefenceLinePlace(int order, const DefendPlacePtr& place) {
  if (static_cast<int>(_currentOrderState) == order || !place) return;
  _currentOrderState = static_cast<OrderState>(order);
  SetDestination(place->position);
  SetActionState(A::RUN);
  _myDefendPlace = place;
  SetBattleStateForPost();
}

void HeroUnitAI::SitOnWallForPreparation() {
  _currentPrepareType = PrepareTypes::SIT_ON_WALL;
  if (_prepareSitOnWallPlace) SendToBench(_prepareSitOnWallPlace);
}

void HeroUnitAI::ApplyMode(int modeNum) {
  if (_isDead) return;
  StandUpForMode();
  _currentRestType = RestTypes::NONE;
  _currentPrepareType = PrepareTypes::NONE;
  switch (modeNum) {
    case static_cast<int>(core::WorldModes::WAR):
      _curMode = core::WorldModes::WAR;
      // A scan that is already running is left alone, so applying war twice does not start a
      // second one.
      if (!IsTimerRunning(kScanTimer)) StartLookingForEnemies();
      SetOrderState(static_cast<int>(OrderState::GUARD_CASTLE_DEFENCE_LINE));
      break;
    case static_cast<int>(core::WorldModes::PREPARE):
      _curMode = core::WorldModes::PREPARE;
      _battleState = kNotFighting;
      // The order is set directly and not through SetOrderState, which would draw a resting seat
      // and send the hero there before his preparation is chosen.
      _currentOrderState = OrderState::REST;
      break;  // the hero's own preparation follows in SetMode
    case static_cast<int>(core::WorldModes::PIECE):
      _curMode = core::WorldModes::PIECE;
      SetOrderState(static_cast<int>(OrderState::REST));
      break;
    default:
      break;
  }
}

void HeroUnitAI::Ressurect(const engine::Transform& spawnPoint) {
  FaceDirection(spawnPoint.Forward());
  PutOnGround(FindPointOnTerrain(spawnPoint.Position()));
  if (ModeAfterRessurect()) StartRoutine(SetModeAfterRessurect(RessurectWait()), "SetModeAfterRessurect");
}

// The mode is read after the wait, so a switch made in the meantime is the one that gets applied.
engine::Routine HeroUnitAI::SetModeAfterRessurect(double wait) {
  co_await engine::Wait(wait);
  SetMode(CurrentMode());
}

// --- The captain ---

void NewCaptainAI::Fields(engine::FieldList<NewCaptainAI>& f) {
  MeleeFields(f);
  f("_restPlaceForestNumber", &NewCaptainAI::_restPlaceForestNumber);
}

void NewCaptainAI::OnFirstFrame() {
  FindAllKeyPositions();
  _materialBlock = engine::PropertyBlock();
  UpdateAnimClipTimes();
  StartRoutine(SetModeAfterRessurect(kModeWait), "SetModeAfterRessurect");
}

// False only while a tutorial is both active and not yet completed; without a tutorial controller
// the captain takes up the mode as usual.
bool NewCaptainAI::ModeAfterRessurect() const {
  const auto* tutorial = world().Instance<core::ITutorialController>();
  const bool inTutorial = tutorial && tutorial->TutorialActive() && !core::IsTutorialCompleted(world());
  return !inTutorial;
}

// A manager that is absent leaves its places as they were, normally null, and the methods that use
// them test for that. Asking for the seats also triggers their one-time build.
void NewCaptainAI::FindAllKeyPositions() {
  engine::World& w = world();
  if (auto* wall = WallManager::I(w)) _capWallPlace = wall->captainWallPlace;
  if (auto* line = CastleDefenceLineManager::I(w)) defenceLinePlace_ = line->captainCastleDefLinePlace;
  if (auto* rest = w.Instance<IRestPost>()) _walkArea = engine::Handle<engine::BoxCollider>(rest->WalkArea());
  if (auto* seats = w.Instance<IHeroesRestSeats>()) {
    _prepareTrainPlace = seats->PrepareGroundPlace(false);
    _prepareSitOnWallPlace = seats->PrepareWallSeat(false);
    fireplaceSeat_ = seats->HeroesFireplaceSeat(_restPlaceForestNumber);
  }
}

void NewCaptainAI::SetOrderState(int orderState) {
  // Routines are stopped and the seat is left before the new order is looked at, so even an
  // unknown order has these effects.
  StopAll();
  UnseatFromFireplace();
  engine::World& w = world();
  switch (orderState) {
    case static_cast<int>(OrderState::STAND_GUARD_ON_WALL):
      TakeDefenceLinePlace(orderState, _capWallPlace);
      break;
    case static_cast<int>(OrderState::GUARD_CASTLE_DEFENCE_LINE):
      TakeDefenceLinePlace(orderState, defenceLinePlace_);
      break;
    case static_cast<int>(OrderState::GUARD_PLACES):
    case static_cast<int>(OrderState::PATROL_CITY):
      // Guarding and patrolling go through the posts like any unit's.
      SoldierBase::SetOrderState(orderState);
      return;
    case static_cast<int>(OrderState::REST): {
      _battleState = kNotFighting;
      _currentOrderState = OrderState::REST;
      const auto* seats = w.Instance<IHeroesRestSeats>();
      const std::vector<RestPlacePtr> none;
      const auto& ground = seats ? seats->CaptainRestPlaces() : none;
      // The upper bound of Range is exclusive, as the index draw below relies on. The first draw
      // gives 0 to 99, so the ground wins half the time: with three ground seats each has a chance
      // of one in six. The campfire takes the other half, and all of it when there are no ground
      // seats.
      if (w.Rng().Range(0, 100) < 50 && !ground.empty()) {
        _myRestPlace = ground[std::size_t(w.Rng().Range(0, int(ground.size())))];
        _currentRestType = RestTypes::SIT_ON_GROUND;
        SetDestination(FindPointOnTerrain(_myRestPlace->_pos));
      } else if (fireplaceSeat_) {
        SendToFireplace(fireplaceSeat_);
      }
      SetActionState(A::WALK);
      break;
    }
    default:
      break;
  }
  RecountArmy(w);
}

void NewCaptainAI::SetMode(int modeNum) {
  if (_isDead) return;
  ApplyMode(modeNum);
  if (modeNum != static_cast<int>(core::WorldModes::PREPARE)) return;
  // Half the time he sits on the wall, otherwise he trains at his ground spot. ApplyMode has
  // already put him in the REST order and off his old seat.
  if (world().Rng().Range(0, 100) < 50) {
    SitOnWallForPreparation();
  } else {
    _currentPrepareType = PrepareTypes::TRAIN;
    _myRestPlace = _prepareTrainPlace;
    if (_prepareTrainPlace) SetDestination(_prepareTrainPlace->_pos);
  }
  SetActionState(A::WALK);
}

// --- The princess ---

void NewPrincessAI::Fields(engine::FieldList<NewPrincessAI>& f) {
  MeleeFields(f);
  f("_restPlaceForestNumber", &NewPrincessAI::_restPlaceForestNumber);
}

// Unlike the captain she starts no routine here, so her first mode has to come from outside.
void NewPrincessAI::OnFirstFrame() {
  FindAllKeyPositions();
  _materialBlock = engine::PropertyBlock();
  UpdateAnimClipTimes();
  _isPrincess = true;
}

// Her animator uses its own clip names, so the shared lengths are filled from those. Without an
// animator the old values stay.
void NewPrincessAI::UpdateAnimClipTimes() {
  const auto* animator = _animator.Get();
  if (!animator) return;
  _takeDamageAnimTime = animator->ClipLength("Girls_TakeDamage");
  _attack1AnimTime = animator->ClipLength("Girls_Attack_1");
  _attack2AnimTime = animator->ClipLength("Girls_Attack_2");
  _death1AnimTime = animator->ClipLength("Girls_Death_1");
  _death2AnimTime = animator->ClipLength("Girls_Death_2");
}

void NewPrincessAI::FindAllKeyPositions() {
  engine::World& w = world();
  if (auto* line = CastleDefenceLineManager::I(w)) defenceLinePlace_ = line->princessCastleDefLinePlace;
  if (auto* rest = w.Instance<IRestPost>()) _walkArea = engine::Handle<engine::BoxCollider>(rest->WalkArea());
  if (auto* seats = w.Instance<IHeroesRestSeats>()) {
    _prepareStandPlace = seats->PrepareGroundPlace(true);
    _prepareSitOnWallPlace = seats->PrepareWallSeat(true);
    fireplaceSeat_ = seats->HeroesFireplaceSeat(_restPlaceForestNumber);
  }
}

// An order other than rest or the defence line still stops her routines and takes her off the
// campfire seat; it just gives her nowhere to go.
void NewPrincessAI::SetOrderState(int orderState) {
  StopAll();
  UnseatFromFireplace();
  if (orderState == static_cast<int>(OrderState::REST)) {
    _battleState = kNotFighting;
    _currentOrderState = OrderState::REST;
    if (fireplaceSeat_) SendToFireplace(fireplaceSeat_);
    SetActionState(A::WALK);
  } else if (orderState == static_cast<int>(OrderState::GUARD_CASTLE_DEFENCE_LINE)) {
    TakeDefenceLinePlace(orderState, defenceLinePlace_);
  }
}

void NewPrincessAI::SetMode(int modeNum) {
  if (_isDead) return;
  ApplyMode(modeNum);
  if (modeNum != static_cast<int>(core::WorldModes::PREPARE)) return;
  SitOnWallForPreparation();
  SetActionState(A::WALK);
}

}  // namespace defence
