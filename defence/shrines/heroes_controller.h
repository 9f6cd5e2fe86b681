#pragma once
// The hero shrines: the captain (hero 0) and the other named heroes each have
// a shrine in the town with a portrait, a heart, a health arc and a buy sign.
// A hero who falls is shown fallen there and can be bought back for coins.
// HeroesController also brings the princess and the captain back at every
// start of play and every replay of a lost wave.
//
// The captain's alive flag outlives the scene (it is stored at the start of
// the next day), so it lives with the world, in HeroesStatus.
//
// Preference key "Hero<N>Alive" (no slot number): 1 alive, 0 fallen.

#include <array>
#include <string>
#include <vector>

#include "battle/defender.h"
#include "core/partners.h"
#include "defence/partners.h"
#include "engine/handle.h"
#include "engine/presentation/particles.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace defence {

inline constexpr int kHeroesCount = 4;
inline constexpr int kCaptainHero = 0;
/// Seconds from a hero's fall until his shrine offers him for sale.
inline constexpr double kBuySignDelay = 1.5;
/// Seconds an info trigger must have been shown before it opens the window.
inline constexpr double kInfoInteractDelay = 1;

/// "Hero" + number + "Alive".
std::string HeroAliveKey(int heroNumber);

/// The heroes' state that outlives a scene.
class HeroesStatus final : public engine::WorldSystem {
 public:
  explicit HeroesStatus(engine::World&) {}
  static HeroesStatus& Of(engine::World& w) { return w.System<HeroesStatus>(); }
  /// Per hero number; [0] is the captain's alive flag.
  std::array<bool, kHeroesCount> alive{};
  /// The captain was bought back outside peace and that is not stored yet:
  /// a replay of the day still places him.
  bool paidResurrection = false;
};

class HeroesController final : public engine::Component, public core::IHeroesController, public battle::IHeroShrines {
 public:
  // Set on the scene object; every list is by hero number.
  std::vector<engine::TemplateRef> _heroesTemplates;
  std::vector<engine::Handle<engine::GameObject>> _heroesResurestPositions;
  engine::TemplateRef _princessTemplate;
  engine::Handle<engine::GameObject> _princessResurestPosition;
  std::vector<engine::Handle<engine::Renderer>> _portraitIcons;
  std::vector<std::string> _portraitMaterialsAlive;
  std::vector<std::string> _portraitMaterialsFallen;
  std::vector<engine::Handle<engine::Renderer>> _ProgressSprites;  ///< The health arcs ("_Arc2").
  std::vector<engine::Handle<engine::GameObject>> _aliveShrines;
  std::vector<engine::Handle<engine::GameObject>> _hearts;
  std::vector<engine::Handle<engine::GameObject>> _buyPluses;
  std::vector<engine::Handle<engine::GameObject>> _spawnParticles;
  std::vector<engine::Handle<engine::ParticleSystem>> _breakParticles;
  std::vector<engine::Handle<engine::GameObject>> _captainTutorialPoints;

  /// Coins per hero number.
  std::array<int, kHeroesCount> _heroesPrices{150, 200, 300, 400};

  static void Fields(engine::FieldList<HeroesController>& f) {
    f("_heroesTemplates", &HeroesController::_heroesTemplates)(
        "_heroesResurestPositions", &HeroesController::_heroesResurestPositions)(
        "_princessTemplate", &HeroesController::_princessTemplate)(
        "_princessResurestPosition", &HeroesController::_princessResurestPosition)(
        "_portraitIcons", &HeroesController::_portraitIcons)(
        "_portraitMaterialsAlive", &HeroesController::_portraitMaterialsAlive)(
        "_portraitMaterialsFallen", &HeroesController::_portraitMaterialsFallen)(
        "_ProgressSprites", &HeroesController::_ProgressSprites)("_aliveShrines", &HeroesController::_aliveShrines)(
        "_hearts", &HeroesController::_hearts)("_buyPluses", &HeroesController::_buyPluses)(
        "_spawnParticles", &HeroesController::_spawnParticles)("_breakParticles", &HeroesController::_breakParticles)(
        "_captainTutorialPoints", &HeroesController::_captainTutorialPoints);
  }

  static HeroesController* I(const engine::World& w) { return w.Instance<HeroesController>(); }

  void OnCreated() override;
  void OnDestroyed() override;
  void OnFrame() override;

  // --- core::IHeroesController ---
  void ResetHeroesHP() override;
  void RespawnHeroes() override;
  void HeroDie(int num) override;
  void SetCaptainAlive(bool alive) override;
  /// Stores the captain's alive flag under hero 0's key (the start of the next day).
  void SaveHeroesStatus() override;

  /// Creates hero num at his point and shows him alive.
  void SpawnHero(int num) { SpawnHero(num, true); }
  /// Buys hero num back; only a fallen hero, and only when the coins suffice.
  /// True when he was bought.
  bool RessurectHero(int num);
  /// The health arc: "_Arc2" = (1 - value) x 360.
  void SetHeroHP(int heroNum, float value);
  void SetHeroHealthArc(int heroNumber, float fraction) override { SetHeroHP(heroNumber, fraction); }
  bool HaveEnoughMoney(int heroNum) const;
  int GetHeroPrice(int heroNum) const;

  static bool CaptainAlive(const engine::World& world);

  // --- Readers ---
  engine::GameObject* Captain() const { return _captainLink.Get(); }
  engine::GameObject* Princess() const { return _princessLink.Get(); }
  const std::vector<engine::Handle<engine::GameObject>>& CaptainTutorialPoints() const { return _captainTutorialPoints; }

 private:
  void SpawnHero(int num, bool storeAlive);
  engine::GameObject* PlaceHero(int num);
  void ShowAlive(int num);
  engine::Routine BreakHeart(int num);
  bool ValidHero(int num) const;
  HeroesStatus& Status() const { return HeroesStatus::Of(world()); }

  engine::Handle<engine::GameObject> _princessLink;
  engine::Handle<engine::GameObject> _captainLink;
  std::array<engine::RoutineHandle, kHeroesCount> _breaking{};
};

/// The buy trigger at a shrine: offers the hero on the HUD's buy button while
/// the hero's interaction collider is inside.
class HeroesBuyInteract final : public engine::Component {
 public:
  int _heroNum = 0;
  static void Fields(engine::FieldList<HeroesBuyInteract>& f) { f("_heroNum", &HeroesBuyInteract::_heroNum); }

  void OnCreated() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  /// The HUD's buy command for this item.
  bool BuyHero();

 private:
  /// Fills the buy button with this hero's price and whether it can be paid.
  void ShowPrice();
  HeroesController* Controller();
  engine::Handle<HeroesController> _heroesController;
};

/// The info trigger at a shrine: opens the heroes-info window for its hero.
class HeroesInfoInteract final : public engine::Component {
 public:
  int _heroNum = 0;
  static void Fields(engine::FieldList<HeroesInfoInteract>& f) { f("_heroNum", &HeroesInfoInteract::_heroNum); }

  void OnEnabled() override;
  void OnDisabled() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  bool IsInteractable() const { return _isInteractable; }

 private:
  engine::Routine BecomeInteractable();
  bool _isInteractable = false;
  engine::RoutineHandle _wait;
};

}  // namespace defence
