// The townsfolk's jobs in the default town: the doctor's strolls and his
// treatment (also one cut off by war), the stable girl's petting with and
// without a stabled horse, the farm boy's seat, and the faults that end a
// job without stopping the day: a walk area out of reach, a marker without
// ground under it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "townsfolk_town.h"

namespace {

using namespace towntest;
using town::SimpleDoctorAI;
using town::SimpleFarmBoyAI;
using town::SimpleStableGirlAI;

/// Stables that always hold a horse, petted from one point.
struct HorseInStables final : engine::Component, core::IStablesPlaces {
  // The stable girl's test compares her position with these same numbers, so the two have to
  // change together.
  engine::Vec3 petPoint{30, 0, 85};
  // This and the next method are here only because the interface asks for them; the horse is
  // neither loaded nor ever removed.
  void GetSavedValues() override {}
  void DestroyAllHorses() override {}
  bool HorsesAvailable() const override { return true; }
  engine::Vec3 FindPetPoint() const override { return petPoint; }
};

class TownsfolkJobs : public TownsfolkTown {
 protected:
  /// Everyone out and home, then preparation.
  void ToWork() {
    BeginPeace();
    // The last of the seven comes out 12 s in. Preparation must not begin sooner, since a
    // townsperson still hidden only records the order and stays hidden until the next peace.
    world.RunSeconds(14);
    Mode(1);
  }
};

TEST_F(TownsfolkJobs, TheDoctorStrollsThreeTimesThenTreatsFourteenSecondsAtTheTreatPointAndStrollsOn) {
  auto* doctor = As<SimpleDoctorAI>("Doctor");
  ToWork();
  // Starts with the present count and gains an entry at each change, so the order of the strolls
  // can be checked as a whole afterwards.
  std::vector<int> idles{doctor->CurrentIdle()};
  double treatFrom = -1, treatTo = -1;
  // The condition also does the recording: while the world runs it notes the changes of the stroll
  // count and the times at which state 2, his treating, begins and gives way to walking.
  ASSERT_TRUE(RunUntil(
      [&] {
        if (doctor->CurrentIdle() != idles.back()) idles.push_back(doctor->CurrentIdle());
        if (treatFrom < 0 && doctor->CurrentState() == 2) {
          treatFrom = world.Clock().time;
          EXPECT_LT(From(doctor, "TreatPoint"), 0.6) << "he treats at the treat point";
        }
        if (treatFrom >= 0 && treatTo < 0 && doctor->CurrentState() == TownWalker::WALK) treatTo = world.Clock().time;
        return treatTo >= 0;
      },
      90));
  // 0 before the first stroll, then 1, 2 and 3, and back to 0 for the treatment, from where the
  // next round counts.
  EXPECT_EQ(idles, (std::vector<int>{0, 1, 2, 3, 0}));
  EXPECT_NEAR(treatTo - treatFrom, SimpleDoctorAI::kTreatTime, 0.05);
  EXPECT_FALSE(doctor->IsTreating());
  ASSERT_TRUE(RunUntil([&] { return doctor->CurrentIdle() == 1; }, 30)) << "back at his walk area he strolls on";
}

TEST_F(TownsfolkJobs, ATreatmentCutOffByWarStartsAtTheNextPreparationWhereHeArrives) {
  auto* doctor = As<SimpleDoctorAI>("Doctor");
  ToWork();
  // IsTreating is already true while he walks to the treat point, before state 2 begins, so the
  // war below catches him with the treatment still ahead of him.
  ASSERT_TRUE(RunUntil([&] { return doctor->IsTreating(); }, 90)) << "on his way to treat";
  Mode(2);
  ASSERT_TRUE(RunUntil([&] { return !Shown(doctor); }, 30));
  BeginPeace();
  // With 2 s between one townsperson and the next, 3 s bring out the first two, and the doctor has
  // to be one of them. Still hidden, he would not act on the preparation.
  world.RunSeconds(3);
  ASSERT_TRUE(Shown(doctor));
  Mode(1);
  double treatFrom = -1;
  ASSERT_TRUE(RunUntil([&] { return doctor->CurrentState() == 2; }, 30));
  treatFrom = world.Clock().time;
  // The treatment still owed begins at his walk area, the first place he reaches, and not at the
  // treat point; it nevertheless lasts its full time.
  EXPECT_LT(From(doctor, "DoctorWalkArea"), 0.6) << "right where he arrives";
  ASSERT_TRUE(RunUntil([&] { return doctor->CurrentState() == TownWalker::WALK; }, 20));
  EXPECT_NEAR(world.Clock().time - treatFrom, SimpleDoctorAI::kTreatTime, 0.05);
  EXPECT_EQ(doctor->CurrentIdle(), 0) << "his strolls count on from where they stopped";
}

TEST_F(TownsfolkJobs, TheStableGirlPetsAStabledHorseAndWithoutOneMakesAPlainWanderStep) {
  struct Case {
    bool horse;
  };
  // Both cases share one world and the stables stay once they are created, so the case without a
  // horse has to come first.
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.horse ? "a horse in the stables" : "no horse");
    if (c.horse) world.CreateObject("Stables")->AddComponent<HorseInStables>();
    auto* girl = As<SimpleStableGirlAI>("StableGirl");
    ToWork();
    // Idle, a stroll (count 1), idle, then the turn for petting (count back to 0).
    ASSERT_TRUE(RunUntil([&] { return girl->CurrentIdle() == 1; }, 40));
    ASSERT_TRUE(RunUntil([&] { return girl->CurrentIdle() == 0; }, 40));
    EXPECT_EQ(girl->IsPetting(), c.horse);
    if (!c.horse) {
      EXPECT_LT(From(girl, "StableGirlWalkArea"), 4) << "a wander step inside her walk area";
      // War sends her into hiding, so the next case starts from a fresh peace, as the first did.
      Mode(2);
      ASSERT_TRUE(RunUntil([&] { return !Shown(girl); }, 30));
      continue;
    }
    // IsPetting is true from the moment she sets out, so her standing still marks the arrival. The
    // petting time is measured from there and leaves out the walk.
    ASSERT_TRUE(RunUntil([&] { return girl->IsOnIdle(); }, 30));
    EXPECT_LT(engine::FlatDistance(girl->transform().Position(), engine::Vec3(30, 0, 85)), 0.6) << "at the horse";
    const double from = world.Clock().time;
    ASSERT_TRUE(RunUntil([&] { return !girl->IsPetting(); }, 20));
    EXPECT_NEAR(world.Clock().time - from, SimpleStableGirlAI::kPetTime, 0.05);
  }
}

