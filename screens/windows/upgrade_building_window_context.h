#pragma once
// One window for every upgradable town building: the building fills an
// UpgradeWindowDto (its name, picture, level, property lines, price, its
// upgrade timer and the upgrade itself) and opens the window with it; while
// the building's upgrade timer runs the window counts the time left down
// each frame instead of offering the upgrade button.
//
// Animated (the window base's open/close protocol). The building's upgrade
// action does the paying; the window reports the answer with a sound, and a
// refusal with its error animation, restarted on every failed try.
//
// screens sits below the buildings, so the DTO's timer is the small
// IUpgradeTimer that the buildings' timer implements.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/flow/screen_names.h"
#include "engine/binding/context.h"
#include "engine/clock.h"
#include "engine/routine.h"
#include "screens/window_context.h"

namespace screens {

/// What the window reads of a building's upgrade timer.
class IUpgradeTimer {
 public:
  virtual ~IUpgradeTimer() = default;
  virtual bool IsCompleted() = 0;
  /// Due time minus now, in device-clock ticks; negative once passed.
  virtual engine::WallTicks TimeLeft() = 0;
};

/// One property line of the window, in rich text.
class UpgradePropertyContext final : public engine::BindingContext {
 public:
  static constexpr const char* kClassName = "UpgradePropertyContext";
  explicit UpgradePropertyContext(engine::World& world);

  engine::Bound<std::string> Value{*this, "Value"};

  /// name: <blue>value</blue>, then the green (+delta) when delta is not empty.
  /// The name arrives translated, the figures formatted.
  void SetValues(const std::string& name, const std::string& value, const std::string& deltaValue);
};

/// What a building hands the window at each opening.
struct UpgradeWindowDto {
  std::string BuildingName;  ///< Localisation term; the window translates it.
  std::string BuildingIcon;  ///< Sprite name.
  int BuildingLevel = 0;
  std::vector<std::unique_ptr<UpgradePropertyContext>> UpgradeProperties;  ///< In display order; may be empty.
  std::function<bool()> UpgradeAction;  ///< Does the upgrade; true when it was done.
  bool CanBeUpgraded = false;           ///< A next level exists.
  IUpgradeTimer* Timer = nullptr;       ///< The building's upgrade timer; none reads as completed.
  int UpgradePrice = 0;
};

class UpgradeBuildingWindowContext final : public BaseWindowContext {
 public:
  static constexpr const char* kClassName = core::screens::kUpgradeBuildingWindowContext;
  static constexpr const char* kHoursTerm = "h";
  static constexpr const char* kMinutesTerm = "min";
  static constexpr const char* kSecondsTerm = "sec";

  explicit UpgradeBuildingWindowContext(engine::World& world);
  ~UpgradeBuildingWindowContext() override;

  static UpgradeBuildingWindowContext* I(const engine::World& world) {
    return world.Instance<UpgradeBuildingWindowContext>();
  }

  // --- Bound values ---
  engine::Bound<std::string> BuildingName{*this, "BuildingName"};
  engine::Bound<std::string> BuildingIcon{*this, "BuildingIcon"};
  engine::Bound<int> BuildingLevel{*this, "BuildingLevel"};
  engine::BoundList<UpgradePropertyContext> UpgradeProperties{*this, "UpgradeProperties"};
  engine::Bound<bool> IsUpgradeButton{*this, "IsUpgradeButton"};
  engine::Bound<bool> IsUpgradeProgress{*this, "IsUpgradeProgress"};
  engine::Bound<std::string> TimeLeft{*this, "TimeLeft"};
  engine::Bound<int> UpgradePrice{*this, "UpgradePrice"};
  engine::Bound<bool> IsError{*this, "IsError"};

  /// The object that opened the window (normally the building); none once closed.
  const void* Sender = nullptr;

  /// Fills the window from the DTO and opens it; an open window is only
  /// refilled, its countdown running on.
  void Open(const void* sender, UpgradeWindowDto dto);

  /// The sender goes (its building is destroyed): the window lets go of its
  /// timer and action and closes.
  void Forget(const void* sender);

  // --- Commands ---
  /// Calls the building's upgrade action: a success is counted and sounds,
  /// a refusal restarts the error animation and sounds. Nothing while the
  /// window is closed or closing.
  void UpgradeCommand();

  /// The countdown's text for a time left: "2 min 5 sec", with the hours in
  /// front when there are any ("1 h 2 min 5 sec"); a time past shows 0.
  std::string CountdownText(engine::WallTicks left) const;
  /// One countdown step (the per-frame routine's body).
  void UpdateCountdown();
  bool CountdownRunning() const { return IsRunning(countdown_); }
  /// The DTO of the opening shown, its lines handed to the list; none once closed.
  const UpgradeWindowDto& Dto() const { return dto_; }
  bool HasDto() const { return hasDto_; }

 protected:
  void OnOpeningStarted() override;
  void OnClosed() override;

 private:
  engine::Routine CountdownRoutine();

  UpgradeWindowDto dto_;
  bool hasDto_ = false;
  engine::RoutineHandle countdown_;
};

}  // namespace screens
