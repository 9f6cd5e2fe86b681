/*
 * Fills the quest window from the game data when an open command arrives on the bus, and turns its
 * button presses into quest commands sent over the same bus. The id in questId_ ties the two
 * halves together: Handle stores it and StartQuestCommand sends it. The player's quest state is
 * read here to tell an offer from the current quest, but not written.
 */
#include "screens/windows/get_quest_window_context.h"

#include <stdexcept>

#include "core/bus/message_bus.h"
#include "core/config/game_data.h"
#include "core/sound/audio_manager.h"
#include "core/state/player_commands.h"
#include "core/state/player_state_controller.h"
#include "engine/binding/registry.h"
#include "engine/world.h"

namespace screens {

CASTLE_CONTEXT(GetQuestWindowContext);

GetQuestWindowContext::GetQuestWindowContext(engine::World& world) : BaseWindowContext(world, kClassName, WindowKind::Animated) {
  AddCommand("StartQuestCommand", &GetQuestWindowContext::StartQuestCommand);
  AddCommand("CancelCommand", &GetQuestWindowContext::CancelCommand);
  AddCommand("CancelQuestCommand", &GetQuestWindowContext::CancelQuestCommand);
}

GetQuestWindowContext::~GetQuestWindowContext() { EndScreen(); }

void GetQuestWindowContext::OnActivate() {
  core::MessageBus::Of(world()).RegisterHandler(*this);
  onBus_ = true;
}

void GetQuestWindowContext::OnDeactivate() {
  // During the world's end the bus may already be gone: never make one here.
  if (onBus_)
    if (auto* bus = world().FindSystem<core::MessageBus>()) bus->UnregisterHandler(*this);
  onBus_ = false;
  BaseWindowContext::OnDeactivate();
}

void GetQuestWindowContext::Handle(const OpenQuestWindowCommand& command) {
  auto& state = core::PlayerStateController::I(world());
  const std::string& current = state.State().Quests().QuestId();
  const std::string id = command.QuestId.empty() ? current : command.QuestId;
  const core::QuestData* quest = core::GameData::Data(world()).FindQuest(id);
  if (!quest) throw std::runtime_error("No quest has the id [" + id + "]");
  // Nothing above this line writes to the window, which is what keeps the old quest shown when the
  // lookup throws.
  questId_ = quest->Id;
  // The ids are compared, not the way the command was sent: with quest "a" current, commands for
  // "" and for "a" both give view mode, and "b" gives offer mode.
  IsViewMode = questId_ == current;
  IsOfferMode = !IsViewMode.Get();
  QuestTitle = quest->Title;
  QuestDescription = quest->Description;
  CoinAmount = quest->GoldCount;
  XpAmount = quest->XpCount;
  ItemAmount = quest->ItemCount;
  // Opened last, so the window appears with its fields already filled.
  OpenWindow();
}

void GetQuestWindowContext::ClickButton() {
  if (auto* audio = core::AudioManager::I(world())) audio->ClickButton();
}

void GetQuestWindowContext::StartQuestCommand() {
  ClickButton();
  core::MessageBus::Of(world()).DispatchCommand(core::StartQuestCommand(questId_));
  CloseWindow();
}

void GetQuestWindowContext::CancelCommand() {
  ClickButton();
  CloseWindow();
}

void GetQuestWindowContext::CancelQuestCommand() {
  ClickButton();
  core::MessageBus::Of(world()).DispatchCommand(core::CancelCurrentQuestCommand());
  CloseWindow();
}

}  // namespace screens
