// The quests in the real town as a player's game starts it: a giver offers
// its quest on the HUD when the hero comes near, the quest window starts
// it, the target (a place or a townsperson) completes it in its cut scene,
// the giver's reward is laid out once and pays coins and experience, the
// next quest of the giver's order follows, a cancel clears the quest, and a
// restart keeps the current and the completed quests. The path guide is a
// recording stand-in here: it is told where to lead.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/config/game_data.h"
#include "core/controllers/view_controllers.h"
#include "economy/pickups/reward_views.h"
#include "engine/binding/registry.h"
#include "hero/level_manager.h"
#include "progression/quests/quest_guide.h"
#include "progression/quests/quest_journal.h"
#include "progression/quests/quest_npc.h"
#include "progression/quests/quest_place_view.h"
#include "progression/quests/quest_state_view.h"
#include "progression/quests/quest_utils.h"
#include "restartable_town.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/cut_scene_context.h"
#include "screens/windows/get_quest_window_context.h"
#include "progression/quests/path_helper_agent.h"

namespace {

using core::QuestState;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

/// The path guide's stand-in: every call, a point or none (hidden).
class RecordingGuide final : public engine::Component, public progression::IQuestGuide {
 public:
  void ShowPathTo(const engine::Vec3& destination) override { calls.push_back(destination); }
  void HidePath() override { calls.push_back(std::nullopt); }
  std::optional<engine::Vec3> Last() const { return calls.empty() ? std::nullopt : calls.back(); }
  std::vector<std::optional<engine::Vec3>> calls;
};

class QuestsTown : public testing_support::RestartableTown {
 protected:
  void SetUp() override { StartTown(); }
  void StartTown() {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The town's own guide gives way to the recording one.
    if (auto* real = world->FindObjectOfType<progression::PathHelperAgent>()) world->Destroy(&real->gameObject());
    world->Step();
    guide = world->CreateObject("Guide")->AddComponent<RecordingGuide>();
    news.clear();
    told = world->System<progression::QuestNews>().told.Subscribe([this](const std::string& l) { news.push_back(l); });
    // The townsfolk come out one by one in peace.
    for (int i = 0; i < 120 && !AllGiversOut(); ++i) world->RunSeconds(0.5);
    ASSERT_TRUE(AllGiversOut());
  }
  bool AllGiversOut() {
    for (const char* name : {"Trader", "Blacksmith", "King", "StableGirl"})
      if (!progression::QuestUtils::FindGiver(*world, name)) return false;
    return true;
  }
  progression::QuestNpc& Giver(const std::string& id) {
    auto* giver = progression::QuestUtils::FindGiver(*world, id);
    EXPECT_NE(giver, nullptr) << id;
    return *giver;
  }
  progression::QuestPlaceView& Place(const std::string& id) {
    auto* place = progression::QuestUtils::FindPlace(*world, id);
    EXPECT_NE(place, nullptr) << id;
    return *place;
  }
  std::string Marker(const std::string& giver) {
    return Giver(giver).gameObject().GetComponent<progression::QuestStateView>()->Shown();
  }
  screens::MainUIContext& Hud() { return *screens::MainUIContext::I(*world); }
  /// The HUD's get-quest button shows (its view shows it while a quest is offered).
  bool Offered() { return !Hud().QuestId.Get().empty(); }
  screens::GetQuestWindowContext& Window() {
    auto* w = dynamic_cast<screens::GetQuestWindowContext*>(
        world->System<engine::BindingRegistry>().Find(screens::GetQuestWindowContext::kClassName));
    EXPECT_NE(w, nullptr);
    return *w;
  }
  const core::CharacterQuests& QuestsOf(const std::string& giver) {
    return *progression::QuestUtils::QuestsOf(*world, giver);
  }
  const auto& Quests() { return State().State().Quests(); }
  /// The hero put at a giver's or place's feet (inside its zone), then a second played.
  void Visit(engine::Component& target) {
    Put(target.transform().Position() + engine::Vec3(0, 0, 0.5f), 1);
  }
  /// Far from every zone, on the square's open ground.
  void Away() { Put(engine::Vec3(6, 0, 38), 0.5); }
  /// The cut scene's OK pressed and its fade played out.
  void PressOk() {
    auto* scene = screens::CutSceneContext::I(*world);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->IsOkBtn.Get()) << "the target's scene waits for its OK";
    scene->OkCommand();
    world->RunSeconds(2);
  }
  /// The offer at hand taken through the HUD and the quest window.
  void Accept() {
    ASSERT_TRUE(Offered());
    Hud().OpenQuestCommand();
    world->RunSeconds(1);
    ASSERT_TRUE(Window().IsOpened.Get());
    Window().StartQuestCommand();
    world->RunSeconds(1);
  }
  int Pickups() { return Count<economy::XpRewardView>() + Count<economy::CoinRewardView>(); }

