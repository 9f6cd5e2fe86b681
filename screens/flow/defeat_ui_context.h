#pragma once
// The defeat window: opened by the hero's and the princess's defeat routines
// with the reason (1 the hero fell, 2 the princess fell), it stays until its
// replay button, which replays the lost wave from its preparation behind the
// loading overlay.

#include "battle/partners.h"
#include "engine/world.h"
#include "screens/window_context.h"

namespace screens {

class DefeatUIContext final : public BaseWindowContext, public battle::IDefeatScreen {
 public:
  static constexpr const char* kClassName = "DefeatUIContext";
  inline static const char* const kHeroFellTerm = "You didn't survive..";
  inline static const char* const kPrincessFellTerm = "Princess didn't survive..";

  explicit DefeatUIContext(engine::World& world);
  ~DefeatUIContext() override;

  static DefeatUIContext* I(const engine::World& world) { return world.Instance<DefeatUIContext>(); }

  /// The reason line, translated.
  engine::Bound<std::string> DefeatDetailsText{*this, "DefeatDetailsText"};

  /// The defeat sounds, the reason line of case 1 or 2 (any other case keeps
  /// the last line), then shown; nothing while the lost wave is being replayed.
  void OpenWindowCommand(int caseNum);
  void CloseWindowCommand();
  /// The replay button. A hidden window's button cannot be pressed, so a
  /// press while hidden does nothing (the replay under way is not restarted).
  void ReplayBattleCommand();

  /// The case whose line is shown: 1 or 2, 0 before the first.
  int CaseNum() const { return caseNum_; }

  void OpenDefeat(int reason) override { OpenWindowCommand(reason); }

 private:
  int caseNum_ = 0;
};

}  // namespace screens
