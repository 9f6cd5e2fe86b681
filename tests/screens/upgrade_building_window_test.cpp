// The building upgrade window in the default town, fed by hand-made DTOs and
// a timer the test holds: the property lines' rich text, a building at its
// last level (neither button nor countdown), the countdown with and without
// hours, a success counted once with its sound, a refusal that only restarts
// the error animation with the failure sound, a second building's opening
// that replaces everything while the countdown runs on, and the close.

#include <gtest/gtest.h>

#include "core/flow/mode_changer.h"
#include "core/partners.h"
#include "core/saves/saves_manager.h"
#include "core/sound/audio_manager.h"
#include "engine/localisation/localisation.h"
#include "engine/presentation/audio.h"
#include "screens/windows/upgrade_building_window_context.h"
#include "war_fixtures.h"

namespace {

using screens::UpgradeBuildingWindowContext;
using screens::UpgradePropertyContext;
using screens::UpgradeWindowDto;

struct HeldTimer final : screens::IUpgradeTimer {
  // Finished by default, so a timer left untouched puts an upgradable building straight on its
  // button; a test that wants the countdown sets this to false before Open.
  bool completed = true;
  engine::WallTicks left = 0;
  int reads = 0;
  bool IsCompleted() override { return completed; }
  engine::WallTicks TimeLeft() override {
    ++reads;
    return left;
  }
};

// Ticks are finer than seconds, so a test can take one off, as in Seconds(2) - 1, to get a time
// that is not a whole second.
constexpr engine::WallTicks Seconds(long long s) { return s * engine::kTicksPerSecond; }

// Finds the window once the town is loaded and settled, then gives the tests short ways to build a
// DTO and to read what outlives it: sound counts and the stored upgrade count. Those run on across
// the world's life, so tests note them first and compare the difference.
class UpgradeWindow : public wartest::WarWorld {
 protected:
  void SetUp() override {
    LoadTown();
    Settle();
    window = UpgradeBuildingWindowContext::I(world);
    ASSERT_NE(window, nullptr);
  }
  // Expected texts go through the same localisation as the window, so the checks hold whatever
  // language is current.
  std::string Tr(const std::string& term) { return world.System<engine::Localisation>().Translate(term); }
  // The pointer to member lets one helper read any of the manager's sources. A missing manager or
  // source gives -1 both before and after, so an expected rise of one fails as a check and not as
  // a crash.
  int Plays(decltype(core::AudioManager::_success) core::AudioManager::*source) {
    auto* audio = core::AudioManager::I(world);
    auto* s = audio ? (audio->*source).Get() : nullptr;
    return s ? s->PlayCount() : -1;
  }
  std::unique_ptr<UpgradePropertyContext> Line(const std::string& name, const std::string& value,
                                                const std::string& delta) {
    auto line = std::make_unique<UpgradePropertyContext>(world);
    line->SetValues(name, value, delta);
    return line;
  }
  // Fills a DTO from a few arguments by fixed rules the tests rely on: the icon is the name plus
  // "Pic", the price is ten times the level, so level 5 costs 50, and 0 when no upgrade is
  // possible. The timer is held by plain pointer, so it has to live as long as the window may ask
  // it. Without an action, UpgradeAction stays empty.
  UpgradeWindowDto Dto(const std::string& name, int level, bool canUpgrade, screens::IUpgradeTimer* timer,
                       std::function<bool()> action = {}) {
    UpgradeWindowDto dto;
    dto.BuildingName = name;
    dto.BuildingIcon = name + "Pic";
    dto.BuildingLevel = level;
    dto.CanBeUpgraded = canUpgrade;
    dto.Timer = timer;
    dto.UpgradePrice = canUpgrade ? level * 10 : 0;
    dto.UpgradeAction = std::move(action);
    return dto;
  }
  // Read from the preferences, where the count is kept; a key not yet written counts as 0.
  int Completed() { return world.Prefs().GetInt("UpgradesCompletedQuantity0", 0); }
  /// The open clip runs to its end.
  void Opened() { world.RunSeconds(0.5); }

