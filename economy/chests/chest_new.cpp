#include "economy/chests/chest_new.h"

#include <nlohmann/json.hpp>

#include "core/partners.h"
#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "core/zones/interact_tag.h"
#include "economy/all_items_needed.h"
#include "economy/pickups/pickups.h"
#include "engine/physics/collider.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/particles.h"
#include "engine/routine.h"
#include "engine/storage.h"
#include "engine/world.h"
#include "hero/item_rules.h"
#include "hero/level_manager.h"
#include "hero/wearing_item.h"
#include "screens/game_controller.h"

namespace economy {

namespace {
/// The most pieces of one kind a chest throws; the shipped ones throw a few.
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

// Kept as JSON text: [{"chest", "at": [x, y, z], "pieces": [{"kind", "amount", "record", "template"}]}].
std::vector<Entry> Read(engine::World& world) {
  std::vector<Entry> out;
  const std::string text = world.Prefs().GetString(kKey);
  if (text.empty()) return out;
  const auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_array()) {
    world.GetLog().Error(std::string("Chests: the loot still owed (") + kKey + ") is unreadable and is dropped");
    return out;
  }
  for (const auto& j : doc) {
    if (!j.is_object()) continue;
    Entry e;
    e.chest = j.value("chest", std::string());
    const auto at = j.value("at", nlohmann::json::array());
    if (at.is_array() && at.size() == 3 && at[0].is_number() && at[1].is_number() && at[2].is_number())
      e.at = Vec3(at[0].get<float>(), at[1].get<float>(), at[2].get<float>());
    for (const auto& p : j.value("pieces", nlohmann::json::array())) {
      if (!p.is_object()) continue;
      const int kind = p.value("kind", -1);
      if (kind < int(Kind::BEAN) || kind > int(Kind::ITEM)) continue;
      e.pieces.push_back({Kind(kind), p.value("amount", 0), p.value("template", std::string()), p.value("record", false)});
    }
    if (!e.chest.empty() && !e.pieces.empty()) out.push_back(std::move(e));
  }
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

}  // namespace pending_loot

// --- The chest ---

void ChestNew::Fields(engine::FieldList<ChestNew>& f) {
  using C = ChestNew;
  f("_rarity", &C::_rarity)("_custom", &C::_custom)("_beansChance", &C::_beansChance)("_goldChance", &C::_goldChance)(
      "_gemsChance", &C::_gemsChance)("_cardChance", &C::_cardChance)("_itemChance", &C::_itemChance)(
      "_miracleStoneChance", &C::_miracleStoneChance)("_buildBrickChance", &C::_buildBrickChance)(
      "_beansNum", &C::_beansNum)("_goldNum", &C::_goldNum)("_gemsNum", &C::_gemsNum)(
      "_miracleStonesNum", &C::_miracleStonesNum)("_buildBricksNum", &C::_buildBricksNum)("_card", &C::_card)(
      "_item", &C::_item)("_nextArmour", &C::_nextArmour)("_nextHelmet", &C::_nextHelmet)(
      "_nextWeapon", &C::_nextWeapon)("_buildBrickNumMin", &C::_buildBrickNumMin)(
      "_buildBrickNumMax", &C::_buildBrickNumMax)("_spawnParticle", &C::_spawnParticle)("_animator", &C::_animator)(
      "_pauseBetweenItemsSpawn", &C::_pauseBetweenItemsSpawn)("randomChest", &C::randomChest)(
      "oneTimeChest", &C::oneTimeChest)("name", &C::name)("placeNum", &C::placeNum)("empty", &C::empty)(
      "_beansMin", &C::_beansMin)("_beansMax", &C::_beansMax)("_goldMin", &C::_goldMin)("_goldMax", &C::_goldMax)(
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
  // Each piece is thrown and saved on its own: a count no chest ships (a
  // damaged template) would keep the chest throwing for hours.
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
  pending_loot::Put(w, {SaveName(), transform().Position(), left_});
  routine_ = StartRoutine(LootRoutine(), "LootRoutine");
}

engine::Transform& ChestNew::SpawnPoint() const {
  if (auto* p = _spawnParticle.Get()) return p->transform();
  return transform();
}

engine::Routine ChestNew::LootRoutine() {
  co_await engine::Wait(kFirstPieceDelay);
  while (!left_.empty()) {
    {
      // A piece credited is struck off the owed list in the same commit.
      engine::SavePoint savePoint(world().Files(), world().Prefs());
      Throw(left_.front());
      StrikeOff();
    }
    if (auto* p = _spawnParticle.Get()) {
      p->Clear();
      p->Play();
    }
    if (left_.empty()) break;
    co_await engine::Wait(_pauseBetweenItemsSpawn);
  }
  Tell();
}

void ChestNew::StrikeOff() {
  left_.erase(left_.begin());
  pending_loot::Put(world(), {SaveName(), transform().Position(), left_});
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

void ChestNew::Throw(const ChestPiece& piece) {
  auto& w = world();
  auto* sound = core::AudioManager::I(w);
  auto& from = SpawnPoint();
  switch (piece.kind) {
    case Kind::BEAN:
      // Beans have no pickup of their own yet: they go straight into the bank.
      if (sound) sound->BeanCollectd();
      core::PlayerStateController::I(w).AddBeans(piece.amount, true);
      return;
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
        return;
      }
      pickup->SetQuantity(piece.amount, true);
      pickup->SpawnFromChest(from);
      return;
    }
    case Kind::BRICK:
      if (sound) sound->BuildBrickCollected();
      Make(w, piece.templ, from.Position());
      return;
    case Kind::CARD:
      if (sound) sound->CardCollected();
      Make(w, piece.templ, from.Position());
      return;
    case Kind::ITEM: {
      if (sound) sound->ItemLooted();
      auto* made = Make(w, piece.templ, from.Position());
      if (auto* item = made ? made->GetComponent<hero::WearingItem>() : nullptr) {
        item->SpawnFromChest(from);
        if (piece.record) item->SaveHighestValueFound();
      }
      return;
    }
  }
}

void ChestNew::Credit(engine::World& w, const ChestPiece& piece, const Vec3& at) {
  auto& state = core::PlayerStateController::I(w);
  switch (piece.kind) {
    case Kind::BEAN: state.AddBeans(piece.amount, true); return;
    case Kind::COINS: state.AddCoins(piece.amount, true); return;
    case Kind::GEMS: state.AddGems(piece.amount, true); return;
    case Kind::MIRACLE_STONE: state.AddMiracleStones(piece.amount, true); return;
    case Kind::BRICK:
    case Kind::CARD: Make(w, piece.templ, at); return;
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
  // Credited and struck off in one commit.
  pending_loot::Put(w, {SaveName(), at, {}});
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