  RecordingGuide* guide = nullptr;
  std::vector<std::string> news;
  engine::Subscription told;
};

TEST_F(QuestsTown, AVisitQuestFromOfferToRewardPaysOnceAndTheNextQuestFollows) {
  const auto& trader = QuestsOf("Trader");
  ASSERT_GE(trader.Quests.size(), 2u);
  const core::QuestData first = trader.Quests[0];
  const core::QuestData second = trader.Quests[1];
  ASSERT_EQ(first.QuestType, core::QuestSubType::Visit);
  EXPECT_EQ(Marker("Trader"), "main");

  // The offer: on the HUD while the hero stands at the trader, gone when he leaves.
  Visit(Giver("Trader"));
  EXPECT_EQ(Hud().QuestId.Get(), first.Id);
  EXPECT_TRUE(Offered());
  Away();
  EXPECT_FALSE(Offered());
  Visit(Giver("Trader"));

  // The window shows the offer; start takes it up and shows the way to the well.
  Hud().OpenQuestCommand();
  world->RunSeconds(1);
  EXPECT_EQ(Window().QuestTitle.Get(), first.Title);
  EXPECT_EQ(Window().CoinAmount.Get(), first.GoldCount);
  EXPECT_EQ(Window().XpAmount.Get(), first.XpCount);
  EXPECT_FALSE(Window().IsViewMode.Get());
  Window().StartQuestCommand();
  EXPECT_FALSE(Window().IsOpened.Get()) << "closed at once";
  EXPECT_FALSE(State().HasActiveQuest()) << "the start lands when the bus delivers it";
  world->RunSeconds(1);
  EXPECT_EQ(Quests().QuestId(), first.Id);
  EXPECT_EQ(Quests().NpcId(), "Trader");
  EXPECT_EQ(Quests().QuestState(), QuestState::Active);
  EXPECT_FALSE(Offered()) << "the offer went with the start";
  EXPECT_EQ(Marker("Trader"), "active");
  const engine::Vec3 well = Place(first.PlaceId).transform().Position();
  ASSERT_TRUE(guide->Last());
  EXPECT_LT(engine::Distance(*guide->Last(), well), 0.01f);

  // The well: its cut scene marks the quest done, the guide turns back to the trader.
  Visit(Place(first.PlaceId));
  EXPECT_EQ(Quests().QuestState(), QuestState::Completed);
  EXPECT_FALSE(Hud().IsEnabled.Get()) << "the HUD is hidden in the scene";
  EXPECT_FALSE(core::InputController::Of(*world).InputEnabled());
  PressOk();
  EXPECT_TRUE(Hud().IsEnabled.Get());
  EXPECT_TRUE(core::InputController::Of(*world).InputEnabled());
  EXPECT_EQ(Marker("Trader"), "completed");
  ASSERT_TRUE(guide->Last());
  EXPECT_LT(engine::FlatDistance(*guide->Last(), Giver("Trader").transform().Position()), 1.01f);
  // A second visit of a place already done does nothing.
  Away();
  Visit(Place(first.PlaceId));
  EXPECT_FALSE(screens::CutSceneContext::I(*world)->IsOpened.Get());

  // Back at the trader: the reward button; a double tap lays one reward.
  const int coins = Coins();
  auto* level = hero::LevelManager::I(*world);
  ASSERT_NE(level, nullptr);
  const float xp = level->CurrentXP();
  Visit(Giver("Trader"));
  ASSERT_TRUE(Hud().IsGetQuestRewardBtn.Get());
  Hud().GetQuestReward();
  Hud().GetQuestReward();
  world->RunSeconds(0.1);
  Hud().GetQuestReward();
  EXPECT_FALSE(Hud().IsGetQuestRewardBtn.Get()) << "the used button goes";
  world->RunSeconds(5);
  EXPECT_EQ(Count<economy::XpRewardView>(), 1);
  EXPECT_EQ(Count<economy::CoinRewardView>(), 1);
  EXPECT_THAT(Quests().CompletedQuets(), ElementsAre(first.Id));
  EXPECT_FALSE(State().HasActiveQuest());
  // Still at the trader: his next quest is offered at once, and his marker is back.
  EXPECT_EQ(Hud().QuestId.Get(), second.Id);
  EXPECT_EQ(Marker("Trader"), "main");
  EXPECT_EQ(guide->Last(), std::nullopt) << "no quest, no way";
  EXPECT_FALSE(screens::CutSceneContext::I(*world)->IsOpened.Get()) << "the reward's scene closes by itself";

  // The hero walks into the pickups: the coins reach the bank, the experience the level.
  for (auto* xpPickup : world->FindObjectsOfType<economy::XpRewardView>()) Put(xpPickup->transform().Position(), 0.3);
  for (auto* coinPickup : world->FindObjectsOfType<economy::CoinRewardView>()) Put(coinPickup->transform().Position(), 0.3);
  world->RunSeconds(0.5);
  EXPECT_EQ(Pickups(), 0);
  EXPECT_EQ(Coins(), coins + first.GoldCount);
  EXPECT_FLOAT_EQ(level->CurrentXP(), xp + float(first.XpCount));
  EXPECT_THAT(news, ::testing::IsSupersetOf({"quest offered by Trader: " + first.Title, "quest started: " + first.Title,
                                              "quest target reached: " + first.Title,
                                              "quest handed in: " + first.Title + " (" + std::to_string(first.GoldCount) + " coins, " +
                                                  std::to_string(first.XpCount) + " experience)"}));
}

