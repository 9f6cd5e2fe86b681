#include "war/waves/new_wave_spawner.h"

#include <algorithm>
#include <cstdio>

#include "battle/enemy_unit.h"
#include "battle/ground.h"
#include "engine/physics/physics.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "engine/world.h"
#include "war/artillery/castle_catapult_ai.h"
#include "war/artillery/catapult_ai.h"
#include "war/boss/orc_boss_ai.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/partners.h"
#include "war/siege/new_battle_ram_ai.h"
#include "war/siege/new_gate_controller.h"
#include "war/siege/new_siege_tower_ai.h"
#include "war/siege/orc_laddar_ai.h"

namespace war {

CASTLE_COMPONENT(NewWaveSpawner);

using engine::Vec3;

namespace {

/// Share of the wave's spawn time that the paced spawning uses.
constexpr double kSpawnTimeShare = 0.95;
/// A place of a block line waits this fraction of the pace; an engine or carrier waits 3 paces.
constexpr double kPlacePaceDivisor = 2.5;
constexpr double kEnginePaces = 3;
/// Seconds between the portal opening and the boss.
constexpr double kBossAfterPortal = 0.5;
/// Ladder carriers stand this far out from the wall's stop line. Metres.
constexpr float kCarrierWallOffset = 0.6f;
/// Seconds between the orders to the rams and towers at the attack.
constexpr float kEngineOrderGapMin = 0.5f, kEngineOrderGapMax = 1.2f;
/// Towers stand this far out from the wall's stop line. Metres.
constexpr float kTowerWallOffset = 0.3f;
/// Only attackers nearer than this to an asking ladder or tower count. Metres.
constexpr float kJobReach = 1000;
/// The order in which the blocks come out of the portal.
constexpr NewWaveSpawner::Block kBlocksInOrder[] = {NewWaveSpawner::Block::First, NewWaveSpawner::Block::Second};

/// A block's row of engines in a list of places that holds the first row, then the second.
struct EngineRow {
  std::size_t from = 0;
  int count = 0;
};
EngineRow RowOf(NewWaveSpawner::Block block, int inFirstRow, int inSecondRow) {
  if (block == NewWaveSpawner::Block::Second) return {std::size_t(inFirstRow), inSecondRow};
  return {0, inFirstRow};
}

bool IsAlive(const NewOrcAI* u) {
  if (!u) return false;
  const battle::EnemyUnit* r = u->Record();
  return !r || !r->IsDead();
}

bool RemoveUnit(NewWaveSpawner::UnitList& list, const engine::GameObject* o) {
  const auto before = list.size();
  std::erase_if(list, [o](const engine::Handle<NewOrcAI>& h) { return !h || &h->gameObject() == o; });
  return list.size() != before;
}

bool AllEmpty(const std::vector<NewWaveSpawner::UnitList>& block) {
  return std::all_of(block.begin(), block.end(), [](const auto& line) {
    return std::none_of(line.begin(), line.end(), [](const auto& h) { return bool(h); });
  });
}

}  // namespace

void NewWaveSpawner::OnCreated() {
  world().SetInstance(this);
  // Made at creation so that a wave called before the first frame keeps its lists.
  InitAllStartValues();
}

void NewWaveSpawner::OnFirstFrame() {}

void NewWaveSpawner::OnDestroyed() { world().ClearInstance(this); }

void NewWaveSpawner::InitAllStartValues() {
  allEnemiesAlive.clear();
  enemiesArmyFirstBlock.clear();
  enemiesArmySecondBlock.clear();
  laddersCarriers.clear();
  enemiesLostTheirSiegeWepon.clear();
  _enemiesWalkingToLadders.clear();
  gateBreakers.clear();
  formation_.ClearPlaces();
  _firstBlockGone = _secondBlockGone = false;
}

// --- Terrain ---

Vec3 NewWaveSpawner::FindPointOnTerrain(const Vec3& pos) const {
  return battle::DropPoint(world(), pos + _heightVec, _raycastDist, _groundLayer);
}

Vec3 NewWaveSpawner::FindPointOnTerrain(const engine::GameObject& t) const { return FindPointOnTerrain(t.transform.Position()); }

// --- Calling the wave ---

void NewWaveSpawner::SetOrcWaveTypes(int goblinType, int orcType, int ladderType, int catapultType, int gateBreakerType,
                                     int siegeWeaponType, int ballistaType) {
  types_ = {goblinType, orcType, ladderType, catapultType, gateBreakerType, siegeWeaponType, ballistaType};
}

void NewWaveSpawner::MainCallWave() {
  auto& w = world();
  _waveNumber = ChooseWaveNumber(_waveNumber, TutorialActive(w), TutorialCompleted(w), StoredWaveNumber(w));
  const Wave wave = WaveFor(_waveNumber, [&w](int lo, int hi) { return w.Rng().Range(lo, hi); });
  const WaveTemplates& t = wave.types;
  SetOrcWaveTypes(t.goblin, t.orc, t.ladder, t.catapult, t.gateBreaker, t.siegeWeapon, t.ballista);
  const WaveCounts& c = wave.counts;
  char line[200];
  std::snprintf(line, sizeof line, "wave %d: %d goblins, %d orcs, %d ladders, %d catapults, %d rams, %d siege towers, %d ballistas",
                wave.number, c.goblins, c.orcs, c.ladders, c.catapults, c.rams, c.siegeTowers, c.ballistas);
  w.GetLog().Info(line);
  lastCalled_ = wave;
  waveCalled.Invoke(wave);
  SpawnOrcsWave(c.goblins, c.orcs, c.ladders, c.catapults, c.rams, c.siegeTowers, c.ballistas);
}

void NewWaveSpawner::SpawnOrcsWave(int goblins, int orcs, int ladders, int catapults, int rams, int siegeTowers,
                                   int ballistas) {
  _firstBlockGone = _secondBlockGone = false;
  _attackLaunched = false;
  waveEnded_ = false;
  enemiesKilled_ = 0;
  StopWaveSpawning();
  StopRoutine(cleanup_);
  StopRoutine(attack_);
  if (auto* gate = world().FindObjectOfType<NewGateController>()) gate->CloseGate();

  _WaveLaddersNum = std::clamp(ladders, 0, kMaxLadders);
  _WaveCatapultsNum = std::max(catapults, 0);
  _WaveGateRamsNum = std::clamp(rams, 0, kMaxRams);
  _WaveSiegeTowersNum = std::clamp(siegeTowers, 0, kMaxSiegeTowers);
  _WaveBallistasNum = std::max(ballistas, 0);
  gateBreakers.clear();
  // Engines of an earlier wave that are gone leave the lists; the numbering starts again.
  std::erase_if(battleRams, [](const auto& h) { return !h; });
  std::erase_if(this->siegeTowers, [](const auto& h) { return !h; });
  ramsPlaced_ = 0;
  counts_ = {std::max(goblins, 0), std::max(orcs, 0), _WaveLaddersNum, _WaveCatapultsNum, _WaveGateRamsNum, _WaveSiegeTowersNum,
             _WaveBallistasNum};

  auto& w = world();
  IntDraw draw = [&w](int lo, int hi) { return w.Rng().Range(lo, hi); };
  formation_.ClearPlaces();
  formation_.SiegeTowersStructure(_WaveSiegeTowersNum, draw);
  formation_.LaddersStructure(_WaveLaddersNum);

  _goblinsNumInWave = counts_.goblins;
  _orcsNumInWave = counts_.orcs;
  if (_goblinsNumInWave > 0 && _orcsNumInWave > 0) {
    _WaveFirstBlockNum = _goblinsNumInWave;
    _WaveSecondBlockNum = _orcsNumInWave;
  } else if (_goblinsNumInWave > 0 || _orcsNumInWave > 0) {
    _WaveFirstBlockNum = _goblinsNumInWave + _orcsNumInWave;
    _WaveSecondBlockNum = 0;
  } else {
    // No foot soldiers: no formation, no units, no portal.
    _WaveFirstBlockNum = _WaveSecondBlockNum = 0;
    return;
  }
  formation_.CountEnemyPlaces_BothBlocks(_WaveFirstBlockNum, _WaveSecondBlockNum, counts_, draw);

  WaveFormation::Inputs in;
  if (auto* p = _armyFirstLinePoint.Get()) in.firstLinePoint = p->transform.Position();
  if (auto* s = _underWallStopLine.Get()) in.wallStopPoint = s->transform.Position();
  in.distanceBetweenPos = _distanceBetweenPos;
  in.distanceBetweenLines = _distanceBetweenLines;
  engine::GameObject* portal = _evilPortal ? &_evilPortal->gameObject() : nullptr;
  if (portal) in.portalHeight = portal->transform.Position().y;
  formation_.CreateSpawnPositions(in, counts_, [this](const Vec3& p) { return FindPointOnTerrain(p); }, draw);
  if (portal) portal->transform.SetPosition(formation_.portalPosition);

  const int n = counts_.goblins + counts_.orcs + _WaveLaddersNum + _WaveCatapultsNum + _WaveGateRamsNum + _WaveSiegeTowersNum;
  spawning_ = StartRoutine(SpawnWave(kSpawnTimeShare * _enemyArmySpawnTime, n), "SpawnWave");
}

void NewWaveSpawner::StartWaveSpawning(WaveTypes type) {
  if (type == WaveTypes::ORC) portal_ = StartRoutine(PortalRoutine(), "PortalRoutine");
}

void NewWaveSpawner::StopWaveSpawning() {
  StopRoutine(spawning_);
  StopRoutine(portal_);
}

bool NewWaveSpawner::IsSpawning() const { return IsRoutineRunning(spawning_); }

engine::Routine NewWaveSpawner::PortalRoutine() {
  if (auto* marking = _orcsGatherArea.Get()) marking->SetEnabled(true);
  OpenPortal();
  co_await engine::Wait(kBossAfterPortal);
  SpawnOrcBoss();
}

void NewWaveSpawner::OpenPortal() {
  if (auto* hub = SoundHub(world())) hub->OpenPortal();
  if (auto* portal = _evilPortal.Get()) {
    engine::GameObject& o = portal->gameObject();
    o.SetActive(true);
    for (auto* r : o.GetComponents<engine::Renderer>()) r->SetEnabled(true);
  }
}

void NewWaveSpawner::SpawnOrcBoss() {
  if (!_orcBoss) return;
  if (auto* old = _orcBossSpawned.Get()) world().Destroy(old);  // one boss per wave
  engine::GameObject* o = world().Instantiate(_orcBoss.name, FindPointOnTerrain(formation_.spawnInPortalPoint));
  _orcBossSpawned = engine::Handle<engine::GameObject>(o);
  if (auto* boss = o->GetComponent<OrcBossAI>()) {
    boss->InitValues(formation_.spawnInPortalPoint, formation_.enterWorldPoint, formation_.bossStandAsidePoint, this);
    boss->SetBehaviourType(OrcBossAI::BehaviourType::WAVE_TYPICAL);
  }
}

const engine::TemplateRef* NewWaveSpawner::TemplateAt(const std::vector<engine::TemplateRef>& list, int typeNumber,
                                                      const char* what) {
  if (typeNumber < 1 || std::size_t(typeNumber) > list.size() || !list[std::size_t(typeNumber - 1)]) {
    world().GetLog().Error(std::string("NewWaveSpawner: no ") + what + " template number " + std::to_string(typeNumber));
    return nullptr;
  }
  return &list[std::size_t(typeNumber - 1)];
}

NewOrcAI* NewWaveSpawner::MakeUnit(bool goblin, int typeNumber, const EnemyPlacePtr& place, const Vec3& underWall,
                                   const Vec3& firstAttack, const Vec3& enterPoint) {
  const auto* ref = TemplateAt(goblin ? _EnemyGoblins : _EnemyOrcs, typeNumber, goblin ? "goblin" : "orc");
  if (!ref) return nullptr;
  engine::GameObject* o = world().Instantiate(ref->name, FindPointOnTerrain(formation_.spawnInPortalPoint));
  auto* unit = o->GetComponent<NewOrcAI>();
  if (!unit) {
    world().GetLog().Error("NewWaveSpawner: template \"" + ref->name + "\" has no NewOrcAI");
    world().Destroy(o);
    return nullptr;
  }
  unit->InitValues(formation_.spawnInPortalPoint, enterPoint, place, underWall, firstAttack, this);
  return unit;
}

engine::Routine NewWaveSpawner::SpawnWave(double spawnTime, int totalUnits) {
  const double g = (spawnTime - _orcBossSpawnTime) / std::max(totalUnits, 1);
  const double placeWait = g / kPlacePaceDivisor;
  const double engineWait = kEnginePaces * g;

  StartWaveSpawning(WaveTypes::ORC);
  co_await engine::Wait(_orcBossSpawnTime);
  // Each block brings its own ram, towers and ladder carriers behind it.
  for (const Block block : kBlocksInOrder) {
    co_await SpawnBlock(block, placeWait);
    co_await SpawnRam(block, engineWait);
    co_await SpawnTowerRow(block, engineWait);
    co_await SpawnCarrierRow(block, engineWait);
  }
  co_await SpawnArtillery(engineWait);
  spawning_ = {};
  // The last foot unit may have fallen while the engines still came out.
  if (_attackLaunched) EndWaveIfNoneLeft();
}

void NewWaveSpawner::SendOff(NewOrcAI* u) {
  u->GoToGatherPlace();
  unitSpawned.Invoke(*u);
  // Once the attack was launched a new unit takes the war order at once.
  if (_attackLaunched) u->SetWarMode(_screamBeforeAttackTime);
}

float NewWaveSpawner::WallStopZ() const { return _underWallStopLine ? _underWallStopLine->transform.Position().z : 0.0f; }

engine::Routine NewWaveSpawner::SpawnBlock(Block block, double placeWait) {
  const bool second = block == Block::Second;
  // The goblins lead when there are any; a second block is always the orcs.
  const bool goblins = second ? _orcsNumInWave <= 0 : _goblinsNumInWave > 0;
  const int typeNumber = goblins ? types_.goblin : types_.orc;
  const int count = second ? _WaveSecondBlockNum : _WaveFirstBlockNum;
  const auto& lines = second ? formation_.armyMarchPlacesSecondBlock : formation_.armyMarchPlacesFirstBlock;
  const auto& underWall = second ? formation_.underWallPositionsSecondBlock : formation_.underWallPositionsFirstBlock;
  // The first block attacks where it stops; the second waits behind it first.
  const auto& firstAttack = second ? formation_.firstPositionsSecondBlock : formation_.underWallPositionsFirstBlock;
  std::vector<UnitList>& units = second ? enemiesArmySecondBlock : enemiesArmyFirstBlock;
  const Vec3 enter = formation_.enterWorldPoint;
  int made = 0;
  // Line by line; a place beyond the block's count keeps the pace all the same.
  for (std::size_t k = 0; k < lines.size(); ++k) {
    units.emplace_back();
    const auto& places = lines[k];
    for (std::size_t i = 0; i < places.size(); ++i) {
      if (made < count) {
        ++made;
        if (NewOrcAI* u = MakeUnit(goblins, typeNumber, places[i], underWall[k][i], firstAttack[k][i], enter)) {
          if (second) u->IsSecondBlock();
          units[k].emplace_back(u);
          allEnemiesAlive.emplace_back(u);
          SendOff(u);
        }
      }
      co_await engine::Wait(placeWait);
    }
  }
}

engine::Routine NewWaveSpawner::SpawnRam(Block block, double engineWait) {
  const int number = block == Block::Second ? 2 : 1;
  if (_WaveGateRamsNum < number) co_return;
  // The first ram strikes at the stop line and waits there too; the second
  // waits at the first one's gather place for its turn.
  const Vec3 wallStop = _underWallStopLine ? _underWallStopLine->transform.Position() : Vec3(0);
  const auto& places = formation_.battleRamsPlaces;
  // A ram that cannot be made does not hold back the gate breakers.
  if (places.size() < std::size_t(number) ||
      !MakeRam(places[std::size_t(number - 1)], wallStop, number == 1 ? wallStop : places[0]->position, number))
    _WaveGateRamsNum = std::max(0, _WaveGateRamsNum - 1);
  co_await engine::Wait(engineWait);
}

engine::Routine NewWaveSpawner::SpawnTowerRow(Block block, double engineWait) {
  const bool second = block == Block::Second;
  const float wallZ = WallStopZ();
  const EngineRow row = RowOf(block, formation_.siegeTowersInFirstRow, formation_.siegeTowersInSecondRow);
  for (int k = 0; k < row.count && row.from + std::size_t(k) < formation_.siegeTowersPlaces.size(); ++k) {
    const std::size_t at = row.from + std::size_t(k);
    const auto& place = formation_.siegeTowersPlaces[at];
    const Vec3 p = place->position;
    const Vec3 transfer(p.x, p.y, p.z - float(formation_.linesFirstBlock) * _distanceBetweenLines);
    if (!second) {
      const Vec3 under(p.x, p.y, wallZ + kTowerWallOffset);
      MakeSiegeTower(place, under, transfer, under, formation_.enterWorldPoint, true);
    } else {
      // The second row comes straight out of the portal's spawn point and waits behind the first line.
      const Vec3 front = _armyFirstLinePoint ? _armyFirstLinePoint->transform.Position() : Vec3(0);
      const float firstRowZ = formation_.siegeTowersPlaces.front()->position.z;
      const Vec3 g = FindPointOnTerrain(Vec3(front.x, front.y, firstRowZ));
      MakeSiegeTower(place, Vec3(p.x, p.y, wallZ), transfer, Vec3(p.x, g.y, g.z), formation_.spawnInPortalPoint, false);
    }
    co_await engine::Wait(engineWait);
  }
}

engine::Routine NewWaveSpawner::SpawnCarrierRow(Block block, double engineWait) {
  const bool second = block == Block::Second;
  const float wallZ = WallStopZ();
  const EngineRow row = RowOf(block, formation_.laddersInFirstRow, formation_.laddersInSecondRow);
  // A second-row carrier needs its own first place as well.
  auto hasPlace = [&](int k) {
    return row.from + std::size_t(k) < formation_.laddersPlaces.size() &&
           (!second || std::size_t(k) < formation_.laddersFirstPositions.size());
  };
  for (int k = 0; k < row.count && hasPlace(k); ++k) {
    const auto& place = formation_.laddersPlaces[row.from + std::size_t(k)];
    const Vec3 under(place->position.x, place->position.y, wallZ + kCarrierWallOffset);
    // The second row comes straight out of the portal's spawn point to its own first place.
    NewOrcAI* u = second ? MakeUnit(false, types_.ladder, place, under, formation_.laddersFirstPositions[std::size_t(k)],
                                    formation_.spawnInPortalPoint)
                         : MakeUnit(false, types_.ladder, place, under, under, formation_.enterWorldPoint);
    if (u) {
      u->SetLadderCarrierNumber(place->positionNumber);
      laddersCarriers.emplace_back(u);
      allEnemiesAlive.emplace_back(u);
      if (second) u->IsSecondBlock();
      u->CarryLadder();
      SendOff(u);
    }
    co_await engine::Wait(engineWait);
  }
}

CatapultAI* NewWaveSpawner::MakePiece(const std::vector<engine::TemplateRef>& list, int typeNumber, const char* what,
                                      std::size_t placeIndex) {
  // A scene without artillery templates keeps only the pace.
  if (list.empty() || placeIndex >= formation_.catapultsBallistasPlaces.size()) return nullptr;
  const auto* ref = TemplateAt(list, typeNumber, what);
  if (!ref) return nullptr;
  engine::GameObject* o = world().Instantiate(ref->name, FindPointOnTerrain(formation_.spawnInPortalPoint));
  auto* piece = o->GetComponent<CatapultAI>();
  if (!piece) {
    world().GetLog().Error("NewWaveSpawner: template \"" + ref->name + "\" has no CatapultAI");
    world().Destroy(o);
    return nullptr;
  }
  piece->InitValues(formation_.spawnInPortalPoint, formation_.enterWorldPoint, formation_.catapultsBallistasPlaces[placeIndex], this);
  piece->GoToGatherPlace();
  catapultsAndBallistas.emplace_back(piece);
  return piece;
}

engine::Routine NewWaveSpawner::SpawnArtillery(double pace) {
  catapultsAndBallistas.clear();
  for (int k = 0; k < _WaveBallistasNum; ++k) {
    MakePiece(_Ballistas, types_.ballista, "ballista", std::size_t(k));
    co_await engine::Wait(pace);
  }
  for (int k = 0; k < _WaveCatapultsNum; ++k) {
    MakePiece(_Catapults, types_.catapult, "catapult", std::size_t(_WaveBallistasNum + k));
    co_await engine::Wait(pace);
  }
}

engine::Routine NewWaveSpawner::ArtilleryFire() {
  for (const auto& h : _castleCatapults)
    if (auto* c = h.Get()) c->StartFiring();
  const auto pieces = catapultsAndBallistas;
  for (const auto& h : pieces) {
    auto* p = h.Get();
    if (!p) continue;
    p->StartFiring();
    co_await engine::Wait(world().Rng().Range(0.15f, 0.6f));
  }
}

void NewWaveSpawner::BreakArtillery() {
  StopRoutine(breakArtillery_);
  breakArtillery_ = StartRoutine(BreakArtilleryRoutine(), "BreakArtillery");
}

engine::Routine NewWaveSpawner::BreakArtilleryRoutine() {
  const auto pieces = catapultsAndBallistas;
  for (const auto& h : pieces) {
    auto* p = h.Get();
    if (!p || p->IsBroken()) continue;
    p->DestroySelf();
    co_await engine::Wait(_timeBetweenDestroySiegeW);
  }
}

// --- The attack ---

void NewWaveSpawner::LaunchAttack() {
  _attackLaunched = true;
  _castleCatapults.clear();
  for (auto* c : world().FindObjectsOfType<CastleCatapultAI>()) _castleCatapults.emplace_back(c);
  StopRoutine(attack_);
  attack_ = StartRoutine(AttackRoutine(), "AttackRoutine");
  // A wave wiped out before the war, or one without foot soldiers, is won at once.
  EndWaveIfNoneLeft();
}

engine::Routine NewWaveSpawner::AttackRoutine() {
  auto order = [this](const UnitList& list) {
    for (const auto& h : list)
      if (NewOrcAI* u = h.Get(); IsAlive(u)) u->SetWarMode(_screamBeforeAttackTime);
  };
  for (const auto& line : enemiesArmyFirstBlock) order(line);
  for (const auto& line : enemiesArmySecondBlock) order(line);
  order(laddersCarriers);
  // A first block wiped out before the war sends the second one at once.
  CheckFirstBlockStatus();
  co_await engine::Wait(double(_screamBeforeAttackTime));
  if (auto* o = _orcBossSpawned.Get())
    if (auto* boss = o->GetComponent<OrcBossAI>(); boss && boss->Sounds()) boss->Sounds()->CommandAttackPhrase();
  // The castle's catapults and the wave's artillery; the siege engines follow with their own components.
  co_await ArtilleryFire();
  co_await SendRamsRoutine();
  co_await SendTowersToWallRoutine();
}

// --- The dispatcher ---

NewOrcAI* NewWaveSpawner::TakeFromBlock(std::vector<UnitList>& block, Job job, const Vec3* near) {
  UnitList* fromLine = nullptr;
  std::size_t fromIndex = 0;
  if ((job == Job::Ladder || job == Job::Tower) && near) {
    float best = kJobReach;
    for (auto& line : block)
      for (std::size_t i = 0; i < line.size(); ++i) {
        NewOrcAI* u = line[i].Get();
        if (!IsAlive(u)) continue;
        const float d = engine::Distance(u->transform().Position(), *near);
        if (d < best) {
          best = d;
          fromLine = &line;
          fromIndex = i;
        }
      }
  } else {
    for (auto& line : block) {
      for (std::size_t i = 0; i < line.size() && !fromLine; ++i)
        if (IsAlive(line[i].Get())) {
          fromLine = &line;
          fromIndex = i;
        }
      if (fromLine) break;
    }
  }
  if (!fromLine) return nullptr;
  NewOrcAI* chosen = (*fromLine)[fromIndex].Get();
  for (auto& line : block) RemoveUnit(line, &chosen->gameObject());
  return chosen;
}

NewOrcAI* NewWaveSpawner::TakeCarrier(Job job, const Vec3* near) {
  NewOrcAI* chosen = nullptr;
  auto carries = [](const engine::Handle<NewOrcAI>& h) { return IsAlive(h.Get()) && h->IsLadderCarrier(); };
  if (job == Job::Ladder || job == Job::Tower) {
    if (!near) return nullptr;
    float best = kJobReach;
    for (const auto& h : laddersCarriers) {
      if (!carries(h) || !h->IsInSecondBlock()) continue;
      const float d = engine::Distance(h->transform().Position(), *near);
      if (d < best) {
        best = d;
        chosen = h.Get();
      }
    }
  } else if (job == Job::Gate) {
    for (auto it = laddersCarriers.rbegin(); it != laddersCarriers.rend() && !chosen; ++it)
      if (carries(*it) && (*it)->IsInSecondBlock()) chosen = it->Get();
  } else {
    for (auto it = laddersCarriers.rbegin(); it != laddersCarriers.rend() && !chosen; ++it)
      if (carries(*it) && !(*it)->IsCalledInsideCastle()) chosen = it->Get();
    if (chosen) chosen->SetCalledInsideCastle(true);
    return chosen;  // a carrier sent inside stays listed
  }
  if (chosen) RemoveUnit(laddersCarriers, &chosen->gameObject());
  return chosen;
}

NewOrcAI* NewWaveSpawner::TakeAttacker(Job job, const Vec3* near) {
  NewOrcAI* chosen = nullptr;
  while (!chosen && !enemiesLostTheirSiegeWepon.empty()) {
    NewOrcAI* u = enemiesLostTheirSiegeWepon.front().Get();
    enemiesLostTheirSiegeWepon.erase(enemiesLostTheirSiegeWepon.begin());
    if (IsAlive(u)) chosen = u;
  }
  // An empty first block passes on even before it is marked gone (a wave of one block).
  if (!chosen && !_firstBlockGone) chosen = TakeFromBlock(enemiesArmyFirstBlock, job, near);
  if (!chosen && (!HasSecondBlock() || _secondBlockGone)) chosen = TakeCarrier(job, near);
  if (!chosen) chosen = TakeFromBlock(enemiesArmySecondBlock, job, near);
  if (chosen && chosen->IsLadderCarrier()) chosen->DropLadder();
  return chosen;
}

void NewWaveSpawner::FindSomeoneBreakGate() {
  // No more breakers than places: an attacker taken with nowhere to stand would be lost to its block.
  auto* gate = world().FindObjectOfType<NewGateController>();
  if (!gate || gate->GateDestroyed()) return;
  const auto& places = gate->GateBreakersPlaces();
  if (std::none_of(places.begin(), places.end(), [](const EnemyPlacePtr& p) { return p->empty; })) return;
  if (NewOrcAI* u = TakeAttacker(Job::Gate)) {
    u->GoBreakGate();
    gateBreakers.emplace_back(u);
  }
  FinishJob();
}

void NewWaveSpawner::FindSomeoneInsideCastle() {
  if (NewOrcAI* u = TakeAttacker(Job::Inside)) {
    u->GoInsideCastle();
    for (auto& line : _firstBlockGone ? enemiesArmySecondBlock : enemiesArmyFirstBlock) RemoveUnit(line, &u->gameObject());
  }
  FinishJob();
}

void NewWaveSpawner::FinishJob() {
  CheckFirstBlockStatus();
  CheckSecondBlockStatus();
}

void NewWaveSpawner::CheckFirstBlockStatus() {
  // Before the war a block is not "gone", only smaller: the march decides.
  if (!HasSecondBlock() || _firstBlockGone || !_attackLaunched) return;
  if (AllEmpty(enemiesArmyFirstBlock)) FirstBlockGone();
}

void NewWaveSpawner::CheckSecondBlockStatus() {
  if (AllEmpty(enemiesArmySecondBlock)) SecondBlockGone();
}

void NewWaveSpawner::FirstBlockGone() {
  _firstBlockGone = true;
  CallSecondBlockToGate();
}

void NewWaveSpawner::CallSecondBlockToGate() {
  if (!HasSecondBlock()) return;
  for (const auto& line : enemiesArmySecondBlock)
    for (const auto& h : line)
      if (NewOrcAI* u = h.Get(); IsAlive(u)) u->CallSeconBlockToWall();
  for (const auto& h : laddersCarriers)
    if (NewOrcAI* u = h.Get(); IsAlive(u) && u->IsInSecondBlock() && u->IsLadderCarrier() && u->GetAttackState() == 0)
      u->CallSeconBlockToWall();
}

void NewWaveSpawner::CallSecondRowLadderToWall(int num) {
  // Only a carrier that still carries its ladder: one sent inside or elsewhere keeps its job.
  for (const auto& h : laddersCarriers)
    if (NewOrcAI* u = h.Get();
        IsAlive(u) && u->IsInSecondBlock() && u->IsLadderCarrier() && u->GetLadderCarrierNumber() == num) {
      u->GoToWallPlaceLadder();
      return;
    }
}

// --- List upkeep ---

void NewWaveSpawner::RemoveDeadEnemy(engine::GameObject* enemy) {
  const bool removed = RemoveUnit(allEnemiesAlive, enemy);
  if (removed) ++enemiesKilled_;
  if (removed && allEnemiesAlive.empty()) EndWave();
}

void NewWaveSpawner::RemoveEnemyFromBlock(engine::GameObject* enemy, Block block) {
  for (auto& line : block == Block::First ? enemiesArmyFirstBlock : enemiesArmySecondBlock) RemoveUnit(line, enemy);
  // A block wiped out before any job still releases the next one.
  CheckFirstBlockStatus();
  CheckSecondBlockStatus();
}

void NewWaveSpawner::RemoveEnemyFromGointToLadders(engine::GameObject* enemy) { RemoveUnit(_enemiesWalkingToLadders, enemy); }

void NewWaveSpawner::RemoveLadderCarrier(engine::GameObject* enemy) { RemoveUnit(laddersCarriers, enemy); }

void NewWaveSpawner::RemoveGateBreaker(engine::GameObject* enemy) { RemoveUnit(gateBreakers, enemy); }

void NewWaveSpawner::NotifyReachedWall(NewOrcAI& unit) { enemyReachedWall.Invoke(unit); }


}  // namespace war

