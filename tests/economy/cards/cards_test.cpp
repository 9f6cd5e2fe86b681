// The collection in the default town, started as a player's game starts:
// the card rooms lay out every card, bright when collected and dark when
// not; a bright one opens its preview; a chest's card lies until the hero
// takes it, then is unlocked once and counted (a copy counts no more); a
// card still owed when the game closes is collected at the next start; the
// keys and counts survive a restart.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/saves/game_starter.h"
#include "economy/all_items_needed.h"
#include "economy/cards/collection_card.h"
#include "economy/chests/chest_new.h"
#include "economy/chests/chests_manager.h"
#include "economy/shops/market_news.h"
#include "engine/input/input.h"
#include "engine/presentation/render.h"
#include "restartable_town.h"
#include "scripted_draws.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/card_preview_ui_context.h"

namespace {

using economy::CardsManager;
using economy::CardsTypes;
using economy::CollectionCard;
using engine::Vec3;

const Vec3 kInTheRooms{0, 0, 86};
const Vec3 kOutside{6, 0, 45};

class TownCards : public testing_support::RestartableTown {
 protected:
  void StartTown(const std::function<void(engine::Preferences&)>& before = {}) {
    Start(before);
    cards = CardsManager::Find(*world);
    ASSERT_NE(cards, nullptr);
    news.clear();
    sub = world->System<economy::MarketNews>().told.Subscribe([this](const std::string& s) { news.push_back(s); });
  }
  /// The chests' next card is new (not collected yet) or a copy.
  void NextCard(bool fresh) { world->FindObjectOfType<economy::AllItemsNeeded>()->_chanceOfNewCard = fresh ? 100 : 0; }
  /// The chests' next rolls, in order.
  void Script(std::vector<int> values) {
    draws = std::make_unique<wartest::ScriptedDraws>(std::move(values));
    world->System<economy::ChestDraws>().scripted = draws->Fn();
  }
  economy::ChestNew* Chest(int i) { return world->FindObjectOfType<economy::ChestsManager>()->Permanent()[std::size_t(i)]; }
  /// The hero walks into the chest and out again; its loot is all out 4 s later.
  void OpenAndWait(economy::ChestNew* chest) {
    Put(chest->transform().Position(), 0.2);
    Put(kOutside, 4);
  }
  /// The cards lying in the town (not laid out in a room, not on sale).
  std::vector<CollectionCard*> Lying() {
    std::vector<CollectionCard*> out;
    for (auto* c : world->FindObjectsOfType<CollectionCard>())
      if (!c->Destroyed() && c->State() == CollectionCard::ActiveState::ACTIVE_COLLECTABLE && !c->OnSale())
        out.push_back(c);
    return out;
  }
  std::vector<std::string> Counters() {
    std::vector<std::string> out;
    for (auto& h : cards->_numbersInCardsRooms) out.push_back(h.Get() ? h.Get()->Text() : "?");
    return out;
  }
  screens::CardPreviewUIContext* Preview() { return screens::CardPreviewUIContext::I(*world); }

