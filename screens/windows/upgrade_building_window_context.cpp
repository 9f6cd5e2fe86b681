#include "screens/windows/upgrade_building_window_context.h"

#include "core/saves/saves_manager.h"
#include "core/sound/audio_manager.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "engine/world.h"

namespace screens {

CASTLE_CONTEXT(UpgradeBuildingWindowContext);

UpgradePropertyContext::UpgradePropertyContext(engine::World& world)
    : BindingContext(world, kClassName, engine::ContextRole::Item) {}

void UpgradePropertyContext::SetValues(const std::string& name, const std::string& value, const std::string& deltaValue) {
  std::string text = name + ": <color=#00A6FF>" + value + "</color>";
  if (!deltaValue.empty()) text += " <color=\"green\">(+" + deltaValue + ")</color>";
  Value = text;
}

UpgradeBuildingWindowContext::UpgradeBuildingWindowContext(engine::World& world)
    : BaseWindowContext(world, kClassName, WindowKind::Animated) {
  PublishInstance(this);
  AddCommand("UpgradeCommand", &UpgradeBuildingWindowContext::UpgradeCommand);
  AddCommand("CloseWindow", &UpgradeBuildingWindowContext::CloseWindow);
}

UpgradeBuildingWindowContext::~UpgradeBuildingWindowContext() { EndScreen(); }

void UpgradeBuildingWindowContext::Open(const void* sender, UpgradeWindowDto dto) {
  auto& w = world();
  if (auto* audio = core::AudioManager::I(w)) audio->UpgradeArrow();
  Sender = sender;
  auto lines = std::move(dto.UpgradeProperties);
  dto.UpgradeProperties.clear();
  dto_ = std::move(dto);
  hasDto_ = true;
  UpgradeProperties.Clear();
  BuildingName = w.System<engine::Localisation>().Translate(dto_.BuildingName);
  BuildingIcon = dto_.BuildingIcon;
  BuildingLevel = dto_.BuildingLevel;
  UpgradePrice = dto_.UpgradePrice;
  for (auto& line : lines)
    if (line) UpgradeProperties.Add(std::move(line));
  if (!dto_.CanBeUpgraded) {
    IsUpgradeButton = false;
    IsUpgradeProgress = false;
  }
  if (!IsOpened) OpenWindow();
  // The button or the countdown shows at once, not a frame late.
  UpdateCountdown();
}

void UpgradeBuildingWindowContext::Forget(const void* sender) {
  if (!sender || Sender != sender) return;
  dto_ = UpgradeWindowDto{};
  hasDto_ = false;
  CloseWindow();
  Sender = nullptr;
}

std::string UpgradeBuildingWindowContext::CountdownText(engine::WallTicks left) const {
  const auto& words = world().System<engine::Localisation>();
  const long long total = left > 0 ? (left + engine::kTicksPerSecond - 1) / engine::kTicksPerSecond : 0;
  const long long hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
  // Long upgrades run for hours: without them "2 min 5 sec" would read as
  // two minutes for an upgrade an hour away.
  std::string text;
  if (hours > 0) text = std::to_string(hours) + " " + words.Translate(kHoursTerm) + " ";
  return text + std::to_string(minutes) + " " + words.Translate(kMinutesTerm) + " " + std::to_string(seconds) + " " +
         words.Translate(kSecondsTerm);
}

void UpgradeBuildingWindowContext::UpdateCountdown() {
  if (!hasDto_ || !dto_.CanBeUpgraded) return;
  if (!dto_.Timer || dto_.Timer->IsCompleted()) {
    IsUpgradeButton = true;
    IsUpgradeProgress = false;
    return;
  }
  IsUpgradeButton = false;
  IsUpgradeProgress = true;
  TimeLeft = CountdownText(dto_.Timer->TimeLeft());
}

void UpgradeBuildingWindowContext::UpgradeCommand() {
  auto& w = world();
  // A closed (or closing) window's button cannot be pressed: it would pay for
  // an upgrade the player no longer sees.
  if (!IsOpened || !hasDto_) {
    w.GetLog().Info("UpgradeBuildingWindowContext: upgrade pressed while the window is closed");
    return;
  }
  auto* audio = core::AudioManager::I(w);
  if (audio) audio->ClickButton();
  // The action refills the window (through Open) before it answers.
  const std::function<bool()> action = dto_.UpgradeAction;
  if (action && action()) {
    if (auto* saves = core::SavesManager::I(w)) saves->IncreaseCompletedUpgradesQuantity();
    if (audio) audio->SuccessSound();
    return;
  }
  IsError = false;
  IsError = true;
  if (audio) audio->FailureSound();
}

void UpgradeBuildingWindowContext::OnOpeningStarted() {
  StopRoutine(countdown_);
  countdown_ = StartRoutine(CountdownRoutine(), "UpgradeBuildingWindowContext.Countdown");
}

void UpgradeBuildingWindowContext::OnClosed() {
  StopRoutine(countdown_);
  // Without its sender the window hears of no building's end: it keeps
  // nothing of the building, neither its timer nor its action.
  dto_ = UpgradeWindowDto{};
  hasDto_ = false;
  Sender = nullptr;
}

engine::Routine UpgradeBuildingWindowContext::CountdownRoutine() {
  for (;;) {
    UpdateCountdown();
    co_await engine::NextFrame();
  }
}

}  // namespace screens