namespace war {

// --- Ladders and siege towers ---

void NewWaveSpawner::FindSomeoneToLadder(OrcLaddarAI* ladder) {
  if (!ladder) return;
  const Vec3 at = ladder->transform().Position();
  if (NewOrcAI* u = TakeAttacker(Job::Ladder, &at)) {
    u->GoToLadder(ladder);
    _enemiesWalkingToLadders.emplace_back(u);
  }
  FinishJob();
}

void NewWaveSpawner::FindSomeoneToSiegeTower(NewSiegeTowerAI* tower) {
  if (!tower) return;
  const Vec3 at = tower->transform().Position();
  if (NewOrcAI* u = TakeAttacker(Job::Tower, &at)) {
    u->GoToSiegeTower(tower);
    _enemiesWalkingToLadders.emplace_back(u);
  }
  FinishJob();
}

void NewWaveSpawner::CallSecondRowSiegeTowerToWall(int side) {
  for (const auto& h : siegeTowers)
    if (NewSiegeTowerAI* t = h.Get(); t && !t->IsBroken() && !t->IsFirstRow() && int(t->GetTowerSide()) == side) t->GoToWall();
}

void NewWaveSpawner::AddPlacedLadder(OrcLaddarAI* ladder) {
  std::erase_if(placedLadders, [](const auto& h) { return !h; });
  if (ladder && std::none_of(placedLadders.begin(), placedLadders.end(), [ladder](const auto& h) { return h.Get() == ladder; }))
    placedLadders.emplace_back(ladder);
}

void NewWaveSpawner::RemovePlacedLadder(const OrcLaddarAI* ladder) {
  std::erase_if(placedLadders, [ladder](const auto& h) { return !h || h.Get() == ladder; });
}

NewSiegeTowerAI* NewWaveSpawner::MakeSiegeTower(const EnemyPlacePtr& place, const Vec3& underWall, const Vec3& transfer,
                                                const Vec3& firstPos, const Vec3& enterPoint, bool firstRow) {
  // Without tower templates the schedule keeps its slot and nothing rolls out.
  if (_SiegeTowers.empty()) return nullptr;
  const auto* ref = TemplateAt(_SiegeTowers, types_.siegeWeapon, "siege tower");
  if (!ref) return nullptr;
  engine::GameObject* o = world().Instantiate(ref->name, FindPointOnTerrain(formation_.spawnInPortalPoint));
  auto* tower = o->GetComponent<NewSiegeTowerAI>();
  if (!tower) {
    world().GetLog().Error("NewWaveSpawner: template \"" + ref->name + "\" has no NewSiegeTowerAI");
    world().Destroy(o);
    return nullptr;
  }
  tower->InitValues(formation_.spawnInPortalPoint, enterPoint, place, underWall, transfer, firstPos, this);
  tower->SetFirstRow(firstRow);
  tower->SetTowerSide(place && place->positionNumber == 2 ? NewSiegeTowerAI::Side::LEFT : NewSiegeTowerAI::Side::RIGHT);
  if (place) place->empty = false;
  siegeTowers.emplace_back(tower);
  tower->GoToGatherPlace();
  siegeTowerSpawned.Invoke(*tower);
  return tower;
}

// --- Rams ---

NewBattleRamAI* NewWaveSpawner::MakeRam(const EnemyPlacePtr& place, const Vec3& underGate, const Vec3& firstPos, int number) {
  // Without ram templates the schedule keeps its slot and nothing rolls out.
  if (_BattleRams.empty()) return nullptr;
  const auto* ref = TemplateAt(_BattleRams, types_.gateBreaker, "battering ram");
  if (!ref) return nullptr;
  engine::GameObject* o = world().Instantiate(ref->name, FindPointOnTerrain(formation_.spawnInPortalPoint));
  auto* ram = o->GetComponent<NewBattleRamAI>();
  if (!ram) {
    world().GetLog().Error("NewWaveSpawner: template \"" + ref->name + "\" has no NewBattleRamAI");
    world().Destroy(o);
    return nullptr;
  }
  ram->InitValues(formation_.spawnInPortalPoint, formation_.enterWorldPoint, place, underGate, firstPos, this);
  ram->SetRamNum(number);
  if (place) place->empty = false;
  battleRams.emplace_back(ram);
  ramsPlaced_ = std::max(ramsPlaced_, number);
  ram->GoToGatherPlace();
  ramSpawned.Invoke(*ram);
  return ram;
}

NewBattleRamAI* NewWaveSpawner::Ram(int number) const {
  for (const auto& h : battleRams)
    if (NewBattleRamAI* r = h.Get(); r && !r->IsBroken() && r->GetRamNum() == number) return r;
  return nullptr;
}

void NewWaveSpawner::MinusRam() {
  const int was = _WaveGateRamsNum;
  _WaveGateRamsNum = std::max(0, was - 1);
  if (was == 2)
    if (NewBattleRamAI* second = Ram(2)) second->GoToGate();
  if (_WaveGateRamsNum == 0)
    if (auto* gate = world().FindObjectOfType<NewGateController>()) gate->CallOrcsToBreakGate();
}

void NewWaveSpawner::CallSecondRamToGate() {
  if (NewBattleRamAI* second = Ram(2)) second->GoToGate();
}

void NewWaveSpawner::DestroySecondRam() {
  if (NewBattleRamAI* second = Ram(2)) second->DestroySelf();
}

engine::Routine NewWaveSpawner::SendRamsRoutine() {
  engine::Handle<NewBattleRamAI> first(Ram(1)), second(Ram(2));
  if (NewBattleRamAI* r = first.Get()) {
    r->GoToGate();
    co_await engine::Wait(world().Rng().Range(kEngineOrderGapMin, kEngineOrderGapMax));
  }
  if (NewBattleRamAI* r = second.Get()) {
    // With ram 1 gone already, ram 2 takes its turn at once.
    if (first)
      r->GoToFirstPosition();
    else
      r->GoToGate();
    co_await engine::Wait(world().Rng().Range(kEngineOrderGapMin, kEngineOrderGapMax));
  }
}

engine::Routine NewWaveSpawner::SendTowersToWallRoutine() {
  // By their place in the spawn order, not by how many still stand: the first
  // row (every tower of a wave of one or two) goes to the wall, the second
  // waits at its first positions until a first-row tower of its side falls.
  // One already called that way, before the attack, keeps going.
  const auto towers = siegeTowers;
  for (const auto& h : towers) {
    NewSiegeTowerAI* t = h.Get();
    if (!t || t->IsBroken()) continue;
    const auto order = t->GetOrderState();
    if (t->IsFirstRow())
      t->GoToWall();
    else if (order != NewSiegeTowerAI::OrderState::GO_TO_WALL && order != NewSiegeTowerAI::OrderState::STAND_NEAR_WALL)
      t->GoToFirstPosition();
    co_await engine::Wait(world().Rng().Range(kEngineOrderGapMin, kEngineOrderGapMax));
  }
}

}  // namespace war
