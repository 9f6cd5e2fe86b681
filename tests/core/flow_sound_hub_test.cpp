// The sound hub with the shipped set of sources: the start theme, the mode
// music, the hero's attack cycle, the random sounds, the victory and defeat
// sequences, and the sounds the core's state code asks for.

#include <gtest/gtest.h>

#include <map>

#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "engine/presentation/methods.h"
#include "flow_test_support.h"

namespace {

using core::AudioManager;

// Runs on the scene's real audio sources, which count their plays and stops, so the tests check
// the sources and not a journal of calls.
class SoundHubTest : public ::testing::Test, public flowtest::FlowWorld {
 protected:
  void SetUp() override { world.LoadScene("CoreFlowSoundTest"); }
  AudioManager& Hub() { return *AudioManager::I(world); }
  engine::AudioSource& Src(const std::string& child) {
    auto* o = world.Find("AudioManager/" + child);
    EXPECT_NE(o, nullptr) << child;
    return *o->GetComponent<engine::AudioSource>();
  }
  int Plays(const std::string& child) { return Src(child).PlayCount(); }
};

TEST_F(SoundHubTest, TheStartThemePlaysUntilTheFirstModeMusic) {
  // Loading the scene does not start the theme; the first frame does.
  EXPECT_FALSE(Src("StartAudio").IsPlaying());
  world.Step();
  EXPECT_TRUE(Src("StartAudio").IsPlaying());
  world.RunSeconds(30);
  EXPECT_TRUE(Src("StartAudio").IsPlaying());
  Hub().StartPeaceMode();
  EXPECT_FALSE(Src("StartAudio").IsPlaying());
  EXPECT_TRUE(Src("PeaceMusic").IsPlaying());
}

TEST_F(SoundHubTest, ModeMusicStopsOnlyWhatEachModeStops) {
  Hub().StartPrepareMode();
  EXPECT_TRUE(Src("PrepareMusic").IsPlaying());
  Hub().StartWarMode();
  EXPECT_FALSE(Src("PrepareMusic").IsPlaying());
  EXPECT_TRUE(Src("WarMusic").IsPlaying());
  // Peace after a war stops the war track but leaves a preparation track alone.
  Src("PrepareMusic").Play();
  // Two tracks are playing at this point, and only the war track may be silenced.
  Hub().StartPeaceMode();
  EXPECT_FALSE(Src("WarMusic").IsPlaying());
  EXPECT_TRUE(Src("PeaceMusic").IsPlaying());
  EXPECT_TRUE(Src("PrepareMusic").IsPlaying());
  // Preparation stops all three first.
  Src("WarMusic").Play();
  // Taken before the call, since the earlier switches have already added to the count; only the
  // difference of one matters.
  const int prepStops = Src("PrepareMusic").StopCount();
  Hub().StartPrepareMode();
  EXPECT_FALSE(Src("PeaceMusic").IsPlaying());
  EXPECT_FALSE(Src("WarMusic").IsPlaying());
  EXPECT_TRUE(Src("PrepareMusic").IsPlaying());
  EXPECT_EQ(Src("PrepareMusic").StopCount(), prepStops + 1);
}

// Every call moves the shared counter on, whichever kind it is: swing 1, hit 2, swing 3, hit 4,
// swing 5, then hit 1 again. The skipped numbers, such as swing 2, must stay silent.
TEST_F(SoundHubTest, SwingsAndHitsShareOneCounter) {
  Hub().HitMeleeAirSound();
  Hub().HitMeleeSound();
  Hub().HitMeleeAirSound();
  Hub().HitMeleeSound();
  Hub().HitMeleeAirSound();
  Hub().HitMeleeSound();
  EXPECT_EQ(Plays("HitMeleeAir1"), 1);
  EXPECT_EQ(Plays("HitMelee2"), 1);
  EXPECT_EQ(Plays("HitMeleeAir3"), 1);
  EXPECT_EQ(Plays("HitMelee4"), 1);
  EXPECT_EQ(Plays("HitMeleeAir5"), 1);
  EXPECT_EQ(Plays("HitMelee1"), 1) << "after 5 the cycle starts again at 1";
  EXPECT_EQ(Hub().CurrentAttackNum(), 1);
  EXPECT_EQ(Plays("HitMeleeAir2") + Plays("HitMelee3") + Plays("HitMelee5"), 0);
}

TEST_F(SoundHubTest, RandomSoundsFollowTheirBands) {
  // With 6000 draws the share of a one-third band scatters by about 0.006, so the tolerance of
  // 0.03 is roughly five times that and a chance failure is very unlikely.
  constexpr int kDraws = 6000;
  for (int i = 0; i < kDraws; ++i) {
    Hub().DeathSound();
    Hub().GateSmallHit();
  }
  // Deaths: 0..32, 33..65, 66..99; gate blows: five bands of 20.
  EXPECT_NEAR(Plays("DeathSound1") / double(kDraws), 0.33, 0.03);
  EXPECT_NEAR(Plays("DeathSound2") / double(kDraws), 0.33, 0.03);
  EXPECT_NEAR(Plays("DeathSound3") / double(kDraws), 0.34, 0.03);
  for (int n = 1; n <= 5; ++n) EXPECT_NEAR(Plays("GateHit" + std::to_string(n)) / double(kDraws), 0.2, 0.03) << n;
}

// Needs no world, because the choice of a band is a static function of the draw. It checks the
// exact edges, which the random test above is too coarse to see.
TEST(SoundBands, EachEdgeDrawPicksItsOwnBand) {
  // Deaths: 0..32, 33..65, 66..99; gate blows: five bands of 20.
  const std::pair<int, int> deaths[] = {{0, 1}, {32, 1}, {33, 2}, {65, 2}, {66, 3}, {99, 3}};
  for (const auto& [draw, sound] : deaths) EXPECT_EQ(AudioManager::DeathSoundFor(draw), sound) << draw;
  const std::pair<int, int> gate[] = {{0, 1},  {19, 1}, {20, 2}, {39, 2}, {40, 3},
                                      {59, 3}, {60, 4}, {79, 4}, {80, 5}, {99, 5}};
  for (const auto& [draw, sound] : gate) EXPECT_EQ(AudioManager::GateHitFor(draw), sound) << draw;
}

TEST_F(SoundHubTest, ThePrincessCriesInTurn) {
  // Four cries run through 1, 2, 3 and back to 1, so only the first is heard twice.
  for (int i = 0; i < 4; ++i) Hub().PrincessFightCry();
  EXPECT_EQ(Plays("PrincessFightCry1"), 2);
  EXPECT_EQ(Plays("PrincessFightCry2"), 1);
  EXPECT_EQ(Plays("PrincessFightCry3"), 1);
}

TEST_F(SoundHubTest, DefeatVoiceComesThreeSecondsAfterTheMusic) {
  Hub().DefeatSound();
  EXPECT_TRUE(Src("DefeatMusic").IsPlaying());
  // Stops at 2.9 seconds and then at 3.1, on either side of the moment the voice is due.
  world.RunSeconds(2.9);
  EXPECT_EQ(Plays("DefeatVoice"), 0);
  world.RunSeconds(0.2);
  EXPECT_EQ(Plays("DefeatVoice"), 1);
}

TEST_F(SoundHubTest, TheReplayStopsADefeatVoiceNotYetStarted) {
  Hub().DefeatSound();
  world.RunSeconds(1);
  Hub().StopDefeatSound();
  EXPECT_FALSE(Src("DefeatMusic").IsPlaying());
  // Six seconds after the defeat in all, well past the three at which the voice would have come.
  world.RunSeconds(5);
  EXPECT_EQ(Plays("DefeatVoice"), 0);
}

TEST_F(SoundHubTest, VictorySequences) {
  // All start times are measured from here on the unscaled clock, and the eight seconds run below
  // cover the last ones, due at seven.
  const double t0 = world.Clock().unscaledTime;
  Hub().VictorySound();
  Hub().VictoryCry();
  world.RunSeconds(8);
  EXPECT_NEAR(Src("VictoryVoice").LastStartTime() - t0, 7, 0.05);
  // Three cries in turn: the first sound, the second at four seconds, then the first again at
  // seven, which is the start time its source reports last.
  EXPECT_EQ(Plays("VictoryCry1"), 2);
  EXPECT_EQ(Plays("VictoryCry2"), 1);
  EXPECT_NEAR(Src("VictoryCry2").LastStartTime() - t0, 4, 0.05);
  EXPECT_NEAR(Src("VictoryCry1").LastStartTime() - t0, 7, 0.05);
}

TEST_F(SoundHubTest, PlaysRestartAndStopsStop) {
  Hub().LadderClimbStart();
  EXPECT_TRUE(Hub().IsClimbingAudio());
  Hub().LadderClimbStop();
  EXPECT_FALSE(Hub().IsClimbingAudio());
  Hub().TipSound();
  Hub().TipSound();
  EXPECT_EQ(Plays("TipSound"), 2);
  // Each play stops the source first, so two tips make two stops as well as two plays.
  EXPECT_EQ(Src("TipSound").StopCount(), 2);
  Hub().CollectItem();
  Hub().ClickButton();
  // Collecting an item has no source of its own here: it plays the click, so both calls count on
  // one source.
  EXPECT_EQ(Plays("ClickButton"), 2);
  // The bathroom's scene events.
  auto* bathroom = world.CreateObject("Bathroom");
  bathroom->AddComponent<core::BathroomHelper>();
  // Called by name through the object, the way scene events reach the component.
  engine::CallMethod(*bathroom, "WaterOn");
  EXPECT_TRUE(Src("BathWater").IsPlaying());
  engine::CallMethod(*bathroom, "WaterOff");
  EXPECT_FALSE(Src("BathWater").IsPlaying());
}

TEST_F(SoundHubTest, TheStateCodeReachesTheHub) {
  auto& state = core::PlayerStateController::I(world);
  state.AddArrows(2);
  EXPECT_EQ(Plays("ArrowCollected"), 1);
  state.AddArrows(-1);
  // Spending an arrow is silent, so the count stays at the one play from the gain.
  EXPECT_EQ(Plays("ArrowCollected"), 1);
  // Looked up by its interface, the way code that does not know the concrete hub would reach it.
  world.Instance<core::ISoundHub>()->CoinCollectd();
  EXPECT_EQ(Plays("CoinCollected"), 1);
}

}  // namespace
