// The time of day on the fixed clock: the four phases and their icons, the
// brightening sunrise, the stepped sunset, full day and full night from any
// phase, and the tint of the materials and the fog.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/presentation/canvas.h"
#include "engine/presentation/render.h"
#include "engine/world.h"
#include "town/sky/day_night_controller.h"

namespace {

using town::DayNightController;
using Mode = DayNightController::DayMode;

// The red channel has to stay below 1, because GroundBrightness divides by one minus it, here 0.8.
const engine::Colour kTerrainNight{0.2f, 0.2f, 0.4f, 1};
const engine::Colour kWallsNight{0.3f, 0.1f, 0.5f, 1};
const engine::Colour kFogDay{0.8f, 0.9f, 1.0f, 1};
const engine::Colour kFogNight{0.0f, 0.1f, 0.2f, 1};

class DayNight : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::WorldOptions o;
    // The log is captured because the full-night test looks for the phase message in it.
    o.captureLog = true;
    world = std::make_unique<engine::World>(o);
    icon = world->CreateObject("DayTimeIcon")->AddComponent<engine::ScreenImage>();
    auto* obj = world->CreateObject("DayNight");
    // Set before creation, as scene data would.
    obj->SetActive(false);
    dn = obj->AddComponent<DayNightController>();
    // The four lengths are in seconds. At 60 frames a second they give phases of 120, 180, 120 and
    // 240 frames, which the tests allow to be one frame off.
    dn->_sunriseLength = 2;
    dn->_dayLength = 3;
    dn->_sunsetLength = 2;
    dn->_nightLength = 4;
    // The tests expect the entry of the current phase as the icon's sprite, so the order here
    // matters: sunrise, day, sunset, night.
    dn->_dayTimeIcons = {"Sunrise", "Day", "Sunset", "Night"};
    dn->_dayTimeIconUI = &icon->gameObject();
    dn->_terrainNightColor = kTerrainNight;
    dn->_wallsNightColor = kWallsNight;
    dn->_fogDayColor = kFogDay;
    dn->_fogNightColor = kFogNight;
    dn->_terrainMat = "Ground";
    dn->_wallsMat1 = "Walls";
    dn->_doorMat = "Door";
    obj->SetActive(true);
  }

  engine::Colour Mat(const std::string& name) {
    return world->System<engine::MaterialLibrary>().Get(name).properties.GetColour("_Color");
  }
  engine::Colour Fog() { return world->System<engine::RenderSettings>().fogColour; }
  /// The ground's red channel runs linearly from night (0.2) to day (1).
  float GroundBrightness() { return (Mat("Ground").r - kTerrainNight.r) / (1 - kTerrainNight.r); }
  void Frame() { world->Step(); }
  /// Frames until the time of day changes; -1 if it does not within limit.
  int FramesUntilChange(int limit = 100000) {
    const Mode m = dn->CurrentDayMode();
    // The mode is read after each step, so the count includes the frame that made the change.
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (dn->CurrentDayMode() != m) return i;
    }
    return -1;
  }

  std::unique_ptr<engine::World> world;
  // Both raw pointers refer to components on objects of the world above and own nothing, so they
  // are good only while that world lives.
  engine::ScreenImage* icon = nullptr;
  DayNightController* dn = nullptr;
};

static void ExpectColour(const engine::Colour& a, const engine::Colour& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.r, b.r, tol);
  EXPECT_NEAR(a.g, b.g, tol);
  EXPECT_NEAR(a.b, b.b, tol);
  EXPECT_NEAR(a.a, b.a, tol);
}

TEST_F(DayNight, CreatedItIsDayWithNothingTintedAndNoChain) {
  world->RunFrames(10);
  EXPECT_EQ(dn->CurrentDayMode(), Mode::DAY);
  EXPECT_FLOAT_EQ(dn->CurrentTime(), 2);
  EXPECT_FALSE(dn->ChainRunning());
  // Brightness holds its values to 0 to 1, so -1 can only mean that none has been applied yet.
  EXPECT_EQ(dn->CurrentBrightness(), -1);
  // Find is used here rather than the Mat helper because the point is that the material has no
  // entry at all.
  EXPECT_EQ(world->System<engine::MaterialLibrary>().Find("Ground"), nullptr);
  EXPECT_EQ(icon->sprite, "");
}

