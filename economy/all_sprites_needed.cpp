/*
 * Hands the scene's icons and particles to SharedIcons, a world system that other code can read
 * without knowing the scene objects, and gives the HUD its run-button sprites. Both components
 * register as the world's instance when created and withdraw when destroyed. Some icons are shared
 * at creation, the currency icons and particles at the first frame.
 */
#include "economy/all_sprites_needed.h"

#include "engine/object.h"
#include "screens/hud/main_ui_context.h"

namespace economy {

CASTLE_COMPONENT(AllSpritesNeeded);
CASTLE_COMPONENT(AllParticlesNeeded);

void SharedIcons::PlayPurchased(const engine::Vec3& at) const {
  auto* particle = PurchasedParticle.Get();
  if (!particle) return;
  // Activated before playing, and cleared so that particles left from an earlier burst do not show
  // at the new position.
  particle->gameObject().SetActive(true);
  particle->transform().SetPosition(at);
  particle->Clear();
  particle->Play();
}

std::string SharedIcons::CurrencyIcon(core::CurrencyTypes type) const {
  // A negative value turns into a huge index here, so the one bound check covers both ends and
  // yields an empty name.
  const auto i = std::size_t(type);
  return i < _CurrenciesIcons.size() ? _CurrenciesIcons[i] : std::string();
}

std::string AllSpritesNeeded::RunButton(RunSprite which) const {
  const auto i = std::size_t(which);
  return i < runButtonSprites.size() ? runButtonSprites[i] : std::string();
}

void AllSpritesNeeded::OnCreated() {
  auto& w = world();
  w.SetInstance<AllSpritesNeeded>(this);
  // A wrong count is only logged; RunButton's own bound check covers a short list.
  if (runButtonSprites.size() != kRunSprites)
    w.GetLog().Error("AllSpritesNeeded on " + gameObject().Path() + ": runButtonSprites needs " +
                     std::to_string(int(kRunSprites)) + " sprites, has " + std::to_string(runButtonSprites.size()));
  auto& icons = w.System<SharedIcons>();
  icons.cardIcon = cardIconSprite;
  icons.horseIcon = horseIconSprite;
  icons.tumblerOnIcon = tumblerOnSprite;
  icons.tumblerOffIcon = tumblerOffSprite;
}

void AllSpritesNeeded::OnFirstFrame() {
  world().System<SharedIcons>()._CurrenciesIcons = CurrenciesIcons;
  MeetHud();
}

void AllSpritesNeeded::OnFrame() { MeetHud(); }

void AllSpritesNeeded::MeetHud() {
  auto* hud = screens::MainUIContext::I(world());
  // The serial marks the HUD already served, so the per-frame call does its work once for each new
  // HUD, including one that appears late or replaces another.
  if (!hud || hud->Serial() == hudMet_) return;
  hudMet_ = hud->Serial();
  hud->AllSpritesNeeded = this;
  hud->RunButtonSprite = GetRunButtonPassiveBG();
  hud->RunButtonOverlaySprite = GetRunButtonActiveFill();
}

void AllSpritesNeeded::OnDestroyed() { world().ClearInstance<AllSpritesNeeded>(this); }

void AllParticlesNeeded::OnCreated() { world().SetInstance<AllParticlesNeeded>(this); }

void AllParticlesNeeded::OnFirstFrame() {
  auto& shared = world().System<SharedIcons>();
  shared.PurchasedParticle = _purchaseParticle;
  shared.CollectGoldParticle = _collectGoldParticle;
  shared.CollectGemParticle = _collectGemParticle;
}

void AllParticlesNeeded::OnDestroyed() { world().ClearInstance<AllParticlesNeeded>(this); }

}  // namespace economy
