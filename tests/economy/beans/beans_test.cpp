// Beans in the default town: the rows fill at peace with as many beans as
// their stored count, keep that count through a restart within the peace
// and are full again the next peace; a bean the hero touches pays one bean
// and 5 experience once; a chest throws real beans that wait to be taken;
// a collector pulls beans with no hero about.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "economy/beans/bean_controller.h"
#include "economy/beans/beans_spawn_point.h"
#include "economy/chests/chest_new.h"
#include "economy/chests/chests_manager.h"
#include "engine/physics/collider.h"
#include "hero/level_manager.h"
#include "restartable_town.h"
#include "scripted_draws.h"

namespace {

using economy::BeanController;
using economy::BeansSpawnPoint;
using engine::Vec3;

class TownBeans : public testing_support::RestartableTown {
 protected:
  /// The first row of the bean stock scene.
  BeansSpawnPoint* Row() {
    for (auto* row : world->FindObjectsOfType<BeansSpawnPoint>())
      if (row->_serialNum == 1) return row;
    return nullptr;
  }
  int StoredLeft() { return Prefs().GetInt(BeansSpawnPoint::SavedName(1), -1); }
  float Xp() { return hero::LevelManager::I(*world)->CurrentXP(); }
  int Level() { return hero::LevelManager::I(*world)->CurrentLevel(); }
  /// The hero steps onto place k, touching it and its neighbours, and away again.
  void TouchAround(int k) {
    Put(Row()->_beanPlaces[std::size_t(k)].spawnPoint - Vec3(0, Row()->_height, 0), 1.0);
    Put({6, 0, 30}, 0.2);
  }
};

TEST_F(TownBeans, ARowFillsAtPeaceKeepsItsCountThroughARestartAndIsFullAgainTheNextPeace) {
  StartNew();
  world->RunSeconds(1);  // 10 places, one every 0.05 s
  BeansSpawnPoint* row = Row();
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->_beanPlaces.size(), 10u);
  EXPECT_EQ(row->Occupied(), 10);
  EXPECT_EQ(StoredLeft(), 10);

  const int beans = Beans();
  TouchAround(1);  // places 0, 1 and 2
  EXPECT_EQ(Beans(), beans + 3);
  EXPECT_EQ(StoredLeft(), 7) << "each collected bean lowers the count at once";
  EXPECT_EQ(Row()->Occupied(), 7);

  Start();  // the same peace
  world->RunSeconds(1);
  ASSERT_EQ(Row()->Occupied(), 7);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(Row()->_beanPlaces[std::size_t(k)].empty, k >= 7) << "the first places, place " << k;

  Mode(1);
  EXPECT_EQ(Row()->Occupied(), 0) << "preparation clears the row";
  EXPECT_EQ(StoredLeft(), 10) << "and stores it full";
  world->RunSeconds(1);
  EXPECT_EQ(Count<BeanController>(), 0) << "no bean of any row is left";
  Mode(2);
  Mode(0);
  world->RunSeconds(1);
  EXPECT_EQ(Row()->Occupied(), 10) << "the next peace fills the whole row";
}

TEST_F(TownBeans, ABeanPaysOneBeanAndFiveExperienceOnce) {
  StartNew();
  world->RunSeconds(1);
  BeansSpawnPoint* row = Row();
  ASSERT_NE(row, nullptr);
  const int beans = Beans();
  const float xp = Xp();
  const int level = Level();
  // Only place 9's bean: from beyond the row's end.
  Put(row->_beanPlaces[9].spawnPoint + Vec3(0.55f, -row->_height, 0), 1.0);
  Put({6, 0, 30}, 1.0);
  EXPECT_EQ(Beans(), beans + 1);
  ASSERT_EQ(Level(), level);
  EXPECT_FLOAT_EQ(Xp(), xp + 5);
  EXPECT_EQ(StoredLeft(), 9);
  EXPECT_EQ(world->System<economy::BeanNews>().collectedThisPeace, 1);
  EXPECT_TRUE(Row()->_beanPlaces[9].empty);
  // Back on the empty place: nothing more.
  Put(Row()->_beanPlaces[9].spawnPoint + Vec3(0.55f, -Row()->_height, 0), 1.0);
  EXPECT_EQ(Beans(), beans + 1);
  EXPECT_FLOAT_EQ(Xp(), xp + 5);
}

