/*
 * Turns the events of a DayCycle into lines of text on standard output. The DayReport constructor
 * subscribes a handler to the events, and the longer lines are put together by helpers that only
 * format what the event carries. PrintPlayFrom and PrintPlayed frame the report, before play and
 * after it. Lines that do not name a day start with seven blanks, so that their times stand under
 * those of the mode lines.
 */
#include "app/day_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/stop_signals.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "core/saves/saves_manager.h"
#include "defence/barracks/purchase_script.h"
#include "defence/soldier/soldier_base.h"
#include "war/foot_soldiers/new_orc_ai.h"

namespace app {
namespace {

// Output to a pipe or file is buffered in blocks, so without the flush a reader there would get
// the lines late and in bursts.
void PrintLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

/// "day N", padded, where a day begins (and on the run's first line); blank padding elsewhere.
std::string ModeLine(const ModeChange& c) {
  std::string line = c.first || c.mode == core::WorldModes::PIECE ? "day " + std::to_string(c.day) : "";
  // At least one blank follows the day and the column is at least seven wide: "day 1" grows to 7
  // characters, an empty start to 7 blanks, and "day 100" to 8.
  line.resize(std::max<std::size_t>(line.size() + 1, 7), ' ');
  line += Clock(c.at) + " " + ModeName(c.mode);
  // Told for a run that starts well into a peace: 42.7 seconds adds "(from 42 s)", while 1.2
  // counts as a peace just begun.
  if (c.first && c.mode == core::WorldModes::PIECE && c.modeSeconds > 1.5f)
    line += " (from " + std::to_string(static_cast<int>(c.modeSeconds)) + " s)";
  return line;
}

// The time is that of the call, which may be earlier than the mode line above it; a wave called
// before the run listened has 0. A text too long for the buffer is cut, not written past its end.
std::string WaveLine(const WaveCalled& w) {
  const auto& c = w.wave.counts;
  char text[200];
  std::snprintf(text, sizeof text,
                "       %s wave %d: %d goblins, %d orcs, %d ladders, %d catapults, %d rams, %d siege towers, %d ballistas",
                Clock(w.at).c_str(), w.wave.number, c.goblins, c.orcs, c.ladders, c.catapults, c.rams, c.siegeTowers,
                c.ballistas);
  return text;
}

// The total and the two shares come from three separate counters, so the shares need not add up to
// the total; soldiers and others kill too.
std::string WarEndLine(const WarEnd& e) {
  char text[200];
  std::snprintf(text, sizeof text,
                "day %d  %s wave %d: %s, %d enemies killed (%d by archers, %d by the hero), %d defenders lost", e.day,
                Clock(e.at).c_str(), e.wave, e.victory ? "victory" : "defeat", e.killed, e.archerKills, e.heroKills,
                e.defendersLost);
  return text;
}

std::string TrainedLine(const Trained& t) {
  // The unit's order is read as a post by its number, so the two enums must agree. It is read as
  // the news is told and may differ from the post that was asked for.
  const auto held = static_cast<core::UnitLocation>(t.unit.CurrentOrder());
  return "       " + Clock(t.at) + " trained " + defence::UnitTypeName(t.type) + " for the " + defence::PostName(t.asked) +
         ", posted to the " + defence::PostName(held);
}

std::string BarracksLine(const BarracksPurchase& p) {
  static constexpr const char* kNouns[][2] = {{"swordsman", "swordsmen"}, {"archer", "archers"}, {"knight", "knights"}};
  const auto& n = p.news;
  // The type picks a row of the table, so the rows must follow the order of UnitType. The clamp
  // keeps a number outside 0 to 2 from reading past the table.
  const int type = std::clamp(static_cast<int>(n.type), 0, 2);
  // The noun goes by the number asked for, since that is the number next to it: 1 bought of 3
  // reads "1 of 3 archers", and 1 of 1 reads "1 archer".
  const char* noun = kNouns[type][n.asked == 1 ? 0 : 1];
  std::string line = "       " + Clock(p.at) + " barracks: ";
  line += n.bought == n.asked ? std::to_string(n.bought) : std::to_string(n.bought) + " of " + std::to_string(n.asked);
  line += std::string(" ") + noun + " for the " + defence::PostName(n.post) + ", " + n.emptyPlaces;
  if (!n.refusal.empty()) line += " (" + n.refusal + ")";
  return line;
}

// A step's start, end or cutting short returns from the switch; a shown text goes on below and is
// printed in quotes without the step number.
std::string TutorialLine(const TutorialChange& c) {
  std::string line = "       " + Clock(c.at) + " tutorial step " + std::to_string(c.step);
  switch (c.what) {
    case TutorialChange::What::Started: return line + " started";
    case TutorialChange::What::Done: return line + " done";
    case TutorialChange::What::CutShort: return line + " cut short";
    case TutorialChange::What::Text: break;
  }
  std::string text = c.text;
  // Keeps the text on one output line: "Go" and "Fight" on two lines become "Go / Fight". The
  // search resumes at the replacement, which holds no line break, so it comes to an end.
  for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) text.replace(at, 1, " / ");
  // The texts keep the trailing blanks they are written with; a line does not.
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return "       " + Clock(c.at) + " tutorial: \"" + text + "\"";
}

// The meaning of n.value depends on the kind: coins for a sale, the number of places for a bought
// place, and the dropped item for a swap, whose name arrives ready in c.other.
std::string GearLine(const GearChange& c) {
  using What = hero::GearNews::What;
  const auto& n = c.news;
  // Empty at sharpness 0, so an unsharpened item is named without a "+0".
  const std::string plus = n.sharpness > 0 ? " +" + std::to_string(n.sharpness) : "";
  // A weapon shows the hero's attack and other gear his defence, both as they are after the
  // change.
  const std::string stat = n.type == hero::ItemTypes::WEAPON ? "attack " + std::to_string(c.attack)
                                                             : "defence " + std::to_string(c.defence);
  std::string what;
  switch (n.what) {
    case What::Collected: what = "puts " + c.item + plus + " into the armoury"; break;
    case What::Worn: what = "wears " + c.item + plus + " (" + stat + ")"; break;
    case What::Swapped: what = "wears " + c.item + plus + " and leaves " + c.other + " lying (" + stat + ")"; break;
    case What::Sold: what = "sells " + c.item + plus + " for " + std::to_string(n.value) + " coins"; break;
    case What::Sharpened: what = "has " + c.item + " sharpened to +" + std::to_string(n.sharpness) + " (" + stat + ")"; break;
    case What::PlaceBought:
      what = "buys an armoury place: " + std::to_string(n.value) + " of " +
             std::to_string(hero::CharArmorsAndOther::kMaxPlaces) + " for " +
             (n.type == hero::ItemTypes::WEAPON ? "weapons" : n.type == hero::ItemTypes::ARMOR ? "armour" : "helmets");
      break;
    // DayCycle does not pass this kind on; the case is here so that the switch names it.
    case What::Cleared: break;
  }
  return "       " + Clock(c.at) + " hero " + what;
}

// Describes the saves as they stand at the call, so it has to run before play writes new ones.
std::string SavedStart(engine::World& world) {
  auto* saves = core::SavesManager::I(world);
  if (!saves) return "no saves";
  if (!world.Prefs().HasKey(saves->KeyOf("SavedGameMode"))) return "a new game";
  const int mode = saves->GetSavedMode();
  char text[96];
  // Saved mode 0 is peace and 2 is war; other values read as preparation. Only a peace resumes at
  // its saved time, so only there is a time given.
  if (mode == 0) std::snprintf(text, sizeof text, "saved peace at %.0f s", saves->GetSavedProgressTime());
  else std::snprintf(text, sizeof text, "saved %s, which starts again as preparation", mode == 2 ? "war" : "preparation");
  return text;
}

// Empty for a run that played what was asked, which PrintPlayed takes as a sign to leave out the
// "stopped" part.
std::string StopReason(const PlayResult& play) {
  switch (play.stop) {
    case Stop::Done: break;
    case Stop::NoWave: return "no enemy wave in the town yet, so nothing ends this war";
    // The limit is in seconds and is written as a clock time: 900 reads "15:00".
    case Stop::WarTooLong: return "the war went on for more than " + Clock(play.limit);
    case Stop::DaysTooLong: return "the days did not end within " + Clock(play.limit);
    case Stop::Signal: return SignalName(play.signal) + ", once the frame was done";
    case Stop::Asked: return "the window was closed";
  }
  return "";
}

}  // namespace

