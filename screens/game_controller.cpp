/*
 * Holds the stocks of currencies and black arrows, the wave and the day as integers in the
 * preference store, and mirrors each onto an optional scene label. Creation seeds and reads wave
 * and day; the stocks get their start values only on the first frame, so on a first start a getter
 * called earlier returns 0. From then on the stocks are read from the store at each use, while
 * wave and day live in members that are raised first and then written out. Black arrows differ
 * from the currencies: they cannot go below 0, and filling an empty stock also calls on the wall
 * ballista.
 */
#include "screens/game_controller.h"

#include <algorithm>
#include <string>

#include "defence/ballista/ballista_controller.h"
#include "engine/input/input.h"
#include "engine/presentation/methods.h"
#include "engine/world.h"

namespace screens {

CASTLE_COMPONENT(GameController);

namespace {

constexpr int kDeveloperGrant = 50;

// A label that is not set costs only the display; the callers store their values regardless.
void Label(engine::Handle<engine::Text3D>& label, const std::string& text) {
  if (auto* l = label.Get()) l->SetText(text);
}

}  // namespace

void GameController::OnCreated() {
  // Looked up once, for the treasury switches below; a button assigned after creation is not
  // picked up.
  if (auto* button = _attackButton.Get())
    _attackButImage = engine::Handle<engine::ScreenImage>(button->GetComponent<engine::ScreenImage>());
  auto& prefs = world().Prefs();
  for (const char* key : {kCurrentWaveKey, kCurrentDayKey})
    if (!prefs.HasKey(key)) prefs.SetInt(key, 1);
  _currentWaveNum = prefs.GetInt(kCurrentWaveKey, 1);
  Label(_WaveNumberText, "Wave " + std::to_string(_currentWaveNum));
  _currentDay = prefs.GetInt(kCurrentDayKey, 1);
  Label(_dayNumUI, "Day " + std::to_string(_currentDay));
}

// The start value applies only while the key is missing. A stock spent down to 0 keeps its key, so
// the next start shows 0 and grants nothing.
void GameController::Show(const char* key, int startValue, engine::Handle<engine::Text3D>& label) {
  auto& prefs = world().Prefs();
  if (!prefs.HasKey(key)) prefs.SetInt(key, startValue);
  Label(label, std::to_string(prefs.GetInt(key, 0)));
}

void GameController::OnFirstFrame() {
  Show(kCoinsKey, _startCoins, _CoinsText);
  Show(kCrystalsKey, _startCrystals, _CrystalsText);
  Show(kBeansKey, _startBeans, _BeansText);
  // The wall ballista may have started before the first stock was stored: it loads now, as when arrows are added.
  if (!world().Prefs().HasKey(kBlackArrowsKey) && _startBlackArrows > 0)
    if (auto* ballista = world().FindObjectOfType<defence::BallistaController>()) ballista->SpawnArrow();
  // Must follow the ballista check above, which relies on the key still being missing; Show is
  // what stores it.
  Show(kBlackArrowsKey, _startBlackArrows, _BlackArrowsText);
  if (auto* map = _CastleMap.Get()) map->SetActive(false);
  if (auto* people = _PeopleButton.Get()) engine::CallMethod(*people, "OnClick");
}

void GameController::OnFrame() {
  const auto* input = world().FindSystem<engine::Input>();
  if (!input) return;
  if (input->GetKey("B")) AddBeans(kDeveloperGrant);
  if (input->GetKey("M")) AddCoins(kDeveloperGrant);
  if (input->GetKeyDown("N")) SetNextDay();
}

// A missing key counts as 0, and no lower bound is applied: 30 less 50 stores -20. Callers that
// spend must compare with the getter first.
void GameController::Change(const char* key, int by, engine::Handle<engine::Text3D>& label) {
  auto& prefs = world().Prefs();
  const int value = prefs.GetInt(key, 0) + by;
  prefs.SetInt(key, value);
  Label(label, std::to_string(value));
}

void GameController::AddCoins(int value) { Change(kCoinsKey, value, _CoinsText); }
void GameController::DecreaseCoins(int value) { Change(kCoinsKey, -value, _CoinsText); }
void GameController::AddCrystals(int value) { Change(kCrystalsKey, value, _CrystalsText); }
void GameController::DecreaseCrystals(int value) { Change(kCrystalsKey, -value, _CrystalsText); }
void GameController::AddBeans(int num) { Change(kBeansKey, num, _BeansText); }
void GameController::AddBean() { AddBeans(1); }
void GameController::DecreaseBeans(int num) { Change(kBeansKey, -num, _BeansText); }

int GameController::GetCurrentGold() const { return world().Prefs().GetInt(kCoinsKey, 0); }
int GameController::GetCurrentCrystals() const { return world().Prefs().GetInt(kCrystalsKey, 0); }
int GameController::GetCurrentBeans() const { return world().Prefs().GetInt(kBeansKey, 0); }
int GameController::GetCurrentArrows() const { return world().Prefs().GetInt(kBlackArrowsKey, 0); }

// The inner max turns a negative request into 0, so this cannot raise the stock: 6 less 10 leaves
// 0, and 6 less -3 leaves 6.
void GameController::SubstractBlackArrows(int value) {
  // A caller that asks for more than the stock must not leave a debt behind.
  const int left = std::max(0, GetCurrentArrows() - std::max(0, value));
  world().Prefs().SetInt(kBlackArrowsKey, left);
  Label(_BlackArrowsText, std::to_string(left));
}

void GameController::AddBlackArrows(int value) {
  if (value <= 0) return;
  // Tested before the stock is raised, as afterwards it would no longer be 0. Adding 5 to 0 spawns
  // an arrow and stores 5; adding 5 to 3 just stores 8.
  if (GetCurrentArrows() == 0)
    if (auto* ballista = world().FindObjectOfType<defence::BallistaController>()) ballista->SpawnArrow();
  Change(kBlackArrowsKey, value, _BlackArrowsText);
}

void GameController::SetNextDay() {
  ++_currentDay;
  world().Prefs().SetInt(kCurrentDayKey, _currentDay);
  Label(_dayNumUI, "Day " + std::to_string(_currentDay));
}

void GameController::IncreaseCurrentWave() {
  ++_currentWaveNum;
  UpdateCurrentWave();
}

// Writes the member without reading the store, so a wave number stored by other code in the
// meantime is replaced.
void GameController::UpdateCurrentWave() {
  Label(_WaveNumberText, "Wave " + std::to_string(_currentWaveNum));
  world().Prefs().SetInt(kCurrentWaveKey, _currentWaveNum);
}

void GameController::ShowMainUI(bool on) {
  if (auto* ui = _mainUI.Get()) ui->SetActive(on);
}

void GameController::TurnOffUI() { ShowMainUI(false); }
void GameController::TurnOnUI() { ShowMainUI(true); }

// Switches off the attack button's image component only; the button object itself stays active.
void GameController::TurnOffTreasuryUI() {
  ShowMainUI(false);
  if (auto* image = _attackButImage.Get()) image->SetEnabled(false);
}

void GameController::TurnOnTreasuryUI() {
  ShowMainUI(true);
  if (auto* image = _attackButImage.Get()) image->SetEnabled(true);
}

}  // namespace screens
