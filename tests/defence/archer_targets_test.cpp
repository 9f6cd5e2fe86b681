// The archer's choice of target by zone and post, and of shot by height.

#include <gtest/gtest.h>

#include "battle/battle_zones.h"
#include "defence/archer/archer_targets.h"
#include "war_fixtures.h"

namespace {

using defence::ArcherChoice;
using defence::ArcherShot;
using wartest::WarWorld;

// The cases pin the upper edge of the front band between 0.34 and 0.35, and the lower edge
// somewhere between -0.3 and -0.5. Moving either edge past those values fails here.
TEST(ArcherShotForHeight, BandsGiveFrontUpAndDownAndLeaveNoHeightWithoutAShot) {
  struct Case {
    float diff;
    ArcherShot shot;
  };
  const Case cases[] = {
      {0.0f, ArcherShot::FRONT}, {0.3f, ArcherShot::FRONT},  {-0.3f, ArcherShot::FRONT}, {0.34f, ArcherShot::FRONT},
      {-0.5f, ArcherShot::DOWN}, {-5.0f, ArcherShot::DOWN},  {4.0f, ArcherShot::UP},     {3.6f, ArcherShot::UP},
      // Between level and high the archer still shoots, upwards.
      {0.35f, ArcherShot::UP},   {1.0f, ArcherShot::UP},     {3.5f, ArcherShot::UP},
  };
  for (const Case& c : cases) EXPECT_EQ(defence::ShotForHeight(c.diff), c.shot) << c.diff;
}

// The archer is just a point 5 above the ground, because the choice needs a position and not a
// unit. Both zones start empty, and each test fills them by hand.
class ArcherTargetsTest : public WarWorld {
 protected:
  ArcherTargetsTest() {
    before = world.CreateObject("Before")->AddComponent<battle::BeforeWallArchersArea>();
    inside = world.CreateObject("Inside")->AddComponent<battle::InsideCasleEnemiesArea>();
  }
  // Each call draws on the world's random generator, so repeated calls in the defence line state
  // may give different answers for the same zones.
  ArcherChoice Choose(int state) {
    return defence::ChooseArcherShot(state, archer, before, inside, world.Rng());
  }
  battle::BeforeWallArchersArea* before;
  battle::InsideCasleEnemiesArea* inside;
  engine::Vec3 archer{0, 5, 0};
};

// Zone rank beats distance. The enemy on the wall is 1 away and the one inside about 5.4, yet the
// first choice is the field enemy about 20.8 away. Distance decides only within the field, where
// the other enemy is about 40.3 away.
TEST_F(ArcherTargetsTest, WallArchersPreferBeforeTheWallThenOnTheWallThenInsideWhateverTheDistance) {
  auto* far = MakeEnemy("FarBefore", engine::Vec3(0, 0, -40));
  auto* nearBefore = MakeEnemy("NearBefore", engine::Vec3(3, 0, -20));
  auto* onWall = MakeEnemy("OnWall", engine::Vec3(1, 5, 0));
  auto* in = MakeEnemy("Inside", engine::Vec3(0, 0, 2));
  before->AddMob(far);
  before->AddMob(nearBefore);
  inside->AddMobToWallArea(onWall);
  inside->AddMobInsideCastleArea(in);

  ArcherChoice c = Choose(defence::kArcherShootingFromWall);
  EXPECT_EQ(c.what, ArcherChoice::What::TARGET);
  EXPECT_EQ(c.target, nearBefore);
  EXPECT_FALSE(c.inside);

  // Both field enemies have to go, since one left there would still outrank the wall.
  before->RemoveMob(far);
  before->RemoveMob(nearBefore);
  c = Choose(defence::kArcherShootingFromWall);
  EXPECT_EQ(c.target, onWall);

  inside->RemoveMobFromWallArea(onWall);
  c = Choose(defence::kArcherShootingFromWall);
  EXPECT_EQ(c.target, in);
  EXPECT_TRUE(c.inside);

  inside->RemoveMobInsideCastleArea(in);
  EXPECT_EQ(Choose(defence::kArcherShootingFromWall).what, ArcherChoice::What::NOTHING);
}

// The removed enemy is the nearest at 0.5 and would win if it still counted. The other two are
// both exactly 2 away, so the one added first must stay chosen; a comparison that accepts equal
// distances would return the later one.
TEST_F(ArcherTargetsTest, RemovedEnemiesAreSkippedAndTiesKeepTheEarlier) {
  auto* a = MakeEnemy("A", engine::Vec3(2, 5, 0));
  auto* b = MakeEnemy("B", engine::Vec3(-2, 5, 0));
  auto* gone = MakeEnemy("Gone", engine::Vec3(0, 5, 0.5f));
  inside->AddMobToWallArea(gone);
  inside->AddMobToWallArea(a);
  inside->AddMobToWallArea(b);
  // The test does not take the enemy out of the wall zone itself. It destroys the object and steps
  // the world so that the destruction takes effect.
  world.Destroy(&gone->gameObject());
  world.Step();
  EXPECT_EQ(Choose(defence::kArcherShootingFromWall).target, a);
}

TEST_F(ArcherTargetsTest, DefenceLineArchersLobAtTheFieldAndShootInsideHalfTheTime) {
  auto* field = MakeEnemy("Field", engine::Vec3(0, 0, -20));
  before->AddMob(field);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(Choose(defence::kArcherShootingFromDefenceLine).what, ArcherChoice::What::LOB);

  auto* in1 = MakeEnemy("In1", engine::Vec3(0, 0, 12));
  auto* in2 = MakeEnemy("In2", engine::Vec3(0, 0, 3));
  inside->AddMobInsideCastleArea(in1);
  inside->AddMobInsideCastleArea(in2);
  int lobs = 0, shots = 0;
  for (int i = 0; i < 400; ++i) {
    ArcherChoice c = Choose(defence::kArcherShootingFromDefenceLine);
    if (c.what == ArcherChoice::What::LOB) ++lobs;
    if (c.what == ArcherChoice::What::TARGET) {
      ++shots;
      EXPECT_EQ(c.target, in2);
    }
  }
  // Lobs and shots adding up to 400 proves that no turn came back with nothing while both zones
  // held enemies.
  EXPECT_EQ(lobs + shots, 400);
  // An even chance over 400 turns gives about 200 of each with a standard deviation of 10, so the
  // bound of 140 lies six deviations away and a fair draw practically cannot fail it.
  EXPECT_GT(lobs, 140);
  EXPECT_GT(shots, 140);

  before->RemoveMob(field);
  // With the field empty the draw must not waste turns on it: if half the turns still went there,
  // 30 correct answers in a row would be all but impossible.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(Choose(defence::kArcherShootingFromDefenceLine).target, in2);
  // Enemies on the wall are not the defence line's business.
  inside->RemoveMobInsideCastleArea(in1);
  inside->RemoveMobInsideCastleArea(in2);
  inside->AddMobToWallArea(in1);
  EXPECT_EQ(Choose(defence::kArcherShootingFromDefenceLine).what, ArcherChoice::What::NOTHING);
}

// The field holds an enemy here, so the empty answers come from the battle state and not from a
// lack of targets.
TEST_F(ArcherTargetsTest, OtherBattleStatesChooseNothingAndAbsentZonesCountEmpty) {
  before->AddMob(MakeEnemy("Field", engine::Vec3(0, 0, -20)));
  EXPECT_EQ(Choose(defence::kArcherNotFighting).what, ArcherChoice::What::NOTHING);
  EXPECT_EQ(Choose(defence::kArcherWalkingToBattle).what, ArcherChoice::What::NOTHING);
  EXPECT_EQ(defence::ChooseArcherShot(defence::kArcherShootingFromWall, archer, nullptr, nullptr, world.Rng()).what,
            ArcherChoice::What::NOTHING);
}

}  // namespace
