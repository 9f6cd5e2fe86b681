#pragma once
// The older soldiers-camp screen and the sign-drawing panel, driven
// straight from their buttons, with the records the camp's buttons carry.
// They run only where a scene object carries them; none takes part in the
// screen contexts.

#include "engine/handle.h"
#include "engine/physics/collider.h"
#include "engine/presentation/methods.h"
#include "engine/physics/layers.h"
#include "engine/presentation/canvas.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace screens {

/// Switches between the soldiers-camp screen and the main game screen.
class OpenHouseUIController : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _SoldiersCampUI;
  engine::Handle<engine::GameObject> _MainGameUI;
  engine::Handle<engine::ScreenImage> _StickControlImage;
  engine::Handle<engine::ScreenImage> _AttackButtonImage;
  bool _soldiersCampUIOpened = false;

  static void Fields(engine::FieldList<OpenHouseUIController>& f) {
    f("_SoldiersCampUI", &OpenHouseUIController::_SoldiersCampUI)("_MainGameUI", &OpenHouseUIController::_MainGameUI)(
        "_StickControlImage", &OpenHouseUIController::_StickControlImage)(
        "_AttackButtonImage", &OpenHouseUIController::_AttackButtonImage)(
        "_soldiersCampUIOpened", &OpenHouseUIController::_soldiersCampUIOpened);
  }
  static void Methods(engine::MethodList<OpenHouseUIController>& m) {
    m("OpenUI", &OpenHouseUIController::OpenUI)("CloseUI", &OpenHouseUIController::CloseUI);
  }

  /// Toggles: the camp screen opens over a hidden main screen, or closes.
  void OpenUI();
  /// Closes the camp screen when it is open (the hero left the barracks).
  void CloseUI();

 private:
  void Switch(bool open);
};

/// A soldiers-camp button's record: the index of what it stands for.
#define CASTLE_CAMP_BUTTON_RECORD_(Name)                                                          \
  class Name : public engine::Component {                                                        \
   public:                                                                                       \
    int arrayNumber = 0;                                                                         \
    static void Fields(engine::FieldList<Name>& f) { f("arrayNumber", &Name::arrayNumber); }     \
  };
CASTLE_CAMP_BUTTON_RECORD_(PlaceFromButton)
CASTLE_CAMP_BUTTON_RECORD_(SoldierTypeButton)
CASTLE_CAMP_BUTTON_RECORD_(TargetDestinationButton)
CASTLE_CAMP_BUTTON_RECORD_(TargetDestinationButtonPplMng)
CASTLE_CAMP_BUTTON_RECORD_(UnitTypeIcon)
#undef CASTLE_CAMP_BUTTON_RECORD_

/// The sign-drawing panel's button: four arrow buttons lay a sign flat on the
/// ground at the hero's feet; the eraser clears the signs around him.
class DrawUIButtons : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _DrawIcons;  ///< The panel of the four arrow buttons.
  engine::TemplateRef _ArrowForward;              ///< The sign.
  engine::Handle<engine::GameObject> _charObject; ///< The hero.
  float _drawnIconDistToGround = 0.05f;
  float _erazeSphereRadius = 2;
  engine::LayerMask _signsLayer = 0;
  bool _drawButActive = false;
  engine::Colour _drawButColorActive{1, 1, 1, 0.3f};
  engine::Colour _drawButCollorPassive{1, 1, 1, 1};

  static void Fields(engine::FieldList<DrawUIButtons>& f) {
    f("_DrawIcons", &DrawUIButtons::_DrawIcons)("_ArrowForward", &DrawUIButtons::_ArrowForward)(
        "_charObject", &DrawUIButtons::_charObject)("_drawnIconDistToGround", &DrawUIButtons::_drawnIconDistToGround)(
        "_erazeSphereRadius", &DrawUIButtons::_erazeSphereRadius)("_signsLayer", &DrawUIButtons::_signsLayer)(
        "_drawButActive", &DrawUIButtons::_drawButActive)("_drawButColorActive", &DrawUIButtons::_drawButColorActive)(
        "_drawButCollorPassive", &DrawUIButtons::_drawButCollorPassive);
  }
  static void Methods(engine::MethodList<DrawUIButtons>& m) {
    m("DrawButPressed", &DrawUIButtons::DrawButPressed)("DrawForwardIcon", &DrawUIButtons::DrawForwardIcon)(
        "DrawBackIcon", &DrawUIButtons::DrawBackIcon)("DrawLeftIcon", &DrawUIButtons::DrawLeftIcon)(
        "DrawRightIcon", &DrawUIButtons::DrawRightIcon)("Eraze", &DrawUIButtons::Eraze);
  }

  void OnCreated() override;

  void DrawButPressed() { DrawIconsChangeState(); }
  /// Opens or closes the panel, tinting the button: faint while open.
  void DrawIconsChangeState();
  void DrawForwardIcon();
  void DrawBackIcon();
  void DrawLeftIcon();
  void DrawRightIcon();
  /// Destroys the signs within _erazeSphereRadius of the hero.
  void Eraze();

  engine::Vec3 DistToGround() const { return _DistToGroundVec; }

 private:
  void Draw(float yawDegrees);

  engine::Vec3 _DistToGroundVec{0};
};

/// Hire prices of the older camp; nothing reads them.
class EconomyPrices : public engine::Component {
 public:
  int _soldierHirePrice = 0, _archerHirePrice = 0, _knightHirePrice = 0;
  static void Fields(engine::FieldList<EconomyPrices>& f) {
    f("_soldierHirePrice", &EconomyPrices::_soldierHirePrice)("_archerHirePrice", &EconomyPrices::_archerHirePrice)(
        "_knightHirePrice", &EconomyPrices::_knightHirePrice);
  }
};

/// The currency pictures the older pet place shows its prices with.
class ResourcesIcons : public engine::Component {
 public:
  engine::Handle<engine::ScreenImage> _coinIcon, _beanIcon, _crystalIcon;
  static void Fields(engine::FieldList<ResourcesIcons>& f) {
    f("_coinIcon", &ResourcesIcons::_coinIcon)("_beanIcon", &ResourcesIcons::_beanIcon)("_crystalIcon", &ResourcesIcons::_crystalIcon);
  }
};

/// A marker without behaviour.
class CountersController : public engine::Component {};

/// Writes the name of everything that comes into contact with it to the log, as an error line.
class ColliderTest : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace screens
