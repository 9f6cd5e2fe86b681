/*
 * Copies a card's texts and sprite into the bound values and shows them in place of the HUD.
 * Closing brings the HUD back and, if the opener asked for it, has it announce the card. The
 * progress text and icon for that notice wait in the window between the two calls.
 */
#include "screens/windows/card_preview_ui_context.h"

#include "core/sound/audio_manager.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"

namespace screens {

CASTLE_CONTEXT(CardPreviewUIContext);

CardPreviewUIContext::CardPreviewUIContext(engine::World& world)
    : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  AddCommand("CloseWindowCommand", &CardPreviewUIContext::CloseWindowCommand);
}

CardPreviewUIContext::~CardPreviewUIContext() {
  EndScreen();
  world().ClearInstance<CardPreviewUIContext>(this);
}

void CardPreviewUIContext::ClickButton() {
  if (auto* audio = core::AudioManager::I(world())) audio->ClickButton();
}

void CardPreviewUIContext::SetValueAndOpen(const CardPreviewValues& card, bool showCollectedNotif) {
  if (auto* hud = MainUIContext::I(world())) hud->IsEnabled = false;
  ClickButton();
  CardSprite = card.sprite;
  CardType = card.typeText;
  CardName = card.name;
  CardDescription = card.description;
  // Overwritten on each opening: a second card shown with false before the first closes drops the
  // first one's notice.
  _showCollectedNotofication = showCollectedNotif;
  IsEnabled = true;
  progress_ = card.progress;
  icon_ = card.icon;
}

void CardPreviewUIContext::CloseWindowCommand() {
  ClickButton();
  IsEnabled = false;
  auto* hud = MainUIContext::I(world());
  // Without a HUD the flag stays set, so the notice remains pending for a later close.
  if (!hud) return;
  hud->IsEnabled = true;
  if (!_showCollectedNotofication) return;
  // Told once: a second close of the same opening says nothing more.
  _showCollectedNotofication = false;
  hud->ShowSmallNotificationWithTitle(true, progress_, world().System<engine::Localisation>().Translate(kCollectedTerm),
                                      icon_);
}

}  // namespace screens
