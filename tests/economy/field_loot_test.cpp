// The war's equipment loot in the default town, over several wars played
// through the mode switch: every item that falls is a wearable item chosen
// by the town's pickup registry, and the field's loot stays bounded because
// each item goes when its time is up.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "core/flow/mode_changer.h"
#include "core/partners.h"
#include "hero/wearing_item.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/waves/loot_spawner.h"
#include "war/waves/new_wave_spawner.h"
#include "town_war_fixture.h"

namespace {

using hero::WearingItem;
using Modes = core::ModeChanger::Modes;

/// What an untouched item dropped at war lasts: the start delay and its war time.
double WarLife(const WearingItem& item) { return WearingItem::kStartDelay + item._destroyBeforeInteractTime; }

class FieldLoot : public wartest::TownWar {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadWarTown(true));
    // Every fall drops equipment, so each war leaves a heap to watch.
    spawned_ = spawner->unitSpawned.Subscribe([this](war::NewOrcAI& u) {
      units.emplace_back(&u);
      if (auto* loot = u.GetComponent<war::LootSpawner>()) {
        loot->_goldChance = loot->_gemsChance = loot->_cardChance = 0;
        loot->_itemChance = 100;
        ++looters;
      }
    });
    ended_ = spawner->waveEnded.Subscribe([this](int) { ++wins; });
  }

  struct Drop {
    engine::Handle<WearingItem> item;
    double at;
    double life;
  };
  /// Notes every item new on the ground since the last look.
  void Track() {
    for (auto* item : world.FindObjectsOfType<WearingItem>()) {
      if (std::any_of(drops.begin(), drops.end(), [&](const Drop& d) { return d.item.Get() == item; })) continue;
      drops.push_back({engine::Handle<WearingItem>(item), world.Clock().time, WarLife(*item)});
    }
    pickups = std::max(pickups, world.FindObjectsOfType<war::LootPickup>().size());
  }
  bool Run(const std::function<bool()>& done, double seconds) {
    return RunUntil([&] {
      Track();
      return done();
    }, seconds);
  }
  /// Peace, preparation with its wave in formation, war, every foot unit
  /// felled as it comes, and the boss home into peace again.
  bool PlayWar() {
    switcher->SetMode(0);
    switcher->SetMode(1);
    const std::size_t before = units.size();
    auto gathered = [&] {
      auto l = wartest::Living(units);
      return units.size() > before && !spawner->IsSpawning() && !l.empty() &&
             std::all_of(l.begin(), l.end(), [](war::NewOrcAI* u) {
               return u->GetOrderState() == war::NewOrcAI::OrderState::STAND_WAIT_GATHER_WAVE;
             });
    };
    if (!Run(gathered, 120)) return false;
    switcher->SetMode(2);
    if (!Run([&] { return spawner->AttackLaunched(); }, 2)) return false;
    const int won = wins;
    if (!Run([&] {
          for (auto* u : wartest::Living(units)) u->Record()->GetDamage(100000);
          return wins > won;
        }, 120))
      return false;
    return Run([&] { return core::ModeChanger::CurrentMode(world) == Modes::PIECE; }, 120);
  }
  /// Every item past its time is gone, every younger one still lies there.
  void ExpectItemsGoOnTime(int war) {
    const double now = world.Clock().time;
    for (const auto& d : drops) {
      const double age = now - d.at;
      if (age > d.life + 0.1) {
        EXPECT_FALSE(d.item) << "war " << war << ": an item " << age << " s old is still there";
      }
      if (age < d.life - 0.1) {
        EXPECT_TRUE(d.item) << "war " << war << ": an item went after " << age << " s";
      }
    }
  }

  std::vector<Drop> drops;
  int looters = 0, wins = 0;
  std::size_t pickups = 0;

 private:
  engine::Subscription spawned_, ended_;
};

TEST_F(FieldLoot, WarsDropWearableItemsThatGoOnTheirTimeSoTheFieldStaysBounded) {
  const int kWars = 8;
  std::size_t most = 0;
  for (int war = 1; war <= kWars; ++war) {
    ASSERT_TRUE(PlayWar()) << "war " << war;
    world.RunSeconds(40);  // a while of peace
    Track();
    ExpectItemsGoOnTime(war);
    most = std::max(most, world.FindObjectsOfType<WearingItem>().size());
  }
  ASSERT_EQ(wins, kWars);
  const double end = world.Clock().time;
  ASSERT_GT(end - drops.front().at, drops.front().life + 60) << "the first war's loot has had its time";

  // One item per fall, each a wearable item of the registry's lists, none of the loot's stand-ins.
  EXPECT_EQ(int(drops.size()), looters);
  EXPECT_EQ(pickups, 0u) << "no coin, gem or card was asked for";
  std::map<hero::ItemTypes, int> types;
  for (const auto& d : drops) EXPECT_GT(d.life, 360.0) << "dropped at war: the long time";
  for (auto* item : world.FindObjectsOfType<WearingItem>()) {
    ++types[item->GetItemType()];
    EXPECT_GE(item->GetNumber(), 1) << "never a special award";
    EXPECT_FALSE(item->SpawnedInArsenal());
  }
  // What lies there is what fell within the last item time, far fewer than all that fell.
  const auto lying = world.FindObjectsOfType<WearingItem>().size();
  const auto recent = std::count_if(drops.begin(), drops.end(), [&](const Drop& d) { return end - d.at <= d.life; });
  EXPECT_EQ(lying, std::size_t(recent));
  EXPECT_LT(lying, drops.size());
  EXPECT_LT(most, drops.size());
  // Finding better items raised the best numbers found.
  const int best = world.Prefs().GetInt("HighestArmourNumber", 1) + world.Prefs().GetInt("HighestHelmetNumber", 1) +
                   world.Prefs().GetInt("HighestWeaponNumber", 1);
  EXPECT_GT(best, 3 + int(drops.size()) / 3);

  // Left alone, the field empties.
  world.RunSeconds(drops.back().life + 1 - (end - drops.back().at));
  EXPECT_TRUE(world.FindObjectsOfType<WearingItem>().empty());
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

}  // namespace
