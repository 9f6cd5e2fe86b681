/*
 * Turns the town through sunrise, day, sunset and night, tinting fog and materials to match. Two
 * drivers share the work: the routine SetNextDayMode owns the phase and waits out its length,
 * while OnFrame fades the brightness during sunrise and sunset. They meet in _currentDayMode,
 * _currentTime and phaseEnded_. Creation only sets the starting state; the cycle runs from
 * StartChain, which SetFullDay and SetFullNight call once the phase is set. SlowlyRotate stands
 * apart and only spins its object.
 */
#include "town/sky/day_night_controller.h"

#include <algorithm>

#include "engine/presentation/canvas.h"
#include "engine/world.h"

namespace town {

void DayNightController::Fields(engine::FieldList<DayNightController>& f) {
  using C = DayNightController;
  f("_sunriseLength", &C::_sunriseLength)("_dayLength", &C::_dayLength)("_sunsetLength", &C::_sunsetLength)(
      "_nightLength", &C::_nightLength)("_dayTimeIconUI", &C::_dayTimeIconUI)("_dayTimeIcons", &C::_dayTimeIcons)(
      "_fogDayColor", &C::_fogDayColor)("_fogNightColor", &C::_fogNightColor)("_whiteColor", &C::_whiteColor)(
      "_terrainNightColor", &C::_terrainNightColor)("_wallsNightColor", &C::_wallsNightColor)(
      "_housesNightColor", &C::_housesNightColor)("_uxElementsNightColor", &C::_uxElementsNightColor)(
      "_terrainMat", &C::_terrainMat)("_wallsMat1", &C::_wallsMat1)("_wallsMat2_castle", &C::_wallsMat2_castle)(
      "_wallsMat3_arsenal", &C::_wallsMat3_arsenal)("_wallsMat4_achievments", &C::_wallsMat4_achievments)(
      "_wallsMat5_bay", &C::_wallsMat5_bay)("_mainCharBodyMat", &C::_mainCharBodyMat)("_mainCharFaceMat", &C::_mainCharFaceMat)(
      "_mainCharHairMat", &C::_mainCharHairMat)("_oldMageMat", &C::_oldMageMat)("_farmGirlBodyMat", &C::_farmGirlBodyMat)(
      "_farmGirlHairMat", &C::_farmGirlHairMat)("_farmGirlInstrumentMat", &C::_farmGirlInstrumentMat)(
      "_eyesChar1", &C::_eyesChar1)("_eyesChar2", &C::_eyesChar2)("_houseYourMat", &C::_houseYourMat)(
      "_houseHorsesMat", &C::_houseHorsesMat)("_houseFarm1", &C::_houseFarm1)("_houseFarm2", &C::_houseFarm2)(
      "_houseBlacksmith", &C::_houseBlacksmith)("_houseBarracks", &C::_houseBarracks)("_farmFence", &C::_farmFence)(
      "_farmField", &C::_farmField)("_haye1Mat", &C::_haye1Mat)("_haye2Mat", &C::_haye2Mat)("_sheepMat", &C::_sheepMat)(
      "_cowMat", &C::_cowMat)("_doorMat", &C::_doorMat)("_doorMat2", &C::_doorMat2)("_updateRate", &C::_updateRate);
}

const char* DayNightController::Name(DayMode m) {
  switch (m) {
    case DayMode::SUN_RISING: return "SUN_RISING";
    case DayMode::DAY: return "DAY";
    case DayMode::SUN_SETTING: return "SUN_SETTING";
    case DayMode::NIGHT: return "NIGHT";
  }
  return "?";
}

void DayNightController::OnCreated() {
  world().SetInstance(this);
  _currentDayMode = DayMode::DAY;
  _currentTime = _sunriseLength;
}

void DayNightController::OnDestroyed() { world().ClearInstance(this); }

// The terrain must come first: Brightness applies the list in this order and sets the fog at the
// first other name. Materials without a name are left out.
std::vector<std::pair<std::string, engine::Colour>> DayNightController::TintedMaterials() const {
  std::vector<std::pair<std::string, engine::Colour>> out;
  auto group = [&](const engine::Colour& night, std::initializer_list<const std::string*> names) {
    for (const std::string* n : names)
      if (!n->empty()) out.emplace_back(*n, night);
  };
  group(_terrainNightColor, {&_terrainMat});
  group(_wallsNightColor, {&_wallsMat1, &_wallsMat2_castle, &_wallsMat3_arsenal, &_wallsMat4_achievments, &_wallsMat5_bay,
                           &_mainCharBodyMat, &_mainCharFaceMat, &_mainCharHairMat, &_oldMageMat, &_farmGirlBodyMat,
                           &_farmGirlHairMat, &_farmGirlInstrumentMat, &_eyesChar1, &_eyesChar2});
  group(_housesNightColor, {&_houseYourMat, &_houseHorsesMat, &_houseFarm1, &_houseFarm2, &_houseBlacksmith, &_houseBarracks,
                            &_farmFence, &_farmField, &_haye1Mat, &_haye2Mat, &_sheepMat, &_cowMat});
  group(_uxElementsNightColor, {&_doorMat, &_doorMat2});
  return out;
}

void DayNightController::Brightness(float percent) {
  const float b = std::clamp(percent, 0.0f, 1.0f);
  brightness_ = b;
  // A straight blend: with a night value of 0.2, a day value of 1 and b at 0.25 the result is 0.2
  // + 0.8 * 0.25 = 0.4. At 0 it is the night colour, at 1 the day colour.
  auto mix = [b](const engine::Colour& night, const engine::Colour& day) { return night + (day - night) * b; };
  auto& materials = world().System<engine::MaterialLibrary>();
  const auto tinted = TintedMaterials();
  // The fog sits between the ground and the walls in the order of application.
  bool fogDone = false;
  for (const auto& [name, night] : tinted) {
    if (!fogDone && name != _terrainMat) {
      world().System<engine::RenderSettings>().fogColour = mix(_fogNightColor, _fogDayColor);
      fogDone = true;
    }
    materials.Get(name).properties.SetColour(kColourProperty, mix(night, _whiteColor));
  }
  // The fog is still unset here when the list is empty or holds only the terrain.
  if (!fogDone) world().System<engine::RenderSettings>().fogColour = mix(_fogNightColor, _fogDayColor);
}

void DayNightController::SetIcon(int index) {
  engine::GameObject* ui = _dayTimeIconUI.Get();
  // The icons must be stored in the order sunrise, day, sunset, night, which the callers number 0
  // to 3. With an index out of range or no UI object the old icon stays.
  if (!ui || index < 0 || index >= int(_dayTimeIcons.size())) return;
  if (auto* image = ui->GetComponent<engine::ScreenImage>()) image->SetSprite(_dayTimeIcons[std::size_t(index)]);
}

void DayNightController::Tell() const {
  world().GetLog().Info(std::string("Time of day: ") + Name(_currentDayMode));
}

bool DayNightController::ChainRunning() const { return IsRoutineRunning(chain_); }

void DayNightController::StartChain() {
  // The old chain has to stop before its handle is overwritten; otherwise both would go on
  // changing the phase.
  StopRoutine(chain_);
  chain_ = StartRoutine(SetNextDayMode(), "SetNextDayMode");
}

void DayNightController::SetFullDay() {
  // The phase is set before StartChain because the routine reads it first to choose what to show
  // and how long to wait.
  _currentDayMode = DayMode::DAY;
  _currentTime = _sunriseLength;
  SetIcon(1);
  Brightness(1);
  StartChain();
}

void DayNightController::SetFullNight() {
  _currentDayMode = DayMode::NIGHT;
  // The next sunrise counts up from this zero, so it starts fully dark.
  _currentTime = 0;
  SetIcon(3);
  Brightness(0);
  StartChain();
}

engine::Routine DayNightController::SetNextDayMode() {
  // Counted so a test sees two chains if a restart ever failed to stop the old one.
  // The count is shared: a world tearing down frees this component before
  // the routine's frame, whose end still counts down.
  struct Count {
    std::shared_ptr<int> n;
    explicit Count(std::shared_ptr<int> c) : n(std::move(c)) { ++*n; }
    ~Count() { --*n; }
  } count(runningChains_);
  while (true) {
    Tell();
    // Lets OnFrame fade again; it raises the flag when a fade is done.
    phaseEnded_ = false;
    float length = 0;
    DayMode next = DayMode::DAY;
    switch (_currentDayMode) {
      case DayMode::SUN_RISING: SetIcon(0); length = _sunriseLength; next = DayMode::DAY; break;
      case DayMode::DAY: Brightness(1); SetIcon(1); length = _dayLength; next = DayMode::SUN_SETTING; break;
      case DayMode::SUN_SETTING:
        // Full day leaves the clock at the sunrise's length; the sunset counts down from its own.
        _currentTime = _sunsetLength;
        SetIcon(2);
        length = _sunsetLength;
        next = DayMode::NIGHT;
        break;
      case DayMode::NIGHT: Brightness(0); SetIcon(3); length = _nightLength; next = DayMode::SUN_RISING; break;
    }
    // The phase changes only after the full wait. A length changed meanwhile counts from the next
    // time this phase comes round.
    co_await engine::Wait(length);
    _currentDayMode = next;
  }
}

void DayNightController::OnFrame() {
  const float dt = float(world().Clock().deltaTime);
  switch (_currentDayMode) {
    case DayMode::SUN_RISING:
      if (!phaseEnded_ && _currentTime + dt < _sunriseLength) {
        _currentTime += dt;
        // With a sunrise of 10, the clock at 4 and a frame of 0.5, the clock goes to 4.5 and the
        // brightness to 0.45.
        Brightness(_sunriseLength > 0 ? _currentTime / _sunriseLength : 1);
        if (_framesCount >= _updateRate) _framesCount = 0;
        else ++_framesCount;
      } else if (!phaseEnded_) {
        // The sunrise ends on full day, not one frame short of it, and stays
        // there until the day begins.
        _currentTime = _sunsetLength;
        Brightness(1);
        // Needed because the clock now holds the sunset's length: with a sunrise of 20 and a
        // sunset of 10, the next frame would otherwise resume the fade at about half brightness.
        phaseEnded_ = true;
      }
      break;
    case DayMode::SUN_SETTING:
      if (!phaseEnded_ && _currentTime - dt > 0) {
        _currentTime -= dt;
        // Brightness is written once in _updateRate + 1 frames: at a rate of 2, two frames only
        // count and the third writes. The clock runs on every frame, so the fade keeps its pace.
        if (_framesCount < _updateRate) {
          ++_framesCount;
        } else {
          Brightness(_sunsetLength > 0 ? _currentTime / _sunsetLength : 0);
          _framesCount = 0;
        }
      } else if (!phaseEnded_) {
        // The last step lands on night itself.
        _currentTime = 0;
        Brightness(0);
        phaseEnded_ = true;
      }
      break;
    case DayMode::DAY:
    case DayMode::NIGHT:
      break;
  }
}

void SlowlyRotate::OnFrame() {
  auto& t = transform();
  // A third of a degree per second, so a full turn takes 1080 seconds whatever the frame rate.
  const float degrees = float(world().Clock().deltaTime) / 3.0f;
  t.SetLocalRotation(t.LocalRotation() * glm::angleAxis(glm::radians(degrees), engine::Vec3(0, 0, 1)));
}

CASTLE_COMPONENT(DayNightController);
CASTLE_COMPONENT(SlowlyRotate);

}  // namespace town
