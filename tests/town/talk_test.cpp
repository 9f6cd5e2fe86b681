// Talk in the default town: a visitor tagged as the hero's interaction volume
// walks into a townsperson's talk zone and out again; the name tag's
// triggers, the phrase and the talking pause follow the character's chance;
// the king stops for the hero in peace and not in war. Then the two simple
// bubbles: a fixed-phrase bubble's pause and the hero's replaced bubble.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/localisation/localisation.h"
#include "engine/physics/collider.h"
#include "town/talk/talk_manager.h"
#include "townsfolk_town.h"

namespace {

using namespace towntest;
using town::TalkManager;

// Each test begins 20 s into a peace with the visitor far from everyone. Approach and Leave only
// move the visitor, so a test has to run the world before it looks at what the talk zone made of
// it.
class TownTalk : public TownsfolkTown {
 protected:
  void SetUp() override {
    TownsfolkTown::SetUp();
    visitor = world.CreateObject("Visitor");
    visitor->SetTag("InteractLayer");
    visitor->transform.SetPosition(engine::Vec3(0, 0, 30));
    auto* c = visitor->AddComponent<engine::CapsuleCollider>();
    c->radius = 0.3f;
    c->height = 1.8f;
    // Half the height of 1.8, so the capsule stands on the object's position and does not reach
    // below it.
    c->center = engine::Vec3(0, 0.9f, 0);
    c->isTrigger = true;
    BeginPeace();
    // The seven come out 2 s apart, the last 12 s in, which leaves that one 8 s to walk home.
    world.RunSeconds(20);  // everyone home
  }
  TalkManager* Talk(const char* who) { return Walker(who)->GetComponent<TalkManager>(); }
  engine::Animator& Tag(const char* who) { return *Talk(who)->_nameTextAnimator.Get(); }
  std::string Message(const char* who) { return Talk(who)->_messageText->Text(); }
  // Puts the visitor one metre beside the walker as it stands now. The visitor does not follow, so
  // a walker that keeps going leaves it behind.
  void Approach(const TownWalker* w) {
    visitor->transform.SetPosition(w->transform().Position() + engine::Vec3(1, 0, 0));
  }
  void Leave() { visitor->transform.SetPosition(engine::Vec3(0, 0, 30)); }
  /// The name tag's triggers fired since `from`, in order.
  std::vector<std::string> TagSince(const char* who, double from) {
    std::vector<std::string> out;
    // The animator's list goes on growing through the test, so the time is what separates one
    // approach from those before it. A trigger fired exactly at `from` counts.
    for (const auto& f : Tag(who).FiredTriggers())
      if (f.time >= from) out.push_back(f.name);
    return out;
  }
  // Phrases gives localisation terms while the message shows translated text, so the terms are
  // translated before the two are compared. The tests use mode 0 for peace and 2 for war.
  std::vector<std::string> Translations(const char* who, int mode) {
    std::vector<std::string> out;
    for (const auto& term : Talk(who)->Phrases(mode)) out.push_back(world.System<engine::Localisation>().Translate(term));
    return out;
  }

