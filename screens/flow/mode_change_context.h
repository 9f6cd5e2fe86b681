#pragma once
// The mode banner: announces each change of the day's mode (peace,
// preparation, war) with the mode's name, its colours and up to three tips
// that come in one after another with a sound. It follows the day cycle from
// the start of play on, switches the mode music, starts the preparation's
// intro (which announces preparation when it ends) and gives the HUD its army
// button back a while after an announcement outside peace.
//
// Every announcement's open and close are timers of their own: a later
// announcement does not cancel an earlier one's close, and a timer that finds
// the banner already open or closed does nothing.
//
// Animated: its view is a clip on "ModeChangeContext.IsOpened".

#include <string>
#include <vector>

#include "core/flow/screen_names.h"
#include "core/partners.h"
#include "core/state/game_enums.h"
#include "engine/binding/context.h"
#include "engine/presentation/render.h"
#include "screens/window_context.h"

namespace screens {

/// One tip line of the banner.
class ModeTipItemContext final : public engine::BindingContext {
 public:
  static constexpr const char* kClassName = "ModeTipItemContext";
  explicit ModeTipItemContext(engine::World& world);

  engine::Bound<bool> IsOpened{*this, "IsOpened"};  ///< Shown (the view brings it in).
  engine::Bound<std::string> Text{*this, "Text"};    ///< The translated tip.

  void TipSound();
};

class ModeChangeContext final : public BaseWindowContext, public core::IModeBanner {
 public:
  static constexpr const char* kClassName = core::screens::kModeChangeContext;
  /// From the mode change (or the intro's end) to the banner opening. Seconds.
  static constexpr double kOpenDelay = 1;
  /// Tip i comes in i + 1 s after the banner opened, its sound this much later.
  static constexpr double kTipSoundDelay = 0.3;
  /// From the banner opened to the army button back. Seconds.
  static constexpr double kArmyButtonDelay = 6;
  static constexpr std::size_t kTipItems = 3;

  explicit ModeChangeContext(engine::World& world);
  ~ModeChangeContext() override;

  static ModeChangeContext* I(const engine::World& world) { return world.Instance<ModeChangeContext>(); }

  engine::Bound<core::GameMode> Mode{*this, "Mode"};
  engine::Bound<engine::Colour> ModeColor{*this, "ModeColor"};
  engine::Bound<engine::Colour> ModeGradientColor{*this, "ModeGradientColor"};
  engine::BoundList<ModeTipItemContext> Tips{*this, "Tips"};
  engine::Bound<bool> IsPeace{*this, "IsPeace"};
  engine::Bound<bool> IsPrep{*this, "IsPrep"};
  engine::Bound<bool> IsWar{*this, "IsWar"};
  engine::Bound<std::string> ModeText{*this, "ModeText"};

  /// Seconds from the start of an announcement to its close.
  float sceneLength = 7;

  /// Once, as play starts: the mode, the other screens' first values, the
  /// three tip lines, and from now on every change of mode.
  void StartGame() override;
  /// Preparation's banner, once its intro is over.
  void StartPrepareModeAnnounce() override;
  /// The terms of the tips the next opening shows.
  const std::vector<std::string>& TipTerms() const { return tipTerms_; }

 protected:
  void OnOpened() override;
  void OnClosed() override;
  void OnOpeningStarted() override { openedTold_ = false; }

 private:
  void OnModeChanged(core::GameMode mode);
  /// Open in a second, close sceneLength seconds from now.
  void ScheduleAnnouncement();
  void InitOtherScreens();
  void After(double seconds, std::function<void()> step, const char* name);
  engine::Routine Delayed(double seconds, std::function<void()> step);
  bool TutorialCompleted() const;

  std::vector<std::string> tipTerms_;
  bool openedTold_ = false;  ///< This opening's gong and tips are under way.
};

}  // namespace screens
