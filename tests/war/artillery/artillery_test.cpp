// The siege artillery on small fields, headless on the fixed clock: the
// enemy pieces' force line, the stones and heavy arrows with their damage
// areas, the reloaded magazine, and the castle's own catapults.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "core/partners.h"
#include "core/state/game_enums.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "war/artillery/castle_catapult_ai.h"
#include "war/artillery/catapult_ai.h"
#include "war/artillery/ballista_arrow_new.h"
#include "war/waves/new_wave_spawner.h"
#include "war_fixtures.h"

namespace {

using engine::Vec3;
using war::BallistaArrowNew;
using war::CastleCatapultAI;
using war::CatapultAI;

/// The defence line's post, standing for the castle in the force rule.
struct LinePost : engine::Component, core::IPostManager {
  core::UnitLocation Post() const override { return core::UnitLocation::Castle; }
  void SetArmyMode(int) override {}
  void RefreshPositions() override {}
};

class ArtilleryTest : public wartest::WarWorld {
 protected:
  // The box is centred on the given point, so a ground slab 1 m thick goes at y -0.5 to put its
  // top at 0, and a wall 5 m high goes at y 2.5 to stand on it. A null tag leaves the object's tag
  // as it was.
  engine::GameObject* Solid(const std::string& name, const char* layer, Vec3 at, Vec3 size, const char* tag = nullptr) {
    engine::GameObject* o = world.CreateObject(name);
    o->SetLayer(world.LayerByName(layer));
    if (tag) o->SetTag(tag);
    o->transform.SetPosition(at);
    o->AddComponent<engine::BoxCollider>()->size = size;
    return o;
  }
  /// A projectile from its template, shown and ready where it is put.
  BallistaArrowNew* Projectile(const char* name, Vec3 at) {
    engine::GameObject* o = world.Instantiate(name, at);
    return o->GetComponent<BallistaArrowNew>();
  }
  // Damage is measured against the maximum, so the result is right only for a defender who began
  // at full health; one who was already hurt would show a loss before anything struck.
  float Lost(battle::Defender* d) const { return d->GetCurMaxHP() - d->GetCurHP(); }
};

// --- The force line ---

struct ForceCase {
  float distance;  ///< z distance to the defence line. Metres.
  float force;
};

// The force is a straight line through two points, 11.65 at 12.647 m and 16 at 21.85 m, and it
// carries on past both ends instead of being held there. The cases beyond the ends would fail if
// the distance were clamped.
TEST_F(ArtilleryTest, APiecesForceFollowsItsLineOnBothSidesOfItsEnds) {
  engine::GameObject* line = world.CreateObject("DefenceLine");
  line->transform.SetPosition(Vec3(5, 0, 10));
  line->AddComponent<LinePost>();
  engine::GameObject* o = world.CreateObject("Piece");
  auto* piece = o->AddComponent<CatapultAI>();
  // The slope is 4.35 / 9.203, about 0.473 of force per metre. At 0 m that gives 11.65 - 5.98 =
  // 5.67, and at 40 m it gives 16 + 8.58 = 24.58.
  const float slope = (16 - 11.65f) / (21.85f - 12.647f);
  const std::vector<ForceCase> cases = {
      {12.647f, 11.65f}, {21.85f, 16}, {17.2485f, 13.825f},                   // the ends and the middle
      {0, 11.65f - 12.647f * slope}, {6, 11.65f - 6.647f * slope},             // short of the near end
      {30, 16 + 8.15f * slope}, {40, 16 + 18.15f * slope},                     // past the far end
  };
  for (const auto& c : cases) {
    // Only z counts: the piece stands well off to the side.
    o->transform.SetPosition(Vec3(-30, 2, 10 - c.distance));
    // The count reads the piece's place at the moment of the call, so it has to be repeated after
    // each move. For 12.647 m the piece stands at z -2.647, and its 35 m to the side and 2 m of
    // height add nothing.
    piece->CountNeededForce();
    EXPECT_NEAR(piece->DistToAnkor(), c.distance, 1e-3) << c.distance;
    EXPECT_NEAR(piece->CurShootForce(), c.force, 1e-3) << c.distance;
  }
  // A ballista's heavy arrow takes 1.12 times the force.
  piece->_type = CatapultAI::TYPE::BALLISTA;
  // At the far end the plain line gives exactly 16, which leaves the ballista's factor as the sole
  // difference: 16 * 1.12 = 17.92.
  o->transform.SetPosition(Vec3(0, 0, 10 - 21.85f));
  piece->CountNeededForce();
  EXPECT_NEAR(piece->CurShootForce(), 16 * 1.12f, 1e-3);
}

// CountNeededForce is not called here and the piece does not walk to a place, so its force keeps
// the starting value of zero. The test pins that firing still goes through, with the zero handed
// on to the stone.
TEST_F(ArtilleryTest, APieceThatFiresBeforeItsArrivalShootsWithForceZero) {
  Solid("Ground", "Ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  engine::GameObject* o = world.Instantiate("Catapult", Vec3(0, 0, -20));
  auto* piece = o->GetComponent<CatapultAI>();
  Settle();
  piece->StartFiring();
  ASSERT_TRUE(RunUntil([&] { return piece->ShotsFired() == 1; }, 10));
  EXPECT_EQ(piece->CurShootForce(), 0);
  // The first entry of the magazine is the first one fired, and its handle still leads to the
  // stone after the launch.
  auto* stone = piece->_loadedStones[0]->GetComponent<BallistaArrowNew>();
  EXPECT_EQ(stone->Force(), 0);
}

// --- Projectiles and damage areas ---

TEST_F(ArtilleryTest, AStoneOnTheWallHurtsEachDefenderInReachOncePerAreaForHalfASecond) {
  // The wall's near face lies at z -0.5. The stone starts at z -2, so it has 1.5 m to fly, at a
  // height well inside the wall's 0 to 5 m.
  Solid("Wall", "Walls", Vec3(0, 2.5f, 0), Vec3(20, 5, 1));
  auto* nearWall = MakeDefender("NearWall", Vec3(0, 0, -0.9f));  // in both areas
  auto* aside = MakeDefender("Aside", Vec3(1.8f, 0, -0.9f));     // in the big area only
  auto* far = MakeDefender("Far", Vec3(8, 0, -1));               // out of reach
  auto* late = MakeDefender("Late", Vec3(0, 0, -30));            // walks in after the areas are gone
  auto* enemy = MakeEnemy("Enemy", Vec3(0.5f, 0, -1));
  Settle();
  const float enemyHp = enemy->GetCurHP();

  BallistaArrowNew* stone = Projectile("Stone", Vec3(0, 1, -2));
  stone->Fly(10, engine::LookRotation(engine::kForward));
  ASSERT_TRUE(RunUntil([&] { return !stone->IsFlying(); }, 1));
  EXPECT_EQ(stone->Body()->Velocity(), Vec3(0)) << "stopped where it struck";
  EXPECT_FALSE(stone->gameObject().Child(0)->ActiveSelf()) << "its body is hidden";
  // The areas are fetched through the stone after the strike. The small one has no parent by then,
  // so it stays where the stone struck whatever becomes of the stone itself.
  engine::GameObject* small = stone->_smallDamageArea.Get();
  engine::GameObject* big = stone->_bigDamageArea.Get();
  EXPECT_EQ(small->Parent(), nullptr);
  EXPECT_TRUE(small->ActiveSelf());
  EXPECT_TRUE(big->ActiveSelf());
  EXPECT_TRUE(stone->_woodBreak->gameObject().ActiveSelf()) << "the wall's break effect";
  EXPECT_FALSE(stone->_groundBreak->gameObject().ActiveSelf());

  world.RunSeconds(0.1);
  // The two areas have separate ranges, 20 to 30 for the small and 5 to 10 for the big. A defender
  // in both therefore loses 25 to 40 and one in the big area alone 5 to 10, so the totals tell
  // which areas reached whom.
  const float both = Lost(nearWall), one = Lost(aside);
  EXPECT_GE(both, 20 + 5);
  EXPECT_LE(both, 30 + 10);
  EXPECT_GE(one, 5);
  EXPECT_LE(one, 10);
  EXPECT_EQ(Lost(far), 0);
  EXPECT_EQ(enemy->GetCurHP(), enemyHp) << "a stone of the enemy's side spares enemies";

  // Standing on inside the areas hurts no more; they go after 0.5 s.
  world.RunSeconds(0.3);
  // About 0.4 s have passed since the strike, so the areas are still on. Equal totals mean that an
  // area remembers whom it has hurt and does not count again on later steps.
  EXPECT_EQ(Lost(nearWall), both);
  EXPECT_EQ(Lost(aside), one);
  // This brings the time since the strike to about 0.55 s, just past the areas' half second.
  world.RunSeconds(0.15);
  EXPECT_FALSE(small->ActiveSelf());
  EXPECT_FALSE(big->ActiveSelf());
  // He is put exactly where the first defender was hurt, so only the end of the areas can explain
  // his full health.
  late->transform().SetPosition(Vec3(0, 0, -0.9f));
  world.RunSeconds(0.2);
  EXPECT_EQ(Lost(late), 0);
}

TEST_F(ArtilleryTest, IgnoredCollidersAndOtherLayersNeitherStopNorHurt) {
  Solid("Ground", "Ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  // This box is on a layer that does stop projectiles, so the ignore tag alone must let the arrow
  // through. The crate behind it has no such tag and is passed because of its layer. Both reach
  // from y -1 to 5, which leaves no way over or under at 2 m.
  Solid("Scaffold", "Walls", Vec3(0, 2, 1.5f), Vec3(8, 6, 0.4f), war::kIgnoreTag);
  Solid("Crate", "Default", Vec3(0, 2, 2.5f), Vec3(8, 6, 0.4f));
  // He stands between the two screens, which end at z 1.7 and begin again at z 2.3. A strike on
  // either would open the damage areas right beside him, so his health also shows that nothing
  // went off there.
  auto* d = MakeDefender("ByTheScaffold", Vec3(0, 0, 1.9f));
  Settle();
  // An arrow flat along +z at 2 m passes both screens and comes down on the ground beyond.
  BallistaArrowNew* arrow = Projectile("HeavyArrow", Vec3(0, 2, 0));
  arrow->Fly(12, engine::LookRotation(engine::kForward));
  ASSERT_TRUE(RunUntil([&] { return !arrow->IsFlying(); }, 3));
  const Vec3 at = arrow->transform().Position();
  EXPECT_GT(at.z, 5.5f) << "flew on through both";
  EXPECT_LT(at.y, 0.4f) << "stopped by the ground";
  EXPECT_TRUE(arrow->_groundBreak->gameObject().ActiveSelf());
  // The wait outlasts the half second the areas live, so any harm they could do has been done
  // before the check.
  world.RunSeconds(0.6);
  EXPECT_EQ(Lost(d), 0);
}

TEST_F(ArtilleryTest, ARestructuredProjectileIsAtRestWithItsEffectsAndAreasBack) {
  BallistaArrowNew* stone = Projectile("Stone", Vec3(0, 50, 0));
  // The effect's local place is noted before the flight, because it is the measure for where the
  // damage areas have to be after the reset.
  const Vec3 woodAt = stone->_woodBreak->transform().LocalPosition();
  stone->Fly(15, engine::LookRotation(engine::kForward));
  world.RunSeconds(0.5);
  ASSERT_TRUE(stone->IsFlying()) << "nothing to strike up here";
  // The stone must really be moving here, or the zero velocity checked after the reset would prove
  // nothing.
  ASSERT_GT(glm::length(stone->Body()->Velocity()), 1);

  engine::GameObject* holder = world.CreateObject("Holder");
  holder->transform.SetPosition(Vec3(3, 2, 3));
  // The reset leaves the stone inactive and does not place it. The caller hangs it on its
  // launcher, zeroes the local position and only then switches it on, so it never appears at the
  // spot where its flight ended.
  stone->Restructure();
  EXPECT_FALSE(stone->gameObject().ActiveSelf());
  stone->gameObject().SetParent(holder, false);
  stone->transform().SetLocalPosition(Vec3(0));
  stone->gameObject().SetActive(true);
  EXPECT_EQ(stone->Body()->Velocity(), Vec3(0));
  // With gravity on, the stone would sink away from its holder during the second that follows,
  // even though its velocity has been zeroed.
  EXPECT_FALSE(stone->Body()->useGravity);
  EXPECT_FALSE(stone->IsFlying());
  world.RunSeconds(1);
  EXPECT_EQ(stone->transform().Position(), Vec3(3, 2, 3)) << "it waits on its launcher";
  for (engine::GameObject* a : {stone->_smallDamageArea.Get(), stone->_bigDamageArea.Get()}) {
    // The areas have to belong to the stone again, since a strike leaves the small one without a
    // parent; otherwise they would not travel with the next shot.
    EXPECT_EQ(a->Parent(), &stone->gameObject());
    EXPECT_EQ(a->transform.LocalPosition(), woodAt) << "at the wood effect's place";
  }
  EXPECT_TRUE(stone->gameObject().Child(0)->ActiveSelf()) << "its body shows again";
}

TEST_F(ArtilleryTest, AMagazineOfOneFiresTheSameStoneEveryCycleResetOnTheLauncher) {
  Solid("Ground", "Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 400));
  engine::GameObject* line = world.CreateObject("DefenceLine");
  line->transform.SetPosition(Vec3(0, 0, 0));
  line->AddComponent<LinePost>();
  engine::GameObject* o = world.Instantiate("Catapult", Vec3(0, 0, -15));
  auto* piece = o->GetComponent<CatapultAI>();
  // Keep only the first stone.
  for (std::size_t i = 1; i < piece->_loadedStones.size(); ++i) world.Destroy(piece->_loadedStones[i].Get());
  // The entries go as well as the objects. Destroying the stones alone would leave their empty
  // handles in the list, and the magazine would still count as longer than one.
  piece->_loadedStones.resize(1);
  engine::GameObject* stoneObj = piece->_loadedStones[0].Get();
  auto* stone = stoneObj->GetComponent<BallistaArrowNew>();
  Settle();
  // The piece is placed by hand and does not arrive anywhere, so the force has to be counted here;
  // without this call it would fire with zero.
  piece->CountNeededForce();
  piece->StartFiring();
  ASSERT_TRUE(RunUntil([&] { return piece->ShotsFired() == 1; }, 10));
  EXPECT_TRUE(stone->IsFlying());
  EXPECT_FALSE(piece->FirstShoot()) << "one entry: the pass is over after one shot";
  // The piece stands 15 m from the line, 2.353 m past the near end, which gives about 11.65 + 1.11
  // = 12.76. A value above 11.65 shows that the counted force reached the stone.
  EXPECT_GT(stone->Force(), 11.65f);
  // The next cycle puts the same stone back on the spawn place, at rest.
  ASSERT_TRUE(RunUntil([&] { return stoneObj->ActiveSelf() && stoneObj->Parent() == piece->_stoneSpawnPlace.Get(); }, 10));
  // The loaded place is compared with itself a little later, which catches a stone that is back on
  // the launcher but still drifts with its old speed or falls.
  const Vec3 loadedAt = stoneObj->transform.Position();
  world.RunSeconds(0.1);
  EXPECT_EQ(stoneObj->transform.Position(), loadedAt);
  EXPECT_EQ(stone->Body()->Velocity(), Vec3(0));
  ASSERT_TRUE(RunUntil([&] { return piece->ShotsFired() == 2; }, 10));
  EXPECT_TRUE(stone->IsFlying());
}

// --- The castle's catapults ---

TEST_F(ArtilleryTest, CastleCatapultsShootWithForcesInRangeAndStopAfterTheCurrentCycle) {
  Solid("Ground", "Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 400));
  auto* enemy = MakeEnemy("Target", Vec3(0, 0, -12));
  // Turned by 180 degrees the catapult faces -z, the side on which the target stands.
  engine::GameObject* o = world.Instantiate("CastleCatapult", Vec3(0, 0, 0), engine::YawRotation(180));
  auto* cat = o->GetComponent<CastleCatapultAI>();
  Settle();
  (void)enemy;
  cat->StartFiring();
  std::vector<float> forces;
  int seen = 0;
  // The time limit ends the loop if the catapult stalls, and the size check after it then reports
  // the failure instead of the test hanging.
  while (forces.size() < 6 && world.Clock().time < 120) {
    world.Step();
    // The count is compared after each step, so a shot's force is read in the very step it was
    // fired, before a later cycle can replace it.
    if (cat->ShotsFired() != seen) {
      seen = cat->ShotsFired();
      forces.push_back(cat->CurShootForce());
    }
  }
  ASSERT_EQ(forces.size(), 6u);
  for (float f : forces) {
    // The field holds no defence line, so these forces owe nothing to a distance. They only have
    // to lie between 10 and 11.5.
    EXPECT_GE(f, 10);
    EXPECT_LE(f, 11.5f);
  }
  // Switched off while reloading: that cycle still shoots, no other follows.
  ASSERT_TRUE(RunUntil([&] { return cat->Loaded(); }, 1));
  world.RunSeconds(0.5);
  cat->StopFiring();
  ASSERT_TRUE(RunUntil([&] { return cat->ShotsFired() == 7; }, 10));
  // Six shots had to fit into 120 s above, which is at most 20 s a cycle on average, so 30 s of
  // silence is long enough to show that no eighth shot is coming.
  world.RunSeconds(30);
  EXPECT_EQ(cat->ShotsFired(), 7);
  EXPECT_FALSE(cat->Loaded());
}

TEST_F(ArtilleryTest, ACastleStoneHurtsEnemiesAndSparesDefenders) {
  Solid("Ground", "Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 400));
  engine::GameObject* o = world.Instantiate("CastleCatapult", Vec3(0, 0, 0), engine::YawRotation(180));
  auto* cat = o->GetComponent<CastleCatapultAI>();
  Settle();
  // The stone is picked before the firing begins, as the first entry is the one that goes with the
  // first shot.
  auto* stone = cat->_loadedStones[0]->GetComponent<BallistaArrowNew>();
  cat->StartFiring();
  ASSERT_TRUE(RunUntil([&] { return cat->ShotsFired() == 1; }, 20));
  ASSERT_TRUE(RunUntil([&] { return !stone->IsFlying(); }, 5));
  // Put an enemy and a defender where it struck, just as the areas come on again.
  const Vec3 at = stone->_smallDamageArea->transform.Position();
  // Both areas are switched off before the units are placed and come on only once these have
  // settled. The damage then starts from a known moment, with both sides already in reach and the
  // health noted.
  stone->_smallDamageArea->SetActive(false);
  stone->_bigDamageArea->SetActive(false);
  auto* enemy = MakeEnemy("Enemy", Vec3(at.x, 0, at.z));
  // At 0.3 m from the enemy he is well within the same reach, so it is his side that spares him
  // and not his distance.
  auto* d = MakeDefender("Defender", Vec3(at.x + 0.3f, 0, at.z));
  Settle();
  const float hp = enemy->GetCurHP();
  stone->_smallDamageArea->SetActive(true);
  stone->_bigDamageArea->SetActive(true);
  world.RunSeconds(0.2);
  EXPECT_LT(enemy->GetCurHP(), hp);
  EXPECT_EQ(Lost(d), 0);
}

}  // namespace

// --- The wave's artillery through the spawner ---

namespace {

// The fixture loads the war scene and gives the spawner one template of each kind, so the tests
// know which pieces a wave can bring. The castle's catapult is placed before the attack so that
// the spawner can command it too.
class ArtilleryWave : public ArtilleryTest {
 protected:
  void SetUp() override {
    world.LoadScene("WarTest");
    spawner = world.Instance<war::NewWaveSpawner>();
    ASSERT_NE(spawner, nullptr);
    spawner->_Catapults = {engine::TemplateRef{"Catapult"}};
    spawner->_Ballistas = {engine::TemplateRef{"Ballista"}};
    engine::GameObject* line = world.CreateObject("DefenceLine");
    // The line's z of 4 is the number the tests subtract when they check a piece's distance.
    line->transform.SetPosition(Vec3(0, 0, 4));
    line->AddComponent<LinePost>();
    castle = world.Instantiate("CastleCatapult", Vec3(12, 0, 6), engine::YawRotation(180))->GetComponent<CastleCatapultAI>();
    Settle();
  }
  // Handles of destroyed pieces are skipped, so the size is the number still alive. The pointers
  // are good only until a piece is destroyed; code that outlives one needs a handle.
  std::vector<CatapultAI*> Pieces() {
    std::vector<CatapultAI*> out;
    for (auto& h : spawner->CatapultsAndBallistas())
      if (h) out.push_back(h.Get());
    return out;
  }
  war::NewWaveSpawner* spawner = nullptr;
  CastleCatapultAI* castle = nullptr;
};

TEST_F(ArtilleryWave, PiecesGatherWithTheirForceFireAtTheBossesCommandAndBreakAfterTheVictory) {
  spawner->SpawnOrcsWave(3, 0, 0, 1, 0, 0, 1);
  ASSERT_TRUE(RunUntil([&] {
    auto p = Pieces();
    return p.size() == 2 && p[0]->GetOrderState() == CatapultAI::OrderState::STAND_WAIT_GATHER_WAVE &&
           p[1]->GetOrderState() == CatapultAI::OrderState::STAND_WAIT_GATHER_WAVE;
  }, 90)) << "both pieces reach their places";
  auto pieces = Pieces();
  EXPECT_EQ(pieces[0]->_type, CatapultAI::TYPE::BALLISTA) << "ballistas first";
  EXPECT_EQ(pieces[1]->_type, CatapultAI::TYPE::CATAPULT);
  for (auto* p : pieces) {
    EXPECT_GT(p->transform().Forward().z, 0.999f) << "facing the castle: " << p->transform().Forward().x;
    // The piece keeps the distance it counted on arrival. Comparing it with the present place
    // shows that it was not counted at the spawn point or somewhere on the way.
    EXPECT_NEAR(p->DistToAnkor(), std::fabs(p->transform().Position().z - 4), 0.5f) << "from where it arrived";
    EXPECT_GT(p->DistToAnkor(), 10);
    const float line = p->ForceForDistance(p->DistToAnkor());
    EXPECT_NEAR(p->CurShootForce(), p->_type == CatapultAI::TYPE::BALLISTA ? line * 1.12f : line, 1e-4);
    EXPECT_FALSE(p->AttackMode());
  }

  spawner->LaunchAttack();
  ASSERT_EQ(spawner->CastleCatapults().size(), 1u);
  // The command falls 10 s after the launch. The check at 9.9 s finds all quiet, and the one at
  // 10.05 s finds the castle and the first piece in attack mode. The second piece joins by 10.65
  // s.
  world.RunSeconds(9.9);
  EXPECT_FALSE(castle->AttackMode()) << "not before the boss's command";
  EXPECT_FALSE(pieces[0]->AttackMode());
  world.RunSeconds(0.15);
  EXPECT_TRUE(castle->AttackMode());
  EXPECT_TRUE(pieces[0]->AttackMode());
  EXPECT_FALSE(pieces[1]->AttackMode()) << "the next piece a moment later";
  world.RunSeconds(0.6);
  EXPECT_TRUE(pieces[1]->AttackMode());
  ASSERT_TRUE(RunUntil([&] { return pieces[0]->ShotsFired() >= 1 && pieces[1]->ShotsFired() >= 1 && castle->ShotsFired() >= 1; }, 15));

  // The last foot unit falls: the castle's catapults stop, the pieces break one after another.
  const engine::Handle<engine::GameObject> first(&pieces[0]->gameObject()), second(&pieces[1]->gameObject());
  // The damage is far above what a foot unit can bear, so they all fall in one go and the very
  // next step has to notice the victory.
  for (auto* u : wartest::Living(spawner->AllEnemiesAlive())) u->Record()->GetDamage(10000);
  world.Step();
  EXPECT_FALSE(castle->AttackMode());
  EXPECT_TRUE(pieces[0]->IsBroken());
  // A broken piece hides its mesh at once, but its object lives on for a while, which is why its
  // removal is awaited separately below.
  EXPECT_FALSE(pieces[0]->_meshRenderer->Enabled());
  world.RunSeconds(0.55);
  EXPECT_TRUE(pieces[1]->IsBroken());
  ASSERT_TRUE(RunUntil([&] { return !first && !second; }, 3));
  const int shots = castle->ShotsFired();
  world.RunSeconds(20);
  EXPECT_LE(castle->ShotsFired(), shots + 1) << "only the cycle under way";
}

TEST_F(ArtilleryWave, TheHerosAttackKeyLeavesThePiecesAloneAndTheirTestKeyOrdersTheAttack) {
  spawner->SpawnOrcsWave(3, 0, 0, 1, 0, 0, 1);
  // It is enough that both pieces exist; they need not have reached their places for the test key
  // to order the attack.
  ASSERT_TRUE(RunUntil([&] { return Pieces().size() == 2; }, 90));
  auto& input = world.System<engine::Input>();
  // The key is held for one step and released for another, so the press is seen once and is over
  // before the next key is tried.
  input.SetKey("F", true);
  world.Step();
  input.SetKey("F", false);
  world.Step();
  for (auto* p : Pieces()) EXPECT_FALSE(p->AttackMode()) << "F is the hero's blow";
  input.SetKey("K", true);
  world.Step();
  input.SetKey("K", false);
  world.Step();
  for (auto* p : Pieces()) EXPECT_TRUE(p->AttackMode());
}

TEST_F(ArtilleryWave, APieceRemovedWithoutItsBreakTakesItsFiredShotsAndTheirEffectsAlong) {
  // The replay removes the wave's pieces at once; shots they fired have left them
  // and, with their impact effects, must not stay on the field war after war.
  spawner->SpawnOrcsWave(3, 0, 0, 1, 0, 0, 1);
  ASSERT_TRUE(RunUntil([&] {
    auto p = Pieces();
    return p.size() == 2 && p[0]->GetOrderState() == CatapultAI::OrderState::STAND_WAIT_GATHER_WAVE &&
           p[1]->GetOrderState() == CatapultAI::OrderState::STAND_WAIT_GATHER_WAVE;
  }, 90));
  std::vector<engine::Handle<engine::GameObject>> shotParts;
  // The walk takes in the stone and everything below it, its effects and damage areas included. It
  // has to be done before the attack, while these are still attached; later they could not be
  // found from the piece or the stone.
  std::function<void(engine::GameObject*)> collect = [&](engine::GameObject* o) {
    shotParts.emplace_back(o);
    for (auto* c : o->Children()) collect(c);
  };
  for (auto* p : Pieces())
    for (auto& h : p->_loadedStones)
      if (h) collect(h.Get());
  // Without this an empty list would pass the final count with nothing having been tested.
  ASSERT_GE(shotParts.size(), 4u);
  spawner->LaunchAttack();
  // Two shots from each piece make sure that several projectiles have left their launcher before
  // the army is removed.
  ASSERT_TRUE(RunUntil([&] { return Pieces()[0]->ShotsFired() >= 2 && Pieces()[1]->ShotsFired() >= 2; }, 40));
  world.RunSeconds(3);  // the last shots land

  spawner->DestroyAllArmy();
  // The destroyed objects are given two frames to go before the handles are counted; a handle
  // reads as false once its object is gone.
  world.RunFrames(2);
  int left = 0;
  for (auto& h : shotParts) left += h ? 1 : 0;
  EXPECT_EQ(left, 0) << "of " << shotParts.size() << " shots and effects";
}

}  // namespace
