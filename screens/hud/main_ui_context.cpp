/*
 * Builds the HUD's starting state and keeps its bound values in step with the game. The
 * constructor publishes the screen, registers its commands and sets the first visibility flags;
 * activation then subscribes to the bank, quests, vitals and day cycle and joins the message bus,
 * which deactivation leaves again. Currency and arrow amounts pass through one shared routine that
 * tweens the number and times its hiding, while vitals are written at once as fractions of their
 * maximum. Army counts are not tracked by difference but recounted from the roster.
 */
#include "screens/hud/main_ui_context.h"

#include <algorithm>
#include <cstdlib>

#include "core/bus/message_bus.h"
#include "core/config/game_data.h"
#include "core/flow/main_game_controller.h"
#include "core/health/player_health_controller.h"
#include "core/saves/game_starter.h"
#include "core/state/player_state_controller.h"
#include "defence/army/army_state_controller.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "engine/world.h"

namespace screens {

CASTLE_CONTEXT(MainUIContext);

MainUIContext::MainUIContext(engine::World& world) : ScreenContext(world, kClassName) {
  // Published once as itself and once per partner interface, so that lower layers can find the HUD
  // by interface without knowing this class.
  PublishInstance(this);
  PublishInstance<core::IHudNotices>(this);
  PublishInstance<core::IHudEnergyBar>(this);
  PublishInstance<battle::IHeroHealthView>(this);
  PublishInstance<defence::IHudBuyButton>(this);
  RegisterCommands();

  // The HUD starts hidden; EnableMainUiCommand is the message that shows it.
  IsEnabled = false;
  JoystickActive = true;
  AttackButtonsActive = true;
  IsCounters = true;
  IsQuestsButton = true;
  IsArmyManagmentButton = true;
  UpdateUnitCount();
  const auto* dev = core::DeveloperTestingMode::I(world);
  IsNextModeButton = dev && dev->DevTestingMode;
  // Read once: the monument's tint does not follow later builds.
  EnergyBarColor = core::EnergyMonumentState(world) > 0 ? kMonumentEnergyColor : kEnergyColor;
}

// Called here and not left to a base destructor: by then this class's members would be gone and a
// virtual call would no longer reach its OnDeactivate.
MainUIContext::~MainUIContext() { EndScreen(); }

void MainUIContext::OnActivate() {
  auto& w = world();
  CanCallHorse = false;

  const auto& state = core::PlayerStateController::I(w).State();
  const auto& bank = state.Bank();
  Keep(bank.OnCoinsChanged.Subscribe([this](const int& v) { OnCoinsChanged(v); }));
  Keep(bank.OnBeansChanged.Subscribe([this](const int& v) { OnBeansChanged(v); }));
  Keep(bank.OnGemsChanged.Subscribe([this](const int& v) { OnGemsChanged(v); }));
  Keep(bank.OnMiracleStonesChanged.Subscribe([this](const int& v) { OnMiracleStonesChanged(v); }));
  Keep(state.Inventory().OnArrowsChanged.Subscribe([this](const int& v) { OnArrowsChanged(v); }));
  // The counters count up from what they show; the arrows wait for their first change.
  OnCoinsChanged(bank.Coins());
  OnBeansChanged(bank.Beans());
  OnGemsChanged(bank.Gems());
  OnMiracleStonesChanged(bank.MiracleStones());
  Keep(state.Quests().OnQuestIdChanged.Subscribe([this](const std::string& id) { OnQuestChanged(id); }));

  // Each observation hands over the current value as it starts.
  auto& vitals = core::PlayerHealthController::Of(w);
  Keep(vitals.Health().Subscribe([this](const float& v) { OnHealthChanged(v); }));
  Keep(vitals.Energy().Subscribe([this](const float& v) { OnEnergyChanged(v); }));
  Keep(vitals.EnergyExtra().Subscribe([this](const float& v) { OnEnergyExtraChanged(v); }));

  core::MessageBus::Of(w).RegisterHandler(*this);
  // Remembers that registration took place, so that OnDeactivate unregisters only a handler that
  // is on the bus.
  onBus_ = true;

  auto& day = core::MainGameController::Of(w);
  Keep(day.GameMode.Subscribe([this](const core::GameMode& m) { SetMode(m); }));
  Keep(day.GameModeProgress.Subscribe([this](const float& p) { ModeProgress = p; }));
  StartRoutine(FollowRunToggle(), "MainUIContext.FollowRunToggle");
}

void MainUIContext::OnDeactivate() {
  // During the world's end the bus may already be gone: never make one here.
  if (onBus_)
    if (auto* bus = world().FindSystem<core::MessageBus>()) bus->UnregisterHandler(*this);
  onBus_ = false;
  // The counters' tweens and the timed steps are the screen base's to stop.
}

// --- Counters ---

float MainUIContext::GetCoinTweenDuration(int from, int to) {
  // Going from 100 to 104 takes 0.4 s; from 100 to 250 would take 15 s and is cut to 1 s. The
  // direction does not matter, and equal amounts give 0.
  return std::clamp(float(std::abs(to - from)) / 10.0f, 0.0f, 1.0f);
}

void MainUIContext::CounterChanged(Counter& counter, int amount) {
  if (counter.shown) {
    // The pending hide is cancelled before the counter is shown, or an old timer could hide it
    // soon after this change. Coins and gems have no flag of their own and skip both steps.
    StopRoutine(counter.hide);
    counter.shown->Set(true);
  }
  // One tween per counter: a change while one runs takes over from the value
  // shown now, so the counter ends on the latest amount.
  KillTween(counter.tween);
  const int from = counter.value.Get();
  // The tween keeps this pointer while it runs. It points to a member of the screen, so the tween
  // must not outlive the screen, which is why it is tracked.
  engine::Bound<int>* value = &counter.value;
  counter.tween = TrackTween(Tweens().Int(nullptr, from, amount, GetCoinTweenDuration(from, amount),
                                          [value](int v) { value->Set(v); }));
  // The time runs from the change, not from the end of the tween: with a tween of 1 s, the final
  // amount stands for about 4 of the 5 seconds.
  if (counter.shown) counter.hide = StartRoutine(HideAfter(*counter.shown, kCounterShownSeconds), "MainUIContext.HideCounter");
}

// The flag is held by reference across the wait, so it has to be a member of the screen, never a
// local of the caller.
engine::Routine MainUIContext::HideAfter(engine::Bound<bool>& shown, double seconds) {
  co_await engine::Wait(seconds);
  shown.Set(false);
}

void MainUIContext::OnCoinsChanged(int amount) { CounterChanged(coins_, amount); }
void MainUIContext::OnBeansChanged(int amount) { CounterChanged(beans_, amount); }
void MainUIContext::OnGemsChanged(int amount) { CounterChanged(gems_, amount); }
void MainUIContext::OnMiracleStonesChanged(int amount) { CounterChanged(miracleStones_, amount); }
void MainUIContext::OnArrowsChanged(int amount) { CounterChanged(arrows_, amount); }

// --- Bars ---

void MainUIContext::OnHealthChanged(float val) {
  const int max = core::PlayerHealthController::Of(world()).MaxHealth();
  // A maximum of 0 gives an empty bar instead of a division by zero; 150 of 200 gives 0.75. The
  // maximum is read at each change of the value.
  HealthLevel = max > 0 ? val / float(max) : 0.0f;
}

void MainUIContext::OnEnergyChanged(float val) {
  const int max = core::PlayerHealthController::Of(world()).MaxEnergy();
  EnergyLevel = max > 0 ? val / float(max) : 0.0f;
}

void MainUIContext::OnEnergyExtraChanged(float val) {
  EnergyExtraLevel = val / float(core::PlayerHealthController::kMaxExtraEnergy);
}

// --- Army, mode ---

void MainUIContext::UpdateUnitCount() {
  // Test towns and bare worlds have no roster; the HUD must not make one.
  const auto* army = world().FindSystem<defence::ArmyStateController>();
  // All counts stay 0 without a roster. Types with no counter of their own still enter the total,
  // so 3 swordsmen, 1 knight and 2 others show a total of 6.
  int total = 0, swords = 0, archers = 0, knights = 0;
  if (army) {
    for (const auto& unit : army->Data().Units()) {
      ++total;
      switch (unit.UnitType()) {
        case core::UnitType::Swordsmen: ++swords; break;
        case core::UnitType::Archer: ++archers; break;
        case core::UnitType::Knight: ++knights; break;
        default: break;
      }
    }
  }
  TotalCount = total;
  SwordsCount = swords;
  ArchersCount = archers;
  KnightsCount = knights;
}

void MainUIContext::SetMode(core::GameMode mode) {
  const char* term = nullptr;
  const auto& settings = core::GameData::Data(world()).ModeSettings;
  engine::Colour colour{};
  switch (mode) {
    case core::GameMode::Peace: term = "Peace"; colour = settings.PeaceModeColor; break;
    case core::GameMode::Preparation: term = "Prepare"; colour = settings.PrepModeColor; break;
    case core::GameMode::War: term = "War"; colour = settings.WarModeColor; break;
    // Leaves before anything is written, so the name and colour of the previous mode stay together
    // on the display.
    default: return;
  }
  ModeName = world().System<engine::Localisation>().Translate(term);
  ModeColor = colour;
}

void MainUIContext::ToggleArmyStatsCommand() { IsArmyDetails = !IsArmyDetails; }

void MainUIContext::OnQuestChanged(const std::string& id) {
  // Only a quest that starts clears the offer; an empty id leaves it as it is.
  if (!id.empty()) QuestId = std::string();
}

// --- Bus ---

void MainUIContext::Handle(const EnableMainUiCommand& command) { IsEnabled = command.State; }
void MainUIContext::Handle(const ShowGetQuestBtnCommand& command) { QuestId = command.QuestId; }
void MainUIContext::Handle(const ShowGetQuestRewardBtnCommand& command) { IsGetQuestRewardBtn = command.State; }
void MainUIContext::Handle(const ShowTalkToBtnCommand& command) { IsTalkToBtn = command.State; }
void MainUIContext::Handle(const NearLadderEvent& event) { IsLadderBtn = event.IsNear; }
// The event's content is not used: a full recount cannot drift from the roster, even if an event
// was missed before.
void MainUIContext::Handle(const defence::ArmyUnitCreatedEvent&) { UpdateUnitCount(); }
void MainUIContext::Handle(const defence::ArmyUnitDestroyedEvent&) { UpdateUnitCount(); }

}  // namespace screens
