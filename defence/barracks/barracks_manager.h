#pragma once
// The barracks: places every newly trained unit and keeps the barracks
// window's choice of unit type and target post with the free places there.
//
// A trained unit (CreateArmyUnitCommand on the bus, after the roster has
// taken it) is made from its type's template on the ground under the spawn
// point, facing _spawnDir, given its roster id and ordered to its post; the
// post's manager counts it at once. The window's own choice is put back
// afterwards. No limit is applied here: the window compares each request
// with the free places before it sends it, and a full wall, defence line or
// guard sends the unit to rest.
//
// The army start spawner places the saved army through the same templates
// (core::IArmyUnitPlacer).
//
// A scene component; the world's single instance, its IArmyUnitPlacer and a
// bus handler while it lives.

#include <string>
#include <vector>

#include "battle/layers.h"
#include "core/bus/handler.h"
#include "core/partners.h"
#include "defence/army/army_messages.h"
#include "defence/partners.h"
#include "engine/physics/layers.h"
#include "engine/presentation/canvas.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace defence {

class SoldierBase;
class NewPopulationController;

class BarracksManager final : public engine::Component,
                              public core::IArmyUnitPlacer,
                              public IArmyFigures,
                              public core::Handles<CreateArmyUnitCommand> {
 public:
  enum class Positions { WALL = 0, CASTLE = 1, GUARD = 2, PATROL = 3, REST = 4 };
  enum class SoldierTypes { SOLDIER = 0, ARCHER = 1, KNIGHT = 2 };

  // --- Set on the scene object ---
  std::vector<engine::Handle<engine::ScreenImage>> _typesButtons;      ///< Panel buttons of the three types, by type.
  std::vector<engine::Handle<engine::ScreenImage>> _ToPositionButtons; ///< Panel buttons of the five posts, by post.
  engine::Handle<engine::Text3D> _PositionLimitNumberText;             ///< The panel's free-places text.
  engine::TemplateRef _soldier;                                        ///< Swordsman template.
  engine::TemplateRef _archer;                                         ///< Archer template.
  engine::TemplateRef _knight;                                         ///< Knight template.
  engine::Handle<engine::GameObject> _spawnPos;                        ///< Where trained units appear.
  engine::Vec3 _spawnDir{0, 0, -1};                                    ///< Facing of a new unit.
  engine::Vec3 _heightVec{0, 5, 0};                                    ///< Lift of the ground ray's start. Metres.
  float _raycastDist = 10;                                             ///< Length of the ground ray. Metres. [Limit: >= 0]
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::Colour _PositionButtonsColor = engine::kWhite;               ///< An unpressed panel button.
  engine::Colour _PositionPressedColor{0.6f, 0.9f, 0.6f, 1};           ///< The pressed one.

  static void Fields(engine::FieldList<BarracksManager>& f) {
    using C = BarracksManager;
    f("_typesButtons", &C::_typesButtons)("_ToPositionButtons", &C::_ToPositionButtons)(
        "_PositionLimitNumberText", &C::_PositionLimitNumberText)("_soldier", &C::_soldier)("_archer", &C::_archer)(
        "_knight", &C::_knight)("_spawnPos", &C::_spawnPos)("_spawnDir", &C::_spawnDir)("_heightVec", &C::_heightVec)(
        "_raycastDist", &C::_raycastDist)("_groundLayer", &C::_groundLayer)(
        "_PositionButtonsColor", &C::_PositionButtonsColor)("_PositionPressedColor", &C::_PositionPressedColor);
  }

  static BarracksManager* I(const engine::World& world) { return world.Instance<BarracksManager>(); }

  void OnCreated() override;
  void OnEnabled() override;
  void OnDestroyed() override;

  // The window's choice.
  void SelectSoldier() { SelectType(SoldierTypes::SOLDIER); }
  void SelectArcher() { SelectType(SoldierTypes::ARCHER); }
  void SelectKnight() { SelectType(SoldierTypes::KNIGHT); }
  void ToWallButton() { SelectPost(Positions::WALL); }
  void ToCastleButton() { SelectPost(Positions::CASTLE); }
  void ToGuardButton() { SelectPost(Positions::GUARD); }
  void ToPatrolButton() { SelectPost(Positions::PATROL); }
  void ToRestButton() { SelectPost(Positions::REST); }
  SoldierTypes CurrentSoldierType() const { return _currentSoldierType; }
  Positions CurrentToPosition() const { return _currentToPosition; }
  bool TargetPositionSet() const { return _targetPositionSet; }

  /// Free places and limit of the chosen post for the chosen type, from the
  /// population's limits and counters: melee types share a post's melee
  /// places, archers have their own, rest takes all three. Not clamped. The
  /// barracks window's place markers show the taken ones.
  void SetEmptyPlacesNumberText();
  void RefreshNumbers() override { SetEmptyPlacesNumberText(); }
  void RefreshValues() {
    if (_targetPositionSet) SetEmptyPlacesNumberText();
  }
  void PressButtonColor(engine::ScreenImage* button);
  int EmptyPlaces() const { return emptyPlaces_; }
  int AllPlaces() const { return allPlaces_; }

  /// One unit of the chosen type for the chosen post, on the ground under
  /// the spawn point; null when no template is set for the type.
  SoldierBase* Buy(const std::string& rosterId = {});

  /// Ground point below a point: ray from point + _heightVec down, at most
  /// _raycastDist; the world origin when nothing is hit.
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& point) const;
  engine::Vec3 FindPointOnTerrain(const engine::Transform& t) const { return FindPointOnTerrain(t.Position()); }

  /// A trained unit: placed for the command's type and post with its roster
  /// id; the window's own choice is kept.
  void Handle(const CreateArmyUnitCommand& command) override;

  /// The saved army's placement: a copy of the type's template at point
  /// (no rotation), ordered to post, carrying the id of the first roster
  /// entry of its type that no living unit carries; false when the type
  /// has no usable template.
  bool PlaceUnitAt(core::UnitType type, core::UnitLocation post, const engine::Vec3& point) override;
  int PlacesAt(core::UnitType type, core::UnitLocation post) const override;

  /// After each trained unit has been ordered to its post (the post it
  /// holds may be rest when the asked one was full).
  engine::Event<SoldierBase&, core::UnitType, core::UnitLocation> unitTrained;

 private:
  void SelectType(SoldierTypes type);
  void SelectPost(Positions post);
  void ColourAll(std::vector<engine::Handle<engine::ScreenImage>>& buttons);
  const engine::TemplateRef* TemplateOf(int type) const;
  std::string UnclaimedRosterId(core::UnitType type) const;
  SoldierBase* Create(int type, int post, const engine::Vec3& point, const engine::Quat& rotation, const std::string& rosterId);

  Positions _currentToPosition = Positions::WALL;
  SoldierTypes _currentSoldierType = SoldierTypes::SOLDIER;
  bool _targetPositionSet = false;
  int emptyPlaces_ = 0;
  int allPlaces_ = 0;
  bool registered_ = false;
};

}  // namespace defence
