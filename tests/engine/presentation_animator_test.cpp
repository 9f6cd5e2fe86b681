/*
 * Plays an Animator, loaded from a JSON template, on a stepped world and checks which clip runs
 * and when its events fire. Triggers and integer parameters pick the clip, the clock moves it on,
 * and an event calls a method by name on the components of the same object, where a probe notes
 * the time. Tests take the current time first and run to points relative to it, since the setup
 * has already used some frames. The last part feeds in broken controllers and expects a load error
 * that names the file and the JSON path.
 */
#include <gtest/gtest.h>

#include "engine/presentation/animator.h"
#include "engine/presentation/methods.h"
#include "presentation_test_support.h"

namespace {

using present_test::RunUntil;
using present_test::TempAssets;

// Receives the animation events and notes when they arrive.
class PresentAnimProbe : public engine::Component {
 public:
  // Clock times in seconds, one for each call, so both the number of events and their moment can
  // be checked.
  std::vector<double> strikes, breaths;
  void Strike() { strikes.push_back(world().Clock().time); }
  void Breath() { breaths.push_back(world().Clock().time); }
  // Ties the names used in the controller's "method" fields to the member functions. A name that
  // is not listed here cannot be called by an event.
  static void Methods(engine::MethodList<PresentAnimProbe>& m) {
    m("Strike", &PresentAnimProbe::Strike)("Breath", &PresentAnimProbe::Breath);
  }
};
CASTLE_COMPONENT(PresentAnimProbe);
CASTLE_METHODS(PresentAnimProbe);

// A subclass answers to its base's registered methods.
class PresentAnimProbeChild : public PresentAnimProbe {};
// Registered as a component only: it lists no methods of its own, so calls by name must be found
// through the base.
CASTLE_COMPONENT(PresentAnimProbeChild);

// Event times are fractions of the clip's length, not seconds: 0.6 of Attack's 1 s is 0.6 s, but
// 0.5 of Idle's 2 s is 1 s. Attack leads back to Idle, while Hit neither loops nor has a next
// clip.
constexpr const char* kUnit = R"({
  "name": "Unit",
  "components": [
    {"type": "Animator", "controller": {
      "entry": "Idle",
      "clips": [
        {"name": "Idle", "length": 2, "loop": true},
        {"name": "Attack", "length": 1, "next": "Idle"},
        {"name": "Hit", "length": 0.5}
      ],
      "events": [
        {"clip": "Attack", "time": 0.6, "method": "Strike"},
        {"clip": "Idle", "time": 0.5, "method": "Breath"}
      ],
      "triggers": [{"trigger": "IsAttack", "clip": "Attack"}, {"trigger": "IsHit", "clip": "Hit"}],
      "integers": [{"parameter": "anim_state", "value": 3, "clip": "Attack"}]
    }},
    {"type": "PresentAnimProbe"}
  ]
})";

class AnimatorTest : public ::testing::Test {
 protected:
  // The template has to be written before Instantiate asks for it. The frames at the end let Idle,
  // the entry clip, get going before a test acts.
  void SetUp() override {
    assets.Write("templates/Unit.json", kUnit);
    world = assets.MakeWorld();
    unit = world->Instantiate("Unit", engine::Vec3(0));
    anim = unit->GetComponent<engine::Animator>();
    probe = unit->GetComponent<PresentAnimProbe>();
    world->RunFrames(3);
  }
  TempAssets assets;
  // Declared after assets so that it is destroyed before them. The raw pointers below refer to
  // objects inside this world.
  std::unique_ptr<engine::World> world;
  engine::GameObject* unit = nullptr;
  engine::Animator* anim = nullptr;
  PresentAnimProbe* probe = nullptr;
};

TEST_F(AnimatorTest, TemplateDataSetsClipsAndLengths) {
  EXPECT_EQ(anim->CurrentClip(), "Idle");
  EXPECT_FLOAT_EQ(anim->ClipLength("Attack"), 1.0f);
  EXPECT_FLOAT_EQ(anim->ClipLength("Hit"), 0.5f);
  EXPECT_FLOAT_EQ(anim->ClipLength("NoSuchClip"), 0.0f);  // a missing clip leaves a time of 0
  ASSERT_EQ(anim->Clips().size(), 3u);
  EXPECT_EQ(anim->Clips()[1].name, "Attack");
}

TEST_F(AnimatorTest, EventAtSixTenthsFiresSixTenthsOfASecondAfterTheTrigger) {
  const double t0 = world->Clock().time;
  anim->SetTrigger("IsAttack");
  // The switch happens within SetTrigger itself, with no frame in between.
  EXPECT_EQ(anim->CurrentClip(), "Attack");
  RunUntil(*world, t0 + 0.58);
  EXPECT_TRUE(probe->strikes.empty());
  RunUntil(*world, t0 + 2);
  ASSERT_EQ(probe->strikes.size(), 1u);
  EXPECT_NEAR(probe->strikes[0], t0 + 0.6, 1e-6);
  // After its length the clip hands over to its next clip.
  EXPECT_EQ(anim->CurrentClip(), "Idle");
  EXPECT_EQ(anim->TriggerCount("IsAttack"), 1);
  EXPECT_EQ(anim->EventCount("Strike"), 1);
}

