/*
 * Two separate controllers drive the weather. WeatherController opens with snow of a random
 * strength by day or night, then changes type in steps: stop emission, wait for the fade, switch
 * objects off, switch the new ones on. NewWeatherController alternates wet and dry periods of
 * random length, swaps the location between snowy and bare textures, and keeps the falling
 * particles over the hero. Both draw from the world's cosmetic random generator and write to
 * materials in the shared MaterialLibrary, so a colour or texture set here reaches whatever else
 * uses that material.
 */
#include "town/sky/weather_controller.h"

#include <algorithm>

#include "core/sound/audio_manager.h"
#include "engine/input/input.h"
#include "engine/presentation/canvas.h"
#include "engine/world.h"
#include "hero/character_controller.h"
#include "town/sky/day_night_controller.h"

namespace town {

namespace {
constexpr const char* kColour = "_Color";
// Darkens the sky at night for the two stronger snows, whose texture lists serve day and night
// alike.
const engine::Colour kHalfGrey{0.5f, 0.5f, 0.5f, 1};
}  // namespace

void WeatherController::Fields(engine::FieldList<WeatherController>& f) {
  using C = WeatherController;
  // Each string is the key of its field, spelling included, so it has to match the scene data.
  f("_skyDomeDoubleMat", &C::_skyDomeDoubleMat)("_daySkyTestures", &C::_daySkyTestures)("_nightSkyTestures", &C::_nightSkyTestures)(
      "_midSnowSkyTestures", &C::_midSnowSkyTestures)("_hardSnowSkyTestures", &C::_hardSnowSkyTestures)(
      "_windParticleLight", &C::_windParticleLight)("_windParticleMid", &C::_windParticleMid)("_windParticleHard", &C::_windParticleHard)(
      "_cloudsParticleLight", &C::_cloudsParticleLight)("_cloudsParticleMid", &C::_cloudsParticleMid)(
      "_cloudsParticleHard", &C::_cloudsParticleHard)("_rainParticleLight", &C::_rainParticleLight)(
      "_rainParticleMid", &C::_rainParticleMid)("_rainParticleHard", &C::_rainParticleHard)("_snowParticleLight", &C::_snowParticleLight)(
      "_snowParticleMid", &C::_snowParticleMid)("_snowParticleHard", &C::_snowParticleHard)("_rainCloudsPartcleL", &C::_rainCloudsPartcleL)(
      "_rainCloudsPartcleM", &C::_rainCloudsPartcleM)("_rainCloudsPartcleH", &C::_rainCloudsPartcleH)(
      "_snowCloudsPartcleL", &C::_snowCloudsPartcleL)("_snowCloudsPartcleM", &C::_snowCloudsPartcleM)(
      "_snowCloudsPartcleH", &C::_snowCloudsPartcleH)("_rainDropsGround", &C::_rainDropsGround)(
      "_snowOnGroundPartcl", &C::_snowOnGroundPartcl)("_lightWeatherChance", &C::_lightWeatherChance)(
      "_midWeatherChance", &C::_midWeatherChance)("_windChance", &C::_windChance)("_cloudsChance", &C::_cloudsChance)(
      "_rainChance", &C::_rainChance)("_changeWeatherTime", &C::_changeWeatherTime)(
      "_changeSunnyWeatherChance", &C::_changeSunnyWeatherChance)("_changeWeatherToSunnyChance", &C::_changeWeatherToSunnyChance)(
      "_partclsFadeOutDuration", &C::_partclsFadeOutDuration)("_weatherTransitionTime", &C::_weatherTransitionTime)(
      "_weatherIcons", &C::_weatherIcons)("_currentWeatherIcon", &C::_currentWeatherIcon);
}

const char* WeatherController::Name(WeatherHardness h) {
  switch (h) {
    case WeatherHardness::LIGHT: return "LIGHT";
    case WeatherHardness::MID: return "MID";
    case WeatherHardness::HARD: return "HARD";
  }
  return "?";
}

// Null when the reference is empty or the object has no particle system, so callers test the
// result before use.
engine::ParticleSystem* WeatherController::System(const Obj& o) const {
  engine::GameObject* g = o.Get();
  return g ? g->GetComponent<engine::ParticleSystem>() : nullptr;
}

// Returns a reference to one of its arguments, so pass members, not temporaries that end with the
// call. Anything other than LIGHT or MID counts as hard.
const WeatherController::Obj& WeatherController::Pick(WeatherHardness h, const Obj& light, const Obj& mid, const Obj& hard) const {
  return h == WeatherHardness::LIGHT ? light : h == WeatherHardness::MID ? mid : hard;
}

void WeatherController::OnCreated() {
  _dayNightController = world().FindObjectOfType<DayNightController>(true);
  // The ground material is taken from the renderer on the first child. Its starting colour is
  // saved before any fade changes it, together with a copy at alpha 0 that serves as the end of
  // the fade. Without such a renderer the material name stays empty and later colour changes are
  // skipped.
  if (engine::GameObject* ground = _snowOnGroundPartcl.Get(); ground && ground->Child(0)) {
    if (auto* r = ground->Child(0)->GetComponent<engine::Renderer>(); r && !r->material.empty()) {
      _snowGrounMat = r->material;
      _snowGrounMatColor = r->SharedMaterial().properties.GetColour(kColour);
      _snowGrounMatZeroColor = _snowGrounMatColor;
      _snowGrounMatZeroColor.a = 0;
    }
  }
}

void WeatherController::OnFirstFrame() {
  // The day and night cycle may come later in the scene than the weather.
  if (!_dayNightController) _dayNightController = world().FindObjectOfType<DayNightController>(true);
  SetWeatherInstant(true);
}

// The pointer leads to the library's own material, so changes through it are shared. An empty name
// gives null.
engine::Material* WeatherController::SkyDome() {
  if (_skyDomeDoubleMat.empty()) return nullptr;
  return &world().System<engine::MaterialLibrary>().Get(_skyDomeDoubleMat);
}

void WeatherController::SetIcon(WeatherType type) {
  // The enum value is the index into _weatherIcons, so the list must follow the enum's order. A
  // list that is too short leaves the current icon in place.
  const auto i = std::size_t(type);
  engine::GameObject* ui = _currentWeatherIcon.Get();
  if (!ui || i >= _weatherIcons.size()) return;
  if (auto* image = ui->GetComponent<engine::ScreenImage>()) image->SetSprite(_weatherIcons[i]);
}

WeatherController::WeatherHardness WeatherController::DrawHardness() {
  const int h = world().CosmeticRng().Range(0, 100);
  // The chances add up along one roll from 0 to 99: light 50 and mid 30 give light for 0 to 49,
  // mid for 50 to 79 and hard for 80 to 99. If the two reach 100 together, hard is never drawn.
  if (h < _lightWeatherChance) return WeatherHardness::LIGHT;
  if (h < _lightWeatherChance + _midWeatherChance) return WeatherHardness::MID;
  return WeatherHardness::HARD;
}

// Without random only the transition mode is set. With it the weather becomes snow, and strength
// and time of day are drawn anew, with no fade from what was there.
void WeatherController::SetWeatherInstant(bool random) {
  _currentWeatherTransitionMode = WeatherTransitionStates::WEATHER;
  if (!random) return;
  SetIcon(WeatherType::SNOW);
  _currentWeatherType = WeatherType::SNOW;
  _currentWeatherHardness = DrawHardness();
  // The upper bound is excluded, so this is an even choice between 0 and 1.
  night_ = world().CosmeticRng().Range(0, 2) == 1;

  const std::vector<std::string>* textures = nullptr;
  engine::Colour tint = engine::kWhite;
  switch (_currentWeatherHardness) {
    // Light snow has separate day and night textures and needs no tint.
    case WeatherHardness::LIGHT: textures = night_ ? &_nightSkyTestures : &_daySkyTestures; break;
    case WeatherHardness::MID: textures = &_midSnowSkyTestures; tint = night_ ? kHalfGrey : engine::kWhite; break;
    case WeatherHardness::HARD: textures = &_hardSnowSkyTestures; tint = night_ ? kHalfGrey : engine::kWhite; break;
  }
  if (engine::Material* sky = SkyDome()) {
    sky->properties.SetColour(kColour, tint);
    // An empty list keeps the present texture, and also draws no random number, which shifts the
    // results of later draws.
    if (!textures->empty()) sky->properties.SetTexture("_MainTex", (*textures)[std::size_t(world().CosmeticRng().Range(0, int(textures->size())))]);
    sky->properties.SetFloat("_Blend", 0);
  }
  world().GetLog().Info(std::string("Weather: ") + Name(_currentWeatherHardness) + " snow by " + (night_ ? "night" : "day"));
  // The day and night cycle is moved to match the sky just chosen, so the two agree.
  if (_dayNightController) {
    if (night_) _dayNightController->SetFullNight();
    else _dayNightController->SetFullDay();
  }
  // Prewarm is on because this weather has no build-up: the particles should look as if they had
  // been falling for a while.
  TurnOnSnow(_currentWeatherHardness, true);
  TurnOnSnowClouds(_currentWeatherHardness, true);
  TurnOnSnowGround(_currentWeatherHardness, true);
}

void WeatherController::TurnOn(const Obj& o, bool prewarm) {
  if (engine::GameObject* g = o.Get()) {
    // Set before activation, so a system that starts playing when its object wakes already has the
    // right setting.
    if (auto* p = g->GetComponent<engine::ParticleSystem>()) p->SetPrewarm(prewarm);
    g->SetActive(true);
  }
}

void WeatherController::TurnOnSnow(WeatherHardness h, bool instantPrewarm) {
  const Obj& o = Pick(h, _snowParticleLight, _snowParticleMid, _snowParticleHard);
  TurnOn(o, instantPrewarm);
  // Emission may have been switched off by an earlier fade-out, and activating the object does not
  // by itself turn it back on.
  if (auto* p = System(o)) p->SetEmission(true);
}
void WeatherController::TurnOnSnowClouds(WeatherHardness h, bool instantPrewarm) {
  TurnOn(Pick(h, _snowCloudsPartcleL, _snowCloudsPartcleM, _snowCloudsPartcleH), instantPrewarm);
}
// One ground object serves all strengths, so the hardness is ignored. The particle systems sit on
// its children, which get their prewarm setting before the parent is activated.
void WeatherController::TurnOnSnowGround(WeatherHardness, bool instantPrewarm) {
  if (engine::GameObject* ground = _snowOnGroundPartcl.Get()) {
    for (engine::GameObject* c : ground->Children())
      if (auto* p = c->GetComponent<engine::ParticleSystem>()) p->SetPrewarm(instantPrewarm);
    ground->SetActive(true);
  }
  // Cancels a fade in progress and restores the saved colour. Resetting t matters because
  // StartGroundFade does not: the next fade would otherwise begin where the last one ended.
  _snowGroundFadingOut = false;
  if (!_snowGrounMat.empty()) world().System<engine::MaterialLibrary>().Get(_snowGrounMat).properties.SetColour(kColour, _snowGrounMatColor);
  t = 0;
}
void WeatherController::TurnOnWind(WeatherHardness h, bool p) { TurnOn(Pick(h, _windParticleLight, _windParticleMid, _windParticleHard), p); }
void WeatherController::TurnOnClouds(WeatherHardness h, bool p) {
  TurnOn(Pick(h, _cloudsParticleLight, _cloudsParticleMid, _cloudsParticleHard), p);
}
void WeatherController::TurnOnRain(WeatherHardness h, bool p) { TurnOn(Pick(h, _rainParticleLight, _rainParticleMid, _rainParticleHard), p); }
void WeatherController::TurnOnRainClouds(WeatherHardness h, bool p) {
  TurnOn(Pick(h, _rainCloudsPartcleL, _rainCloudsPartcleM, _rainCloudsPartcleH), p);
}
void WeatherController::TurnOnRainGround(WeatherHardness) {
  if (engine::GameObject* g = _rainDropsGround.Get()) g->SetActive(true);
}

void WeatherController::OnFrame() {
  if (_snowGroundFadingOut) {
    // t can overshoot 1 on its last step, so it is clamped before blending from the saved colour
    // to its transparent copy.
    const float k = std::clamp(t, 0.0f, 1.0f);
    if (!_snowGrounMat.empty())
      world().System<engine::MaterialLibrary>().Get(_snowGrounMat).properties.SetColour(
          kColour, _snowGrounMatColor + (_snowGrounMatZeroColor - _snowGrounMatColor) * k);
    // Advances by the frame's share of the duration: 0.02 s of a 2 s fade adds 0.01, about 100
    // frames in all. A duration of 0 jumps straight to 1 and avoids the division. The colour is
    // written before this step, so the fully transparent value appears one frame after t reaches
    // 1.
    if (t < 1) t += _partclsFadeOutDuration > 0 ? float(world().Clock().deltaTime) / _partclsFadeOutDuration : 1;
  }
  // The input system may be absent, in which case the key is not checked.
  if (auto* input = world().FindSystem<engine::Input>(); input && input->GetKeyDown("DownArrow")) {
    world().GetLog().Info("Change Weather");
    SetWeatherInstant(true);
  }
}

// Sets the flag only; OnFrame does the blending. Calling it again during a fade carries on from
// the current t.
void WeatherController::StartGroundFade() {
  _snowGroundFadingOut = true;
}

// Each run ends by starting the next, so one call keeps the weather changing from then on.
void WeatherController::ChangeWeather(float time) { StartRoutine(ChangeWeatherRoutine(time), "ChangeWeather"); }

engine::Routine WeatherController::ChangeWeatherRoutine(float time) {
  co_await engine::Wait(time);
  // One roll serves both tests, and the current type decides which applies. With a chance of 30 to
  // turn sunny, snow gives way on 0 to 29 and stays on 30 to 99.
  const float r = float(world().CosmeticRng().Range(0, 100));
  if (_currentWeatherType != WeatherType::SUNNY && r < _changeWeatherToSunnyChance) SetWeather(WeatherType::SUNNY);
  else if (_currentWeatherType == WeatherType::SUNNY && r < _changeSunnyWeatherChance) SetWeather(WeatherType::SNOW);
  // Does not wait for SetWeather, whose routine updates the current type only after its fade. A
  // _changeWeatherTime longer than _partclsFadeOutDuration lets the next roll see the finished
  // change.
  ChangeWeather(_changeWeatherTime);
}

void WeatherController::SetWeather(WeatherType type) { StartRoutine(SetWeatherRoutine(type), "SetWeather"); }

engine::Routine WeatherController::SetWeatherRoutine(WeatherType type) {
  // Must come before the type is updated, because it uses the current type to find which emitters
  // to stop. The wait then gives particles already in the air time to die out.
  PrepareParticlesToDisable();
  co_await engine::Wait(_partclsFadeOutDuration);
  // Everything is switched off before the new type is switched on; the other way round it would
  // turn off the new effects too.
  TurnOffAllParticles();
  SetIcon(type);
  _currentWeatherType = type;
  // The emit flag undoes the emission stop made when the same type was last faded out. Rain passes
  // false, as its fade-out does not stop emission.
  auto activate = [](const Obj& o, bool emit) {
    if (engine::GameObject* g = o.Get()) {
      g->SetActive(true);
      if (auto* p = g->GetComponent<engine::ParticleSystem>(); p && emit) p->SetEmission(true);
    }
  };
  switch (type) {
    case WeatherType::WIND: activate(_windParticleLight, true); break;
    case WeatherType::CLOUDS: activate(_cloudsParticleLight, true); break;
    case WeatherType::RAIN: activate(_rainParticleLight, false); activate(_rainDropsGround, false); break;
    case WeatherType::SNOW:
      // The ground must be opaque again before it is shown, since the fade that hid it left the
      // material transparent.
      _snowGroundFadingOut = false;
      if (!_snowGrounMat.empty())
        world().System<engine::MaterialLibrary>().Get(_snowGrounMat).properties.SetColour(kColour, _snowGrounMatColor);
      t = 0;
      activate(_snowParticleLight, false);
      activate(_snowOnGroundPartcl, false);
      if (auto* p = System(_snowParticleLight)) p->SetEmission(true);
      break;
    // SUNNY has no particles of its own: clearing the others is the whole change.
    default: break;
  }
}

void WeatherController::PrepareParticlesToDisable() {
  switch (_currentWeatherType) {
    case WeatherType::WIND:
      if (auto* p = System(_windParticleLight)) p->SetEmission(false);
      break;
    case WeatherType::CLOUDS:
      if (auto* p = System(_cloudsParticleLight)) p->SetEmission(false);
      break;
    case WeatherType::SNOW:
      // Stops new flakes while letting existing ones finish, unlike deactivating the object, which
      // would remove them at once.
      if (auto* p = System(_snowParticleLight)) p->SetEmission(false);
      if (engine::GameObject* ground = _snowOnGroundPartcl.Get())
        for (engine::GameObject* c : ground->Children())
          if (auto* p = c->GetComponent<engine::ParticleSystem>()) p->SetEmission(false);
      StartGroundFade();
      break;
    default: break;
  }
}

// Deactivates whole objects, including particles still alive, so it belongs after the fade wait.
void WeatherController::TurnOffAllParticles() {
  for (const Obj* o : {&_snowOnGroundPartcl, &_snowParticleLight, &_windParticleLight, &_rainParticleLight, &_cloudsParticleLight,
                       &_rainDropsGround})
    if (engine::GameObject* g = o->Get()) g->SetActive(false);
}

void WeatherController::ChangeWeatherNew() {
  const int r = world().CosmeticRng().Range(0, 100);
  if (r < _windChance) SetWindWeatherMode();
  else if (r < _windChance + _cloudsChance + _rainChance) return;
  else SetSnowWeatherMode();
}

// The function is taken by value so that the coroutine owns it across the wait; a reference to the
// caller's temporary lambda would dangle by the time it is called.
engine::Routine WeatherController::AfterFifth(std::function<void()> fn) {
  co_await engine::Wait(_weatherTransitionTime / 5);
  fn();
}

void WeatherController::SetWindWeatherMode() {
  _currentWeatherHouse = WeatherHouses::WIND;
  _currentWeatherHardness = DrawHardness();
  TurnOnWind(_currentWeatherHardness, false);
}

void WeatherController::SetSnowWeatherMode() {
  _currentWeatherHouse = WeatherHouses::SNOW;
  _currentWeatherHardness = DrawHardness();
  TurnOnSnow(_currentWeatherHardness, false);
  // A copy of the strength goes into the lambda, so a new draw during the wait cannot change it.
  const WeatherHardness h = _currentWeatherHardness;
  // Snow starts to settle a fifth of the way into the transition: with a _weatherTransitionTime of
  // 10 the ground appears 2 seconds after the flakes.
  StartRoutine(AfterFifth([this, h] { TurnOnSnowGround(h, false); }), "SnowGround");
}

// The caller names the family and strength to end, so the old weather can be faded after the
// current fields already describe the new one.
void WeatherController::TurnWeatherOff(WeatherHouses family, WeatherHardness h) {
  _currentWeatherTransitionMode = WeatherTransitionStates::OLD_WEATHER_FadeOUT;
  if (family == WeatherHouses::SNOW) {
    if (auto* p = System(Pick(h, _snowParticleLight, _snowParticleMid, _snowParticleHard))) p->SetEmission(false);
    // The ground fade lags behind the flakes by the same fifth as when the snow began.
    StartRoutine(AfterFifth([this] { StartGroundFade(); }), "SnowGroundFade");
  } else if (family == WeatherHouses::WIND) {
    if (auto* p = System(Pick(h, _windParticleLight, _windParticleMid, _windParticleHard))) p->SetEmission(false);
  }
}

void WeatherController::SetSunnyWeather(bool instant) {
  _currentWeatherHouse = WeatherHouses::NONE;
  if (!instant) return;
  if (engine::Material* sky = SkyDome(); sky && !_daySkyTestures.empty())
    sky->properties.SetTexture("Texture 1", _daySkyTestures[std::size_t(world().CosmeticRng().Range(0, int(_daySkyTestures.size())))]);
}

// ---------------------------------------------------------------------------

void NewWeatherController::Fields(engine::FieldList<NewWeatherController>& f) {
  using C = NewWeatherController;
  f("_skyboxRotateSpeed", &C::_skyboxRotateSpeed)("_rainParticle", &C::_rainParticle)("_snowParticle", &C::_snowParticle)(
      "_snowTops", &C::_snowTops)("_terrain", &C::_terrain)("_terrainSnow", &C::_terrainSnow)("_changeMats", &C::_changeMats)(
      "_textures", &C::_textures)("_texturesSnow", &C::_texturesSnow)("_tree1Mats", &C::_tree1Mats)(
      "_tree1LodsMats", &C::_tree1LodsMats)("_tree2Mats", &C::_tree2Mats)("_tree2LodsMats", &C::_tree2LodsMats)(
      "_bushesMats", &C::_bushesMats)("_treesTextures", &C::_treesTextures)("_treesTexturesSnow", &C::_treesTexturesSnow)(
      "_minPeriodTime", &C::_minPeriodTime)("_maxPeriodTime", &C::_maxPeriodTime);
}

engine::ParticleSystem* NewWeatherController::System(const Obj& o) const {
  engine::GameObject* g = o.Get();
  return g ? g->GetComponent<engine::ParticleSystem>() : nullptr;
}

void NewWeatherController::OnFirstFrame() {
  // Without a hero the handle stays empty and Follow leaves the particles where they are.
  if (auto* hero = hero::CharacterController::Ref(world())) characterObject_ = &hero->gameObject();
  StartRandomRainMode();
}

// Any running period is stopped before the new one starts; two loops at once would switch the same
// effects on and off against each other. This does not end rain or snow already falling, which is
// why SwitchWeather calls the matching stop method first.
void NewWeatherController::StartRandomRainMode() {
  _isSnowLocation = false;
  ChangeLocationSnow(false);
  StopRoutine(period_);
  period_ = StartRoutine(Period(false), "RainPeriod");
}

void NewWeatherController::StartRandomSnowMode() {
  _isSnowLocation = true;
  ChangeLocationSnow(true);
  StopRoutine(period_);
  period_ = StartRoutine(Period(true), "SnowPeriod");
}

// Loops until its routine is stopped. It waits before the first start, so a new mode begins dry,
// and wet and dry lengths are drawn separately: with bounds 60 and 120 a dry spell may last 70
// seconds and the rain after it 110.
engine::Routine NewWeatherController::Period(bool snow) {
  while (true) {
    co_await engine::Wait(world().CosmeticRng().Range(_minPeriodTime, _maxPeriodTime));
    if (snow) StartSnowing();
    else StartRaining();
    co_await engine::Wait(world().CosmeticRng().Range(_minPeriodTime, _maxPeriodTime));
    if (snow) StopSnowing();
    else StopRaining();
  }
}

void NewWeatherController::StartRaining() {
  if (auto* audio = core::AudioManager::I(world())) audio->RainStart();
  // Besides recording the state, this flag makes OnFrame keep the emitter over the hero.
  _isRaining = true;
  if (auto* p = System(_rainParticle)) p->Play();
  world().GetLog().Info("Rain starts");
}

void NewWeatherController::StopRaining() {
  if (auto* audio = core::AudioManager::I(world())) audio->RainStop();
  _isRaining = false;
  if (auto* p = System(_rainParticle)) p->Stop();
  world().GetLog().Info("Rain stops");
}

void NewWeatherController::StartSnowing() {
  _isSnowing = true;
  if (auto* p = System(_snowParticle)) p->Play();
}

void NewWeatherController::StopSnowing() {
  _isSnowing = false;
  if (auto* p = System(_snowParticle)) p->Stop();
}

void NewWeatherController::StopRandomRainMode() {
  StopRoutine(period_);
  // The stopped loop may have been waiting in the middle of a wet period and can no longer end it,
  // so the rain and its sound are ended here.
  if (_isRaining) StopRaining();
}

void NewWeatherController::StopRandomSnowMode() {
  StopRoutine(period_);
  if (_isSnowing) StopSnowing();
}

void NewWeatherController::SwitchWeather() {
  world().GetLog().Info("Switch Weather()");
  // The stop methods must run while the old mode's effects can still be on; the start methods then
  // flip _isSnowLocation and swap the scenery.
  if (_isSnowLocation) {
    StopRandomSnowMode();
    StartRandomRainMode();
  } else {
    StopRandomRainMode();
    StartRandomSnowMode();
  }
}

// Works in both directions: the snow tops and snowy terrain are active exactly when the plain
// terrain is not, and the textures are swapped to match.
void NewWeatherController::ChangeLocationSnow(bool snow) {
  for (const Obj& o : _snowTops)
    if (engine::GameObject* g = o.Get()) g->SetActive(snow);
  if (engine::GameObject* g = _terrain.Get()) g->SetActive(!snow);
  if (engine::GameObject* g = _terrainSnow.Get()) g->SetActive(snow);
  auto& mats = world().System<engine::MaterialLibrary>();
  const auto& textures = snow ? _texturesSnow : _textures;
  // Materials and textures pair up by index, and the longer list's surplus is ignored: 4 materials
  // with 3 textures leave the fourth as it was.
  for (std::size_t i = 0; i < _changeMats.size() && i < textures.size(); ++i)
    mats.Get(_changeMats[i]).properties.SetTexture("_MainTex", textures[i]);
  const auto& trees = snow ? _treesTexturesSnow : _treesTextures;
  // The five entries are, in order, first tree, its LOD materials, second tree, its LOD materials,
  // and bushes, so a shorter list cannot be indexed below.
  if (trees.size() < 5) return;  // a scene without trees
  auto set = [&](const std::vector<std::string>& list, std::size_t i, const std::string& tex) {
    // The loop below counts by _tree1Mats, and this check skips an index that another list is too
    // short for.
    if (i < list.size()) mats.Get(list[i]).properties.SetTexture("_MainTex", tex);
  };
  for (std::size_t i = 0; i < _tree1Mats.size(); ++i) {
    set(_tree1Mats, i, trees[0]);
    set(_tree1LodsMats, i, trees[1]);
    set(_tree2Mats, i, trees[2]);
    set(_tree2LodsMats, i, trees[3]);
  }
  for (const std::string& m : _bushesMats) mats.Get(m).properties.SetTexture("_MainTex", trees[4]);
}

void NewWeatherController::Follow(const Obj& particle) {
  engine::GameObject* p = particle.Get();
  engine::GameObject* hero = characterObject_.Get();
  engine::GameObject* rain = _rainParticle.Get();
  if (!p || !hero || !rain) return;
  const engine::Vec3 at = hero->transform.Position();
  // Moves the emitter in x and z only, at the rain object's height. Snow uses that height as well,
  // so the rain reference is needed even in a snowy location.
  p->transform.SetPosition(engine::Vec3(at.x, rain->transform.Position().y, at.z));
}

void NewWeatherController::OnFrame() {
  const auto& sky = world().System<engine::RenderSettings>().skybox;
  // The angle comes from total time, not from adding up frames, so it does not depend on the frame
  // rate: a speed of 2 gives 60 at 30 seconds.
  if (!sky.empty())
    world().System<engine::MaterialLibrary>().Get(sky).properties.SetFloat("_Rotation", float(world().Clock().time) * _skyboxRotateSpeed);
  // When neither is falling the emitters stay at their last place, and they catch up with the hero
  // on the first frame of the next period.
  if (_isRaining) Follow(_rainParticle);
  else if (_isSnowing) Follow(_snowParticle);
}

CASTLE_COMPONENT(WeatherController);
CASTLE_COMPONENT(NewWeatherController);

}  // namespace town
