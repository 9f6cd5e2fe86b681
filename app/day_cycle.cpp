/*
 * Steps the world frame by frame until a limit, a stop signal or a request ends the run, and turns
 * what happens on the way into events. Listen hooks into the game's own news: much of it is passed
 * straight on, while waves, tutorial steps and collected goods wait in run_ until the loop has
 * told a change of mode. The mode and the hero's doing are polled on each pass; windows are
 * subscribed to and also polled for newer ones. The spawner must be looked up before Listen, and
 * run_.start set before anything asks Played.
 */
#include "app/day_cycle.h"

#include <algorithm>
#include <limits>

#include "app/stop_signals.h"
#include "core/config/game_data.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "defence/archer/arrow_ai.h"
#include "defence/barracks/barracks_manager.h"
#include "defence/soldier/soldier_base.h"
#include "economy/beans/bean_controller.h"
#include "economy/build_places/build_upgrade_system.h"
#include "economy/chests/chest_new.h"
#include "economy/shops/market_news.h"
#include "economy/buildings/upgrade_script.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "hero/armoury.h"
#include "hero/character_controller.h"
#include "hero/level_manager.h"
#include "progression/quests/quest_utils.h"
#include "progression/tutorial/tutorial_controller.h"
#include "screens/windows/miracle_stones_ui_context.h"
#include "screens/flow/defeat_ui_context.h"
#include "screens/window_context.h"
#include "screens/windows/army_script.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/waves/new_wave_spawner.h"

