// The sky of the default town as a player's game starts it: the weather of
// the start handed to the time of day, the rain that keeps above a walking
// hero and the rain mode that stops at once.

#include <gtest/gtest.h>

#include "core/sound/audio_manager.h"
#include "engine/presentation/audio.h"
#include "engine/presentation/canvas.h"
#include "engine/presentation/particles.h"
#include "hero_town.h"
#include "town/sky/day_night_controller.h"
#include "town/sky/minimap.h"
#include "town/sky/weather_controller.h"

namespace {

using town::DayNightController;
using town::NewWeatherController;
using town::WeatherController;

// Starts the whole default town and looks up the three controllers of the sky in it.
// WeatherController is tested through the time of day and the icons it sets at the start,
// NewWeatherController through its random periods of rain or snow. Their effects are read from the
// particles and the sound as well as from the controllers' own flags, so a flag that changes alone
// does not pass.
class SkyTown : public herotest::HeroTown {
 protected:
  void SetUp() override {
    HeroTown::SetUp();
    weather = world.FindObjectOfType<WeatherController>();
    rain = world.FindObjectOfType<NewWeatherController>();
    dn = world.FindObjectOfType<DayNightController>();
    ASSERT_TRUE(weather && rain && dn);
  }
  engine::ParticleSystem* RainParticles() { return world.Find("Sky/Rain")->GetComponent<engine::ParticleSystem>(); }
  // False also when there is no audio manager or no rain source, so the test that expects the
  // sound is the one that proves both exist.
  bool RainSound() {
    auto* audio = core::AudioManager::I(world);
    return audio && audio->_rain.Get() && audio->_rain.Get()->IsPlaying();
  }

  WeatherController* weather = nullptr;
  NewWeatherController* rain = nullptr;
  DayNightController* dn = nullptr;
};

TEST_F(SkyTown, TheStartsWeatherSetsTheTimeOfDayAndItsIcon) {
  // The start may fall in the day or in the night. The weather controller is asked which, and the
  // mode and icon must agree with it.
  const bool night = weather->AtNight();
  EXPECT_EQ(dn->CurrentDayMode(), night ? DayNightController::DayMode::NIGHT : DayNightController::DayMode::DAY);
  EXPECT_EQ(world.Find("Screens/DayTimeIcon")->GetComponent<engine::ScreenImage>()->sprite, night ? "DayTimeNight" : "DayTimeDay");
  EXPECT_EQ(world.Find("Screens/WeatherIcon")->GetComponent<engine::ScreenImage>()->sprite, "WeatherSnow");
  EXPECT_TRUE(world.GetLog().Contains("Weather: "));
  // Exactly one chain: the start's weather has set the phases going, and only once.
  EXPECT_EQ(dn->RunningChains(), 1);
  // The town begins dry and in its plain look.
  EXPECT_FALSE(rain->IsRaining());
  EXPECT_FALSE(rain->IsSnowLocation());
  EXPECT_TRUE(rain->PeriodRunning());
}

TEST_F(SkyTown, TheRainComesWithinAMinuteAndKeepsAboveTheWalkingHero) {
  ASSERT_TRUE(world.RunUntil([&] { return rain->IsRaining(); }, 60));
  EXPECT_TRUE(RainParticles()->IsPlaying());
  EXPECT_TRUE(RainSound());
  // Taken once before the walk, as the rain follows the hero in x and z but keeps its own height.
  const float height = RainParticles()->transform().Position().y;
  Joystick({0, 1});
  for (int i = 0; i < 5; ++i) {
    world.RunSeconds(0.5);
    const engine::Vec3 at = Position(), drop = RainParticles()->transform().Position();
    EXPECT_NEAR(drop.x, at.x, 0.2f);
    EXPECT_NEAR(drop.z, at.z, 0.2f);
    EXPECT_FLOAT_EQ(drop.y, height);
  }
  // Guards the loop above, which would also pass with a hero who stands still.
  EXPECT_GT(FlatTravel(0.5), 0.5f) << "the hero did not walk";
}

TEST_F(SkyTown, StoppingTheRainModeWhileItRainsStopsTheSoundAndTheParticlesAtOnce) {
  ASSERT_TRUE(world.RunUntil([&] { return rain->IsRaining(); }, 60));
  // No step follows this call, so the checks below hold only if the stop takes effect within the
  // call itself.
  rain->StopRandomRainMode();
  EXPECT_FALSE(rain->IsRaining());
  EXPECT_FALSE(RainParticles()->IsEmitting());
  EXPECT_FALSE(RainSound());
  EXPECT_FALSE(rain->PeriodRunning());
  // Over twice the minute within which rain is expected, so a period that was still running would
  // show itself.
  world.RunSeconds(130);
  EXPECT_FALSE(rain->IsRaining());
}

TEST_F(SkyTown, StoppingTheRainModeWhileDryOnlyCancelsTheNextRain) {
  // The town starts dry, and this case is about a stop before the first rain, so rain already
  // falling would make it pointless.
  ASSERT_FALSE(rain->IsRaining());
  rain->StopRandomRainMode();
  EXPECT_FALSE(RainSound());
  world.RunSeconds(130);
  EXPECT_FALSE(rain->IsRaining());
  EXPECT_FALSE(RainParticles()->IsPlaying());
}

TEST_F(SkyTown, SwitchingTheWeatherBringsTheSnowLookAndSnowInsteadOfRain) {
  rain->SwitchWeather();
  EXPECT_TRUE(world.GetLog().Contains("Switch Weather()"));
  EXPECT_TRUE(rain->IsSnowLocation());
  // The same random period that brings rain now brings snow, within the same minute.
  ASSERT_TRUE(world.RunUntil([&] { return rain->IsSnowing(); }, 60));
  EXPECT_FALSE(rain->IsRaining());
  EXPECT_FALSE(RainSound());
  // The second switch goes back to the plain look and ends the falling snow in the same call, with
  // no step between.
  rain->SwitchWeather();
  EXPECT_FALSE(rain->IsSnowing());
  EXPECT_FALSE(rain->IsSnowLocation());
}

}  // namespace

