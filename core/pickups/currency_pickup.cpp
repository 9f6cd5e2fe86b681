/*
 * Lets the hero's touch turn a lying pickup into credited currency, or a countdown remove it
 * untaken. SetQuantity sets the amount and may start the countdown; OnTriggerEnter credits the
 * amount and cancels it. Both endings empty whenSettled before calling what it held, so a callback
 * hears one outcome.
 */
#include "core/pickups/currency_pickup.h"

#include <optional>
#include <utility>

#include "core/flow/mode_changer.h"
#include "core/partners.h"
#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "core/zones/interact_tag.h"
#include "engine/physics/collider.h"
#include "engine/storage.h"
#include "engine/world.h"

namespace core {

namespace {

constexpr const char* kVanish = "Vanish";
/// Pickups left in war lie this much longer.
constexpr float kWarVanishFactor = 2.5f;

void PlayCollected(engine::World& world, CurrencyTypes type) {
  if (auto* sound = AudioManager::I(world)) {
    if (type == CurrencyTypes::GOLD) sound->CoinCollectd();
    else if (type == CurrencyTypes::MIRACLE_STONE) sound->MiracleStoneCollected();
    else sound->GemCollected();
  }
  if (auto* hero = world.Instance<IPlayerCharacter>()) {
    if (type == CurrencyTypes::GOLD) hero->GoldCollectParticle();
    else hero->GemCollectParticle();
  }
}

}  // namespace

float CurrencyPickup::VanishSeconds(const engine::World& world, float dissapearTime) {
  // In war the default 60 s becomes 60 * 2.5 = 150 s.
  return ModeChanger::CurrentMode(world) == ModeChanger::Modes::WAR ? dissapearTime * kWarVanishFactor : dissapearTime;
}

void CurrencyPickup::SetQuantity(int num, bool vanish) {
  SetQuantity(num);
  if (!vanish) return;
  vanishAfter_ = VanishSeconds(world(), _dissapearTime);
  // A repeated call begins the countdown afresh, so the earlier timer goes first.
  CancelTimer(kVanish);
  StartTimer(kVanish, vanishAfter_, 0, [this] {
    if (auto settled = std::exchange(whenSettled, nullptr)) settled(false);
    world().Destroy(&gameObject());
  });
}

void CurrencyPickup::OnTriggerEnter(engine::Collider& other) {
  if (taken_ || !Takeable() || !other.CompareTag(kInteractLayerTag)) return;
  auto settled = std::exchange(whenSettled, nullptr);
  // Declared outside the if so that it lives to the end of the function, past both Credit and
  // settled(true). Without a callback there is nothing to pair with the credit, and none is
  // opened.
  std::optional<engine::SavePoint> together;
  if (settled) together.emplace(world().Files(), world().Prefs());
  Credit();
  if (settled) settled(true);
  CancelTimer(kVanish);
  taken_ = true;  // gone at the frame's end: a second touch before then takes nothing
  world().Destroy(&gameObject());
}

void CurrencyPickup::Credit() {
  auto& w = world();
  const CurrencyTypes type = Currency();
  PlayerStateController::I(w).AddPickedUp(type, _quantity);
  PlayCollected(w, type);
}

}  // namespace core
