// The end of a war, the spawner's side: the victory with the next day and
// the field's clean-up, and the replay of a lost wave from preparation.

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/battle_zones.h"
#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/saves/saves_manager.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "engine/world.h"
#include "war/boss/orc_boss_ai.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/partners.h"
#include "war/siege/new_gate_controller.h"
#include "war/siege/siege_engine.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

namespace {

constexpr const char* kCurrentDayKey = "CurrentDay";
constexpr const char* kNewspaperWatchedKey = "NewspaperWatched";
constexpr const char* kCurrentNewspaperNumKey = "CurrentNewspaperNum";
/// Experience of the boss's return.
constexpr float kVictoryExperience = 600;
/// The clean-up waits this long after the last engine before the lists are renewed. Seconds.
constexpr double kCleanUpTail = 2;
/// The replay's loading overlay. Seconds, and its progress step.
constexpr double kReplayLoading = 4;
constexpr double kLoadingStep = 0.1;

/// The defending army's units (not the captain, the princess or the hero).
bool IsArmyUnit(const battle::Defender& d) {
  using K = battle::Defender::Kind;
  const K k = d.GetKind();
  return k == K::SOLDIER || k == K::ARCHER || k == K::KNIGHT || k == K::CROSSBOW;
}

}  // namespace

// --- Victory ---

void NewWaveSpawner::EndWave() {
  // Only a war can be won: a gathering wave wiped out in preparation ends nothing.
  if (waveEnded_ || !CanWin(world()) || !_attackLaunched) return;
  const auto mode = core::CurrentWorldMode(world());
  if (mode != core::WorldModes::WAR && mode != core::WorldModes::NONE) return;
  waveEnded_ = true;
  StopWaveSpawning();
  StopRoutine(attack_);
  world().GetLog().Info("wave " + std::to_string(_waveNumber) + " won");
  waveEnded.Invoke(_waveNumber);
  DestroyRemainingSiegeWeapons();
  StartVictoryScene();
}

void NewWaveSpawner::EndWaveIfNoneLeft() {
  if (allEnemiesAlive.empty() && !IsSpawning()) EndWave();
}

void NewWaveSpawner::StartVictoryScene() {
  auto& w = world();
  SetNextDay();
  _firstBlockGone = _secondBlockGone = false;
  StopCastleCatapults();
  if (auto* hub = SoundHub(w)) hub->VictorySound();
  if (auto* inside = w.Instance<battle::InsideCasleEnemiesArea>()) inside->RefreshAreas();
  if (auto* population = w.Instance<IDefendingArmy>()) population->StartCelebrating();
  auto* boss = _orcBossSpawned ? _orcBossSpawned->GetComponent<OrcBossAI>() : nullptr;
  if (boss)
    boss->GoHome();
  else
    PeaceWithoutBoss();  // nobody to walk home: the war still ends
  if (auto* before = w.Instance<battle::BeforeWallArchersArea>()) before->ResetArea();
}

void NewWaveSpawner::PeaceWithoutBoss() {
  if (auto* o = _orcBossSpawned.Get()) world().Destroy(o);
  _orcBossSpawned.Reset();
  ClosePortal();
  if (auto* changer = core::ModeChanger::I(world())) changer->SetMode(static_cast<int>(core::ModeChanger::Modes::PIECE));
  RestoreGateAfterVictory();
  SecondVictoryCelebrating();
}

void NewWaveSpawner::SetNextDay() {
  auto& w = world();
  auto& prefs = w.Prefs();
  const int day = prefs.GetInt(kCurrentDayKey, 1);
  const int nextDay = day < std::numeric_limits<int>::max() ? day + 1 : day;  // an edited day does not wrap
  auto* newspaper = w.FindObjectOfType<core::INewspaperController>();
  bool read = false;
  if (prefs.GetInt(kNewspaperWatchedKey, 0) == 1) {
    const int n = prefs.GetInt(kCurrentNewspaperNumKey, 0);
    read = true;
    if (newspaper && newspaper->IsThereThisDaysPaper(n + 1)) {
      prefs.SetInt(kNewspaperWatchedKey, 0);
      prefs.SetInt(kCurrentNewspaperNumKey, n + 1);
      read = false;
    }
  }
  // The stand stores the day; without one the day is stored here, so the next run goes on from it.
  if (newspaper)
    newspaper->SetDailyPaper(nextDay, read);
  else
    prefs.SetInt(kCurrentDayKey, nextDay);

  auto* saves = core::SavesManager::I(w);
  if (saves) saves->TutorialMainCompleted();
  if (auto* tutorial = w.Instance<core::ITutorialController>()) tutorial->TutorialStep12();
  ++_waveNumber;
  if (saves) {
    saves->SaveWaveNumber(_waveNumber);
    saves->SaveCurrentMode(0);
    saves->SaveProgressTime(0);
    saves->SaveArmyNumsAfterBattle();
  }
  if (auto* heroes = w.FindObjectOfType<core::IHeroesController>()) heroes->SaveHeroesStatus();
  w.GetLog().Info("day " + std::to_string(day + 1) + " comes with wave " + std::to_string(_waveNumber));
}

