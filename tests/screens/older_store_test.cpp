// The older resource store: a first start stores each currency's start
// value and wave and day 1, a returning start shows what was stored; each
// operation moves its own key and label; the developer keys; the screens it
// hides and shows.

#include <gtest/gtest.h>

#include <functional>

#include "defence/ballista/ballista_controller.h"
#include "engine/input/input.h"
#include "engine/presentation/canvas.h"
#include "engine/presentation/render.h"
#include "engine/world.h"
#include "screens/game_controller.h"
#include "temp_dir.h"
#include "war_fixtures.h"

namespace {

using screens::GameController;

// Drives the store component in a bare world and reads each result back twice, from its getters or
// labels and from the world's Prefs, so a value that is shown but not stored fails. Start() builds
// the store with its labels and runs one frame, so stored values have to be in Prefs before it is
// called. The operations and developer keys then work on that one store, and their amounts add up
// through a test. The last two tests load the town instead and check the black arrow stock
// together with the wall ballista.
class OlderStore : public ::testing::Test {
 protected:
  OlderStore() : world(testing_support::TestOptions(dir, true)) {}

  engine::Handle<engine::Text3D> NewLabel(const std::string& name) {
    return engine::Handle<engine::Text3D>(world.CreateObject(name)->AddComponent<engine::Text3D>());
  }
  /// The store with all its labels and objects, through its first frame.
  void Start() {
    // Wave and day are stored as soon as the component is added, before a label is set. The
    // currencies wait for the Step below, so the handles and the start beans set in between are in
    // place when they are read.
    store = world.CreateObject("Store")->AddComponent<GameController>();
    store->_CoinsText = NewLabel("Coins");
    store->_CrystalsText = NewLabel("Crystals");
    store->_BeansText = NewLabel("Beans");
    store->_BlackArrowsText = NewLabel("BlackArrows");
    store->_WaveNumberText = NewLabel("Wave");
    store->_dayNumUI = NewLabel("Day");
    // The one start value set here. The 8000 coins, 10 crystals and 6 black arrows that the tests
    // expect are the component's own defaults.
    store->_startBeans = 7;
    map = world.CreateObject("CastleMap");
    store->_CastleMap = engine::Handle<engine::GameObject>(map);
    mainUI = world.CreateObject("MainUI");
    store->_mainUI = engine::Handle<engine::GameObject>(mainUI);
    world.Step();
  }
  std::string Text(const engine::Handle<engine::Text3D>& label) { return label.Get()->text; }
  // The fallback of -1 marks a missing key and keeps it apart from a stored 0, which is a valid
  // stock.
  int Pref(const char* key) { return world.Prefs().GetInt(key, -1); }

