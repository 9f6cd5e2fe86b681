// View files: a malformed file fails with one error naming the file, the
// place (a JSON pointer) and the reason; a good one reads back whole; the
// check against a context names each binding it lacks or has of a wrong type.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/binding/context.h"
#include "engine/binding/view_file.h"
#include "presentation_test_support.h"

namespace {

using engine::LoadError;
using engine::LoadViewFile;
using engine::LoadViewFolder;
using engine::ViewFile;
using engine::ViewProblems;
using present_test::TempAssets;

/// Wraps widgets in a view of "Panel".
std::string Widgets(const std::string& widgets) { return R"({"context": "Panel", "widgets": [)" + widgets + "]}"; }

// One row of the table below: a file's text and the error its load must give. The place is
// compared whole while the reason is only searched for, so a message may be reworded around that
// part without breaking the row.
struct Malformed {
  // Also the source of the test's name, so two rows must still differ once their spaces and
  // punctuation have become underscores; GoogleTest refuses duplicate names in a suite.
  const char* what;
  std::string text;
  // A JSON pointer, where the empty string means the whole document. It serves both for text that
  // cannot be parsed and for a key the top object lacks.
  const char* pointer;
  const char* reason;  ///< A part of the message.
};

// Holds nothing of its own: the base class supplies GetParam, and each test body makes its own
// directory, so rows share no files.
class ViewFileLoad : public ::testing::TestWithParam<Malformed> {};

// Runs once per row. An exception of another type than LoadError is not caught here, and
// GoogleTest then reports it as a failure of that row.
TEST_P(ViewFileLoad, AMalformedFileFailsNamingThePlace) {
  const Malformed& m = GetParam();
  TempAssets dir;
  const std::string path = dir.Path("views/Panel.json");
  TempAssets::WriteFile(path, m.text);
  try {
    LoadViewFile(path);
    // FAIL records the failure and returns from the test; with GoogleTest's default settings it
    // throws nothing, so the handler below cannot swallow it.
    FAIL() << m.what << ": loaded";
  } catch (const LoadError& e) {
    EXPECT_EQ(e.File(), path) << m.what;
    // Compared exactly, so an error raised at a parent or a child of the right place fails even
    // when its reason fits.
    EXPECT_EQ(e.JsonPath(), m.pointer) << m.what << ": " << e.what();
    EXPECT_NE(e.Message().find(m.reason), std::string::npos) << m.what << ": " << e.what();
  }
}

// The places follow one rule: a missing key is reported at the object that lacks it, a key that is
// present but wrong at the key itself. A number without a value as the second widget gives
// /widgets/1, while an empty value in the first gives /widgets/0/value. Layout is checked singly
// and then as a sum: x 0.95 with w 0.1 ends at 1.05 and is blamed on w, y 0.5 with h 0.6 ends at
// 1.1 and is blamed on h. A width of 0 is refused, though an x of 0 is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewFileLoad,
    ::testing::Values(
        Malformed{"empty file", "  \n", "", "empty"},
        Malformed{"broken JSON", "{\"context\": \"Panel\",\n \"widgets\": [}", "", "invalid JSON at line 2"},
        Malformed{"deep nesting", std::string(300, '[') + std::string(300, ']'), "", "nests deeper"},
        Malformed{"not an object", "[]", "", "expected an object"},
        Malformed{"no context", R"({"widgets": []})", "", "\"context\""},
        Malformed{"context not a string", R"({"context": 3, "widgets": []})", "/context", "expected a string"},
        Malformed{"empty context", R"({"context": "", "widgets": []})", "/context", "empty name"},
        Malformed{"no widgets", R"({"context": "Panel"})", "", "\"widgets\""},
        Malformed{"widgets not a list", R"({"context": "Panel", "widgets": {}})", "/widgets", "expected an array"},
        Malformed{"misspelt top key", R"({"context": "Panel", "widget": [], "widgets": []})", "/widget", "unknown key"},
        Malformed{"window not an object", R"({"context": "Panel", "window": true, "widgets": []})", "/window",
                  "expected an object"},
        Malformed{"window without open", R"({"context": "Panel", "window": {"seconds": 1}, "widgets": []})", "/window",
                  "\"open\""},
        Malformed{"window length negative",
                  R"({"context": "Panel", "window": {"open": "IsEnabled", "seconds": -1}, "widgets": []})",
                  "/window/seconds", "negative"},
        Malformed{"window length a string",
                  R"({"context": "Panel", "window": {"open": "IsEnabled", "seconds": "1"}, "widgets": []})",
                  "/window/seconds", "expected a number"},
        Malformed{"misspelt window key", R"({"context": "Panel", "window": {"open": "IsEnabled", "ovr": "Done"}, "widgets": []})",
                  "/window/ovr", "unknown key"},
        Malformed{"widget not an object", Widgets(R"(1)"), "/widgets/0", "expected an object"},
        Malformed{"no kind", Widgets(R"({"value": "Coins"})"), "/widgets/0", "\"kind\""},
        Malformed{"unknown kind", Widgets(R"({"kind": "slider", "value": "Coins"})"), "/widgets/0/kind", "unknown kind \"slider\""},
        Malformed{"misspelt widget key", Widgets(R"({"kind": "number", "value": "Coins", "visble": "IsShown"})"),
                  "/widgets/0/visble", "unknown key"},
        Malformed{"number without value", Widgets(R"({"kind": "text", "label": "a"}, {"kind": "number"})"), "/widgets/1",
                  "needs a \"value\""},
        Malformed{"bar without value", Widgets(R"({"kind": "bar", "label": "Health"})"), "/widgets/0", "needs a \"value\""},
        Malformed{"toggle without value", Widgets(R"({"kind": "toggle", "command": "Flip"})"), "/widgets/0", "needs a \"value\""},
        Malformed{"picture without value", Widgets(R"({"kind": "picture"})"), "/widgets/0", "needs a \"value\""},
        Malformed{"text with nothing to show", Widgets(R"({"kind": "text", "visible": "IsShown"})"), "/widgets/0",
                  "a value or a label"},
        Malformed{"button without command", Widgets(R"({"kind": "button", "label": "Go"})"), "/widgets/0", "\"command\""},
        Malformed{"release alone is no button", Widgets(R"({"kind": "button", "release": "Up"})"), "/widgets/0", "\"press\""},
        Malformed{"arg not whole", Widgets(R"({"kind": "button", "press": "Hold", "arg": 1.5})"), "/widgets/0/arg",
                  "whole number"},
        Malformed{"arg a string", Widgets(R"({"kind": "button", "press": "Hold", "arg": "1"})"), "/widgets/0/arg",
                  "whole number"},
        Malformed{"arg out of range", Widgets(R"({"kind": "button", "press": "Hold", "arg": 99999999999})"),
                  "/widgets/0/arg", "outside"},
        Malformed{"toggle with a press", Widgets(R"({"kind": "toggle", "value": "On", "press": "Hold"})"),
                  "/widgets/0/press", "takes no press"},
        Malformed{"text with an arg", Widgets(R"({"kind": "text", "label": "a", "arg": 2})"), "/widgets/0/arg",
                  "takes no arg"},
        Malformed{"button with a value", Widgets(R"({"kind": "button", "command": "Go", "value": "Coins"})"),
                  "/widgets/0/value", "takes no value"},
        Malformed{"minimap with a value", Widgets(R"({"kind": "minimap", "value": "Coins"})"), "/widgets/0/value",
                  "takes no value"},
        Malformed{"number with a command", Widgets(R"({"kind": "number", "value": "Coins", "command": "Go"})"),
                  "/widgets/0/command", "takes no command"},
        Malformed{"text with a list", Widgets(R"({"kind": "text", "value": "Title", "list": "Tips"})"), "/widgets/0/list",
                  "takes no list"},
        Malformed{"items outside a list", Widgets(R"({"kind": "text", "value": "Title", "item": []})"), "/widgets/0/item",
                  "takes no item"},
        Malformed{"list without list", Widgets(R"({"kind": "list", "item": [{"kind": "text", "value": "Text"}]})"),
                  "/widgets/0", "needs a \"list\""},
        Malformed{"list without items", Widgets(R"({"kind": "list", "list": "Tips"})"), "/widgets/0", "\"item\""},
        Malformed{"list with no item widgets", Widgets(R"({"kind": "list", "list": "Tips", "item": []})"), "/widgets/0/item",
                  "\"item\""},
        Malformed{"bad widget inside an item",
                  Widgets(R"({"kind": "list", "list": "Tips", "item": [{"kind": "text", "value": "Text"}, {"kind": "dial"}]})"),
                  "/widgets/0/item/1/kind", "unknown kind"},
        Malformed{"empty bound name", Widgets(R"({"kind": "number", "value": ""})"), "/widgets/0/value", "empty name"},
        Malformed{"visible not a string", Widgets(R"({"kind": "number", "value": "Coins", "visible": true})"),
                  "/widgets/0/visible", "expected a string"},
        Malformed{"text holding an input", Widgets(R"({"kind": "text", "label": "Run", "input": "Run"})"),
                  "/widgets/0/input", "takes no input"},
        Malformed{"panels a string", Widgets(R"({"kind": "number", "value": "Coins", "panels": "IsPanel"})"),
                  "/widgets/0/panels", "an array"},
        Malformed{"a panel not a name", Widgets(R"({"kind": "number", "value": "Coins", "panels": ["IsPanel", 3]})"),
                  "/widgets/0/panels/1", "expected a string"},
        Malformed{"an empty panel name", Widgets(R"({"kind": "number", "value": "Coins", "panels": [""]})"),
                  "/widgets/0/panels/0", "empty name"},
        Malformed{"label and term", Widgets(R"({"kind": "text", "label": "Day", "labelTerm": "Day"})"), "/widgets/0/labelTerm",
                  "both"},
        Malformed{"x left of the screen", Widgets(R"({"kind": "number", "value": "Coins", "x": -0.1})"), "/widgets/0/x",
                  "outside 0..1"},
        Malformed{"y in pixels", Widgets(R"({"kind": "number", "value": "Coins", "y": 40})"), "/widgets/0/y", "outside 0..1"},
        Malformed{"no width", Widgets(R"({"kind": "number", "value": "Coins", "w": 0})"), "/widgets/0/w", "outside 0..1"},
        Malformed{"height a string", Widgets(R"({"kind": "number", "value": "Coins", "h": "0.1"})"), "/widgets/0/h",
                  "expected a number"},
        Malformed{"past the right edge", Widgets(R"({"kind": "number", "value": "Coins", "x": 0.95, "w": 0.1})"),
                  "/widgets/0/w", "right edge"},
        Malformed{"past the bottom edge", Widgets(R"({"kind": "number", "value": "Coins", "y": 0.5, "h": 0.6})"),
                  "/widgets/0/h", "bottom edge"}),
    [](const ::testing::TestParamInfo<Malformed>& info) {
      std::string name;
      // GoogleTest takes only letters, digits and underscores in a parameter's name, so "broken
      // JSON" becomes broken_JSON. The cast matters because isalnum is undefined for a negative
      // char.
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST(ViewFileRead, AMissingFileOrFolderIsALoadErrorNamingIt) {
  TempAssets dir;
  const std::string missing = dir.Path("views/None.json");
  try {
    LoadViewFile(missing);
    FAIL();
  } catch (const LoadError& e) {
    // Only the file is compared here; the place within it and the wording of the reason are left
    // open for a file that cannot be read.
    EXPECT_EQ(e.File(), missing);
  }
  // A folder where a file is wanted is not read as one.
  std::filesystem::create_directories(dir.Path("views/Folder.json"));
  // The existence of the path is not enough: a loader that tested just for that would go on to
  // read a directory. These two checks look at the exception's type alone.
  EXPECT_THROW(LoadViewFile(dir.Path("views/Folder.json")), LoadError);
  EXPECT_THROW(LoadViewFolder(dir.Path("nowhere")), LoadError);
}

// Widgets are checked by index, so the order in the file is part of what must survive the load.
// Adding a widget in the middle of the text shifts the numbers used below.
TEST(ViewFileRead, AGoodFileReadsBackWhole) {
  TempAssets dir;
  const std::string path = dir.Path("views/Panel.json");
  TempAssets::WriteFile(path, R"({
    "context": "Panel",
    "window": {"open": "IsOpened", "over": "AnimOver", "seconds": 0.5},
    "widgets": [
      {"kind": "number", "value": "Coins", "labelTerm": "gold", "visible": "IsShown", "x": 0.02, "y": 0.03, "w": 0.12, "h": 0.05},
      {"kind": "text", "label": "Hello"},
      {"kind": "toggle", "value": "IsOn", "command": "Flip", "label": "", "x": 0.9, "y": 0.95},
      {"kind": "list", "list": "Tips", "x": 0.3, "y": 0.2, "w": 0.4, "h": 0.06,
       "item": [{"kind": "text", "value": "Text", "visible": "IsOpened", "x": 0, "y": 0, "w": 1, "h": 1},
                {"kind": "button", "command": "Pick", "x": 0.8, "w": 0.2, "h": 1}]},
      {"kind": "button", "press": "Hold", "release": "Let", "arg": 3},
      {"kind": "button", "command": "Go", "panels": ["IsOuter", "IsInner"], "visible": "IsShown"},

      {"kind": "button", "input": "Run", "label": "Run"}]})");
  const ViewFile v = LoadViewFile(path);
  // The view keeps the path as it was given, which lets a later message name its file.
  EXPECT_EQ(v.path, path);
  EXPECT_EQ(v.context, "Panel");
  // Stops the test here if no window was read, since the lines below dereference it.
  ASSERT_TRUE(v.window);
  EXPECT_EQ(v.window->open, "IsOpened");
  EXPECT_EQ(v.window->over, "AnimOver");
  EXPECT_FLOAT_EQ(v.window->seconds, 0.5f);
  // Fatal on a mismatch, because the checks below index up to 6 and would otherwise read past the
  // end of the vector.
  ASSERT_EQ(v.widgets.size(), 7u);
  EXPECT_EQ(v.widgets[6].input, "Run") << "a button that only holds an input";
  // An input is enough to make a button valid without a command or a press. On a text widget the
  // same key is an error, as the table of malformed files shows.
  EXPECT_TRUE(v.widgets[6].command.empty());

  const auto& coins = v.widgets[0];
  EXPECT_EQ(coins.kind, "number");
  EXPECT_EQ(coins.value, "Coins");
  EXPECT_EQ(coins.labelTerm, "gold");
  // A label left out reads as an empty string. The file could not have set both: label and
  // labelTerm together are refused at load.
  EXPECT_EQ(coins.label, "");
  EXPECT_EQ(coins.visible, "IsShown");
  // The numbers are decimals in the file and floats here, so they are compared with the few units
  // of rounding that EXPECT_FLOAT_EQ allows.
  EXPECT_FLOAT_EQ(coins.x, 0.02f);
  EXPECT_FLOAT_EQ(coins.y, 0.03f);
  EXPECT_FLOAT_EQ(coins.w, 0.12f);
  EXPECT_FLOAT_EQ(coins.h, 0.05f);

  // Layout left out takes the defaults: the top left, a tenth wide, a twentieth high.
  const auto& hello = v.widgets[1];
  EXPECT_EQ(hello.label, "Hello");
  EXPECT_EQ(hello.value, "");
  EXPECT_FLOAT_EQ(hello.x, 0);
  EXPECT_FLOAT_EQ(hello.y, 0);
  EXPECT_FLOAT_EQ(hello.w, 0.1f);
  EXPECT_FLOAT_EQ(hello.h, 0.05f);

  // This toggle sits at x 0.9 and y 0.95 and takes the default size, so it ends at 0.9 + 0.1 = 1
  // and 0.95 + 0.05 = 1. That the file loads shows that touching the right and bottom edges is
  // allowed; a stricter edge check would reject it here.
  EXPECT_EQ(v.widgets[2].command, "Flip");
  // The same widget has an empty label, which loads, whereas an empty bound name such as a value
  // of "" is an error.
  EXPECT_EQ(v.widgets[2].value, "IsOn");

  const auto& tips = v.widgets[3];
  EXPECT_EQ(tips.list, "Tips");
  // Guards the two indexed reads of the item widgets that follow.
  ASSERT_EQ(tips.item.size(), 2u);
  EXPECT_EQ(tips.item[0].value, "Text");
  EXPECT_EQ(tips.item[0].visible, "IsOpened");
  // The list itself starts at 0.3 and is 0.4 wide, yet its item may be a full 1 wide. An item's
  // layout is therefore held to 0..1 by its own numbers, without the list's offset or size; adding
  // them would give 0.3 + 1 = 1.3 and fail the load.
  EXPECT_FLOAT_EQ(tips.item[0].w, 1);
  EXPECT_EQ(tips.item[1].command, "Pick");
  EXPECT_FLOAT_EQ(tips.item[1].x, 0.8f);
  EXPECT_FALSE(tips.item[1].arg) << "no arg: a list's command takes the item's place";

  // A held button: no click command, its press and release, and the number it hands them.
  const auto& held = v.widgets[4];
  EXPECT_EQ(held.command, "");
  EXPECT_EQ(held.press, "Hold");
  EXPECT_EQ(held.release, "Let");
  // The arg is optional and must be present before it is dereferenced. Absent is a state of its
  // own, not the same as 0, as the list's button above shows.
  ASSERT_TRUE(held.arg);
  EXPECT_EQ(*held.arg, 3);
  EXPECT_TRUE(held.panels.empty());

  // A button in a panel within a panel: the outermost first.
  EXPECT_EQ(v.widgets[5].panels, (std::vector<std::string>{"IsOuter", "IsInner"}));
  EXPECT_EQ(v.widgets[5].visible, "IsShown");
}

// Of a window's keys only open is required. An end command left out reads as an empty string and
// the length as 0.3, and a view with an empty list of widgets is valid.
TEST(ViewFileRead, AWindowWithoutItsEndCommandTakesTheDefaultLength) {
  TempAssets dir;
  const std::string path = dir.Path("Panel.json");
  TempAssets::WriteFile(path, R"({"context": "Panel", "window": {"open": "IsEnabled"}, "widgets": []})");
  const ViewFile v = LoadViewFile(path);
  ASSERT_TRUE(v.window);
  EXPECT_EQ(v.window->over, "");
  EXPECT_FLOAT_EQ(v.window->seconds, 0.3f);
  EXPECT_TRUE(v.widgets.empty());
}

// B is written before A, so the order checked below comes from the file names and not from the
// order of creation.
TEST(ViewFileRead, AFolderReadsItsJsonFilesByNameAndABadOneNamesItself) {
  TempAssets dir;
  const std::string folder = dir.Path("views");
  TempAssets::WriteFile(folder + "/B.json", R"({"context": "B", "widgets": []})");
  TempAssets::WriteFile(folder + "/A.json", R"({"context": "A", "widgets": []})");
  // This text is not JSON and would fail the load if it were read, so the success below also
  // proves that files of other extensions are passed over.
  TempAssets::WriteFile(folder + "/notes.txt", "not a view");
  const auto views = LoadViewFolder(folder);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].context, "A");
  EXPECT_EQ(views[1].context, "B");
  // The path is the folder as given, a slash and the file name; the failing case below relies on
  // the same form.
  EXPECT_EQ(views[1].path, folder + "/B.json");

  // One bad file fails the whole folder: the two good views are not returned without it. The bar
  // lacks its value, so the place is the widget itself.
  TempAssets::WriteFile(folder + "/C.json", R"({"context": "C", "widgets": [{"kind": "bar"}]})");
  try {
    LoadViewFolder(folder);
    FAIL();
  } catch (const LoadError& e) {
    EXPECT_EQ(e.File(), folder + "/C.json");
    EXPECT_EQ(e.JsonPath(), "/widgets/0");
  }
}

