// Stored variables over the world's preference store, and their registry.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/stored/stored_var.h"
#include "core/stored/vars_manager.h"
#include "temp_dir.h"

namespace {

using ::testing::ElementsAre;

class StoredVarTest : public ::testing::Test {
 protected:
  StoredVarTest() : world(testing_support::TestOptions(dir, true)), prefs(world.Prefs()) {}
  // The order of these members matters: the world is built from the folder's path and prefs refers
  // into the world. Destruction runs in reverse, so the world is gone before its folder.
  testing_support::TempDir dir;
  engine::World world;
  engine::Preferences& prefs;
};

// Only a stored 1 reads as true. With 2 in the store and a default of true the result is still
// false, because the default counts only when the key is absent.
TEST_F(StoredVarTest, BoolIsStoredAsOneAndZero) {
  struct Case {
    const char* name;
    std::optional<int> stored;  // what the store holds before the first read
    bool defaultValue;
    bool reads;
  };
  const Case cases[] = {
      {"empty store, default true", std::nullopt, true, true},
      {"empty store, default false", std::nullopt, false, false},
      {"1", 1, false, true},
      {"0", 0, true, false},
      {"2 is not true", 2, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prefs.DeleteAll();
    if (c.stored) prefs.SetInt("flag", *c.stored);
    // A new variable is needed for every case, since one that has been read answers from its cache
    // and would miss the new stored value.
    core::StorageBoolVar flag(prefs, "flag", c.defaultValue);
    EXPECT_EQ(flag.Val(), c.reads);
    EXPECT_EQ(prefs.HasKey("flag"), c.stored.has_value()) << "a read writes nothing";
  }
  core::StorageBoolVar flag(prefs, "flag", true);
  flag.SetVal(false);
  // The fallback 99 is neither 0 nor 1, so a key that was never written cannot pass for a stored
  // false or true.
  EXPECT_EQ(prefs.GetInt("flag", 99), 0);
  EXPECT_FALSE(flag.Val());
  flag.SetVal(true);
  EXPECT_EQ(prefs.GetInt("flag", 99), 1);
}

// The store is consulted at the first Val(), not in the constructor. From then on the variable
// answers from memory and direct writes to the same key go unnoticed.
TEST_F(StoredVarTest, ReadsLazilyOnceAndWritesEveryChange) {
  core::StorageIntVar level(prefs, "Barracks", 1);
  prefs.SetInt("Barracks", 4);  // before the first read: seen
  EXPECT_EQ(level.Val(), 4);
  prefs.SetInt("Barracks", 9);  // after it: the cache wins
  EXPECT_EQ(level.Val(), 4);

  core::StorageIntVar missing(prefs, "stacks_used_building_7", 0);
  // The default is returned without being saved. The key appears only with the first SetVal.
  EXPECT_EQ(missing.Val(), 0);
  EXPECT_FALSE(prefs.HasKey("stacks_used_building_7"));
  missing.SetVal(3);
  EXPECT_EQ(prefs.GetInt("stacks_used_building_7"), 3);

  // Two objects on one key keep their own caches once both are read.
  core::StorageIntVar a(prefs, "shared", 0), b(prefs, "shared", 0);
  EXPECT_EQ(a.Val(), 0);
  EXPECT_EQ(b.Val(), 0);
  // This writes 5 to the store, but b has already cached 0 and is not told. Had b not been read
  // before, it would have picked up 5. Code that needs a current value should share one object per
  // key.
  a.SetVal(5);
  EXPECT_EQ(b.Val(), 0);
}

// SetVal updates the cache, runs the subscribers and then writes the store. A subscriber that
// needs the new value must ask the variable, because the store still has the old one.
TEST_F(StoredVarTest, OnChangedRunsBeforeTheStoreAndOnEveryWrite) {
  core::StorageStringVar name(prefs, "name", "none");
  name.SetVal("old");
  std::vector<std::string> seen;
  auto sub = name.OnChanged.Subscribe([&](const std::string& v) {
    seen.push_back(v + " store=" + prefs.GetString("name") + " val=" + name.Val());
  });
  name.SetVal("new");
  // A write past the variable makes store and cache differ. The cache already holds "new", so only
  // a SetVal that does not skip equal values can repair the store.
  prefs.SetString("name", "meddled");
  name.SetVal("new");  // the same value: notified and stored all the same
  EXPECT_THAT(seen, ElementsAre("new store=old val=new", "new store=meddled val=new"));
  EXPECT_EQ(prefs.GetString("name"), "new");
}

TEST_F(StoredVarTest, LongAndDoubleAreStoredAsText) {
  core::StorageLongVar big(prefs, "big", 0);
  // The number exceeds 32 bits and is kept as decimal text, so it must be read with GetString
  // rather than GetInt.
  big.SetVal(1234567890123LL);
  EXPECT_EQ(prefs.GetString("big"), "1234567890123");
  // A second object has no cache yet, so this goes through the stored text.
  EXPECT_EQ(core::StorageLongVar(prefs, "big", 0).Val(), 1234567890123LL);
  EXPECT_EQ(core::StorageLongVar(prefs, "unset", -77).Val(), -77);
  prefs.SetString("bad", "12abc");
  // The whole text has to be a number. The leading 12 in "12abc" is not taken, and the default 5
  // is returned without an error.
  EXPECT_EQ(core::StorageLongVar(prefs, "bad", 5).Val(), 5) << "unreadable text gives the default";

  core::StorageDoubleVar ratio(prefs, "ratio", 0);
  ratio.SetVal(0.1);
  EXPECT_EQ(prefs.GetString("ratio"), "0.1");
  ratio.SetVal(1.0 / 3.0);
  // The comparison is exact, without a tolerance: the text must carry enough digits to restore the
  // same double, while 0.1 above still comes out as plain "0.1".
  EXPECT_EQ(core::StorageDoubleVar(prefs, "ratio", 0).Val(), 1.0 / 3.0) << "reads back exactly";
  EXPECT_EQ(core::StorageDoubleVar(prefs, "bad", 2.5).Val(), 2.5);
}

TEST_F(StoredVarTest, DateRoundTripsToTheSecond) {
  // The extra 0.75 second is lost in the store. It is cut, not rounded, as rounding up from
  // 23:59:59 would land in the next year.
  const core::DateTime moment = core::DateTime::FromParts(2024, 12, 31, 23, 59, 59).AddSeconds(0.75);
  core::StorageDateVar timer(prefs, "timer_forge", moment.AddSeconds(-10));
  timer.SetVal(moment);
  EXPECT_EQ(prefs.GetString("timer_forge"), "12/31/2024 23:59:59");
  // The first variable would answer from its cache, so a fresh one is used to read the text back.
  // Its different default shows that the value came from the store.
  core::StorageDateVar fresh(prefs, "timer_forge", core::DateTime{});
  EXPECT_EQ(fresh.Val(), moment.TruncatedToSecond());
  EXPECT_EQ(fresh.Val().ToParts().second, 59);

  const core::DateTime fallback = core::DateTime::FromParts(2020, 2, 29, 8, 5, 3);
  EXPECT_EQ(core::StorageDateVar(prefs, "timer_none", fallback).Val(), fallback);
  // The month comes first in the stored form, so 31 is no valid month and the fallback is
  // returned.
  prefs.SetString("timer_bad", "31/12/2024 23:59:59");
  EXPECT_EQ(core::StorageDateVar(prefs, "timer_bad", fallback).Val(), fallback);
  // Single digits without leading zeros are accepted, and 1/5 is the fifth of January.
  prefs.SetString("timer_short", "1/5/2024 9:03:07");
  EXPECT_EQ(core::StorageDateVar(prefs, "timer_short", fallback).Val(), core::DateTime::FromParts(2024, 1, 5, 9, 3, 7));
}

// This kind of variable is given no store at all; its name does not become a key.
TEST_F(StoredVarTest, MemoryVariableNeverTouchesTheStore) {
  core::RVar<int> counter("counter", 3);
  EXPECT_EQ(counter.Val(), 3);
  counter.SetVal(4);
  EXPECT_EQ(counter.Val(), 4);
  EXPECT_FALSE(prefs.HasKey("counter"));
}

TEST_F(StoredVarTest, RegistrySetsVariablesFromText) {
  auto& vars = core::VarsManager::Of(world);
  // An unknown name is logged as an error and does not throw, unlike a value that cannot be
  // parsed, tested at the end.
  vars.UpdateVar("Missing", "1");
  EXPECT_THAT(world.GetLog().LinesAt(engine::LogLevel::Error), ElementsAre("Variable [ Missing] not found"));

  core::StorageIntVar level(prefs, "level", 1);
  core::StorageBoolVar done(prefs, "done", false);
  core::StorageLongVar big(prefs, "big", 0);
  core::StorageDoubleVar ratio(prefs, "ratio", 0);
  core::StorageStringVar name(prefs, "name", "");
  vars.RegisterVar(level);
  vars.RegisterVar(done);
  vars.RegisterVar(big);
  vars.RegisterVar(ratio);
  vars.RegisterVar(name);
  std::vector<std::string> changed;
  auto sub = vars.OnVarChanged.Subscribe([&](const std::string& key) { changed.push_back(key); });

  vars.UpdateVar("level", "7");
  vars.UpdateVar("done", "True");
  // The text is parsed by the type of the variable it is meant for; 9000000000 would not fit the
  // int variable.
  vars.UpdateVar("big", "9000000000");
  vars.UpdateVar("ratio", "2.5");
  vars.UpdateVar("name", "Keep");
  EXPECT_EQ(prefs.GetInt("level"), 7);
  EXPECT_EQ(prefs.GetInt("done"), 1);
  EXPECT_EQ(big.Val(), 9000000000LL);
  EXPECT_EQ(ratio.Val(), 2.5);
  EXPECT_EQ(name.Val(), "Keep");
  EXPECT_THAT(changed, ElementsAre("level", "done", "big", "ratio", "name"));

  std::vector<std::string> types, texts;
  // A row holds a text copy of its variable, not a live view, so UpdateValue must run before Val
  // is shown.
  for (auto& row : vars.Rows()) {
    EXPECT_EQ(row.Val, "") << "rows refresh only on UpdateValue";
    row.UpdateValue();
    types.push_back(std::to_string(int(row.Type)));
    texts.push_back(row.Val);
  }
  // Rows keep the order of registration, so the numbers belong to int, bool, long, double and
  // string in turn.
  EXPECT_THAT(types, ElementsAre("2", "0", "3", "1", "4"));
  EXPECT_THAT(texts, ElementsAre("7", "True", "9000000000", "2.5", "Keep"));

  // A bad number reaches the caller as an exception before anything is stored, so the level keeps
  // its 7.
  EXPECT_THROW(vars.UpdateVar("level", "seven"), std::invalid_argument);
  EXPECT_EQ(level.Val(), 7);
}

// The registered variable dies at the end of the inner block. The registry must not hold on to it,
// or the update by name would write through a dangling reference; instead the name counts as
// unknown and no key is created.
TEST_F(StoredVarTest, RegistryForgetsVariablesThatAreGone) {
  auto& vars = core::VarsManager::Of(world);
  {
    core::StorageIntVar temp(prefs, "temp", 0);
    vars.RegisterVar(temp);
  }
  vars.UpdateVar("temp", "3");
  EXPECT_THAT(world.GetLog().LinesAt(engine::LogLevel::Error), ElementsAre("Variable [ temp] not found"));
  EXPECT_FALSE(prefs.HasKey("temp"));
}

}  // namespace