  UpgradeBuildingWindowContext* window = nullptr;
  // Only the addresses matter: they serve as two distinct senders, and their values are not read.
  int sender1 = 0, sender2 = 0;
};

TEST_F(UpgradeWindow, APropertyLineIsTheNameTheBlueValueAndTheGreenGainWhenThereIsOne) {
  UpgradePropertyContext line(world);
  const struct {
    const char* value;
    const char* delta;
    const char* text;
  } cases[] = {
      {"7.5/min", "2.5/min", "Arrows: <color=#00A6FF>7.5/min</color> <color=\"green\">(+2.5/min)</color>"},
      {"7.5/min", "", "Arrows: <color=#00A6FF>7.5/min</color>"},
      {"12", "3", "Arrows: <color=#00A6FF>12</color> <color=\"green\">(+3)</color>"},
  };
  // One line object serves all the rows, so the second row also proves that an empty delta removes
  // the green part the first row left behind.
  for (const auto& c : cases) {
    line.SetValues("Arrows", c.value, c.delta);
    EXPECT_EQ(line.Value.Get(), c.text) << c.value << " " << c.delta;
  }
}

TEST_F(UpgradeWindow, ABuildingAtItsLastLevelShowsNeitherTheButtonNorTheCountdown) {
  HeldTimer timer;
  const int arrows = Plays(&core::AudioManager::_upgradeArrow);
  // The timer counts as completed here, which for an upgradable building would show the button;
  // CanBeUpgraded being false has to win over it.
  window->Open(&sender1, Dto("FarmBuilding", 4, false, &timer));
  EXPECT_EQ(Plays(&core::AudioManager::_upgradeArrow), arrows + 1);
  EXPECT_TRUE(window->IsOpened.Get());
  EXPECT_EQ(window->Sender, &sender1);
  Opened();
  EXPECT_FALSE(window->IsUpgradeButton.Get());
  EXPECT_FALSE(window->IsUpgradeProgress.Get());
  EXPECT_EQ(window->UpgradePrice.Get(), 0);
  EXPECT_EQ(window->BuildingLevel.Get(), 4);
  EXPECT_EQ(window->BuildingName.Get(), Tr("FarmBuilding"));
  EXPECT_NE(window->BuildingName.Get(), "FarmBuilding") << "the name is translated";
  EXPECT_EQ(window->BuildingIcon.Get(), "FarmBuildingPic");
  EXPECT_TRUE(window->UpgradeProperties.Empty()) << "a DTO without lines opens with an empty list";
  EXPECT_EQ(timer.reads, 0) << "the countdown skips a building that cannot be upgraded";
}

TEST_F(UpgradeWindow, TheCountdownShowsMinutesAndSecondsWithTheHoursWhenThereAreAny) {
  HeldTimer timer;
  timer.completed = false;
  timer.left = Seconds(3725);  // 1 h 2 min 5 s
  window->Open(&sender1, Dto("FarmBuilding", 1, true, &timer));
  Opened();
  EXPECT_FALSE(window->IsUpgradeButton.Get());
  EXPECT_TRUE(window->IsUpgradeProgress.Get());
  EXPECT_EQ(window->TimeLeft.Get(), "1 " + Tr("h") + " 2 " + Tr("min") + " 5 " + Tr("sec"));

  // Counted down every frame while open.
  timer.left = Seconds(125);
  // One frame is enough for the new time to show. 125 s is 2 min 5 s, so the hours part, present a
  // moment ago, has to vanish.
  world.RunFrames(1);
  EXPECT_EQ(window->TimeLeft.Get(), "2 " + Tr("min") + " 5 " + Tr("sec"));
  const struct {
    engine::WallTicks left;
    std::string text;
  } cases[] = {
      {Seconds(59), "0 " + Tr("min") + " 59 " + Tr("sec")},
      {Seconds(3600), "1 " + Tr("h") + " 0 " + Tr("min") + " 0 " + Tr("sec")},
      {Seconds(26 * 3600 + 61), "26 " + Tr("h") + " 1 " + Tr("min") + " 1 " + Tr("sec")},
      {Seconds(2) - 1, "0 " + Tr("min") + " 2 " + Tr("sec")},  // a part second still to wait counts
      {-Seconds(3), "0 " + Tr("min") + " 0 " + Tr("sec")},     // past, not yet seen to end
  };
  // CountdownText is called directly, so these rows need no frame and leave the timer alone. Hours
  // do not roll over into days: 26 * 3600 + 61 s reads as 26 h 1 min 1 s. Part seconds round up,
  // and a negative time is held at zero.
  for (const auto& c : cases) EXPECT_EQ(window->CountdownText(c.left), c.text) << c.left;

  // The timer ends: the button instead of the countdown.
  timer.completed = true;
  // The window learns of the end by asking the timer as it runs, so the button appears only after
  // a frame.
  world.RunFrames(1);
  EXPECT_TRUE(window->IsUpgradeButton.Get());
  EXPECT_FALSE(window->IsUpgradeProgress.Get());
}

TEST_F(UpgradeWindow, ASuccessIsCountedOnceWithItsSoundAndARefusalOnlyRestartsTheError) {
  HeldTimer timer;
  bool answer = true;
  int asked = 0;
  // The action captures answer by reference, so the same opening can first succeed and later
  // refuse without a new DTO.
  window->Open(&sender1, Dto("BarracksBuilding", 2, true, &timer, [&] {
                 ++asked;
                 return answer;
               }));
  Opened();
  ASSERT_TRUE(window->IsUpgradeButton.Get());
  const int before = Completed();
  const int success = Plays(&core::AudioManager::_success), failure = Plays(&core::AudioManager::_failure);
  const int clicks = Plays(&core::AudioManager::_clickButton);

  window->Invoke("UpgradeCommand");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Completed(), before + 1);
  EXPECT_EQ(Plays(&core::AudioManager::_success), success + 1);
  EXPECT_EQ(Plays(&core::AudioManager::_failure), failure);
  EXPECT_EQ(Plays(&core::AudioManager::_clickButton), clicks + 1);
  EXPECT_FALSE(window->IsError.Get());

