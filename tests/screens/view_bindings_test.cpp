// The game's view files against the screens of the default town: every
// file loads, every name it binds resolves to a value, list or command of
// the right type on its context, every screen the town holds has a file,
// and the check does report a view that names what its screen lacks.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "engine/assets.h"
#include "engine/binding/registry.h"
#include "engine/binding/view_file.h"
#include "engine/localisation/localisation.h"
#include "screens/flow/mode_change_context.h"
#include "screens/flow/start_ui_context.h"
#include "war_fixtures.h"

namespace {

using engine::ViewFile;
using engine::ViewProblems;
using engine::ViewWidget;

std::string ViewFolder() { return engine::AssetStore::DefaultRoot() + "/views"; }

// Visits a widget before the widgets of its item template, at any depth; an empty item list ends
// the descent. Without it, labels inside list items would be missed.
void EachWidget(const std::vector<ViewWidget>& widgets, const std::function<void(const ViewWidget&)>& fn) {
  for (const auto& w : widgets) {
    fn(w);
    EachWidget(w.item, fn);
  }
}

class ViewBindings : public wartest::WarWorld {
 protected:
  void SetUp() override {
    LoadTown();
    // Play started, as the player does: the banner then has its tip lines,
    // so the items' bindings are checked too.
    auto* start = screens::StartUIContext::I(world);
    ASSERT_NE(start, nullptr);
    // Play does nothing while the language tab is up, so the language is confirmed first.
    if (start->IsLanguagesTabActive) start->SelectButtonCommand();
    start->PlayCommand();
    // The condition is never true, so the run takes its full length, long enough for the banner
    // that follows play to fill its tips.
    RunUntil([] { return false; }, 3);
    views = engine::LoadViewFolder(ViewFolder());
  }
  engine::BindingRegistry& Registry() { return world.System<engine::BindingRegistry>(); }
  // Writes the text to a file and loads it as a real view is loaded, then checks it against the
  // live context it names. An unknown context comes back as a problem line and not as a crash.
  // Each call writes the same file again.
  std::vector<std::string> ProblemsOf(const std::string& text) {
    const std::string path = dir.Write("views/Fixture.json", text);
    const ViewFile view = engine::LoadViewFile(path);
    auto* context = Registry().Find(view.context);
    if (!context) return {"no context " + view.context};
    return ViewProblems(view, *context);
  }
  std::vector<ViewFile> views;
};

TEST_F(ViewBindings, EveryViewFileBindsOnlyWhatItsScreenHas) {
  ASSERT_FALSE(views.empty());
  auto* banner = screens::ModeChangeContext::I(world);
  ASSERT_NE(banner, nullptr);
  EXPECT_FALSE(banner->Tips.Empty()) << "the tip items would go unchecked";
  for (const ViewFile& view : views) {
    // The file name without its extension has to equal the context named inside, so
    // MainUIContext.json must name MainUIContext.
    EXPECT_EQ(std::filesystem::path(view.path).stem().string(), view.context) << view.path;
    engine::BindingContext* context = Registry().Find(view.context);
    // A screen of another scene (the loading screen) is checked on one of its own.
    std::unique_ptr<engine::BindingContext> own;
    // own keeps a freshly made context alive until this pass of the loop ends; context only points
    // to it, or to one that the registry already holds.
    if (!context) {
      own = engine::ContextFactory::Global().Create(view.context, world);
      context = own.get();
    }
    ASSERT_NE(context, nullptr) << view.path << ": no screen context class " << view.context;
    EXPECT_EQ(ViewProblems(view, *context), std::vector<std::string>{}) << view.path;
  }
}

TEST_F(ViewBindings, EveryScreenOfTheTownHasAViewFile) {
  std::set<std::string> files;
  for (const ViewFile& view : views) files.insert(view.context);
  std::set<std::string> screens;
  for (engine::BindingContext* c : Registry().Contexts())
    if (c->Role() == engine::ContextRole::Screen) screens.insert(c->ClassName());
  // A floor on the count: with an empty registry the loop below would pass without checking a
  // thing.
  EXPECT_GE(screens.size(), 10u);
  // Checked in one direction only: a view file with no screen in the town is no failure here.
  for (const std::string& name : screens) EXPECT_TRUE(files.count(name)) << name << " has no view file";
}

TEST_F(ViewBindings, EveryLabelTermIsTranslated) {
  const auto& localisation = world.System<engine::Localisation>();
  int terms = 0;
  for (const ViewFile& view : views)
    EachWidget(view.widgets, [&](const ViewWidget& w) {
      // A label term is optional; only widgets that have one are counted and looked up.
      if (w.labelTerm.empty()) return;
      ++terms;
      EXPECT_TRUE(localisation.HasTerm(w.labelTerm)) << view.path << ": " << w.labelTerm;
    });
  EXPECT_GT(terms, 0);
}

TEST_F(ViewBindings, AViewNamingWhatItsScreenLacksIsReported) {
  // Problems come in reading order, the window's binding first and then widget by widget, and the
  // comparison depends on it. Gems and HealthLevel are valid and add nothing. The last two names
  // exist but have the wrong type: a number takes an int or a float, a bar only a float.
  EXPECT_EQ(ProblemsOf(R"({"context": "MainUIContext", "window": {"open": "IsEnable"}, "widgets": [
      {"kind": "number", "value": "Coin"},
      {"kind": "number", "value": "Gems"},
      {"kind": "bar", "value": "HealthLevel", "visible": "IsHealth"},
      {"kind": "button", "command": "OpenModesInfoPageCommand"},
      {"kind": "number", "value": "ModeName"},
      {"kind": "bar", "value": "CurLevelNum"}]})"),
            (std::vector<std::string>{"IsEnable: no value of MainUIContext", "Coin: no value of MainUIContext",
                                      "IsHealth: no value of MainUIContext",
                                      "OpenModesInfoPageCommand: no command of MainUIContext",
                                      "ModeName: an int or float is needed, it is string",
                                      "CurLevelNum: a float is needed, it is int"}));
  // Names inside a list's item are looked up on the item's context, not the screen's, so Txt is
  // reported against ModeTipItemContext while IsOpened passes. A list that does not exist gives
  // one problem, and its item's names are not reported.
  EXPECT_EQ(ProblemsOf(R"({"context": "ModeChangeContext", "widgets": [
      {"kind": "list", "list": "Tips", "item": [{"kind": "text", "value": "Txt"}, {"kind": "toggle", "value": "IsOpened"}]},
      {"kind": "list", "list": "Tip", "item": [{"kind": "text", "value": "Text"}]}]})"),
            (std::vector<std::string>{"Txt: no value of ModeTipItemContext", "Tip: no list of ModeChangeContext"}));
}

}  // namespace
