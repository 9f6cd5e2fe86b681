#include "economy/chests/chest_new.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/partners.h"
#include "core/pickups/currency_pickup.h"
#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "core/zones/interact_tag.h"
#include "economy/all_items_needed.h"
#include "economy/beans/bean_controller.h"
#include "economy/beans/beans_spawn_point.h"
#include "economy/build_places/build_brick.h"
#include "economy/build_places/build_upgrade_system.h"
#include "economy/cards/collection_card.h"
#include "economy/pickups/pickups.h"
#include "economy/shops/market_news.h"
#include "engine/physics/collider.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/particles.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/storage.h"
#include "engine/world.h"
#include "hero/item_rules.h"
#include "hero/level_manager.h"
#include "hero/wearing_item.h"
#include "screens/game_controller.h"

namespace economy {

namespace {
/// The most pieces of one kind a chest throws (its data is refused beyond
/// it); the shipped ones throw a few.
constexpr int kMostPiecesOfAKind = 100;
}  // namespace

CASTLE_COMPONENT(ChestNew);
CASTLE_COMPONENT(PermanentChestsParent);
CASTLE_COMPONENT(OneTimeChestsParent);

using Kind = ChestPiece::Kind;
using engine::Vec3;

int ChestDraws::Range(engine::World& world, int lo, int hi) {
  auto& draws = world.System<ChestDraws>();
  return draws.scripted ? draws.scripted(lo, hi) : draws.rng.Range(lo, hi);
}

// --- The loot still owed ---

namespace pending_loot {

namespace {

/// Why the piece cannot be paid, or "" when it can.
std::string Damage(engine::World& world, const nlohmann::json& p) {
  if (!p.is_object()) return "not an object";
  const auto kind = p.find("kind");
  if (kind == p.end() || !kind->is_number_integer() || kind->get<std::int64_t>() < int(Kind::BEAN) ||
      kind->get<std::int64_t>() > int(Kind::ITEM))
    return "no known kind";
  const auto amount = p.find("amount");
  if (amount == p.end() || !amount->is_number_integer() || amount->get<std::int64_t>() <= 0 ||
      amount->get<std::int64_t>() > std::numeric_limits<int>::max())
    return "an amount that is not a positive whole number";
  if (const auto record = p.find("record"); record != p.end() && !record->is_boolean()) return "a record flag that is no flag";
  if (Kind(kind->get<int>()) == Kind::BEAN) return {};
  const auto templ = p.find("template");
  if (templ == p.end() || !templ->is_string() || templ->get<std::string>().empty()) return "no template";
  // Only what a chest can throw: a pickup or card (its loot amount), or a wearable item.
  const std::string name = templ->get<std::string>();
  const bool item = Kind(kind->get<int>()) == Kind::ITEM;
  const bool brick = Kind(kind->get<int>()) == Kind::BRICK;
  const bool card = Kind(kind->get<int>()) == Kind::CARD;
  try {
    engine::SceneBuilder builder(world);  // built unborn and discarded: no hook runs
    const engine::GameObject* made = builder.BuildTemplate(name);
    const bool pickup = made->GetComponent<core::CurrencyPickup>() != nullptr;
    const bool fits = item    ? made->GetComponent<hero::WearingItem>() != nullptr
                      : brick ? made->GetComponent<BuildBrick>() != nullptr
                      : card  ? made->GetComponent<CollectionCard>() != nullptr || pickup
                              : pickup;
    if (!fits)
      return "the template [" + name + "], which is no " + (item ? "item" : brick ? "brick" : card ? "card" : "pickup");
  } catch (const std::exception&) {
    return "the unknown template [" + name + "]";
  }
  return {};
}

bool ReadPoint(const nlohmann::json& at, Vec3& out) {
  if (!at.is_array() || at.size() != 3) return false;
  for (int i = 0; i < 3; ++i)
    if (!at[i].is_number() || !(std::abs(at[i].get<double>()) <= engine::kMaxCoordinate)) return false;
  out = Vec3(at[0].get<float>(), at[1].get<float>(), at[2].get<float>());
  return true;
}

}  // namespace

// Kept as JSON text: [{"chest", "at": [x, y, z], "pieces": [{"kind", "amount", "record", "template"}]}].
// Every piece is checked before anything is paid: a damaged one is dropped,
// and the value's damage is told in one line.
std::vector<Entry> Read(engine::World& world) {
  std::vector<Entry> out;
  const std::string text = world.Prefs().GetString(kKey);
  if (text.empty()) return out;
  const auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_array()) {
    world.GetLog().Error(std::string("Chests: the loot still owed (") + kKey + ") is unreadable and is dropped");
    return out;
  }
  int dropped = 0;
  std::string first;
  const auto drop = [&](const std::string& where, const std::string& why) {
    if (dropped++ == 0) first = where + ": " + why;
  };
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const auto& j = doc[i];
    const std::string where = "entry " + std::to_string(i + 1);
    Entry e;
    const auto chest = j.is_object() ? j.find("chest") : j.end();
    const auto pieces = j.is_object() ? j.find("pieces") : j.end();
    if (!j.is_object() || chest == j.end() || !chest->is_string() || chest->get<std::string>().empty() ||
        pieces == j.end() || !pieces->is_array()) {
      drop(where, "no chest or no pieces");
      continue;
    }
    e.chest = chest->get<std::string>();
    if (const auto at = j.find("at"); at == j.end() || !ReadPoint(*at, e.at)) {
      drop(where, "no place");
      continue;
    }
    for (std::size_t k = 0; k < pieces->size(); ++k) {
      const auto& p = (*pieces)[k];
      if (const auto why = Damage(world, p); !why.empty()) {
        drop(where + " (" + e.chest + "), piece " + std::to_string(k + 1), why);
        continue;
      }
      const auto templ = p.find("template");
      e.pieces.push_back({Kind(p["kind"].get<int>()), p["amount"].get<int>(),
                          templ != p.end() && templ->is_string() ? templ->get<std::string>() : std::string(),
                          p.value("record", false)});
    }
    if (!e.pieces.empty()) out.push_back(std::move(e));
  }
  if (dropped > 0)
    world.GetLog().Error(std::string("Chests: ") + std::to_string(dropped) + " damaged part" + (dropped == 1 ? "" : "s") +
                         " of the loot still owed (" + kKey + ") dropped; the first, " + first);
  return out;
}

