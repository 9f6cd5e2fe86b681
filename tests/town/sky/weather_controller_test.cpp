// The weather chosen as the scene starts, from the seeded cosmetic stream:
// the strengths in their chances' shares, half of the starts at night, the
// sky that goes with each, and the time of day handed to the cycle.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/presentation/particles.h"
#include "engine/presentation/render.h"
#include "engine/world.h"
#include "town/sky/day_night_controller.h"
#include "town/sky/weather_controller.h"

namespace {

using town::DayNightController;
using town::WeatherController;
using Hard = WeatherController::WeatherHardness;

// The four lists share no name, so the texture found in the sky tells which list it came from. The
// hard snow's list holds only H1, which leaves that draw a single outcome.
const std::vector<std::string> kDay{"D1", "D2"}, kNight{"N1", "N2", "N3"}, kMid{"M1", "M2"}, kHard{"H1"};

// Each instance builds its own world from its seed and has taken one step by the end of the
// constructor, so a test can read the chosen weather straight away.
struct SkyTown {
  explicit SkyTown(std::uint64_t seed) {
    engine::WorldOptions o;
    o.seed = seed;
    o.captureLog = true;
    world = std::make_unique<engine::World>(o);
    auto& w = *world;
    // Every system starts switched off, so one found active after the first step was switched on
    // by the controller. The caller gets the object back to hang children on it.
    auto particle = [&](const char* name) {
      auto* g = w.CreateObject(name);
      g->AddComponent<engine::ParticleSystem>()->looping = true;
      g->SetActive(false);
      return g;
    };
    for (const char* n : {"SnowL", "SnowM", "SnowH", "CloudsL", "CloudsM", "CloudsH"}) particle(n);
    auto* ground = particle("Ground");
    auto* flakes = w.CreateObject("Flakes", ground);
    flakes->AddComponent<engine::ParticleSystem>();
    flakes->AddComponent<engine::Renderer>()->material = "GroundSnow";
    // The alpha of 1 is where the fade of the lying snow starts from, and this same colour is what
    // the last test expects to find again once the snow is back.
    w.System<engine::MaterialLibrary>().Get("GroundSnow").properties.SetColour("_Color", {0.9f, 0.9f, 1, 1});

    dn = w.CreateObject("DayNight")->AddComponent<DayNightController>();
    dn->_terrainMat = "Terrain";
    auto* obj = w.CreateObject("Weather");
    // The object is off before the component is added and goes on only after the fields are
    // filled. Added to an active object, the controller could start with empty texture lists and
    // no snow objects to switch.
    obj->SetActive(false);
    weather = obj->AddComponent<WeatherController>();
    weather->_skyDomeDoubleMat = "Sky";
    weather->_daySkyTestures = kDay;
    weather->_nightSkyTestures = kNight;
    weather->_midSnowSkyTestures = kMid;
    weather->_hardSnowSkyTestures = kHard;
    weather->_snowParticleLight = Find("SnowL");
    weather->_snowParticleMid = Find("SnowM");
    weather->_snowParticleHard = Find("SnowH");
    weather->_snowCloudsPartcleL = Find("CloudsL");
    weather->_snowCloudsPartcleM = Find("CloudsM");
    weather->_snowCloudsPartcleH = Find("CloudsH");
    weather->_snowOnGroundPartcl = ground;
    // Only two chances are set. Hard snow takes what they leave of a hundred: 100 - 50 - 30 = 20.
    weather->_lightWeatherChance = 50;
    weather->_midWeatherChance = 30;
    obj->SetActive(true);
    w.Step();  // the weather is set as it starts
  }
  const engine::ShaderProperties& Sky() { return world->System<engine::MaterialLibrary>().Get("Sky").properties; }
  // Goes through the world's own object list, so it also finds objects that are switched off,
  // which the checks on snow that must not fall rely on. The first match wins and an unknown name
  // gives null, which the callers do not test for.
  engine::GameObject* Find(const char* n) {
    for (engine::GameObject* g : world->Objects())
      if (g->Name() == n) return g;
    return nullptr;
  }