  // Declared before the world because members are built in this order and destroyed in reverse:
  // the constructor passes the directory to the world's options, and it has to outlive the world.
  testing_support::TempDir dir;
  engine::World world;
  GameController* store = nullptr;
  engine::GameObject *map = nullptr, *mainUI = nullptr;
};

TEST_F(OlderStore, AFirstStartStoresTheStartValuesAndWaveAndDayAtOnce) {
  // This store gets no frame, so what is found in Prefs after it comes from its creation alone.
  GameController* early = world.CreateObject("Early")->AddComponent<GameController>();
  EXPECT_EQ(Pref(screens::kCurrentWaveKey), 1) << "stored when created";
  EXPECT_EQ(Pref(screens::kCurrentDayKey), 1);
  EXPECT_EQ(early->GetCurrentWave(), 1);
  EXPECT_EQ(Pref(screens::kCoinsKey), -1) << "the currencies wait for the start";
  // Removed at once, before Start() runs a frame; otherwise this store would start too and could
  // store its own currencies ahead of the one under test. Its wave and day stay in Prefs.
  world.DestroyImmediate(&early->gameObject());

  Start();
  EXPECT_EQ(store->GetCurrentGold(), 8000);
  EXPECT_EQ(store->GetCurrentCrystals(), 10);
  EXPECT_EQ(store->GetCurrentBeans(), 7);
  EXPECT_EQ(store->GetCurrentArrows(), 6);
  EXPECT_EQ(Text(store->_CoinsText), "8000");
  EXPECT_EQ(Text(store->_BlackArrowsText), "6");
  EXPECT_EQ(store->GetCurrentDay(), 1);
  EXPECT_FALSE(map->ActiveSelf()) << "the castle map is hidden at the start";
}

TEST_F(OlderStore, AReturningStartShowsWhatWasStored) {
  auto& prefs = world.Prefs();
  // The crystals key is left out on purpose. The store falls back for each key by itself, so
  // crystals read the start value 10 while the other four stocks and counters keep what is stored.
  prefs.SetInt(screens::kCoinsKey, 12);
  // Start() sets 7 start beans, so a store that took 0 for a missing key would read 7 here. The
  // black arrows check the same against their default of 6.
  prefs.SetInt(screens::kBeansKey, 0);
  prefs.SetInt(screens::kBlackArrowsKey, 0);
  prefs.SetInt(screens::kCurrentWaveKey, 4);
  prefs.SetInt(screens::kCurrentDayKey, 9);
  Start();
  EXPECT_EQ(store->GetCurrentGold(), 12);
  EXPECT_EQ(store->GetCurrentBeans(), 0) << "a stored 0 is no missing key";
  EXPECT_EQ(store->GetCurrentArrows(), 0);
  EXPECT_EQ(store->GetCurrentCrystals(), 10);
  EXPECT_EQ(store->GetCurrentWave(), 4);
  EXPECT_EQ(store->GetCurrentDay(), 9);
  // No frame runs between the call and the checks: the key and the label both have to change
  // within the call, 4 to 5 here and 9 to 10 for the day.
  store->IncreaseCurrentWave();
  EXPECT_EQ(Text(store->_WaveNumberText), "Wave 5");
  EXPECT_EQ(Pref(screens::kCurrentWaveKey), 5);
  store->SetNextDay();
  EXPECT_EQ(Text(store->_dayNumUI), "Day 10");
  EXPECT_EQ(Pref(screens::kCurrentDayKey), 10);
}

// One call and the signed change it should make to one key. The change is relative to the value
// just before the call, so a row depends on the rows above it.
struct Operation {
  const char* what;
  std::function<void(GameController&)> call;
  const char* key;
  int change;
};

TEST_F(OlderStore, EachOperationMovesItsOwnKeyAndLabel) {
  Start();
  // The order matters, as the stocks carry over. Coins go 8000 + 30 - 8030 = 0. Black arrows go 6
  // + 3 - 2 = 7, and taking 50 from those 7 stops at 0, which is why the last row expects -7 and
  // not -50.
  const Operation ops[] = {
      {"AddCoins", [](GameController& s) { s.AddCoins(30); }, screens::kCoinsKey, 30},
      {"DecreaseCoins", [](GameController& s) { s.DecreaseCoins(8030); }, screens::kCoinsKey, -8030},
      {"AddCrystals", [](GameController& s) { s.AddCrystals(5); }, screens::kCrystalsKey, 5},
      {"DecreaseCrystals", [](GameController& s) { s.DecreaseCrystals(3); }, screens::kCrystalsKey, -3},
      {"AddBeans", [](GameController& s) { s.AddBeans(4); }, screens::kBeansKey, 4},
      {"AddBean", [](GameController& s) { s.AddBean(); }, screens::kBeansKey, 1},
      {"DecreaseBeans", [](GameController& s) { s.DecreaseBeans(2); }, screens::kBeansKey, -2},
      {"AddBlackArrows", [](GameController& s) { s.AddBlackArrows(3); }, screens::kBlackArrowsKey, 3},
      {"SubstractBlackArrows", [](GameController& s) { s.SubstractBlackArrows(2); }, screens::kBlackArrowsKey, -2},
      {"SubstractBlackArrows past the stock", [](GameController& s) { s.SubstractBlackArrows(50); },
       screens::kBlackArrowsKey, -7},
  };
  // Keys and labels run in parallel: index k has to mean the same currency in both arrays.
  const char* keys[] = {screens::kCoinsKey, screens::kCrystalsKey, screens::kBeansKey, screens::kBlackArrowsKey};
  const engine::Handle<engine::Text3D> labels[] = {store->_CoinsText, store->_CrystalsText, store->_BeansText,
                                                   store->_BlackArrowsText};
  for (const Operation& op : ops) {
    int before[4];
    // All four keys are noted, not just the operation's own, so a call that also moves another
    // currency is caught.
    for (int k = 0; k < 4; ++k) before[k] = Pref(keys[k]);
    op.call(*store);
    for (int k = 0; k < 4; ++k) {
      // Made a std::string so that the text is compared; two char pointers would compare
      // addresses.
      const bool own = std::string(keys[k]) == op.key;
      EXPECT_EQ(Pref(keys[k]), before[k] + (own ? op.change : 0)) << op.what << " on " << keys[k];
      if (own) {
        EXPECT_EQ(Text(labels[k]), std::to_string(Pref(keys[k]))) << op.what;
      }
    }
  }
  EXPECT_EQ(store->GetCurrentGold(), 0) << "the coins may be spent to nothing";
  EXPECT_EQ(store->GetCurrentArrows(), 0) << "the black arrows never go below nothing";
}

TEST_F(OlderStore, DeveloperKeysAndTheScreensItHides) {
  Start();
  auto& input = world.System<engine::Input>();
  // The key acts in each frame it is down: 3 frames give 150 coins. The 2 frames after the release
  // would show up in the total if it went on paying.
  input.SetKey("M", true);
  world.RunFrames(3);
  input.SetKey("M", false);
  world.RunFrames(2);
  EXPECT_EQ(store->GetCurrentGold(), 8000 + 3 * 50) << "50 a frame while held";
  input.SetKey("B", true);
  world.RunFrames(2);
  input.SetKey("B", false);
  world.RunFrames(1);
  EXPECT_EQ(store->GetCurrentBeans(), 7 + 2 * 50);
  // Unlike M and B, this key acts on the press and not on the hold, so 4 frames down move the day
  // from 1 to 2 and not to 5.
  input.SetKey("N", true);
  world.RunFrames(4);
  input.SetKey("N", false);
  world.RunFrames(1);
  EXPECT_EQ(store->GetCurrentDay(), 2) << "a press, however long, is one day";
  EXPECT_EQ(Text(store->_dayNumUI), "Day 2");

  store->TurnOffUI();
  EXPECT_FALSE(mainUI->ActiveSelf());
  store->TurnOnUI();
  EXPECT_TRUE(mainUI->ActiveSelf());
}

TEST_F(OlderStore, TheTreasuryHidesTheScreenAndTheAttackButtonsImage) {
  engine::GameObject* attack = world.CreateObject("Attack");
  auto* image = attack->AddComponent<engine::ScreenImage>();
  engine::GameObject* ui = world.CreateObject("MainUI");
  // Set before it is created, as the scene sets it.
  engine::GameObject* o = world.CreateObject("Store");
  // While the object is inactive the component's creation work waits, so both handles are set
  // before it runs. No label is set in this test, so the store also has to start with those
  // handles empty.
  o->SetActive(false);
  auto* s = o->AddComponent<GameController>();
  s->_attackButton = engine::Handle<engine::GameObject>(attack);
  s->_mainUI = engine::Handle<engine::GameObject>(ui);
  o->SetActive(true);
  world.Step();
  s->TurnOffTreasuryUI();
  EXPECT_FALSE(ui->ActiveSelf());
  // The button's image is what gets switched, so the check reads the component's enabled flag and
  // not the object's active state.
  EXPECT_FALSE(image->Enabled());
  s->TurnOnTreasuryUI();
  EXPECT_TRUE(ui->ActiveSelf());
  EXPECT_TRUE(image->Enabled());
}

// Uses the store that the town itself holds, found by type, where OlderStore builds its own.
class TownStore : public wartest::WarWorld {};

TEST_F(TownStore, AFirstStartInTheTownStoresNoBlackArrowsUnlessToldAndTheWallBallistaLoadsWhenItHas) {
  LoadTown();
  world.RunFrames(3);
  auto* store = world.FindObjectOfType<GameController>();
  auto* ballista = world.FindObjectOfType<defence::BallistaController>();
  ASSERT_TRUE(store && ballista);
  // The bare component defaults to 6, but the town's store starts with 0. The key check below is
  // needed because a getter reading 0 can't tell a stored 0 from nothing stored.
  EXPECT_EQ(store->GetCurrentArrows(), 0) << "no dragons raid the town";
  EXPECT_TRUE(world.Prefs().HasKey(screens::kBlackArrowsKey)) << "a first start stores its stock";
  EXPECT_FALSE(ballista->Loaded());
}

TEST_F(TownStore, AFirstStockOfBlackArrowsLoadsTheWallBallistaThatStartedBeforeIt) {
  // The hook changes the start stock after the town's store exists but before the first frame,
  // while no stock has been stored yet. Set after the start, it would come too late to count as a
  // first stock.
  LoadTown([](engine::World& w) { w.FindObjectOfType<GameController>()->_startBlackArrows = 6; });
  world.RunFrames(3);
  auto* store = world.FindObjectOfType<GameController>();
  auto* ballista = world.FindObjectOfType<defence::BallistaController>();
  ASSERT_TRUE(store && ballista);
  EXPECT_EQ(store->GetCurrentArrows(), 6);
  EXPECT_TRUE(ballista->Loaded()) << "it started before the stock was stored, and loads all the same";
  EXPECT_EQ(store->GetCurrentDay(), 1);
}

}  // namespace
