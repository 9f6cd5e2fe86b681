// The record trees of the two save files: their JSON layout, reading with
// missing, null and unknown keys, the fault on wrong types, and the
// store-then-notify rule of the writable forms.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state/army_state.h"
#include "core/state/player_state.h"

namespace {

using core::ParseSaveText;
using core::SaveJsonText;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// Reads text into a fresh tree of T.
template <class T>
std::unique_ptr<T> Load(const std::string& text) {
  // Each call builds a new tree, so a key that the text lacks keeps the value the constructor gave
  // it. The caller owns the tree.
  auto t = std::make_unique<T>();
  t->ReadJson(ParseSaveText(text));
  return t;
}

// The whole text is compared, so this fixes the key names, their order and the absence of spaces.
// Unset texts are written as null, an empty list as [].
TEST(StateRecords, FreshPlayerStateWritesEveryKeyWithNullForUnsetTexts) {
  core::MutablePlayerState state;
  EXPECT_EQ(SaveJsonText(state.ToJson()),
            R"({"Bank":{"Gems":0,"Beans":0,"Coins":0,"MiracleStones":0},"Inventory":{"Arrows":0},)"
            R"("Quests":{"NpcId":null,"QuestId":null,"CompletedQuets":[],"QuestState":0},)"
            R"("CharStats":{"Level":0,"MaxHealth":0,"MaxEnergy":0},)"
            R"("ArsenalData":{"WeaponSpotsUnlocked":0,"WeaponSpots":[]},"Equipment":{"WeaponId":null}})");
}

// The text must stand exactly as the writer lays it out, because input and output are compared as
// strings. Coins holds 2147483647, the largest 32-bit signed value, and Beans a negative one.
TEST(StateRecords, PlayerStateRoundTripKeepsEveryValue) {
  const std::string text =
      R"({"Bank":{"Gems":7,"Beans":-3,"Coins":2147483647,"MiracleStones":1},"Inventory":{"Arrows":12},)"
      R"("Quests":{"NpcId":"","QuestId":"q-1","CompletedQuets":["a","b"],"QuestState":2},)"
      R"("CharStats":{"Level":4,"MaxHealth":120,"MaxEnergy":150},)"
      R"("ArsenalData":{"WeaponSpotsUnlocked":2,"WeaponSpots":[{"SpotIndex":0,"ItemId":"IronSword","State":2},)"
      R"({"SpotIndex":1,"ItemId":null,"State":1}]},"Equipment":{"WeaponId":"Ünïcode ✓"}})";
  auto state = Load<core::MutablePlayerState>(text);
  EXPECT_EQ(SaveJsonText(state->ToJson()), text);
  EXPECT_EQ(state->Quests().NpcId(), "");
  // The getter gives "" for an ItemId that was null, yet the comparison above needs null to be
  // written back. An unset text and an empty one, such as NpcId here, therefore look alike to
  // readers but stay different in the file.
  EXPECT_EQ(state->ArsenalData().WeaponSpots()[1]->ItemId(), "");
  const core::ReadonlyPlayerState& view = *state;
  // Through the read-only view a list element is reached with a dot, while the writable list hands
  // out pointers.
  EXPECT_EQ(view.ArsenalData().WeaponSpots()[0].ItemId(), "IronSword");
  EXPECT_EQ(state->Quests().QuestState(), core::QuestState::Completed);
}

// Enums go into the file as numbers: Archer is 1, Knight 2, Wall 0 and Rest 4. Renumbering an enum
// would change the meaning of existing saves.
TEST(StateRecords, ArmyStateRoundTripWritesEnumsAsNumbers) {
  core::MutableArmyState army;
  auto unit = std::make_shared<core::MutableUnitData>();
  unit->SetId("6f1c2d3e-0000-4000-8000-000000000001");
  unit->SetUnitType(core::UnitType::Archer);
  unit->SetUnitLocation(core::UnitLocation::Wall);
  army.Units().push_back(unit);
  // No id is set on this unit, which is why the expected text has a null Id for it.
  auto queued = std::make_shared<core::MutableUnitProgressData>();
  queued->SetUnitType(core::UnitType::Knight);
  // This value is far beyond 32 bits, so the field and the JSON number must both carry 64-bit
  // integers.
  queued->SetSpawnTime(638400000000000000);
  queued->SetUnitLocation(core::UnitLocation::Rest);
  army.UnitsInProgress().push_back(queued);

  const std::string text = SaveJsonText(army.ToJson());
  EXPECT_EQ(text,
            R"({"Units":[{"Id":"6f1c2d3e-0000-4000-8000-000000000001","UnitType":1,"UnitLocation":0}],)"
            R"("UnitsInProgress":[{"Id":null,"UnitType":2,"SpawnTime":638400000000000000,"UnitLocation":4}]})");
  EXPECT_EQ(SaveJsonText(Load<core::MutableArmyState>(text)->ToJson()), text);
}

// A null child or a null list counts as a missing one and leaves the defaults. A null number does
// not: the next test expects an error for it.
TEST(StateRecords, MissingNullAndUnknownKeysLeaveDefaults) {
  // No "Bank", no "CompletedQuets", a null child, a null list and keys no record knows.
  auto state = Load<core::MutablePlayerState>(
      R"({"Quests":{"QuestId":"q","Extra":[1,2]},"CharStats":null,"ArsenalData":{"WeaponSpots":null},"Future":{"x":1}})");
  EXPECT_EQ(state->Bank().Coins(), 0);
  EXPECT_EQ(state->Bank().Gems(), 0);
  EXPECT_TRUE(state->Quests().CompletedQuets().empty());
  EXPECT_EQ(state->Quests().QuestId(), "q");
  EXPECT_EQ(state->CharStats().Level(), 0);
  EXPECT_TRUE(state->ArsenalData().WeaponSpots().empty());
  // Unknown keys are skipped on reading and not kept, so loading and saving again drops them from
  // the file.
  EXPECT_EQ(SaveJsonText(state->ToJson()).find("Future"), std::string::npos);

  auto army = Load<core::MutableArmyState>(R"({"Units":[{"UnitType":2}]})");
  ASSERT_EQ(army->Units().size(), 1u);
  // Wall has the number 0, so a unit without a stored location stands on the wall.
  EXPECT_EQ(army->Units()[0]->UnitLocation(), core::UnitLocation::Wall);
  EXPECT_TRUE(army->UnitsInProgress().empty());
}

// The error text must contain the path to the bad value, with list positions counted from 0: in
// ["a",null] the null is reported at /Quests/CompletedQuets/1.
TEST(StateRecords, WrongTypesFailTheWholeReadNamingThePath) {
  struct Case {
    const char* text;
    const char* path;
  };
  // Numbers are neither rounded nor converted: 1.5, true and "12" are all refused for Coins. The
  // two long numbers lie one step outside the 32-bit range at either end.
  const Case cases[] = {
      {R"({"Bank":{"Coins":"12"}})", "/Bank/Coins"},
      {R"({"Bank":{"Coins":1.5}})", "/Bank/Coins"},
      {R"({"Bank":{"Coins":true}})", "/Bank/Coins"},
      {R"({"Bank":{"Coins":null}})", "/Bank/Coins"},
      {R"({"Bank":{"Coins":2147483648}})", "/Bank/Coins"},
      {R"({"Bank":{"Coins":-2147483649}})", "/Bank/Coins"},
      {R"({"Bank":[]})", "/Bank"},
      {R"({"Quests":{"NpcId":5}})", "/Quests/NpcId"},
      {R"({"Quests":{"CompletedQuets":"a"}})", "/Quests/CompletedQuets"},
      {R"({"Quests":{"CompletedQuets":["a",null]}})", "/Quests/CompletedQuets/1"},
      {R"({"ArsenalData":{"WeaponSpots":[{"SpotIndex":0},7]}})", "/ArsenalData/WeaponSpots/1"},
      {R"({"ArsenalData":{"WeaponSpots":[{"State":"Unlocked"}]}})", "/ArsenalData/WeaponSpots/0/State"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Every case gets its own tree, so nothing read in one can show up in the next.
    core::MutablePlayerState state;
    try {
      state.ReadJson(ParseSaveText(c.text));
      // This records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "read without error";
    } catch (const core::SaveFormatError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.path));
    }
  }
  core::MutableArmyState army;
  // The number is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one, and it
  // must be refused rather than wrapped to -1.
  EXPECT_THROW(army.ReadJson(ParseSaveText(R"({"UnitsInProgress":[{"SpawnTime":18446744073709551615}]})")),
               core::SaveFormatError);
  // The outer brace is never closed. Broken JSON raises the same error type as a wrong value, so
  // one catch covers both.
  EXPECT_THROW(ParseSaveText(R"({"Bank":{"Coins":1})"), core::SaveFormatError);
}