void Write(engine::World& world, const std::vector<Entry>& entries) {
  auto doc = nlohmann::json::array();
  for (const auto& e : entries) {
    if (e.pieces.empty()) continue;
    auto pieces = nlohmann::json::array();
    for (const auto& p : e.pieces)
      pieces.push_back({{"kind", int(p.kind)}, {"amount", p.amount}, {"record", p.record}, {"template", p.templ}});
    doc.push_back({{"chest", e.chest}, {"at", {e.at.x, e.at.y, e.at.z}}, {"pieces", std::move(pieces)}});
  }
  auto& prefs = world.Prefs();
  if (doc.empty()) prefs.DeleteKey(kKey);
  else prefs.SetString(kKey, doc.dump());
}

void Put(engine::World& world, const Entry& entry) {
  auto all = Read(world);
  std::erase_if(all, [&](const Entry& e) { return e.chest == entry.chest; });
  if (!entry.pieces.empty()) all.push_back(entry);
  Write(world, all);
}

void Add(engine::World& world, const Entry& entry) {
  auto all = Read(world);
  const auto it = std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.chest == entry.chest; });
  if (it == all.end()) all.push_back(entry);
  else {
    it->at = entry.at;
    it->pieces.insert(it->pieces.end(), entry.pieces.begin(), entry.pieces.end());
  }
  Write(world, all);
}

