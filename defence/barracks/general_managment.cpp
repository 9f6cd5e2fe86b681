/*
 * Turns button presses into a chosen source post, unit type, target post and number, then has the
 * source post's manager move the units. A choice is stored first; after that its figures are read
 * anew from the population controller, the number goes back to zero and the pressed button is
 * coloured. PlusButton checks the number against the current counters, and SendButton acts on the
 * result. The count labels are looked up once in OnCreated, so the button lists must be filled
 * before it runs.
 */
#include "defence/barracks/general_managment.h"

#include "defence/population/new_population_controller.h"
#include "defence/posts/castle_defence_line_manager.h"
#include "defence/posts/guard_manager.h"
#include "defence/posts/patrol_manager.h"
#include "defence/posts/wall_manager.h"
#include "defence/rest/rest_post.h"
#include "engine/input/input.h"

namespace defence {

CASTLE_COMPONENT(GeneralManagment);

namespace {

// Gives null when the button, the child or its text is missing. The caller stores that null as
// well, so a label's index still equals its post or type number.
engine::Text3D* LabelOnChild(const engine::Handle<engine::ScreenImage>& button, std::size_t child) {
  auto* b = button.Get();
  if (!b) return nullptr;
  auto* c = b->gameObject().Child(child);
  return c ? c->GetComponent<engine::Text3D>() : nullptr;
}

}  // namespace

void GeneralManagment::OnCreated() {
  world().SetInstance<GeneralManagment>(this);
  for (const auto& b : _FromPositionButtons) _FromPositionNumbersTexts.emplace_back(LabelOnChild(b, 1));
  for (const auto& b : _typesButtons) _soldierTypesNumbersTexts.emplace_back(LabelOnChild(b, 0));
}

void GeneralManagment::OnDestroyed() { world().ClearInstance<GeneralManagment>(this); }

void GeneralManagment::OnFrame() {
  auto& input = world().System<engine::Input>();
  if (input.GetKeyDown("B"))
    if (auto* ui = _BarracksUI.Get()) ui->SetActive(!ui->ActiveSelf());
  if (input.GetKeyDown("G"))
    if (auto* ui = _ManagementUI.Get()) {
      // Opening refreshes the panel and closing does not, so figures that changed while it was
      // hidden are read again before use.
      if (ui->ActiveSelf()) {
        ui->SetActive(false);
      } else {
        ui->SetActive(true);
        RefreshAll();
      }
    }
}

// The case numbers are the values of Positions. Null comes back for any other number, and also
// when the world has no such manager, so callers must test the result.
IUnitPost* GeneralManagment::ManagerOf(int post) const {
  switch (post) {
    case 0: return WallManager::I(world());
    case 1: return CastleDefenceLineManager::I(world());
    case 2: return GuardManager::I(world());
    case 3: return PatrolManager::I(world());
    case 4: return world().Instance<IRestPost>();
    default: return nullptr;
  }
}

void GeneralManagment::ColourAll(std::vector<engine::Handle<engine::ScreenImage>>& buttons) {
  for (auto& b : buttons)
    if (auto* image = b.Get()) image->SetColour(_PositionButtonsColor);
}

// All buttons are reset first, so at most one in the list looks pressed. An index outside the list
// leaves them all unpressed.
void GeneralManagment::Press(std::vector<engine::Handle<engine::ScreenImage>>& buttons, int index) {
  ColourAll(buttons);
  if (index >= 0 && static_cast<std::size_t>(index) < buttons.size())
    if (auto* image = buttons[index].Get()) image->SetColour(_PositionPressedColor);
}

void GeneralManagment::RefreshAll() {
  _targetPositionSet = false;
  SetEmptyPlacesNumberText();
  CountPeopleOnPositions();
  // Clears the colours alone; the stored posts, type and number keep their values.
  ColourAll(_FromPositionButtons);
  ColourAll(_typesButtons);
  ColourAll(_ToPositionButtons);
}

void GeneralManagment::RefreshNumbers() {
  SetEmptyPlacesNumberText();
  CountPeopleOnPositions();
}

// The number returns to zero because it was checked against the counters of the previous source
// post.
void GeneralManagment::SelectFrom(Positions post) {
  _currentFromPosition = post;
  RefreshValues();
  CountTypesOnPositions(static_cast<int>(post));
  RefreshSelectedSoldiersNumber();
  Press(_FromPositionButtons, static_cast<int>(post));
}

void GeneralManagment::SelectType(SoldierTypes type) {
  _currentSoldierType = type;
  RefreshValues();
  RefreshSelectedSoldiersNumber();
  Press(_typesButtons, static_cast<int>(type));
}

// Calls SetEmptyPlacesNumberText directly, since RefreshValues skips it until a target has been
// chosen.
void GeneralManagment::SelectTo(Positions post) {
  _currentToPosition = post;
  SetEmptyPlacesNumberText();
  RefreshSelectedSoldiersNumber();
  Press(_ToPositionButtons, static_cast<int>(post));
}

// Writes "0" to the label without touching _numberOfSelctdSoldiers. SelectFrom and SelectType call
// RefreshSelectedSoldiersNumber afterwards, which brings the number itself to zero.
void GeneralManagment::RefreshValues() {
  _selectedDefenders.clear();
  if (auto* text = _NumberOfSelctdSoldiersText.Get()) text->SetText("0");
  if (_targetPositionSet) SetEmptyPlacesNumberText();
}

void GeneralManagment::ShowSelected() {
  if (auto* text = _NumberOfSelctdSoldiersText.Get()) text->SetText(std::to_string(_numberOfSelctdSoldiers));
}

void GeneralManagment::RefreshSelectedSoldiersNumber() {
  _numberOfSelctdSoldiers = 0;
  ShowSelected();
}

void GeneralManagment::CountTypesOnPositions(int post) {
  const auto* population = NewPopulationController::I(world());
  // Without a population controller, or for a post outside 0 to 4, the labels keep their last
  // text.
  if (!population || post < 0 || post > 4) return;
  for (int type = 0; type < 3 && static_cast<std::size_t>(type) < _soldierTypesNumbersTexts.size(); ++type)
    if (auto* text = _soldierTypesNumbersTexts[type].Get()) {
      const int* counter = population->Counter(post, type);
      text->SetText(std::to_string(counter ? *counter : 0));
    }
}

// Adds the three type counters: 3 swordsmen, 2 archers and 1 knight give 6. A missing counter adds
// nothing.
int GeneralManagment::PeopleAt(int post) const {
  const auto* population = NewPopulationController::I(world());
  if (!population) return 0;
  int total = 0;
  for (int type = 0; type < 3; ++type)
    if (const int* counter = population->Counter(post, type)) total += *counter;
  return total;
}

void GeneralManagment::CountPeopleOnPositions() {
  for (int post = 0; post < 5 && static_cast<std::size_t>(post) < _FromPositionNumbersTexts.size(); ++post)
    if (auto* text = _FromPositionNumbersTexts[post].Get()) text->SetText(std::to_string(PeopleAt(post)));
}

int GeneralManagment::GetAvailableSoldiersNum(int soldierType) const {
  const auto* population = NewPopulationController::I(world());
  if (!population) return 0;
  const int* counter = population->Counter(static_cast<int>(_currentFromPosition), soldierType);
  return counter ? *counter : 0;
}

void GeneralManagment::SetEmptyPlacesNumberText() {
  _targetPositionSet = true;
  int post = static_cast<int>(_currentToPosition);
  if (post < 0 || post > 4) post = 4;  // any other post reads as rest
  // Rest is asked for with type 0 whatever type is chosen, because its places are shared by all
  // three.
  const int type = post == 4 ? 0 : static_cast<int>(_currentSoldierType);
  const auto* population = NewPopulationController::I(world());
  const int limit = population ? population->GetLimit(post, type) : 0;
  const int free = population ? population->GetEmptyPlacesNumber(post, type) : 0;
  // Free places come first: 4 free of a limit of 10 reads "4 / 10".
  EmptyPlacenText = std::to_string(free) + " / " + std::to_string(limit);
}

void GeneralManagment::PlusButton() {
  const int type = static_cast<int>(_currentSoldierType);
  const auto* population = NewPopulationController::I(world());
  if (!population || type < 0 || type > 2) return;
  const int* atSource = population->Counter(static_cast<int>(_currentFromPosition), type);
  const int available = atSource ? *atSource : 0;
  const int free = population->GetEmptyPlacesNumber(static_cast<int>(_currentToPosition), type);
  // Both bounds are read again at each press. With 5 archers at the source and 3 free places the
  // number climbs to 3, then 3 < 3 fails and further presses do nothing.
  if (_numberOfSelctdSoldiers < available && _numberOfSelctdSoldiers < free) {
    ++_numberOfSelctdSoldiers;
    ShowSelected();
  }
}

void GeneralManagment::MinusButton() {
  if (_numberOfSelctdSoldiers > 0) {
    --_numberOfSelctdSoldiers;
    ShowSelected();
  }
}

void GeneralManagment::SendButton() {
  const int from = static_cast<int>(_currentFromPosition);
  if (IUnitPost* manager = ManagerOf(from))
    for (int i = 0; i < _numberOfSelctdSoldiers; ++i)
      manager->SendTo(static_cast<int>(_currentSoldierType), static_cast<int>(_currentToPosition));
  // Back to zero after sending, so a second press sends nothing until a new number is picked.
  RefreshSelectedSoldiersNumber();
  CountTypesOnPositions(from);
}

}  // namespace defence
