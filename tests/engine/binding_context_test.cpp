/*
 * Checks how contexts are reached by name: the registry resolves paths such as
 * "PresentPanelContext.Tips[1].Text" to values, list items and commands. The panel and tip
 * contexts defined here carry counters and logs that show what a call reached. The fixture gives a
 * test a fresh world with one panel in it, built by hand. The last two tests make their own world
 * instead, because there a holder or the factory builds the context from its class name.
 */
#include <gtest/gtest.h>

#include "engine/binding/registry.h"
#include "presentation_test_support.h"

namespace {

using present_test::TempAssets;

// An entry of the panel's Tips list. Its Item role goes with being reached through that list, so
// it has no entry of its own at the top of a dump.
class PresentTipContext : public engine::BindingContext {
 public:
  // Bound members are built after the base class and before this body runs, so Text can be
  // assigned here.
  explicit PresentTipContext(engine::World& w, std::string text = "") : BindingContext(w, "PresentTipContext", engine::ContextRole::Item) {
    Text = text;
    AddCommand("Pick", &PresentTipContext::Pick);
  }
  engine::Bound<std::string> Text{*this, "Text"};
  int picks = 0;
  void Pick() { ++picks; }
};

class PresentPanelContext : public engine::BindingContext {
 public:
  explicit PresentPanelContext(engine::World& w) : BindingContext(w, "PresentPanelContext") {
    // Makes this object the one that world.Instance returns for the class; a panel built later
    // takes its place.
    PublishInstance(this);
    AddCommand("Ping", &PresentPanelContext::Ping);
    AddCommand("AddCoins", &PresentPanelContext::AddCoins);
    AddCommand("Show", &PresentPanelContext::Show);
  }
  // The string is the name that paths and dumps use for the value, and what Name() gives to
  // listeners.
  engine::Bound<bool> IsEnabled{*this, "IsEnabled"};
  // The start value of 5 is what later checks build on: 8 after adding 3, and still 5 when a call
  // was refused.
  engine::Bound<int> Coins{*this, "Coins", 5};
  engine::Bound<float> Progress{*this, "Progress"};
  engine::Bound<std::string> Title{*this, "Title"};
  engine::Bound<engine::Vec2> Position{*this, "Position"};
  engine::Bound<glm::vec4> Tint{*this, "Tint", glm::vec4(1)};
  engine::BoundList<PresentTipContext> Tips{*this, "Tips"};
  int pings = 0;
  std::vector<std::string> log;
  std::vector<std::string>* shared = nullptr;  ///< Order across contexts.
  void Ping() { ++pings; }
  void AddCoins(int n) { Coins = Coins.Get() + n; }
  void Show(bool on) { IsEnabled = on; }
  // The base call comes first, then the logs. The serial is written to shared because two panels
  // of one class would otherwise leave entries that look alike.
  void Activate() override {
    BindingContext::Activate();
    log.push_back("activate");
    if (shared) shared->push_back("activate " + std::to_string(Serial()));
  }
  void Deactivate() override {
    BindingContext::Deactivate();
    log.push_back("deactivate");
    if (shared) shared->push_back("deactivate " + std::to_string(Serial()));
  }
};
// Registers the class under its name, so that a scene's ContextHolder and the ContextFactory can
// build it from a string.
CASTLE_CONTEXT(PresentPanelContext);

class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = assets.MakeWorld();
    panel = std::make_unique<PresentPanelContext>(*world);
    reg = &world->System<engine::BindingRegistry>();
  }
  // Members are destroyed in reverse order, so the panel goes before the world it was built on,
  // and the world before its asset files. Keep this order when adding members.
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<PresentPanelContext> panel;
  // Points at a system held by the world, so it must not be used once the world is gone.
  engine::BindingRegistry* reg = nullptr;
};

// Listens by three routes: on the value, by path in the registry, and on the context as a whole.
// From 5 to 7 tells them, 7 to 7 does not, and 7 to 5 tells them again, hence 2 on each route.
TEST_F(BindingTest, ValueSetTwiceToTheSameValueNotifiesOnce) {
  int typed = 0, untyped = 0, any = 0;
  auto s1 = panel->Coins.Subscribe([&](const int&) { ++typed; });
  auto s2 = reg->Listen("PresentPanelContext.Coins", [&] { ++untyped; });
  auto s3 = panel->ValueChanged.Subscribe([&](const engine::BoundValueBase& v) {
    EXPECT_EQ(v.Name(), "Coins");
    ++any;
  });
  panel->Coins = 7;
  panel->Coins = 7;
  panel->Coins = 5;  // back to the start value: a change all the same
  EXPECT_EQ(typed, 2);
  EXPECT_EQ(untyped, 2);
  EXPECT_EQ(any, 2);
  panel->Coins = 5;
  EXPECT_EQ(typed, 2);
}