  // Two refusals: nothing counted, the error animation restarted each time.
  answer = false;
  int errorSets = 0;
  // IsError is already true after the first refusal, so its final value cannot tell one restart
  // from two. Counting each notification of true does, and the notifications of false are passed
  // over.
  auto watch = window->IsError.Subscribe([&](const bool& on) {
    if (on) ++errorSets;
  });
  // Taken after the success, to show that a refusal leaves the displayed building as it was.
  const std::string name = window->BuildingName.Get();
  const int level = window->BuildingLevel.Get(), price = window->UpgradePrice.Get();
  window->Invoke("UpgradeCommand");
  window->Invoke("UpgradeCommand");
  // One successful press and two refused ones: the action is asked each time, and its answer alone
  // decides what is counted.
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(Completed(), before + 1);
  EXPECT_EQ(errorSets, 2);
  EXPECT_TRUE(window->IsError.Get());
  EXPECT_EQ(Plays(&core::AudioManager::_failure), failure + 2);
  EXPECT_EQ(Plays(&core::AudioManager::_success), success + 1);
  EXPECT_EQ(window->BuildingName.Get(), name);
  EXPECT_EQ(window->BuildingLevel.Get(), level);
  EXPECT_EQ(window->UpgradePrice.Get(), price);
  EXPECT_TRUE(window->IsUpgradeButton.Get());
  EXPECT_TRUE(window->IsOpened.Get());
}