void NewWaveSpawner::DestroyRemainingSiegeWeapons() {
  StopRoutine(cleanup_);
  cleanup_ = StartRoutine(CleanUpRoutine(), "DestroyRemainingSiegeWeapons");
}

engine::Routine NewWaveSpawner::CleanUpRoutine() {
  if (auto* marking = _orcsGatherArea.Get())
    if (auto* animator = marking->gameObject().GetComponent<engine::Animator>()) animator->SetTrigger("DisappearTrigger");
  for (auto kind : {SiegeEngineKind::Tower, SiegeEngineKind::Ram, SiegeEngineKind::Ladder, SiegeEngineKind::Artillery}) {
    // Taken by handle: an engine may go while the routine waits.
    std::vector<engine::Handle<engine::Component>> engines;
    for (auto* e : world().FindObjectsOfType<ISiegeEngine>())
      if (e->EngineKind() == kind) engines.emplace_back(dynamic_cast<engine::Component*>(e));
    for (auto& h : engines) {
      auto* c = h.Get();
      if (!c || c->Destroyed()) continue;  // gone meanwhile: no wait
      dynamic_cast<ISiegeEngine*>(c)->DestroySelf();
      co_await engine::Wait(_timeBetweenDestroySiegeW);
    }
  }
  co_await engine::Wait(kCleanUpTail);
  if (auto* marking = _orcsGatherArea.Get()) marking->SetEnabled(false);
  RefreshWave();
}

void NewWaveSpawner::ClosePortal() {
  if (auto* hub = SoundHub(world())) hub->OpenPortal();
  if (auto* portal = _evilPortal.Get()) portal->SetTrigger("PortalClose");
}

void NewWaveSpawner::RestoreGateAfterVictory() {
  if (auto* gate = world().FindObjectOfType<NewGateController>()) gate->RestoreGate();
}

void NewWaveSpawner::SecondVictoryCelebrating() {
  AddExperience(world(), kVictoryExperience);
  if (auto* population = world().Instance<IDefendingArmy>()) population->StartCelebrating();
}

void NewWaveSpawner::StopCastleCatapults() {
  for (auto* c : world().FindObjectsOfType<ICastleCatapult>()) c->StopFiring();
}

// --- Replay ---

void NewWaveSpawner::RestartFromPrepareMode() {
  auto& w = world();
  // A second press (the same frame, or behind the overlay) would start the
  // loading over and clear the field again: the replay under way stands.
  if (Replaying()) {
    w.GetLog().Info("wave " + std::to_string(_waveNumber) + " is already being replayed");
    return;
  }
  // Nothing of the lost wave may act any more: its spawning, its attack, a clean-up.
  StopWaveSpawning();
  StopRoutine(attack_);
  StopRoutine(cleanup_);
  StopRoutine(loading_);
  _attackLaunched = false;
  waveEnded_ = false;
  w.GetLog().Info("wave " + std::to_string(_waveNumber) + " is replayed");
  replayStarted.Invoke(_waveNumber);

  loading_ = StartRoutine(SimpleLoadScreen(kReplayLoading), "SimpleLoadScreen");
  if (auto* npcs = w.FindObjectOfType<core::INPCsManager>()) npcs->QuickNPCsRespawn();
  DestroyAllArmy();
  InitAllStartValues();
  if (auto* marking = _orcsGatherArea.Get()) marking->SetEnabled(false);
  StopCastleCatapults();
  if (auto* inside = w.Instance<battle::InsideCasleEnemiesArea>()) inside->RefreshAreas();

  // A fall of the lost wave whose defeat window is still on its way opens none.
  for (auto* d : w.FindObjectsOfType<battle::Defender>()) d->CancelDefeat();
  // The defending army goes, every living unit of it, also one no tally lists.
  if (auto* population = w.Instance<IDefendingArmy>()) population->DestroyArmy();
  for (auto* d : w.FindObjectsOfType<battle::Defender>())
    if (IsArmyUnit(*d) && !d->IsDead() && !d->gameObject().Destroyed()) w.Destroy(&d->gameObject());

  // The posts empty in their order: wall, defence line, guard, patrol, rest.
  auto posts = w.FindObjectsOfType<core::IPostManager>();
  std::stable_sort(posts.begin(), posts.end(), [](auto* a, auto* b) { return int(a->Post()) < int(b->Post()); });
  for (auto* post : posts) post->RefreshPositions();

  if (auto* before = w.Instance<battle::BeforeWallArchersArea>()) before->ResetArea();
  // The gate stands whole again from here; the wave call closes it.
  RestoreGateAfterVictory();
  RessurectMainChar();
}