  engine::GameObject* visitor = nullptr;
};

TEST_F(TownTalk, TheChanceDecidesWhetherAnApproachBringsAPhraseOutsideTheTalkingPause) {
  struct Case {
    int chance;
    std::vector<std::string> tag;
  };
  // Chances of 0 and 100 take the luck out of the draw. With a phrase, the title has to wait until
  // the message has gone again; without one it follows the name directly.
  const std::vector<Case> cases = {
      {0, {"NameAppear", "TitleAppear"}},
      {100, {"NameAppear", "MessageAppear", "MessageDisappear", "TitleAppear"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("chance " + std::to_string(c.chance));
    Talk("Doctor")->_chanceToSpeak = c.chance;
    // Shorter than the gap between two approaches: after a phrase there are some 5 s more in the
    // zone and 3 s away, so each of the three approaches may speak.
    Talk("Doctor")->_minTimeBetweenPhrase = 2;
    for (int approach = 0; approach < 3; ++approach) {
      // Emptied first, so a text found a second later can only come from this approach.
      Talk("Doctor")->_messageText->SetText("");
      const double from = world.Clock().time;
      Approach(Walker("Doctor"));
      world.RunSeconds(1);
      if (c.chance == 100) EXPECT_THAT(Translations("Doctor", 0), testing::Contains(Message("Doctor")));
      else EXPECT_EQ(Message("Doctor"), "");
      world.RunSeconds(5);
      EXPECT_EQ(TagSince("Doctor", from), c.tag) << "approach " << approach;
      EXPECT_EQ(Message("Doctor"), "") << "the phrase goes with the message";
      EXPECT_EQ(Talk("Doctor")->_nameLabel->Text(), "Healer of the town") << "the title";
      Leave();
      world.RunSeconds(3);  // past the pause
    }
  }
  // Within the pause an approach brings only the name and the title.
  Talk("Doctor")->_minTimeBetweenPhrase = 60;
  Approach(Walker("Doctor"));
  world.RunSeconds(6);
  Leave();
  world.RunSeconds(1);
  // The chance is still 100 from the last case, so only the 60 s pause can hold the phrase back.
  // The approach that follows comes 7 s after the one before it, well within the pause.
  const double from = world.Clock().time;
  Approach(Walker("Doctor"));
  world.RunSeconds(6);
  EXPECT_EQ(TagSince("Doctor", from), (std::vector<std::string>{"NameAppear", "TitleAppear"}));
}

TEST_F(TownTalk, LeavingDuringAPhraseHidesTheMessageThenTheNameAFifthOfASecondLater) {
  Talk("Blacksmith")->_chanceToSpeak = 100;
  Approach(Walker("Blacksmith"));
  world.RunSeconds(1);
  // Leaving has to fall inside the phrase. Later there would be no message left to hide, and a
  // different pair of triggers would be tested.
  ASSERT_EQ(Talk("Blacksmith")->CurState(), TalkManager::PHRASE);
  const double from = world.Clock().time;
  Leave();
  world.RunSeconds(1);
  const auto& fired = Tag("Blacksmith").FiredTriggers();
  // Kept with their times, which TagSince drops, because the gap between the two triggers is
  // checked as well as their order.
  std::vector<std::pair<std::string, double>> after;
  for (const auto& f : fired)
    if (f.time >= from) after.emplace_back(f.name, f.time);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].first, "MessageDisappear");
  EXPECT_EQ(after[1].first, "NameDisappear");
  EXPECT_NEAR(after[1].second - after[0].second, TalkManager::kTagStep, 0.02);
  EXPECT_FALSE(Talk("Blacksmith")->NameActive());
  EXPECT_EQ(Talk("Blacksmith")->_nameLabel->Text(), "") << "nothing is left for the window to draw";
  EXPECT_EQ(Message("Blacksmith"), "");
}

TEST_F(TownTalk, TheKingStopsAndFacesTheHeroInPeaceAndWalksOnWhenHeLeaves) {
  auto* king = As<town::SimpleKingAI>("King");
  Talk("King")->_chanceToSpeak = 100;
  Approach(king);
  world.RunSeconds(0.5);
  ASSERT_TRUE(king->TurnedToPlayer());
  EXPECT_THAT(Translations("King", 0), testing::Contains(Message("King")));
  // Taken once he has already turned, so the 5 cm allowed below covers no last steps of his walk.
  const engine::Vec3 at = king->transform().Position();
  world.RunSeconds(3);
  EXPECT_LT(engine::FlatDistance(king->transform().Position(), at), 0.05) << "he stands while he talks";
  // Height is dropped so that only the heading counts. A cosine of 0.99 allows him to be about 8
  // degrees off.
  engine::Vec3 toHero = visitor->transform.Position() - king->transform().Position();
  toHero.y = 0;
  EXPECT_GT(glm::dot(glm::normalize(toHero), king->transform().Forward()), 0.99f) << "facing the hero";
  Leave();
  world.RunSeconds(0.5);
  EXPECT_FALSE(king->TurnedToPlayer());
  EXPECT_FALSE(king->IsOnIdle()) << "on to a new point of his walk area";
}

TEST_F(TownTalk, InWarTheKingSpeaksWithoutStoppingAndTheJobTownsfolkShowNoPhrase) {
  auto* king = As<town::SimpleKingAI>("King");
  // With both certain to speak and both texts empty, a missing phrase later on means there was
  // none for this mode, not an unlucky draw, and a phrase cannot be left over from peace.
  for (const char* who : {"King", "Doctor"}) {
    Talk(who)->_chanceToSpeak = 100;
    Talk(who)->_messageText->SetText("");
  }
  Mode(1);
  Mode(2);
  world.RunSeconds(0.2);
  Approach(king);
  // The waits are short because in war the king is running to his hiding place, where he would
  // vanish.
  world.RunSeconds(0.4);
  EXPECT_FALSE(king->TurnedToPlayer());
  EXPECT_EQ(king->CurrentOrder(), Order::WAR_HIDE);
  EXPECT_THAT(Translations("King", 2), testing::Contains(Message("King")));
  Approach(Walker("Doctor"));
  world.RunSeconds(0.4);
  EXPECT_EQ(Message("Doctor"), "") << "no war phrases for the doctor";
}

// --- The simple bubbles ---

struct Bubble {
  engine::GameObject* popup;
  engine::Text3D* text;
};

// Builds Popup/Inner/Text under the owner, with the animator on the popup. The tests hand the
// dialog component the popup alone, not the text.
Bubble MakeBubble(engine::World& world, engine::GameObject* owner) {
  auto* popup = world.CreateObject("Popup", owner);
  popup->AddComponent<engine::Animator>();
  auto* inner = world.CreateObject("Inner", popup);
  auto* text = world.CreateObject("Text", inner)->AddComponent<engine::Text3D>();
  return {popup, text};
}

TEST_F(TownTalk, TheHerosBubbleReplacedWithinItsTimeRestartsIt) {
  auto* hero = world.CreateObject("HeroBubble");
  const Bubble b = MakeBubble(world, hero);
  auto* bubble = hero->AddComponent<town::CharSimpleDialogSystem>();
  bubble->_dialogPopUp = b.popup;
  // One phrase in each list, so the text shown tells which call put it there.
  bubble->_phrasesCallHorse = {"Come here, boy!"};
  bubble->_phrasesSendHorseHome = {"Off you go, home!"};
  bubble->ShowCallHorseDialog();
  EXPECT_EQ(bubble->Text(), "Come here, boy!");
  world.RunSeconds(1);
  bubble->ShowSendHorseHomeDialog();
  EXPECT_EQ(bubble->Text(), "Off you go, home!");
  // The bubble lasts 1.4 s. The first would end at 1.4 s and the second, opened at 1 s, at 2.4 s,
  // so at 2 s it shows only if the first timer was dropped, and at 2.5 s it must be gone.
  world.RunSeconds(1);
  EXPECT_TRUE(bubble->Shown()) << "the first timer no longer runs";
  world.RunSeconds(0.5);
  EXPECT_FALSE(bubble->Shown()) << "1.4 s after the second";
  // Once for two phrases: the replaced phrase must not send a closing trigger of its own.
  EXPECT_EQ(b.popup->GetComponent<engine::Animator>()->TriggerCount("DisappearTrigger"), 1);
}

TEST_F(TownTalk, ASimpleBubbleShowsItsTimeAndDoesNotReopenWithinThePause) {
  auto* owner = world.CreateObject("Cat");
  const Bubble b = MakeBubble(world, owner);
  auto* bubble = owner->AddComponent<town::SimpleDialogSystem>();
  bubble->_dialogPopUp = b.popup;
  bubble->_phrases = {"Meow."};
  auto* heroBody = world.CreateObject("HeroBody");
  // The layer the bubble takes for the hero's. The stranger further down keeps the layer it was
  // created with and is ignored.
  heroBody->SetLayer(25);
  auto* body = heroBody->AddComponent<engine::SphereCollider>();
  // The handler is called directly, so neither a collider on the cat nor a physics step is needed
  // for the bubble to open.
  bubble->OnTriggerEnter(*body);
  EXPECT_TRUE(bubble->Shown());
  EXPECT_EQ(bubble->Text(), "Meow.");
  world.RunSeconds(1.45);
  EXPECT_TRUE(bubble->Shown());
  world.RunSeconds(0.1);
  EXPECT_FALSE(bubble->Shown()) << "after 1.5 s";
  // The pause counts from the closing, not from the opening. The bubble closes at 1.5 s and may
  // open again at 4.5 s: the try at 4.35 s is refused, the one at 4.65 s succeeds.
  world.RunSeconds(2.8);
  bubble->OnTriggerEnter(*body);
  EXPECT_FALSE(bubble->Shown()) << "within the 3 s pause";
  world.RunSeconds(0.3);
  bubble->OnTriggerEnter(*body);
  EXPECT_TRUE(bubble->Shown()) << "after it";
  auto* stranger = world.CreateObject("Stranger")->AddComponent<engine::SphereCollider>();
  // Longer than the 1.5 s shown plus the 3 s pause, so it can only be the stranger's layer that
  // keeps the bubble closed.
  world.RunSeconds(5);
  bubble->OnTriggerEnter(*stranger);
  EXPECT_FALSE(bubble->Shown()) << "only the hero's layer opens it";
}

}  // namespace