TEST_F(AnimatorTest, ATriggerThatReplacesTheClipCancelsItsEvent) {
  const double t0 = world->Clock().time;
  anim->SetTrigger("IsAttack");
  RunUntil(*world, t0 + 0.3);
  // At 0.3 s Attack is still short of its event at 0.6, which must go with the clip it belongs to.
  anim->SetTrigger("IsHit");
  RunUntil(*world, t0 + 2);
  EXPECT_TRUE(probe->strikes.empty());
  EXPECT_EQ(anim->CurrentClip(), "Hit");  // no next clip: holds its end
  // The history is in firing order, newest last, and keeps triggers whose clip was replaced.
  ASSERT_GE(anim->FiredTriggers().size(), 2u);
  EXPECT_EQ(anim->FiredTriggers().back().name, "IsHit");
  EXPECT_EQ(anim->LastTrigger(), "IsHit");
}

TEST_F(AnimatorTest, SpeedStretchesAndFreezesTheClip) {
  const double t0 = world->Clock().time;
  // At half speed the event at 0.6 s of clip time comes after 0.6 / 0.5 = 1.2 s on the clock. At
  // 1.1 s the clip has only reached 0.55.
  anim->SetSpeed(0.5f);
  anim->SetTrigger("IsAttack");
  RunUntil(*world, t0 + 1.1);
  EXPECT_TRUE(probe->strikes.empty());
  RunUntil(*world, t0 + 1.3);
  ASSERT_EQ(probe->strikes.size(), 1u);
  EXPECT_NEAR(probe->strikes[0], t0 + 1.2, 1e-6);

  const double t1 = world->Clock().time;
  // Attack is still running at this point, about 0.65 in, and the trigger starts it over. That is
  // why the frozen clip time below is 0.
  anim->SetTrigger("IsAttack");
  anim->SetSpeed(0);  // a stopped ram keeps its pose
  RunUntil(*world, t1 + 3);
  EXPECT_EQ(probe->strikes.size(), 1u);
  EXPECT_EQ(anim->ClipTime(), 0);
  // The clip goes on from 0 at t1 + 3, so its event is due at t1 + 3.6, just before the next
  // check.
  anim->SetSpeed(1);
  RunUntil(*world, t1 + 3.7);
  EXPECT_EQ(probe->strikes.size(), 2u);
}

TEST_F(AnimatorTest, IntegerParameterStartsItsClipOnlyOnChange) {
  const double t0 = world->Clock().time;
  anim->SetInteger("anim_state", 3);
  RunUntil(*world, t0 + 0.3);
  // A restart here would move the strike to 0.9 s and leave none by 0.7.
  anim->SetInteger("anim_state", 3);  // unchanged: no restart
  RunUntil(*world, t0 + 0.7);
  ASSERT_EQ(probe->strikes.size(), 1u);
  EXPECT_NEAR(probe->strikes[0], t0 + 0.6, 1e-6);
  EXPECT_EQ(anim->GetInteger("anim_state"), 3);
  anim->SetInteger("anim_state", 5);  // no clip for 5: the clip plays on
  EXPECT_EQ(anim->CurrentClip(), "Attack");
}

TEST_F(AnimatorTest, LoopingClipFiresItsEventOnEveryPass) {
  // Idle started at time 0; its event sits at 1 s of each 2 s pass.
  RunUntil(*world, 5.5);
  ASSERT_EQ(probe->breaths.size(), 3u);
  EXPECT_NEAR(probe->breaths[0], 1.0, 1e-6);
  EXPECT_NEAR(probe->breaths[1], 3.0, 1e-6);
  EXPECT_NEAR(probe->breaths[2], 5.0, 1e-6);
  // Counts finished passes: the clip wrapped at 2 s and 4 s, and the pass under way at 5.5 s is
  // not included.
  EXPECT_EQ(anim->Loops(), 2);
}

TEST_F(AnimatorTest, TriggersWithoutAClipStaySetUntilReset) {
  // The controller has no entry for this name. It is accepted all the same and stays set, since no
  // clip takes it.
  anim->SetTrigger("OpenTrigger");
  EXPECT_TRUE(anim->IsTriggerSet("OpenTrigger"));
  EXPECT_EQ(anim->CurrentClip(), "Idle");
  anim->ResetTrigger("OpenTrigger");
  EXPECT_FALSE(anim->IsTriggerSet("OpenTrigger"));
  anim->SetTrigger("IsAttack");
  EXPECT_FALSE(anim->IsTriggerSet("IsAttack"));  // taken by its clip
  // Neither parameter appears in the controller, yet both values are kept and read back.
  anim->SetBool("IsIdle", true);
  anim->SetFloat("Blend", 0.25f);
  EXPECT_TRUE(anim->GetBool("IsIdle"));
  EXPECT_FLOAT_EQ(anim->GetFloat("Blend"), 0.25f);
}

