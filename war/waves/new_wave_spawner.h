#pragma once
// The war's controller, one per game scene. Entering preparation it calls
// the day's wave, lays out the formation, opens the portal and spawns the
// wave unit by unit so that it marches out into formation while preparation
// runs. Entering war it gives the attack order. During the battle it is the
// job dispatcher that sends the next attacker to a ladder, a tower, the gate
// or in through the broken gate. It keeps the living foot units; when the
// last one falls the wave ends.

#include <optional>
#include <string>
#include <vector>

#include "battle/layers.h"
#include "core/partners.h"
#include "engine/handle.h"
#include "engine/observable.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
#include "war/waves/wave_formation.h"
#include "war/waves/wave_table.h"

namespace war {

class NewBattleRamAI;
class NewOrcAI;
class CatapultAI;
class CastleCatapultAI;
class NewSiegeTowerAI;
class OrcLaddarAI;

class NewWaveSpawner : public engine::Component, public core::IWaveSpawner {
 public:
  enum class WaveTypes { ORC = 0, NECROMANT = 1, WEREWOLF = 2, ICE = 3, MECH = 4, EVIL_BOY = 5 };
  enum class Block { First, Second };
  /// The four jobs of the dispatcher.
  enum class Job { Ladder, Tower, Gate, Inside };

  using UnitList = std::vector<engine::Handle<NewOrcAI>>;

  // --- Set on the scene object ---
  std::vector<engine::TemplateRef> _EnemyGoblins;  ///< Selected by the goblin type number.
  std::vector<engine::TemplateRef> _EnemyOrcs;     ///< Selected by the orc and ladder type numbers.
  std::vector<engine::TemplateRef> _BattleRams;    ///< Made by the siege engines' own work.
  std::vector<engine::TemplateRef> _SiegeTowers;
  std::vector<engine::TemplateRef> _Catapults;
  std::vector<engine::TemplateRef> _Ballistas;
  engine::TemplateRef _orcBoss;                    ///< The boss, brought out by the portal.
  engine::Handle<engine::Animator> _evilPortal;    ///< The portal's animator; its object moves to the portal point.
  engine::Handle<engine::Renderer> _orcsGatherArea;  ///< The gathering-field marking, shown while a wave stands.
  engine::Handle<engine::GameObject> _armyFirstLinePoint;  ///< P: centre of the army's front line.
  engine::Handle<engine::GameObject> _underWallStopLine;   ///< W: centre of the stop line under the wall.
  float _distanceBetweenPos = 1.2f;    ///< S: spacing within a line. Metres. [Limit: > 0]
  float _distanceBetweenLines = 1.5f;  ///< L: spacing of lines. Metres. [Limit: > 0]
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::Vec3 _heightVec{0, 5, 0};    ///< Terrain probe start above a point. Metres.
  float _raycastDist = 10;             ///< Terrain probe length. Metres.
  float _enemyArmySpawnTime = 40;      ///< Seconds the whole wave takes to come out (95 % of it is used).
  float _orcBossSpawnTime = 10;        ///< Seconds before the first unit.
  int _screamBeforeAttackTime = 10;    ///< Seconds of war cries before the march. [Limit: >= 0]
  float _timeBetweenDestroySiegeW = 0.5f;  ///< Seconds between engines cleared after a victory.