TEST(StateRecords, SettersStoreThenNotifyEvenWithTheSameValue) {
  core::MutablePlayerState state;
  std::vector<int> seen;
  int storedWhenNotified = -1;
  auto sub = state.Bank().OnCoinsChanged.Subscribe([&](int v) {
    seen.push_back(v);
    storedWhenNotified = state.Bank().Coins();
  });
  state.Bank().SetCoins(5);
  state.Bank().SetCoins(5);
  EXPECT_THAT(seen, ElementsAre(5, 5));
  EXPECT_EQ(storedWhenNotified, 5);

  // A subscriber through the read-only view, removed when it goes away.
  const core::ReadonlyPlayerState& view = state;
  std::vector<std::string> ids;
  {
    // The subscription lives as long as the returned object. It ends with this block, so the later
    // change to "r" is not heard.
    auto idSub = view.Quests().OnQuestIdChanged.Subscribe([&](const std::string& id) { ids.push_back(id); });
    state.Quests().SetQuestId("q");
  }
  state.Quests().SetQuestId("r");
  EXPECT_THAT(ids, ElementsAre("q"));
}

// Coins really changes from 0 to 40 here, so the silence is not due to an equal value. Whoever
// shows state must refresh it after a load, as no callback will.
TEST(StateRecords, ReadingRaisesNoNotification) {
  core::MutablePlayerState state;
  int calls = 0;
  auto a = state.Bank().OnCoinsChanged.Subscribe([&](int) { ++calls; });
  auto b = state.Quests().OnQuestStateChanged.Subscribe([&](core::QuestState) { ++calls; });
  state.ReadJson(ParseSaveText(R"({"Bank":{"Coins":40},"Quests":{"QuestState":1}})"));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(state.Bank().Coins(), 40);
}

