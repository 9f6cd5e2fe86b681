/*
 * Passes the player's choices in the army window to the GeneralManagment instance and copies its
 * answers into the bound fields. InitValues builds the source and target lists, and opening the
 * window clears the previous selection. After that, control runs from source to target to unit
 * type, then plus or minus, then send, and a new source click throws away the later choices. The
 * manager owns the selected number; Counter is a copy, read again after the calls that may change
 * it. The numbers of units at the posts come from the population controller, through UpdateLabels.
 */
#include "screens/windows/army_management_widow_context.h"

#include <algorithm>

#include "core/flow/mode_changer.h"
#include "core/saves/saves_manager.h"
#include "core/sound/audio_manager.h"
#include "defence/barracks/general_managment.h"
#include "defence/population/new_population_controller.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"

namespace screens {

CASTLE_CONTEXT(ArmyManagementWidowContext);

namespace {

using Post = core::UnitLocation;
using Type = core::UnitType;
using GM = defence::GeneralManagment;

// Indexed by the numeric value of UnitLocation, as are both icon tables below, so a new or moved
// post means changing the enum, kPosts and the three tables together. The words double as
// localisation keys.
constexpr const char* kPostTerms[] = {"Wall", "Castle", "Guard", "Patrol", "Rest"};
// OpenWindowPlus translates these into unitWords_, which SendCommand indexes by the numeric unit
// type, so the order has to follow that enum.
constexpr const char* kUnitTerms[] = {"Soldiers", "Archers", "Knights"};
struct Icons {
  const char* icon;
  const char* overlay;
};
constexpr Icons kTargetIcons[] = {{"Button_Pos_1", "Button_Pos_1_active"},
                                  {"Button_Pos_2", "Button_Pos_2_active"},
                                  {"Button_Pos_3", "Button_Pos_3_active"},
                                  {"Button_Pos_4", "Button_Pos_4_active"},
                                  {"Button_Pos_5", "Button_Pos_5_active"}};
constexpr Icons kSourceIcons[] = {{"Button_Location_1", "Button_Location_1_selected"},
                                  {"Button_Location_2", "Button_Location_2_selected"},
                                  {"Button_Location_3", "Button_Location_3_selected"},
                                  {"Button_Location_4", "Button_Location_4_selected"},
                                  {"Button_Location_5", "Button_Location_5_selected"}};
// Appended to a post term to form the key of a source button's title: "Wall" becomes "WallFrom".
// InitValues and UpdateLabels must build this key alike, since the second finds buttons by the
// title the first gave them.
constexpr const char* kFromSuffix = "From";

int Index(Post p) { return static_cast<int>(p); }

}  // namespace

ArmyManagementWidowContext::ArmyManagementWidowContext(engine::World& world)
    : BaseWindowContext(world, kClassName, WindowKind::Animated) {
  PublishInstance(this);
  AddCommand("SetSwords", &ArmyManagementWidowContext::SetSwords);
  AddCommand("SetArcher", &ArmyManagementWidowContext::SetArcher);
  AddCommand("SetKnight", &ArmyManagementWidowContext::SetKnight);
  AddCommand("IncCommand", &ArmyManagementWidowContext::IncCommand);
  AddCommand("DecCommand", &ArmyManagementWidowContext::DecCommand);
  AddCommand("SendCommand", &ArmyManagementWidowContext::SendCommand);
  AddCommand("SendEveryoneRestCommand", &ArmyManagementWidowContext::SendEveryoneRestCommand);
  AddCommand("OpenWindowPlus", &ArmyManagementWidowContext::OpenWindowPlus);
  AddCommand("CloseWindowPlus", &ArmyManagementWidowContext::CloseWindowPlus);
  AddCommand("CloseWindowCommand", &ArmyManagementWidowContext::CloseWindowCommand);
  AddCommand("SoldierPurchasedTextOff", &ArmyManagementWidowContext::SoldierPurchasedTextOff);
  AddCommand("TestCommand", &ArmyManagementWidowContext::TestCommand);
}

ArmyManagementWidowContext::~ArmyManagementWidowContext() {
  // Runs before the instance is withdrawn from the world, so I(world) can still find the window
  // during it.
  EndScreen();
  world().ClearInstance<ArmyManagementWidowContext>(this);
}

void ArmyManagementWidowContext::ClickButton() {
  if (auto* audio = core::AudioManager::I(world())) audio->ClickButton();
}

GM* ArmyManagementWidowContext::Manager() const { return GM::I(world()); }

// Without a saves manager the tutorial part counts as done: no arrows start, and closing the
// window does not try to advance the tutorial.
bool ArmyManagementWidowContext::Part2Done() const {
  const auto* saves = core::SavesManager::I(world());
  return !saves || saves->IsTutorialPart2Completed();
}

// The handle may be unset, point to a destroyed component or hold one of another type. In each of
// these cases the mode is taken from the world instead.
core::WorldModes ArmyManagementWidowContext::Mode() const {
  if (auto* c = modeChanger_.Get(); c && !c->Destroyed())
    if (auto* changer = dynamic_cast<core::ModeChanger*>(c)) return changer->GetCurrentMode();
  return core::CurrentWorldMode(world());
}

void ArmyManagementWidowContext::SetHudShown(bool shown) {
  if (auto* hud = MainUIContext::I(world())) hud->IsEnabled = shown;
}

void ArmyManagementWidowContext::SetModeChanger(core::ModeChanger& modeChanger) {
  modeChanger_ = engine::Handle<engine::Component>(&modeChanger);
}

std::string ArmyManagementWidowContext::Term(Post post) const {
  const int i = Index(post);
  return i >= 0 && i < kPosts ? kPostTerms[i] : "";
}

// Appends at the end without looking for a duplicate, and indexes the tables unchecked: the post
// must lie in 0 to kPosts - 1. The loops here keep to that range and PutOldSourceBack tests it
// first.
UnitLocationViewContext& ArmyManagementWidowContext::AddTarget(Post post) {
  auto& item = UnitLocationList.Emplace(world());
  const int i = Index(post);
  item.Title = world().System<engine::Localisation>().Translate(kPostTerms[i]);
  item.Icon = kTargetIcons[i].icon;
  item.IconOverlay = kTargetIcons[i].overlay;
  // Clicks and searches go by this field and not by list position, because leaving out the source
  // shifts the rest: with Castle as source, Guard (2) sits at position 1.
  item.Location = post;
  item.OnClicked = [this](Post p) { OnLocationToSelected(p); };
  return item;
}

void ArmyManagementWidowContext::InitValues() {
  SelectedFromLocation = -1;
  SelectedToLocation = -1;
  SelectedUnitType = -1;
  // A second start of play makes the lists anew rather than doubling them.
  UnitLocationList.Clear();
  TransferFromButtons.Clear();
  auto& words = world().System<engine::Localisation>();
  for (int i = 0; i < kPosts; ++i) AddTarget(static_cast<Post>(i));
  // Position i in this list is post i. OnLocationFromSelected and the input script both index it
  // that way, so the list must stay whole and in enum order.
  for (int i = 0; i < kPosts; ++i) {
    auto& button = TransferFromButtons.Emplace(world());
    button.Title = words.Translate(std::string(kPostTerms[i]) + kFromSuffix);
    button.Icon = kSourceIcons[i].icon;
    button.IconOverlay = kSourceIcons[i].overlay;
    // The post is captured by value, as the click comes long after the loop variable is gone.
    button.OnClick = [this, post = static_cast<Post>(i)] { OnLocationFromSelected(post); };
  }
}

// A missing population controller or a missing counter reads as zero units, so labels and sums
// need no checks of their own.
int ArmyManagementWidowContext::UnitsAt(Post post, Type type) const {
  const auto* population = defence::NewPopulationController::I(world());
  const int* counter = population ? population->Counter(Index(post), static_cast<int>(type)) : nullptr;
  return counter ? *counter : 0;
}

int ArmyManagementWidowContext::UnitsAt(Post post) const {
  int total = 0;
  for (Type type : {Type::Swordsmen, Type::Archer, Type::Knight}) total += UnitsAt(post, type);
  return total;
}

void ArmyManagementWidowContext::UpdateLabels() {
  // Asked for first because OnLocationToSelected and SendCommand copy EmptyPlacenText right after
  // UpdateLabels returns.
  if (auto* manager = Manager()) manager->SetEmptyPlacesNumberText();
  auto& words = world().System<engine::Localisation>();
  // Buttons are recognised by their translated title: the inner loop translates the five keys in
  // turn and stops at the first match. A title that matches none keeps its earlier count.
  for (auto& button : TransferFromButtons)
    for (int i = 0; i < kPosts; ++i)
      if (button->Title.Get() == words.Translate(std::string(kPostTerms[i]) + kFromSuffix)) {
        button->Count = UnitsAt(static_cast<Post>(i));
        break;
      }
  // These three follow from_, which outlives a closing. While the window opens they therefore show
  // the last source used, or the wall if none was chosen yet.
  SwordCount = UnitsAt(from_, Type::Swordsmen);
  ArcherCount = UnitsAt(from_, Type::Archer);
  KnightCount = UnitsAt(from_, Type::Knight);
}

// Compares addresses, so the one field passed in becomes true and the other four false. Passing
// nullptr matches none and turns all five off.
void ArmyManagementWidowContext::OnlyHighlight(engine::Bound<bool>* which) {
  for (auto* h : {&IsFromTextHighlight, &IsToTextHighlight, &IsSelectSoldierHighlight, &IsPlusButtonHighlight,
                  &IsSendButtonHighlight})
    *h = h == which;
}

// Has to run while SelectedFromLocation still holds the old source; at -1 it does nothing. With
// Castle as the old source, the list Wall, Guard, Patrol, Rest gets Castle at its end, and the
// next source click restores post order.
void ArmyManagementWidowContext::PutOldSourceBack() {
  if (SelectedFromLocation.Get() < 0 || SelectedFromLocation.Get() >= kPosts) return;
  AddTarget(static_cast<Post>(SelectedFromLocation.Get()));
}

void ArmyManagementWidowContext::ShowTargetsWithout(Post without) {
  // The list holds every post but the source; made anew in post order.
  UnitLocationList.Clear();
  // For Guard (2) this adds posts 0, 1, 3 and 4. Clearing the list is possible here because the
  // call comes from a source button's click, so no target item is in the middle of its own
  // callback.
  for (int i = 0; i < kPosts; ++i)
    if (i != Index(without)) AddTarget(static_cast<Post>(i));
}

// Choosing a source restarts the whole selection: target, type, counter and send button are
// withdrawn before the manager hears of the new post, and the target list is rebuilt without it.
void ArmyManagementWidowContext::OnLocationFromSelected(Post post) {
  ClickButton();
  // Set before UpdateLabels below, which reads it for the counts by type.
  from_ = post;
  // Once a single transfer has begun, the send-everyone order is withdrawn, and its command
  // refuses to run, until Reset offers it again at the next opening.
  IsEveryoneRestButton = false;
  SelectedFromLocation = Index(post);
  for (auto& button : TransferFromButtons) button->IsSelected = false;
  IsSwords = false;
  IsArcher = false;
  IsKnight = false;
  OnlyHighlight(&IsToTextHighlight);
  ShowUnits = false;
  ShowCounter = false;
  IsEmptySpaceCounter = false;
  CanSend = false;
  SelectedToLocation = -1;
  SelectedUnitType = -1;
  ShowToLocations = true;
  ShowTargetsWithout(post);
  // The list is empty until InitValues has run, hence the size check.
  if (static_cast<std::size_t>(Index(post)) < TransferFromButtons.Size())
    TransferFromButtons[static_cast<std::size_t>(Index(post))].IsSelected = true;
  if (auto* manager = Manager()) {
    switch (post) {
      case Post::Wall: manager->FromWallButton(); break;
      case Post::Castle: manager->FromCastleButton(); break;
      case Post::Guard: manager->FromGuardButton(); break;
      case Post::Patrol: manager->FromPatrolButton(); break;
      case Post::Rest: manager->FromRestButton(); break;
    }
  }
  // The tutorial arrow moves on when the expected step is taken while that step's arrow is lit.
  // The chain is wall, rest, archers, plus, send, close; another choice leaves the arrow where it
  // is.
  if (post == Post::Wall && !Part2Done() && IsTutorialArrowFromLocation) {
    IsTutorialArrowFromLocation = false;
    IsTutorialArrowToLocation = true;
  }
  UpdateLabels();
  SelectedToLocation = -1;
  for (auto& item : UnitLocationList) item->IsSelected = false;
  // A count left from an earlier choice is gone with the new source.
  Counter = Manager() ? Manager()->GetNumberOfSelectedSoldiers() : 0;
}

void ArmyManagementWidowContext::OnLocationToSelected(Post post) {
  ClickButton();
  to_ = post;
  SelectedToLocation = Index(post);
  for (auto& item : UnitLocationList) item->IsSelected = false;
  for (auto& item : UnitLocationList)
    if (item->Location == post) {
      item->IsSelected = true;
      break;
    }
  OnlyHighlight(&IsSelectSoldierHighlight);
  auto* manager = Manager();
  if (manager) {
    switch (post) {
      case Post::Wall: manager->ToWallButton(); break;
      case Post::Castle: manager->ToCastleButton(); break;
      case Post::Guard: manager->ToGuardButton(); break;
      case Post::Patrol: manager->ToPatrolButton(); break;
      case Post::Rest: manager->ToRestButton(); break;
    }
  }
  if (post == Post::Rest && !Part2Done() && IsTutorialArrowToLocation) {
    IsTutorialArrowToLocation = false;
    IsTutorialArrowArcher = true;
  }
  // The unit types appear once a target is known, so the manager has both posts before a type is
  // selected.
  ShowUnits = true;
  UpdateLabels();
  // Read after UpdateLabels, which has just asked the manager to renew this text for the new
  // target.
  if (manager) EmptySpaceCounter = manager->EmptyPlacenText;
  // The free-places text waits for a unit type. If one was already chosen, changing the target
  // leaves the text visible with its new value.
  if (!IsSwords && !IsArcher && !IsKnight) IsEmptySpaceCounter = false;
  // Every target choice starts the count again, so nothing is left to send.
  Counter = manager ? manager->GetNumberOfSelectedSoldiers() : 0;
  CanSend = Counter.Get() > 0;
}

void ArmyManagementWidowContext::SelectType(Type type) {
  ClickButton();
  // Exactly one of the three becomes true: Archer gives false, true, false. SelectedUnitType takes
  // no part in this.
  IsSwords = type == Type::Swordsmen;
  IsArcher = type == Type::Archer;
  IsKnight = type == Type::Knight;
  ShowCounter = true;
  IsEmptySpaceCounter = true;
  if (type == Type::Archer && !Part2Done() && IsTutorialArrowArcher) {
    IsTutorialArrowArcher = false;
    IsTutorialArrowPlus = true;
  }
  auto* manager = Manager();
  if (manager) {
    switch (type) {
      case Type::Swordsmen: manager->SelectSoldier(); break;
      case Type::Archer: manager->SelectArcher(); break;
      case Type::Knight: manager->SelectKnight(); break;
    }
  }
  // The manager starts its count again at every type choice, the same type
  // too: the counter shows its count, so what is shown is what is sent.
  Counter = manager ? manager->GetNumberOfSelectedSoldiers() : 0;
  CanSend = Counter.Get() > 0;
  OnlyHighlight(&IsPlusButtonHighlight);
  if (manager) EmptySpaceCounter = manager->EmptyPlacenText;
}

// The number shown is what the manager reports after the press and is not raised by one here, so a
// press the manager refuses leaves Counter as it was. The input script relies on this to notice a
// limit.
void ArmyManagementWidowContext::IncCommand() {
  ClickButton();
  auto* manager = Manager();
  if (manager) manager->PlusButton();
  Counter = manager ? manager->GetNumberOfSelectedSoldiers() : 0;
  if (!Part2Done() && IsTutorialArrowPlus) {
    IsTutorialArrowPlus = false;
    IsTutorialArrowSendButton = true;
  }
  // Raises CanSend but does not clear it; lowering it is left to DecCommand, SendCommand and new
  // choices.
  if (Counter.Get() > 0) {
    OnlyHighlight(&IsSendButtonHighlight);
    CanSend = true;
  }
  UpdateLabels();
}

void ArmyManagementWidowContext::DecCommand() {
  ClickButton();
  auto* manager = Manager();
  // At zero the manager is not asked to subtract, so this button cannot take the number below
  // zero. Going from 1 to 0 passes this check and then clears CanSend.
  if (!manager || manager->GetNumberOfSelectedSoldiers() == 0) return;
  manager->MinusButton();
  Counter = manager->GetNumberOfSelectedSoldiers();
  if (Counter.Get() == 0) CanSend = false;
  UpdateLabels();
}

// Count, type and target are read and the message is built before SendButton, because the
// manager's selection may differ afterwards. The count is read again at the end to show what is
// left.
void ArmyManagementWidowContext::SendCommand() {
  ClickButton();
  OnlyHighlight(nullptr);
  auto* manager = Manager();
  const int count = manager ? manager->GetNumberOfSelectedSoldiers() : 0;
  if (count > 0) {
    const int type = static_cast<int>(manager->GetSelectedUnitType());
    const int post = static_cast<int>(manager->GetLocationToType());
    // A type or post outside the table gives an empty word and no read past the array. With count
    // 2, type 1 and post 4 the untranslated text is "2 Archers sent to Rest".
    const std::string unit = type >= 0 && type < 3 ? unitWords_[static_cast<std::size_t>(type)] : "";
    const std::string where = post >= 0 && post < kPosts ? postWords_[static_cast<std::size_t>(post)] : "";
    SoldiersSentText = std::to_string(count) + " " + unit + sentToWord_ + where;
    // Lowered and raised again so that a second send, while the first message is still up, is also
    // seen as a change.
    IsSoldiersSentText = false;
    IsSoldiersSentText = true;
    if (!Part2Done() && IsTutorialArrowSendButton) {
      IsTutorialArrowSendButton = false;
      IsTutorialArrowClose = true;
    }
    manager->SendButton();
  } else {
    // Nothing chosen is nothing sent: no message says otherwise.
    IsSoldiersSentText = false;
  }
  Counter = manager ? manager->GetNumberOfSelectedSoldiers() : 0;
  if (Counter.Get() == 0) CanSend = false;
  // The free places after the send, not before it.
  UpdateLabels();
  if (manager) EmptySpaceCounter = manager->EmptyPlacenText;
}

void ArmyManagementWidowContext::SendEveryoneRestCommand() {
  ClickButton();
  // A stale press on a button that is not shown (in war, or before the
  // tutorial's second part) sends nobody.
  if (!IsEveryoneRestButton) return;
  // Without a population controller nobody is moved, but the window still closes through the two
  // calls below.
  if (auto* population = defence::NewPopulationController::I(world())) population->SendEverybodyToRest();
  CloseWindow();
  CloseWindowPlus();
}

void ArmyManagementWidowContext::OpenWindowPlus() {
  if (!Part2Done()) IsTutorialArrowFromLocation = true;
  auto& words = world().System<engine::Localisation>();
  // SendCommand reads these cached words, so this must run before a send or the message lacks its
  // unit and post names. A language change shows up here at the next opening.
  for (std::size_t i = 0; i < unitWords_.size(); ++i) unitWords_[i] = words.Translate(kUnitTerms[i]);
  for (std::size_t i = 0; i < postWords_.size(); ++i) postWords_[i] = words.Translate(kPostTerms[i]);
  // The spaces belong to the cached word, so SendCommand can join it straight to its neighbours.
  sentToWord_ = " " + words.Translate("sent to") + " ";
  // Paired with CloseWindowPlus, which shows the HUD again.
  SetHudShown(false);
  IsScullIconActive = Mode() == core::WorldModes::PIECE;
}

void ArmyManagementWidowContext::OnOpened() {
  if (auto* hud = MainUIContext::I(world())) hud->IsTutorialArrowArmy = false;
  OnlyHighlight(&IsFromTextHighlight);
  IsEmptySpaceCounter = false;
  Reset();
  // The first Get reads the bound field, the second resolves the handle, which is null when there
  // is no map to move back.
  if (auto* map = DraggableMap.Get().Get()) map->ResetPos();
  ClickButton();
}

void ArmyManagementWidowContext::Reset() {
  // Must stay ahead of the next assignment, which erases the index it needs. from_ and to_ are
  // deliberately not reset here.
  PutOldSourceBack();
  SelectedFromLocation = -1;
  SelectedToLocation = -1;
  SelectedUnitType = -1;
  IsEveryoneRestButton = Mode() != core::WorldModes::WAR && Part2Done();
  ShowUnits = false;
  ShowToLocations = false;
  ShowCounter = false;
  CanSend = false;
  for (auto& button : TransferFromButtons) button->IsSelected = false;
  for (auto& item : UnitLocationList) item->IsSelected = false;
  IsSwords = false;
  IsArcher = false;
  IsKnight = false;
}

void ArmyManagementWidowContext::OnClosed() {
  // Clears what is displayed and nothing more: showing the HUD again and finishing the tutorial
  // part belong to CloseWindowPlus.
  IsSoldiersSentText = false;
  for (auto* arrow : {&IsTutorialArrowFromLocation, &IsTutorialArrowToLocation, &IsTutorialArrowArcher,
                      &IsTutorialArrowPlus, &IsTutorialArrowSendButton, &IsTutorialArrowClose})
    *arrow = false;
  OnlyHighlight(nullptr);
}

// Does not close the window itself; the callers run CloseWindow first and then this for the HUD
// and the tutorial.
void ArmyManagementWidowContext::CloseWindowPlus() {
  ClickButton();
  // The part is saved before the next tutorial step starts, so a later close finds it done and
  // does not start that step twice. Units need not have been sent for the part to count as
  // finished.
  if (!Part2Done()) {
    if (auto* saves = core::SavesManager::I(world())) saves->TutorialPart2Completed();
    if (auto* tutorial = world().Instance<core::ITutorialController>()) tutorial->TutorialStep14();
  }
  IsSoldiersSentText = false;
  IsTutorialArrowClose = false;
  OnlyHighlight(nullptr);
  SetHudShown(true);
}

void ArmyManagementWidowContext::CloseWindowCommand() {
  CloseWindow();
  CloseWindowPlus();
}

void ArmyManagementWidowContext::TestCommand() { world().GetLog().Info("OpenWindow"); }

}  // namespace screens
