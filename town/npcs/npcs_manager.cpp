/*
 * Keeps a list of the townsfolk and moves them between phases: after a war they are hidden, then
 * sent out one at a time; preparation during an unfinished tutorial shows them all at once, spread
 * over the quick spawn area. Both paths gather the list first, then steer each NPC through its
 * walker if it has one. List entries are handles, so each use checks for null and skips those that
 * are gone.
 */
#include "town/npcs/npcs_manager.h"

#include "core/flow/universal_methods.h"
#include "town/npcs/walkers.h"

namespace town {

CASTLE_COMPONENT(NPC);
CASTLE_COMPONENT(NPCsManager);

TownWalker* NPC::Walker() const {
  // The fixed order of the kinds: the first one found answers.
  if (auto* w = GetComponent<SimpleFarmerAI>()) return w;
  if (auto* w = GetComponent<SimpleStableGirlAI>()) return w;
  if (auto* w = GetComponent<SimpleFarmBoyAI>()) return w;
  if (auto* w = GetComponent<SimpleBlacksmithAI>()) return w;
  if (auto* w = GetComponent<SimpleDoctorAI>()) return w;
  if (auto* w = GetComponent<SimpleTraderAI>()) return w;
  if (auto* w = GetComponent<SimpleKingAI>()) return w;
  return nullptr;
}

void NPCsManager::OnCreated() { world().SetInstance<NPCsManager>(this); }

void NPCsManager::Collect() {
  // Once, at the first need: the townsfolk made after the manager in the
  // same scene count too.
  if (collected_) return;
  collected_ = true;
  // The search finds only active objects, so this has to run before anyone is hidden; an NPC
  // inactive now never joins the list.
  for (NPC* npc : world().FindObjectsOfType<NPC>()) {
    _allNPCs.emplace_back(npc);
    if (TownWalker* w = npc->Walker()) {
      w->Subscribe();
      w->LoadLook();
    }
  }
}

void NPCsManager::OnDestroyed() { world().ClearInstance<NPCsManager>(this); }

void NPCsManager::ComeOutAfterWar() {
  Collect();
  NPCsSetToHidePlace();
  // A come-out still under way would go on waking townsfolk alongside the new one.
  StopRoutine(comeOut_);
  comeOut_ = StartRoutine(NPCsPieceModeComeOut(), "NPCsPieceModeComeOut");
  comeOutStarted_ = true;
}

void NPCsManager::NPCsSetToHidePlace() {
  for (const auto& h : _allNPCs) {
    NPC* npc = h.Get();
    if (!npc) continue;
    if (TownWalker* w = npc->Walker()) w->SetToHidePoint();
    npc->gameObject().SetActive(false);
  }
}

engine::Routine NPCsManager::NPCsPieceModeComeOut() {
  for (std::size_t i = 0; i < _allNPCs.size(); ++i) {
    if (NPC* npc = _allNPCs[i].Get()) {
      npc->gameObject().SetActive(true);
      if (TownWalker* w = npc->Walker()) w->ComeOutAfterWar();
    }
    // The wait also follows a null entry, so the timetable depends on list position alone: with a
    // 2 s gap, index 0 appears at once and index 5 after about 10 s.
    co_await engine::Wait(kComeOutGap);
  }
}

void NPCsManager::SetPrepareMode() {
  Collect();
  // Those not yet out stay hidden, unless the quick respawn below shows them.
  if (comeOutStarted_) StopRoutine(comeOut_);
  const auto* tutorial = world().Instance<core::ITutorialController>();
  if (tutorial && tutorial->TutorialActive() && !core::IsTutorialCompleted(world())) QuickNPCsRespawn();
  // Raised last, so listeners find the townsfolk already placed.
  onPrepareMode.Raise();
}

void NPCsManager::QuickNPCsRespawn() {
  Collect();
  auto* area = _quickSpawnArea.Get();
  auto* places = core::UniversalMethods::I(world());
  for (const auto& h : _allNPCs) {
    NPC* npc = h.Get();
    if (!npc) continue;
    npc->gameObject().SetActive(true);
    // With no area or terrain lookup they still appear, but where they last stood.
    if (!area || !places) continue;
    // As RandomPointInBoundsOnGround, drawn from the townsfolk's own stream
    // so that the battles' draws stay as they were.
    const engine::Bounds b = area->WorldBounds();
    engine::Random& rng = world().CosmeticRng();
    const float x = rng.Range(b.min.x, b.max.x);
    const float z = rng.Range(b.min.z, b.max.z);
    const engine::Vec3 p = places->FindPointOnTerrain(x, area->transform().Position().y, z);
    if (TownWalker* w = npc->Walker()) w->PlaceAt(p);
    else npc->transform().SetPosition(p);
  }
}

}  // namespace town
