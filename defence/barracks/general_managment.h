#pragma once
// The army management logic behind the army window: it moves units that
// already stand at a post. The window (or the older in-scene panel) picks a
// source post, a unit type, a target post and how many; SendButton asks the
// source post's manager that many times to send one unit of that type to the
// target. Figures come from the population controller's limits and counters.
//
// Keys read every frame: B shows or hides the older barracks panel, G the
// older management panel (refreshing it when shown).
//
// A scene component; the world's single instance while it lives.

#include <string>
#include <vector>

#include "defence/partners.h"
#include "engine/presentation/canvas.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace battle {
class Defender;
}  // namespace battle

namespace defence {

class IUnitPost;

class GeneralManagment final : public engine::Component, public IArmyFigures {
 public:
  enum class Positions { WALL = 0, CASTLE = 1, GUARD = 2, PATROL = 3, REST = 4 };
  enum class SoldierTypes { SOLDIER = 0, ARCHER = 1, KNIGHT = 2 };

  // --- Set on the scene object ---
  /// Five source posts; each carries its count label on child 1.
  std::vector<engine::Handle<engine::ScreenImage>> _FromPositionButtons;
  /// Three types; each carries its count label on child 0.
  std::vector<engine::Handle<engine::ScreenImage>> _typesButtons;
  std::vector<engine::Handle<engine::ScreenImage>> _ToPositionButtons;  ///< Five target posts.
  engine::Handle<engine::Text3D> _NumberOfSelctdSoldiersText;
  engine::Colour _PositionButtonsColor = engine::kWhite;
  engine::Colour _PositionPressedColor{0.6f, 0.9f, 0.6f, 1};
  engine::Handle<engine::GameObject> _BarracksUI;   ///< The older barracks panel.
  engine::Handle<engine::GameObject> _ManagementUI; ///< The older management panel.

  static void Fields(engine::FieldList<GeneralManagment>& f) {
    using C = GeneralManagment;
    f("_FromPositionButtons", &C::_FromPositionButtons)("_typesButtons", &C::_typesButtons)(
        "_ToPositionButtons", &C::_ToPositionButtons)("_NumberOfSelctdSoldiersText", &C::_NumberOfSelctdSoldiersText)(
        "_PositionButtonsColor", &C::_PositionButtonsColor)("_PositionPressedColor", &C::_PositionPressedColor)(
        "_BarracksUI", &C::_BarracksUI)("_ManagementUI", &C::_ManagementUI);
  }

  static GeneralManagment* I(const engine::World& world) { return world.Instance<GeneralManagment>(); }

  // Read by the management window.
  Positions _currentFromPosition = Positions::WALL;
  Positions _currentToPosition = Positions::WALL;
  SoldierTypes _currentSoldierType = SoldierTypes::SOLDIER;
  int _numberOfSelctdSoldiers = 0;
  std::string EmptyPlacenText;  ///< "free / limit" of the target post for the chosen type.

  void OnCreated() override;
  void OnDestroyed() override;
  void OnFrame() override;

  void RefreshAll();
  void RefreshNumbers() override;
  void FromWallButton() { SelectFrom(Positions::WALL); }
  void FromCastleButton() { SelectFrom(Positions::CASTLE); }
  void FromGuardButton() { SelectFrom(Positions::GUARD); }
  void FromPatrolButton() { SelectFrom(Positions::PATROL); }
  void FromRestButton() { SelectFrom(Positions::REST); }
  void SelectSoldier() { SelectType(SoldierTypes::SOLDIER); }
  void SelectArcher() { SelectType(SoldierTypes::ARCHER); }
  void SelectKnight() { SelectType(SoldierTypes::KNIGHT); }
  void ToWallButton() { SelectTo(Positions::WALL); }
  void ToCastleButton() { SelectTo(Positions::CASTLE); }
  void ToGuardButton() { SelectTo(Positions::GUARD); }
  void ToPatrolButton() { SelectTo(Positions::PATROL); }
  void ToRestButton() { SelectTo(Positions::REST); }

  /// The selection list emptied and its label "0"; the free places again if a target was chosen.
  void RefreshValues();
  void RefreshSelectedSoldiersNumber();
  /// The type labels show the swordsmen, archers and knights at that post (0..4).
  void CountTypesOnPositions(int post);
  /// The source labels show each post's total, in post order.
  void CountPeopleOnPositions();
  int WallPeople() const { return PeopleAt(0); }
  int GatePeople() const { return PeopleAt(1); }
  int GuardingGatePeople() const { return PeopleAt(2); }
  int PartolPeople() const { return PeopleAt(3); }
  int RestPeople() const { return PeopleAt(4); }
  /// The counter of that type at the source post; 0 for another type.
  int GetAvailableSoldiersNum(int soldierType) const;
  SoldierTypes GetSelectedUnitType() const { return _currentSoldierType; }
  Positions GetLocationToType() const { return _currentToPosition; }
  int GetNumberOfSelectedSoldiers() const { return _numberOfSelctdSoldiers; }
  bool TargetPositionSet() const { return _targetPositionSet; }

  void SetEmptyPlacesNumberText();
  /// One more to send, while below both the units of that type at the
  /// source and the free places at the target.
  void PlusButton();
  void MinusButton();
  /// Sends the selected number from source to target, as many as are found.
  void SendButton();

 private:
  void SelectFrom(Positions post);
  void SelectType(SoldierTypes type);
  void SelectTo(Positions post);
  void ColourAll(std::vector<engine::Handle<engine::ScreenImage>>& buttons);
  void Press(std::vector<engine::Handle<engine::ScreenImage>>& buttons, int index);
  void ShowSelected();
  int PeopleAt(int post) const;
  IUnitPost* ManagerOf(int post) const;

  std::vector<engine::Handle<engine::Text3D>> _FromPositionNumbersTexts;
  std::vector<engine::Handle<engine::Text3D>> _soldierTypesNumbersTexts;
  std::vector<engine::Handle<battle::Defender>> _selectedDefenders;
  bool _targetPositionSet = false;
};

}  // namespace defence
