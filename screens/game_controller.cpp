#include "screens/game_controller.h"

#include <algorithm>
#include <string>

#include "defence/ballista/ballista_controller.h"
#include "engine/world.h"

namespace screens {

CASTLE_COMPONENT(GameController);

void GameController::OnFirstFrame() { ShowStock(); }

int GameController::GetCurrentArrows() const { return world().Prefs().GetInt(kBlackArrowsKey, 0); }

void GameController::SubstractBlackArrows(int value) {
  // A caller that asks for more than the stock must not leave a debt behind.
  world().Prefs().SetInt(kBlackArrowsKey, std::max(0, GetCurrentArrows() - std::max(0, value)));
  ShowStock();
}

void GameController::AddBlackArrows(int value) {
  if (value <= 0) return;
  if (GetCurrentArrows() == 0)
    if (auto* ballista = world().FindObjectOfType<defence::BallistaController>()) ballista->SpawnArrow();
  world().Prefs().SetInt(kBlackArrowsKey, GetCurrentArrows() + value);
  ShowStock();
}

void GameController::ShowStock() {
  if (auto* label = _blackArrowsText.Get()) label->SetText(std::to_string(GetCurrentArrows()));
}

}  // namespace screens
