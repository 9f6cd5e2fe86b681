// The hero shrines: the princess and the captain brought back at the start
// of play and at a replay, fallen heroes shown at their shrines and bought
// back for exactly their price, never a second captain, and a purchase made
// outside peace that survives the replay of the day.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/flow/partners.h"
#include "core/seams.h"
#include "core/state/player_state_controller.h"
#include "defence/hero_interaction.h"
#include "defence/shrines/heroes_controller.h"
#include "engine/binding/context.h"
#include "engine/physics/collider.h"
#include "engine/world.h"
#include "temp_dir.h"

namespace {

using defence::HeroesController;

/// Stands in for the captain's and the princess's AI on their test templates.
class StandInHeroAI : public engine::Component, public core::ICaptainAI, public core::IHeroRessurect {
 public:
  int ressurected = 0;
  engine::Vec3 spawnedAt{0};
  void SetMode(int) override {}
  void Ressurect(engine::Transform& point) override {
    ++ressurected;
    spawnedAt = point.Position();
    transform().SetPosition(point.Position());
  }
};
CASTLE_COMPONENT(StandInHeroAI);

class StandInTutorialWalk : public engine::Component, public core::ICaptainTutorialWalk {
 public:
  int sent = 0;
  void GoToTutorPoint1() override { ++sent; }
};
CASTLE_COMPONENT(StandInTutorialWalk);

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

std::string TestAssets(const testing_support::TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(dir.Path()) / "assets";
  fs::create_directories(root);
  fs::create_directory_symlink(fs::path(engine::AssetStore::DefaultRoot()) / "config", root / "config");
  const char* hero = R"({"name": "%s", "components": [{"type": "StandInHeroAI"},
      {"type": "StandInTutorialWalk", "enabled": false}, {"type": "SphereCollider", "radius": 1, "isTrigger": true}]})";
  for (const char* name : {"TestCaptain", "TestPrincess"}) {
    char text[512];
    std::snprintf(text, sizeof text, hero, name);
    dir.Write(std::string("assets/templates/") + name + ".json", text);
  }
  return root.string();
}

engine::WorldOptions Options(const testing_support::TempDir& dir) {
  engine::WorldOptions o = testing_support::TestOptions(dir);
  o.assetsDir = TestAssets(dir);
  return o;
}