void StrikeOff(engine::World& world, const std::string& chest, const std::vector<ChestPiece>& pieces) {
  if (pieces.empty() || !world.Prefs().HasKey(kKey)) return;
  auto all = Read(world);
  const auto it = std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.chest == chest; });
  if (it == all.end()) return;
  auto& owed = it->pieces;
  for (const auto& piece : pieces) {
    if (const auto p = std::find(owed.begin(), owed.end(), piece); p != owed.end()) {
      owed.erase(p);
      continue;
    }
    // Beans are all alike and leave one by one: a handful owed is struck off
    // bean by bean, never below none.
    if (piece.kind != Kind::BEAN) continue;
    int left = piece.amount;
    for (auto p = owed.begin(); p != owed.end() && left > 0;) {
      if (p->kind != Kind::BEAN) {
        ++p;
        continue;
      }
      const int off = std::min(left, p->amount);
      left -= off;
      p->amount -= off;
      p = p->amount == 0 ? owed.erase(p) : p + 1;
    }
  }
  Write(world, all);
}

}  // namespace pending_loot

// --- The chest ---

void ChestNew::Fields(engine::FieldList<ChestNew>& f) {
  using C = ChestNew;
  f("_rarity", &C::_rarity)("_custom", &C::_custom)("_beansChance", &C::_beansChance)("_goldChance", &C::_goldChance)(
      "_gemsChance", &C::_gemsChance)("_cardChance", &C::_cardChance)("_itemChance", &C::_itemChance)(
      "_miracleStoneChance", &C::_miracleStoneChance)("_buildBrickChance", &C::_buildBrickChance)(
      "_beansNum", &C::_beansNum, 0, kMostPiecesOfAKind)("_goldNum", &C::_goldNum)("_gemsNum", &C::_gemsNum)(
      "_miracleStonesNum", &C::_miracleStonesNum, 0, kMostPiecesOfAKind)(
      "_buildBricksNum", &C::_buildBricksNum, 0, kMostPiecesOfAKind)("_card", &C::_card)(
      "_item", &C::_item)("_nextArmour", &C::_nextArmour)("_nextHelmet", &C::_nextHelmet)(
      "_nextWeapon", &C::_nextWeapon)("_buildBrickNumMin", &C::_buildBrickNumMin, 0, kMostPiecesOfAKind)(
      "_buildBrickNumMax", &C::_buildBrickNumMax, 0, kMostPiecesOfAKind + 1)("_spawnParticle", &C::_spawnParticle)("_animator", &C::_animator)(
      "_pauseBetweenItemsSpawn", &C::_pauseBetweenItemsSpawn)("randomChest", &C::randomChest)(
      "oneTimeChest", &C::oneTimeChest)("name", &C::name)("placeNum", &C::placeNum)("empty", &C::empty)(
      "_beansMin", &C::_beansMin, 0, kMostPiecesOfAKind)("_beansMax", &C::_beansMax, 0, kMostPiecesOfAKind + 1)("_goldMin", &C::_goldMin)("_goldMax", &C::_goldMax)(
      "_gemsMin", &C::_gemsMin)("_gemsMax", &C::_gemsMax)("_gemsChanceOf2", &C::_gemsChanceOf2)(
      "_armorChance", &C::_armorChance)("_helmetChance", &C::_helmetChance)("_weaponChance", &C::_weaponChance)(
      "_higherItemChance", &C::_higherItemChance)("XPforOpen", &C::XPforOpen)(
      "_spawnedItemsDestroyTime", &C::_spawnedItemsDestroyTime);
}

void ChestNew::OnCreated() { SetLootChances(); }

