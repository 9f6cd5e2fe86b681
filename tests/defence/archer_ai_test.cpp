// Archers in the default town: arming when the field fills, the order in
// which wall archers take their targets, the shot each height asks for, and
// lobs from the defence line.

#include <gtest/gtest.h>

#include "defence/archer/archer_targets.h"
#include "defence/archer/arrow_ai.h"
#include "defence/soldier/new_archer_ai.h"
#include "defence_town.h"

namespace {

using defence::NewArcherAI;

class ArcherInTown : public defencetest::DefenceTown {
 protected:
  /// An archer standing on a shooting place of the wall (0) or the defence line (1), ordered there.
  NewArcherAI* ArcherAt(int post, int place = 0) {
    const auto& places = post == 0 ? wall->wallShootPositions : line->castleDefLineArchersPositions;
    engine::GameObject* o = world.Instantiate("Archer", places.at(std::size_t(place))->position);
    auto* a = o->GetComponent<NewArcherAI>();
    a->SetOrderState(post);
    return a;
  }
  battle::EnemyUnit* Enemy(const std::string& name, const engine::Vec3& at) {
    auto* e = MakeEnemy(name, at);
    e->_maxHP = 100000;  // stands through every arrow of a test
    return e;
  }
  void Remove(battle::EnemyUnit* e) {
    before->RemoveMob(e);
    inside->RemoveMobFromWallArea(e);
    inside->RemoveMobInsideCastleArea(e);
    world.Destroy(&e->gameObject());
  }
  engine::Animator* Anim(NewArcherAI* a) { return a->GetComponent<engine::Animator>(); }
  /// Runs until the archer's record aims at the enemy and it has taken an arrow.
  bool ShotAt(NewArcherAI* a, battle::EnemyUnit* e, double seconds) {
    return RunUntil([&] { return a->Record()->CurrentTarget() == e && e->GetCurHP() < e->_maxHP; }, seconds);
  }
};

TEST_F(ArcherInTown, WallArchersShootTheFieldFirstThenTheWallThenTheInside) {
  NewArcherAI* archer = ArcherAt(0);
  world.RunSeconds(0.5);
  ASSERT_EQ(archer->BattleState(), defence::kArcherNotFighting) << "on its place, no battle yet";
  // Nearest first would be the inside one; the field comes first anyway.
  auto* inCastle = Enemy("Inside", archer->transform().Position() + engine::Vec3(0, -5, 6));
  auto* onWall = Enemy("OnWall", archer->transform().Position() + engine::Vec3(4, 0, 0));
  inside->AddMobToWallArea(onWall);
  auto* field = Enemy("Field", engine::Vec3(0, 0, -9));
  const double entered = world.Clock().time;
  world.Step();
  ASSERT_TRUE(before->Holds(field));
  ASSERT_FALSE(inside->EnemiesInsideCastle().empty());

  // The battle reaches the archers 2 s after the first enemy enters the field.
  ASSERT_TRUE(RunUntil([&] { return archer->BattleState() == defence::kArcherShootingFromWall; }, 3));
  EXPECT_GE(world.Clock().time - entered, battle::BeforeWallArchersArea::kArchersStartDelay);
  ASSERT_TRUE(ShotAt(archer, field, 4));
  EXPECT_EQ(inCastle->GetCurHP(), inCastle->_maxHP);
  EXPECT_EQ(onWall->GetCurHP(), onWall->_maxHP);

  Remove(field);
  ASSERT_TRUE(ShotAt(archer, onWall, 5));
  EXPECT_EQ(inCastle->GetCurHP(), inCastle->_maxHP);
  Remove(onWall);
  ASSERT_TRUE(ShotAt(archer, inCastle, 5));
  Remove(inCastle);
  // Nothing left: it waits on its place and searches again every 2 s.
  world.RunSeconds(3);
  EXPECT_EQ(archer->Record()->CurrentTarget(), nullptr);
  EXPECT_EQ(archer->BattleState(), defence::kArcherShootingFromWall);
  auto* late = Enemy("Late", engine::Vec3(3, 0, -8));
  world.Step();
  EXPECT_TRUE(ShotAt(archer, late, 4)) << "a new enemy is taken up after the pause";
}

TEST_F(ArcherInTown, HeightsGiveTheFrontUpAndDownShotsAndTheArcherKeepsShooting) {
  NewArcherAI* archer = ArcherAt(0);
  auto* field = Enemy("Field", engine::Vec3(0, 0, -9));  // starts the battle
  world.Step();
  ASSERT_TRUE(RunUntil([&] { return archer->BattleState() == defence::kArcherShootingFromWall; }, 3));
  Remove(field);
  world.RunSeconds(2.5);
  const engine::Vec3 me = archer->transform().Position();
  struct Case {
    float above;
    const char* trigger;
  };
  // 1.0 and 3.0 above were left without a shot; they are up shots now.
  const Case cases[] = {{0.3f, "IsShootFront"}, {-0.2f, "IsShootFront"}, {4.0f, "IsShootUp"},
                        {1.0f, "IsShootUp"},    {3.0f, "IsShootUp"},     {-0.5f, "IsShootDown"},
                        {-5.0f, "IsShootDown"}};
  for (const Case& c : cases) {
    auto* e = Enemy("Target", me + engine::Vec3(3, c.above, -1));
    inside->AddMobToWallArea(e);
    const int before = Anim(archer)->TriggerCount(c.trigger);
    ASSERT_TRUE(ShotAt(archer, e, 4)) << c.above;
    // Whatever the shot, the archer keeps at it: three more of the same.
    EXPECT_TRUE(RunUntil([&] { return Anim(archer)->TriggerCount(c.trigger) >= before + 4; }, 10)) << c.above;
    Remove(e);
    world.RunSeconds(2.5);
  }
  EXPECT_GT(archer->ArrowsShot(), 20);
  EXPECT_EQ(archer->LobsShot(), 0);
}

TEST_F(ArcherInTown, DefenceLineArchersLobOverTheWallAtTheFieldAndShootInside) {
  NewArcherAI* archer = ArcherAt(1);
  Enemy("Field", engine::Vec3(0, 0, -9));
  world.Step();
  ASSERT_TRUE(RunUntil([&] { return archer->BattleState() == defence::kArcherShootingFromDefenceLine; }, 3));
  ASSERT_TRUE(RunUntil([&] { return archer->LobsShot() >= 3; }, 10));
  EXPECT_EQ(archer->ArrowsShot(), 0) << "only lobs while the inside is empty";
  bool flying = false;
  for (auto* a : world.FindObjectsOfType<defence::ArrowAI>()) flying |= a->OverWall();
  EXPECT_TRUE(flying);

  auto* in = Enemy("Inside", engine::Vec3(2, 0, 12));
  world.Step();
  ASSERT_FALSE(inside->EnemiesInsideCastle().empty());
  ASSERT_TRUE(RunUntil([&] { return archer->ArrowsShot() >= 3 && archer->LobsShot() >= 6; }, 30))
      << "both sides in turn";
  EXPECT_LT(in->GetCurHP(), in->_maxHP);
}

TEST_F(ArcherInTown, AModeAppliedInTheMiddleOfAShotOrAPauseDoesNotStopTheArchers) {
  NewArcherAI* onWall = ArcherAt(0);
  NewArcherAI* onLine = ArcherAt(1);
  auto* field = Enemy("Field", engine::Vec3(0, 0, -9));
  ASSERT_TRUE(ShotAt(onWall, field, 4));
  ASSERT_TRUE(RunUntil([&] { return onLine->LobsShot() > 0; }, 4));
  // The posts apply the war to their units whenever the mode switch says so.
  for (int i = 0; i < 12; ++i) {
    world.RunSeconds(0.37);
    onWall->SetMode(2);
    onLine->SetMode(2);
  }
  const int arrows = onWall->ArrowsShot(), lobs = onLine->LobsShot();
  world.RunSeconds(6);
  EXPECT_GT(onWall->ArrowsShot(), arrows + 2);
  EXPECT_GT(onLine->LobsShot(), lobs + 2);
  // The same after a pause was cut short: nothing to shoot, then something.
  Remove(field);
  world.RunSeconds(1);
  onWall->SetMode(2);
  onLine->SetMode(2);
  world.RunSeconds(0.5);
  auto* late = Enemy("Late", engine::Vec3(2, 0, -8));
  world.Step();
  EXPECT_TRUE(ShotAt(onWall, late, 5));
  const int lobsNow = onLine->LobsShot();
  EXPECT_TRUE(RunUntil([&] { return onLine->LobsShot() > lobsNow; }, 5));
}

TEST_F(ArcherInTown, AnArcherStillWalkingArmsOnArrivalAndADeadArcherStops) {
  engine::GameObject* o = world.Instantiate("Archer", wall->wallShootPositions.at(2)->position + engine::Vec3(-4, 0, 0));
  auto* archer = o->GetComponent<NewArcherAI>();
  archer->SetOrderState(0);
  auto* field = Enemy("Field", engine::Vec3(0, 0, -9));
  // The battle reaches it on its way (the town's places are close: watch for it).
  ASSERT_TRUE(RunUntil([&] { return archer->BattleState() == defence::kArcherWalkingToBattle; }, 3));
  ASSERT_FALSE(archer->IsOnIdle()) << "still on its way";
  ASSERT_TRUE(ShotAt(archer, field, 12));
  ASSERT_NE(archer->MyDefendPlace(), nullptr);
  EXPECT_LE(engine::FlatDistance(archer->transform().Position(), archer->MyDefendPlace()->position), 0.5f);

  archer->Record()->GetDamage(10000);
  EXPECT_TRUE(archer->IsDead());
  const int shots = archer->ArrowsShot();
  engine::Handle<engine::GameObject> h(o);
  world.RunSeconds(1);
  EXPECT_EQ(archer->ArrowsShot(), shots);
  world.RunSeconds(5);
  EXPECT_FALSE(h) << "its body is gone after the death routine";
}

}  // namespace