TEST_F(DayNight, FullNightShowsNightAtOnceThenTheSunriseBrightensEveryFrameToFullDay) {
  // No frame runs between this call and the checks below, so icon, materials and fog must all
  // change within the call itself.
  dn->SetFullNight();
  EXPECT_EQ(icon->sprite, "Night");
  ExpectColour(Mat("Ground"), kTerrainNight);
  ExpectColour(Mat("Walls"), kWallsNight);
  ExpectColour(Fog(), kFogNight);
  EXPECT_TRUE(world->GetLog().Contains("Time of day: NIGHT"));

  const int nightFrames = FramesUntilChange();
  EXPECT_NEAR(nightFrames, 4 * 60, 1);
  EXPECT_EQ(dn->CurrentDayMode(), Mode::SUN_RISING);
  EXPECT_EQ(icon->sprite, "Sunrise");

  float last = GroundBrightness();
  EXPECT_NEAR(last, 0, 1e-5f);
  // The most that brightness may rise in one frame: 1/60 s over a 2 s sunrise is about 0.0083.
  const float step = float(world->Clock().frameTime) / dn->_sunriseLength;
  int frames = 0;
  // The cap of 1000 frames ends the loop if the phase never changes; the frame count checked
  // afterwards then fails.
  while (dn->CurrentDayMode() == Mode::SUN_RISING && frames < 1000) {
    Frame();
    ++frames;
    const float now = GroundBrightness();
    EXPECT_GT(now, last - 1e-6f) << "frame " << frames;
    // No jump of more than one frame's step, the last one included.
    EXPECT_LE(now - last, step + 1e-4f) << "frame " << frames;
    // A strict rise is asked only of the first 109 of about 120 frames. Near the end the value may
    // stand still, but it still must not fall.
    if (dn->CurrentDayMode() == Mode::SUN_RISING && frames < 110) {
      EXPECT_GT(now, last) << "frame " << frames;
    }
    last = now;
  }
  EXPECT_NEAR(frames, 2 * 60, 1);
  EXPECT_EQ(dn->CurrentDayMode(), Mode::DAY);
  EXPECT_EQ(icon->sprite, "Day");
  ExpectColour(Mat("Ground"), engine::kWhite);
  ExpectColour(Fog(), kFogDay);
}

TEST_F(DayNight, TheSunsetDarkensInStepsEvery31FramesAndReachesNightAsNightStarts) {
  dn->SetFullDay();
  EXPECT_NEAR(FramesUntilChange(), 3 * 60, 1);
  ASSERT_EQ(dn->CurrentDayMode(), Mode::SUN_SETTING);
  EXPECT_EQ(icon->sprite, "Sunset");
  float last = GroundBrightness();
  EXPECT_FLOAT_EQ(last, 1);
  std::vector<int> changes;
  float biggest = 0;
  int frame = 0;
  while (dn->CurrentDayMode() == Mode::SUN_SETTING && frame < 1000) {
    Frame();
    ++frame;
    const float now = GroundBrightness();
    EXPECT_LE(now, last + 1e-6f);
    // Only a drop larger than the rounding tolerance counts as a step, so the frames between steps
    // add nothing to the list.
    if (now < last - 1e-6f) {
      changes.push_back(frame);
      biggest = std::max(biggest, last - now);
    }
    last = now;
  }
  EXPECT_EQ(dn->CurrentDayMode(), Mode::NIGHT);
  EXPECT_EQ(icon->sprite, "Night");
  ExpectColour(Mat("Ground"), kTerrainNight);
  ExpectColour(Fog(), kFogNight);
  // Three changes are the fewest that let the loop below compare a gap, since it leaves out the
  // closing step. In a 120-frame sunset three full steps take 93 frames.
  ASSERT_GE(changes.size(), 3u);
  // Every step but the closing one comes 31 frames after the one before.
  for (std::size_t i = 1; i + 1 < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 31);
  // One step covers 31 frames' share of the sunset: 31/60 s over 2 s is about 0.26 of the whole
  // range.
  const float oneStep = 31 * float(world->Clock().frameTime) / dn->_sunsetLength;
  EXPECT_LE(biggest, oneStep + 1e-4f);
}

