// The small view components of the screens, headless: the joystick's
// quadrant highlight, the window scaler, the draggable map panel, the
// pointer-down flag of the on-screen buttons, the barracks' trigger zone and
// the empty-text check views bind to.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/partners.h"
#include "core/sound/audio_manager.h"
#include "engine/binding/registry.h"
#include "engine/input/input.h"
#include "engine/presentation/audio.h"
#include "engine/presentation/canvas.h"
#include "engine/presentation/methods.h"
#include "engine/presentation/render.h"
#include "engine/presentation/view_animation.h"
#include "engine/binding/view_bindings.h"
#include "screens/adapters/string_empty_check.h"
#include "screens/widgets/joystick_highligher.h"
#include "screens/widgets/open_uis.h"
#include "screens/widgets/scaler.h"
#include "screens/widgets/ui_buttons.h"
#include "screens/widgets/ui_draggable.h"
#include "screens/window_context.h"
#include "temp_dir.h"

namespace {

using engine::Vec2;

// Drives the small screen components in a world without a display. The fixtures built on this one
// create objects inactive, fill in the fields and then activate them, since the components take up
// their configuration on activation. Tests then feed in stick, pointer and drag input, or call the
// components' methods directly, and read the effect on images, rectangles, window states and log
// lines. Stick moves act at once, while drags and pointer presses need a world step before they
// count. The last tests cover the check for empty text, first as a plain function and then bound
// to a context that comes and goes.
class WidgetWorld : public ::testing::Test {
 protected:
  WidgetWorld() : world(testing_support::TestOptions(dir)) {}
  engine::Input& Input() { return world.System<engine::Input>(); }
  /// An inactive object: fields are set before its components are created, as a scene load does.
  engine::GameObject* Inactive(const std::string& name, engine::GameObject* parent = nullptr) {
    auto* o = world.CreateObject(name, parent);
    o->SetActive(false);
    return o;
  }
  testing_support::TempDir dir;
  engine::World world;
};

// --- Joystick quadrants ---

class JoystickTest : public WidgetWorld {
 protected:
  engine::ScreenImage* Image(const std::string& name) {
    auto* image = world.CreateObject(name)->AddComponent<engine::ScreenImage>();
    // Switched on by hand, so that "0000" right after Make proves the highlighter turned the
    // images off.
    image->SetEnabled(true);
    return image;
  }
  screens::JoystickHighligher* Make(int images) {
    auto* o = Inactive("Joystick");
    auto* h = o->AddComponent<screens::JoystickHighligher>();
    for (int i = 0; i < images; ++i) {
      lit[i] = Image("Quadrant" + std::to_string(i));
      // Filled while the object is inactive, so the highlighter finds the full list, or the wrong
      // number of images, when it is activated.
      h->_elems.emplace_back(lit[i]);
    }
    o->SetActive(true);
    return h;
  }
  /// Which images show, as "0100".
  std::string Lit(int images = 4) const {
    std::string s;
    // Position i of the text stands for image i, in the order they were added to _elems.
    for (int i = 0; i < images; ++i) s += lit[i]->Enabled() ? '1' : '0';
    return s;
  }
  // Room for one image more than the highlighter accepts; Make must not be asked for more than
  // five.
  engine::ScreenImage* lit[5] = {};
};

TEST_F(JoystickTest, LightsTheQuadrantOfTheStickAndNoneOnAnAxis) {
  Make(4);
  EXPECT_EQ(Lit(), "0000") << "all off when created";
  struct Case {
    Vec2 stick;
    const char* lit;
  } cases[] = {
      {{-0.5f, 0.5f}, "1000"},  // up-left
      {{0.5f, 0.5f}, "0100"},   // up-right
      {{0.5f, -0.5f}, "0010"},  // down-right
      {{-0.5f, -0.5f}, "0001"}, // down-left
      {{0, 1}, "0000"},         // straight up lies on an axis
      {{0.3f, 0.3f}, "0100"},
      {{1, 0}, "0000"},
      {{-1, 0}, "0000"},
      {{0, -0.2f}, "0000"},
      {{-1e-6f, 1e-6f}, "1000"}, // only exactly 0 counts as the axis
      {{0, 0}, "0000"},
  };
  // The cases share one highlighter, so each also checks that the quadrant before it went dark:
  // after "1000" the next must read "0100", not "1100".
  for (const auto& c : cases) {
    Input().SetJoystick(c.stick);
    EXPECT_EQ(Lit(), c.lit) << c.stick.x << ", " << c.stick.y;
  }
}

TEST_F(JoystickTest, WithoutExactlyFourImagesItSaysSoOnceAndLightsNothing) {
  // One image too few and one too many.
  for (int images : {3, 5}) {
    // Drops the line logged in the first pass, so that the second pass again counts exactly one.
    world.GetLog().ClearCaptured();
    Make(images);
    EXPECT_EQ(world.GetLog().LinesAt(engine::LogLevel::Error).size(), 1u) << images;
    Input().SetJoystick({0.5f, 0.5f});
    Input().SetJoystick({-0.5f, -0.5f});
    EXPECT_EQ(Lit(images), std::string(std::size_t(images), '0')) << images;
    // Centres the stick, so the second highlighter is created under the same conditions as the
    // first.
    Input().SetJoystick({0, 0});
  }
}

// --- Window scaler ---

TEST(ScalerTest, ScaleFollowsScreenHeightAspectAndWindow) {
  using T = screens::Scaler::WindowTypes;
  // The scale is height / 1525, times 0.91 when width / height is not above 1.3, times 1.2 for
  // SharpenUI or 1.03 for UpgradePanel. For 1000 by 800 the aspect is 1.25, so UpgradePanel gives
  // 800 / 1525 * 0.91 * 1.03, about 0.492.
  struct Case {
    int w, h;
    T type;
    float scale;
  } cases[] = {
      {2340, 1080, T::SharpenUI, 1080.0f / 1525 * 1.2f},            // wide
      {2340, 1080, T::UpgradePanel, 1080.0f / 1525 * 1.03f},
      {1024, 768, T::UpgradePanel, 768.0f / 1525 * 1.03f},          // 1.33 still counts as wide
      {1000, 800, T::UpgradePanel, 800.0f / 1525 * 0.91f * 1.03f},  // 1.25: narrow
      {1000, 800, T::SharpenUI, 800.0f / 1525 * 0.91f * 1.2f},
      {1300, 1000, T::SharpenUI, 1000.0f / 1525 * 0.91f * 1.2f},    // exactly 1.3 is not above it
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(screens::Scaler::ScaleFor(c.w, c.h, c.type), c.scale) << c.w << "x" << c.h << " " << int(c.type);
  // With the window's factor divided out, what remains is the plain height ratio 1080 / 1525.
  EXPECT_NEAR(screens::Scaler::ScaleFor(2340, 1080, T::SharpenUI) / 1.2f, 0.708f, 1e-3f);
}

TEST_F(WidgetWorld, TheScalerFitsItsPanelOnceASecondAfterCreation) {
  auto& screen = world.System<engine::RenderSettings>();
  screen.screenWidth = 2340;
  screen.screenHeight = 1080;
  auto* panel = world.CreateObject("Panel")->AddComponent<engine::RectTransform>();
  auto* o = Inactive("Window");
  auto* scaler = o->AddComponent<screens::Scaler>();
  scaler->panel = engine::Handle<engine::RectTransform>(panel);
  scaler->_type = screens::Scaler::WindowTypes::SharpenUI;
  o->SetActive(true);
  // Taken right after activation, where the one second starts. The checks at 0.95 and 1.05 leave
  // room for the length of a frame on either side.
  const double t0 = world.Clock().time;
  while (world.Clock().time < t0 + 0.95) world.Step();
  EXPECT_EQ(panel->transform().LocalScale(), engine::Vec3(1)) << "not before the second";
  while (world.Clock().time < t0 + 1.05) world.Step();
  EXPECT_FLOAT_EQ(panel->transform().LocalScale().x, 1080.0f / 1525 * 1.2f);
  // The scale is uniform: all three axes equal x.
  EXPECT_EQ(panel->transform().LocalScale(), engine::Vec3(panel->transform().LocalScale().x));

  // Once: a later change of the screen is not followed.
  screen.screenHeight = 768;
  world.RunSeconds(2);
  EXPECT_FLOAT_EQ(panel->transform().LocalScale().x, 1080.0f / 1525 * 1.2f);
}

// --- Draggable map ---

class DraggableTest : public WidgetWorld {
 protected:
  screens::UIDraggable* Make(Vec2 size, Vec2 viewport) {
    auto* view = world.CreateObject("Viewport")->AddComponent<engine::RectTransform>();
    view->size = viewport;
    auto* o = Inactive("Map");
    o->AddComponent<engine::RectTransform>()->size = size;
    auto* d = o->AddComponent<screens::UIDraggable>();
    // Set before activation, like the size above; the limits of a drag come from comparing these
    // two rectangles.
    d->Bounds = engine::Handle<engine::RectTransform>(view);
    o->SetActive(true);
    return d;
  }
  Vec2 DragBy(screens::UIDraggable* d, Vec2 by) {
    Input().AddDrag(by);
    // The drag is only queued until a step runs. The position returned is the running total, so
    // successive calls build on each other.
    world.Step();
    return d->Rect()->anchoredPosition;
  }
};

TEST_F(DraggableTest, APanelLargerThanItsViewportKeepsItCovered) {
  auto* map = Make({1000, 600}, {400, 300});  // may move 300 either way in x, 150 in y
  // The limit on each axis is half the difference in size: (1000 - 400) / 2 = 300 and (600 - 300)
  // / 2 = 150. The drags add up from case to case, so 100 + 500 is held at 300. What goes past a
  // limit is dropped, not remembered: after -2000 the panel stands at -300, and a drag of 50 moves
  // it straight to -250.
  struct Case {
    Vec2 drag, at;
  } cases[] = {
      {{100, 50}, {100, 50}},
      {{500, 0}, {300, 50}},      // held at the left edge of the panel
      {{0, 500}, {300, 150}},
      {{-2000, -2000}, {-300, -150}},
      {{50, 20}, {-250, -130}},
  };
  for (const auto& c : cases) EXPECT_EQ(DragBy(map, c.drag), c.at) << c.drag.x << ", " << c.drag.y;
}

TEST_F(DraggableTest, APanelSmallerThanItsViewportSitsAtHalfTheDifference) {
  auto* map = Make({200, 100}, {400, 300});
  // (200 - 400) / 2 and (100 - 300) / 2 are both -100, so each drag ends at the same point
  // whatever its direction or length.
  for (Vec2 drag : {Vec2(10, 10), Vec2(-500, 300), Vec2(1000, -1000)})
    EXPECT_EQ(DragBy(map, drag), Vec2(-100, -100)) << drag.x << ", " << drag.y;
}

TEST_F(DraggableTest, ResetPosAndNoDragsWhileHiddenOrDisabled) {
  // Large enough to move 800 either way in x and 350 in y, so none of the positions below is cut
  // off by a limit.
  auto* map = Make({2000, 1000}, {400, 300});
  map->ResetPos();
  EXPECT_EQ(map->Rect()->anchoredPosition, Vec2(-392, 0));
  map->SetEnabled(false);
  EXPECT_EQ(DragBy(map, {40, 40}), Vec2(-392, 0));
  map->SetEnabled(true);
  map->gameObject().SetActive(false);
  EXPECT_EQ(DragBy(map, {40, 40}), Vec2(-392, 0)) << "a hidden window's map stays put";
  map->gameObject().SetActive(true);
  // -392 + 40 = -352. The two drags made while the map was disabled or hidden were not saved up,
  // or x would be further along.
  EXPECT_EQ(DragBy(map, {40, 40}), Vec2(-352, 40));
  // Reached by name as a view's button would.
  EXPECT_EQ(engine::CallMethod(map->gameObject(), "ResetPos"), 1);
  EXPECT_EQ(map->Rect()->anchoredPosition, Vec2(-392, 0));
}

/// The army window hands its view the map as a bound value.
class MapWindowTestContext final : public engine::BindingContext {
 public:
  explicit MapWindowTestContext(engine::World& w) : BindingContext(w, "MapWindowTestContext") {}
  engine::Bound<engine::Handle<screens::UIDraggable>> DraggableMap{*this, "DraggableMap"};
};

TEST_F(DraggableTest, TheMapTravelsAsABoundValueByItsObjectsPath) {
  auto* map = Make({2000, 1000}, {400, 300});
  MapWindowTestContext window(world);
  auto& registry = world.System<engine::BindingRegistry>();
  // A handle that points at nothing reads as null through the registry.
  EXPECT_TRUE(registry.Get("MapWindowTestContext.DraggableMap").is_null());
  // Writing the path of an object sets the handle to the UIDraggable on it. "Map" is the name Make
  // gives the object, which has no parent, so the name is the whole path.
  registry.Set("MapWindowTestContext.DraggableMap", "Map");
  // The first Get takes the handle out of the bound value, the second takes the component out of
  // the handle.
  EXPECT_EQ(window.DraggableMap.Get().Get(), map);
  EXPECT_EQ(registry.Get("MapWindowTestContext.DraggableMap"), "Map");
}

// --- On-screen buttons ---

TEST_F(WidgetWorld, AButtonMarksAPressThatWentDownThisFrameOnly) {
  auto* button = world.CreateObject("Attack")->AddComponent<screens::UIButtons>();
  button->OnPointerDown();
  EXPECT_FALSE(button->dragInterected) << "no press went down";
  Input().SetPointer(true);
  // The step brings the press into the current frame; without it the button would have no new
  // press to see.
  world.Step();
  button->OnPointerDown();
  EXPECT_TRUE(button->dragInterected);
  button->Release();
  world.Step();  // still held, but it went down a frame ago
  button->OnPointerDown();
  EXPECT_FALSE(button->dragInterected);
}

// --- The barracks' zone ---

struct HeroStandIn final : engine::Component, core::IPlayerCharacter {
  // The hero differs from the plain object in the zone test by carrying this interface; the
  // particle call has nothing to do here.
  void GoldCollectParticle() override {}
};

/// Just the window base, under the barracks window's name.
class BarracksStandIn final : public screens::BaseWindowContext {
 public:
  // The name must be the one the zone looks for, and the animated kind gives the window its
  // opening and closing states.
  explicit BarracksStandIn(engine::World& w) : BaseWindowContext(w, "BarracksWindowContext", screens::WindowKind::Animated) {}
  // Called from the most derived destructor, because once a base destructor runs, virtual calls no
  // longer reach this class.
  ~BarracksStandIn() override { EndScreen(); }
};

class BarracksZoneTest : public WidgetWorld {
 protected:
  BarracksZoneTest() {
    hero = world.CreateObject("Hero");
    hero->AddComponent<HeroStandIn>();
    // The audio manager gets its source before the hub is activated; the zone below has no fields
    // to fill and is created active.
    auto* hub = Inactive("Audio");
    interact = hub->AddComponent<engine::AudioSource>();
    auto* audio = hub->AddComponent<core::AudioManager>();
    audio->_interact = core::AudioManager::Source(interact);
    hub->SetActive(true);
    zone = world.CreateObject("Barracks")->AddComponent<screens::OpenUIs>();
  }
  engine::GameObject* hero = nullptr;
  engine::AudioSource* interact = nullptr;
  screens::OpenUIs* zone = nullptr;
};

TEST_F(BarracksZoneTest, TheHeroWalkingInOpensTheWindowAndWalkingOutClosesIt) {
  BarracksStandIn window(world);
  window.Activate();
  // An object without the hero's component must neither play the sound nor open the window.
  zone->ColliderObjectEntered(*world.CreateObject("Baker"));
  EXPECT_FALSE(interact->IsPlaying());
  EXPECT_STREQ(window.StateName(), "closed");

  zone->ColliderObjectEntered(*hero);
  EXPECT_TRUE(interact->IsPlaying());
  EXPECT_STREQ(window.StateName(), "opening");
  // No view runs here, so the test itself reports the end of the clip; until then the window would
  // stay at "opening".
  window.OpenAnimOver();
  zone->ColliderObjectExited(*hero);
  EXPECT_STREQ(window.StateName(), "closing");
  window.OpenAnimOver();
  EXPECT_STREQ(window.StateName(), "closed");

  // The zone's button opens it too; an open window stays as it is.
  EXPECT_EQ(engine::CallMethod(zone->gameObject(), "OpenBarracksWindow"), 1);
  EXPECT_STREQ(window.StateName(), "opening");
  window.OpenAnimOver();
  zone->OpenBarracksWindow();
  EXPECT_STREQ(window.StateName(), "open");
  // The method can be reached by name and leaves the barracks window as it was.
  EXPECT_EQ(engine::CallMethod(zone->gameObject(), "OpenProgressUIWindow"), 1);
  EXPECT_STREQ(window.StateName(), "open");
}

TEST_F(BarracksZoneTest, WithoutTheWindowOnlyTheSoundPlays) {
  zone->ColliderObjectEntered(*hero);
  zone->OpenBarracksWindow();
  zone->ColliderObjectExited(*hero);
  EXPECT_TRUE(interact->IsPlaying());
  // A missing window is an ordinary case for the zone: entering, pressing and leaving log neither
  // a warning nor an error.
  EXPECT_EQ(world.GetLog().LinesAt(engine::LogLevel::Warning).size(), 0u);
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

// --- Empty-text check ---

TEST(StringEmptyCheckTest, AbsentNullAndEmptyAreEmptyAnythingElseIsNot) {
  // Only a missing value, null or text of length zero is empty. A space is text, and zero, false
  // and an empty array are present values.
  struct Case {
    engine::Json value;
    bool empty;
  } cases[] = {
      {engine::Json(), true},        // absent
      {engine::Json(nullptr), true},
      {engine::Json(""), true},
      {engine::Json("a"), false},
      {engine::Json(" "), false},
      {engine::Json(0), false},      // another kind of value, present
      {engine::Json(false), false},
      {engine::Json::array(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(screens::IsStringEmpty(c.value), c.empty) << c.value.dump();
}

class QuestOffer final : public engine::BindingContext {
 public:
  explicit QuestOffer(engine::World& w) : BindingContext(w, "QuestOfferTestContext") {}
  engine::Bound<std::string> QuestId{*this, "QuestId"};
  engine::Bound<int> Count{*this, "Count"};
};

TEST_F(WidgetWorld, TheEmptyCheckFollowsItsValueAndItsNewestContext) {
  auto* o = Inactive("QuestButton");
  auto* check = o->AddComponent<screens::StringEmptyCheck>();
  check->Data = "QuestOfferTestContext.QuestId";
  o->SetActive(true);
  EXPECT_TRUE(check->Value()) << "no context: absent";
  int changes = 0;
  // Subscribed after activation, so the first reading is not counted, only the changes that
  // follow.
  auto sub = check->ValueChanged.Subscribe([&](bool) { ++changes; });

  auto offer = std::make_unique<QuestOffer>(world);
  offer->QuestId = "q7";
  // Announcing makes the check take up the new context at once, with no step. The id is set
  // beforehand, so the move from absent to "q7" counts as a single change.
  world.System<engine::BindingRegistry>().Announce(*offer);
  EXPECT_FALSE(check->Value());
  offer->QuestId = "";
  EXPECT_TRUE(check->Value());
  offer->QuestId = "a";
  EXPECT_FALSE(check->Value());
  // From empty to not empty with "q7", back to empty when it is cleared, and to not empty again
  // with "a".
  EXPECT_EQ(changes, 3);

  offer.reset();  // the screen goes: noticed at the frame's check
  world.Step();
  EXPECT_TRUE(check->Value());

  // A present value of another kind is not empty.
  auto other = std::make_unique<QuestOffer>(world);
  // The path is changed on a live component, and the new context is not announced, so both are
  // picked up by the step that follows.
  check->Data = "QuestOfferTestContext.Count";
  world.Step();
  EXPECT_FALSE(check->Value());
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

}  // namespace