  CardsManager* cards = nullptr;
  std::unique_ptr<wartest::ScriptedDraws> draws;
  std::vector<std::string> news;
  engine::Subscription sub;
};

// Rolls of a COMMON chest paying only its beans and its card. Which card is
// the registry's pick: a new one or a copy by its chance, set here.
const std::vector<int> kBeansAndCard = {0, 99, 99, 99, 99, 0, 99};

TEST_F(TownCards, AFreshGamesRoomsShowEveryCardDarkWriteTheirKeysAndGoWhenTheHeroLeaves) {
  StartTown([](engine::Preferences& p) { p.DeleteAll(); });
  EXPECT_FALSE(cards->RoomsLaidOut());
  Put(kInTheRooms);
  ASSERT_TRUE(cards->RoomsLaidOut());
  int laid = 0;
  for (const auto& family : economy::kCardFamilies) {
    SCOPED_TRACE(family.keyPrefix);
    const auto room = cards->LaidOut(family.type);
    EXPECT_EQ(int(room.size()), family.count);
    for (auto* card : room) {
      EXPECT_FALSE(card->Unlocked());
      auto* look = card->gameObject().GetComponentInChildren<engine::Renderer>();
      ASSERT_NE(look, nullptr);
      EXPECT_EQ(look->MaterialName(), "CardLocked");
    }
    for (int k = 0; k < family.count; ++k) {
      EXPECT_TRUE(Prefs().HasKey(economy::CardKey(family.type, k)));
      EXPECT_EQ(Prefs().GetInt(economy::CardKey(family.type, k), 9), 0);
    }
    laid += int(room.size());
  }
  EXPECT_EQ(laid, 47);
  EXPECT_EQ(Counters(), (std::vector<std::string>{"0/8", "0/13", "0/13", "0/13"}));
  EXPECT_EQ(cards->GetCollectedCardsProgress(), "0/47");
  Put(kOutside);
  EXPECT_FALSE(cards->RoomsLaidOut());
  world->Step();
  for (auto* c : world->FindObjectsOfType<CollectionCard>()) EXPECT_TRUE(c->OnSale()) << "only the stall's cards remain";
}

TEST_F(TownCards, ACollectedCardLiesBrightAndOpensItsPreviewAtOnceWhileADarkOneDoesNothing) {
  StartTown([](engine::Preferences& p) { p.SetInt("DragonsCard_4", 1); });
  Put(kInTheRooms);
  const auto dragons = cards->LaidOut(CardsTypes::DRAGONS);
  ASSERT_EQ(dragons.size(), 13u);
  EXPECT_TRUE(dragons[4]->Unlocked());
  EXPECT_NE(dragons[4]->gameObject().GetComponentInChildren<engine::Renderer>()->MaterialName(), "CardLocked");
  EXPECT_EQ(Counters(), (std::vector<std::string>{"0/8", "0/13", "1/13", "0/13"}));
  auto* hud = screens::MainUIContext::I(*world);
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(Preview(), nullptr);
  // A dark card: nothing.
  Put(dragons[8]->transform().Position());
  EXPECT_FALSE(Preview()->IsEnabled.Get());
  // The bright one: its preview at once, over a hidden HUD, without the notice.
  Put(dragons[4]->transform().Position());
  EXPECT_TRUE(Preview()->IsEnabled.Get());
  EXPECT_EQ(Preview()->CardName.Get(), "Golden Dragon");
  EXPECT_EQ(Preview()->CardType.Get(), "Dragon Card 5");
  EXPECT_FALSE(Preview()->ShowsCollectedNotification());
  EXPECT_FALSE(hud->IsEnabled.Get());
  Preview()->CloseWindowCommand();
  EXPECT_FALSE(Preview()->IsEnabled.Get());
  EXPECT_TRUE(hud->IsEnabled.Get());
  EXPECT_FALSE(hud->IsSmallNotificationWithTitle.Get());
}

TEST_F(TownCards, AChestsCardLiesUntilTouchedThenIsUnlockedOnceCountedAndPreviewedAndACopyCountsNoMore) {
  StartTown();
  NextCard(true);
  Script(kBeansAndCard);
  OpenAndWait(Chest(0));
  const auto lying = Lying();
  ASSERT_EQ(lying.size(), 1u);
  CollectionCard* card = lying[0];
  EXPECT_EQ(card->_cardType, CardsTypes::PEOPLE);
  EXPECT_EQ(card->_serialNumber, 0) << "the first card of the list not collected yet";
  EXPECT_FALSE(Prefs().HasKey("PeopleCard_0")) << "not taken yet";
  bool owed = false;
  for (const auto& e : economy::pending_loot::Read(*world))
    for (const auto& p : e.pieces) owed |= p.kind == economy::ChestPiece::Kind::CARD;
  EXPECT_TRUE(owed) << "a card lying there is still owed";
  // Taken: unlocked, counted, no longer owed; the preview 0.8 s later with the notice.
  const Vec3 at = card->transform().Position();
  Put(at, 0.1);
  EXPECT_EQ(Prefs().GetInt("PeopleCard_0", 0), 1);
  EXPECT_EQ(cards->GetCollectedCardsProgress(), "1/47");
  EXPECT_EQ(cards->Unlocked(CardsTypes::PEOPLE), 1);
  EXPECT_TRUE(Lying().empty());
  for (const auto& e : economy::pending_loot::Read(*world))
    for (const auto& p : e.pieces) EXPECT_NE(p.kind, economy::ChestPiece::Kind::CARD);
  EXPECT_EQ(news, (std::vector<std::string>{"card collected: People Card 1 (chest)"}));
  Put(kOutside, 1.0);
  ASSERT_TRUE(Preview()->IsEnabled.Get());
  EXPECT_EQ(Preview()->CardName.Get(), "The Baker") << "shown from its copy: the card itself is gone";
  EXPECT_TRUE(Preview()->ShowsCollectedNotification());
  Preview()->CloseWindowCommand();
  auto* hud = screens::MainUIContext::I(*world);
  EXPECT_TRUE(hud->IsSmallNotificationWithTitle.Get());
  EXPECT_EQ(hud->SmallNotificationTitle.Get(), "1/47");
  EXPECT_EQ(hud->SmallNotificationText.Get(), "Collected to Stronghold");
  // A copy of the same card: the same key again, the count unchanged.
  NextCard(false);
  Script(kBeansAndCard);
  OpenAndWait(Chest(1));
  ASSERT_EQ(Lying().size(), 1u);
  EXPECT_EQ(Lying()[0]->_serialNumber, 0);
  EXPECT_EQ(Lying()[0]->_cardType, CardsTypes::PEOPLE);
  Put(Lying()[0]->transform().Position(), 0.1);
  EXPECT_EQ(Prefs().GetInt("PeopleCard_0", 0), 1);
  EXPECT_EQ(cards->GetCollectedCardsProgress(), "1/47");
}

TEST_F(TownCards, UnlocksAndCountsSurviveARestartAndACardStillOwedIsCollectedAtTheNextStart) {
  StartTown();
  NextCard(true);
  Script(kBeansAndCard);
  OpenAndWait(Chest(0));
  Put(Lying().at(0)->transform().Position(), 0.1);
  // The next card lies untaken when the game closes.
  Script(kBeansAndCard);
  OpenAndWait(Chest(1));
  ASSERT_EQ(Lying().size(), 1u);
  EXPECT_EQ(Lying()[0]->_serialNumber, 1);
  StartTown();
  EXPECT_EQ(Prefs().GetInt("PeopleCard_0", 0), 1);
  EXPECT_EQ(Prefs().GetInt("PeopleCard_1", 0), 1) << "owed, so collected as the game starts";
  EXPECT_EQ(cards->GetCollectedCardsProgress(), "2/47");
  // Once: a further start pays it no more, and the rooms show both bright.
  StartTown();
  EXPECT_EQ(cards->GetCollectedCardsProgress(), "2/47");
  Put(kInTheRooms);
  EXPECT_EQ(Counters(), (std::vector<std::string>{"2/8", "0/13", "0/13", "0/13"}));
  const auto people = cards->LaidOut(CardsTypes::PEOPLE);
  ASSERT_EQ(people.size(), 8u);
  EXPECT_TRUE(people[0]->Unlocked());
  EXPECT_TRUE(people[1]->Unlocked());
  EXPECT_FALSE(people[2]->Unlocked());
}

TEST_F(TownCards, TheLootPicksTheFirstNewCardOrACopyOfACollectedOneAndAnyCardWhenNoneFits) {
  StartTown();
  auto* registry = world->FindObjectOfType<economy::AllItemsNeeded>();
  ASSERT_NE(registry, nullptr);
  wartest::ScriptedDraws fixed;
  economy::AllItemsNeeded::Lend lend(*registry, fixed.Fn());
  struct Case {
    const char* name;
    std::vector<std::string> collected;  ///< Keys stored as 1 first.
    std::vector<int> draws;
    std::string card;
  };
  const std::vector<Case> cases = {
      {"new: the first of the list", {}, {0}, "CardPeople1"},
      {"new: the first not collected", {"PeopleCard_0", "PeopleCard_1"}, {69}, "CardPeople3"},
      {"copy: the only collected one, no draw", {"DragonsCard_2"}, {70}, "CardDragon3"},
      {"copy: none collected, any card", {}, {99, 5}, "CardPeople6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& f : economy::kCardFamilies)
      for (int k = 0; k < f.count; ++k) Prefs().DeleteKey(economy::CardKey(f.type, k));
    for (const auto& key : c.collected) Prefs().SetInt(key, 1);
    for (int d : c.draws) fixed.Push(d);
    EXPECT_EQ(registry->GetRandomCard(), c.card);
    EXPECT_EQ(fixed.Left(), 0u);
  }
}

TEST_F(TownCards, TheDevelopersKeyMakesAHeroCardInFrontOfTheHeroOnlyInDeveloperMode) {
  StartTown();
  auto& input = world->System<engine::Input>();
  input.TapKey("C");
  world->RunSeconds(0.2);
  EXPECT_TRUE(Lying().empty()) << "a player's game gives no free cards";
  auto* dev = core::DeveloperTestingMode::I(*world);
  ASSERT_NE(dev, nullptr);
  dev->DevTestingMode = true;
  input.TapKey("C");
  world->Step();
  const auto made = Lying();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->_cardType, CardsTypes::HEROES);
  EXPECT_EQ(made[0]->_serialNumber, 1);
  EXPECT_NEAR(engine::Distance(made[0]->transform().Position(), hero->transform().Position()), 3, 0.3);
  Put(made[0]->transform().Position(), 0.1);
  EXPECT_EQ(Prefs().GetInt("HeroCard_1", 0), 1);
  EXPECT_EQ(news, (std::vector<std::string>{"card collected: Hero Card 2 (developer)"}));
}

}  // namespace
