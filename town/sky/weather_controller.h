#pragma once
// The town's weather. WeatherController picks the weather once as the scene
// starts (snow of a light, middle or hard strength, the sky to match, full
// day or full night for the time of day) and carries timed changes between
// sunny, windy and snowy weather that the scene may start.
// NewWeatherController alternates dry and wet periods for as long as the
// scene lives, the rain (or snow) following the hero, and turns the sky.
//
// Every draw comes from the world's seeded cosmetic stream: a seed gives the
// same sky, and the weather, which changes nothing in play, leaves the draws
// of play as they were.

#include <string>
#include <vector>

#include "engine/presentation/particles.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace town {

class DayNightController;

class WeatherController : public engine::Component {
 public:
  enum class WeatherType { SUNNY = 0, WIND = 1, CLOUDS = 2, RAIN = 3, SNOW = 4, STORM = 5, BLIZZARD = 6 };
  enum class WeatherHouses { NONE = 0, WIND = 1, CLOUDS = 2, RAIN = 3, SNOW = 4 };
  enum class WeatherHardness { LIGHT = 0, MID = 1, HARD = 2 };
  enum class WeatherTransitionStates { OLD_WEATHER_FadeOUT = 0, NEW_WEATHER_FadeIN = 1, WEATHER = 2 };
  using Obj = engine::Handle<engine::GameObject>;

  std::string _skyDomeDoubleMat;  ///< The sky dome's shared material.
  std::vector<std::string> _daySkyTestures, _nightSkyTestures, _midSnowSkyTestures, _hardSnowSkyTestures;
  // Particle objects of each family and strength (light, mid, hard).
  Obj _windParticleLight, _windParticleMid, _windParticleHard;
  Obj _cloudsParticleLight, _cloudsParticleMid, _cloudsParticleHard;
  Obj _rainParticleLight, _rainParticleMid, _rainParticleHard;
  Obj _snowParticleLight, _snowParticleMid, _snowParticleHard;
  Obj _rainCloudsPartcleL, _rainCloudsPartcleM, _rainCloudsPartcleH;
  Obj _snowCloudsPartcleL, _snowCloudsPartcleM, _snowCloudsPartcleH;
  Obj _rainDropsGround;
  Obj _snowOnGroundPartcl;  ///< Lying snow: each child a particle system; the first child's renderer has its material.
  int _lightWeatherChance = 40, _midWeatherChance = 35;  ///< Percent. [Limit: 0..100]
  int _windChance = 25, _cloudsChance = 25, _rainChance = 25;
  float _changeWeatherTime = 120;
  float _changeSunnyWeatherChance = 50, _changeWeatherToSunnyChance = 50;
  float _partclsFadeOutDuration = 3;
  float _weatherTransitionTime = 20;
  std::vector<std::string> _weatherIcons;  ///< One per WeatherType.
  Obj _currentWeatherIcon;                 ///< Its ScreenImage shows the weather's icon.

  static void Fields(engine::FieldList<WeatherController>& f);

  void SetWeatherInstant(bool random);
  void TurnOnSnow(WeatherHardness h, bool instantPrewarm);
  void TurnOnSnowClouds(WeatherHardness h, bool instantPrewarm);
  void TurnOnSnowGround(WeatherHardness h, bool instantPrewarm);
  void TurnOnWind(WeatherHardness h, bool instantPrewarm);
  void TurnOnClouds(WeatherHardness h, bool instantPrewarm);
  void TurnOnRain(WeatherHardness h, bool instantPrewarm);
  void TurnOnRainClouds(WeatherHardness h, bool instantPrewarm);
  void TurnOnRainGround(WeatherHardness h);

  // Timed changes; nothing in the town starts them on its own.
  void ChangeWeather(float time);
  void SetWeather(WeatherType type);
  void ChangeWeatherNew();
  void TurnWeatherOff(WeatherHouses family, WeatherHardness h);
  void SetSunnyWeather(bool instant);

  WeatherType CurrentType() const { return _currentWeatherType; }
  WeatherHouses CurrentHouse() const { return _currentWeatherHouse; }
  WeatherHardness CurrentHardness() const { return _currentWeatherHardness; }
  WeatherTransitionStates TransitionState() const { return _currentWeatherTransitionMode; }
  bool AtNight() const { return night_; }
  float GroundFade() const { return t; }
  static const char* Name(WeatherHardness h);

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  engine::ParticleSystem* System(const Obj& o) const;
  const Obj& Pick(WeatherHardness h, const Obj& light, const Obj& mid, const Obj& hard) const;
  void TurnOn(const Obj& o, bool prewarm);
  WeatherHardness DrawHardness();
  void SetIcon(WeatherType type);
  engine::Material* SkyDome();
  void StartGroundFade();
  void PrepareParticlesToDisable();
  void TurnOffAllParticles();
  void SetWindWeatherMode();
  void SetSnowWeatherMode();
  engine::Routine ChangeWeatherRoutine(float time);
  engine::Routine SetWeatherRoutine(WeatherType type);
  engine::Routine AfterFifth(std::function<void()> fn);

  WeatherType _currentWeatherType = WeatherType::SUNNY;
  WeatherHouses _currentWeatherHouse = WeatherHouses::NONE;
  WeatherHardness _currentWeatherHardness = WeatherHardness::LIGHT;
  WeatherTransitionStates _currentWeatherTransitionMode = WeatherTransitionStates::WEATHER;
  std::string _snowGrounMat;
  engine::Colour _snowGrounMatColor = engine::kWhite, _snowGrounMatZeroColor{1, 1, 1, 0};
  bool _snowGroundFadingOut = false;
  float t = 0;
  bool night_ = false;
  DayNightController* _dayNightController = nullptr;
};

class NewWeatherController : public engine::Component {
 public:
  using Obj = engine::Handle<engine::GameObject>;
  float _skyboxRotateSpeed = 1;  ///< Degrees of sky turn a second of game time.
  Obj _rainParticle, _snowParticle;
  std::vector<Obj> _snowTops;
  Obj _terrain, _terrainSnow;
  std::vector<std::string> _changeMats, _textures, _texturesSnow;
  std::vector<std::string> _tree1Mats, _tree1LodsMats, _tree2Mats, _tree2LodsMats, _bushesMats;
  std::vector<std::string> _treesTextures, _treesTexturesSnow;  ///< Tree 1, its lower detail, tree 2, its lower detail, bushes.
  int _minPeriodTime = 30, _maxPeriodTime = 60;  ///< Seconds; the upper bound is never drawn.

  static void Fields(engine::FieldList<NewWeatherController>& f);

  void StartRandomRainMode();
  void StartRandomSnowMode();
  void StopRandomRainMode();
  void StopRandomSnowMode();
  void SwitchWeather();
  void ChangeLocationSnow(bool snow);
  void StartRaining();
  void StopRaining();
  void StartSnowing();
  void StopSnowing();

  bool IsRaining() const { return _isRaining; }
  bool IsSnowing() const { return _isSnowing; }
  bool IsSnowLocation() const { return _isSnowLocation; }
  bool PeriodRunning() const { return IsRoutineRunning(period_); }

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  engine::ParticleSystem* System(const Obj& o) const;
  engine::Routine Period(bool snow);
  void Follow(const Obj& particle);

  engine::Handle<engine::GameObject> characterObject_;
  bool _isRaining = false, _isSnowing = false, _isSnowLocation = false;
  engine::RoutineHandle period_;
};

}  // namespace town
