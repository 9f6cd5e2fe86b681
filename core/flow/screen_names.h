#pragma once
// The class names of the screen contexts that game code reaches by name
// (core/flow/screens.h): one table for every layer, so a name is spelt once.
// A call on a context that is absent is skipped, which cannot tell a window
// not built yet from a misspelt one; the table also lists the windows still
// to come, and a test over the real town lists which of them have no context
// there.
//
// Each entry X(Name) gives the constant core::screens::kName = "Name".

#include <array>
#include <string_view>

namespace core::screens {

// clang-format off
#define CASTLE_SCREEN_NAMES(X)   \
  X(AreYouSureUIContext)         \
  X(ArmyManagementWidowContext)  \
  X(BallistaUIContext)           \
  X(BarracksWindowContext)       \
  X(BuildUIContext)              \
  X(BuyEmptySlotsUIContext)      \
  X(CardPreviewUIContext)        \
  X(CurrentItemsUIContext)       \
  X(GetQuestWindowContext)       \
  X(HeroesInfoUIContext)         \
  X(InfoUIContext)               \
  X(MainUIContext)               \
  X(MiracleStonesUIContext)      \
  X(ModeChangeContext)           \
  X(ModesInfoUIContext)          \
  X(NewspaperUIContext)          \
  X(ProgressWindowContext)       \
  X(SharpenUIContext)            \
  X(SimpleCutSceneContext)       \
  X(SimpleLoadingUIContext)      \
  X(SitdownUIContext)            \
  X(StartUIContext)              \
  X(UpgradeBuildingWindowContext)
// clang-format on

#define CASTLE_SCREEN_NAME_CONSTANT(Name) inline constexpr const char k##Name[] = #Name;
CASTLE_SCREEN_NAMES(CASTLE_SCREEN_NAME_CONSTANT)
#undef CASTLE_SCREEN_NAME_CONSTANT

#define CASTLE_SCREEN_NAME_ENTRY(Name) std::string_view{k##Name},
/// Every name of the table, in its order.
inline constexpr std::array kAllScreenNames = {CASTLE_SCREEN_NAMES(CASTLE_SCREEN_NAME_ENTRY)};
#undef CASTLE_SCREEN_NAME_ENTRY

}  // namespace core::screens