TEST_F(UpgradeWindow, ASecondBuildingsOpeningReplacesEverythingWithoutRestartingTheCountdown) {
  HeldTimer first, second;
  first.completed = false;
  first.left = Seconds(90);
  auto dto = Dto("BlacksmithBuilding", 2, true, &first);
  dto.UpgradeProperties.push_back(Line("Arrows", "7.5/min", "2.5/min"));
  dto.UpgradeProperties.push_back(Line("Level", "2", ""));
  // The DTO is moved into the window together with its lines, so it must not be read here
  // afterwards.
  window->Open(&sender1, std::move(dto));
  Opened();
  ASSERT_TRUE(window->CountdownRunning());
  ASSERT_EQ(window->UpgradeProperties.Size(), 2u);
  EXPECT_EQ(window->UpgradeProperties[0].Value.Get(),
            "Arrows: <color=#00A6FF>7.5/min</color> <color=\"green\">(+2.5/min)</color>");
  EXPECT_EQ(window->UpgradeProperties[1].Value.Get(), "Level: <color=#00A6FF>2</color>");

  int openings = 0;
  // Subscribed while the window is already open, so a close and reopen during the second Open
  // would be seen here as a new true.
  auto watch = window->IsOpened.Subscribe([&](const bool& on) {
    if (on) ++openings;
  });
  auto dto2 = Dto("FortressBuilding", 5, true, &second);
  dto2.UpgradeProperties.push_back(Line("Coins", "3/min", ""));
  window->Open(&sender2, std::move(dto2));
  EXPECT_EQ(openings, 0) << "an open window is only refilled";
  EXPECT_TRUE(window->CountdownRunning());
  EXPECT_EQ(window->Sender, &sender2);
  EXPECT_EQ(window->BuildingName.Get(), Tr("FortressBuilding"));
  EXPECT_EQ(window->BuildingIcon.Get(), "FortressBuildingPic");
  EXPECT_EQ(window->BuildingLevel.Get(), 5);
  EXPECT_EQ(window->UpgradePrice.Get(), 50);
  // One line where there were two: the list is replaced, not added to.
  ASSERT_EQ(window->UpgradeProperties.Size(), 1u);
  EXPECT_EQ(window->UpgradeProperties[0].Value.Get(), "Coins: <color=#00A6FF>3/min</color>");
  // The second building's timer is done: its button, not the first one's countdown.
  EXPECT_TRUE(window->IsUpgradeButton.Get());
  EXPECT_FALSE(window->IsUpgradeProgress.Get());
  // The first timer is still unfinished, so a countdown that held on to it would raise this count
  // within the next frames.
  const int reads = first.reads;
  world.RunFrames(3);
  EXPECT_EQ(first.reads, reads) << "the first building's timer is no longer read";
  EXPECT_TRUE(window->IsUpgradeButton.Get());
}

TEST_F(UpgradeWindow, TheCloseStopsTheCountdownAndForgetsTheSender) {
  HeldTimer timer;
  timer.completed = false;
  timer.left = Seconds(30);
  window->Open(&sender1, Dto("FarmBuilding", 1, true, &timer));
  Opened();
  ASSERT_TRUE(window->CountdownRunning());
  // Closing has two stages: IsOpened drops at once, while IsEnabled is checked after the clip has
  // run, when the countdown and the sender have to be gone too.
  window->Invoke("CloseWindow");
  EXPECT_FALSE(window->IsOpened.Get());
  world.RunSeconds(0.5);  // the close clip
  EXPECT_FALSE(window->IsEnabled.Get());
  EXPECT_FALSE(window->CountdownRunning());
  EXPECT_EQ(window->Sender, nullptr);
  const int reads = timer.reads;
  world.RunFrames(3);
  EXPECT_EQ(timer.reads, reads);
  // A sender that goes while it is shown lets the window go too.
  window->Open(&sender2, Dto("FarmBuilding", 1, true, &timer));
  Opened();
  // Forget compares its argument with the current sender: sender1 opened the window earlier, but
  // sender2 holds it now, so the first call changes nothing.
  window->Forget(&sender1);
  EXPECT_TRUE(window->IsOpened.Get()) << "another sender's going is not this window's business";
  window->Forget(&sender2);
  EXPECT_FALSE(window->IsOpened.Get());
  // The DTO is gone as soon as Forget returns, with no frame run in between, so nothing can reach
  // the departed sender's timer during the close clip.
  EXPECT_FALSE(window->HasDto());
}

