// The table of screen names against the default town as the game starts it:
// every name reaches a live context there but for the windows not built
// yet, listed here. A window that lands takes its name off the list; a
// misspelt name in the table shows up as one more missing.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "core/flow/screen_names.h"
#include "engine/binding/registry.h"
#include "town_army_fixture.h"

namespace {

/// Reached by the game's code and skipped while absent.
const std::set<std::string> kNotBuiltYet = {
    "InfoUIContext",
    "NewspaperUIContext", "ProgressWindowContext", "SitdownUIContext",
};

class ScreenNames : public armytest::TownArmy {};

TEST_F(ScreenNames, EveryNameReachesAContextInTheTownButTheWindowsNotBuiltYet) {
  const auto& registry = W().System<engine::BindingRegistry>();
  std::set<std::string> missing;
  for (std::string_view name : core::screens::kAllScreenNames) {
    if (!registry.Find(std::string(name))) missing.insert(std::string(name));
  }
  EXPECT_EQ(missing, kNotBuiltYet) << "a name missing from the town and not on the list is misspelt, or its "
                                      "window lost its holder; one on the list but present has landed";
  for (const auto& name : kNotBuiltYet)
    EXPECT_FALSE(engine::ContextFactory::Global().Has(name))
        << name << " is built: give it a holder in the town's screens and take it off the list";
}

}  // namespace
