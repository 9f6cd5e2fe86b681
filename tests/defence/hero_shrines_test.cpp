// The hero shrines: the princess and the captain brought back at the start
// of play and at a replay, fallen heroes shown at their shrines and bought
// back for exactly their price, never a second captain, and a purchase made
// outside peace that survives the replay of the day.

#include <gtest/gtest.h>

#include <memory>

#include "battle/defender.h"
#include "core/partners.h"
#include "core/state/player_state_controller.h"
#include "core/zones/interact_tag.h"
#include "defence/heroes/captain_tutorial_ai.h"
#include "defence/heroes/new_captain_ai.h"
#include "defence/shrines/heroes_controller.h"
#include "engine/binding/context.h"
#include "engine/physics/collider.h"
#include "engine/world.h"
#include "temp_dir.h"

namespace {

using defence::HeroesController;

// The tests change the mode field directly; it decides whether a purchase is stored at once or
// only with the next day.
struct WorldMode : core::IWorldModeSource {
  core::WorldModes mode = core::WorldModes::PIECE;
  core::WorldModes GetCurrentMode() const override { return mode; }
};

struct Tutorial : core::ITutorialProgress {
  bool completed = true;
  bool IsTutorialCompleted() const override { return completed; }
};

/// The HUD's buy button.
class Hud : public engine::BindingContext, public defence::IHudBuyButton {
 public:
  explicit Hud(engine::World& w) : BindingContext(w, "MainUIContext") {}
  engine::Bound<bool> IsBuyButton{*this, "IsBuyButton"};
  engine::Bound<int> BuyButtonNumber{*this, "BuyButtonNumber"};
  engine::Bound<std::string> BuyButtonIcon{*this, "BuyButtonIcon"};
  engine::GameObject* item = nullptr;
  bool enough = false;
  // Keeps the offered trigger object and whether the coins suffice, so the test can tell an offer
  // that can be paid from one that cannot.
  void BuyButtonSetValues(engine::GameObject& i, bool enoughMoney) override {
    item = &i;
    enough = enoughMoney;
  }
};

class InfoWindow : public engine::BindingContext {
 public:
  explicit InfoWindow(engine::World& w) : BindingContext(w, "HeroesInfoUIContext") {
    AddIntCommand("OpenWindowCommand", [this](int n) { opened.push_back(n); });
    AddCommand("CloseWindowCommand", std::function<void()>([this] { ++closed; }));
  }
  std::vector<int> opened;
  int closed = 0;
};

class HeroShrines : public ::testing::Test {
 protected:
  HeroShrines() : world(testing_support::TestOptions(dir, true)), hud(world), info(world) {
    world.SetInstance<core::IWorldModeSource>(&mode);
    world.SetInstance<core::ITutorialProgress>(&tutorial);
    // Ground under the town for the heroes to stand on.
    engine::GameObject* ground = world.CreateObject("Ground");
    ground->SetLayer(8);
    // The box is one unit high and centred at -0.5, so its top lies at 0. It reaches from 0 to 80
    // in z, which covers the shrines at 60, the princess's point at 40 and the tutorial points at
    // 30.
    ground->transform.SetPosition({0, -0.5f, 40});
    auto* floor = ground->AddComponent<engine::BoxCollider>();
    floor->size = engine::Vec3(80, 1, 80);
    floor->walkable = true;
    engine::GameObject* root = world.CreateObject("HeroShrines");
    for (int k = 0; k < defence::kHeroesCount; ++k) {
      engine::GameObject* s = world.CreateObject("Shrine" + std::to_string(k), root);
      s->transform.SetPosition({float(5 * k), 0, 60});
      Shrine shrine;
      shrine.point = world.CreateObject("SpawnPoint", s);
      // Lies 2.5 beyond the shrine in z, so hero k rises at x = 5k and z = 62.5, for example hero
      // 1 at (5, 0, 62.5).
      shrine.point->transform.SetLocalPosition({0, 0, 2.5f});
      shrine.portrait = world.CreateObject("Portrait", s)->AddComponent<engine::Renderer>();
      shrine.arc = world.CreateObject("Arc", s)->AddComponent<engine::Renderer>();
      shrine.alive = world.CreateObject("AliveShrine", s);
      shrine.heart = world.CreateObject("Heart", s);
      shrine.buy = world.CreateObject("BuyPlus", s);
      shrine.spawnEffect = world.CreateObject("SpawnEffect", s);
      shrine.breakEffect = world.CreateObject("HeartBreak", s)->AddComponent<engine::ParticleSystem>();
      // The buy sign and the break effect start hidden, so that their showing after a fall is
      // something the controller has done.
      shrine.buy->SetActive(false);
      shrine.breakEffect->gameObject().SetActive(false);
      shrines.push_back(shrine);
    }
    princessPoint = world.CreateObject("PrincessSpawn", root);
    princessPoint->transform.SetPosition({-3, 0, 40});
    controller = root->AddComponent<HeroesController>();
    // Only hero 0 gets a template. The other shrines are complete otherwise, which a later test
    // uses to ask for a hero that cannot be placed.
    controller->_heroesTemplates = {engine::TemplateRef{"Captain"}};
    controller->_princessTemplate = engine::TemplateRef{"Princess"};
    for (int k = 0; k < 2; ++k) {
      engine::GameObject* p = world.CreateObject("TutorialPoint" + std::to_string(k + 1), root);
      p->transform.SetPosition({float(4 * k), 0, 30});
      controller->_captainTutorialPoints.emplace_back(p);
    }
    controller->_princessResurestPosition = engine::Handle<engine::GameObject>(princessPoint);
    // The lists filled here run in parallel: index k in each belongs to hero k, so every pass has
    // to add exactly one entry to all of them.
    for (int k = 0; k < defence::kHeroesCount; ++k) {
      const Shrine& s = shrines[std::size_t(k)];
      controller->_heroesResurestPositions.emplace_back(s.point);
      controller->_portraitIcons.emplace_back(s.portrait);
      controller->_portraitMaterialsAlive.push_back("Alive" + std::to_string(k));
      controller->_portraitMaterialsFallen.push_back("Fallen" + std::to_string(k));
      controller->_ProgressSprites.emplace_back(s.arc);
      controller->_aliveShrines.emplace_back(s.alive);
      controller->_hearts.emplace_back(s.heart);
      controller->_buyPluses.emplace_back(s.buy);
      controller->_spawnParticles.emplace_back(s.spawnEffect);
      controller->_breakParticles.emplace_back(s.breakEffect);
    }
    world.RunFrames(1);
  }
  ~HeroShrines() override {
    // mode and tutorial are declared after world and so are destroyed before it. Their
    // registrations are taken back first, or the world would be left with pointers to dead
    // objects.
    world.ClearInstance<core::IWorldModeSource>(&mode);
    world.ClearInstance<core::ITutorialProgress>(&tutorial);
  }