TEST_F(AnimatorTest, DisabledAnimatorDoesNotAdvance) {
  const double t0 = world->Clock().time;
  anim->SetTrigger("IsAttack");
  anim->SetEnabled(false);
  RunUntil(*world, t0 + 2);
  EXPECT_TRUE(probe->strikes.empty());
  // The clip resumes where it stood instead of catching up: the two disabled seconds do not count,
  // so the strike is due at t0 + 2.6.
  anim->SetEnabled(true);
  RunUntil(*world, t0 + 2.7);
  EXPECT_EQ(probe->strikes.size(), 1u);
}

TEST_F(AnimatorTest, EventWithoutReceiverIsOneErrorLine) {
  world->Destroy(probe);
  world->Step();
  // Clears after the removal has been stepped, so the lines counted below come from the event
  // alone.
  world->GetLog().ClearCaptured();
  const double t0 = world->Clock().time;
  anim->SetTrigger("IsAttack");
  RunUntil(*world, t0 + 0.7);
  auto errors = world->GetLog().LinesAt(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"Strike\""), std::string::npos);
}

TEST_F(AnimatorTest, ChangesToTheControllerAndReceiversTakeEffectMidClip) {
  // The animator keeps the playing clip's events between frames; new event
  // lists and receivers added later must still be seen.
  const double t0 = world->Clock().time;
  anim->SetTrigger("IsAttack");
  RunUntil(*world, t0 + 0.3);
  // Strike would have come at 0.6 s. The new list drops it and puts Breath at 0.8 of the 1 s clip,
  // still ahead when the change is made at 0.3.
  anim->controller.events = {{"Attack", 0.8f, "Breath"}};
  auto* second = unit->AddComponent<PresentAnimProbe>();
  RunUntil(*world, t0 + 0.95);
  EXPECT_TRUE(probe->strikes.empty());
  ASSERT_EQ(probe->breaths.size(), 1u);
  EXPECT_NEAR(probe->breaths[0], t0 + 0.8, 1e-6);
  // An event reaches every component that has the method, including the one added mid-clip.
  EXPECT_EQ(second->breaths.size(), 1u);
}

TEST(AnimatorMethods, SubclassAnswersToItsBaseMethods) {
  TempAssets assets;
  engine::World world(assets.Options());
  auto* o = world.CreateObject("Child");
  auto* child = o->AddComponent<PresentAnimProbeChild>();
  // The result is the number of receivers called, so an unknown name gives 0 rather than an error.
  EXPECT_EQ(engine::CallMethod(*o, "Strike"), 1);
  EXPECT_EQ(child->strikes.size(), 1u);
  EXPECT_EQ(engine::CallMethod(*o, "NoSuchMethod"), 0);
}

// The message is a fragment that must occur in the error text, not the whole of it.
struct BadController {
  const char* name;
  const char* controller;
  const char* message;
};
// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const BadController& b, std::ostream* os) { *os << b.name; }

class AnimatorBadData : public ::testing::TestWithParam<BadController> {};

TEST_P(AnimatorBadData, FailsAtLoadNamingFileAndPath) {
  TempAssets assets;
  assets.Write("templates/Bad.json", std::string(R"({"name": "Bad", "components": [{"type": "Animator", "controller": )") +
                                         GetParam().controller + "}]}");
  auto world = assets.MakeWorld();
  try {
    world->Instantiate("Bad", engine::Vec3(0));
    // Reached only if the load did not throw, which would otherwise pass unnoticed.
    FAIL() << "loaded";
  } catch (const engine::LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("Bad.json"), std::string::npos) << e.what();
    // The path stops at the controller, whichever clip, event or trigger inside it is wrong.
    EXPECT_EQ(e.JsonPath(), "/components/0/controller");
    EXPECT_NE(e.Message().find(GetParam().message), std::string::npos) << e.Message();
  }
  // A failed load must leave nothing half built in the world.
  EXPECT_EQ(world->ObjectCount(true), 0u);
}

// The name of each case becomes part of its test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorBadData,
    ::testing::Values(
        BadController{"EventOfMissingClip", R"({"clips": [{"name": "A"}], "events": [{"clip": "B", "time": 0.5, "method": "M"}]})",
                      "names no clip"},
        BadController{"FractionPastTheEnd", R"({"clips": [{"name": "A"}], "events": [{"clip": "A", "time": 1.5, "method": "M"}]})",
                      "fraction 0..1"},
        BadController{"DuplicateClip", R"({"clips": [{"name": "A"}, {"name": "A"}]})", "listed twice"},
        BadController{"TriggerToMissingClip", R"({"clips": [{"name": "A"}], "triggers": [{"trigger": "T", "clip": "Z"}]})",
                      "names no clip"},
        BadController{"NegativeLength", R"({"clips": [{"name": "A", "length": -1}]})", "negative length"},
        BadController{"MissingEntry", R"({"entry": "Nope", "clips": [{"name": "A"}]})", "names no clip"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