TEST_F(TownBeans, TheStoredCountIsClampedToTheRow) {
  struct Case {
    int stored, expected;
  } cases[] = {{7, 7}, {0, 0}, {-3, 0}, {25, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Start([&](engine::Preferences& p) {
      p.DeleteAll();
      p.SetInt(BeansSpawnPoint::SavedName(1), c.stored);
    });
    world->RunSeconds(1);
    EXPECT_EQ(Row()->Occupied(), c.expected);
    EXPECT_EQ(StoredLeft(), c.expected);
  }
}

TEST_F(TownBeans, TheSpecialBeansShareIsRoundedHalfToEven) {
  struct Case {
    int specials, materials, chance;
  } cases[] = {{1, 3, 25}, {1, 7, 12}, {0, 3, 0}, {0, 0, 0}, {1, 0, 100}, {1, 1, 50}, {3, 5, 38}};
  for (const auto& c : cases)
    EXPECT_EQ(BeansSpawnPoint::SpecialChance(c.specials, c.materials), c.chance) << c.specials << "/" << c.materials;
}

TEST_F(TownBeans, AChestThrowsRealBeansThatWaitOnTheGroundUntilTaken) {
  StartNew();
  world->RunSeconds(1);
  auto* manager = world->FindObjectOfType<economy::ChestsManager>();
  ASSERT_NE(manager, nullptr);
  economy::ChestNew* chest = manager->Permanent()[0];
  const int rowBeans = Count<BeanController>();
  const int beans = Beans();
  // Beans only: the other groups' rolls miss.
  wartest::ScriptedDraws draws({0, 99, 99, 99, 99, 99, 99});
  world->System<economy::ChestDraws>().scripted = draws.Fn();
  Put(chest->transform().Position(), 0.2);
  world->System<economy::ChestDraws>().scripted = nullptr;
  Put({6, 0, 45}, 8);
  const int thrown = chest->_beansNum;
  ASSERT_GT(thrown, 0);
  EXPECT_EQ(Count<BeanController>(), rowBeans + thrown);
  EXPECT_EQ(Beans(), beans) << "nothing credited before the hero takes them";
  std::vector<Vec3> lying;
  for (auto* b : world->FindObjectsOfType<BeanController>())
    if (b->_saveName.empty()) {
      EXPECT_FALSE(b->_spawningFromChest) << "landed";
      lying.push_back(b->transform().Position());
    }
  ASSERT_EQ(int(lying.size()), thrown);
  // Each is owed until taken, and struck off as the hero takes it.
  const auto owed = [&] {
    int n = 0;
    for (const auto& e : economy::pending_loot::Read(*world))
      for (const auto& p : e.pieces) n += p.kind == economy::ChestPiece::Kind::BEAN ? p.amount : 0;
    return n;
  };
  EXPECT_EQ(owed(), thrown);
  for (const Vec3& at : lying) {
    Put({at.x, 0, at.z}, 0.6);
    EXPECT_EQ(owed() + Beans() - beans, thrown) << "paid or owed, never both";
  }
  Put({6, 0, 45}, 0.5);
  EXPECT_EQ(Beans(), beans + thrown);
  EXPECT_EQ(Count<BeanController>(), rowBeans);
  EXPECT_FALSE(Prefs().HasKey(economy::pending_loot::kKey));
  Start();
  EXPECT_EQ(Beans(), beans + thrown) << "not paid again at the next start";
}

TEST_F(TownBeans, ACollectorPullsBeansInWithNoHeroAboutAndTheRowCountStopsAtNothing) {
  StartNew();
  world->RunSeconds(1);
  BeansSpawnPoint* row = Row();
  ASSERT_NE(row, nullptr);
  // The count already at 0 (a damaged store): a collected bean leaves it there.
  Prefs().SetInt(row->_savedName, 0);
  auto* o = world->CreateObject("Collector");
  o->transform.SetPosition(row->_beanPlaces[0].spawnPoint);
  auto* box = o->AddComponent<engine::SphereCollider>();
  box->isTrigger = true;
  box->radius = 0.4f;
  o->AddComponent<economy::BeansCollector>();
  // And no hero at all to credit: the bean still pays into the bank.
  world->Destroy(&hero->gameObject());
  hero = nullptr;
  const int beans = Beans();
  world->RunSeconds(2);
  EXPECT_GE(Beans(), beans + 1) << "pulled in and paid";
  EXPECT_EQ(StoredLeft(), 0);
  EXPECT_TRUE(row->_beanPlaces[0].empty);
  for (const auto& line : world->GetLog().Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
