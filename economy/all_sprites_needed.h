#pragma once
// The town's shared sprites and particles, set in the scene: the HUD's run
// button pictures, the card, horse and switch icons, the currency icons and
// the three effects the purchases and pickups play. Each is the world's
// single instance; the icons and effects are also kept in a world system so
// that they outlive the holder, and the mode colours are fixed.
//
// Template data:
//   {"type": "AllSpritesNeeded", "runButtonSprites": ["RunPassive", "RunActive", "RunReload", "RunFill", "RunReloadFill"],
//    "cardIconSprite": "CardIcon", "horseIconSprite": "HorseIcon", "tumblerOnSprite": "tumblerOnIcon",
//    "tumblerOffSprite": "tumblerOffIcon", "CurrenciesIcons": ["CoinIcon", "BeanIcon", "GemIcon", "MiracleStoneIcon"]}
//   {"type": "AllParticlesNeeded", "_purchaseParticle": "Effects/Purchase", "_collectGoldParticle": "Effects/Gold",
//    "_collectGemParticle": "Effects/Gem"}

#include <cstdint>
#include <string>
#include <vector>

#include "core/state/game_enums.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/presentation/particles.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "screens/partners.h"

namespace economy {

/// The copies the sprite and particle holders leave in the world.
class SharedIcons final : public engine::WorldSystem {
 public:
  explicit SharedIcons(engine::World&) {}
  std::string cardIcon, horseIcon, tumblerOnIcon, tumblerOffIcon;  ///< Set when the holder is created.
  std::vector<std::string> _CurrenciesIcons;                         ///< Set when it starts.
  engine::Handle<engine::ParticleSystem> PurchasedParticle, CollectGoldParticle, CollectGemParticle;

  /// The icon of a currency; "" for one the list does not reach.
  std::string CurrencyIcon(core::CurrencyTypes type) const;
  /// The one shared purchase effect, moved to a point and played from its start there.
  void PlayPurchased(const engine::Vec3& at) const;
};

class AllSpritesNeeded final : public engine::Component, public screens::IHudSprites {
 public:
  /// The run button's: passive background, active background, reload
  /// background, active fill, reload fill.
  enum RunSprite { kPassiveBG = 0, kActiveBG = 1, kReloadBG = 2, kActiveFill = 3, kReloadFill = 4, kRunSprites = 5 };

  std::vector<std::string> runButtonSprites;  ///< Five, in RunSprite order.
  std::string cardIconSprite, horseIconSprite, tumblerOnSprite, tumblerOffSprite;
  std::vector<std::string> CurrenciesIcons;  ///< By core::CurrencyTypes.

  static void Fields(engine::FieldList<AllSpritesNeeded>& f) {
    using A = AllSpritesNeeded;
    f("runButtonSprites", &A::runButtonSprites)("cardIconSprite", &A::cardIconSprite)(
        "horseIconSprite", &A::horseIconSprite)("tumblerOnSprite", &A::tumblerOnSprite)(
        "tumblerOffSprite", &A::tumblerOffSprite)("CurrenciesIcons", &A::CurrenciesIcons);
  }

  static AllSpritesNeeded* I(const engine::World& world) { return world.Instance<AllSpritesNeeded>(); }

  // The mode colours (peace, preparation, war), opaque.
  static engine::Colour Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }
  static inline const engine::Colour _pieceColor = Rgb(26, 214, 67);
  static inline const engine::Colour _prepareColor = Rgb(203, 138, 44);
  static inline const engine::Colour _warColor = Rgb(202, 44, 43);

  std::string GetRunButtonPassiveBG() const { return RunButton(kPassiveBG); }
  std::string GetRunButtonActiveBG() const { return RunButton(kActiveBG); }
  std::string GetRunButtonReloadBG() const { return RunButton(kReloadBG); }
  std::string GetRunButtonActiveFill() const { return RunButton(kActiveFill); }
  std::string GetRunButtonReloadFill() const { return RunButton(kReloadFill); }

  // What the HUD asks.
  std::string RunButtonPassiveBG() const override { return GetRunButtonPassiveBG(); }
  std::string RunButtonActiveBG() const override { return GetRunButtonActiveBG(); }
  std::string RunButtonOverlay() const override { return GetRunButtonActiveFill(); }
  std::string TumblerOnIcon() const override { return tumblerOnSprite; }
  std::string TumblerOffIcon() const override { return tumblerOffSprite; }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  std::string RunButton(RunSprite which) const;
  /// The HUD of the logic scene may come a frame after this holder: each new
  /// one is given the holder and the run button's first pictures.
  void MeetHud();
  std::uint64_t hudMet_ = 0;
};

class AllParticlesNeeded final : public engine::Component {
 public:
  engine::Handle<engine::ParticleSystem> _purchaseParticle, _collectGoldParticle, _collectGemParticle;

  static void Fields(engine::FieldList<AllParticlesNeeded>& f) {
    using A = AllParticlesNeeded;
    f("_purchaseParticle", &A::_purchaseParticle)("_collectGoldParticle", &A::_collectGoldParticle)(
        "_collectGemParticle", &A::_collectGemParticle);
  }

  static AllParticlesNeeded* I(const engine::World& world) { return world.Instance<AllParticlesNeeded>(); }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;
};

}  // namespace economy
