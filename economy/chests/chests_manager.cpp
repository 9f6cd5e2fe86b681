/*
 * Puts the town's chests out when peace begins and takes them away when war begins, with the
 * preferences as the memory in between. OnCreated collects the permanent and one-time chests
 * standing in the scene; SpawnAndActivateChests shows those by their stored state and makes the
 * random ones, either restoring the day's set or drawing a new one. DestroyAndDeactivateChests has
 * the chests pay out first, then hides or destroys them and clears the day's keys, which makes the
 * next peace roll afresh. OnFrame then reports how many are still closed.
 */
#include "economy/chests/chests_manager.h"

#include <algorithm>
#include <exception>

#include "economy/chests/chest_new.h"
#include "engine/physics/physics.h"
#include "engine/storage.h"
#include "engine/world.h"

namespace economy {

CASTLE_COMPONENT(ChestsManager);

using engine::Vec3;

namespace {

template <class Marker>
std::vector<ChestNew*> ChestsUnder(engine::World& w) {
  // A scene without the marker gives an empty list, so the loops over that kind of chest simply do
  // nothing.
  auto* parent = w.FindObjectOfType<Marker>(true);
  if (!parent) return {};
  // The extra "template" is needed because the parent's type depends on Marker; without it the "<"
  // would be parsed as less-than.
  return parent->gameObject().template GetComponentsInChildren<ChestNew>(true);
}

}  // namespace

void ChestsManager::OnCreated() {
  auto& w = world();
  // A chest's position in this list is the number in its state key, so a different order in the
  // scene hands a stored state to another chest.
  permanent_ = ChestsUnder<PermanentChestsParent>(w);
  oneTime_ = ChestsUnder<OneTimeChestsParent>(w);
  for (auto* c : oneTime_) c->oneTimeChest = true;
  if (_allChestTypes.empty() && !_chestsRandomPlaces.empty())
    w.GetLog().Error("ChestsManager: random chest places but no chest templates");
}

// Builds a fresh list of the chests that still exist, passing over handles whose chest is gone.
// The caller can therefore destroy chests while walking it.
std::vector<ChestNew*> ChestsManager::Random() const {
  std::vector<ChestNew*> out;
  for (const auto& h : random_)
    if (auto* c = h.Get()) out.push_back(c);
  return out;
}

Vec3 ChestsManager::FindPointOnTerrain(const Vec3& position, bool* hit) {
  engine::RaycastHit found;
  // With the default settings the ray starts 0.8 above the place and reaches 10 down, so it finds
  // ground from 0.8 above to 9.2 below it.
  const bool ok = world().System<engine::Physics>().Raycast(position + _heightVec, Vec3(0, -1, 0), &found, _raycastDist,
                                                            _groundLayer, engine::QueryTriggers::Ignore);
  if (hit) *hit = ok;
  // A miss returns the world's origin, which is also a possible point; callers have to look at hit
  // to tell the two apart.
  return ok ? found.point : Vec3(0);
}

int ChestsManager::GetRandomChestPlaceNum(std::vector<int>& free) {
  if (free.empty()) return -1;
  const int k = ChestDraws::Range(world(), 0, int(free.size()));
  const int place = free[std::size_t(k)];
  // Taking the pick out keeps one place from being drawn twice: from {2, 5, 7} with k = 1 the
  // result is 5 and {2, 7} stays free.
  free.erase(free.begin() + k);
  return place;
}

// The upper bound is excluded, so the result is a valid index as long as there are templates;
// SpawnAndActivateChests checks that before it draws.
int ChestsManager::GetRandomChestNum() { return ChestDraws::Range(world(), 0, int(_allChestTypes.size())); }

ChestNew* ChestsManager::MakeAt(int place, int templ) {
  auto& w = world();
  auto* at = _chestsRandomPlaces[std::size_t(place)].Get();
  if (!at || templ < 0 || templ >= int(_allChestTypes.size())) return nullptr;
  bool ground = false;
  const Vec3 point = FindPointOnTerrain(at->transform.Position(), &ground);
  if (!ground) {
    // Not at the world's origin: a place with no ground under it has no chest.
    w.GetLog().Warning("ChestsManager: no ground under random chest place " + std::to_string(place));
    return nullptr;
  }
  // Only the heading is kept, so a chest stands upright at a tilted place. A forward that points
  // almost straight up or down leaves next to nothing after flattening (length 0.001 or less) and
  // cannot be normalized, so the identity rotation is used.
  Vec3 forward = at->transform.Forward();
  forward.y = 0;
  const engine::Quat facing =
      glm::dot(forward, forward) > 1e-6f ? engine::LookRotation(glm::normalize(forward)) : engine::Quat(1, 0, 0, 0);
  engine::GameObject* made = nullptr;
  try {
    made = w.Instantiate(_allChestTypes[std::size_t(templ)].name, point, facing);
  } catch (const engine::LoadError& e) {
    w.GetLog().Error(std::string("ChestsManager: ") + e.what());
    return nullptr;
  }
  auto* chest = made ? made->GetComponent<ChestNew>() : nullptr;
  if (!chest) {
    // An object without the component would never enter random_, and nothing here would remove it
    // when war begins.
    if (made) w.Destroy(made);
    w.GetLog().Error("ChestsManager: the chest template [" + _allChestTypes[std::size_t(templ)].name + "] has no ChestNew");
    return nullptr;
  }
  chest->randomChest = true;
  chest->placeNum = place;
  random_.emplace_back(chest);
  return chest;
}

void ChestsManager::SettleOwedLoot() {
  auto& w = world();
  // With nothing owed there is no save point and no extra save.
  if (!w.Prefs().HasKey(pending_loot::kKey)) return;
  // Every piece credited and the list cleared in one commit: a stop midway
  // must neither pay twice nor lose what it paid.
  engine::SavePoint savePoint(w.Files(), w.Prefs());
  for (const auto& e : pending_loot::Read(w))
    for (const auto& piece : e.pieces) {
      // One piece that cannot be paid costs that piece, never the start.
      try {
        ChestNew::Credit(w, piece, e.at);
      } catch (const std::exception& error) {
        w.GetLog().Error("ChestsManager: a piece owed by " + e.chest + " was not paid: " + error.what());
      }
    }
  // Also drops a damaged value, so it is reported once.
  pending_loot::Write(w, {});
  w.Prefs().Save();
}

void ChestsManager::SpawnAndActivateChests() {
  auto& w = world();
  auto& prefs = w.Prefs();
  // Loot that a closed game left inside its chests; only at the first peace
  // of this run, when no routine of this run can still be throwing.
  if (!settled_) {
    // Set before the call, so an exception out of the settling cannot lead to a second one in the
    // same run.
    settled_ = true;
    SettleOwedLoot();
  }
  auto& log = w.GetLog();
  for (std::size_t i = 0; i < permanent_.size(); ++i) {
    auto* chest = permanent_[i];
    // Numbered before the tomb check, so a hidden tomb still holds its number and the chests after
    // it keep their keys.
    chest->placeNum = int(i);
    const bool tomb = chest->gameObject().CompareTag(ChestNew::kTombTag);
    if (tomb && prefs.GetInt(kTombPurchased, 0) == 0) {
      chest->gameObject().SetActive(false);
      continue;
    }
    chest->gameObject().SetActive(true);
    // Only 1 means opened. Both the -1 of a key never written and the 0 left by the daily reset
    // give a closed chest.
    const int state = prefs.GetInt(PermanentKey(int(i)), -1);
    if (tomb) {
      log.Info("Spawn and Activate Tomb");
      log.Info("Tomb Place Num: " + std::to_string(chest->placeNum));
      log.Info("Tomb State: " + std::to_string(state));
      log.Info(state == 1 ? "Spawn Tomb Empty" : "Spawn Tomb Active");
    }
    if (chest->LootRunning()) continue;  // opened this peace and still throwing
    if (state == 1) chest->SpawnEmpty();
    else chest->SpawnActive();
  }
  for (auto* chest : oneTime_) {
    chest->gameObject().SetActive(true);
    if (chest->LootRunning()) continue;
    if (prefs.GetInt(OneTimeKey(chest->name), 0) == 1) chest->SpawnEmpty();
    else chest->SpawnActive();
  }
  if (!random_.empty()) return;  // already out this peace
  const int places = int(_chestsRandomPlaces.size());
  // The day's set was already rolled, so it is rebuilt from its keys: state 0 is a place without a
  // chest, 2 an opened chest, any other positive state a closed one.
  if (prefs.GetInt(kRandomChestsSpawned, 0) == 1) {
    for (int p = 0; p < places; ++p) {
      const int state = prefs.GetInt(RandomKey(p), 0);
      if (state <= 0) continue;
      int templ = prefs.GetInt(RarityKey(p), 0);
      // Covers a stored index that no longer fits, such as after the template list got shorter,
      // and the -1 written by the reset.
      if (templ < 0 || templ >= int(_allChestTypes.size())) templ = 0;
      if (auto* chest = MakeAt(p, templ)) {
        if (state == 2) chest->SpawnEmpty();
        else chest->SpawnActive();
      }
    }
  } else if (!_allChestTypes.empty()) {
    // Only free places with ground under them are drawn; with too few, fewer chests.
    std::vector<int> free;
    for (int p = 0; p < places; ++p) {
      bool ground = false;
      if (auto* at = _chestsRandomPlaces[std::size_t(p)].Get()) FindPointOnTerrain(at->transform.Position(), &ground);
      if (ground && prefs.GetInt(RandomKey(p), 0) == 0) free.push_back(p);
    }
    for (int n = 0; n < _dailyChestsNum; ++n) {
      const int p = GetRandomChestPlaceNum(free);
      if (p < 0) break;
      const int k = GetRandomChestNum();
      auto* chest = MakeAt(p, k);
      // The place has already left the free list and the turn is spent, so a failed chest means
      // one fewer that day. Its keys stay untouched and a restore skips the place.
      if (!chest) continue;
      prefs.SetInt(RandomKey(p), 1);
      prefs.SetInt(RarityKey(p), k);
      chest->SpawnActive();
    }
    // Set even when fewer chests than wanted came out, so a later call on the same day restores
    // this set instead of rolling more.
    prefs.SetInt(kRandomChestsSpawned, 1);
  }
  tellCount_ = true;
}

void ChestsManager::OnFrame() {
  // Told a frame after the peace began, so the count follows the day's peace line.
  if (!tellCount_) return;
  // Cleared before the lookup: without a ChestNews system the count is dropped, not retried each
  // frame.
  tellCount_ = false;
  auto* news = world().FindSystem<ChestNews>();
  if (!news) return;
  int closed = 0;
  // Each bool adds 0 or 1. The activity test leaves out a tomb that has not been purchased, which
  // is hidden but not marked empty.
  for (auto* c : permanent_) closed += c->gameObject().ActiveInHierarchy() && !c->empty;
  for (auto* c : oneTime_) closed += c->gameObject().ActiveInHierarchy() && !c->empty;
  for (auto* c : Random()) closed += !c->empty;
  news->told.Invoke(std::to_string(closed) + (closed == 1 ? " chest" : " chests") + " in town");
}

void ChestsManager::DestroyAndDeactivateChests() {
  auto& w = world();
  // What is still inside is paid before the chests go.
  for (auto* chest : permanent_) chest->FinishLoot();
  for (auto* chest : oneTime_) chest->FinishLoot();
  for (auto* chest : Random()) chest->FinishLoot();
  for (auto* chest : permanent_) chest->gameObject().SetActive(false);
  for (auto* chest : oneTime_) chest->gameObject().SetActive(false);
  for (auto* chest : Random()) w.Destroy(&chest->gameObject());
  // The spawning returns early while this list holds anything, even handles to destroyed chests,
  // so it has to be emptied for the next peace to get random chests.
  random_.clear();
  ResetSavedValuesForRandomChests();
}

// Clears the day's states only. The one-time keys are left alone, which is why a one-time chest
// stays open once it was opened.
void ChestsManager::ResetSavedValuesForRandomChests() {
  auto& prefs = world().Prefs();
  for (std::size_t i = 0; i < permanent_.size(); ++i) {
    permanent_[i]->placeNum = int(i);
    prefs.SetInt(PermanentKey(int(i)), 0);
  }
  prefs.SetInt(kRandomChestsSpawned, 0);
  for (int p = 0; p < int(_chestsRandomPlaces.size()); ++p) {
    prefs.SetInt(RandomKey(p), 0);
    prefs.SetInt(RarityKey(p), -1);
  }
}

}  // namespace economy