void ChestNew::SetLootChances() {
  auto& w = world();
  if (!_custom && _rarity == Rarity::COMMON) {
    _beansChance = 100;
    _goldChance = 15;
    _gemsChance = 2;
    _cardChance = 3;
    _itemChance = 5;
    _miracleStoneChance = 10;
    _buildBrickChance = 0;
    _beansNum = ChestDraws::Range(w, _beansMin, _beansMax);
    _goldNum = ChestDraws::Range(w, _goldMin, _goldMax);
    _miracleStonesNum = 1;
    _buildBricksNum = ChestDraws::Range(w, _buildBrickNumMin, _buildBrickNumMax);
    _gemsNum = ChestDraws::Range(w, 0, 100) < _gemsChanceOf2 ? 2 : 1;
  } else if (_custom && _buildBrickChance >= 1 && _buildBricksNum <= 0) {
    _buildBricksNum = ChestDraws::Range(w, 1, 6);
  }
  // The data's counts are bounded at load; a count set in code past them
  // would keep the chest throwing for hours.
  const auto bound = [&](const char* field, int& count) {
    if (count <= kMostPiecesOfAKind) return;
    w.GetLog().Error("ChestNew " + gameObject().Name() + ": " + field + " " + std::to_string(count) + " is more than " +
                     std::to_string(kMostPiecesOfAKind) + " pieces; " + std::to_string(kMostPiecesOfAKind) + " are thrown");
    count = kMostPiecesOfAKind;
  };
  bound("_beansNum", _beansNum);
  bound("_miracleStonesNum", _miracleStonesNum);
  bound("_buildBricksNum", _buildBricksNum);
}

std::string ChestNew::SaveName() const {
  if (randomChest) return "StateOfRandomChest" + std::to_string(placeNum);
  if (oneTimeChest) return "StateOfOneTimeChest" + name;
  return "StateOfPermanentChest" + std::to_string(placeNum);
}

const char* ChestNew::RarityName() const {
  static const char* names[] = {"common", "rare", "epic", "legendary", "mystic"};
  const int r = int(_rarity);
  return r >= 0 && r < 5 ? names[r] : "common";
}

std::vector<ChestPiece> ChestNew::RollLoot() {
  auto& w = world();
  auto* registry = w.FindObjectOfType<AllItemsNeeded>();
  // The registry's picks for this chest come from the chests' stream too
  // (unscripted: a test scripts the rolls alone).
  std::optional<AllItemsNeeded::Lend> lend;
  if (registry) lend.emplace(*registry, [&w](int lo, int hi) { return w.System<ChestDraws>().rng.Range(lo, hi); });
  const auto pays = [&](int chance) { return ChestDraws::Range(w, 0, 100) < chance; };
  const auto pick = [&](std::string (AllItemsNeeded::*get)()) { return registry ? (registry->*get)() : std::string(); };
  std::vector<ChestPiece> loot;
  // Every group is rolled, paying or not, so one group's chance never shifts the next one's roll.
  if (pays(_beansChance))
    for (int i = 0; i < _beansNum; ++i) loot.push_back({Kind::BEAN, 1, {}, false});
  if (pays(_goldChance))
    if (auto t = pick(&AllItemsNeeded::GetBigCoin); !t.empty()) loot.push_back({Kind::COINS, _goldNum, t, false});
  if (pays(_gemsChance))
    if (auto t = pick(&AllItemsNeeded::GetGem); !t.empty()) loot.push_back({Kind::GEMS, _gemsNum, t, false});
  if (pays(_miracleStoneChance))
    for (int i = 0; i < _miracleStonesNum; ++i)
      if (auto t = pick(&AllItemsNeeded::GetMiracleStone); !t.empty()) loot.push_back({Kind::MIRACLE_STONE, 1, t, false});
  // Bricks go to the statue builder; a town without one has nobody to give them to.
  if (pays(_buildBrickChance) && w.FindObjectOfType<core::IBuildUpgradeSystem>())
    for (int i = 0; i < _buildBricksNum; ++i)
      if (auto t = pick(&AllItemsNeeded::GetBuildingBrick); !t.empty()) loot.push_back({Kind::BRICK, 1, t, false});
  if (pays(_cardChance)) {
    const std::string t = _custom ? _card.name : pick(&AllItemsNeeded::GetRandomCard);
    if (!t.empty()) loot.push_back({Kind::CARD, 1, t, false});
  }
  if (pays(_itemChance)) {
    std::string t;
    bool record = false;
    const auto best = [&](hero::ItemTypes type) { return w.Prefs().GetInt(hero::HighestNumberKey(type), 1); };
    if (!_custom) {
      const bool higher = ChestDraws::Range(w, 0, 100) < _higherItemChance;
      const int roll = ChestDraws::Range(w, 0, 100);
      const auto type = roll < _armorChance                   ? hero::ItemTypes::ARMOR
                        : roll < _armorChance + _helmetChance ? hero::ItemTypes::HELMET
                                                              : hero::ItemTypes::WEAPON;
      if (registry) t = registry->GetItemLoot(int(type), best(type), higher);
      record = true;
    } else if (_nextArmour || _nextHelmet || _nextWeapon) {
      const auto type = _nextArmour ? hero::ItemTypes::ARMOR : _nextHelmet ? hero::ItemTypes::HELMET : hero::ItemTypes::WEAPON;
      if (registry) t = registry->GetItemLoot(int(type), best(type), true);
      record = true;
    } else {
      t = _item.name;
    }
    if (!t.empty()) loot.push_back({Kind::ITEM, 1, t, record});
  }
  return loot;
}