TEST(StateRecords, CopyFromNotifiesAndSharesListElements) {
  auto source = Load<core::MutablePlayerState>(
      R"({"Bank":{"Coins":9},"Quests":{"QuestId":null,"CompletedQuets":["x"]},)"
      R"("ArsenalData":{"WeaponSpots":[{"SpotIndex":3,"State":2}]}})");
  core::MutablePlayerState target;
  // The old text is set before subscribing, so the one "quest" entry below comes from the copy.
  // The source has null there, which must replace "old".
  target.Quests().SetQuestId("old");
  std::vector<std::string> order;
  auto c = target.Bank().OnCoinsChanged.Subscribe([&](int v) { order.push_back("coins " + std::to_string(v)); });
  auto q = target.Quests().OnQuestIdChanged.Subscribe([&](const std::string&) { order.push_back("quest"); });
  target.CopyFrom(*source);
  // The order shows that the copy announces the bank before the quests.
  EXPECT_THAT(order, ElementsAre("coins 9", "quest"));
  EXPECT_EQ(SaveJsonText(target.ToJson()), SaveJsonText(source->ToJson()));  // null stays null
  // This compares pointers: both trees hold the same spot object after the copy, so a change made
  // to it through one tree is visible in the other.
  EXPECT_EQ(target.ArsenalData().WeaponSpots()[0], source->ArsenalData().WeaponSpots()[0]);
  // Copying a tree onto itself must not empty its lists, which clearing the target before reading
  // the source would do.
  target.CopyFrom(target);
  EXPECT_EQ(target.ArsenalData().WeaponSpots().size(), 1u);
}

}  // namespace
