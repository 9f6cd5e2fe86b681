/*
 * Checks when audio sources count as playing and how they are found and started in groups. A
 * source's state follows from its length and the unscaled clock, so tests note that clock and run
 * to points after it. One source is made in code for the timing tests, and a loaded "Voice" tree
 * serves the lookups by child index, whose results feed PlayAll and PlayRandom.
 */
#include <gtest/gtest.h>

#include "engine/presentation/audio.h"
#include "presentation_test_support.h"

namespace {

using present_test::RunUntil;
using present_test::TempAssets;

// The layout a sound set reads: child 0 holds a step source, child 1 a group of three.
constexpr const char* kVoice = R"({
  "name": "Voice",
  "children": [
    {"name": "Step", "components": [{"type": "AudioSource", "clip": "Step", "length": 0.4}]},
    {"name": "Roars", "children": [
      {"name": "R0", "components": [{"type": "AudioSource", "clip": "Roar0", "length": 1}]},
      {"name": "NotASource"},
      {"name": "R1", "components": [{"type": "AudioSource", "clip": "Roar1", "length": 1}]},
      {"name": "R2", "components": [{"type": "AudioSource", "clip": "Roar2", "length": 1, "loop": true, "volume": 0.5}]}
    ]}
  ]
})";

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.Write("templates/Voice.json", kVoice);
    world = assets.MakeWorld();
    voice = world->Instantiate("Voice", engine::Vec3(0));
    world->Step();
    auto* o = world->CreateObject("Source");
    source = o->AddComponent<engine::AudioSource>();
    // The length alone decides how long it plays; no clip name is set on this source.
    source->length = 1;
  }
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  engine::GameObject* voice = nullptr;
  engine::AudioSource* source = nullptr;
};

TEST_F(AudioTest, SourceStopsPlayingAfterItsClipLength) {
  const double t0 = world->Clock().unscaledTime;
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  RunUntil(*world, t0 + 0.95);
  EXPECT_TRUE(source->IsPlaying());
  RunUntil(*world, t0 + 1.0);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->PlayCount(), 1);
}

TEST_F(AudioTest, PlayRestartsAndLoopPlaysUntilStopped) {
  const double t0 = world->Clock().unscaledTime;
  source->Play();
  RunUntil(*world, t0 + 0.6);
  // Starting over at 0.6 s moves the end from 1.0 to 1.6, hence still playing at 1.5 and silent at
  // 1.65.
  source->Play();  // from the start again
  RunUntil(*world, t0 + 1.5);
  EXPECT_TRUE(source->IsPlaying());
  RunUntil(*world, t0 + 1.65);
  EXPECT_FALSE(source->IsPlaying());

  source->loop = true;
  source->Play();
  RunUntil(*world, t0 + 10);
  EXPECT_TRUE(source->IsPlaying());
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheClip) {
  const double t0 = world->Clock().unscaledTime;
  source->PlayOneShot();
  RunUntil(*world, t0 + 0.5);
  source->PlayOneShot();
  source->Play();
  // The one-shots run from 0 to 1.0 and from 0.5 to 1.5, and the clip from 0.5 to 1.5. None cuts
  // another off.
  EXPECT_EQ(source->OneShotsPlaying(), 2);
  RunUntil(*world, t0 + 1.2);
  EXPECT_EQ(source->OneShotsPlaying(), 1);  // the first has ended, the second sounds on
  EXPECT_TRUE(source->IsClipPlaying());
  source->Stop();  // stops the clip and every one-shot
  EXPECT_FALSE(source->IsPlaying());
  // The total ever started, which neither the end of a one-shot nor Stop lowers.
  EXPECT_EQ(source->OneShotCount(), 2);
}

TEST_F(AudioTest, DisabledOrDeactivatedSourceIsSilent) {
  source->SetEnabled(false);
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  // A refused Play is logged and not counted.
  EXPECT_EQ(source->PlayCount(), 0);
  EXPECT_TRUE(world->GetLog().Contains("cannot play"));
  source->SetEnabled(true);
  source->Play();
  // Deactivating ends the sound, and activating again does not bring it back.
  source->gameObject().SetActive(false);
  source->gameObject().SetActive(true);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, SourcesAreFoundByChildIndex) {
  auto step = engine::SourceOnChild(*voice, 0);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->clip, "Step");
  EXPECT_FALSE(engine::SourceOnChild(*voice, 1));   // the group's parent carries none
  EXPECT_FALSE(engine::SourceOnChild(*voice, 9));   // past the children
  auto roars = engine::SourcesOnChildren(*voice->Child(1));
  // Indices in the result are therefore not child indices: Roar1 is entry 1 here but sits on child
  // 2.
  ASSERT_EQ(roars.size(), 3u);  // the child without a source is passed over
  EXPECT_EQ(roars[0]->clip, "Roar0");
  EXPECT_EQ(roars[2]->clip, "Roar2");
  EXPECT_TRUE(roars[2]->loop);
  EXPECT_FLOAT_EQ(roars[2]->Volume(), 0.5f);
  // A group found by its child's index is the same group; past the children there is none.
  auto byIndex = engine::SourcesOnChildrenOf(*voice, 1);
  ASSERT_EQ(byIndex.size(), roars.size());
  for (std::size_t i = 0; i < roars.size(); ++i) EXPECT_EQ(byIndex[i].Get(), roars[i].Get());
  EXPECT_TRUE(engine::SourcesOnChildrenOf(*voice, 9).empty());

  engine::PlayAll(roars);
  for (auto& r : roars) EXPECT_TRUE(r->IsPlaying());
  int picked[3] = {0, 0, 0};
  // With 300 draws among three sources each should get about 100. The floor of 60 leaves ample
  // room for chance but catches a source that is rarely picked.
  for (int i = 0; i < 300; ++i) {
    auto* s = engine::PlayRandom(roars, world->Rng());
    for (int k = 0; k < 3; ++k)
      if (s == roars[std::size_t(k)].Get()) ++picked[k];
  }
  for (int k = 0; k < 3; ++k) EXPECT_GT(picked[k], 60) << k;
  // An empty group gives null, so callers must check before using the result.
  EXPECT_EQ(engine::PlayRandom({}, world->Rng()), nullptr);
}

}  // namespace
