#pragma once
// A build place: a marked spot that offers its build on the HUD while the
// hero stands on it, previews the result through the build window, and on
// purchase turns the built objects on, stores the purchase and goes. A
// stored purchase is applied again, silently, when the place is made, so
// every build (a room decoration and a statue as much as the tomb) stays
// built through a restart and cannot be bought twice.

#include <string>
#include <vector>

#include "core/state/game_enums.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/observable.h"
#include "engine/reflect.h"
#include "screens/windows/build_ui_context.h"

namespace engine {
class GameObject;
class Renderer;
}  // namespace engine

namespace economy {

class BuildObjectPlace final : public engine::Component, public screens::IBuildPlace {
 public:
  enum class BuildType { ONE_TIME_BUILD = 0, STATUES_UPGRADE = 1, ROOM_UPGRADE = 2 };
  enum class PermanentUpgrades {
    NONE = 0,
    TOMB = 1,
    ENERGY_MONUMENT = 2,
    STATUE_MEELEE_ATTACK = 3,
    STATUE_DEFENCE = 4,
    STATUE_RANGE_ATTACK = 5,
    STATUE_FIRE_DEFENCE = 6,
  };

  // --- Set on the object ---
  std::string _name;  ///< The stem of its save key.
  BuildType _type = BuildType::ONE_TIME_BUILD;
  PermanentUpgrades _permanentUpgrade = PermanentUpgrades::NONE;
  std::string TitleText, DescriptionText;  ///< Localisation terms.
  core::CurrencyTypes _CurrencyType = core::CurrencyTypes::GOLD;
  int Price = 0;  ///< [Limit: >= 0]
  std::vector<engine::Handle<engine::GameObject>> _previewObjectsOn, _objectsOn, _objectsOff;
  engine::Handle<engine::GameObject> _mainCamera, _previewCamera;
  std::string _defaultMat, _highlightedMat;
  engine::Handle<engine::Renderer> _meshRenderer;  ///< Its own, or its first child's, when unset.
  int PlaceNumber = 0;  ///< The room position it stands on.
  bool _spawnParticle = false;  ///< Set up: a purchase before that re-applies a stored one silently.

  static void Fields(engine::FieldList<BuildObjectPlace>& f);

  static std::string PurchasedKey(const std::string& name) { return name + "Purchased"; }

  void OnCreated() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDestroyed() override;

  bool IsPurchased() const;
  /// The purchase: refused (nothing changes) when the player cannot pay.
  void PurchaseItem() override;
  void ShowPreview() override;
  void ClosePreview() override;
  void SetPermanentUpgrade();
  bool Previewing() const { return previewing_; }

  // screens::IBuildPlace
  const std::string& TitleTerm() const override { return TitleText; }
  const std::string& DescriptionTerm() const override { return DescriptionText; }
  core::CurrencyTypes PriceCurrency() const override { return _CurrencyType; }
  int PriceAmount() const override { return Price; }
  engine::Component& AsComponent() override { return *this; }

 private:
  void Build();
  void SetMaterial(const std::string& name);
  void SetHudButton(bool shown);
  void HideWindow();
  void PlayPurchaseParticle();

  bool previewing_ = false;
  engine::Subscription mode_;
};

/// The currency's name in castle's lines: "coins", "beans", "gems", "miracle stones".
const char* CurrencyWord(core::CurrencyTypes type);

}  // namespace economy