// A press that reaches the window while it closes or after it closed pays
// for nothing, and the closed window keeps no pointer into the building.
TEST_F(UpgradeWindow, AClosedWindowNeitherUpgradesNorKeepsTheBuildingsTimer) {
  HeldTimer timer;
  int asked = 0;
  window->Open(&sender1, Dto("FarmBuilding", 2, true, &timer, [&] {
                 ++asked;
                 return true;
               }));
  Opened();
  const int before = Completed();
  const int clicks = Plays(&core::AudioManager::_clickButton);
  window->Invoke("CloseWindow");
  window->Invoke("UpgradeCommand");  // during the close clip
  EXPECT_EQ(asked, 0);
  world.RunSeconds(0.5);
  ASSERT_FALSE(window->IsEnabled.Get());
  window->Invoke("UpgradeCommand");
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Completed(), before);
  EXPECT_EQ(Plays(&core::AudioManager::_clickButton), clicks) << "a closed window's button makes no sound";
  EXPECT_FALSE(window->HasDto());
  // Dto() may still be called on a closed window; it then gives an empty one, with no timer and no
  // action.
  EXPECT_EQ(window->Dto().Timer, nullptr);
  EXPECT_FALSE(bool(window->Dto().UpgradeAction));

  // Opened again, it works again.
  window->Open(&sender1, Dto("FarmBuilding", 2, true, &timer, [&] {
                 ++asked;
                 return true;
               }));
  Opened();
  window->Invoke("UpgradeCommand");
  // The count was still 0 after the two ignored presses, so exactly 1 shows that neither was kept
  // and carried out on reopening.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Completed(), before + 1);
}

// Counts the request and leaves the window open, so the test can tell a close passed to the
// barracks from one the window does itself.
struct FakeBarracks final : core::IBarracksBuilding {
  int closes = 0;
  void CloseUpgradeWindow() override { ++closes; }
};

TEST_F(UpgradeWindow, TheModeSwitchClosesItAsPreparationOrWarBeginsAndAtPeaceThroughTheBarracks) {
  using Modes = core::ModeChanger::Modes;
  auto* modes = core::ModeChanger::I(world);
  ASSERT_NE(modes, nullptr);
  HeldTimer timer;
  // First a town without a barracks: the town's own steps aside.
  auto* townBarracks = world.Instance<core::IBarracksBuilding>();
  if (townBarracks) world.ClearInstance<core::IBarracksBuilding>(townBarracks);
  for (Modes mode : {Modes::PREPARE, Modes::WAR, Modes::PIECE}) {
    SCOPED_TRACE(int(mode));
    window->Open(&sender1, Dto("FarmBuilding", 1, true, &timer));
    Opened();
    // The close starts inside SetMode itself: IsOpened is checked before any frame runs.
    modes->SetMode(int(mode));
    EXPECT_FALSE(window->IsOpened.Get()) << "closed with its clip";
    world.RunSeconds(0.5);
    EXPECT_FALSE(window->IsEnabled.Get());
    EXPECT_EQ(window->Sender, nullptr);
  }
  // With a barracks, peace leaves the close to it (it closes only its own opening).
  FakeBarracks barracks;
  world.SetInstance<core::IBarracksBuilding>(&barracks);
  // The loop above ended in PIECE, so war comes first to make the later switch to peace a real
  // change. It is set before Open, so that its own close does not touch this opening.
  modes->SetMode(int(Modes::WAR));
  window->Open(&sender1, Dto("FarmBuilding", 1, true, &timer));
  Opened();
  modes->SetMode(int(Modes::PIECE));
  EXPECT_EQ(barracks.closes, 1);
  EXPECT_TRUE(window->IsOpened.Get());
  // The fake lives on this test's stack, so it has to leave the world before the function returns;
  // the town's own barracks then takes its place back.
  world.ClearInstance<core::IBarracksBuilding>(&barracks);
  if (townBarracks) world.SetInstance<core::IBarracksBuilding>(townBarracks);
}

}  // namespace