std::string Clock(double seconds) {
  // The small addition keeps rounding in summed frame times from showing a second too few:
  // 59.9999999 reads "01:00", not "00:59".
  const long s = static_cast<long>(std::floor(seconds + 1e-6));
  char text[32];
  // Hours appear only when there are some: 3725 seconds read "1:02:05", and 125 read "02:05".
  if (s >= 3600) std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else std::snprintf(text, sizeof text, "%02ld:%02ld", s / 60, s % 60);
  return text;
}

// The names are string literals, so the returned pointer stays valid and may be handed to printf.
const char* ModeName(core::WorldModes mode) {
  switch (mode) {
    case core::WorldModes::PIECE: return "peace";
    case core::WorldModes::PREPARE: return "preparation";
    case core::WorldModes::WAR: return "war";
    case core::WorldModes::NONE: break;
  }
  return "none";
}

// The handlers capture nothing and print as they are called, so the lines stand in the order the
// events fire and not sorted by their times. The subscriptions are kept in the report's own
// member.
DayReport::DayReport(DayCycle& days) {
  subscriptions_.push_back(days.modeChanged.Subscribe([](const ModeChange& c) { PrintLine(ModeLine(c)); }));
  subscriptions_.push_back(days.waveCalled.Subscribe([](const WaveCalled& w) { PrintLine(WaveLine(w)); }));
  // The event holds a reference to the unit, so its name is read during the call and nothing of it
  // is kept.
  subscriptions_.push_back(days.enemyAtWall.Subscribe([](const AtTheWall& a) {
    PrintLine("       " + Clock(a.at) + " at the wall: " + a.unit.gameObject().Name() + " (" + std::to_string(a.count) +
              " of " + std::to_string(a.waveSize) + ")");
  }));
  subscriptions_.push_back(
      days.siegeNews.Subscribe([](const std::string& news, double at) { PrintLine("       " + Clock(at) + " " + news); }));
  subscriptions_.push_back(days.unitTrained.Subscribe([](const Trained& t) { PrintLine(TrainedLine(t)); }));
  subscriptions_.push_back(days.warEnded.Subscribe([](const WarEnd& e) { PrintLine(WarEndLine(e)); }));
  subscriptions_.push_back(days.replayPressed.Subscribe([](const DefeatReplay& r) {
    // Case 2 is the princess; other numbers read as the hero's fall.
    PrintLine("       " + Clock(r.at) + " defeat (" + (r.caseNum == 2 ? "the princess fell" : "the hero fell") + "): replay");
  }));
  subscriptions_.push_back(
      days.heroChanged.Subscribe([](const HeroChange& c) { PrintLine("       " + Clock(c.at) + " hero " + c.doing); }));
  subscriptions_.push_back(days.heroLevelled.Subscribe([](const LevelReached& l) {
    PrintLine("       " + Clock(l.at) + " hero reaches level " + std::to_string(l.level) + " (" + l.title + ")");
  }));
  subscriptions_.push_back(days.tutorialChanged.Subscribe([](const TutorialChange& c) { PrintLine(TutorialLine(c)); }));
  subscriptions_.push_back(days.gearChanged.Subscribe([](const GearChange& c) { PrintLine(GearLine(c)); }));
  subscriptions_.push_back(
      days.armyOrdered.Subscribe([](const ArmyOrder& o) { PrintLine("       " + Clock(o.at) + " " + o.what); }));
  subscriptions_.push_back(
      days.upgradeTold.Subscribe([](const UpgradeTold& u) { PrintLine("       " + Clock(u.at) + " " + u.what); }));
  subscriptions_.push_back(days.barracksPurchased.Subscribe([](const BarracksPurchase& p) { PrintLine(BarracksLine(p)); }));
  subscriptions_.push_back(
      days.chestNews.Subscribe([](const std::string& news, double at) { PrintLine("       " + Clock(at) + " " + news); }));
  subscriptions_.push_back(
      days.buildNews.Subscribe([](const std::string& news, double at) { PrintLine("       " + Clock(at) + " " + news); }));
  subscriptions_.push_back(
      days.gearNews.Subscribe([](const std::string& news, double at) { PrintLine("       " + Clock(at) + " " + news); }));
  subscriptions_.push_back(
      days.questNews.Subscribe([](const std::string& news, double at) { PrintLine("       " + Clock(at) + " " + news); }));
  subscriptions_.push_back(
      days.marketNews.Subscribe([](const std::string& news, double at) { PrintLine("       " + Clock(at) + " " + news); }));
  subscriptions_.push_back(days.goodsCollected.Subscribe([](const GoodsCollected& c) {
    // An empty building fetched is no news.
    if (c.goods.count <= 0) return;
    PrintLine("       " + Clock(c.at) + " " + c.goods.building + ": " + std::to_string(c.goods.count) + " " +
              c.goods.goods + " collected");
  }));
  subscriptions_.push_back(days.windowChanged.Subscribe([](const WindowChange& c) {
    PrintLine("       " + Clock(c.at) + " window " + c.window + (c.open ? " opened" : " closed"));
  }));
}

void PrintPlayFrom(engine::World& world) {
  // Out with the start screen's lines, once play is about to begin: scripts
  // read it as play's start.
  std::printf("play from %s (data folder %s)\n", SavedStart(world).c_str(), world.Files().DataDir().c_str());
}

// Builds one line out of several prints and flushes it at the end, as in "played 10:00: 3 mode
// changes, now peace at 12 s". Mode and time are read from the world as the run left it.
void PrintPlayed(engine::World& world, const PlayResult& play) {
  const auto mode = core::ModeChanger::CurrentMode(world);
  const float modeTime = core::MainGameController::Of(world).TimePassed();
  std::printf("played %s: %d mode changes, now %s", Clock(play.playSeconds).c_str(), play.modeChanges, ModeName(mode));
  // The time within the mode is left out for a war and cut to whole seconds otherwise.
  if (mode != core::WorldModes::WAR) std::printf(" at %d s", static_cast<int>(modeTime));
  const std::string stopped = StopReason(play);
  // The line break is printed in either case; "; stopped: " comes only with a reason after it.
  std::printf("%s%s\n", stopped.empty() ? "" : "; stopped: ", stopped.c_str());
  std::fflush(stdout);
}

}  // namespace app