class HeroShrines : public ::testing::Test {
 protected:
  HeroShrines() : world(Options(dir)), hud(world), info(world) {
    world.SetInstance<core::IWorldModeSource>(&mode);
    world.SetInstance<core::ITutorialProgress>(&tutorial);
    engine::GameObject* root = world.CreateObject("HeroShrines");
    for (int k = 0; k < defence::kHeroesCount; ++k) {
      engine::GameObject* s = world.CreateObject("Shrine" + std::to_string(k), root);
      s->transform.SetPosition({float(5 * k), 0, 60});
      Shrine shrine;
      shrine.point = world.CreateObject("SpawnPoint", s);
      shrine.point->transform.SetLocalPosition({0, 0, 2.5f});
      shrine.portrait = world.CreateObject("Portrait", s)->AddComponent<engine::Renderer>();
      shrine.arc = world.CreateObject("Arc", s)->AddComponent<engine::Renderer>();
      shrine.alive = world.CreateObject("AliveShrine", s);
      shrine.heart = world.CreateObject("Heart", s);
      shrine.buy = world.CreateObject("BuyPlus", s);
      shrine.spawnEffect = world.CreateObject("SpawnEffect", s);
      shrine.breakEffect = world.CreateObject("HeartBreak", s)->AddComponent<engine::ParticleSystem>();
      shrine.buy->SetActive(false);
      shrine.breakEffect->gameObject().SetActive(false);
      shrines.push_back(shrine);
    }
    princessPoint = world.CreateObject("PrincessSpawn", root);
    princessPoint->transform.SetPosition({-3, 0, 40});
    controller = root->AddComponent<HeroesController>();
    controller->_heroesTemplates = {engine::TemplateRef{"TestCaptain"}};
    controller->_princessTemplate = engine::TemplateRef{"TestPrincess"};
    controller->_princessResurestPosition = engine::Handle<engine::GameObject>(princessPoint);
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
    const int have = Coins();
    if (n > have) State().AddCoins(n - have, false);
    else ASSERT_TRUE(State().BuyWithCoins(have - n));
  }
  /// Living captains once this frame's destroys are done.
  std::vector<StandInHeroAI*> Captains() {
    world.RunFrames(1);
    std::vector<StandInHeroAI*> out;
    for (auto* ai : world.FindObjectsOfType<StandInHeroAI>())
      if (ai->gameObject().Name() == "TestCaptain") out.push_back(ai);
    return out;
  }
  /// The captain falls as his melee death tells the shrines.
  void CaptainFalls() {
    controller->SetCaptainAlive(false);
    controller->HeroDie(defence::kCaptainHero);
  }
  int Key() { return world.Prefs().GetInt(defence::HeroAliveKey(0), -7); }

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
  EXPECT_EQ(captains[0]->ressurected, 1);
  EXPECT_EQ(captains[0]->spawnedAt, shrines[0].point->transform.Position());
  ASSERT_NE(controller->Princess(), nullptr);
  EXPECT_EQ(controller->Princess()->GetComponent<StandInHeroAI>()->spawnedAt, princessPoint->transform.Position());
  EXPECT_EQ(Key(), 1);
  EXPECT_TRUE(HeroesController::CaptainAlive(world));
  EXPECT_EQ(shrines[0].portrait->MaterialName(), "Alive0");
  EXPECT_FLOAT_EQ(shrines[0].arc->GetPropertyBlock().GetFloat("_Arc2", -1), 0);

  // Another start of play: one princess, one captain.
  controller->RespawnHeroes();
  EXPECT_EQ(Captains().size(), 1u);
  EXPECT_EQ(world.FindObjectsOfType<StandInHeroAI>().size(), 2u);
}

TEST_F(HeroShrines, AFallenCaptainIsShownAndBoughtBackForExactlyHisPrice) {
  controller->RespawnHeroes();
  CaptainFalls();
  EXPECT_FALSE(shrines[0].arc->gameObject().ActiveSelf());
  EXPECT_EQ(shrines[0].portrait->MaterialName(), "Fallen0");
  EXPECT_FALSE(shrines[0].heart->ActiveSelf());
  EXPECT_TRUE(shrines[0].breakEffect->gameObject().ActiveSelf());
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
  hero->SetTag(defence::kInteractLayerTag);
  hero->AddComponent<engine::SphereCollider>()->radius = 0.3f;
  hero->transform.SetPosition({0, 100, 0});
  auto walkUp = [&] {
    hero->transform.SetPosition(trigger->transform.Position());
    world.RunFrames(3);
  };
  auto walkAway = [&] {
    hero->transform.SetPosition({0, 100, 0});
    world.RunFrames(3);
  };

  SetCoins(149);
  walkUp();
  EXPECT_TRUE(hud.IsBuyButton.Get());
  EXPECT_EQ(hud.item, trigger);
  EXPECT_FALSE(hud.enough);
  EXPECT_EQ(hud.BuyButtonNumber.Get(), 150);
  EXPECT_EQ(hud.BuyButtonIcon.Get(), "CoinIcon");
  EXPECT_FALSE(buy->BuyHero()) << "one coin short";
  EXPECT_EQ(Coins(), 149);
  const auto fallen = Captains();
  ASSERT_EQ(fallen.size(), 1u) << "only the fallen one";
  EXPECT_EQ(fallen[0]->gameObject().Name(), "TestCaptain");
  EXPECT_TRUE(shrines[0].buy->ActiveSelf());
  walkAway();
  EXPECT_FALSE(hud.IsBuyButton.Get());

  SetCoins(150);
  walkUp();
  EXPECT_TRUE(hud.enough);
  EXPECT_TRUE(buy->BuyHero());
  EXPECT_EQ(Coins(), 0);
  EXPECT_FALSE(hud.IsBuyButton.Get());
  auto captains = Captains();
  ASSERT_EQ(captains.size(), 1u) << "the fallen body gave way to the bought one";
  EXPECT_NE(captains[0], fallen[0]);
  EXPECT_EQ(captains[0]->spawnedAt, shrines[0].point->transform.Position());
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

  for (core::WorldModes when : {core::WorldModes::PREPARE, core::WorldModes::WAR}) {
    SetCoins(150);
    mode.mode = when;
    if (!Captains().empty()) CaptainFalls();
    ASSERT_TRUE(controller->RessurectHero(0));
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Key(), 0) << "stored only with the next day";
    // The wave is lost and replayed from preparation.
    mode.mode = core::WorldModes::PREPARE;
    controller->RespawnHeroes();
    auto captains = Captains();
    ASSERT_EQ(captains.size(), 1u) << "the paid captain is placed again";
    EXPECT_EQ(captains[0]->spawnedAt, shrines[0].point->transform.Position());
    EXPECT_EQ(Key(), 0);
  }

  // The next day stores him alive, and the purchase is no longer needed.
  HeroesController::SaveHeroesStatus(world);
  EXPECT_EQ(Key(), 1);
  CaptainFalls();
  HeroesController::SaveHeroesStatus(world);
  EXPECT_EQ(Key(), 0);
  controller->RespawnHeroes();
  EXPECT_TRUE(Captains().empty()) << "a fall after the day's save is not undone by the old purchase";
}