void ChestNew::OnTriggerEnter(engine::Collider& other) {
  if (empty || !other.CompareTag(core::kInteractLayerTag)) return;
  auto& w = world();
  // The level manager is the world's experience receiver; a hero without one still levels through his own.
  core::IExperienceReceiver* levels = w.Instance<core::IExperienceReceiver>();
  if (!levels) levels = other.gameObject().GetComponentInParent<hero::LevelManager>();
  // The experience and the open chest with its owed loot reach the disk together.
  engine::SavePoint savePoint(w.Files(), w.Prefs());
  if (levels) levels->AddXP(XPforOpen);
  OpenChest();
}

void ChestNew::Trigger(const char* trigger) {
  auto* animator = _animator.Get();
  if (!animator) animator = gameObject().GetComponentInChildren<engine::Animator>(true);
  if (animator) animator->SetTrigger(trigger);
}

void ChestNew::OpenChest() {
  auto& w = world();
  if (!left_.empty()) return;  // still throwing the last opening's loot
  if (auto* sound = core::AudioManager::I(w)) {
    sound->Interact1();
    sound->OpenChest();
  }
  Trigger(kOpenTrigger);
  empty = true;
  loot_ = RollLoot();
  left_ = loot_;
  // The open state and the loot it owes are written together: a game closed
  // now finds both, and the manager pays the loot at the next start.
  w.Prefs().SetInt(SaveName(), randomChest ? 2 : 1);
  // Added to what its last opening's pickups may still owe.
  pending_loot::Add(w, {SaveName(), transform().Position(), left_});
  routine_ = StartRoutine(LootRoutine(), "LootRoutine");
}

engine::Transform& ChestNew::SpawnPoint() const {
  if (auto* p = _spawnParticle.Get()) return p->transform();
  return transform();
}

namespace {

/// The shower's one commit, held across its waits. The routine's frame may
/// end in a destructor (the chest stopped or gone), where no error may leave.
class Shower {
 public:
  explicit Shower(engine::World& w) : world_(w) { point_.emplace(w.Files(), w.Prefs()); }
  ~Shower() {
    try {
      point_.reset();
    } catch (const std::exception& e) {
      world_.GetLog().Error(std::string("ChestNew: the loot thrown was not saved: ") + e.what());
    }
  }
  Shower(const Shower&) = delete;
  Shower& operator=(const Shower&) = delete;

 private:
  engine::World& world_;
  std::optional<engine::SavePoint> point_;
};

}  // namespace

engine::Routine ChestNew::LootRoutine() {
  co_await engine::Wait(kFirstPieceDelay);
  // Every bean credited and struck off the owed list reaches the disk in one
  // commit when the shower ends (or is cut short): a stop before it finds
  // the whole loot still owed, never a piece paid and owed.
  const Shower shower(world());
  while (!left_.empty()) {
    const ChestPiece piece = left_.front();
    left_.erase(left_.begin());
    if (!Throw(piece)) pending_loot::StrikeOff(world(), SaveName(), {piece});
    if (auto* p = _spawnParticle.Get()) {
      p->Clear();
      p->Play();
    }
    if (left_.empty()) break;
    co_await engine::Wait(_pauseBetweenItemsSpawn);
  }
  Tell();
}

