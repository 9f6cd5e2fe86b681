#pragma once
// A chest in the town that pays out loot when the hero walks into it:
// beans, a coin pile, gems, miracle stones, build bricks, a card and a
// wearable item, each by its own chance, thrown out one after another.
//
// The whole loot is rolled when the chest opens and written down with the
// chest's open state in one step. The pieces that go into the bank as they
// leave are struck off in one step with their credits when the shower ends;
// a coin pile, gem or stone stays owed until the hero takes it (or it
// vanishes untaken). What is still owed when the routine is cut short (war
// begins, the chest goes, the game closes) is credited rather than lost: at
// once, or by the chests' manager when the game starts again.

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/world.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/observable.h"
#include "engine/random.h"
#include "engine/reflect.h"

namespace engine {
class Animator;
class ParticleSystem;
class World;
}  // namespace engine

namespace economy {

/// The chests' random source: a stream of its own off the world's seed for
/// the chests' rolls and for the registry's picks they ask for, so that an
/// opening leaves those out of the rest of play's draws. The pieces' flight
/// and what a piece draws as it is made come from the world's stream, as
/// for any thrown or made object. A test may script the rolls (a function of
/// [lo, hi)).
class ChestDraws final : public engine::WorldSystem {
 public:
  explicit ChestDraws(engine::World& world) : rng(world.Seed() ^ 0x63686573745f7331ull) {}
  engine::Random rng;
  std::function<int(int lo, int hi)> scripted;
  static int Range(engine::World& world, int lo, int hi);
};

/// One piece of rolled loot, in the order it leaves the chest.
struct ChestPiece {
  enum class Kind { BEAN = 0, COINS = 1, GEMS = 2, MIRACLE_STONE = 3, BRICK = 4, CARD = 5, ITEM = 6 };
  Kind kind = Kind::BEAN;
  int amount = 0;
  std::string templ;    ///< The pickup, card or item template (none for beans).
  bool record = false;  ///< An item that raises the stored best number of its type.
  bool operator==(const ChestPiece&) const = default;
};

/// The loot still owed by opened chests, kept in the preferences under
/// "PendingChestLoot" so that a closed game does not lose it.
namespace pending_loot {
inline constexpr const char* kKey = "PendingChestLoot";
struct Entry {
  std::string chest;  ///< The chest's save name (its state key).
  engine::Vec3 at{0};  ///< Where a piece that has to be made lands.
  std::vector<ChestPiece> pieces;
};
std::vector<Entry> Read(engine::World& world);
void Write(engine::World& world, const std::vector<Entry>& entries);
/// Replaces (or with no pieces, removes) the chest's entry.
void Put(engine::World& world, const Entry& entry);
/// Adds the entry's pieces to what the chest already owes.
void Add(engine::World& world, const Entry& entry);
/// Strikes one equal piece off the chest's entry for each of these (equal
/// pieces are worth the same, so any of them); a piece it no longer owes is
/// passed over.
void StrikeOff(engine::World& world, const std::string& chest, const std::vector<ChestPiece>& pieces);
}  // namespace pending_loot

/// Empty markers on the parents of the permanent and the one-time chests.
class PermanentChestsParent final : public engine::Component {
 public:
  static void Fields(engine::FieldList<PermanentChestsParent>&) {}
};
class OneTimeChestsParent final : public engine::Component {
 public:
  static void Fields(engine::FieldList<OneTimeChestsParent>&) {}
};

class ChestNew final : public engine::Component {
 public:
  enum class Rarity { COMMON = 0, RARE = 1, EPIC = 2, LEGENDARY = 3, MYSTIC = 4 };

  static constexpr const char* kOpenTrigger = "OpenTrigger";
  static constexpr const char* kCloseTrigger = "CloseTrigger";
  static constexpr const char* kTombTag = "Tomb";
  /// Seconds from the opening to the first piece.
  static constexpr double kFirstPieceDelay = 1.2;

  // --- Set on the object or template ---
  Rarity _rarity = Rarity::COMMON;
  bool _custom = false;  ///< Hand-made: its own chances, card and item.
  int _beansChance = 0, _goldChance = 0, _gemsChance = 0, _cardChance = 0, _itemChance = 0,
      _miracleStoneChance = 0, _buildBrickChance = 0;  ///< Percent.
  int _beansNum = 0, _goldNum = 0, _gemsNum = 0, _miracleStonesNum = 0, _buildBricksNum = 0;
  engine::TemplateRef _card, _item;  ///< A custom chest's card and item.
  bool _nextArmour = false, _nextHelmet = false, _nextWeapon = false;
  int _buildBrickNumMin = 1, _buildBrickNumMax = 2;  ///< Maximum excluded.
  engine::Handle<engine::ParticleSystem> _spawnParticle;  ///< Where the loot leaves; the chest itself when unset.
  engine::Handle<engine::Animator> _animator;  ///< The chest's own when unset.
  float _pauseBetweenItemsSpawn = 0.3f;  ///< Seconds after each piece. [Limit: >= 0]
  bool randomChest = false, oneTimeChest = false;
  std::string name;  ///< A one-time chest's save name.
  int placeNum = 0;
  bool empty = false;
  int _beansMin = 1, _beansMax = 7;
  int _goldMin = 5, _goldMax = 25;
  int _gemsMin = 1, _gemsMax = 2;
  int _gemsChanceOf2 = 10;
  int _armorChance = 30, _helmetChance = 20, _weaponChance = 50;
  int _higherItemChance = 75;
  float XPforOpen = 30;
  float _spawnedItemsDestroyTime = 60;

  static void Fields(engine::FieldList<ChestNew>& f);

  void OnCreated() override;
  void OnTriggerEnter(engine::Collider& other) override;

  void SetLootChances();
  /// Opens it: the state is stored with the rolled loot, then the pieces fly.
  void OpenChest();
  void SpawnActive();
  void SpawnEmpty();
  void OpenTombSound();

  /// The loot this chest would give now, every group rolled.
  std::vector<ChestPiece> RollLoot();
  /// Credits at once what the running routine has not thrown yet.
  void FinishLoot();
  bool LootRunning() const { return !left_.empty(); }
  const std::vector<ChestPiece>& LootLeft() const { return left_; }
  /// The save name: its state key.
  std::string SaveName() const;
  /// What opening it paid, once its routine ended: "4 beans, 12 coins, Weapon 3".
  static std::string Describe(const std::vector<ChestPiece>& loot);
  const char* RarityName() const;

  /// A piece owed by a chest that is no longer throwing: currencies into the
  /// bank (saved at once), a card or an item made on the ground at `at`.
  static void Credit(engine::World& world, const ChestPiece& piece, const engine::Vec3& at);

 private:
  engine::Routine LootRoutine();
  /// True when a pickup now carries the piece until it is taken.
  bool Throw(const ChestPiece& piece);
  void Tell();
  engine::Transform& SpawnPoint() const;
  void Trigger(const char* name);

  std::vector<ChestPiece> loot_, left_;
  engine::RoutineHandle routine_;
};

/// What castle tells of the chests: "chest opened (common): 4 beans, 12
/// coins, Weapon3" when a chest's loot is all out (or credited when cut
/// short), and "3 chests in town" when a peace has put them out.
class ChestNews final : public engine::WorldSystem {
 public:
  explicit ChestNews(engine::World&) {}
  engine::Event<const std::string&> told;
};

}  // namespace economy
