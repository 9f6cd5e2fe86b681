// Scenes, templates and their data: loading, replacing, additive and
// asynchronous loads, template clones, and the errors of bad data.

#include <gtest/gtest.h>

#include "engine/basic_components.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "temp_dir.h"

using namespace engine;
using testing_support::TempDir;

namespace {

// A record for lists in scene data. A key left out of the data keeps the default given here, so a
// place without "empty" stays true, as the first of Keeper's two places does.
struct Place {
  Vec3 position{0};
  bool empty = true;
  static void Fields(FieldList<Place>& f) { f("position", &Place::position)("empty", &Place::empty); }
};

// Has a member for each kind of value the tests load: numbers, text, a flag, a vector, references
// to an object and to a component, a template name, and lists of numbers, records and references.
class SceneProbe : public Component {
 public:
  int count = 0;
  float speed = 0;
  std::string label;
  bool flag = false;
  Vec3 offset{0};
  // Written in data as a path, such as "Gate/LeftDoor", and resolved to a handle by the load. A
  // path that leads to no object fails the load.
  Handle<GameObject> target;
  // The path names an object and the handle gets the SceneProbe on it; "." is the object that
  // holds this component.
  Handle<SceneProbe> partner;
  TemplateRef prefab;
  std::vector<int> numbers;
  std::vector<Place> places;
  std::vector<Handle<GameObject>> points;
  // The strings are the keys accepted in data. A member missing from this list can't be set from a
  // file: its key would be refused as an unknown field, like the misspelt "cuont" in the bad data
  // cases.
  static void Fields(FieldList<SceneProbe>& f) {
    f("count", &SceneProbe::count)("speed", &SceneProbe::speed)("label", &SceneProbe::label)("flag", &SceneProbe::flag)(
        "offset", &SceneProbe::offset)("target", &SceneProbe::target)("partner", &SceneProbe::partner)(
        "prefab", &SceneProbe::prefab)("numbers", &SceneProbe::numbers)("places", &SceneProbe::places)(
        "points", &SceneProbe::points);
  }
  // Not a data field. It stays -1 until OnCreated runs, then shows the count the hook saw: 7 for
  // Keeper, or 0 if the hook ran before the data was applied.
  int createdSeen = -1;
  void OnCreated() override { createdSeen = count; }  // fields are set before the first hook
};
// Scene data finds the class by this name in "type". Components added only from code, such as
// Loader further down, do without it.
CASTLE_COMPONENT(SceneProbe);

struct SceneTest : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    // target is a path from the root of the instance, so each copy must find its own Weapon. Tests
    // count on the 3 here staying 3 for later clones, although the scene overrides it with 11 for
    // Grunt.
    dir.Write("assets/templates/Orc.json", R"({
      "name": "Orc", "tag": "EnemyUnit", "layer": 9,
      "components": [ { "type": "SceneProbe", "count": 3, "label": "orc", "target": "Weapon", "partner": "." } ],
      "children": [ { "name": "Weapon", "position": [0, 1, 0.5] } ]
    })");
    // Keeper fills every field except partner. Grunt is an Orc placed under another name with one
    // value overridden, so its other values must come from the template.
    dir.Write("assets/scenes/Town.json", R"({
      "objects": [
        { "name": "Gate", "position": [0, 0, 40], "children": [ { "name": "LeftDoor" } ] },
        { "name": "Keeper", "components": [ {
            "type": "SceneProbe", "count": 7, "speed": 2.5, "label": "k", "flag": true, "offset": [1, 2, 3],
            "target": "Gate/LeftDoor", "prefab": "Orc", "numbers": [4, 5],
            "places": [ { "position": [1, 0, 0] }, { "position": [2, 0, 0], "empty": false } ],
            "points": [ "Gate", "Gate/LeftDoor" ] } ] },
        { "template": "Orc", "name": "Grunt", "position": [5, 0, 5], "overrides": { "SceneProbe": { "count": 11 } } }
      ]
    })");
    dir.Write("assets/scenes/Logic.json", R"({ "objects": [ { "name": "Logic", "components": [ { "type": "SceneProbe" } ] } ] })");
  }
  // The returned temporary is built directly in the caller's variable. Each call gives a new world
  // over the same folder, so a test can write more files before or after calling it, as long as
  // that is before the load that reads them.
  World Make() { return World(testing_support::TestOptions(dir)); }
};

}  // namespace

