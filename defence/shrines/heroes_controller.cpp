/*
 * Keeps the heroes' shrines in step with who is alive, respawns the heroes and sells fallen ones
 * back for coins. The shared state is HeroesStatus, holding the alive flags and the note of a
 * purchase made outside peace, backed by a saved key per hero. HeroDie clears a flag and breaks
 * the heart, RessurectHero takes the coins and places the hero, and RespawnHeroes rebuilds
 * princess and captain from the key and that note. The buy trigger reaches RessurectHero through a
 * HUD button; the info trigger opens and closes the heroes' window.
 */
#include "defence/shrines/heroes_controller.h"

#include "core/flow/mode_changer.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/partners.h"
#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "core/zones/hud_buttons.h"
#include "core/zones/interact_tag.h"
#include "defence/heroes/captain_tutorial_ai.h"
#include "defence/heroes/new_captain_ai.h"
#include "defence/screen_values.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/storage.h"

namespace defence {

CASTLE_COMPONENT(HeroesController);
CASTLE_COMPONENT(HeroesBuyInteract);
CASTLE_COMPONENT(HeroesInfoInteract);

namespace {

/// The first of the currency icons: the coin.
constexpr const char* kCoinIcon = "CoinIcon";
constexpr const char* kArcProperty = "_Arc2";

// An index out of range and an empty handle both give null, so scene lists may be shorter than the
// number of heroes and callers need just one check.
template <class T>
T* At(const std::vector<engine::Handle<T>>& list, int i) {
  return i >= 0 && i < int(list.size()) ? list[std::size_t(i)].Get() : nullptr;
}

void SetShown(const std::vector<engine::Handle<engine::GameObject>>& list, int i, bool on) {
  if (auto* o = At(list, i)) o->SetActive(on);
}

void SetMaterial(const std::vector<engine::Handle<engine::Renderer>>& icons, const std::vector<std::string>& materials, int i) {
  auto* icon = At(icons, i);
  // A negative index has already given a null icon, so only the upper end is tested here.
  if (icon && i < int(materials.size())) icon->SetMaterial(materials[std::size_t(i)]);
}

bool InPeace(const engine::World& w) { return core::CurrentWorldMode(w) == core::WorldModes::PIECE; }

}  // namespace

// HeroAliveKey(0) gives "Hero0Alive". The text is a key in the saved preferences; changing it
// would make existing saves read as having no entry.
std::string HeroAliveKey(int heroNumber) { return "Hero" + std::to_string(heroNumber) + "Alive"; }

void HeroesController::OnCreated() {
  // Registered under three types so that callers knowing only one interface find the same object;
  // OnDestroyed has to clear the same three.
  world().SetInstance<HeroesController>(this);
  world().SetInstance<core::IHeroesController>(this);
  world().SetInstance<battle::IHeroShrines>(this);
}

void HeroesController::OnDestroyed() {
  world().ClearInstance<HeroesController>(this);
  world().ClearInstance<core::IHeroesController>(this);
  world().ClearInstance<battle::IHeroShrines>(this);
}

void HeroesController::OnFrame() {
  // Developer key: buys the captain back (the coins are still taken).
  if (const auto* input = world().FindSystem<engine::Input>(); input && input->GetKeyDown("J")) RessurectHero(kCaptainHero);
}

bool HeroesController::ValidHero(int num) const { return num >= 0 && num < kHeroesCount; }

bool HeroesController::CaptainAlive(const engine::World& world) {
  const auto* status = world.FindSystem<HeroesStatus>();
  return status && status->alive[kCaptainHero];
}

void HeroesController::SetCaptainAlive(bool alive) { Status().alive[kCaptainHero] = alive; }

// Writes the captain's flag as it stands now. If he was bought back and fell again before this
// call, the key becomes 0 and the purchase is forgotten, so the next respawn leaves him out.
void HeroesController::SaveHeroesStatus() {
  auto& status = Status();
  world().Prefs().SetInt(HeroAliveKey(kCaptainHero), status.alive[kCaptainHero] ? 1 : 0);
  // Stored now: the new day no longer needs the purchase remembered.
  status.paidResurrection = false;
}

int HeroesController::GetHeroPrice(int heroNum) const { return ValidHero(heroNum) ? _heroesPrices[std::size_t(heroNum)] : 0; }

bool HeroesController::HaveEnoughMoney(int heroNum) const {
  if (!ValidHero(heroNum)) return false;
  // Having exactly the price is enough.
  return core::PlayerStateController::I(world()).State().Bank().Coins() >= GetHeroPrice(heroNum);
}

// Expects health as a fraction from 0 to 1 and does not clamp it. The arc grows as health falls: 1
// gives 0 degrees, 0.25 gives 270. Starting from the renderer's present block keeps the other
// values in it.
void HeroesController::SetHeroHP(int heroNum, float value) {
  auto* arc = At(_ProgressSprites, heroNum);
  if (!arc) return;
  auto block = arc->GetPropertyBlock();
  block.SetFloat(kArcProperty, (1.0f - value) * 360.0f);
  arc->SetPropertyBlock(block);
}

void HeroesController::ResetHeroesHP() { SetHeroHP(kCaptainHero, 1); }

// The princess is replaced without regard to any alive flag; the captain returns only if his key
// or a remembered purchase allows it.
void HeroesController::RespawnHeroes() {
  auto& w = world();
  if (auto* princess = _princessLink.Get()) w.Destroy(princess);
  _princessLink.Reset();
  if (_princessTemplate) {
    engine::GameObject* point = _princessResurestPosition.Get();
    const engine::Vec3 at = point ? point->transform.Position() : transform().Position();
    engine::GameObject* princess = w.Instantiate(_princessTemplate.name, at);
    if (auto* ai = princess->GetComponent<HeroUnitAI>(); ai && point) ai->Ressurect(point->transform);
    _princessLink = engine::Handle<engine::GameObject>(princess);
  }
  // Any captain still standing (or lying) goes first, so there is never a second one.
  if (auto* captain = _captainLink.Get()) w.Destroy(captain);
  _captainLink.Reset();
  auto& status = Status();
  // A missing key counts as alive, so a new save starts with a captain.
  const bool stored = w.Prefs().GetInt(HeroAliveKey(kCaptainHero), 1) != 0;
  if (stored || status.paidResurrection) {
    status.alive[kCaptainHero] = true;
    SetMaterial(_portraitIcons, _portraitMaterialsAlive, kCaptainHero);
    SetHeroHP(kCaptainHero, 1);
    // A purchase made outside peace reaches the key only with the next day's save.
    SpawnHero(kCaptainHero, stored || InPeace(w));
  } else {
    status.alive[kCaptainHero] = false;
  }
}

// Creates the hero and, for the captain, records the link; flags, saving and the shrine's look are
// left to the callers, SpawnHero and RessurectHero.
engine::GameObject* HeroesController::PlaceHero(int num) {
  // A shrine whose hero the scene does not provide stays as it is.
  if (!ValidHero(num) || num >= int(_heroesTemplates.size()) || !_heroesTemplates[std::size_t(num)]) return nullptr;
  engine::GameObject* point = At(_heroesResurestPositions, num);
  // Without a resurrection point the hero appears at the controller itself, and Ressurect is
  // skipped because it needs the point's transform.
  const engine::Vec3 at = point ? point->transform.Position() : transform().Position();
  engine::GameObject* hero = world().Instantiate(_heroesTemplates[std::size_t(num)].name, at);
  if (num == kCaptainHero) {
    if (auto* ai = hero->GetComponent<HeroUnitAI>(); ai && point) ai->Ressurect(point->transform);
    _captainLink = engine::Handle<engine::GameObject>(hero);
  }
  return hero;
}

// Used for the respawn, where no coins are taken. storeAlive decides whether the saved key is set
// as well, so a purchase outside peace can bring the captain back without touching the key.
void HeroesController::SpawnHero(int num, bool storeAlive) {
  engine::GameObject* hero = PlaceHero(num);
  if (!hero) return;
  // The regular AI is switched off first so that only the tutorial walker steers him; the walker
  // gets its points before the order to go to the first.
  if (num == kCaptainHero && !core::IsTutorialCompleted(world())) {
    // The first part of the tutorial walks the captain itself.
    if (auto* regular = hero->GetComponent<NewCaptainAI>()) regular->SetEnabled(false);
    for (auto* sphere : hero->GetComponents<engine::SphereCollider>()) sphere->SetEnabled(false);
    if (auto* walker = hero->GetComponent<CaptainTutorialAI>()) {
      walker->SetEnabled(true);
      walker->SetTutorialPoints(_captainTutorialPoints);
      walker->GoToTutorPoint1();
    }
  }
  Status().alive[std::size_t(num)] = true;
  if (storeAlive) world().Prefs().SetInt(HeroAliveKey(num), 1);
  ShowAlive(num);
  core::screens::SetBool(world(), core::screens::kMainUIContext, "IsBuyButton", false);
}

// Every refusal that can be known beforehand (bad number, living hero, missing template) comes
// before the coins are taken. Returns true only once the hero stands and is marked alive.
bool HeroesController::RessurectHero(int num) {
  auto& w = world();
  if (!ValidHero(num)) {
    w.GetLog().Error("HeroesController: no hero " + std::to_string(num));
    return false;
  }
  auto& status = Status();
  // A living hero cannot be bought: that would make a second captain and take the coins.
  if (status.alive[std::size_t(num)]) {
    w.GetLog().Info("Hero " + std::to_string(num) + " is alive");
    return false;
  }
  if (num >= int(_heroesTemplates.size()) || !_heroesTemplates[std::size_t(num)]) {
    w.GetLog().Error("HeroesController: no template for hero " + std::to_string(num));
    return false;
  }
  // The coins and the living hero reach the disk together.
  engine::SavePoint savePoint(w.Files(), w.Prefs());
  // A refused payment returns here with the fallen body and the flags unchanged.
  if (!core::PlayerStateController::I(w).BuyWithCoins(GetHeroPrice(num))) return false;
  if (auto* sound = core::AudioManager::I(w)) sound->SuccessSound();
  // Has to come before PlaceHero, which overwrites _captainLink and would leave the old body with
  // no link to remove it by.
  if (num == kCaptainHero)
    if (auto* old = _captainLink.Get()) w.Destroy(old);  // the fallen body
  if (!PlaceHero(num)) return false;
  status.alive[std::size_t(num)] = true;
  // In peace the key is set at once. Otherwise only the captain's purchase is noted: with key 0
  // and paidResurrection true, RespawnHeroes still brings him back.
  if (InPeace(w)) w.Prefs().SetInt(HeroAliveKey(num), 1);
  else if (num == kCaptainHero) status.paidResurrection = true;
  ShowAlive(num);
  if (auto* effect = At(_spawnParticles, num)) {
    // Switched off first so that switching on is a real change even if an earlier purchase left
    // the effect active.
    effect->SetActive(false);
    effect->SetActive(true);
  }
  core::screens::SetBool(w, core::screens::kMainUIContext, "IsBuyButton", false);
  return true;
}

// Undoes the display side of HeroDie; the alive flag is the caller's to set.
void HeroesController::ShowAlive(int num) {
  if (!ValidHero(num)) return;
  StopRoutine(_breaking[std::size_t(num)]);  // a fall shown just before must not hide him again
  SetShown(_aliveShrines, num, true);
  SetShown(_buyPluses, num, false);
  if (auto* arc = At(_ProgressSprites, num)) arc->gameObject().SetActive(true);
  SetHeroHP(num, 1);
  SetMaterial(_portraitIcons, _portraitMaterialsAlive, num);
  SetShown(_hearts, num, true);
  if (auto* effect = At(_breakParticles, num)) effect->gameObject().SetActive(false);
}

// The flag drops at once, so a purchase is accepted from now on even though the plus appears only
// after the delay. The saved key is not touched here.
void HeroesController::HeroDie(int num) {
  if (!ValidHero(num)) return;
  Status().alive[std::size_t(num)] = false;
  if (auto* arc = At(_ProgressSprites, num)) arc->gameObject().SetActive(false);
  SetMaterial(_portraitIcons, _portraitMaterialsFallen, num);
  // Keeps one break routine per hero; a second fall restarts the delay.
  StopRoutine(_breaking[std::size_t(num)]);
  _breaking[std::size_t(num)] = StartRoutine(BreakHeart(num), "HeroDie");
}

engine::Routine HeroesController::BreakHeart(int num) {
  SetShown(_hearts, num, false);
  if (auto* effect = At(_breakParticles, num)) {
    effect->gameObject().SetActive(false);
    effect->gameObject().SetActive(true);
    effect->Restart();
  }
  // If ShowAlive stops the routine during this wait, the shrine stays shown and the plus stays
  // hidden.
  co_await engine::Wait(kBuySignDelay);
  SetShown(_aliveShrines, num, false);
  SetShown(_buyPluses, num, true);
}

// --- The buy trigger ---

void HeroesBuyInteract::OnCreated() {
  _heroesController = engine::Handle<HeroesController>(world().FindObjectOfType<HeroesController>(true));
}

HeroesController* HeroesBuyInteract::Controller() {
  // Looks again whenever the handle is empty, which covers a controller that appears after this
  // trigger. The result can still be null, so callers check it.
  if (!_heroesController) _heroesController = engine::Handle<HeroesController>(world().FindObjectOfType<HeroesController>(true));
  return _heroesController.Get();
}

void HeroesBuyInteract::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  if (!Controller()) return;
  // The first callback buys, the second fills in the price. Both capture this component, and
  // OnTriggerExit withdraws the offer under the same owner.
  core::HudButtonOwners::Of(world()).Offer(core::kBuyButton, *this, [this] { BuyHero(); }, [this] { ShowPrice(); });
}