  struct Shrine {
    engine::GameObject *point, *alive, *heart, *buy, *spawnEffect;
    engine::Renderer *portrait, *arc;
    engine::ParticleSystem* breakEffect;
  };

  core::PlayerStateController& State() { return core::PlayerStateController::I(world); }
  int Coins() { return State().State().Bank().Coins(); }
  void SetCoins(int n) {
    // Works by the difference. With 149 coins SetCoins(150) adds 1, with 1000 it would pay 850. An
    // equal amount goes through a payment of 0, which must succeed.
    const int have = Coins();
    if (n > have) State().AddCoins(n - have, false);
    else ASSERT_TRUE(State().BuyWithCoins(have - n));
  }
  /// Living captains once this frame's destroys are done.
  std::vector<defence::NewCaptainAI*> Captains() {
    world.RunFrames(1);
    std::vector<defence::NewCaptainAI*> out;
    for (auto* ai : world.FindObjectsOfType<defence::NewCaptainAI>(true))
      if (!ai->GetComponent<battle::Defender>()->IsDead()) out.push_back(ai);
    // A fallen body may still be in the world, which is why the loop asks each record and skips
    // the dead.
    return out;
  }
  /// The captain falls in battle: his record's dying process tells the shrines.
  void CaptainFalls() {
    auto captains = Captains();
    ASSERT_EQ(captains.size(), 1u);
    captains[0]->GetComponent<battle::Defender>()->GetDamage(1000000);
    ASSERT_TRUE(captains[0]->GetComponent<battle::Defender>()->IsDead());
  }
  engine::Vec3 PointOf(int hero) { return shrines[std::size_t(hero)].point->transform.Position(); }
  static float Flat(const engine::Vec3& a, const engine::Vec3& b) { return engine::FlatDistance(a, b); }
  // The default of -7 is neither 0 for fallen nor 1 for alive, so an entry not yet written can be
  // told from both.
  int Key() { return world.Prefs().GetInt(defence::HeroAliveKey(0), -7); }

