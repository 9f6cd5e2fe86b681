// The widgets and setters as scene data configures them: every field by its
// name, object references by path, enums by number.

#include <gtest/gtest.h>

#include "engine/presentation/canvas.h"
#include "presentation_test_support.h"
#include "screens/adapters/input_field_adapters.h"
#include "screens/adapters/string_empty_check.h"
#include "screens/adapters/view_setters.h"
#include "screens/widgets/drag_area.h"
#include "screens/widgets/joystick_highligher.h"
#include "screens/widgets/scaler.h"
#include "screens/widgets/ui_draggable.h"

namespace {

// Loads one scene from JSON and checks that the components come out configured as the data says.
// The text is written to a temporary assets folder, loaded by name and stepped once, after which
// the objects are found by path and their fields read. References in the data are object paths,
// and the type of the field decides which component of that object is meant. No context named
// SceneTestContext is created here, so the bindings have no source and the elements keep the
// values the scene gave them.
constexpr const char* kScene = R"({"objects": [
  {"name": "Joy", "children": [
    {"name": "UL", "components": [{"type": "ScreenImage"}]},
    {"name": "UR", "components": [{"type": "ScreenImage"}]},
    {"name": "DR", "components": [{"type": "ScreenImage"}]},
    {"name": "DL", "components": [{"type": "ScreenImage"}]}
  ], "components": [{"type": "JoystickHighligher", "_elems": ["Joy/UL", "Joy/UR", "Joy/DR", "Joy/DL"]},
                    {"type": "UIButtons"}]},
  {"name": "Window", "components": [{"type": "Scaler", "panel": "Window/Panel", "Canvas": null, "_type": 1},
                                    {"type": "OpenUIs"}],
   "children": [
    {"name": "Panel", "components": [{"type": "RectTransform"}]},
    {"name": "Viewport", "components": [{"type": "RectTransform", "size": [400, 300]}]},
    {"name": "Map", "components": [{"type": "RectTransform", "size": [800, 600]}, {"type": "UIDraggable", "Bounds": "Window/Viewport"}]},
    {"name": "Title", "components": [{"type": "Text3D"},
      {"type": "KestUITextSetter", "value": "SceneTestContext.Title", "target": "Window/Title"},
      {"type": "StringEmptyCheck", "Data": "SceneTestContext.Title"}]}
  ]},
  {"name": "Cameras", "components": [{"type": "DragArea", "_minSensitivity": 0.1, "_maxSensitivity": 2}]},
  {"name": "Grid", "components": [{"type": "GridLayoutGroup", "cellSize": [90, 60]},
    {"type": "GridViewSizeBinding", "value": "SceneTestContext.Cell", "target": "Grid"}]},
  {"name": "Element", "components": [{"type": "LayoutElement", "ignoreLayout": true},
    {"type": "IgnoreLayoutEnabler", "value": "SceneTestContext.Pinned", "target": "Element"}]},
  {"name": "Field", "components": [{"type": "InputField", "text": "Lancelot"},
    {"type": "KestInputFieldTextProvider", "field": "Field", "OnlyUpdateValueOnEndEdit": true},
    {"type": "Kest_InputFieldSynchronizer", "value": "SceneTestContext.Name", "target": "Field",
     "OnlyUpdateValueOnEndEdit": true}]}
]})";

TEST(WidgetsSceneTest, SceneDataSetsEveryField) {
  present_test::TempAssets assets;
  // The file name has to match the name given to LoadScene below: "Widgets" is read from
  // scenes/Widgets.json.
  assets.Write("scenes/Widgets.json", kScene);
  auto world = assets.MakeWorld();
  world->LoadScene("Widgets");
  world->Step();
  // Also shows that neither the null Canvas nor the paths into an absent context count as errors.
  EXPECT_EQ(world->GetLog().ErrorCount(), 0);

  auto* joy = world->Find("Joy")->GetComponent<screens::JoystickHighligher>();
  // An assertion that stops the test, because the lines below index into the list.
  ASSERT_EQ(joy->_elems.size(), 4u);
  // The order of the data is kept: index 2 is the third path, Joy/DR, resolved to the image on
  // that object.
  EXPECT_EQ(joy->_elems[2].Get(), world->Find("Joy/DR")->GetComponent<engine::ScreenImage>());
  EXPECT_FALSE(joy->_elems[0]->Enabled()) << "off when created";

  auto* scaler = world->Find("Window")->GetComponent<screens::Scaler>();
  // The data holds the number 1, which is this enumerator.
  EXPECT_EQ(scaler->_type, screens::Scaler::WindowTypes::SharpenUI);
  // The scaler fits its panel one second after creation, so the run has to go past that.
  world->RunSeconds(1.1);
  // The test sets no screen size, so this relies on the world's default being 1080 high and wide
  // in aspect: 1080 / 1525 * 1.2 is about 0.85.
  EXPECT_FLOAT_EQ(world->Find("Window/Panel")->transform.LocalScale().x, 1080.0f / 1525 * 1.2f);

  auto* map = world->Find("Window/Map")->GetComponent<screens::UIDraggable>();
  EXPECT_EQ(map->Bounds.Get(), world->Find("Window/Viewport")->GetComponent<engine::RectTransform>());
  ASSERT_NE(map->Rect(), nullptr);

  auto* area = world->Find("Cameras")->GetComponent<screens::DragArea>();
  EXPECT_FLOAT_EQ(area->_minSensitivity, 0.1f);
  EXPECT_FLOAT_EQ(area->_maxSensitivity, 2);

  auto* setter = world->Find("Window/Title")->GetComponent<screens::KestUITextSetter>();
  EXPECT_EQ(setter->value, "SceneTestContext.Title");
  EXPECT_FALSE(setter->Bound()) << "no such screen";
  // With no context behind its path the value is absent, and absent counts as empty.
  EXPECT_TRUE(world->Find("Window/Title")->GetComponent<screens::StringEmptyCheck>()->Value());

  auto* grid = world->Find("Grid");
  // The size binding on the same object has no source, so it must leave the 90 by 60 of the scene
  // alone.
  EXPECT_EQ(grid->GetComponent<engine::GridLayoutGroup>()->cellSize, engine::Vec2(90, 60));
  // The target path names the object the binding itself sits on, which is allowed.
  EXPECT_EQ(grid->GetComponent<screens::GridViewSizeBinding>()->target.Get(), grid->GetComponent<engine::GridLayoutGroup>());
  auto* element = world->Find("Element");
  EXPECT_TRUE(element->GetComponent<engine::LayoutElement>()->ignoreLayout);
  EXPECT_EQ(element->GetComponent<screens::IgnoreLayoutEnabler>()->value, "SceneTestContext.Pinned");
  auto* field = world->Find("Field");
  auto* provider = field->GetComponent<screens::KestInputFieldTextProvider>();
  EXPECT_TRUE(provider->OnlyUpdateValueOnEndEdit);
  // The flag above holds back updates until an edit ends, but the first value does not wait for
  // one.
  EXPECT_EQ(provider->Value(), "Lancelot") << "read from its field as it binds";
  auto* sync = field->GetComponent<screens::Kest_InputFieldSynchronizer>();
  EXPECT_TRUE(sync->OnlyUpdateValueOnEndEdit);
  // It watches its field even though the context its value belongs to does not exist.
  EXPECT_TRUE(sync->Observing());
  EXPECT_EQ(sync->target.Get(), field->GetComponent<engine::InputField>());
}

}  // namespace