TEST_F(SceneTest, SceneDataSetsEveryKindOfField) {
  World world = Make();
  world.LoadScene("Town");
  auto* keeper = world.Find("Keeper")->GetComponent<SceneProbe>();
  ASSERT_NE(keeper, nullptr);
  EXPECT_EQ(keeper->count, 7);
  EXPECT_EQ(keeper->createdSeen, 7);
  EXPECT_FLOAT_EQ(keeper->speed, 2.5f);
  EXPECT_EQ(keeper->label, "k");
  EXPECT_TRUE(keeper->flag);
  EXPECT_EQ(keeper->offset, Vec3(1, 2, 3));
  EXPECT_EQ(keeper->target.Get(), world.Find("Gate/LeftDoor"));
  EXPECT_EQ(keeper->prefab.name, "Orc");
  EXPECT_EQ(keeper->numbers, (std::vector<int>{4, 5}));
  ASSERT_EQ(keeper->places.size(), 2u);
  EXPECT_TRUE(keeper->places[0].empty);
  EXPECT_FALSE(keeper->places[1].empty);
  ASSERT_EQ(keeper->points.size(), 2u);
  EXPECT_EQ(keeper->points[1].Get(), world.Find("Gate/LeftDoor"));
}

TEST_F(SceneTest, TemplateInstancesAndClonesGetTheTemplateData) {
  World world = Make();
  world.LoadScene("Town");
  GameObject* grunt = world.Find("Grunt");
  ASSERT_NE(grunt, nullptr);
  auto* probe = grunt->GetComponent<SceneProbe>();
  EXPECT_EQ(probe->count, 11) << "the scene's override";
  EXPECT_EQ(probe->label, "orc") << "the template's value";
  // Both the template and its later clones have a Weapon, so the reference must lead to the child
  // of this instance and not to one of the same name elsewhere.
  EXPECT_EQ(probe->target.Get(), grunt->FindChild("Weapon")) << "references resolve inside the instance";
  EXPECT_EQ(probe->partner.Get(), probe);
  EXPECT_EQ(grunt->Tag(), "EnemyUnit");
  EXPECT_EQ(grunt->Layer(), 9);

  GameObject* clone = world.Instantiate("Orc", {1, 0, 2}, YawRotation(90));
  auto* c = clone->GetComponent<SceneProbe>();
  EXPECT_EQ(c->count, 3);
  EXPECT_EQ(c->createdSeen, 3);
  EXPECT_EQ(c->target.Get(), clone->FindChild("Weapon"));
  EXPECT_NEAR(clone->transform.Position().z, 2, 1e-5);
  Vec3 weapon = clone->FindChild("Weapon")->transform.Position();
  // A yaw of 90 turns the child's local z onto x. Weapon sits at (0, 1, 0.5) in the clone and the
  // clone at x = 1, which gives 1 + 0.5 = 1.5.
  EXPECT_NEAR(weapon.x, 1.5, 1e-5) << "the child turned with the clone";
  c->count = 99;  // a clone's data is its own
  EXPECT_EQ(world.Instantiate("Orc", Vec3(0))->GetComponent<SceneProbe>()->count, 3);

  GameObject* parent = world.Find("Gate");
  // The position is in world space even when a parent is given: z 41 under Gate, which stands at z
  // 40, leaves a local z of 1.
  GameObject* under = world.Instantiate("Orc", {0, 0, 41}, Quat(1, 0, 0, 0), parent);
  EXPECT_EQ(under->Parent(), parent);
  EXPECT_NEAR(under->transform.LocalPosition().z, 1, 1e-5);
}

TEST_F(SceneTest, ReplacingAdditiveAndSurvivingObjects) {
  World world = Make();
  world.LoadScene("Town");
  GameObject* survivor = world.CreateObject("Bus");
  survivor->KeepAcrossLoads();
  // Hiding affects only the plain object count; Find must still return the object after the load.
  survivor->SetHidden(true);
  // A handle can still be tested once the replacing load has destroyed the gate, when a raw
  // pointer would dangle.
  Handle<GameObject> gate(world.Find("Gate"));

  world.LoadSceneAdditive("Logic");
  EXPECT_TRUE(gate) << "an additive load keeps the first scene";
  EXPECT_NE(world.Find("Logic"), nullptr);
  EXPECT_EQ(world.LoadedScenes(), (std::vector<std::string>{"Town", "Logic"}));

  world.LoadScene("Logic");
  EXPECT_FALSE(gate) << "a replacing load ends the old scenes";
  EXPECT_EQ(world.Find("Bus"), survivor) << "a surviving object outlives the load";
  // Logic is the one visible object. Passing true adds the hidden Bus and gives 2.
  EXPECT_EQ(world.ObjectCount(), 1u) << "hidden objects are left out of the count";
  EXPECT_EQ(world.ObjectCount(true), 2u);
}

