// The older quest prototype where a scene carries it (tests/assets'
// OlderQuests: an elder with two delivery quests, the giver's and the
// player's panels, a fade, the path guide): its buttons called by name as
// the scene's buttons call them, the quest from the elder's panel to the
// rewards laid at his feet and the next quest on his panel.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/canvas.h"
#include "engine/presentation/methods.h"
#include "engine/presentation/render.h"
#include "engine/world.h"
#include "progression/quests/older_quest.h"
#include "progression/quests/path_helper_agent.h"
#include "temp_dir.h"

namespace {

using engine::Vec3;
using namespace progression::older;

// Plays the quest scene from outside: a test presses buttons, raises events or moves the player,
// lets game time run, then reads panels, texts, cameras and laid objects. The world is loaded anew
// for every test, and the component pointers found in SetUp belong to it. An accepted quest
// reaches the player's display first; the test itself hands it on to the player's data, and with
// that the guide starts. Fades and rewards run on game time, so the order and length of the
// RunSeconds calls are part of what is checked.
class OlderQuests : public ::testing::Test {
 protected:
  void SetUp() override {
    world.LoadScene("OlderQuests");
    world.Step();
    giver = world.FindObjectOfType<QuestGiver>();
    screen = world.FindObjectOfType<QuestGiverScreen>();
    display = world.FindObjectOfType<PlayerQuestDisplay>();
    data = world.FindObjectOfType<PlayerQuestData>();
    guide = world.FindObjectOfType<progression::PathHelperAgent>();
    // A fatal failure in SetUp keeps the test body from running, so the tests use these five
    // pointers without null checks.
    ASSERT_TRUE(giver && screen && display && data && guide);
  }
  // Takes the first object whose full path matches. A miss is recorded as a failure but does not
  // end the test, and the null goes back to the caller; Shown, Text and CameraOn turn it into
  // false or "?".
  engine::GameObject* At(const std::string& path) {
    for (engine::GameObject* o : world.Objects())
      if (o->Path() == path) return o;
    ADD_FAILURE() << "no " << path;
    return nullptr;
  }
  // A mistyped path cannot pass as hidden: the result is false, but At has already failed the
  // test.
  bool Shown(const std::string& path) { return At(path) && At(path)->ActiveSelf(); }
  // The "?" keeps a missing text component apart from a text that is empty.
  std::string Text(const std::string& path) {
    auto* t = At(path) ? At(path)->GetComponentInChildren<engine::Text3D>(true) : nullptr;
    return t ? t->Text() : "?";
  }
  bool CameraOn(const std::string& path) {
    auto* c = At(path) ? At(path)->GetComponent<engine::Camera>() : nullptr;
    return c && c->Enabled();
  }
  // Calls the method by name on the component's whole game object; a result other than 1 fails the
  // test, so a press cannot go unanswered unnoticed.
  void Press(engine::Component* on, const std::string& button) { EXPECT_EQ(engine::CallMethod(on->gameObject(), button), 1); }
  // Counts by name over the whole world, adding 1 per match; objects already marked destroyed are
  // left out.
  int Made(const std::string& name) {
    int n = 0;
    for (engine::GameObject* o : world.Objects()) n += o->Name() == name && !o->Destroyed();
    return n;
  }