namespace {

engine::GameObject* Make(engine::World& w, const std::string& templ, const Vec3& at) {
  try {
    return w.Instantiate(templ, at);
  } catch (const engine::LoadError& e) {
    w.GetLog().Error(std::string("ChestNew: ") + e.what());
    return nullptr;
  }
}

}  // namespace

bool ChestNew::Throw(const ChestPiece& piece) {
  auto& w = world();
  auto* sound = core::AudioManager::I(w);
  auto& from = SpawnPoint();
  switch (piece.kind) {
    case Kind::BEAN: {
      // The bean pops out as a row's would look; a town without rows credits it.
      // Each bean thrown stays owed until the hero takes it, as a coin pile does.
      auto* row = w.FindObjectOfType<BeansSpawnPoint>();
      const ChestPiece one{Kind::BEAN, 1, {}, false};
      int credited = 0;
      for (int i = 0; i < piece.amount; ++i) {
        auto* bean = row ? row->MakeBean(from.Position()) : nullptr;
        if (!bean) {
          if (sound) sound->BeanCollectd();
          core::PlayerStateController::I(w).AddBeans(1, true);
          ++credited;
          continue;
        }
        bean->SpawnFromChest(from);
        bean->whenSettled = [&w, chest = SaveName(), one](bool) { pending_loot::StrikeOff(w, chest, {one}); };
      }
      if (credited > 0) pending_loot::StrikeOff(w, SaveName(), {{Kind::BEAN, credited, {}, false}});
      return true;
    }
    case Kind::COINS:
    case Kind::GEMS:
    case Kind::MIRACLE_STONE: {
      if (sound) {
        if (piece.kind == Kind::COINS) sound->CoinCollectd();
        else if (piece.kind == Kind::GEMS) sound->GemCollected();
        else sound->MiracleStoneCollected();
      }
      const Vec3 at = piece.kind == Kind::MIRACLE_STONE ? from.Position() : transform().Position();
      auto* made = Make(w, piece.templ, at);
      auto* pickup = made ? made->GetComponent<FlyingPickup>() : nullptr;
      if (!pickup) {
        if (made) w.Destroy(made);
        Credit(w, piece, at);  // not thrown, so credited
        return false;
      }
      pickup->SetQuantity(piece.amount, true);
      pickup->SpawnFromChest(from);
      // Owed until taken: a stop while it flies or lies there leaves it to the next start.
      pickup->whenSettled = [&w, chest = SaveName(), piece](bool) { pending_loot::StrikeOff(w, chest, {piece}); };
      return true;
    }
    case Kind::BRICK: {
      if (sound) sound->BuildBrickCollected();
      auto* made = Make(w, piece.templ, from.Position());
      auto* brick = made ? made->GetComponent<BuildBrick>() : nullptr;
      if (!brick) {
        if (made) w.Destroy(made);
        return false;
      }
      if (auto* statue = w.FindObjectOfType<BuildUpgradeSystem>()) brick->Init(*statue);
      brick->SetQuantity(1, false);
      brick->SpawnFromChest(from);
      // Owed until it reaches the statue, as a coin pile is until taken.
      brick->whenSettled = [&w, chest = SaveName(), piece](bool) { pending_loot::StrikeOff(w, chest, {piece}); };
      return true;
    }
    case Kind::CARD: {
      if (sound) sound->CardCollected();
      auto* made = Make(w, piece.templ, from.Position());
      auto* card = made ? made->GetComponent<CollectionCard>() : nullptr;
      if (!card) return false;  // not a collection card: it lies there, owed to nobody
      card->wonBy = "chest";
      card->SpawnFromChest(from);
      // Owed until the hero takes it, as a coin pile is.
      card->whenTaken = [&w, chest = SaveName(), piece] { pending_loot::StrikeOff(w, chest, {piece}); };
      return true;
    }
    case Kind::ITEM: {
      if (sound) sound->ItemLooted();
      auto* made = Make(w, piece.templ, from.Position());
      if (auto* item = made ? made->GetComponent<hero::WearingItem>() : nullptr) {
        item->SpawnFromChest(from);
        if (piece.record) item->SaveHighestValueFound();
      }
      return false;
    }
  }
  return false;
}