TEST_F(SceneTest, AsyncLoadReportsProgressAndWaitsForActivation) {
  World world = Make();
  auto load = world.LoadSceneAsync("Town");
  // Holds the load just before its objects are made. Progress climbs to 0.9 and stays there, and
  // Gate can't be found until this is true again and one more frame has been stepped.
  load->allowActivation = false;
  float last = 0;
  for (int i = 0; i < 10; ++i) {
    world.Step();
    // Progress may stand still between frames but must not fall.
    EXPECT_GE(load->progress, last);
    last = load->progress;
  }
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  EXPECT_FALSE(load->done);
  EXPECT_EQ(world.Find("Gate"), nullptr);
  load->allowActivation = true;
  world.Step();
  EXPECT_TRUE(load->done);
  EXPECT_FLOAT_EQ(load->progress, 1.0f);
  EXPECT_NE(world.Find("Gate"), nullptr);
}

TEST_F(SceneTest, LoadInsideAFrameHappensAtItsEnd) {
  struct Loader : Component {
    void OnFirstFrame() override { world().LoadSceneAdditive("Logic"); seen = world().Find("Logic") != nullptr; }
    // Starts as true so that a hook that never ran fails the test as well. The hook looks for
    // Logic right after asking for it and must not find it yet.
    bool seen = true;
  };
  World world = Make();
  auto* l = world.CreateObject("L")->AddComponent<Loader>();
  world.Step();
  EXPECT_FALSE(l->seen);
  EXPECT_NE(world.Find("Logic"), nullptr);
}

TEST_F(SceneTest, BadDataFailsWithFileAndPathAndLeavesNothing) {
  struct Case {
    const char* name;
    const char* text;
    const char* fragment;  // expected in the error after "<file>: "
  };
  // Indexes in the error paths count from 0, so /objects/1/components/0/type is the first
  // component of the second object. 2147483648 is one above the largest int and -2147483649 one
  // below the smallest. A speed of 1e30 would fit a float and is refused only by the 1e6 limit,
  // while a position of -1e6 meets that limit but breaks the narrower one of 10000 m.
  const Case cases[] = {
      {"BadJson", "{ \"objects\": [ { \"name\": \"A\", } ] }", ": /: invalid JSON at line 1"},
      {"UnknownComponent", R"({"objects":[{"name":"A"},{"components":[{"type":"Nope"}]}]})", ": /objects/1/components/0/type: unknown component \"Nope\""},
      {"UnknownField", R"({"objects":[{"components":[{"type":"SceneProbe","cuont":1}]}]})", ": /objects/0/components/0/cuont: unknown field"},
      {"WrongType", R"({"objects":[{"components":[{"type":"SceneProbe","count":"many"}]}]})", ": /objects/0/components/0/count: expected an integer"},
      {"MissingReference", R"({"objects":[{"components":[{"type":"SceneProbe","target":"Nowhere"}]}]})", ": /objects/0/components/0/target: no object at \"Nowhere\""},
      {"MissingTemplate", R"({"objects":[{"name":"A"},{"template":"Ghost"}]})", ": /objects/1/template: missing template \"Ghost\""},
      {"MissingTemplateField", R"({"objects":[{"components":[{"type":"SceneProbe","prefab":"Ghost"}]}]})", ": /objects/0/components/0/prefab: template \"Ghost\" does not load"},
      {"UnknownKey", R"({"objects":[{"nmae":"A"}]})", ": /objects/0/nmae: unknown key"},
      {"BadNestedField", R"({"objects":[{"components":[{"type":"SceneProbe","places":[{"position":[1,2]}]}]}]})", ": /objects/0/components/0/places/0/position: expected an array of 3 numbers"},
      // Values no author means: refused, not wrapped or carried into play.
      {"NumberBeyondAnyTuning", R"({"objects":[{"components":[{"type":"SceneProbe","speed":1e30}]}]})", ": /objects/0/components/0/speed: expected a number of at most 1e6"},
      {"VectorBeyondAnyTuning", R"({"objects":[{"components":[{"type":"SceneProbe","offset":[0,-2e6,0]}]}]})", ": /objects/0/components/0/offset: expected a number of at most 1e6"},
      {"IntegerPastAnInt", R"({"objects":[{"components":[{"type":"SceneProbe","count":2147483648}]}]})", ": /objects/0/components/0/count: expected an integer from -2147483648 to 2147483647"},
      {"IntegerBelowAnInt", R"({"objects":[{"components":[{"type":"SceneProbe","numbers":[1,-2147483649]}]}]})", ": /objects/0/components/0/numbers/1: expected an integer from"},
      {"PositionFarOut", R"({"objects":[{"name":"A","children":[{"position":[5,0,-1e6]}]}]})", ": /objects/0/children/0/position/2: expected at most 10000 m from the origin"},
      {"ScaleFarOut", R"({"objects":[{"scale":[1,20000,1]}]})", ": /objects/0/scale/1: expected at most 10000 m"},
  };
  for (const auto& c : cases) {
    dir.Write(std::string("assets/scenes/") + c.name + ".json", c.text);
    World world = Make();
    // Gives the failing load something to disturb: afterwards the object count must be the same
    // and Keeper still there. Some cases have a good object before the bad one, and that must go
    // too.
    world.LoadScene("Town");
    // Counts hidden objects as well, so a leftover can't slip past the comparison by being hidden.
    const std::size_t before = world.ObjectCount(true);
    try {
      world.LoadSceneAdditive(c.name);
      // Reached only if nothing was thrown. ADD_FAILURE records that and lets the remaining cases
      // run.
      ADD_FAILURE() << c.name << " loaded";
    } catch (const LoadError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(std::string(c.name) + ".json"), std::string::npos) << what;
      // Looks for the fragment anywhere in the message, so a case may give just the beginning of
      // the reason, as IntegerBelowAnInt does.
      EXPECT_NE(what.find(c.fragment), std::string::npos) << c.name << ": " << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << "one line";
    }
    EXPECT_EQ(world.ObjectCount(true), before) << c.name << ": nothing half-made stays";
    EXPECT_NE(world.Find("Keeper"), nullptr) << c.name << ": the loaded scene is untouched";
  }
}

