// Setters push a bound value into a view element at binding and at each
// change; a missing target does nothing, a value of the wrong type is one
// error line, the colour switcher falls back to its fixed colours.

#include <gtest/gtest.h>

#include <memory>

#include "engine/binding/registry.h"
#include "engine/presentation/canvas.h"
#include "engine/presentation/render.h"
#include "screens/adapters/view_setters.h"
#include "temp_dir.h"

namespace {

using engine::Colour;
using engine::Vec2;

// Binds setters to the values of one test context and checks the view elements they write to. Make
// builds a setter on an inactive object, gives it the path of a value and its target, then
// activates it, and activation does the binding. The tests read the elements straight after that,
// assign to the context's values and read them again. Those assignments reach the elements without
// a frame being stepped, whereas a context that comes or goes unannounced is noticed only at the
// next step.
class ShopTestContext final : public engine::BindingContext {
 public:
  explicit ShopTestContext(engine::World& w) : BindingContext(w, "SetterTestContext") {}
  engine::Bound<std::string> Title{*this, "Title", "Shop"};
  engine::Bound<Colour> TitleColour{*this, "TitleColour", Colour(1, 0, 0, 1)};
  // No initial value is given here; the switcher test counts on it reading false, since it expects
  // the off colours before anything is assigned.
  engine::Bound<bool> CanBuy{*this, "CanBuy"};
  engine::Bound<Colour> Grey{*this, "Grey", Colour(0.5f, 0.5f, 0.5f, 1)};
  engine::Bound<Vec2> MapPos{*this, "MapPos", Vec2(3, 4)};
  engine::Bound<float> Offset{*this, "Offset", 7};
  engine::Bound<Vec2> CellSize{*this, "CellSize", Vec2(120, 80)};
  engine::Bound<bool> Pinned{*this, "Pinned", true};
};

// The off colour differs from the 0.5 of Grey, so a test can tell the fixed colour from the
// provider's.
const Colour kOn(0, 1, 0, 1), kOff(0.2f, 0.2f, 0.2f, 1);

class SetterTest : public ::testing::Test {
 protected:
  SetterTest() : world(testing_support::TestOptions(dir)), shop(std::make_unique<ShopTestContext>(world)) {}
  /// A setter of that class on a new object, configured before it is created.
  template <class S>
  S* Make(const std::string& value, std::function<void(S&)> configure = nullptr) {
    auto* o = world.CreateObject(value);
    // Kept inactive until the path and the target are set, because activation is what binds the
    // setter.
    o->SetActive(false);
    auto* s = o->AddComponent<S>();
    // The prefix has to equal the name ShopTestContext hands to its base, not the class name:
    // "CanBuy" becomes "SetterTestContext.CanBuy".
    s->value = "SetterTestContext." + value;
    // Without a configure function the setter keeps an unset target, which is the case the test of
    // missing targets needs.
    if (configure) configure(*s);
    o->SetActive(true);
    return s;
  }
  engine::Text3D* Label() { return world.CreateObject("Label")->AddComponent<engine::Text3D>(); }
  engine::ScreenImage* Image() { return world.CreateObject("Image")->AddComponent<engine::ScreenImage>(); }
  engine::RectTransform* Rect() { return world.CreateObject("Rect")->AddComponent<engine::RectTransform>(); }
  template <class T>
  T* Element() { return world.CreateObject("Element")->AddComponent<T>(); }

