#pragma once
// The collection cards: 47 picture cards in four families (8 people, 13
// hero, 13 dragon, 13 adventure). A card is won when the hero touches one
// thrown out of a chest or dropped by enemies, or buys one at the card
// stall; each is unlocked once in the preference store ("PeopleCard_" + n,
// "DragonsCard_" + n, "AdventureCard_" + n, "HeroCard_" + n, 1 = collected;
// n counts from 0 in its family). A copy of a collected card can be found
// again: touching it stores the same key, so the counts do not move.
//
// The four card rooms lay out every card of the collection on its platform
// as the hero comes in, bright when collected and dark when not; touching a
// bright one opens the card preview.

#include <functional>
#include <string>
#include <vector>

#include "battle/layers.h"
#include "core/state/game_enums.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"
#include "hero/chest_throw.h"
#include "screens/partners.h"

namespace engine {
class Preferences;
class SphereCollider;
class Text3D;
class Transform;
}  // namespace engine

namespace economy {

class ItemBuyPlace;

enum class CardsTypes : std::int32_t { PEOPLE = 0, DRAGONS = 1, ADVENTURE = 2, HEROES = 3, MILITARY_AWARDS = 4 };

/// One family of the collection: its key prefix, its size and its type term.
struct CardFamily {
  CardsTypes type;
  const char* keyPrefix;
  int count;
  const char* typeTerm;
};
/// In the rooms' order of laying out.
inline constexpr CardFamily kCardFamilies[] = {{CardsTypes::PEOPLE, "PeopleCard_", 8, "People Card"},
                                               {CardsTypes::DRAGONS, "DragonsCard_", 13, "Dragon Card"},
                                               {CardsTypes::ADVENTURE, "AdventureCard_", 13, "Adventure Card"},
                                               {CardsTypes::HEROES, "HeroCard_", 13, "Hero Card"}};
/// The family of a type; null for the military awards (no key, never laid out).
const CardFamily* FamilyOf(CardsTypes type);
/// The unlock key of card n of the family; "" for the military awards.
std::string CardKey(CardsTypes type, int n);
/// The key exists and is 1.
bool CardCollected(const engine::Preferences& prefs, CardsTypes type, int n);

class CollectionCard final : public engine::Component, public screens::IHudCard {
 public:
  enum class ActiveState { ACTIVE_COLLECTABLE = 0, PASSIVE_COLLECTED = 1 };
  enum class CollectingState { IDLE = 0, COLLECTING = 1 };

  // --- Set on the template ---
  CardsTypes _cardType = CardsTypes::PEOPLE;
  int _serialNumber = 0;
  float _rotateSpeedMin = 30, _rotateSpeedMax = 60, _rotateSpeedPassive = 20;  ///< Degrees a second.
  std::string _lockedCardMat = "CardLocked";  ///< A card not collected yet, in the rooms.
  std::string _cardName, _cardDescription;     ///< Localisation terms.
  int _priceValue = 0;
  core::CurrencyTypes _currencyType = core::CurrencyTypes::BEANS;
  std::string _cardSprite;
  float _spawnChestHeightSpeed = 6, _spawnChestMoveSpeed = 3, _moveSpeedRange = 1;
  float _heightKoef = 1.15f;
  float _beanHeight = 0.4f;  ///< The flight out of a chest ends this high above the ground.
  engine::LayerMask _ground = engine::LayerBit(battle::kGroundLayer);
  float _triggerRadiusActive = 0.25f, _triggerRadiusPassive = 0.45f;

  static void Fields(engine::FieldList<CollectionCard>& f);

  void OnCreated() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(engine::Collider& other) override;

  /// Lying in the town to be taken (the state a card is made in).
  void SetCollectableState();
  /// On its room platform: bright and touchable for the preview when unlocked, dark otherwise.
  void SetPassiveState(bool unlocked);
  /// On sale at a stall's item place, product `shopPlace`, bought at `place`.
  void SetSellState(ItemBuyPlace& place, int shopPlace);
  void UnlockCard();
  void SetMaterial(const std::string& material);
  /// Thrown out of a chest: it cannot be taken in flight and lands collectable.
  void SpawnFromChest(const engine::Transform& spawnPoint);

  /// The HUD's buy command at the card stall: paid in beans or gems (any
  /// other currency cannot be bought); false and nothing changed when the
  /// purse cannot pay.
  bool BuyThisCard() override;
  screens::CardPreviewValues PreviewValues() const override;

