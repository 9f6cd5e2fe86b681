// A text field's adapters: the provider and the synchronizer take the
// field's text at each edit, or with OnlyUpdateValueOnEndEdit only when the
// editing ends; they stop listening once disabled; the synchronizer also
// writes a change of the bound string into the field.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/binding/registry.h"
#include "engine/presentation/canvas.h"
#include "screens/adapters/input_field_adapters.h"
#include "temp_dir.h"

namespace {

// Name is the string the synchronizer is bound to. Count is there as a value of the wrong type for
// a text field.
class NameTestContext final : public engine::BindingContext {
 public:
  explicit NameTestContext(engine::World& w) : BindingContext(w, "NameTestContext") {}
  engine::Bound<std::string> Name{*this, "Name", "Arthur"};
  engine::Bound<int> Count{*this, "Count"};
};

class InputFieldTest : public ::testing::Test {
 protected:
  InputFieldTest() : world(testing_support::TestOptions(dir)), names(std::make_unique<NameTestContext>(world)) {
    field = world.CreateObject("Field")->AddComponent<engine::InputField>();
  }
  // Adds the adapter to an inactive object and configures it before switching the object on, so
  // the adapter finds its field, path and rule already set when it starts to listen.
  template <class A>
  A* Make(std::function<void(A&)> configure) {
    auto* o = world.CreateObject("Adapter");
    o->SetActive(false);
    auto* a = o->AddComponent<A>();
    configure(*a);
    o->SetActive(true);
    return a;
  }

  // The order of these members matters: the world is built on the directory and the context on the
  // world, and they are destroyed in reverse.
  testing_support::TempDir dir;
  engine::World world;
  std::unique_ptr<NameTestContext> names;
  engine::InputField* field = nullptr;
};

// Typing "Ma", then "Mab", then leaving the field: what each rule has seen after each step.
struct Rule {
  bool onlyOnEndEdit;
  const char* afterMa;
  const char* afterMab;
  const char* afterEnd;
};
// An empty string means the edit has not been taken yet. With onlyOnEndEdit the provider still
// holds nothing after "Mab" and takes it when the editing ends.
constexpr Rule kRules[] = {{false, "Ma", "Mab", "Mab"}, {true, "", "", "Mab"}};

TEST_F(InputFieldTest, TheProviderReadsTheFieldAtEachEditOrOnlyAtTheEnd) {
  for (const Rule& r : kRules) {
    // Clears what the previous rule's round left in the field.
    field->SetText("");
    auto* provider = Make<screens::KestInputFieldTextProvider>([&](auto& p) {
      p.field = engine::Handle<engine::InputField>(field);
      p.OnlyUpdateValueOnEndEdit = r.onlyOnEndEdit;
    });
    std::vector<std::string> told;
    auto sub = provider->ValueChanged.Subscribe([&](const std::string& v) { told.push_back(v); });
    EXPECT_TRUE(provider->Listening());
    field->SetText("Ma");
    EXPECT_EQ(provider->Value(), r.afterMa) << r.onlyOnEndEdit;
    field->SetText("Mab");
    EXPECT_EQ(provider->Value(), r.afterMab) << r.onlyOnEndEdit;
    field->EndEdit();
    EXPECT_EQ(provider->Value(), r.afterEnd) << r.onlyOnEndEdit;
    // Both rules end by announcing the same text. How often they told it on the way differs and is
    // not checked.
    EXPECT_EQ(told.back(), "Mab");

    // Unbound: the field's edits and ends no longer reach it.
    provider->gameObject().SetActive(false);
    EXPECT_FALSE(provider->Listening());
    field->SetText("Merlin");
    field->EndEdit();
    EXPECT_EQ(provider->Value(), "Mab") << r.onlyOnEndEdit;
    // Leaves no old adapter on the shared field when the next rule's round begins.
    world.Destroy(&provider->gameObject());
  }
}

TEST_F(InputFieldTest, TheSynchronizerBindsTheFieldBothWaysByItsRule) {
  for (const Rule& r : kRules) {
    // The round before ended on "Gawain", so the starting value is restored before the adapter
    // binds.
    names->Name = "Arthur";
    auto* sync = Make<screens::Kest_InputFieldSynchronizer>([&](auto& s) {
      s.value = "NameTestContext.Name";
      s.target = engine::Handle<engine::InputField>(field);
      s.OnlyUpdateValueOnEndEdit = r.onlyOnEndEdit;
    });
    EXPECT_TRUE(sync->Observing());
    EXPECT_EQ(field->Text(), "Arthur") << "the bound string, at binding";
    field->SetText("Ma");
    // Where the table says nothing was taken, the bound string is not emptied but keeps "Arthur",
    // which it held at binding.
    EXPECT_EQ(names->Name.Get(), *r.afterMa ? r.afterMa : "Arthur") << r.onlyOnEndEdit;
    field->SetText("Mab");
    field->EndEdit();
    EXPECT_EQ(names->Name.Get(), r.afterEnd) << r.onlyOnEndEdit;
    names->Name = "Gawain";
    EXPECT_EQ(field->Text(), "Gawain") << "a change of the bound string";

    // Switched off, the adapter must let the edit and its end pass, so the bound string stays at
    // "Gawain".
    sync->gameObject().SetActive(false);
    EXPECT_FALSE(sync->Observing());
    field->SetText("Merlin");
    field->EndEdit();
    EXPECT_EQ(names->Name.Get(), "Gawain") << r.onlyOnEndEdit;
    world.Destroy(&sync->gameObject());
    // Gives the destruction a frame to finish before the next round uses the same field and name.
    world.Step();
  }
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(InputFieldTest, WithoutAFieldOrWithANonTextValueTheSynchronizerWritesNothing) {
  // No target is set, so it does not observe at all, and the change of Name below reaches no
  // field.
  auto* fieldless = Make<screens::Kest_InputFieldSynchronizer>([&](auto& s) { s.value = "NameTestContext.Name"; });
  EXPECT_FALSE(fieldless->Observing());
  names->Name = "Kay";
  EXPECT_EQ(field->Text(), "");

  Make<screens::Kest_InputFieldSynchronizer>([&](auto& s) {
    s.value = "NameTestContext.Count";
    s.target = engine::Handle<engine::InputField>(field);
  });
  // The mismatch is reported once, when the adapter binds. The later edit to "12" is not converted
  // to a number and leaves Count at 0.
  EXPECT_EQ(world.GetLog().ErrorCount(), 1);
  EXPECT_TRUE(world.GetLog().Contains("is not a string"));
  field->SetText("12");
  EXPECT_EQ(names->Count.Get(), 0);
}

}  // namespace