TEST_F(QuestsTown, ATalkQuestCompletesAtItsTargetAndARestartKeepsTheCurrentAndTheCompletedQuests) {
  const auto& king = QuestsOf("King");
  const core::QuestData talk = king.Quests[0];
  ASSERT_EQ(talk.QuestType, core::QuestSubType::TalkTo);
  const auto& stable = QuestsOf("StableGirl");
  ASSERT_EQ(stable.Quests.size(), 1u);
  const core::QuestData theKing = stable.Quests[0];
  ASSERT_EQ(theKing.PersonId, "King");

  // The stable girl's one quest: talk to the king, the giver of another.
  Visit(Giver("StableGirl"));
  Accept();
  EXPECT_EQ(Quests().QuestId(), theKing.Id);
  // With her quest under way the king offers nothing: entering his zone is the talk.
  Away();
  Visit(Giver("King"));
  EXPECT_FALSE(Offered());
  EXPECT_EQ(Quests().QuestState(), QuestState::Completed);
  EXPECT_EQ(Marker("King"), "");
  EXPECT_EQ(Marker("StableGirl"), "completed");
  PressOk();

  // A restart with the quest done but not handed in.
  Away();
  ASSERT_NO_FATAL_FAILURE(StartTown());
  EXPECT_EQ(Quests().QuestId(), theKing.Id);
  EXPECT_EQ(Quests().QuestState(), QuestState::Completed);
  EXPECT_EQ(Marker("StableGirl"), "completed");
  ASSERT_TRUE(guide->Last()) << "the guide leads back to her at once";
  EXPECT_LT(engine::FlatDistance(*guide->Last(), Giver("StableGirl").transform().Position()), 1.01f);
  Visit(Giver("StableGirl"));
  ASSERT_TRUE(Hud().IsGetQuestRewardBtn.Get());
  Hud().GetQuestReward();
  world->RunSeconds(5);
  EXPECT_THAT(Quests().CompletedQuets(), ElementsAre(theKing.Id));
  // All her quests done: she offers nothing and shows no marker.
  EXPECT_FALSE(Offered());
  EXPECT_EQ(Marker("StableGirl"), "");
  Away();
  Visit(Giver("StableGirl"));
  EXPECT_FALSE(Offered());

  // The completed quest survives the next restart too; the king offers his first.
  Away();
  ASSERT_NO_FATAL_FAILURE(StartTown());
  EXPECT_THAT(Quests().CompletedQuets(), ElementsAre(theKing.Id));
  EXPECT_EQ(Marker("StableGirl"), "");
  Visit(Giver("King"));
  EXPECT_EQ(Hud().QuestId.Get(), talk.Id);
}