  std::string GetCardName() const;
  std::string GetCardDescription() const;
  /// "Hero Card 3" (translated family + serial + 1); "" for a military award.
  std::string GetTypeText() const;
  const std::string& GetCurrentCardSprite() const { return _cardSprite; }

  ActiveState State() const { return _activeState; }
  bool Unlocked() const { return _unlocked; }
  bool OnSale() const { return _isOnSale; }
  bool InFlight() const { return _spawningFromChest; }
  int ShopPlace() const { return _shopPlace; }

  /// How it is won, for castle's line ("chest", "stall", "developer"); a
  /// card made without one was dropped by enemies.
  std::string wonBy = "enemies";
  /// Called once when the hero takes it (a chest's card is owed until then).
  std::function<void()> whenTaken;

 private:
  void Collect();
  void SetTrigger(float radius);

  ActiveState _activeState = ActiveState::ACTIVE_COLLECTABLE;
  CollectingState _currentCollectingState = CollectingState::IDLE;
  bool _unlocked = false, _isCollected = false, _isOnSale = false, _spawningFromChest = false;
  int _shopPlace = -1;
  engine::Handle<ItemBuyPlace> _itemBuyPlace;
  hero::ChestThrow throw_;
};

/// The collection: the unlock keys, the counts and the four card rooms.
class CardsManager final : public engine::Component {
 public:
  // --- Set in the scene ---
  std::vector<engine::TemplateRef> _militaryAwards, _cardsPeople, _cardsDragons, _cardsAdventure, _cardsHeroes;
  std::vector<engine::Handle<engine::GameObject>> _militaryAwardsPlatforms, _cardPlatformsPeople,
      _cardPlatformsDragons, _cardPlatformsAdventure, _cardPlatformsHeroes;
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  /// The rooms' counters: people, heroes, dragons, adventure.
  std::vector<engine::Handle<engine::Text3D>> _numbersInCardsRooms;
  float _raycarsDist = 10;
  engine::Vec3 _heightVec{0, 1, 0};
  engine::Vec3 _heightCorrectionVec{0, -0.08f, 0};
  int _allCardsNumber = 47;

  static void Fields(engine::FieldList<CardsManager>& f);
  static CardsManager* Find(engine::World& world);

  void OnCreated() override;

  /// Lays out the four rooms: every card on its platform, bright when collected.
  void SpawnCards();
  /// Takes the laid-out cards away.
  void RemoveCardsInCollection();
  /// Stores card num of the family as collected (a military award stores nothing), then recounts.
  void UnlockCardInCollection(CardsTypes type, int num);
  void CountCollectedCards();
  /// "12/47".
  std::string GetCollectedCardsProgress() const;
  void LockAllCards() {}

  int Unlocked(CardsTypes type) const;
  int AllUnlocked() const { return _allUnlockedCards; }
  /// The laid-out cards of a family.
  std::vector<CollectionCard*> LaidOut(CardsTypes type) const;
  bool RoomsLaidOut() const { return laidOut_; }
  const std::vector<engine::TemplateRef>& Templates(CardsTypes type) const;

 private:
  const std::vector<engine::Handle<engine::GameObject>>& Platforms(CardsTypes type) const;
  std::vector<engine::Handle<CollectionCard>>& Laid(CardsTypes type);
  engine::Vec3 GroundUnder(const engine::GameObject& platform) const;

  std::vector<engine::Handle<CollectionCard>> _peopleCardsInCollection, _dragonsCardsInCollection,
      _adventureCardsInCollection, _buyCardsInCollection, _militaryAwardsInCollection;
  int _unlockedCardsPeopleNum = 0, _unlockedCardsHeroesNum = 0, _unlockedCardsDragonsNum = 0,
      _unlockedCardsAdventureNum = 0, _allUnlockedCards = 0;
  bool laidOut_ = false;
};

/// The card rooms' doorway: the rooms are laid out as the hero comes in and
/// taken away as he leaves (its trigger spans the rooms).
class CardRoomsEntrance final : public engine::Component {
 public:
  static void Fields(engine::FieldList<CardRoomsEntrance>&) {}
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

/// The developer's aid: in developer mode (DeveloperTestingMode) the key C
/// makes hero card 2 (template 1) a few metres in front of the object that
/// carries it (the town's hero), to be taken; a player's game gives no free cards.
class CardsSpawner final : public engine::Component {
 public:
  float _offsetDist = 3;
  static void Fields(engine::FieldList<CardsSpawner>& f) { f("_offsetDist", &CardsSpawner::_offsetDist); }
  void OnFrame() override;
  /// The card made, or null when the collection has no such template.
  CollectionCard* SpawnCard();
};

}  // namespace economy