namespace app {

namespace {
// A hero's doing is told once he has kept at it this long, so that walking
// on and off, a stop between blows or a stumble does not fill the run.
constexpr double kHeroSteadySeconds = 1;
// HeroDoing returns this word and WatchHero compares with it to let a death through at once, so
// both must use the one constant.
constexpr const char* kHeroDead = "dies";

/// What the hero does, in a word or two; empty without a hero.
const char* HeroDoing(engine::World& world) {
  using State = hero::CharacterController::ActionState;
  const auto* h = hero::CharacterController::Ref(world);
  if (!h) return "";
  // Death is tested before climbing, so a hero who dies while he climbs is told as dead.
  if (h->CurrentState() == State::DEATH) return kHeroDead;
  if (h->IsClimbing()) return "climbs";
  switch (h->CurrentState()) {
    case State::IDLE: return "stands";
    case State::FIGHT_IDLE: return "stands on guard";
    case State::WALK: return h->IsSpeeding() ? "runs" : "walks";
    case State::ATTACK: return "attacks";
    case State::SIT: return "sits";
    case State::SIT_HORSE: return "rides";
    case State::DEATH: break;
  }
  return kHeroDead;
}
}  // namespace

PlayResult DayCycle::Run(const PlayLimits& limits) {
  // A fresh State keeps a second run from inheriting days, tallies or waiting news. The stop
  // request lives outside it and is cleared apart, so a request made before Run is forgotten.
  run_ = State{};
  stopAsked_ = false;
  run_.limits = limits;
  run_.start = world_.Clock().time;
  run_.startFrame = world_.Clock().frame;
  const auto& settings = core::GameData::Data(world_).ModeSettings;
  // A negative length counts as none. With 300 seconds of peace and preparation together, a war
  // limit of 900 and 2 days, the cap below is 2 * 2 * 1200 + 60 = 4860 seconds.
  const double dayLength = std::max(0.0f, settings.PeaceModeLengthSeconds) + std::max(0.0f, settings.PrepModeLengthSeconds);
  // Days also stop once they have had twice their share of time.
  run_.cap = double(limits.days) * 2 * (dayLength + limits.warLimit) + 60;
  run_.day = world_.Prefs().GetInt("CurrentDay", 1);
  spawner_ = world_.FindObjectOfType<war::NewWaveSpawner>();
  // A start into preparation (the tutorial's, a saved one) called its wave before the run listened.
  if (spawner_ && spawner_->LastCalled() && core::ModeChanger::CurrentMode(world_) == core::WorldModes::PREPARE)
    run_.waveToTell = WaveCalled{*spawner_->LastCalled(), 0};
  // Both results are held in locals though nothing reads them: the subscriptions last until Run
  // returns.
  const auto listening = Listen();
  const auto windowsAdded = WatchWindows();
  // What the hero does as the run begins is not news.
  run_.hero.told = run_.hero.doing = HeroDoing(world_);

  while (true) {
    // last starts as NONE, so the mode the run begins in is told as its first change. When
    // OnModeChange returns false it has already set the stop reason.
    const auto mode = core::ModeChanger::CurrentMode(world_);
    if (mode != run_.last && !OnModeChange(mode)) break;
    if (run_.waveToTell) {
      waveCalled.Invoke(*run_.waveToTell);
      run_.waveToTell.reset();
    }
    // Told after the change of mode that started them.
    for (const auto& change : run_.tutorialToTell) tutorialChanged.Invoke(change);
    run_.tutorialToTell.clear();
    for (const auto& goods : run_.goodsToTell) goodsCollected.Invoke(goods);
    run_.goodsToTell.clear();
    Replay();
    WatchHero();
    FollowNewerWindows();
    // Asked before the limits, so a signal that comes on the run's last pass is still given as the
    // reason. The frame before it is complete and its news told.
    if (const int signal = StopSignal()) {
      run_.result.stop = Stop::Signal;
      run_.result.signal = signal;
      break;
    }
    // Tested before the step, so a run of 0 days ends without playing a frame, yet still tells the
    // mode it found.
    if (LimitReached()) break;
    beforeStep.Invoke();
    // Read after beforeStep, since a listener may call RequestStop there; the frame it was called
    // for is then not played.
    if (stopAsked_) {
      run_.result.stop = Stop::Asked;
      break;
    }
    world_.Step();
  }
  run_.result.playSeconds = Played();
  // The window subscriptions sit in a member, not in a local of Run, and so have to be dropped by
  // hand.
  windows_.clear();
  return run_.result;
}

// A peace without beans gives no line; 1 reads "1 bean collected this peace", 3 reads "3 beans
// collected this peace".
void DayCycle::TellBeans() {
  auto* beans = world_.FindSystem<economy::BeanNews>();
  const int n = beans ? beans->Take() : 0;
  if (n > 0) buildNews.Invoke(std::to_string(n) + (n == 1 ? " bean" : " beans") + " collected this peace", Played());
}

// Sources that may be absent are looked up by pointer and skipped when null. The handlers capture
// this, so the returned list must not outlive the DayCycle.
std::vector<engine::Subscription> DayCycle::Listen() {
  std::vector<engine::Subscription> out;
  if (auto* barracks = defence::BarracksManager::I(world_))
    out.push_back(barracks->unitTrained.Subscribe(
        [this](defence::SoldierBase& unit, core::UnitType type, core::UnitLocation asked) {
          unitTrained.Invoke(Trained{unit, type, asked, Played()});
        }));
  if (auto* levels = hero::LevelManager::I(world_))
    out.push_back(levels->LevelRaised.Subscribe([this](int level) {
      heroLevelled.Invoke(LevelReached{level, hero::LevelManager::TitleTerm(level), Played()});
    }));
  if (auto* gear = hero::CharArmorsAndOther::I(world_))
    out.push_back(gear->gearChanged.Subscribe([this, gear](const hero::GearNews& n) {
      if (n.what == hero::GearNews::What::Cleared) return;
      auto& words = world_.System<engine::Localisation>();
      // The number in n.value names an item just for a swap; for a sale it is a price and for a
      // bought place a count, so it is not looked up as a name then.
      const auto name = [&](int number) { return words.Translate(hero::ItemNameTerm(n.type, number)); };
      gearChanged.Invoke(GearChange{n, name(n.number), n.what == hero::GearNews::What::Swapped ? name(n.value) : "",
                                    gear->GetAttackValue(), gear->GetDefenceValue(), Played()});
    }));
  if (auto* army = world_.FindSystem<screens::ArmyScriptLines>())
    out.push_back(army->told.Subscribe([this](const std::string& what) { armyOrdered.Invoke(ArmyOrder{what, Played()}); }));
  // The early ones are told right here, before the loop starts, so they come ahead of the run's
  // first mode change.
  if (auto* upgrades = world_.FindSystem<economy::UpgradeNews>()) {
    // An upgrade that ended while the game was closed rose as the town loaded.
    for (const std::string& what : upgrades->TakeEarly()) upgradeTold.Invoke(UpgradeTold{what, Played()});
    out.push_back(upgrades->told.Subscribe([this](const std::string& what) { upgradeTold.Invoke(UpgradeTold{what, Played()}); }));
  }
  if (auto* barracks = screens::BarracksWindowContext::I(world_))
    out.push_back(barracks->purchased.Subscribe(
        [this](const screens::BarracksPurchaseNews& n) { barracksPurchased.Invoke(BarracksPurchase{n, Played()}); }));
  out.push_back(world_.System<economy::ChestNews>().told.Subscribe(
      [this](const std::string& news) { chestNews.Invoke(news, Played()); }));
  out.push_back(world_.System<economy::BuildNews>().told.Subscribe(
      [this](const std::string& news) { buildNews.Invoke(news, Played()); }));
  out.push_back(world_.System<hero::ArmouryNews>().told.Subscribe(
      [this](const std::string& news) { gearNews.Invoke(news, Played()); }));
  out.push_back(world_.System<screens::ItemWindowsNews>().told.Subscribe(
      [this](const std::string& news) { gearNews.Invoke(news, Played()); }));
  out.push_back(world_.System<progression::QuestNews>().told.Subscribe(
      [this](const std::string& news) { questNews.Invoke(news, Played()); }));
  out.push_back(world_.System<economy::MarketNews>().told.Subscribe(
      [this](const std::string& news) { marketNews.Invoke(news, Played()); }));
  out.push_back(world_.System<economy::BuildingNews>().collected.Subscribe(
      [this](const economy::GoodsCollected& g) { run_.goodsToTell.push_back(GoodsCollected{g, Played()}); }));
  if (auto* tutorial = progression::TutorialController::I(world_))
    out.push_back(tutorial->news.Subscribe([this](const progression::TutorialNews& n) {
      // The cast pairs the kinds by number: both enums must list them in the same order.
      run_.tutorialToTell.push_back(
          TutorialChange{n.step, static_cast<TutorialChange::What>(n.what), n.text, Played()});
    }));
  // The spawner's subscriptions have to stay last, because a town without a spawner leaves here.
  if (!spawner_) return out;
  out.push_back(spawner_->waveCalled.Subscribe([this](const war::Wave& w) {
    // Each new wave starts the count at the wall afresh. Its size takes in goblins, orcs and
    // ladders: 10, 5 and 2 of them make 17, however many rams or catapults come along.
    run_.atWall = 0;
    run_.waveSize = w.counts.goblins + w.counts.orcs + w.counts.ladders;
    run_.waveToTell = WaveCalled{w, Played()};
  }));
  // A won war is told at once, while the tally is still its own. The flag lets OnModeChange count
  // the day when peace follows.
  out.push_back(spawner_->waveEnded.Subscribe([this](int) {
    warEnded.Invoke(EndOfWar(true));
    run_.victory = true;
  }));
  out.push_back(spawner_->enemyReachedWall.Subscribe([this](war::NewOrcAI& unit) {
    enemyAtWall.Invoke(AtTheWall{unit, ++run_.atWall, run_.waveSize, Played()});
  }));
  out.push_back(spawner_->siegeNews.Subscribe([this](const std::string& news) { siegeNews.Invoke(news, Played()); }));
  return out;
}

bool DayCycle::OnModeChange(core::WorldModes mode) {
  using core::WorldModes;
  // Told before modeChanged, so the beans' line still stands under the peace that brought them in.
  if (run_.last == WorldModes::PIECE && mode != WorldModes::PIECE) TellBeans();
  // Only a won war is counted here; Replay counts a lost one as its defeat is told, so no war
  // makes two days.
  if (run_.last == WorldModes::WAR && mode == WorldModes::PIECE && run_.victory) {
    ++run_.daysDone;
    // The saved day wins. The fallback is one more than the day just played, held at the largest
    // int so that it can't overflow.
    run_.day = world_.Prefs().GetInt("CurrentDay", run_.day < std::numeric_limits<int>::max() ? run_.day + 1 : run_.day);
    run_.victory = false;
  }
  // The starting counts are taken before modeChanged is told, so whatever its listeners do comes
  // after them.
  if (mode == WorldModes::WAR) BeginWar();
  if (run_.last != WorldModes::NONE) ++run_.result.modeChanges;
  const auto* cycle = world_.FindSystem<core::MainGameController>();
  modeChanged.Invoke(ModeChange{mode, run_.day, run_.first, cycle ? cycle->TimePassed() : 0.0f, Played()});
  run_.first = false;
  run_.last = mode;
  // -1 means no war is on. A run that starts in war has 0 here, which is why LimitReached tests
  // for >= 0.
  run_.warStart = mode == WorldModes::WAR ? Played() : -1;
  const bool untilDays = run_.limits.seconds <= 0 && run_.limits.frames == 0;
  // Without a spawner the war would not end, which matters when days are the limit; a run by
  // seconds or frames stops by itself and goes on.
  if (mode == WorldModes::WAR && untilDays && !world_.FindObjectOfType<core::IWaveSpawner>()) {
    run_.result.stop = Stop::NoWave;
    return false;
  }
  return true;
}

void DayCycle::BeginWar() {
  Tally& t = run_.tally;
  t.day = world_.Prefs().GetInt("CurrentDay", 1);
  // The kill counters run on across wars, so the start is noted and EndOfWar subtracts it: 40 now
  // and 52 at the end make 12 kills.
  t.archerKillsAtStart = defence::ArcherKills::Of(world_).count;
  t.heroKillsAtStart = world_.Prefs().GetInt(hero::kEnemiesKilledByYouKey);
  t.wave = spawner_ ? spawner_->GetWaveNumber() : 0;
  t.defenders.clear();
  // The list is fixed at the war's start and leaves out the hero. A soldier trained during the war
  // is not in it, and his fall is not counted as a loss.
  for (auto* d : world_.FindObjectsOfType<battle::Defender>())
    if (!d->IsDead() && d->GetKind() != battle::Defender::Kind::MAIN_HERO) t.defenders.emplace_back(d);
}

WarEnd DayCycle::EndOfWar(bool victory) const {
  const Tally& t = run_.tally;
  // An empty handle means the defender's object is gone, which counts as fallen just like one that
  // is still there but dead.
  const auto fell = [](const engine::Handle<battle::Defender>& h) { return !h || h->IsDead(); };
  const int lost = static_cast<int>(std::count_if(t.defenders.begin(), t.defenders.end(), fell));
  return WarEnd{victory,
                t.day,
                t.wave,
                spawner_ ? spawner_->EnemiesKilled() : 0,
                defence::ArcherKills::Of(world_).count - t.archerKillsAtStart,
                world_.Prefs().GetInt(hero::kEnemiesKilledByYouKey) - t.heroKillsAtStart,
                lost,
                Played()};
}

void DayCycle::Replay() {
  const auto& limits = run_.limits;
  // The flag is set by TellWindow and handled here, so the defeat is told from the loop and not
  // from inside the window's own notification.
  if (run_.defeatShown) {
    run_.defeatShown = false;
    warEnded.Invoke(EndOfWar(false));
    // A lost war is a day played. With 2 days asked, the first defeat makes 1 and the replay is
    // set; with 1 day asked it is not, and LimitReached ends the run.
    ++run_.daysDone;
    // The replay, a second after the window opened, unless the run ends here.
    if (limits.pressReplay && (run_.daysDone < limits.days || limits.seconds > 0 || limits.frames > 0))
      run_.replayAt = world_.Clock().time + 1;
  }
  // Negative means no press is pending. The moment is on the world's clock, not counted from the
  // run's start.
  if (run_.replayAt < 0 || world_.Clock().time < run_.replayAt) return;
  // Cleared before the window is looked at, so a defeat gets one try: if its window has closed
  // meanwhile, nothing is pressed later.
  run_.replayAt = -1;
  auto* window = screens::DefeatUIContext::I(world_);
  if (!window || !window->IsEnabled) return;
  replayPressed.Invoke(DefeatReplay{window->CaseNum(), Played()});
  window->ReplayBattleCommand();
}

void DayCycle::WatchHero() {
  HeroWatch& h = run_.hero;
  const char* doing = HeroDoing(world_);
  if (h.doing != doing) {
    h.doing = doing;
    h.since = Played();
  }
  if (h.doing == h.told) return;
  const bool dead = h.doing == kHeroDead;
  // The small allowance makes up for rounding in summed frame times: 0.9999999999 seconds pass as
  // a whole one.
  if (!dead && Played() - h.since < kHeroSteadySeconds - 1e-9) return;
  h.told = h.doing;
  // The time given is when he began, so this news can carry an earlier time than news told before
  // it.
  heroChanged.Invoke(HeroChange{h.doing, h.since});
}

engine::Subscription DayCycle::WatchWindows() {
  windows_.clear();
  auto& registry = world_.System<engine::BindingRegistry>();
  for (engine::BindingContext* context : registry.Contexts()) FollowWindow(context);
  return registry.OnContextAdded(
      [this](const std::string& name) { FollowWindow(world_.System<engine::BindingRegistry>().Find(name)); });
}

// Null is fine here: the cast yields null and the call returns, which covers a name that Find no
// longer reaches.
void DayCycle::FollowWindow(engine::BindingContext* context) {
  auto* window = dynamic_cast<screens::BaseWindowContext*>(context);
  if (!window) return;
  const std::string name = window->ClassName();
  auto [at, added] = windows_.try_emplace(name);
  WindowWatch& watch = at->second;
  // This context is already followed; going on would only subscribe again.
  if (watch.serial == window->Serial()) return;
  watch.serial = window->Serial();
  // The assignment replaces the subscription to the older context of this class, so its changes
  // are no longer told. The name is captured by value, as the handler outlives this call.
  watch.shownSub = window->IsEnabled.Subscribe([this, name](const bool& shown) { TellWindow(name, shown); });
  // The player sees one window of a class: a newer one that shows otherwise is a change.
  if (added) watch.shown = window->IsEnabled;
  else TellWindow(name, window->IsEnabled);
}

void DayCycle::FollowNewerWindows() {
  if (windows_.empty()) return;
  const auto& registry = world_.System<engine::BindingRegistry>();
  // FollowWindow may touch the map during this loop; inserting into a std::map leaves its
  // iterators and references valid.
  for (const auto& [name, watch] : windows_)
    if (engine::BindingContext* newest = registry.Find(name); newest && newest->Serial() != watch.serial)
      FollowWindow(newest);
}

void DayCycle::TellWindow(const std::string& window, bool shown) {
  WindowWatch& watch = windows_[window];
  // A subscription and the poll can both report the same state; the second report ends here.
  if (watch.shown == shown) return;
  watch.shown = shown;
  windowChanged.Invoke(WindowChange{window, shown, Played()});
  // The lost war is told as its window shows.
  if (shown && window == screens::DefeatUIContext::kClassName) run_.defeatShown = true;
}

// Frames go before seconds and seconds before days; the war limit and the cap count only for a run
// by days.
bool DayCycle::LimitReached() {
  const auto& limits = run_.limits;
  const double played = Played();
  if (limits.frames > 0) return world_.Clock().frame - run_.startFrame >= limits.frames;
  if (limits.seconds > 0) return played + 1e-9 >= limits.seconds;
  // Comes before the two time checks, so a run whose last day is done ends as Done even if it is
  // also past its cap.
  if (run_.daysDone >= limits.days) return true;
  if (run_.warStart >= 0 && played - run_.warStart > limits.warLimit) {
    run_.result.stop = Stop::WarTooLong;
    run_.result.limit = limits.warLimit;
    return true;
  }
  if (played > run_.cap) {
    run_.result.stop = Stop::DaysTooLong;
    run_.result.limit = run_.cap;
    return true;
  }
  return false;
}

}  // namespace app