TEST_F(QuestsTown, CancellingClearsTheQuestAndTheGuideAndTheQuestIsOfferedAgain) {
  const core::QuestData first = QuestsOf("Blacksmith").Quests[0];
  Visit(Giver("Blacksmith"));
  Accept();
  ASSERT_EQ(Quests().QuestId(), first.Id);
  ASSERT_TRUE(guide->Last());
  EXPECT_EQ(Marker("Blacksmith"), "active");
  EXPECT_EQ(Marker("Trader"), "") << "a quest under way: no other giver offers";
  Away();
  Visit(Giver("Trader"));
  EXPECT_FALSE(Offered());

  // The HUD's quests button opens the current quest; cancel drops it.
  Hud().OpenCurrentQuestCommand();
  world->RunSeconds(1);
  ASSERT_TRUE(Window().IsOpened.Get());
  EXPECT_TRUE(Window().IsViewMode.Get());
  EXPECT_EQ(Window().QuestTitle.Get(), first.Title);
  Window().CancelQuestCommand();
  world->RunSeconds(1);
  EXPECT_FALSE(State().HasActiveQuest());
  EXPECT_EQ(Quests().QuestState(), QuestState::None);
  EXPECT_THAT(Quests().CompletedQuets(), IsEmpty());
  EXPECT_EQ(guide->Last(), std::nullopt);
  EXPECT_EQ(Marker("Blacksmith"), "side");
  // Still at the trader: his offer comes back at once; the blacksmith offers the cancelled quest again.
  EXPECT_EQ(Hud().QuestId.Get(), QuestsOf("Trader").Quests[0].Id);
  Away();
  Visit(Giver("Blacksmith"));
  EXPECT_EQ(Hud().QuestId.Get(), first.Id);
  EXPECT_THAT(news, ::testing::Contains("quest cancelled: " + first.Title));

  // Without a quest the quests button shows the no-quests dialog instead of the window.
  Hud().OpenCurrentQuestCommand();
  world->RunSeconds(1);
  EXPECT_TRUE(Hud().IsNoQuestsDialog.Get());
  EXPECT_FALSE(Window().IsOpened.Get());
}

TEST_F(QuestsTown, TheGuideFollowsAWalkingTargetShowsNoWayWhileItIsHiddenAndLeadsToItAgainWhenItIsBack) {
  Visit(Giver("StableGirl"));
  Accept();
  ASSERT_EQ(Quests().QuestState(), QuestState::Active);
  Away();
  auto* king = &Giver("King");
  ASSERT_TRUE(guide->Last());
  // The king walks about his area: the guide is given his new place as he goes.
  for (int i = 0; i < 20; ++i) {
    world->RunSeconds(0.5);
    ASSERT_TRUE(guide->Last());
    EXPECT_LT(engine::Distance(*guide->Last(), king->transform().Position()),
              progression::QuestJournal::kFollowMetres + 0.5f);
  }
  // In war the townsfolk hide: no way is shown to a target that is not there.
  Mode(1);
  Mode(2);
  world->RunSeconds(3);
  ASSERT_EQ(progression::QuestUtils::FindGiver(*world, "King"), nullptr) << "hidden in war";
  EXPECT_EQ(guide->Last(), std::nullopt);
  Mode(0);
  for (int i = 0; i < 240 && !progression::QuestUtils::FindGiver(*world, "King"); ++i) world->RunSeconds(0.5);
  ASSERT_NE(progression::QuestUtils::FindGiver(*world, "King"), nullptr) << "back in peace";
  world->RunSeconds(1);
  ASSERT_TRUE(guide->Last());
  EXPECT_LT(engine::Distance(*guide->Last(), Giver("King").transform().Position()), 1.5f);
}

