// What the window draws of the town's sky, read as a player's game starts
// the town: the minimap's icons about the hero, and the rain that falls
// about him while it rains and stops with the rain mode at once.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/presentation/particles.h"
#include "hero_town.h"
#include "town/sky/weather_controller.h"
#include "window/sky_look.h"

namespace {

using window::sky::Fall;

class SkyLook : public herotest::HeroTown {
 protected:
  void SetUp() override {
    HeroTown::SetUp();
    rain = world.FindObjectOfType<town::NewWeatherController>();
    ASSERT_NE(rain, nullptr);
  }
  town::NewWeatherController* rain = nullptr;
};

TEST_F(SkyLook, TheMinimapCentresOnTheHeroAndKeepsItsIconsWithinTheMap) {
  EXPECT_TRUE(window::sky::MinimapIcons(world).empty()) << "icons before the markers registered";
  world.RunSeconds(4);
  const auto icons = window::sky::MinimapIcons(world);
  int heroes = 0;
  for (const auto& icon : icons) {
    EXPECT_LE(std::hypot(icon.x, icon.y), 1.0f + 1e-4f) << icon.sprite;
    EXPECT_GT(icon.opacity, 0.0f);
    EXPECT_GT(icon.size, 0.0f);
    if (icon.sprite == "MinimapHero") {
      ++heroes;
      EXPECT_NEAR(icon.x, 0, 1e-4f);
      EXPECT_NEAR(icon.y, 0, 1e-4f);
    }
  }
  EXPECT_EQ(heroes, 1);
  EXPECT_GT(icons.size(), 1u) << "no building on the map";
}

TEST_F(SkyLook, RainFallsAboutTheHeroWhileItRainsAndStopsWithTheRainMode) {
  ASSERT_TRUE(world.RunUntil([&] { return rain->IsRaining(); }, 60));
  world.RunSeconds(0.5);  // the rain takes up the hero's place at its next frame
  const auto p = window::sky::FallingNow(world);
  ASSERT_EQ(p.fall, Fall::Rain);
  const engine::Vec3 at = Position();
  EXPECT_NEAR(p.centre.x, at.x, 0.2f);
  EXPECT_NEAR(p.centre.z, at.z, 0.2f);
  EXPECT_FLOAT_EQ(p.ground, at.y);

  // The drops stay in their column and fall from one frame to the next.
  const auto now = window::sky::FallingParticles(p, 10.0, 50), later = window::sky::FallingParticles(p, 10.05, 50);
  ASSERT_EQ(now.size(), 50u);
  int fell = 0;
  for (std::size_t i = 0; i < now.size(); ++i) {
    EXPECT_LE(std::abs(now[i].x - at.x), 12.5f);
    EXPECT_LE(std::abs(now[i].z - at.z), 12.5f);
    EXPECT_GE(now[i].y, at.y - 1e-3f);
    EXPECT_LE(now[i].y, at.y + 12 + 1e-3f);
    fell += later[i].y < now[i].y;
  }
  EXPECT_GE(fell, 45) << "drops that wrap to the top are few";
  EXPECT_EQ(window::sky::FallingParticles(p, 10.0, 50), now) << "the same time, the same drops";

  rain->StopRandomRainMode();
  EXPECT_EQ(window::sky::FallingNow(world).fall == Fall::Rain, false);
  EXPECT_TRUE(window::sky::FallingParticles({}, 10.0, 50).empty());
}

}  // namespace