TEST_F(TownsfolkJobs, TheFarmBoySitsWithHisAgentOffAndIsStoodUpAtHisWorkPlaceToHide) {
  auto* boy = As<SimpleFarmBoyAI>("FarmBoy");
  ToWork();
  ASSERT_TRUE(RunUntil([&] { return boy->CurrentState() == TownWalker::SIT; }, 30));
  EXPECT_FALSE(boy->Agent()->Enabled());
  // A walker who arrives on foot is allowed 0.6 elsewhere in these tests; 0.01 holds only if he is
  // put on the seat.
  EXPECT_LT(From(boy, "FarmBoySeat"), 0.01) << "exactly on his seat";
  Mode(2);
  // No step runs between the order and these checks, so he must be stood up inside the switch
  // itself. His agent has to be on again before he can run to hide.
  EXPECT_TRUE(boy->Agent()->Enabled());
  EXPECT_LT(From(boy, "FarmBoyWork"), 0.3) << "stood up at his work place";
  ASSERT_TRUE(RunUntil([&] { return !Shown(boy); }, 20));
}

TEST_F(TownsfolkJobs, AWalkAreaOutOfReachEndsTheStrollWithOneWarningAndTheDoctorStandsUntilHisNextOrder) {
  auto* doctor = As<SimpleDoctorAI>("Doctor");
  // Only the collider goes, the marker stays. He can still walk to the area, but the search for a
  // point to stroll to finds no ground there.
  world.Find("Townsfolk/Places/DoctorWalkArea")->GetComponent<engine::BoxCollider>()->SetEnabled(false);
  ToWork();
  // Long enough for a stroll tried again and again to fill the log, so the single warning below
  // also shows that he does not keep trying.
  world.RunSeconds(40);
  const std::string warning = "townsfolk: the doctor found no ground to walk to (Terrain not found)";
  EXPECT_EQ(LogCount(warning), 1);
  EXPECT_TRUE(doctor->IsOnIdle());
  EXPECT_LT(From(doctor, "DoctorWalkArea"), 0.6) << "he stands where the stroll would have begun";
  for (const auto& l : world.GetLog().Lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
  Mode(2);
  EXPECT_FALSE(doctor->IsOnIdle()) << "the next order moves him";
  ASSERT_TRUE(RunUntil([&] { return !Shown(doctor); }, 30));
}

TEST_F(TownsfolkJobs, AMarkerWithNoGroundUnderItKeepsTheWalkerWhereItIsWithOneWarning) {
  auto* doctor = As<SimpleDoctorAI>("Doctor");
  // Fifty units down, so no ground lies beneath the marker. His other places are untouched and he
  // comes out of hiding as usual.
  world.Find("Townsfolk/Places/DoctorHome")->transform.SetPosition(engine::Vec3(-32, -50, 81));
  BeginPeace();
  world.RunSeconds(10);
  const engine::Vec3 at = doctor->transform().Position();
  EXPECT_LT(From(doctor, "DoctorHide"), 0.6) << "he stays at his hiding place, not bound for the origin";
  world.RunSeconds(5);
  EXPECT_LT(engine::FlatDistance(doctor->transform().Position(), at), 0.1);
  EXPECT_EQ(LogCount("townsfolk: no ground under DoctorHome for the doctor, who stays where it is"), 1);
  // A second peace sends him to the same marker again, so the count of 1 holds across orders and
  // not just within one.
  BeginPeace();
  world.RunSeconds(5);
  EXPECT_EQ(LogCount("townsfolk: no ground under DoctorHome for the doctor, who stays where it is"), 1) << "warned once";
}

}  // namespace
