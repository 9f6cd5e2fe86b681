#pragma once
// A world for the defending units and their posts: a mode switch stand-in,
// the population tally, the saves, a stand-in rest camp that records who
// comes and goes, and a recorder of the army windows' recounts. Posts are
// made in code with their scene values set before they are created.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "army_fixtures.h"
#include "battle/defender.h"
#include "core/saves/saves_manager.h"
#include "defence/partners.h"
#include "defence/population/new_population_controller.h"
#include "defence/posts/castle_defence_line_manager.h"
#include "defence/posts/guard_manager.h"
#include "defence/posts/patrol_manager.h"
#include "defence/posts/wall_manager.h"
#include "defence/rest/rest_post.h"
#include "defence/soldier/new_archer_ai.h"
#include "defence/soldier/new_soldier_ai.h"
#include "engine/physics/collider.h"
#include "war_fixtures.h"

namespace soldiertest {

/// The rest camp as the units see it: every unit walks about in its area.
struct RestStandIn final : defence::IRestPost {
  std::vector<battle::Defender*> added, removed;
  std::vector<RestingPlacesTypes> removedTypes;
  std::vector<std::pair<int, int>> sent;
  engine::BoxCollider* walkArea = nullptr;
  /// Given to the next unit instead of the walk area, when set.
  defence::RestPlacePtr benchSeat;

  void AddUnit(battle::Defender& def) override {
    added.push_back(&def);
    auto* unit = def.gameObject().GetComponent<defence::SoldierBase>();
    if (!unit) return;
    if (benchSeat) {
      unit->SendToBench(benchSeat);
      unit->SetRestingType(RestingPlacesTypes::BENCH);
      benchSeat.reset();
    } else {
      unit->SendToWalkArea();
      unit->SetRestingType(RestingPlacesTypes::WALK_AREA_1);
    }
  }
  void RemoveUnit(battle::Defender& def) override { removed.push_back(&def); }
  void SendTo(int soldierType, int targetPos) override { sent.emplace_back(soldierType, targetPos); }
  void RemoveByRestType(RestingPlacesTypes type) override { removedTypes.push_back(type); }
  engine::BoxCollider* WalkArea() const override { return walkArea; }
};

/// Counts the army windows' recounts.
struct FiguresRecorder final : engine::Component, defence::IArmyFigures {
  int refreshes = 0;
  void RefreshNumbers() override { ++refreshes; }
};

/// Records the roster removals sent on the bus.
struct DestroyRecorder final : core::Handles<defence::DestroyUnitCommand> {
  std::vector<std::string> ids;
  void Handle(const defence::DestroyUnitCommand& c) override { ids.push_back(c.Uid); }
};

struct StatuesStandIn final : defence::IStatueStates {
  int melee = 0, range = 0, defence = 0;
  int MeleeAttackStatueState() const override { return melee; }
  int RangeAttackStatueState() const override { return range; }
  int DefenceStatueState() const override { return defence; }
};

class SoldierWorld : public wartest::WarWorld {
 protected:
  SoldierWorld() {
    world.SetInstance<core::IWorldModeSource>(&mode);
    world.SetInstance<defence::IRestPost>(&rest);
    world.SetInstance<defence::IStatueStates>(&statues);
    AddArmyPartners();
  }
  /// The tally, the saves and the recorder; again after a scene load replaced them.
  void AddArmyPartners() {
    population = world.CreateObject("Population")->AddComponent<defence::NewPopulationController>();
    saves = world.CreateObject("Saves")->AddComponent<core::SavesManager>();
    figures = world.CreateObject("Figures")->AddComponent<FiguresRecorder>();
  }
  ~SoldierWorld() override {
    world.ClearInstance<core::IWorldModeSource>(&mode);
    world.ClearInstance<defence::IRestPost>(&rest);
    world.ClearInstance<defence::IStatueStates>(&statues);
  }

  /// A component on a new object at `at`, its fields set before it is created.
  template <class T>
  T* Make(const std::string& name, engine::Vec3 at, const std::function<void(T&)>& set = {}) {
    engine::GameObject* o = world.CreateObject(name);
    o->transform.SetPosition(at);
    o->SetActive(false);
    auto* c = o->AddComponent<T>();
    if (set) set(*c);
    o->SetActive(true);
    return c;
  }
  /// A static box whose top face is at `top`.
  engine::BoxCollider* Floor(const std::string& name, engine::Vec3 centreOfTop, engine::Vec3 size, const char* layer) {
    engine::GameObject* o = world.CreateObject(name);
    o->SetLayer(world.LayerByName(layer));
    o->transform.SetPosition(centreOfTop);
    auto* b = o->AddComponent<engine::BoxCollider>();
    b->size = size;
    b->center = engine::Vec3(0, -size.y / 2, 0);
    return b;
  }
  /// A trigger box used as an area (patrol or rest walk area).
  engine::BoxCollider* Area(const std::string& name, engine::Vec3 at, engine::Vec3 size) {
    engine::GameObject* o = world.CreateObject(name);
    o->transform.SetPosition(at);
    auto* b = o->AddComponent<engine::BoxCollider>();
    b->isTrigger = true;
    b->size = size;
    return b;
  }
  /// A unit of a template (Swordsman, Knight, Archer).
  defence::SoldierBase* Unit(const std::string& templ, engine::Vec3 at) {
    return world.Instantiate(templ, at)->GetComponent<defence::SoldierBase>();
  }
  defence::NewSoldierAI* Melee(const std::string& templ, engine::Vec3 at) {
    return world.Instantiate(templ, at)->GetComponent<defence::NewSoldierAI>();
  }
  int Saved(core::UnitLocation post, core::UnitType type) { return saves->GetArmyCounter(post, type); }
  int Live(core::UnitLocation post, core::UnitType type) { return population->LiveCount(post, type); }

  armytest::ModeStandIn mode;
  RestStandIn rest;
  StatuesStandIn statues;
  defence::NewPopulationController* population = nullptr;
  core::SavesManager* saves = nullptr;
  FiguresRecorder* figures = nullptr;
};

}  // namespace soldiertest