TEST_F(QuestsTown, TheRewardLaysTheExperienceAtTwoSecondsTheCoinsAtThreeAndHandsInAtFour) {
  const core::QuestData first = QuestsOf("Trader").Quests[0];
  ASSERT_GT(first.XpCount, 0);
  ASSERT_GT(first.GoldCount, 0);
  Visit(Giver("Trader"));
  Accept();
  Visit(Place(first.PlaceId));
  PressOk();
  Visit(Giver("Trader"));
  Hud().GetQuestReward();
  struct Step {
    double at;  ///< Seconds after the tap.
    int xp, coins;
    bool handedIn;
  };
  const Step steps[] = {{1.9, 0, 0, false}, {2.1, 1, 0, false}, {3.1, 1, 1, false}, {4.2, 1, 1, true}};
  double now = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    world->RunSeconds(step.at - now);
    now = step.at;
    EXPECT_EQ(Count<economy::XpRewardView>(), step.xp);
    EXPECT_EQ(Count<economy::CoinRewardView>(), step.coins);
    EXPECT_EQ(!State().HasActiveQuest(), step.handedIn);
  }
  // Each lies at its own spot by the trader, with the quest's amount.
  auto xp = world->FindObjectsOfType<economy::XpRewardView>();
  auto coins = world->FindObjectsOfType<economy::CoinRewardView>();
  ASSERT_EQ(xp.size(), 1u);
  ASSERT_EQ(coins.size(), 1u);
  EXPECT_EQ(xp[0]->Xp, first.XpCount);
  EXPECT_EQ(coins[0]->Coins, first.GoldCount);
  EXPECT_EQ(xp[0]->gameObject().Parent(), Giver("Trader").gameObject().FindChild("QuestRewardXp"));
  EXPECT_EQ(coins[0]->gameObject().Parent(), Giver("Trader").gameObject().FindChild("QuestRewardCoins"));
}

TEST_F(QuestsTown, TheHudsQuestsButtonShowsInPeaceAndGoesInWar) {
  EXPECT_TRUE(Hud().IsQuestsButton.Get()) << "a returning player's peace";
  Mode(1);
  EXPECT_TRUE(Hud().IsQuestsButton.Get()) << "preparation leaves it";
  Mode(2);
  EXPECT_FALSE(Hud().IsQuestsButton.Get());
  Mode(0);
  EXPECT_TRUE(Hud().IsQuestsButton.Get());
}

TEST_F(QuestsTown, TheQuestWindowRefusesAnIdNoQuestHasAndStaysClosed) {
  core::MessageBus::Of(*world).DispatchCommand(screens::OpenQuestWindowCommand("no-such-quest"));
  world->RunSeconds(1);
  EXPECT_FALSE(Window().IsOpened.Get());
  EXPECT_THAT(world->GetLog().LinesAt(engine::LogLevel::Error), ::testing::Contains(HasSubstr("no-such-quest")));
}

TEST_F(QuestsTown, ARewardWithTheTargetGoneBeforeTheTapPaysNothingAndAQuestCancelledMidRewardLaysNoMore) {
  const core::QuestData first = QuestsOf("Trader").Quests[0];
  Visit(Giver("Trader"));
  Accept();
  Visit(Place(first.PlaceId));
  PressOk();
  Visit(Giver("Trader"));
  ASSERT_TRUE(Hud().IsGetQuestRewardBtn.Get());
  Hud().GetQuestReward();
  world->RunSeconds(0.5);
  core::MessageBus::Of(*world).DispatchCommand(core::CancelCurrentQuestCommand());
  world->RunSeconds(5);
  EXPECT_EQ(Pickups(), 0) << "cancelled before the first pickup was due";
  EXPECT_THAT(Quests().CompletedQuets(), IsEmpty());
  EXPECT_THAT(world->GetLog().LinesAt(engine::LogLevel::Error), ::testing::Not(::testing::Contains(HasSubstr("Trying to complete"))));
}

}  // namespace