TEST_F(HeroShrines, AFallShownJustBeforeAPurchaseDoesNotHideTheShrineAgain) {
  controller->RespawnHeroes();
  SetCoins(150);
  CaptainFalls();
  world.RunSeconds(0.5);
  ASSERT_TRUE(controller->RessurectHero(0));
  world.RunSeconds(2);
  EXPECT_TRUE(shrines[0].alive->ActiveSelf());
  EXPECT_FALSE(shrines[0].buy->ActiveSelf());
}

TEST_F(HeroShrines, HealthArcAndTutorialCaptain) {
  controller->RespawnHeroes();
  controller->SetHeroHealthArc(0, 0.25f);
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
  EXPECT_TRUE(c.GetComponent<StandInTutorialWalk>()->Enabled());
  EXPECT_EQ(c.GetComponent<StandInTutorialWalk>()->sent, 1);
}

TEST_F(HeroShrines, TheInfoTriggerOpensOnlyAfterASecond) {
  engine::GameObject* o = world.CreateObject("InfoTrigger");
  o->transform.SetPosition({0, 0, 20});
  o->AddComponent<engine::BoxCollider>()->isTrigger = true;
  auto* infoTrigger = o->AddComponent<defence::HeroesInfoInteract>();
  infoTrigger->_heroNum = 0;
  engine::GameObject* hero = world.CreateObject("HeroInteract");
  hero->SetTag(defence::kInteractLayerTag);
  hero->AddComponent<engine::SphereCollider>()->radius = 0.3f;
  hero->transform.SetPosition({0, 0, 20});
  world.RunSeconds(0.5);
  EXPECT_FALSE(infoTrigger->IsInteractable());
  EXPECT_TRUE(info.opened.empty()) << "entered too early";
  hero->transform.SetPosition({0, 100, 0});
  world.RunSeconds(0.7);
  EXPECT_TRUE(infoTrigger->IsInteractable());
  EXPECT_EQ(info.closed, 1);
  hero->transform.SetPosition({0, 0, 20});
  world.RunFrames(3);
  EXPECT_EQ(info.opened, std::vector<int>{0});
}

}  // namespace
