/*
 * Shows what the current build place offers and passes the player's presses on to it.
 * SetCurrentBuildPlace has to come first: it keeps the place by handle and writes its texts, price
 * and affordability into the bound values, and the commands then work on whatever that handle
 * still reaches. Opening enables the window here, while buying, and closing as long as the place
 * exists, are left to the place.
 */
#include "screens/windows/build_ui_context.h"

#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "engine/object.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"

namespace screens {

CASTLE_CONTEXT(BuildUIContext);

BuildUIContext::BuildUIContext(engine::World& world) : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  AddCommand("OpenWindowCommand", &BuildUIContext::OpenWindowCommand);
  AddCommand("BuildButtonCommand", &BuildUIContext::BuildButtonCommand);
  AddCommand("CloseWindowCommand", &BuildUIContext::CloseWindowCommand);
}

BuildUIContext::~BuildUIContext() {
  EndScreen();
  world().ClearInstance<BuildUIContext>(this);
}

void BuildUIContext::ClickButton() {
  if (auto* audio = core::AudioManager::I(world())) audio->ClickButton();
}

void BuildUIContext::SetCurrentBuildPlace(IBuildPlace& place) {
  place_ = &place.AsComponent();
  auto& words = world().System<engine::Localisation>();
  TitleText = words.Translate(place.TitleTerm());
  DescriptionText = words.Translate(place.DescriptionTerm());
  const int currency = static_cast<int>(place.PriceCurrency());
  // A currency number outside 0 to 3 gives an empty sprite name instead of reading past the table;
  // 2 gives "GemIcon".
  CurrencyIcon = currency >= 0 && currency < int(std::size(kCurrencyIcons)) ? kCurrencyIcons[currency] : "";
  Price = place.PriceAmount();
  const bool enough = core::PlayerStateController::I(world()).HaveEnoughCurrency(place.PriceCurrency(), place.PriceAmount());
  IsEnoughCurrency = enough;
  NotEnoughCurrency = !enough;
}

IBuildPlace* BuildUIContext::CurrentBuildPlace() const {
  // The handle holds a component, so the interface is reached by a cast across; a null handle
  // casts to null, which the callers test for.
  return dynamic_cast<IBuildPlace*>(place_.Get());
}

void BuildUIContext::OpenWindowCommand() {
  ClickButton();
  auto* place = CurrentBuildPlace();
  if (!place) return;  // the place was bought or went: nothing to show
  IsEnabled = true;
  place->ShowPreview();
}

void BuildUIContext::BuildButtonCommand() {
  ClickButton();
  if (auto* place = CurrentBuildPlace()) place->PurchaseItem();
}

void BuildUIContext::CloseWindowCommand() {
  ClickButton();
  if (auto* place = CurrentBuildPlace()) place->ClosePreview();
  else {  // its place went while it was open
    // ClosePreview cannot run without a place, so the window hides itself and shows the HUD again
    // here.
    IsEnabled = false;
    if (auto* hud = MainUIContext::I(world())) hud->IsEnabled = true;
  }
}

}  // namespace screens