void ChestNew::Credit(engine::World& w, const ChestPiece& piece, const Vec3& at) {
  auto& state = core::PlayerStateController::I(w);
  switch (piece.kind) {
    case Kind::BEAN: state.AddBeans(piece.amount, true); return;
    case Kind::COINS: state.AddCoins(piece.amount, true); return;
    case Kind::GEMS: state.AddGems(piece.amount, true); return;
    case Kind::MIRACLE_STONE: state.AddMiracleStones(piece.amount, true); return;
    case Kind::BRICK:
      // Counted at the statue at once; a town without one gets the brick to take.
      for (int i = 0; i < piece.amount; ++i) {
        auto* made = Make(w, piece.templ, at);
        auto* brick = made ? made->GetComponent<BuildBrick>() : nullptr;
        auto* statue = w.FindObjectOfType<BuildUpgradeSystem>();
        if (brick && statue) brick->CountAt(*statue);
      }
      return;
    case Kind::CARD: {
      // Collected at once: the collection is told, as the hero's touch would.
      auto* made = Make(w, piece.templ, at);
      auto* card = made ? made->GetComponent<CollectionCard>() : nullptr;
      auto* cards = CardsManager::Find(w);
      if (!card || !cards) return;  // left lying for the hero to take
      cards->UnlockCardInCollection(card->_cardType, card->_serialNumber);
      MarketNews::Tell(w, "card collected: " + card->GetTypeText() + " (chest)");
      w.Destroy(made);
      return;
    }
    case Kind::ITEM:
      if (auto* made = Make(w, piece.templ, at))
        if (auto* item = made->GetComponent<hero::WearingItem>(); item && piece.record) item->SaveHighestValueFound();
      return;
  }
}

void ChestNew::FinishLoot() {
  if (left_.empty()) return;
  auto& w = world();
  StopRoutine(routine_);
  engine::SavePoint savePoint(w.Files(), w.Prefs());
  const auto owed = std::move(left_);
  left_.clear();
  const Vec3 at = transform().Position();
  for (const auto& piece : owed) Credit(w, piece, at);
  // Credited and struck off in one commit; pickups already out stay owed until taken.
  pending_loot::StrikeOff(w, SaveName(), owed);
  w.Prefs().Save();
  Tell();
}

void ChestNew::Tell() {
  if (auto* news = world().FindSystem<ChestNews>())
    news->told.Invoke(std::string("chest opened (") + RarityName() + "): " + Describe(loot_));
}

void ChestNew::SpawnActive() {
  empty = false;
  Trigger(kCloseTrigger);
}

void ChestNew::SpawnEmpty() {
  empty = true;
  Trigger(kOpenTrigger);
}

void ChestNew::OpenTombSound() {
  if (auto* sound = core::AudioManager::I(world())) sound->TombOpen();
}

std::string ChestNew::Describe(const std::vector<ChestPiece>& loot) {
  int beans = 0, coins = 0, gems = 0, stones = 0, bricks = 0;
  std::vector<std::string> things;
  for (const auto& p : loot) switch (p.kind) {
      case Kind::BEAN: beans += p.amount; break;
      case Kind::COINS: coins += p.amount; break;
      case Kind::GEMS: gems += p.amount; break;
      case Kind::MIRACLE_STONE: stones += p.amount; break;
      case Kind::BRICK: bricks += p.amount; break;
      case Kind::CARD: things.push_back("card " + p.templ); break;
      case Kind::ITEM: things.push_back(p.templ); break;
    }
  std::string out;
  const auto add = [&](int n, const char* one, const char* many) {
    if (n <= 0) return;
    out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + (n == 1 ? one : many);
  };
  add(beans, "bean", "beans");
  add(coins, "coin", "coins");
  add(gems, "gem", "gems");
  add(stones, "miracle stone", "miracle stones");
  add(bricks, "brick", "bricks");
  for (const auto& t : things) out += (out.empty() ? "" : ", ") + t;
  return out.empty() ? "nothing" : out;
}

}  // namespace economy