  static void Fields(engine::FieldList<NewWaveSpawner>& f) {
    f("_EnemyGoblins", &NewWaveSpawner::_EnemyGoblins)("_EnemyOrcs", &NewWaveSpawner::_EnemyOrcs)(
        "_BattleRams", &NewWaveSpawner::_BattleRams)("_SiegeTowers", &NewWaveSpawner::_SiegeTowers)(
        "_Catapults", &NewWaveSpawner::_Catapults)("_Ballistas", &NewWaveSpawner::_Ballistas)(
        "_orcBoss", &NewWaveSpawner::_orcBoss)("_evilPortal", &NewWaveSpawner::_evilPortal)(
        "_orcsGatherArea", &NewWaveSpawner::_orcsGatherArea)("_armyFirstLinePoint", &NewWaveSpawner::_armyFirstLinePoint)(
        "_underWallStopLine", &NewWaveSpawner::_underWallStopLine)("_distanceBetweenPos", &NewWaveSpawner::_distanceBetweenPos)(
        "_distanceBetweenLines", &NewWaveSpawner::_distanceBetweenLines)("_groundLayer", &NewWaveSpawner::_groundLayer)(
        "_heightVec", &NewWaveSpawner::_heightVec)("_raycastDist", &NewWaveSpawner::_raycastDist)(
        "_enemyArmySpawnTime", &NewWaveSpawner::_enemyArmySpawnTime)("_orcBossSpawnTime", &NewWaveSpawner::_orcBossSpawnTime)(
        "_screamBeforeAttackTime", &NewWaveSpawner::_screamBeforeAttackTime)(
        "_timeBetweenDestroySiegeW", &NewWaveSpawner::_timeBetweenDestroySiegeW);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

  // --- The wave ---
  /// The wave table, then SpawnOrcsWave; once each time preparation begins.
  void MainCallWave() override;
  void SpawnOrcsWave(int goblins, int orcs, int ladders, int catapults, int rams, int siegeTowers, int ballistas);
  void StartWaveSpawning(WaveTypes type);
  /// Stops calling units out of the portal (victory, replay).
  void StopWaveSpawning();
  bool IsSpawning() const;
  int GetWaveNumber() const { return _waveNumber; }
  int WaveNumber() const override { return _waveNumber; }
  void SetOrcWaveTypes(int goblinType, int orcType, int ladderType, int catapultType, int gateBreakerType, int siegeWeaponType,
                       int ballistaType);
  /// Every list empty and both block flags down.
  void InitAllStartValues();

  // --- War ---
  void LaunchAttack() override;
  bool AttackLaunched() const { return _attackLaunched; }

  // --- The dispatcher ---
  /// Takes the next attacker for a job out of where it waited, or null.
  /// `near` is the asking ladder's or tower's position (ladder and tower jobs).
  NewOrcAI* TakeAttacker(Job job, const engine::Vec3* near = nullptr);
  /// The gate's call for breakers: one more attacker goes to a gate-break place.
  void FindSomeoneBreakGate();
  /// The broken gate's call: one more attacker goes in through it.
  void FindSomeoneInsideCastle();
  /// Rams of the wave still standing.
  int GetCurRamsNumber() const { return _WaveGateRamsNum; }
  void CheckFirstBlockStatus();
  void CheckSecondBlockStatus();
  void FirstBlockGone();
  void SecondBlockGone() { _secondBlockGone = true; }
  bool FirstBlockIsGone() const { return _firstBlockGone; }
  bool SecondBlockIsGone() const { return _secondBlockGone; }
  void CallSecondBlockToGate();
  void CallSecondRowLadderToWall(int num);

  // --- List upkeep, from the units ---
  /// Leaves the alive list; the wave ends when it becomes empty.
  void RemoveDeadEnemy(engine::GameObject* enemy);
  void RemoveEnemyFromBlock(engine::GameObject* enemy, Block block);
  void RemoveEnemyFromGointToLadders(engine::GameObject* enemy);
  void RemoveLadderCarrier(engine::GameObject* enemy);
  void RemoveGateBreaker(engine::GameObject* enemy);
  /// A unit reached its place under the wall.
  void NotifyReachedWall(NewOrcAI& unit);
  /// The wave is won: once per wave, only in war, while the war can still be won.
  void EndWave();

  // --- The end of a war (new_wave_spawner_end.cpp) ---
  /// The next day, the defenders' cheer, the boss sent home.
  void StartVictoryScene();
  /// The day and the saves of a won war: the wave number rises by 1, the mode stored as peace at 0 s.
  void SetNextDay();
  /// Starts the clean-up of the field: the marking fades, the engines go one by one.
  void DestroyRemainingSiegeWeapons();
  /// Every live and place list new and empty, both block flags down.
  void RefreshWave() { InitAllStartValues(); }
  void ClosePortal();
  void RestoreGateAfterVictory();
  /// The reward when the boss is home: experience and a second cheer.
  void SecondVictoryCelebrating();
  /// The defeat window's replay: the same wave again from preparation, behind
  /// a loading overlay that clears the field, the army and the posts. Ignored
  /// while a replay is under way: one replay, however often it is pressed.
  void RestartFromPrepareMode();
  void ChangeModeToPrepare();
  /// Removes the boss, the wave and its engines at once.
  void DestroyAllArmy();
  void RessurectMainChar();
  /// The replay's loading overlay is up.
  bool Replaying() const { return IsRoutineRunning(loading_); }
  /// The overlay's progress, 0 to 1.
  float LoadingProgress() const { return loadingProgress_; }
  bool CleaningUp() const { return IsRoutineRunning(cleanup_); }
  /// Foot units killed and defenders lost since the wave was called.
  int EnemiesKilled() const { return enemiesKilled_; }

  // --- Terrain ---
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;
  engine::Vec3 FindPointOnTerrain(const engine::GameObject& t) const;

  // --- Portal and boss ---
  void OpenPortal();
  void SpawnOrcBoss();

  // --- Readers ---
  const WaveFormation& Formation() const { return formation_; }
  const WaveCounts& Counts() const { return counts_; }
  /// The wave called last, if any (a start into preparation calls it before a reporter listens).
  const std::optional<Wave>& LastCalled() const { return lastCalled_; }
  const WaveTemplates& Templates() const { return types_; }
  const UnitList& AllEnemiesAlive() const { return allEnemiesAlive; }
  const std::vector<UnitList>& FirstBlock() const { return enemiesArmyFirstBlock; }
  const std::vector<UnitList>& SecondBlock() const { return enemiesArmySecondBlock; }
  const UnitList& LaddersCarriers() const { return laddersCarriers; }
  const UnitList& GateBreakers() const { return gateBreakers; }
  const UnitList& EnemiesWalkingToLadders() const { return _enemiesWalkingToLadders; }
  UnitList& EnemiesLostTheirSiegeWepon() { return enemiesLostTheirSiegeWepon; }
  int FirstBlockNum() const { return _WaveFirstBlockNum; }
  int SecondBlockNum() const { return _WaveSecondBlockNum; }
  float SecondRowLaddersCloseToWallsZpos() const { return formation_.secondRowLaddersCloseToWallsZpos; }
  bool WaveEnded() const { return waveEnded_; }
  engine::GameObject* OrcBoss() const { return _orcBossSpawned.Get(); }

  // --- Artillery ---
  /// The wave's pieces in spawn order, ballistas first; kept until the next wave's own.
  const std::vector<engine::Handle<CatapultAI>>& CatapultsAndBallistas() const { return catapultsAndBallistas; }
  /// The castle's catapults, collected when the attack was launched.
  const std::vector<engine::Handle<CastleCatapultAI>>& CastleCatapults() const { return _castleCatapults; }
  /// Every castle catapult stops after its current cycle.
  void StopCastleCatapults();
  /// Breaks the remaining pieces one after another, `_timeBetweenDestroySiegeW` apart.
  void BreakArtillery();

  // --- Notifications ---
  engine::Event<const Wave&> waveCalled;      ///< A wave was called out.
  engine::Event<NewOrcAI&> unitSpawned;       ///< A foot unit came out of the portal.
  engine::Event<NewOrcAI&> enemyReachedWall;  ///< A unit stands under the wall.
  engine::Event<int> waveEnded;               ///< The last foot unit of the wave fell (its number).
  engine::Event<int> replayStarted;           ///< A lost wave is replayed (its number).

 private:
  /// The paced spawning: each block's foot lines, then its ram, towers and
  /// ladder carriers, then the artillery.
  engine::Routine SpawnWave(double spawnTime, int totalUnits);
  /// The block's foot units line by line, one place every `placeWait` seconds.
  engine::Routine SpawnBlock(Block block, double placeWait);
  /// The block's ram (ram 1 with the first, ram 2 with the second), if the wave has it.
  engine::Routine SpawnRam(Block block, double engineWait);
  /// The siege towers of the block's row, `engineWait` seconds apart.
  engine::Routine SpawnTowerRow(Block block, double engineWait);
  /// The ladder carriers of the block's row, `engineWait` seconds apart.
  engine::Routine SpawnCarrierRow(Block block, double engineWait);
  /// A new unit walks out to its gather place.
  void SendOff(NewOrcAI* unit);
  /// The stop line's depth under the wall (0 without one).
  float WallStopZ() const;
  engine::Routine PortalRoutine();
  engine::Routine AttackRoutine();
  /// Ballistas, then catapults, to their gather places, `pace` seconds apart.
  engine::Routine SpawnArtillery(double pace);
  /// The castle's catapults, then each piece in spawn order, a moment apart.
  engine::Routine ArtilleryFire();
  engine::Routine BreakArtilleryRoutine();
  CatapultAI* MakePiece(const std::vector<engine::TemplateRef>& list, int typeNumber, const char* what, std::size_t placeIndex);
  engine::Routine CleanUpRoutine();
  engine::Routine SimpleLoadScreen(double seconds);
  /// The boss's return without a boss to walk it: peace, the gate and the reward at once.
  void PeaceWithoutBoss();
  /// A war with no foot unit left and none to come is won.
  void EndWaveIfNoneLeft();
  /// Makes one foot unit at the portal and sends it to its gather place.
  NewOrcAI* MakeUnit(bool goblin, int typeNumber, const EnemyPlacePtr& place, const engine::Vec3& underWall,
                     const engine::Vec3& firstAttack, const engine::Vec3& enterPoint);
  const engine::TemplateRef* TemplateAt(const std::vector<engine::TemplateRef>& list, int typeNumber, const char* what);
  NewOrcAI* TakeFromBlock(std::vector<UnitList>& block, Job job, const engine::Vec3* near);
  NewOrcAI* TakeCarrier(Job job, const engine::Vec3* near);
  void FinishJob();
  bool HasSecondBlock() const { return _WaveSecondBlockNum > 0; }

  int _waveNumber = 0;
  WaveTemplates types_;
  WaveCounts counts_;
  std::optional<Wave> lastCalled_;
  WaveFormation formation_;
  int _WaveLaddersNum = 0, _WaveCatapultsNum = 0, _WaveGateRamsNum = 0, _WaveSiegeTowersNum = 0, _WaveBallistasNum = 0;
  int _WaveFirstBlockNum = 0, _WaveSecondBlockNum = 0, _goblinsNumInWave = 0, _orcsNumInWave = 0;
  bool _firstBlockGone = false, _secondBlockGone = false;
  bool _attackLaunched = false;
  bool waveEnded_ = false;

  UnitList allEnemiesAlive;
  std::vector<UnitList> enemiesArmyFirstBlock, enemiesArmySecondBlock;
  UnitList laddersCarriers;
  UnitList enemiesLostTheirSiegeWepon;
  UnitList _enemiesWalkingToLadders;
  UnitList gateBreakers;

  engine::Handle<engine::GameObject> _orcBossSpawned;
  std::vector<engine::Handle<CatapultAI>> catapultsAndBallistas;
  std::vector<engine::Handle<CastleCatapultAI>> _castleCatapults;
  engine::RoutineHandle breakArtillery_;
  engine::RoutineHandle spawning_, portal_, attack_, cleanup_, loading_;
  float loadingProgress_ = 0;
  int enemiesKilled_ = 0;
  // --- Ladders and siege towers ---
 public:
  /// A placed ladder's call: the next attacker walks to it and climbs.
  void FindSomeoneToLadder(OrcLaddarAI* ladder);
  /// An open tower's call: the next attacker climbs through it.
  void FindSomeoneToSiegeTower(NewSiegeTowerAI* tower);
  /// A first-row tower fell: the standing second-row towers of its side (0 right, 1 left) go to the wall.
  void CallSecondRowSiegeTowerToWall(int side);
  void AddPlacedLadder(OrcLaddarAI* ladder);
  void RemovePlacedLadder(const OrcLaddarAI* ladder);
  const std::vector<engine::Handle<OrcLaddarAI>>& PlacedLadders() const { return placedLadders; }
  /// In spawn order, the first row first; entries of broken towers test false.
  const std::vector<engine::Handle<NewSiegeTowerAI>>& SiegeTowers() const { return siegeTowers; }
  engine::Event<NewSiegeTowerAI&> siegeTowerSpawned;

  // --- Rams ---
  /// A ram went: ram 2 moves up from two, the gate calls its breakers at none.
  void MinusRam();
  void CallSecondRamToGate();
  void DestroySecondRam();
  /// Rams placed this wave (0 to 2), standing or not.
  int RamsPlaced() const { return ramsPlaced_; }
  /// Ram 1 or 2 while it stands; null otherwise.
  NewBattleRamAI* Ram(int number) const;
  engine::Event<NewBattleRamAI&> ramSpawned;
  /// What the siege engines did ("ladder 2 set against the wall", "ram 1 broke the gate").
  engine::Event<const std::string&> siegeNews;
  void TellSiegeNews(const std::string& news) { siegeNews.Invoke(news); }

 private:
  NewBattleRamAI* MakeRam(const EnemyPlacePtr& place, const engine::Vec3& underGate, const engine::Vec3& firstPos, int number);
  engine::Routine SendRamsRoutine();
  NewSiegeTowerAI* MakeSiegeTower(const EnemyPlacePtr& place, const engine::Vec3& underWall, const engine::Vec3& transfer,
                                  const engine::Vec3& firstPos, const engine::Vec3& enterPoint, bool firstRow);
  engine::Routine SendTowersToWallRoutine();

  std::vector<engine::Handle<OrcLaddarAI>> placedLadders;
  std::vector<engine::Handle<NewSiegeTowerAI>> siegeTowers;
  std::vector<engine::Handle<NewBattleRamAI>> battleRams;
  int ramsPlaced_ = 0;
};

}  // namespace war