  // Declared before the world, so the directory exists when TestOptions takes it and is removed
  // only after the world is gone.
  testing_support::TempDir dir;
  engine::World world{testing_support::TestOptions(dir, true)};
  QuestGiver* giver = nullptr;
  QuestGiverScreen* screen = nullptr;
  PlayerQuestDisplay* display = nullptr;
  PlayerQuestData* data = nullptr;
  progression::PathHelperAgent* guide = nullptr;
};

TEST_F(OlderQuests, TheEldersPanelShowsHisFirstQuestWithItsRewards) {
  ASSERT_NE(screen->CurrentQuest(), nullptr);
  EXPECT_EQ(screen->CurrentQuest()->QuestID, 1);
  Press(screen, "EnterButton");
  EXPECT_TRUE(Shown("Screens/GiverScreen/Quest"));
  EXPECT_EQ(Text("Screens/GiverScreen/Quest/Name"), "Water for the elder");
  EXPECT_EQ(Text("Screens/GiverScreen/Quest/Description"), "Bring a pail of water from the well.");
  EXPECT_EQ(At("Screens/GiverScreen/Quest/Image")->GetComponent<engine::ScreenImage>()->sprite, "Pail");
  EXPECT_FALSE(Shown("Screens/GiverScreen/Quest/Item"));
  EXPECT_TRUE(Shown("Screens/GiverScreen/Quest/Gold"));
  EXPECT_EQ(Text("Screens/GiverScreen/Quest/Gold"), "25");
  EXPECT_EQ(Text("Screens/GiverScreen/Quest/Experience"), "40");
  Press(screen, "DeclineButton");
  EXPECT_FALSE(Shown("Screens/GiverScreen/Quest"));
  EXPECT_EQ(display->CurrentQuest(), nullptr) << "declined, nothing taken";
}

TEST_F(OlderQuests, AQuestRunsFromAcceptanceToTheRewardsAndTheNextQuest) {
  Press(screen, "EnterButton");
  Press(screen, "AcceptButton");
  EXPECT_FALSE(Shown("Screens/GiverScreen/Quest"));
  ASSERT_NE(display->CurrentQuest(), nullptr);
  EXPECT_EQ(data->CurrentQuest(), nullptr) << "the player's data hears no event";
  EXPECT_FALSE(guide->IsEnabled());
  // The scene hands the accepted quest to the player's data.
  data->GetNewQuest(display->CurrentQuest());
  ASSERT_NE(data->CurrentQuest(), nullptr);
  EXPECT_TRUE(data->CurrentQuest()->IsActive);
  // Both hold the same quest object, so a change made through one is seen through the other.
  EXPECT_EQ(display->CurrentQuest(), data->CurrentQuest());
  EXPECT_EQ(Text("Screens/PlayerScreen/Current/Name"), "Water for the elder");
  Press(display, "CurrentQuestButton");
  EXPECT_TRUE(Shown("Screens/PlayerScreen/Current"));
  EXPECT_FALSE(Shown("Screens/PlayerScreen/Empty"));
  Press(display, "CloseButton");
  EXPECT_FALSE(Shown("Screens/PlayerScreen/Current"));

  // The guide leads from the player to the well.
  ASSERT_TRUE(guide->IsEnabled());
  // Fatal, because the next check dereferences the optional.
  ASSERT_TRUE(guide->Destination().has_value());
  EXPECT_LT(engine::Distance(*guide->Destination(), At("Well")->transform.Position()), 0.01f);
  world.RunSeconds(1);
  EXPECT_FALSE(guide->LaidFootprints().empty());

  // Not there yet; then at the well the delivery counts and the guide stops.
  EXPECT_FALSE(data->IsObjectDelivered());
  engine::GameObject* player = At("Player");
  // No step runs between this move and the two checks, so the guide goes off within these calls
  // and not on a later frame.
  player->transform.SetPosition({9, 0, 9});
  EXPECT_TRUE(data->IsObjectDelivered());
  EXPECT_FALSE(guide->IsEnabled());

  // The delivery: a cut scene through the well's camera, the HUD's quest button gone meanwhile.
  Press(display, "ApplyDeliveryButton");
  // The goal is complete at the press itself, before the fade has run.
  EXPECT_TRUE(data->CurrentQuest()->QuestGoal.IsCompleted);
  world.RunSeconds(0.6);
  EXPECT_TRUE(CameraOn("Well/DeliveryCamera"));
  EXPECT_FALSE(CameraOn("MainCamera"));
  EXPECT_TRUE(Shown("Fade/Top"));
  EXPECT_FALSE(Shown("Screens/PlayerScreen/CurrentQuestButton"));
  world.RunSeconds(0.6);
  EXPECT_FLOAT_EQ(At("Fade/Image")->GetComponent<engine::ScreenImage>()->colour.a, 0) << "faded back in";
  EXPECT_TRUE(data->IsReachedRewardGiver() == false) << "not at the elder";
  player->transform.SetPosition({-9, 0, 1});
  EXPECT_TRUE(data->IsReachedRewardGiver());

  // Finish: the fade ends the delivery's cut scene (the prototype's cut
  // scenes toggle), the player stands at his spot, the bags come one by one,
  // then the reward's cut scene through the elder's camera and the next quest.
  Press(screen, "FinishButton");
  // Times from the press: main camera back by 0.6 s, no bag yet at 3.1 s, gold at 4.65 s,
  // experience at 5.15 s, the elder's camera by 6.35 s.
  world.RunSeconds(0.6);
  EXPECT_TRUE(CameraOn("MainCamera"));
  EXPECT_FALSE(CameraOn("Well/DeliveryCamera")) << "no cut-scene camera left on";
  EXPECT_FALSE(CameraOn("Elder/RewardCamera"));
  world.RunSeconds(2.5);
  EXPECT_LT(engine::Distance(player->transform.Position(), At("Elder/PlayerSpot")->transform.Position()), 1e-4f);
  EXPECT_EQ(Made("GoldBag"), 0);
  world.RunSeconds(1.55);
  EXPECT_EQ(Made("GoldBag"), 1);
  EXPECT_EQ(Made("XpBag"), 0);
  world.RunSeconds(0.5);
  EXPECT_EQ(Made("XpBag"), 1);
  engine::GameObject* bag = nullptr;
  for (engine::GameObject* o : world.Objects())
    if (o->Name() == "GoldBag") bag = o;
  EXPECT_LT(engine::Distance(bag->transform.Position(), At("Elder/Spot1")->transform.Position()), 1e-4f);
  EXPECT_EQ(display->CurrentQuest(), nullptr) << "the player's panel forgot it";
  // The index counts from 0 while the scene's quest ids start at 1, so index 1 is the quest with
  // id 2.
  EXPECT_EQ(giver->CurrentQuestIndex(), 1);
  ASSERT_NE(screen->CurrentQuest(), nullptr);
  EXPECT_EQ(screen->CurrentQuest()->QuestID, 2);
  world.RunSeconds(1.2);
  EXPECT_FALSE(CameraOn("MainCamera"));
  EXPECT_TRUE(CameraOn("Elder/RewardCamera"));
  EXPECT_FALSE(Shown("Screens/PlayerScreen/CurrentQuestButton"));
  EXPECT_TRUE(Shown("Fade/Bottom"));
}

// Each cut scene asked for fades in through its camera; the next one fades back to the main camera.
TEST_F(OlderQuests, TheFadeTogglesBetweenTheMainCameraAndTheCutScenes) {
  auto& cuts = CutSceneEvents::Of(world);
  auto* fade = At("Fade/Image")->GetComponent<engine::ScreenImage>();
  cuts.OnTriggerCutScene(At("Elder/RewardCamera"));
  // About halfway into the dark; the wide 0.3 to 0.7 band leaves room for frame timing.
  world.RunSeconds(0.25);
  EXPECT_GT(fade->colour.a, 0.3f);
  EXPECT_LT(fade->colour.a, 0.7f);
  EXPECT_TRUE(CameraOn("MainCamera")) << "switched only once the screen is dark";
  world.RunSeconds(0.35);
  EXPECT_TRUE(CameraOn("Elder/RewardCamera"));
  EXPECT_FALSE(CameraOn("MainCamera"));
  EXPECT_TRUE(Shown("Fade/Top") && Shown("Fade/Bottom"));
  EXPECT_FALSE(Shown("Screens/PlayerScreen/CurrentQuestButton"));
  // 1.1 s after the event the image is fully clear again, which leaves the next event a finished
  // fade to start from.
  world.RunSeconds(0.5);
  EXPECT_FLOAT_EQ(fade->colour.a, 0);
  // The same camera is passed again, yet this call leads back to the main one: what is on now
  // decides, not the argument.
  cuts.OnTriggerCutScene(At("Elder/RewardCamera"));
  world.RunSeconds(0.6);
  EXPECT_TRUE(CameraOn("MainCamera"));
  EXPECT_FALSE(CameraOn("Elder/RewardCamera"));
  EXPECT_FALSE(Shown("Fade/Top") || Shown("Fade/Bottom"));
  EXPECT_TRUE(Shown("Screens/PlayerScreen/CurrentQuestButton"));
}

TEST_F(OlderQuests, AnUnfinishedGoalKeepsTheSameQuestAndADoubleFinishPaysOnce) {
  Press(screen, "EnterButton");
  Press(screen, "AcceptButton");
  Press(screen, "FinishButton");
  Press(screen, "FinishButton");
  // Longer than the whole reward sequence, which ends within 6.35 s in the delivery test, so a
  // second pair of bags would have time to appear.
  world.RunSeconds(8);
  EXPECT_EQ(Made("GoldBag"), 1);
  EXPECT_EQ(Made("XpBag"), 1);
  EXPECT_EQ(giver->CurrentQuestIndex(), 0) << "the well was never reached";
  EXPECT_EQ(screen->CurrentQuest()->QuestID, 1);
}

TEST_F(OlderQuests, TheEntryPanelOffersEnterOrFinishByTheQuestsState) {
  auto& events = QuestEvents::Of(world);
  events.OnShowEntryQuestDisplay();
  EXPECT_TRUE(Shown("Screens/GiverScreen/Entry"));
  EXPECT_TRUE(Shown("Screens/GiverScreen/Entry/Enter"));
  EXPECT_FALSE(Shown("Screens/GiverScreen/Entry/Finish"));
  // Set directly, without a delivery. The panel picks its button when the event is raised, hence
  // the second raise.
  screen->CurrentQuest()->QuestGoal.IsCompleted = true;
  events.OnShowEntryQuestDisplay();
  EXPECT_FALSE(Shown("Screens/GiverScreen/Entry/Enter"));
  EXPECT_TRUE(Shown("Screens/GiverScreen/Entry/Finish"));
  events.OnCloseEntryQuestDisplay();
  EXPECT_FALSE(Shown("Screens/GiverScreen/Entry"));
  EXPECT_FALSE(events.OnReachedDelivery()) << "a raise nobody answers";
}

TEST_F(OlderQuests, TheGoalCountsCollectedItemsUpToItsTarget) {
  QuestGoal goal;
  goal.GoalType = GoalTypes::Collect;
  // With a target of 3, the counts 1 and 2 leave the goal open and the third item completes it.
  goal.TargerGoalCount = 3;
  goal.CollectedNewItem();
  goal.CollectedNewItem();
  EXPECT_FALSE(goal.IsCompleted);
  goal.CollectedNewItem();
  EXPECT_TRUE(goal.IsCompleted);
  EXPECT_FALSE(goal.ReachedDelivery(At("Player")->transform)) << "no target: never reached";
}

TEST_F(OlderQuests, AQuestWithoutATargetLeavesTheGuideHidden) {
  auto quest = std::make_shared<Quest>();
  quest->Name = "Nowhere";
  data->GetNewQuest(quest);
  EXPECT_TRUE(quest->IsActive);
  EXPECT_FALSE(guide->IsEnabled());
  // Twice the time in which the delivery test already finds footprints.
  world.RunSeconds(2);
  EXPECT_TRUE(guide->LaidFootprints().empty());
}

TEST_F(OlderQuests, ThePlayerTurnsWithTheHorizontalAxisAndWalksWithTheVertical) {
  auto& input = world.System<engine::Input>();
  engine::GameObject* player = At("Player");
  const Vec3 start = player->transform.Position();
  // The stick keeps its value until set again, so a full second of forward input covers about 4
  // units along z.
  input.SetJoystick({0, 1});
  world.RunSeconds(1);
  EXPECT_NEAR(player->transform.Position().z - start.z, 4, 0.2f);
  // Sideways input alone turns him about 90 degrees in a second, from facing along z to a yaw of
  // 90.
  input.SetJoystick({1, 0});
  world.RunSeconds(1);
  EXPECT_NEAR(engine::YawOf(player->transform.Forward()), 90, 3);
  input.SetJoystick({0, 0});
}

}  // namespace