TEST_F(BindingTest, CommandsByNameWithTheirArgumentKinds) {
  reg->Invoke("PresentPanelContext.Ping");
  reg->Invoke("PresentPanelContext.AddCoins", engine::Json(3));
  reg->Invoke("PresentPanelContext.Show", engine::CommandArg(true));
  EXPECT_EQ(panel->pings, 1);
  EXPECT_EQ(panel->Coins.Get(), 8);
  EXPECT_TRUE(panel->IsEnabled.Get());
  // Called on the context itself, a command goes by its bare name, with no class in front. Coins
  // go 5, 8, 10 over the test.
  panel->Invoke("AddCoins", 2);
  EXPECT_EQ(panel->Coins.Get(), 10);
}

struct BadCall {
  const char* name;
  const char* path;
  // Null stands for a call without an argument.
  engine::Json arg;
  const char* message;
};

TEST_F(BindingTest, BadCallsFailWithAnErrorNamingWhatIsMissing) {
  // A bool is a kind of argument that commands can take, just not AddCoins, while 1.5 is no such
  // kind; hence their different messages. Tips is empty here, so even index 0 is past the end.
  const BadCall cases[] = {
      {"UnknownCommand", "PresentPanelContext.ArmyButtonCommand", nullptr, "no command \"PresentPanelContext.ArmyButtonCommand\""},
      {"UnknownContext", "MainUIContext.ArmyButtonCommand", nullptr, "no screen context \"MainUIContext\""},
      {"NoName", "PresentPanelContext", nullptr, "expected \"Context.Name\""},
      {"ArgumentToANoneCommand", "PresentPanelContext.Ping", 3, "takes no argument"},
      {"MissingIntArgument", "PresentPanelContext.AddCoins", nullptr, "takes an int argument"},
      {"BoolForAnInt", "PresentPanelContext.AddCoins", true, "takes an int argument"},
      {"FloatArgument", "PresentPanelContext.AddCoins", 1.5, "neither an int nor a bool"},
      {"ItemPastTheEnd", "PresentPanelContext.Tips[0].Pick", nullptr, "past the end"},
  };
  for (const auto& c : cases) {
    try {
      reg->Invoke(c.path, c.arg);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const engine::BindingError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // A refused call must leave no trace: the counter and the coins are as they were at the start.
  EXPECT_EQ(panel->pings, 0);
  EXPECT_EQ(panel->Coins.Get(), 5);
}

TEST_F(BindingTest, ValuesAndListItemsByName) {
  panel->Tips.Emplace(*world, "Collect gold");
  panel->Tips.Emplace(*world, "Train archers");
  EXPECT_EQ(reg->Get("PresentPanelContext.Tips[1].Text"), "Train archers");
  reg->Invoke("PresentPanelContext.Tips[0].Pick");
  EXPECT_EQ(panel->Tips[0].picks, 1);

  reg->Set("PresentPanelContext.Title", "Barracks");
  // A Vec2 is passed as a JSON array of its two numbers.
  reg->Set("PresentPanelContext.Position", engine::Json::array({-392, 0}));
  reg->Set("PresentPanelContext.Tips[1].Text", "Rest");
  EXPECT_EQ(panel->Title.Get(), "Barracks");
  EXPECT_EQ(panel->Position.Get(), engine::Vec2(-392, 0));
  EXPECT_EQ(panel->Tips[1].Text.Get(), "Rest");
  // The four refusals are text for an int, a fraction for an int (it is not rounded), an unknown
  // name, and an index that is not a number.
  EXPECT_THROW(reg->Set("PresentPanelContext.Coins", "many"), engine::BindingError);
  EXPECT_THROW(reg->Set("PresentPanelContext.Coins", 1.5), engine::BindingError);
  EXPECT_THROW(reg->Set("PresentPanelContext.Nope", 1), engine::BindingError);
  EXPECT_THROW(reg->Get("PresentPanelContext.Tips[x].Text"), engine::BindingError);

  // Subscribed after the two Emplace calls, so the count covers the removal alone.
  int changes = 0;
  auto sub = panel->Tips.Subscribe([&](const engine::ListChange& c) {
    ++changes;
    EXPECT_EQ(c.kind, engine::ListChange::Removed);
    EXPECT_EQ(c.index, 0u);
  });
  panel->Tips.RemoveAt(0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(panel->Tips.Size(), 1u);
}

TEST_F(BindingTest, DumpHoldsEveryValueAndList) {
  panel->Tips.Emplace(*world, "Hold the gate");
  // 0.5 is exact in binary, so the float equals the double in the dump; a value like 0.1 would
  // not.
  panel->Progress = 0.5f;
  engine::Json d = reg->Dump();
  ASSERT_TRUE(d.contains("PresentPanelContext"));
  const auto& p = d["PresentPanelContext"];
  EXPECT_EQ(p["Coins"], 5);
  EXPECT_EQ(p["IsEnabled"], false);
  EXPECT_EQ(p["Progress"], 0.5);
  EXPECT_EQ(p["Tint"], engine::Json::array({1.0, 1.0, 1.0, 1.0}));
  EXPECT_EQ(p["Tips"][0]["Text"], "Hold the gate");
  EXPECT_FALSE(d.contains("PresentTipContext"));  // items are reached through their list

  const std::string file = assets.Path("screens.json");
  ASSERT_TRUE(reg->WriteDump(file));
  std::string error;
  // A file that can't be written gives false and a text in error, not an exception.
  EXPECT_FALSE(reg->WriteDump(assets.Path("no/such/folder/screens.json"), &error));
  EXPECT_FALSE(error.empty());
}

// The two lookups differ when the newest context ends. The registry still knows the older panel
// and returns to it, while the world's instance becomes null, so code using Instance must be ready
// for null although a panel lives.
TEST_F(BindingTest, TheNewestContextOfAClassAnswersAndTheInstanceFollows) {
  EXPECT_EQ(world->Instance<PresentPanelContext>(), panel.get());
  auto second = std::make_unique<PresentPanelContext>(*world);
  EXPECT_EQ(reg->Find("PresentPanelContext"), second.get());
  EXPECT_EQ(world->Instance<PresentPanelContext>(), second.get());
  second.reset();
  EXPECT_EQ(reg->Find("PresentPanelContext"), panel.get());
  EXPECT_EQ(world->Instance<PresentPanelContext>(), nullptr);  // the instance does not fall back
  panel.reset();
  EXPECT_EQ(reg->Find("PresentPanelContext"), nullptr);
  EXPECT_TRUE(reg->Dump().empty());
}

// The second object names an unknown class. That costs one logged error, and the scene with its
// other holder still loads.
TEST(BindingHolder, CreatesTheContextByClassNameAndEndsIt) {
  TempAssets assets;
  assets.Write("scenes/Ui.json", R"({"objects": [{"name": "Canvas", "components": [
    {"type": "ContextHolder", "contextClass": "PresentPanelContext"}]},
    {"name": "Broken", "components": [{"type": "ContextHolder", "contextClass": "NoSuchContext"}]}]})");
  auto world = assets.MakeWorld();
  world->LoadScene("Ui");
  auto* panel = world->Instance<PresentPanelContext>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->Active());
  EXPECT_EQ(panel->log, (std::vector<std::string>{"activate"}));
  auto* holder = world->Find("Canvas")->GetComponent<engine::ContextHolder>();
  EXPECT_EQ(holder->ContextAs<PresentPanelContext>(), panel);
  auto errors = world->GetLog().LinesAt(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"NoSuchContext\""), std::string::npos);

  // Replacing the context: the old one is deactivated before the new one is activated.
  std::vector<std::string> order;
  auto next = std::make_unique<PresentPanelContext>(*world);
  auto* nextRaw = next.get();
  // Set after the first panel was activated, so order holds just the calls that SetContext causes.
  panel->shared = next->shared = &order;
  // Both serials are copied first because SetContext ends the old context, after which panel must
  // not be read.
  const std::string oldSerial = std::to_string(panel->Serial()), newSerial = std::to_string(next->Serial());
  // The holder takes over ownership here; nextRaw remains for comparing the pointer afterwards.
  holder->SetContext(std::move(next));  // ends the old context
  EXPECT_EQ(order, (std::vector<std::string>{"deactivate " + oldSerial, "activate " + newSerial}));
  EXPECT_EQ(world->System<engine::BindingRegistry>().Find("PresentPanelContext"), nextRaw);

  // The context belongs to the holder, so it ends with the holder's object. The checks follow a
  // step and do not ask for it to be gone at once.
  world->Destroy(&holder->gameObject());
  world->Step();
  EXPECT_EQ(world->Instance<PresentPanelContext>(), nullptr);
  EXPECT_EQ(world->System<engine::BindingRegistry>().Find("PresentPanelContext"), nullptr);
}

// An unknown name gives null from Create and no exception, so a caller has to test the result.
TEST(BindingFactory, KnowsRegisteredClassesOnly) {
  TempAssets assets;
  auto world = assets.MakeWorld();
  EXPECT_TRUE(engine::ContextFactory::Global().Has("PresentPanelContext"));
  auto made = engine::ContextFactory::Global().Create("PresentPanelContext", *world);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ClassName(), "PresentPanelContext");
  EXPECT_EQ(engine::ContextFactory::Global().Create("NoSuchContext", *world), nullptr);
}

}  // namespace