// --- The check against a context ---

class PanelTip : public engine::BindingContext {
 public:
  // The name given here is the one problem messages quote, as in "Drop: no command of PanelTip".
  explicit PanelTip(engine::World& w) : BindingContext(w, "PanelTip", engine::ContextRole::Item) {
    // The commands of both contexts do nothing, because these tests look up names and types and
    // check no effect of a call.
    AddCommand("Pick", [] {});
  }
  // The base class is constructed before the members, so *this is already a usable context here.
  // The string is the name view files use, and it need not match the member's.
  engine::Bound<std::string> Text{*this, "Text"};
  // Serves the mismatch case: a text widget in a list item that binds to this int must be
  // reported.
  engine::Bound<int> Count{*this, "Count"};
};

// Offers a bool, an int, a float, a string, a vec4, lists and commands with and without a number,
// so that each kind of widget can be given both a fitting and an unfitting binding. Renaming or
// retyping a member changes the messages expected below.
class Panel : public engine::BindingContext {
 public:
  explicit Panel(engine::World& w) : BindingContext(w, "Panel") {
    AddCommand("Go", [] {});
    AddCommand("AnimOver", [] {});
    // A button that presses this and releases the plain Go, with an arg of 2, resolves without a
    // problem: an arg does not demand that both of its commands take a number.
    AddIntCommand("Pay", [](int) {});
  }
  engine::Bound<bool> IsOpened{*this, "IsOpened"};
  engine::Bound<bool> IsShown{*this, "IsShown"};
  engine::Bound<int> Coins{*this, "Coins"};
  engine::Bound<float> Progress{*this, "Progress"};
  engine::Bound<std::string> Title{*this, "Title"};
  // Used as a type that a picture does not accept, so its message covers the vec4 name.
  engine::Bound<glm::vec4> Tint{*this, "Tint"};
  engine::BoundList<PanelTip> Tips{*this, "Tips"};
  // Stays without items on purpose of the test on empty lists; filling it in SetUp would make the
  // unknown name in that test a problem.
  engine::BoundList<PanelTip> Empty{*this, "Empty"};
};

class ViewCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    world = assets.MakeWorld();
    panel = std::make_unique<Panel>(*world);
    // Item widgets are checked against an item that exists. Without this one, the Count and Drop
    // problems expected below would not be found.
    panel->Tips.Emplace(*world);
  }
  // Writes the text, loads it and checks it against the panel. The text must be a well-formed
  // view, since a LoadError would leave this function and fail the test before any binding is
  // looked at. Each call overwrites the same file, so a test can call it repeatedly.
  std::vector<std::string> Problems(const std::string& text) {
    const std::string path = assets.Path("views/Panel.json");
    TempAssets::WriteFile(path, text);
    return ViewProblems(LoadViewFile(path), *panel);
  }
  // Members are destroyed in reverse order: the panel goes first, then the world it was built on,
  // then the assets. Moving the panel above the world would destroy the world while the panel
  // still exists.
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<Panel> panel;
};

// Shows what is accepted beyond the obvious: a number takes an int or a float, a picture takes a
// string, and visible takes the string Title as well as a bool.
TEST_F(ViewCheck, EveryBindingOfTheRightTypeResolves) {
  EXPECT_EQ(Problems(R"({"context": "Panel", "window": {"open": "IsOpened", "over": "AnimOver"}, "widgets": [
      {"kind": "number", "value": "Coins", "visible": "IsShown"},
      {"kind": "button", "command": "Go", "visible": "Title"},
      {"kind": "number", "value": "Progress"},
      {"kind": "bar", "value": "Progress"},
      {"kind": "text", "value": "Title"},
      {"kind": "text", "label": "no binding"},
      {"kind": "picture", "value": "Title"},
      {"kind": "toggle", "value": "IsShown", "command": "Go"},
      {"kind": "button", "command": "Go"},
      {"kind": "button", "press": "Pay", "release": "Go", "arg": 2},
      {"kind": "list", "list": "Tips", "item": [{"kind": "text", "value": "Text"}, {"kind": "button", "command": "Pick"}]}]})"),
            std::vector<std::string>{});
}