engine::Routine NewWaveSpawner::SimpleLoadScreen(double seconds) {
  auto& w = world();
  loadingProgress_ = 0;
  if (auto* overlay = core::screens::Find(w, core::screens::kSimpleLoadingUIContext))
    overlay->Invoke("OpenWindowCommand");
  // Counted in whole steps, so that summing tenths cannot add a step.
  const int steps = std::max(1, int(std::ceil(seconds / kLoadingStep - 1e-9)));
  for (int i = 1; i <= steps; ++i) {
    co_await engine::Wait(kLoadingStep);
    loadingProgress_ = float(std::min(double(i) * kLoadingStep / seconds, 1.0));
    if (auto* overlay = core::screens::Find(w, core::screens::kSimpleLoadingUIContext))
      overlay->SetValue("ProgressValue", loadingProgress_);
  }
  ChangeModeToPrepare();
  core::MainGameController::Of(w).CanWin = true;
  if (auto* overlay = core::screens::Find(w, core::screens::kSimpleLoadingUIContext))
    overlay->Invoke("CloseWindowCommand");
  core::screens::SetBool(w, core::screens::kMainUIContext, "IsEnabled", true);
}

void NewWaveSpawner::ChangeModeToPrepare() {
  auto& w = world();
  if (auto* hub = SoundHub(w)) hub->StartPrepareMode();
  auto* changer = core::ModeChanger::I(w);
  if (changer) {
    changer->SkipPeaceMode = true;
    changer->SetMode(static_cast<int>(core::ModeChanger::Modes::PREPARE));
  }
  core::MainGameController::Of(w).SetPrepare();
  auto* gate = w.FindObjectOfType<NewGateController>();
  if (gate) {
    // Whole, and closed for the wave it now faces (the wave call closed it, or no call came).
    if (gate->GateDestroyed() || gate->CurHP() < gate->MaxHP()) gate->RestoreGate();
    if (!gate->IsClosed()) gate->CloseGate();
  }
  if (auto* heroes = w.FindObjectOfType<core::IHeroesController>()) heroes->RespawnHeroes();
  if (auto* army = w.Instance<core::IArmyStartSpawner>()) army->SpawnArmy();
}

void NewWaveSpawner::DestroyAllArmy() {
  auto& w = world();
  if (auto* boss = _orcBossSpawned.Get()) w.Destroy(boss);
  _orcBossSpawned.Reset();
  ClosePortal();
  auto destroy = [&w](const engine::Handle<NewOrcAI>& h) {
    if (NewOrcAI* u = h.Get(); u && !u->gameObject().Destroyed()) {
      if (u->IsLadderCarrier()) u->DropLadder();
      w.Destroy(&u->gameObject());
    }
  };
  for (const auto& line : enemiesArmyFirstBlock)
    for (const auto& h : line) destroy(h);
  for (const auto& line : enemiesArmySecondBlock)
    for (const auto& h : line) destroy(h);
  for (const auto& h : enemiesLostTheirSiegeWepon) destroy(h);
  for (const auto& h : _enemiesWalkingToLadders) destroy(h);
  for (const auto& h : laddersCarriers) destroy(h);
  for (const auto& h : allEnemiesAlive) destroy(h);
  for (const auto& h : gateBreakers) destroy(h);
  // Units still in their death throes go too: the lost wave leaves nothing on the field.
  for (auto* u : w.FindObjectsOfType<NewOrcAI>(true))
    if (u->Spawner() == this && !u->gameObject().Destroyed()) w.Destroy(&u->gameObject());
  for (auto* e : w.FindObjectsOfType<ISiegeEngine>(true))
    if (auto* c = dynamic_cast<engine::Component*>(e); c && !c->gameObject().Destroyed()) w.Destroy(&c->gameObject());
}

void NewWaveSpawner::RessurectMainChar() {
  // Found switched off too: a fallen hero's controller is off until this call.
  if (auto* hero = world().FindObjectOfType<core::IHeroController>()) hero->RespawnAfterDeath();
}

}  // namespace war
