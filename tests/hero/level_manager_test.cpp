// The hero's level: the need of each level, gains counted one level at a
// time, the cap at the hundredth with its full bar, what a restart brings
// back (also a damaged or capped save), the rank titles; and in the default
// town the level-up's sound, effect and HUD lights, the test key, every
// source of experience reaching the level, and the keep's yard opening.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/enemy_unit.h"
#include "core/bus/message_bus.h"
#include "core/flow/level_locks.h"
#include "core/saves/saves_manager.h"
#include "core/sound/audio_manager.h"
#include "core/state/player_commands.h"
#include "engine/localisation/localisation.h"
#include "engine/presentation/audio.h"
#include "engine/presentation/particles.h"
#include "engine/presentation/render.h"
#include "engine/world.h"
#include "hero/level_manager.h"
#include "hero_town.h"
#include "screens/hud/main_ui_context.h"
#include "temp_dir.h"
#include "war/partners.h"

namespace {

using hero::LevelManager;

// The expected need, worked out apart from the level manager: 1000 for level 1, then a fifth more
// each time, so 1200, 1440 and 1728 for levels 2, 3 and 4. The rows and sums further down lean on
// these four numbers.
double Need(int level) { return 1000.0 * std::pow(1.2, level - 1); }

/// A world of its own with nothing but the level manager, on a data folder
/// that outlives it, so a second world can read what the first one stored.
class Level : public ::testing::Test {
 protected:
  // A savedRank of 0 writes nothing, so the manager finds whatever the data folder already holds.
  // Any higher rank overwrites both keys, which lets one test call this several times without the
  // earlier level leaking into the next.
  LevelManager* Start(int savedRank = 0, float savedXP = 0) {
    // The old world has to go first: a plain assignment would build the new one on the same folder
    // while the old one was still alive. The old level pointer dies with it and is set anew below.
    world.reset();
    world = std::make_unique<engine::World>(testing_support::TestOptions(dir, true));
    if (savedRank > 0) {
      world->Prefs().SetInt(hero::kCurrentRankKey, savedRank);
      world->Prefs().SetFloat(hero::kCurrentXPKey, savedXP);
    }
    // The keys must be in place before this line, since the manager reads and corrects them as it
    // is added, before any step.
    level = world->CreateObject("Hero")->AddComponent<LevelManager>();
    world->Step();
    return level;
  }
  /// Stores as the game does (at the end of the frame), then starts over.
  LevelManager* Restart() {
    world->Step();
    world.reset();
    world = std::make_unique<engine::World>(testing_support::TestOptions(dir, true));
    // No key is written here, unlike in Start, so the level can only come from what the folder
    // kept.
    level = world->CreateObject("Hero")->AddComponent<LevelManager>();
    world->Step();
    return level;
  }
  engine::Preferences& Prefs() { return world->Prefs(); }