namespace {

// Checks the radar in the real town, with the markers its scene holds, where the hero is the
// centre and has a marker too.
class TownMinimap : public herotest::HeroTown {};

TEST_F(TownMinimap, TheHerosIconSitsAtTheRadarsCentreAndTheBuildingsAroundIt) {
  // Markers register on a retry, so the clock has to pass one full retry interval first.
  world.RunSeconds(town::MapMarker::kRetrySeconds + 0.5);
  auto* radar = town::MapCanvasController::Instance(world);
  ASSERT_NE(radar, nullptr);
  EXPECT_EQ(radar->Centre(), &hero->gameObject());
  auto* heroMarker = hero->gameObject().GetComponent<town::MapMarker>();
  ASSERT_TRUE(heroMarker && heroMarker->Registered());
  EXPECT_TRUE(heroMarker->isVisible());
  // Compared exactly: the hero's offset from itself is zero, so no rounding enters.
  EXPECT_EQ(heroMarker->MarkerImage()->transform().LocalPosition(), engine::Vec3(0));
  EXPECT_EQ(heroMarker->MarkerImage()->sprite, "MinimapHero");
  // The dump of the screens holds every icon.
  const engine::Json icons = town::MinimapDump(world);
  EXPECT_EQ(icons.size(), 4u);
  // Walking moves the buildings' icons, not the hero's.
  auto* smith = world.Find("TownBuildings/Blacksmith")->GetComponent<town::MapMarker>();
  ASSERT_TRUE(smith->Registered());
  // Kept as a copy, to be compared with the place after a second of walking.
  const engine::Vec3 before = smith->MarkerImage()->transform().LocalPosition();
  Joystick({0, 1});
  world.RunSeconds(1);
  EXPECT_EQ(heroMarker->MarkerImage()->transform().LocalPosition(), engine::Vec3(0));
  EXPECT_NE(smith->MarkerImage()->transform().LocalPosition(), before);
}

}  // namespace
