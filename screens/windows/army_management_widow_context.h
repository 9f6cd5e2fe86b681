#pragma once
// The army management window: moves units that already stand at a post to
// another post. The player picks a source among five "from" buttons (each
// with the units standing there), a target among the other four posts, a
// unit type (with the counts of each type at the source), how many with plus
// and minus, and sends them. Outside war, once the tutorial's second part is
// done, one button sends the whole army to rest. While that part is open the
// window leads the player through moving archers from the wall to rest, and
// its first close saves the part and starts the next tutorial step.
//
// The counting, the limits and the sending are GeneralManagment's; the window
// tells it each choice and shows what it answers. Animated: its clip is on
// "ArmyManagementWidowContext.IsOpened"; the HUD's army button opens it.

#include <array>
#include <string>

#include "core/flow/screen_names.h"
#include "core/partners.h"
#include "core/state/game_enums.h"
#include "engine/binding/context.h"
#include "engine/handle.h"
#include "screens/partners.h"
#include "screens/widgets/ui_draggable.h"
#include "screens/window_context.h"
#include "screens/windows/barracks_list_items.h"

namespace defence {
class GeneralManagment;
}

namespace screens {

class ArmyManagementWidowContext final : public BaseWindowContext,
                                         public core::IArmyManagementWindow,
                                         public IInitValues {
 public:
  static constexpr const char* kClassName = core::screens::kArmyManagementWidowContext;
  static constexpr int kPosts = 5;

  explicit ArmyManagementWidowContext(engine::World& world);
  ~ArmyManagementWidowContext() override;

  static ArmyManagementWidowContext* I(const engine::World& world) {
    return world.Instance<ArmyManagementWidowContext>();
  }

  engine::BoundList<SelectableButtonViewContext> TransferFromButtons{*this, "TransferFromButtons"};
  engine::BoundList<UnitLocationViewContext> UnitLocationList{*this, "UnitLocationList"};
  engine::Bound<int> SelectedFromLocation{*this, "SelectedFromLocation"};
  engine::Bound<int> SelectedToLocation{*this, "SelectedToLocation"};
  engine::Bound<int> SelectedUnitType{*this, "SelectedUnitType"};  ///< Always -1: the flags below show the type.
  engine::Bound<bool> IsSwords{*this, "IsSwords"};
  engine::Bound<bool> IsArcher{*this, "IsArcher"};
  engine::Bound<bool> IsKnight{*this, "IsKnight"};
  engine::Bound<int> SwordCount{*this, "SwordCount"};
  engine::Bound<int> ArcherCount{*this, "ArcherCount"};
  engine::Bound<int> KnightCount{*this, "KnightCount"};
  engine::Bound<int> Counter{*this, "Counter"};
  engine::Bound<bool> CanSend{*this, "CanSend"};
  engine::Bound<bool> ShowToLocations{*this, "ShowToLocations"};
  engine::Bound<bool> ShowUnits{*this, "ShowUnits"};
  engine::Bound<bool> ShowCounter{*this, "ShowCounter"};
  engine::Bound<bool> IsEmptySpaceCounter{*this, "IsEmptySpaceCounter"};
  engine::Bound<std::string> EmptySpaceCounter{*this, "EmptySpaceCounter"};  ///< "free / limit" at the target.
  engine::Bound<bool> IsEveryoneRestButton{*this, "IsEveryoneRestButton"};
  engine::Bound<engine::Handle<UIDraggable>> DraggableMap{*this, "DraggableMap"};  ///< Given by the view.
  // Where the player is led next.
  engine::Bound<bool> IsFromTextHighlight{*this, "IsFromTextHighlight"};
  engine::Bound<bool> IsToTextHighlight{*this, "IsToTextHighlight"};
  engine::Bound<bool> IsSelectSoldierHighlight{*this, "IsSelectSoldierHighlight"};
  engine::Bound<bool> IsPlusButtonHighlight{*this, "IsPlusButtonHighlight"};
  engine::Bound<bool> IsSendButtonHighlight{*this, "IsSendButtonHighlight"};
  // The tutorial's arrows.
  engine::Bound<bool> IsTutorialArrowFromLocation{*this, "IsTutorialArrowFromLocation"};
  engine::Bound<bool> IsTutorialArrowToLocation{*this, "IsTutorialArrowToLocation"};
  engine::Bound<bool> IsTutorialArrowArcher{*this, "IsTutorialArrowArcher"};
  engine::Bound<bool> IsTutorialArrowPlus{*this, "IsTutorialArrowPlus"};
  engine::Bound<bool> IsTutorialArrowSendButton{*this, "IsTutorialArrowSendButton"};
  engine::Bound<bool> IsTutorialArrowClose{*this, "IsTutorialArrowClose"};
  engine::Bound<bool> IsSoldiersSentText{*this, "IsSoldiersSentText"};
  engine::Bound<std::string> SoldiersSentText{*this, "SoldiersSentText"};
  engine::Bound<bool> IsScullIconActive{*this, "IsScullIconActive"};  ///< Opened in peace.

  /// The "from" buttons and the target posts, once as play starts (again: made anew).
  void InitValues() override;
  void SetModeChanger(core::ModeChanger& modeChanger) override;

  void SetSwords() { SelectType(core::UnitType::Swordsmen); }
  void SetArcher() { SelectType(core::UnitType::Archer); }
  void SetKnight() { SelectType(core::UnitType::Knight); }
  void IncCommand();
  void DecCommand();
  /// Sends the chosen number; a send of nothing shows no message.
  void SendCommand();
  /// Every unit to rest, then the window closes; only while its button is shown.
  void SendEveryoneRestCommand();
  void OpenWindowPlus();
  void CloseWindowPlus();
  /// The view's close button: the base close, then CloseWindowPlus.
  void CloseWindowCommand();
  void SoldierPurchasedTextOff() { IsSoldiersSentText = false; }
  void TestCommand();

  /// The source button of post p was clicked.
  void OnLocationFromSelected(core::UnitLocation post);
  /// A target post button was clicked.
  void OnLocationToSelected(core::UnitLocation post);

  /// The window's own source and target (kept across openings).
  core::UnitLocation FromLocation() const { return from_; }
  core::UnitLocation ToLocation() const { return to_; }
  /// The units of every type at a post, as its "from" button counts them.
  int UnitsAt(core::UnitLocation post) const;
  /// Units of a type at a post.
  int UnitsAt(core::UnitLocation post, core::UnitType type) const;

 protected:
  void OnOpeningStarted() override { UpdateLabels(); }
  void OnOpened() override;
  /// However it closed (its close button or the mode switch's sweep), the
  /// next opening starts without the last one's message, arrows or highlights.
  void OnClosed() override;

 private:
  void ClickButton();
  defence::GeneralManagment* Manager() const;
  bool Part2Done() const;
  core::WorldModes Mode() const;
  void SetHudShown(bool shown);
  void OnlyHighlight(engine::Bound<bool>* which);
  void SelectType(core::UnitType type);
  void UpdateLabels();
  void PutOldSourceBack();
  void Reset();
  UnitLocationViewContext& AddTarget(core::UnitLocation post);
  /// The target list: every post but `without`, in post order.
  void ShowTargetsWithout(core::UnitLocation without);
  std::string Term(core::UnitLocation post) const;

  core::UnitLocation from_ = core::UnitLocation::Wall;
  core::UnitLocation to_ = core::UnitLocation::Wall;
  engine::Handle<engine::Component> modeChanger_;
  /// Cached on opening: the unit words by type, the post words, the middle word.
  std::array<std::string, 3> unitWords_;
  std::array<std::string, kPosts> postWords_;
  std::string sentToWord_;
};

}  // namespace screens