  // Declared before the world so that it is destroyed after it: members go in reverse order, and
  // the world works on this folder until its end.
  testing_support::TempDir dir;
  std::unique_ptr<engine::World> world;
  // Owned by the world's hero object. A pointer copied before Start or Restart dangles afterwards,
  // so read this member again.
  LevelManager* level = nullptr;
};

TEST_F(Level, TheNeedOfEachLevelGrowsByAFifth) {
  Start();
  // The tolerance is relative, because the needs span a huge range: 0.01 at level 1, but several
  // hundred thousand at level 99, where the need is about 5.75e10.
  for (int l : {1, 2, 3, 4, 10, 50, 99})
    EXPECT_NEAR(level->NeedFor(l), Need(l), Need(l) * 1e-5) << "level " << l;
  EXPECT_FLOAT_EQ(level->CurrentLevelMaxXP(), 1000);
}

TEST_F(Level, AGainIsCountedOneLevelAtATime) {
  struct Row {
    float startXP;
    std::vector<float> gains;
    int level;
    float xp;
    float need;
  };
  // One call completes at most one level. From 0, a gain of 5000 pays 1000 for level 1 and leaves
  // 4000 at level 2, although that is more than the 1200 needed there. The following gain of 0
  // pays the 1200 and leaves 2800 at level 3.
  const Row rows[] = {
      {900, {150}, 2, 50, 1200},
      {0, {5000}, 2, 4000, 1200},     // the remainder waits for the next gain...
      {0, {5000, 0}, 3, 2800, 1440},  // ...even one of nothing
      {999, {1}, 2, 0, 1200},         // the need reached exactly completes the level
      {0, {30, 30, 10, 50}, 1, 120, 1000},
  };
  for (const Row& r : rows) {
    Start(1, r.startXP);
    for (float g : r.gains) level->AddXP(g);
    EXPECT_EQ(level->CurrentLevel(), r.level) << "from " << r.startXP;
    EXPECT_FLOAT_EQ(level->CurrentXP(), r.xp) << "from " << r.startXP;
    EXPECT_FLOAT_EQ(level->CurrentLevelMaxXP(), r.need) << "from " << r.startXP;
    // Stored with every change, both together.
    EXPECT_EQ(Prefs().GetInt(hero::kCurrentRankKey), r.level);
    EXPECT_FLOAT_EQ(Prefs().GetFloat(hero::kCurrentXPKey), r.xp);
  }
}

TEST_F(Level, ANewGameStoresRankOneAndNoExperienceAtOnce) {
  Start();
  EXPECT_EQ(level->CurrentLevel(), 1);
  EXPECT_TRUE(Prefs().HasKey(hero::kCurrentRankKey));
  EXPECT_TRUE(Prefs().HasKey(hero::kCurrentXPKey));
  EXPECT_EQ(Prefs().GetInt(hero::kCurrentRankKey), 1);
  // The fallback of -1 tells a stored zero from a key that is absent.
  EXPECT_FLOAT_EQ(Prefs().GetFloat(hero::kCurrentXPKey, -1), 0);
  EXPECT_EQ(Restart()->CurrentLevel(), 1);
}

TEST_F(Level, LevelOneHundredStopsExperienceAndShowsAFullBar) {
  Start(99, 0);
  // Taken before the gain, because this need of level 99 is the amount the experience is held at
  // once the cap is reached.
  const float need99 = level->CurrentLevelMaxXP();
  level->AddXP(need99 + 500);
  EXPECT_EQ(level->CurrentLevel(), 100);
  EXPECT_TRUE(level->IsMaxLevel());
  EXPECT_FLOAT_EQ(level->Progress(), 1);
  // The 500 beyond the need is dropped, and the experience is neither reset nor carried over: it
  // stays at the need of level 99, which is what keeps the bar full.
  EXPECT_FLOAT_EQ(level->CurrentXP(), need99);

  // Far more than the need of level 99, so a cap that let experience through would show at once.
  level->AddXP(1e12f);
  level->LevelUp(0.1f);  // the test key at the cap
  EXPECT_EQ(level->CurrentLevel(), 100);
  EXPECT_FLOAT_EQ(level->CurrentXP(), need99);
  EXPECT_EQ(Prefs().GetInt(hero::kCurrentRankKey), 100);
  EXPECT_FLOAT_EQ(Prefs().GetFloat(hero::kCurrentXPKey), need99);
}

TEST_F(Level, ARestartKeepsLevelAndExperience) {
  Start(7, 0);
  level->AddXP(321.5f);
  Restart();
  EXPECT_EQ(level->CurrentLevel(), 7);
  EXPECT_FLOAT_EQ(level->CurrentXP(), 321.5f);
  EXPECT_FLOAT_EQ(level->CurrentLevelMaxXP(), float(Need(7)));
  EXPECT_FALSE(level->IsMaxLevel());

  // A game saved at the cap comes back capped, its bar full.
  Start(99, 0);
  // Exactly the need, which is enough to complete level 99.
  level->AddXP(level->CurrentLevelMaxXP());
  Restart();
  EXPECT_EQ(level->CurrentLevel(), 100);
  EXPECT_TRUE(level->IsMaxLevel());
  EXPECT_FLOAT_EQ(level->Progress(), 1);
  // Read before the next gain, to show that a gain at the cap leaves the stored value alone too.
  const float stored = Prefs().GetFloat(hero::kCurrentXPKey);
  level->AddXP(5000);
  EXPECT_EQ(level->CurrentLevel(), 100);
  EXPECT_FLOAT_EQ(Prefs().GetFloat(hero::kCurrentXPKey), stored);
}

TEST_F(Level, ADamagedSaveComesBackWithinTheLevelsBounds) {
  // For a row that ends at the cap expectXP is not compared; the full bar is checked instead.
  struct Row {
    int rank;
    float xp;
    int level;
    float expectXP;
  };
  const Row rows[] = {
      {3, -50, 3, 0},         // no negative experience
      {3, NAN, 3, 0},         // nor a value that is not a number
      {250, 10, 100, 0},      // above the cap: the cap (XP checked below)
  };
  for (const Row& r : rows) {
    Start(r.rank, r.xp);
    EXPECT_EQ(level->CurrentLevel(), r.level) << "rank " << r.rank;
    if (r.level < 100) {
      EXPECT_FLOAT_EQ(level->CurrentXP(), r.expectXP) << "rank " << r.rank;
      // A gain on top shows that the value is usable again: NaN plus 10 would still be NaN, and
      // -50 plus 10 would be -40.
      level->AddXP(10);
      EXPECT_FLOAT_EQ(level->CurrentXP(), r.expectXP + 10) << "rank " << r.rank;
    } else {
      EXPECT_TRUE(level->IsMaxLevel());
      EXPECT_FLOAT_EQ(level->Progress(), 1);
    }
  }
}

TEST_F(Level, EachDamagedValueIsOneWarningAndTheKeyIsRewrittenBounded) {
  // Each row damages only one of the two values, hence one warning. A negative storedXP means that
  // the stored experience is not compared for that row.
  struct Row {
    const char* what;
    int rank;
    float xp;
    int storedRank;
    float storedXP;
  };
  const Row rows[] = {
      {"a rank below one", -5, 0, 1, 0},
      {"a rank past the top", 101, 0, 100, -1},
      {"experience of -1e30", 3, -1e30f, 3, 0},
      {"experience that is not a number", 3, NAN, 3, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    world.reset();
    world = std::make_unique<engine::World>(testing_support::TestOptions(dir, true));
    world->Prefs().SetInt(hero::kCurrentRankKey, r.rank);
    world->Prefs().SetFloat(hero::kCurrentXPKey, r.xp);
    level = world->CreateObject("Hero")->AddComponent<LevelManager>();
    // No step has run yet, so the warning and the rewritten keys both come from adding the
    // component.
    EXPECT_EQ(world->GetLog().LinesAt(engine::LogLevel::Warning).size(), 1u);
    EXPECT_EQ(Prefs().GetInt(hero::kCurrentRankKey), r.storedRank);
    if (r.storedXP >= 0) {
      EXPECT_FLOAT_EQ(Prefs().GetFloat(hero::kCurrentXPKey, -1), r.storedXP);
    }
    // The new world starts with its own log, so an empty one means that the corrected values were
    // stored and read back without complaint.
    Restart();
    EXPECT_TRUE(world->GetLog().LinesAt(engine::LogLevel::Warning).empty()) << "told once";
  }
}

TEST_F(Level, EachLevelHasItsTitle) {
  // The rows sit on both sides of several changes of title, such as 4 and 5, 9 and 10, or 99 and
  // 100.
  const std::pair<int, const char*> rows[] = {
      {1, "New Captain"}, {4, "New Captain"}, {5, "Captain"},   {9, "Captain"},     {10, "Lieutenant"},
      {19, "Lieutenant"}, {20, "Defender"},   {30, "Major"},    {40, "Guardian"},   {50, "Knight"},
      {60, "General"},    {70, "Commander"},  {80, "Royalty"},  {95, "Legend"},     {99, "Legend"},
      {100, "Hero"},
  };
  for (const auto& [l, title] : rows) EXPECT_STREQ(LevelManager::TitleTerm(l), title) << "level " << l;

  Start(95, 0);
  EXPECT_EQ(level->GetCurrentTitle(), "Legend");
  // Switched after the manager has started: the title is translated when asked for, so it follows
  // the language without a restart.
  ASSERT_TRUE(world->System<engine::Localisation>().SetLanguage("Russian"));
  EXPECT_EQ(level->GetCurrentTitle(), "Легенда");
}

// --- In the default town ------------------------------------------------------

class TownLevel : public herotest::HeroTown {
 protected:
  LevelManager* Lm() { return LevelManager::I(world); }
  screens::MainUIContext* Hud() { return screens::MainUIContext::I(world); }
  // False also when the audio manager or its level-up source is missing, so a test expecting the
  // sound fails instead of crashing.
  bool LevelUpSounds() {
    auto* audio = core::AudioManager::I(world);
    return audio && audio->_levelUp && audio->_levelUp->IsPlaying();
  }
};

TEST_F(TownLevel, TheHudShowsTheLevelAndItsProgress) {
  ASSERT_NE(Lm(), nullptr);
  ASSERT_NE(Hud(), nullptr);
  EXPECT_EQ(Hud()->CurLevelNum.Get(), 1);
  Lm()->AddXP(250);
  EXPECT_EQ(Hud()->CurLevelNum.Get(), 1);
  EXPECT_FLOAT_EQ(Hud()->CurLevelProgressNum.Get(), 0.25f);
  // Between the two gains of a double level the bar stays within its bounds.
  Lm()->AddXP(5000);
  // The total is 5250. Level 1 takes 1000 and leaves 4250 against a need of 1200, about 3.5 bars,
  // shown as 1. The next gain of 0 leaves 3050 against 1440, again shown as 1.
  EXPECT_EQ(Hud()->CurLevelNum.Get(), 2);
  EXPECT_FLOAT_EQ(Hud()->CurLevelProgressNum.Get(), 1);
  Lm()->AddXP(0);
  EXPECT_EQ(Hud()->CurLevelNum.Get(), 3);
  EXPECT_FLOAT_EQ(Hud()->CurLevelProgressNum.Get(), 1);
  Lm()->AddXP(0);
  EXPECT_EQ(Hud()->CurLevelNum.Get(), 4);
  // After the third level-up 1610 is left of the 1728 that level 4 needs, about 0.93, so the bar
  // shows a true fraction again.
  EXPECT_NEAR(Hud()->CurLevelProgressNum.Get(), (5250 - 1000 - 1200 - 1440) / 1728.0, 1e-5);
}

TEST_F(TownLevel, ALevelUpSoundsLightsTheHudAndDimsTheNumberTenSecondsLater) {
  engine::GameObject* effect = Lm()->_levelUpParticle.Get();
  ASSERT_NE(effect, nullptr);
  EXPECT_FALSE(effect->ActiveSelf());
  int glows = 0;
  // Counts only the times the glow is set to true; its going out adds nothing.
  auto counting = Hud()->IsLevelUpGlow.Subscribe([&](const bool& on) { glows += on ? 1 : 0; });

  Lm()->AddXP(1000);
  EXPECT_EQ(Lm()->CurrentLevel(), 2);
  EXPECT_TRUE(LevelUpSounds());
  EXPECT_TRUE(effect->ActiveSelf());
  EXPECT_TRUE(Hud()->IsLevelUpGlow.Get());
  EXPECT_TRUE(Hud()->IsLevelNumberHighlight.Get());
  EXPECT_EQ(glows, 1);

  // A second level-up keeps the number lit for ten seconds after it.
  world.RunSeconds(5);
  Lm()->AddXP(1200);
  EXPECT_EQ(glows, 2) << "each level-up lights the glow anew";
  // Eleven seconds after the first level-up but six after the second: a first timer left running
  // would have put the number out by now.
  world.RunSeconds(6);
  EXPECT_TRUE(Hud()->IsLevelNumberHighlight.Get());
  EXPECT_TRUE(effect->ActiveSelf());
  // Now 10.1 seconds after the second level-up, just past its time.
  world.RunSeconds(4.1);
  EXPECT_FALSE(Hud()->IsLevelNumberHighlight.Get());
  EXPECT_FALSE(effect->ActiveSelf());
}

TEST_F(TownLevel, TheTestKeyLRaisesOneLevel) {
  Input().TapKey("L");
  world.Step();
  EXPECT_EQ(Lm()->CurrentLevel(), 2);
  EXPECT_FLOAT_EQ(Lm()->CurrentXP(), 0.1f);
  // Further frames without a new press must not raise the level again.
  world.RunSeconds(0.5);
  EXPECT_EQ(Lm()->CurrentLevel(), 2) << "one level per press";
}

TEST_F(TownLevel, EveryExperienceSourceReachesTheLevel) {
  auto* goblin = world.Instantiate("Goblin1", engine::Vec3(0, 0, -30));
  ASSERT_NE(goblin, nullptr);
  auto* record = goblin->GetComponent<battle::EnemyUnit>();
  ASSERT_NE(record, nullptr);

  // The three sources give 50, 60 and 600. Their sum of 710 stays below the 1000 of level 1, so no
  // level-up takes anything off and the experience can be compared as a running total.
  record->GetDamage(1000);  // an enemy's fall
  EXPECT_FLOAT_EQ(Lm()->CurrentXP(), 50);
  core::MessageBus::Of(world).DispatchCommand(core::GivePlayerXpCommand(60, "XpRewardView"));
  world.Step();
  EXPECT_FLOAT_EQ(Lm()->CurrentXP(), 110);
  war::AddExperience(world, 600);  // the victory
  EXPECT_FLOAT_EQ(Lm()->CurrentXP(), 710);
  world.Step();
  EXPECT_FLOAT_EQ(world.Prefs().GetFloat(hero::kCurrentXPKey), 710);
  // Each source is granted once, in order and with its own amount.
  EXPECT_EQ(xp.grants, (std::vector<float>{50, 60, 600}));
}

// --- The keep's yard, closed until level five ----------------------------------

class KeepYard : public wartest::WarWorld {
 protected:
  void Play(int savedRank) {
    // Set before the town loads, so that the level manager finds the rank when it is created. With
    // 0 the key is left alone and the game starts as a new one.
    if (savedRank > 0) world.Prefs().SetInt(hero::kCurrentRankKey, savedRank);
    LoadTown();
    auto* saves = core::SavesManager::I(world);
    ASSERT_NE(saves, nullptr);
    saves->LoadGame(0);
    world.Step();
  }
  /// Shown or not (a barrier opened is switched off).
  std::vector<engine::GameObject*> Barriers() {
    // The true takes in switched-off objects as well. Without it an opened barrier would drop out
    // of the list, and a loop expecting it to be hidden would have nothing to check.
    std::vector<engine::GameObject*> out;
    for (auto* lock : world.FindObjectsOfType<core::LockedByLevelPlace>(true)) out.push_back(&lock->gameObject());
    return out;
  }
};

TEST_F(KeepYard, ItOpensWhenTheHeroReachesLevelFive) {
  Play(0);
  auto* locks = core::LocksByLevel::I(world);
  ASSERT_NE(locks, nullptr);
  EXPECT_EQ(locks->LockCount(), 2u);
  ASSERT_EQ(Barriers().size(), 2u);
  for (auto* b : Barriers()) {
    EXPECT_TRUE(b->ActiveSelf()) << b->Path();
    EXPECT_EQ(b->GetComponent<core::LockedByLevelPlace>()->_lockText->Text(), "Level 5") << b->Path();
  }
  auto* level = LevelManager::I(world);
  for (int l = 2; l <= 4; ++l) {
    // Each call with 0 completes one level, so three calls bring him to level 4 and the one after
    // the loop to level 5.
    level->LevelUp(0);
    for (auto* b : Barriers()) EXPECT_TRUE(b->ActiveSelf()) << "at level " << l;
  }
  level->LevelUp(0);
  for (auto* b : Barriers()) EXPECT_FALSE(b->ActiveSelf());
}

TEST_F(KeepYard, TheHeroCannotWalkIntoTheYardUntilItOpens) {
  Play(0);
  auto* hero = herotest::Hero::Ref(world);
  ASSERT_NE(hero, nullptr);
  auto& input = world.System<engine::Input>();
  const engine::GameObject* view = world.Find("Cameras/Main/View");
  ASSERT_NE(view, nullptr);
  // West of the yard's west end, walking east into it along the keep's back.
  auto walkEast = [&](double seconds) {
    // Both walks begin at the same spot, so their end positions can be compared.
    hero->transform().SetPosition({-17.5f, 0, 86});
    world.RunFrames(3);
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      // The joystick is read relative to the camera, so world east is projected onto the view's
      // right and forward. With the view's right along +x and its forward along +z this gives {1,
      // 0}. It is worked out each step in case the view moves.
      engine::Vec3 f = view->transform.Forward(), r = view->transform.Right();
      // Flattened before being normalized, so that a camera looking down does not weaken the push.
      f.y = r.y = 0;
      input.SetJoystick({glm::dot(glm::normalize(r), engine::Vec3(1, 0, 0)),
                         glm::dot(glm::normalize(f), engine::Vec3(1, 0, 0))});
      world.Step();
    }
    input.SetJoystick({0, 0});
    return hero->transform().Position().x;
  };
  EXPECT_LT(walkEast(2.5), -14.5f) << "the barrier stops him";
  // Four level-ups, from level 1 to 5.
  for (int l = 2; l <= 5; ++l) LevelManager::I(world)->LevelUp(0);
  EXPECT_GT(walkEast(2.5), -12.0f) << "open at level five";
}

TEST_F(KeepYard, ARestartAtLevelFiveFindsItOpen) {
  Play(5);
  // Guards the loop below, which would pass on an empty list.
  ASSERT_EQ(Barriers().size(), 2u);
  for (auto* b : Barriers()) EXPECT_FALSE(b->ActiveSelf());
}

TEST_F(KeepYard, ARestartBelowLevelFiveFindsItClosed) {
  // Level 4 is the last one at which the yard is still closed.
  Play(4);
  ASSERT_EQ(Barriers().size(), 2u);
  for (auto* b : Barriers()) EXPECT_TRUE(b->ActiveSelf());
}

}  // namespace