// Repeats are dropped by the whole message, not by the name. Coins appears three times because it
// is wrong in three ways, needed as a bool, a float and a string, while the second IsHidden adds
// nothing. Progress is unfit both as the toggle's value and as a panel, but both give the same
// words and so one line.
TEST_F(ViewCheck, EachMissingNameAndWrongTypeIsToldOnce) {
  const auto problems = Problems(R"({"context": "Panel", "window": {"open": "Coins", "over": "Ended"}, "widgets": [
      {"kind": "number", "value": "Cions"},
      {"kind": "number", "value": "Title"},
      {"kind": "bar", "value": "Coins"},
      {"kind": "text", "value": "Coins"},
      {"kind": "toggle", "value": "Progress"},
      {"kind": "picture", "value": "Tint"},
      {"kind": "number", "value": "Coins", "visible": "IsHidden"},
      {"kind": "number", "value": "Coins", "visible": "IsHidden"},
      {"kind": "number", "value": "Coins", "panels": ["IsShown", "IsPanel", "Progress"]},
      {"kind": "text", "value": "Tips"},
      {"kind": "button", "command": "Stop"},
      {"kind": "button", "command": "Go", "press": "Hold", "release": "Let"},
      {"kind": "list", "list": "Tipps", "item": [{"kind": "text", "value": "Text"}]},
      {"kind": "list", "list": "Tips", "item": [{"kind": "text", "value": "Count"}, {"kind": "button", "command": "Drop"}]}]})");
  // The order is that of the file: the window first, then the widgets from the top, with a list's
  // items at the place of the list. Tips is a list, so asking for it as a value finds none. The
  // misspelt Tipps gives a single line, and its item's Text is not looked up on the panel instead.
  const std::vector<std::string> expected = {
      "Coins: a bool is needed, it is int",
      "Ended: no command of Panel",
      "Cions: no value of Panel",
      "Title: an int or float is needed, it is string",
      "Coins: a float is needed, it is int",
      "Coins: a string is needed, it is int",
      "Progress: a bool is needed, it is float",
      "Tint: a string is needed, it is vec4",
      "IsHidden: no value of Panel",
      "IsPanel: no value of Panel",
      "Tips: no value of Panel",
      "Stop: no command of Panel",
      "Hold: no command of Panel",
      "Let: no command of Panel",
      "Tipps: no list of Panel",
      "Count: a string is needed, it is int",
      "Drop: no command of PanelTip",
  };
  EXPECT_EQ(problems, expected);
}

// With no item in the list there is nothing to check "Nothing" against, so even a name that
// PanelTip lacks passes. A clean result for a list therefore says little unless it holds an item.
TEST_F(ViewCheck, AnEmptyListLeavesItsItemsUncheckedAndAnotherContextIsTold) {
  EXPECT_EQ(Problems(R"({"context": "Panel", "widgets": [
      {"kind": "list", "list": "Empty", "item": [{"kind": "text", "value": "Nothing"}]}]})"),
            std::vector<std::string>{});
  // The widgets are left empty so that the mismatch of names is the one thing to report; its
  // message must hold both the file's context and the panel's.
  const auto problems = Problems(R"({"context": "Other", "widgets": []})");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("Other"), std::string::npos);
  EXPECT_NE(problems[0].find("Panel"), std::string::npos);
}

}  // namespace