  // Members are built in this order and destroyed in reverse: the world needs the directory for
  // its options and the context needs the world, so the context goes first and the directory last.
  testing_support::TempDir dir;
  engine::World world;
  std::unique_ptr<ShopTestContext> shop;
};

TEST_F(SetterTest, TextColourAndPositionFollowTheirValues) {
  auto* title = Label();
  Make<screens::KestUITextSetter>("Title", [&](auto& s) { s.target = engine::Handle<engine::Text3D>(title); });
  Make<screens::KestUITextColorSetter>("TitleColour", [&](auto& s) { s.target = engine::Handle<engine::Text3D>(title); });
  auto* map = Rect();
  Make<screens::RectTransformPositionBinding>("MapPos", [&](auto& s) { s.target = engine::Handle<engine::RectTransform>(map); });
  auto* bar = Rect();
  // A start away from zero shows that the other axis survives: an offset of 7 must turn (1, 2)
  // into (7, 2) for the x binding, and into (1, 7) for the y binding below.
  bar->anchoredPosition = Vec2(1, 2);
  Make<screens::RectTransformXBinding>("Offset", [&](auto& s) { s.target = engine::Handle<engine::RectTransform>(bar); });
  auto* column = Rect();
  column->anchoredPosition = Vec2(1, 2);
  Make<screens::RectTransformYBinding>("Offset", [&](auto& s) { s.target = engine::Handle<engine::RectTransform>(column); });

  // At binding.
  EXPECT_EQ(title->Text(), "Shop");
  EXPECT_EQ(title->colour, Colour(1, 0, 0, 1));
  EXPECT_EQ(map->anchoredPosition, Vec2(3, 4));
  EXPECT_EQ(bar->anchoredPosition, Vec2(7, 2)) << "y kept";
  EXPECT_EQ(column->anchoredPosition, Vec2(1, 7)) << "x kept";
  // At each change.
  shop->Title = "Stall";
  shop->TitleColour = kOn;
  shop->MapPos = Vec2(-392, 0);
  shop->Offset = -5;
  // No frame has run since the assignments, so each setter must have written its element within
  // the assignment itself.
  EXPECT_EQ(title->Text(), "Stall");
  EXPECT_EQ(title->colour, kOn);
  EXPECT_EQ(map->anchoredPosition, Vec2(-392, 0));
  EXPECT_EQ(bar->anchoredPosition, Vec2(-5, 2));
  EXPECT_EQ(column->anchoredPosition, Vec2(1, -5));
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(SetterTest, BoolSwitchersColourTheTargetAndEveryLabel) {
  auto* name = Label();
  auto* price = Label();
  auto* icon = Image();
  auto* button = Image();
  Make<screens::KestUIBoolColorSwitcher>("CanBuy", [&](auto& s) {
    s.target = engine::Handle<engine::Text3D>(name);
    // The switcher colours these labels as well as its target, so price must change although it is
    // no target.
    s._labels = {engine::Handle<engine::Text3D>(price)};
    s._activeColor = kOn;
    s._inactiveColor = kOff;
  });
  Make<screens::GraphicsBoolColorSwitcher>("CanBuy", [&](auto& s) {
    s.target = engine::Handle<engine::ScreenImage>(icon);
    s._activeColor = kOn;
    s._inactiveColor = kOff;
  });
  Make<screens::GraphicColorSwitcher>("CanBuy", [&](auto& s) {
    s.target = engine::Handle<engine::ScreenImage>(button);
    s._enabledColor = kOn;
    s._disabledColor = kOff;
    // Only the disabled side gets a provider. While CanBuy is false the button takes Grey at 0.5
    // instead of the fixed 0.2, and when it is true the fixed enabled colour applies.
    s._disabledColorProvider = "SetterTestContext.Grey";
  });
  EXPECT_EQ(name->colour, kOff);
  EXPECT_EQ(price->colour, kOff);
  EXPECT_EQ(icon->colour, kOff);
  EXPECT_EQ(button->colour, Colour(0.5f, 0.5f, 0.5f, 1)) << "the provider's colour";
  shop->CanBuy = true;
  EXPECT_EQ(name->colour, kOn);
  EXPECT_EQ(price->colour, kOn);
  EXPECT_EQ(icon->colour, kOn);
  EXPECT_EQ(button->colour, kOn) << "no provider: the fixed colour";
}

TEST_F(SetterTest, WithoutTargetNothingAndAWrongTypeIsOneErrorLine) {
  auto* quiet = Make<screens::KestUITextSetter>("Title");
  shop->Title = "Stall";
  // A missing target does not keep the setter from binding; it has nothing to write to and logs no
  // error.
  EXPECT_TRUE(quiet->Bound());
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);

  auto* label = Label();
  Make<screens::KestUITextSetter>("CanBuy", [&](auto& s) { s.target = engine::Handle<engine::Text3D>(label); });
  // A further change and three more frames give the setter chances to complain again, yet the
  // count below must stay at one.
  shop->CanBuy = true;
  world.RunFrames(3);
  EXPECT_EQ(world.GetLog().ErrorCount(), 1);
  EXPECT_TRUE(world.GetLog().Contains("is not a string"));
  EXPECT_EQ(label->Text(), "");
}

TEST_F(SetterTest, ANewerContextOfTheClassTakesOver) {
  auto* title = Label();
  Make<screens::KestUITextSetter>("Title", [&](auto& s) { s.target = engine::Handle<engine::Text3D>(title); });
  // Two contexts now answer to the same name, and the one constructed last is the one the setter
  // should follow.
  auto newer = std::make_unique<ShopTestContext>(world);
  newer->Title = "Forge";
  world.Step();  // not announced by a holder: found at the frame's check
  EXPECT_EQ(title->Text(), "Forge");
  // The older context is shadowed, so its change must not reach the label. The value is kept all
  // the same, and it is what shows once the newer context is gone.
  shop->Title = "Old";
  EXPECT_EQ(title->Text(), "Forge");
  newer.reset();
  world.Step();  // back to the one left
  EXPECT_EQ(title->Text(), "Old");
}

TEST_F(SetterTest, TheGridsCellSizeAndTheIgnoreLayoutFlagFollowTheirValues) {
  auto* grid = Element<engine::GridLayoutGroup>();
  Make<screens::GridViewSizeBinding>("CellSize", [&](auto& s) { s.target = engine::Handle<engine::GridLayoutGroup>(grid); });
  auto* element = Element<engine::LayoutElement>();
  Make<screens::IgnoreLayoutEnabler>("Pinned", [&](auto& s) { s.target = engine::Handle<engine::LayoutElement>(element); });
  EXPECT_EQ(grid->cellSize, Vec2(120, 80));
  EXPECT_TRUE(element->ignoreLayout);
  shop->CellSize = Vec2(64, 64);
  shop->Pinned = false;
  EXPECT_EQ(grid->cellSize, Vec2(64, 64));
  EXPECT_FALSE(element->ignoreLayout);
  shop->Pinned = true;
  EXPECT_TRUE(element->ignoreLayout) << "and back";

  // Bound to a value of another kind: one error line each, the element untouched.
  auto* other = Element<engine::GridLayoutGroup>();
  // Pinned is a bool where a size is expected; the second setter below gets a size where a bool is
  // expected.
  Make<screens::GridViewSizeBinding>("Pinned", [&](auto& s) { s.target = engine::Handle<engine::GridLayoutGroup>(other); });
  auto* loose = Element<engine::LayoutElement>();
  Make<screens::IgnoreLayoutEnabler>("CellSize", [&](auto& s) { s.target = engine::Handle<engine::LayoutElement>(loose); });
  world.RunFrames(3);
  // One line for each of the two mismatched setters, however many frames have run.
  EXPECT_EQ(world.GetLog().ErrorCount(), 2);
  // The size a new grid starts with, set nowhere in this test, which shows the failed binding
  // wrote nothing.
  EXPECT_EQ(other->cellSize, Vec2(100, 100));
  EXPECT_FALSE(loose->ignoreLayout);
}

}  // namespace