  // The order of these members matters: dir must exist before world takes its options from it, and
  // the contexts need a finished world. Destruction runs the other way round.
  testing_support::TempDir dir;
  engine::World world;
  WorldMode mode;
  Tutorial tutorial;
  Hud hud;
  InfoWindow info;
  std::vector<Shrine> shrines;
  engine::GameObject* princessPoint = nullptr;
  HeroesController* controller = nullptr;
};

TEST_F(HeroShrines, ANewGamePlacesThePrincessAndTheCaptainAndStoresHimAlive) {
  EXPECT_EQ(world.Instance<core::IHeroesController>(), controller);
  EXPECT_EQ(Key(), -7);
  controller->RespawnHeroes();
  auto captains = Captains();
  ASSERT_EQ(captains.size(), 1u);
  EXPECT_LT(Flat(captains[0]->transform().Position(), PointOf(0)), 0.05f);
  ASSERT_NE(controller->Princess(), nullptr);
  EXPECT_NE(controller->Princess()->GetComponent<defence::NewPrincessAI>(), nullptr);
  EXPECT_LT(Flat(controller->Princess()->transform.Position(), princessPoint->transform.Position()), 0.05f);
  EXPECT_EQ(Key(), 1);
  EXPECT_TRUE(HeroesController::CaptainAlive(world));
  EXPECT_EQ(shrines[0].portrait->MaterialName(), "Alive0");
  EXPECT_FLOAT_EQ(shrines[0].arc->GetPropertyBlock().GetFloat("_Arc2", -1), 0);

  // Another start of play: one princess, one captain.
  controller->RespawnHeroes();
  EXPECT_EQ(Captains().size(), 1u);
  EXPECT_EQ(world.FindObjectsOfType<defence::NewPrincessAI>().size(), 1u);
}

TEST_F(HeroShrines, AFallenCaptainIsShownAndBoughtBackForExactlyHisPrice) {
  controller->RespawnHeroes();
  CaptainFalls();
  EXPECT_FALSE(shrines[0].arc->gameObject().ActiveSelf());
  EXPECT_EQ(shrines[0].portrait->MaterialName(), "Fallen0");
  EXPECT_FALSE(shrines[0].heart->ActiveSelf());
  EXPECT_TRUE(shrines[0].breakEffect->gameObject().ActiveSelf());
  // The shrine of the living gives way to the buy sign about 1.5 s after the fall: the checks at
  // 1.4 and 1.6 s lie on either side.
  world.RunSeconds(1.4);
  EXPECT_TRUE(shrines[0].alive->ActiveSelf());
  world.RunSeconds(0.2);
  EXPECT_FALSE(shrines[0].alive->ActiveSelf());
  EXPECT_TRUE(shrines[0].buy->ActiveSelf());

  // The buy trigger under the buy sign offers him on the HUD.
  engine::GameObject* trigger = world.CreateObject("BuyTrigger", shrines[0].buy);
  trigger->AddComponent<engine::BoxCollider>()->isTrigger = true;
  auto* buy = trigger->AddComponent<defence::HeroesBuyInteract>();
  engine::GameObject* hero = world.CreateObject("HeroInteract");
  hero->SetTag(core::kInteractLayerTag);
  hero->AddComponent<engine::SphereCollider>()->radius = 0.3f;
  hero->transform.SetPosition({0, 100, 0});
  // The trigger notices the hero only as frames run, hence the three frames after each move.
  auto walkUp = [&] {
    hero->transform.SetPosition(trigger->transform.Position());
    world.RunFrames(3);
  };
  auto walkAway = [&] {
    hero->transform.SetPosition({0, 100, 0});
    world.RunFrames(3);
  };

  // One coin less than the price of 150, the nearest amount that must still be refused.
  SetCoins(149);
  walkUp();
  EXPECT_TRUE(hud.IsBuyButton.Get());
  EXPECT_EQ(hud.item, trigger);
  EXPECT_FALSE(hud.enough);
  EXPECT_EQ(hud.BuyButtonNumber.Get(), 150);
  EXPECT_EQ(hud.BuyButtonIcon.Get(), "CoinIcon");
  EXPECT_FALSE(buy->BuyHero()) << "one coin short";
  EXPECT_EQ(Coins(), 149);
  EXPECT_TRUE(Captains().empty());
  EXPECT_TRUE(shrines[0].buy->ActiveSelf());
  // Leaving withdraws the offer, so the next approach has to make a new one with the new amount of
  // coins.
  walkAway();
  EXPECT_FALSE(hud.IsBuyButton.Get());

  SetCoins(150);
  walkUp();
  EXPECT_TRUE(hud.enough);
  EXPECT_TRUE(buy->BuyHero());
  EXPECT_EQ(Coins(), 0);
  // He is still standing in the trigger; the purchase itself takes the button away.
  EXPECT_FALSE(hud.IsBuyButton.Get());
  auto captains = Captains();
  ASSERT_EQ(captains.size(), 1u);
  // Counts the dead captains in the world as well, whereas Captains() leaves them out.
  EXPECT_EQ(world.FindObjectsOfType<defence::NewCaptainAI>(true).size(), 1u) << "the fallen body gave way";
  EXPECT_LT(Flat(captains[0]->transform().Position(), PointOf(0)), 0.05f);
  EXPECT_TRUE(HeroesController::CaptainAlive(world));
  EXPECT_TRUE(shrines[0].alive->ActiveSelf());
  EXPECT_FALSE(shrines[0].buy->ActiveSelf());
  EXPECT_TRUE(shrines[0].heart->ActiveSelf());
  EXPECT_EQ(shrines[0].portrait->MaterialName(), "Alive0");
  EXPECT_EQ(Key(), 1) << "a purchase in peace is stored at once";
}

TEST_F(HeroShrines, OnlyAFallenHeroCanBeBoughtBack) {
  controller->RespawnHeroes();
  SetCoins(1000);
  EXPECT_FALSE(controller->RessurectHero(0)) << "the captain lives";
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(Captains().size(), 1u);

  CaptainFalls();
  EXPECT_TRUE(controller->RessurectHero(0));
  EXPECT_FALSE(controller->RessurectHero(0)) << "bought once, alive again";
  // One payment of 150 out of 1000, although three purchases were tried.
  EXPECT_EQ(Coins(), 850);
  EXPECT_EQ(Captains().size(), 1u);

  // A hero with no template, or no such hero, costs nothing.
  controller->HeroDie(2);
  EXPECT_FALSE(controller->RessurectHero(2));
  EXPECT_FALSE(controller->RessurectHero(7));
  EXPECT_FALSE(controller->RessurectHero(-1));
  EXPECT_EQ(Coins(), 850);
}

TEST_F(HeroShrines, BoughtBackOutsidePeaceTheCaptainSurvivesTheReplay) {
  // He fell in yesterday's won war: stored fallen, not placed at the start.
  world.Prefs().SetInt(defence::HeroAliveKey(0), 0);
  mode.mode = core::WorldModes::PREPARE;
  controller->RespawnHeroes();
  EXPECT_TRUE(Captains().empty());
  EXPECT_FALSE(HeroesController::CaptainAlive(world));

  // The second pass starts with the captain placed by the first replay. He has to fall again
  // before he can be bought, while the first pass finds nobody to fell.
  for (core::WorldModes when : {core::WorldModes::PREPARE, core::WorldModes::WAR}) {
    SetCoins(150);
    mode.mode = when;
    if (!Captains().empty()) CaptainFalls();
    ASSERT_TRUE(controller->RessurectHero(0));
    EXPECT_EQ(Coins(), 0);
    // Outside peace the stored value stays 0, so the replay must place him because of something
    // the controller remembers and not because of the key.
    EXPECT_EQ(Key(), 0) << "stored only with the next day";
    // The wave is lost and replayed from preparation.
    mode.mode = core::WorldModes::PREPARE;
    controller->RespawnHeroes();
    auto captains = Captains();
    ASSERT_EQ(captains.size(), 1u) << "the paid captain is placed again";
    EXPECT_LT(Flat(captains[0]->transform().Position(), PointOf(0)), 0.05f);
    EXPECT_EQ(Key(), 0);
  }

  // The next day stores him alive, and the purchase is no longer needed.
  controller->SaveHeroesStatus();
  EXPECT_EQ(Key(), 1);
  CaptainFalls();
  controller->SaveHeroesStatus();
  EXPECT_EQ(Key(), 0);
  controller->RespawnHeroes();
  EXPECT_TRUE(Captains().empty()) << "a fall after the day's save is not undone by the old purchase";
}

TEST_F(HeroShrines, AFallShownJustBeforeAPurchaseDoesNotHideTheShrineAgain) {
  controller->RespawnHeroes();
  SetCoins(150);
  CaptainFalls();
  // Half a second after the fall, the hiding due at about 1.5 s is still pending. The two seconds
  // after the purchase run past that moment, so a hiding not called off would show.
  world.RunSeconds(0.5);
  ASSERT_TRUE(controller->RessurectHero(0));
  world.RunSeconds(2);
  EXPECT_TRUE(shrines[0].alive->ActiveSelf());
  EXPECT_FALSE(shrines[0].buy->ActiveSelf());
}

TEST_F(HeroShrines, HealthArcAndTutorialCaptain) {
  controller->RespawnHeroes();
  controller->SetHeroHealthArc(0, 0.25f);
  // The arc is the lost share of health in degrees: a quarter left gives (1 - 0.25) * 360 = 270, a
  // half left gives 180, and full health gives 0.
  EXPECT_FLOAT_EQ(shrines[0].arc->GetPropertyBlock().GetFloat("_Arc2"), 270);
  controller->SetHeroHP(1, 0.5f);
  controller->ResetHeroesHP();
  EXPECT_FLOAT_EQ(shrines[0].arc->GetPropertyBlock().GetFloat("_Arc2"), 0);
  EXPECT_FLOAT_EQ(shrines[1].arc->GetPropertyBlock().GetFloat("_Arc2"), 180) << "only hero 0 is reset";

  // While the tutorial's first part runs the captain is walked by it.
  tutorial.completed = false;
  controller->RespawnHeroes();
  auto captains = Captains();
  ASSERT_EQ(captains.size(), 1u);
  engine::GameObject& c = captains[0]->gameObject();
  EXPECT_FALSE(captains[0]->Enabled());
  EXPECT_FALSE(c.GetComponent<engine::SphereCollider>()->Enabled());
  auto* walker = c.GetComponent<defence::CaptainTutorialAI>();
  ASSERT_NE(walker, nullptr);
  EXPECT_TRUE(walker->Enabled());
  // The test itself has called no walk step: the controller hands over its points and starts
  // towards the first one on its own.
  EXPECT_EQ(walker->CurTargetPoint(), controller->_captainTutorialPoints[0].Get());
}

TEST_F(HeroShrines, TheInfoTriggerOpensOnlyAfterASecond) {
  engine::GameObject* o = world.CreateObject("InfoTrigger");
  o->transform.SetPosition({0, 0, 20});
  o->AddComponent<engine::BoxCollider>()->isTrigger = true;
  auto* infoTrigger = o->AddComponent<defence::HeroesInfoInteract>();
  infoTrigger->_heroNum = 0;
  engine::GameObject* hero = world.CreateObject("HeroInteract");
  hero->SetTag(core::kInteractLayerTag);
  hero->AddComponent<engine::SphereCollider>()->radius = 0.3f;
  hero->transform.SetPosition({0, 0, 20});
  // This entry falls within the trigger's first second; the next one comes about 1.2 s after the
  // trigger was made.
  world.RunSeconds(0.5);
  EXPECT_FALSE(infoTrigger->IsInteractable());
  EXPECT_TRUE(info.opened.empty()) << "entered too early";
  hero->transform.SetPosition({0, 100, 0});
  world.RunSeconds(0.7);
  EXPECT_TRUE(infoTrigger->IsInteractable());
  // Leaving closes the window even though the early entry did not open it.
  EXPECT_EQ(info.closed, 1);
  hero->transform.SetPosition({0, 0, 20});
  world.RunFrames(3);
  // The recorded 0 is the hero number set in _heroNum, and a single entry shows that the early
  // visit was not made up for later.
  EXPECT_EQ(info.opened, std::vector<int>{0});
}

}  // namespace