TEST_F(DayNight, AfterFullDayTheSunsetDarkensOverItsOwnLengthWhateverTheSunrisesLength) {
  struct Case {
    float sunrise, sunset;
  };
  // The unequal lengths tell the two apart. With 6 and 2, a sunset paced by the sunrise would be
  // only a third dark after its 2 s and would have to jump the rest. The largest steps allowed are
  // about 0.086 for the 6 s sunset and 0.26 for the 2 s one.
  for (const Case c : {Case{2, 6}, Case{6, 2}}) {
    SCOPED_TRACE(testing::Message() << "sunrise " << c.sunrise << " s, sunset " << c.sunset << " s");
    dn->_sunriseLength = c.sunrise;
    dn->_sunsetLength = c.sunset;
    // The second case starts in the night the first one ended in, so this call also brings back
    // full day after the lengths have changed.
    dn->SetFullDay();
    FramesUntilChange();
    ASSERT_EQ(dn->CurrentDayMode(), Mode::SUN_SETTING);
    float last = GroundBrightness();
    EXPECT_FLOAT_EQ(last, 1);
    float biggest = 0;
    int frames = 0;
    while (dn->CurrentDayMode() == Mode::SUN_SETTING && frames < 2000) {
      Frame();
      ++frames;
      biggest = std::max(biggest, last - GroundBrightness());
      last = GroundBrightness();
    }
    EXPECT_NEAR(frames, c.sunset * 60, 1);
    EXPECT_NEAR(last, 0, 1e-5f);
    // No step bigger than 31 frames' share of the sunset: no jump to night at its end.
    EXPECT_LE(biggest, 31 * float(world->Clock().frameTime) / c.sunset + 1e-4f);
  }
}

TEST_F(DayNight, SettingFullDayInAnyPhaseLeavesExactlyOneChainStartingWithADay) {
  dn->SetFullNight();
  for (Mode phase : {Mode::NIGHT, Mode::SUN_RISING, Mode::DAY, Mode::SUN_SETTING}) {
    SCOPED_TRACE(DayNightController::Name(phase));
    // Each pass starts again from night, so the wanted phase is reached by the normal cycle and
    // not from what the last pass left.
    dn->SetFullNight();
    ASSERT_TRUE(world->RunUntil([&] { return dn->CurrentDayMode() == phase; }, 20));
    // Ten frames move the call away from the phase's first frame, into the middle of a running
    // chain.
    world->RunFrames(10);
    dn->SetFullDay();
    // These two frames already belong to the new day, which is why 2 is taken off the 180 expected
    // below.
    world->RunFrames(2);
    EXPECT_EQ(dn->RunningChains(), 1);
    EXPECT_EQ(dn->CurrentDayMode(), Mode::DAY);
    EXPECT_FLOAT_EQ(GroundBrightness(), 1);
    // A single chain keeps the day for its full length, then sets the sun.
    EXPECT_NEAR(FramesUntilChange(), 3 * 60 - 2, 1);
    EXPECT_EQ(dn->CurrentDayMode(), Mode::SUN_SETTING);
    EXPECT_EQ(dn->RunningChains(), 1);
  }
}

TEST_F(DayNight, BrightnessTintsEveryGroupAndHoldsToNightAndDay) {
  // Values outside 0 to 1 must be held to the nearer end. For 0.25 the ground's red is 0.2 + 0.8 *
  // 0.25 = 0.4 and the fog's is 0.8 * 0.25 = 0.2.
  struct Case { float set, applied; } cases[] = {{0, 0}, {0.25f, 0.25f}, {1, 1}, {-0.5f, 0}, {1.5f, 1}, {-100, 0}, {7, 1}};
  // The fixture sets no night colour for the door, so the expected value is read from the
  // controller's own default.
  const engine::Colour kDoorNight = dn->_uxElementsNightColor;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    dn->Brightness(c.set);
    EXPECT_FLOAT_EQ(dn->CurrentBrightness(), c.applied);
    // The mix uses the held value, not the one passed in. Materials run to white by day, while the
    // fog runs to its own day colour.
    auto mix = [&](const engine::Colour& night, const engine::Colour& day) { return night + (day - night) * c.applied; };
    ExpectColour(Mat("Ground"), mix(kTerrainNight, engine::kWhite));
    ExpectColour(Mat("Walls"), mix(kWallsNight, engine::kWhite));
    ExpectColour(Mat("Door"), mix(kDoorNight, engine::kWhite));
    ExpectColour(Fog(), mix(kFogNight, kFogDay));
  }
  // Unset material fields tint nothing.
  EXPECT_EQ(world->System<engine::MaterialLibrary>().Find(""), nullptr);
}

TEST(SlowlyRotate, TurnsAThirdOfADegreeASecondAboutItsOwnZ) {
  engine::World world;
  auto* obj = world.CreateObject("Mill");
  obj->AddComponent<town::SlowlyRotate>();
  // A third of a degree a second over 90 s makes 30 degrees, far from a full turn, so the angle
  // cannot wrap.
  world.RunSeconds(90);
  const engine::Vec3 e = obj->GetComponent<town::SlowlyRotate>()->transform().LocalEulerAngles();
  EXPECT_NEAR(e.z, 30, 0.1);
  EXPECT_NEAR(e.x, 0, 1e-3);
  EXPECT_NEAR(e.y, 0, 1e-3);
}

}  // namespace