TEST_F(SceneTest, ATemplateIsRefusedInItsOwnFileWhenBrokenAndInThePlacingFileWhenMissing) {
  struct Case {
    const char* name;
    const char* text;  ///< nullptr: no file.
    std::string file, fragment;
  };
  const Case cases[] = {
      {"Nameless", "{}", "templates/Nameless.json", ": /name: a template's root needs a \"name\""},
      {"Blank", "", "templates/Blank.json", ": /: the file is empty"},
      {"Absent", nullptr, "scenes/Placing.json", ": /objects/0/template: missing template \"Absent\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A null text leaves the template without a file, which moves the expected error from the
    // template's file to the scene that places it.
    if (c.text) dir.Write(std::string("assets/templates/") + c.name + ".json", c.text);
    // Written anew for each case. The raw string stops just after the opening quote of the
    // template's name, and the last piece closes that quote and the brackets.
    dir.Write("assets/scenes/Placing.json", std::string(R"({"objects":[{"template":")") + c.name + "\"}]}");
    World world = Make();
    try {
      world.LoadScene("Placing");
      ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
      // Searching backwards from position 0 can match only at the start, so the message has to
      // begin with the path of the file at fault, followed by the place in it and the reason.
      EXPECT_EQ(std::string(e.what()).rfind(dir / "assets/" + c.file + c.fragment, 0), 0u) << e.what();
    }
    EXPECT_EQ(world.ObjectCount(true), 0u);
  }
}

namespace {
/// Loads a scene that is not there from a hook, a routine or a timer.
class BrokenLoader : public Component {
 public:
  // Set from scene data. A value other than the three compared in OnFirstFrame loads nothing.
  std::string when;
  static void Fields(FieldList<BrokenLoader>& f) { f("when", &BrokenLoader::when); }
  void OnFirstFrame() override {
    // The three branches reach the same failing load from the hook itself, from a routine resumed
    // on a later frame and from a timer that fires once after 0.1 s. None of them catches the
    // error, so the world has to deal with it.
    if (when == "first frame") world().LoadSceneAdditive("Ghost");
    if (when == "routine") StartRoutine(Load());
    if (when == "timer") StartTimer("load", 0.1, 0, [this] { world().LoadSceneAdditive("Ghost"); });
  }
  Routine Load() {
    // Without this wait the load would run inside StartRoutine, which is still the first-frame
    // hook, and the routine case would test nothing new.
    co_await NextFrame();
    world().LoadSceneAdditive("Ghost");
  }
};
CASTLE_COMPONENT(BrokenLoader);
}  // namespace

TEST_F(SceneTest, ADataErrorInPlayIsOneLineOrEndsTheRunAfterItsFrame) {
  for (const char* when : {"first frame", "routine", "timer"}) {
    // Each way of loading runs in both modes, so the body sees six worlds, each made from a
    // rewritten Loads scene.
    for (bool endTheRun : {false, true}) {
      SCOPED_TRACE(std::string(when) + (endTheRun ? ", ending the run" : ", logged"));
      dir.Write("assets/scenes/Loads.json", std::string(R"({"objects":[{"components":[{"type":"BrokenLoader","when":")") + when + "\"}]}]}");
      auto options = testing_support::TestOptions(dir);
      options.dataErrorsEndTheRun = endTheRun;
      World world(options);
      world.LoadScene("Loads");
      const std::string expected = dir / "assets/scenes/Ghost.json: /: no such scene \"Ghost\"";
      bool thrown = false;
      // Thirty frames leave time for the slowest trigger, the 0.1 s timer. When errors are only
      // logged, the loop runs through all of them, which shows that play goes on after the
      // failure.
      for (int frame = 0; frame < 30 && !thrown; ++frame) {
        const auto before = world.Clock().frame;
        try {
          world.Step();
        } catch (const LoadError& e) {
          thrown = true;
          EXPECT_EQ(std::string(e.what()), expected);
          EXPECT_EQ(world.Clock().frame, before + 1) << "the frame was finished first";
        }
      }
      EXPECT_EQ(thrown, endTheRun);
      // Kept in both modes, so the failure can be read from the world whether Step threw it or
      // not.
      ASSERT_NE(world.DataFailure(), nullptr);
      EXPECT_EQ(std::string(world.DataFailure()->what()), expected);
      // Logged as the one line it is, with no stack: the file says what is wrong.
      const auto errors = world.GetLog().LinesAt(LogLevel::Error);
      // An error that is thrown is left to the caller and stays out of the log; one that is not
      // thrown must appear there exactly once.
      if (endTheRun) EXPECT_TRUE(errors.empty());
      else EXPECT_EQ(errors, std::vector<std::string>{expected});
    }
  }
}

TEST_F(SceneTest, ATemplateThatContainsItselfIsRefused) {
  // Building this template would need another Loop inside each Loop without end. The refusal has
  // to come as a LoadError and leave no outer object behind.
  dir.Write("assets/templates/Loop.json", R"({"name":"Loop","children":[{"template":"Loop"}]})");
  World world = Make();
  EXPECT_THROW(world.Instantiate("Loop", Vec3(0)), LoadError);
  EXPECT_EQ(world.ObjectCount(true), 0u);
}

TEST_F(SceneTest, AssetNamesStayInsideTheAssetFolder) {
  World world = Make();
  EXPECT_THROW(world.LoadScene("../../etc/passwd"), LoadError);
}

TEST(ProjectAssets, TheSampleSceneLoadsAndPlays) {
  TempDir dir;
  World world(testing_support::TestOptions(dir, true));
  world.LoadScene("Sample");
  // Spawns fall at about 2, 4 and so on up to 18 s, nine in all; the tenth is due just after the
  // run ends. With a life of 9 s, the clones from 12, 14, 16 and 18 s are still there, hence four.
  world.RunSeconds(20);
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
  auto* spawner = world.Find("Portal")->GetComponent<TemplateSpawner>();
  ASSERT_NE(spawner, nullptr);
  EXPECT_EQ(spawner->Spawned(), 9) << "one every 2 s after its first frame";
  // Each clone lives 9 s: only the last few are still there.
  EXPECT_EQ(world.FindWithTag("EnemyUnit").size(), 4u);
}

TEST(AssetFiles, ANumberPastADoubleIsALoadErrorNotACrash) {
  TempDir dir;
  // Far beyond the largest double, about 1.8e308, so the value can't be held at all. It must still
  // surface as a LoadError, the one type the tests here catch for bad data.
  dir.Write("assets/scenes/Huge.json", R"({"objects":[{"position":[1e999999,0,0]}]})");
  World world(testing_support::TestOptions(dir));
  EXPECT_THROW(world.LoadScene("Huge"), LoadError);
}