  // The two pointers below refer to components inside this world, so they are good only as long as
  // this SkyTown lives.
  std::unique_ptr<engine::World> world;
  DayNightController* dn = nullptr;
  WeatherController* weather = nullptr;
};

TEST(StartWeather, StrengthsComeInTheirChancesSharesAndHalfTheStartsAreAtNight) {
  constexpr int kStarts = 1000;
  int counts[3] = {}, nights = 0;
  for (int seed = 1; seed <= kStarts; ++seed) {
    SkyTown t(std::uint64_t(seed) * 7919);
    ASSERT_EQ(t.weather->CurrentType(), WeatherController::WeatherType::SNOW);
    // The strength's enum value is the index, so the shares expected below rest on LIGHT being 0,
    // MID 1 and HARD 2.
    ++counts[int(t.weather->CurrentHardness())];
    nights += t.weather->AtNight();
  }
  // 50 / 30 / 20 percent; four standard deviations of slack.
  EXPECT_NEAR(counts[0], 500, 64);
  // The deviation of a count is sqrt(1000 * p * (1 - p)). For 0.3 that is sqrt(210) = 14.5, four
  // times which is 58; for 0.5 it is 15.8, giving 64, and for 0.2 it is 12.6, giving 51, each
  // rounded up.
  EXPECT_NEAR(counts[1], 300, 58);
  EXPECT_NEAR(counts[2], 200, 51);
  EXPECT_NEAR(nights, 500, 64);
}

TEST(StartWeather, TheSameSeedGivesTheSameSky) {
  SkyTown a(42), b(42);
  EXPECT_EQ(a.weather->CurrentHardness(), b.weather->CurrentHardness());
  EXPECT_EQ(a.weather->AtNight(), b.weather->AtNight());
  // Compares the whole set of shader properties, so the texture drawn from the list has to match
  // too, not just the strength and the time of day.
  EXPECT_EQ(a.Sky(), b.Sky());
}

TEST(StartWeather, EachStrengthAndTimeOfDayHasItsSkyItsSnowAndItsTimeOfDay) {
  struct Case { Hard hard; bool night; const std::vector<std::string>* textures; float tint; const char* snow; const char* clouds; };
  // Light snow has a list of its own for the night and keeps the full tint. Mid and hard snow use
  // one list for both times, so their night shows only in the tint, halved to 0.5.
  const Case cases[] = {
      {Hard::LIGHT, false, &kDay, 1, "SnowL", "CloudsL"},   {Hard::LIGHT, true, &kNight, 1, "SnowL", "CloudsL"},
      {Hard::MID, false, &kMid, 1, "SnowM", "CloudsM"},     {Hard::MID, true, &kMid, 0.5f, "SnowM", "CloudsM"},
      {Hard::HARD, false, &kHard, 1, "SnowH", "CloudsH"},   {Hard::HARD, true, &kHard, 0.5f, "SnowH", "CloudsH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(WeatherController::Name(c.hard)) + (c.night ? " night" : " day"));
    std::unique_ptr<SkyTown> t;
    // The weather is drawn, not set, so the case looks for a seed that gives it. The rarest pair,
    // hard snow with either time of day, comes up about once in ten starts (0.2 * 0.5), far more
    // often than 499 tries need.
    for (std::uint64_t seed = 1; seed < 500; ++seed) {
      t = std::make_unique<SkyTown>(seed);
      if (t->weather->CurrentHardness() == c.hard && t->weather->AtNight() == c.night) break;
      // Dropping the mismatch leaves t null when the loop runs out. Otherwise the last town tried
      // would pass the assertion below with the wrong weather.
      t.reset();
    }
    ASSERT_TRUE(t) << "no seed below 500 gives this weather";
    const auto& sky = t->Sky();
    const std::string tex = sky.GetTexture("_MainTex");
    EXPECT_NE(std::find(c.textures->begin(), c.textures->end(), tex), c.textures->end()) << tex;
    EXPECT_EQ(sky.GetColour("_Color"), engine::Colour(c.tint, c.tint, c.tint, 1));
    EXPECT_TRUE(sky.HasFloat("_Blend"));
    // The default of -1 differs from the expected 0, so a missing value could not pass for a blend
    // of 0.
    EXPECT_EQ(sky.GetFloat("_Blend", -1), 0);
    // The time of day goes to the cycle at once.
    EXPECT_EQ(t->dn->CurrentDayMode(), c.night ? DayNightController::DayMode::NIGHT : DayNightController::DayMode::DAY);
    EXPECT_EQ(t->dn->CurrentBrightness(), c.night ? 0 : 1);
    // Exactly one chain: handing over the time of day must not leave a second one running beside
    // the first.
    EXPECT_EQ(t->dn->RunningChains(), 1);
    // Only that strength's snow falls, prewarmed and emitting.
    for (const char* n : {"SnowL", "SnowM", "SnowH", "CloudsL", "CloudsM", "CloudsH"}) {
      engine::GameObject* g = t->Find(n);
      // Compared as strings, since == on two const char* would compare addresses and not the
      // names.
      const bool mine = std::string(n) == c.snow || std::string(n) == c.clouds;
      EXPECT_EQ(g->ActiveSelf(), mine) << n;
      if (mine) {
        EXPECT_TRUE(g->GetComponent<engine::ParticleSystem>()->StartedPrewarmed()) << n;
      }
    }
    EXPECT_TRUE(t->Find(c.snow)->GetComponent<engine::ParticleSystem>()->IsEmitting());
    EXPECT_TRUE(t->Find("Ground")->ActiveSelf());
    EXPECT_TRUE(t->world->GetLog().Contains(std::string("Weather: ") + WeatherController::Name(c.hard) + " snow by " +
                                            (c.night ? "night" : "day")));
  }
}

TEST(TimedWeather, LeavingSnowFadesTheLyingSnowAndSwitchesTheLightEffectsOfTheNewWeather) {
  // The checks name SnowL, so this test depends on seed 5 drawing light snow. If the draws change
  // order, another seed may be needed.
  SkyTown t(5);
  t.weather->_partclsFadeOutDuration = 2;
  t.weather->SetWeather(WeatherController::WeatherType::SUNNY);
  // The snowfall stops emitting at once; the ground fades out over the fade's length.
  EXPECT_FALSE(t.Find("SnowL")->GetComponent<engine::ParticleSystem>()->EmissionEnabled());
  t.world->RunSeconds(1);
  // One second into a fade of two, the alpha should be about 1 - 1/2 = 0.5; the bounds leave 0.1
  // on either side.
  const float alpha = t.world->System<engine::MaterialLibrary>().Get("GroundSnow").properties.GetColour("_Color").a;
  EXPECT_GT(alpha, 0.4f);
  EXPECT_LT(alpha, 0.6f);
  // Brings the total to 2.1 s, just past the fade. The snow objects may be switched off only then,
  // or the lying snow would vanish half faded.
  t.world->RunSeconds(1.1);
  EXPECT_EQ(t.weather->CurrentType(), WeatherController::WeatherType::SUNNY);
  EXPECT_FALSE(t.Find("Ground")->ActiveSelf());
  EXPECT_FALSE(t.Find("SnowL")->ActiveSelf());
  // Back to snow: the ground snow is whole again.
  t.weather->SetWeather(WeatherController::WeatherType::SNOW);
  t.world->RunSeconds(2.1);
  EXPECT_TRUE(t.Find("SnowL")->ActiveSelf());
  EXPECT_TRUE(t.Find("Ground")->ActiveSelf());
  // The fade lowers the alpha in the library's material itself, so it has to be put back to 1;
  // switching the object on again would not be enough to make the snow visible.
  EXPECT_EQ(t.world->System<engine::MaterialLibrary>().Get("GroundSnow").properties.GetColour("_Color"),
            engine::Colour(0.9f, 0.9f, 1, 1));
}

}  // namespace