void HeroesBuyInteract::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  core::HudButtonOwners::Of(world()).Withdraw(core::kBuyButton, *this);
}

// Coins and price are read at the moment of the call. The purchase checks the coins again, so an
// outdated button cannot buy for too little.
void HeroesBuyInteract::ShowPrice() {
  auto* controller = Controller();
  if (!controller) return;
  auto& w = world();
  if (auto* button = core::screens::FindAs<IHudBuyButton>(w, core::screens::kMainUIContext))
    button->BuyButtonSetValues(gameObject(), controller->HaveEnoughMoney(_heroNum));
  SetScreenValue<std::string>(w, core::screens::kMainUIContext, "BuyButtonIcon", kCoinIcon);
  // The type has to match the screen's bound value: a number bound as anything but int is logged
  // and left unset.
  SetScreenValue<int>(w, core::screens::kMainUIContext, "BuyButtonNumber", controller->GetHeroPrice(_heroNum));
}

bool HeroesBuyInteract::BuyHero() {
  auto* controller = Controller();
  // False when there is no controller or the purchase was refused.
  return controller && controller->RessurectHero(_heroNum);
}

// --- The info trigger ---

void HeroesInfoInteract::OnEnabled() {
  // Each enabling starts the delay afresh.
  _isInteractable = false;
  StopRoutine(_wait);
  _wait = StartRoutine(BecomeInteractable(), "HeroesInfoInteract");
}

engine::Routine HeroesInfoInteract::BecomeInteractable() {
  co_await engine::Wait(kInfoInteractDelay);
  _isInteractable = true;
}

void HeroesInfoInteract::OnDisabled() {
  _isInteractable = false;
  // Otherwise a wait still pending could make a disabled trigger interactable.
  StopRoutine(_wait);
}

void HeroesInfoInteract::OnTriggerEnter(engine::Collider& other) {
  // An entry during the delay is dropped, not kept for when the delay ends.
  if (!_isInteractable || !other.CompareTag(core::kInteractLayerTag)) return;
  if (auto* window = core::screens::Find(world(), core::screens::kHeroesInfoUIContext);
      window && window->HasCommand("OpenWindowCommand"))
    window->Invoke("OpenWindowCommand", _heroNum);
}

// Does not test _isInteractable, so a window opened earlier is closed even if the flag has dropped
// since.
void HeroesInfoInteract::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  core::screens::Invoke(world(), core::screens::kHeroesInfoUIContext, "CloseWindowCommand");
}

}  // namespace defence
