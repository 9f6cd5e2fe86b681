/*
 * Runs the purchase flow: taps store a type and a post in unitType_ and unitLocation_,
 * UpdateEmptySpots() turns them into a count of free places, and CheckIfCanBuy() combines that
 * count with the bank's coins into CanBuy, which BuyCommand() relies on. Those two calls must
 * follow, in that order, a change of choice or of the training queue. The training rows mirror the
 * army controller's queue and are matched to it by request id. InitValues() has to fill the lists
 * before there is anything to pick, and the tutorial's arrows advance inside the ordinary
 * handlers.
 */
#include "screens/windows/barracks_window_context.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "core/bus/message_bus.h"
#include "core/config/game_data.h"
#include "core/partners.h"
#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "defence/army/army_state_controller.h"
#include "defence/barracks/barracks_manager.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"

namespace screens {

CASTLE_CONTEXT(BarracksWindowContext);

namespace {

using core::UnitLocation;
using core::UnitType;

struct PostLook {
  UnitLocation post;
  const char* title;
  const char* icon;
  const char* overlay;
};
// The order of the entries is the order in which InitValues() adds the post buttons.
constexpr PostLook kPosts[] = {
    {UnitLocation::Wall, "Wall", "Button_Pos_1", "Button_Pos_1_active"},
    {UnitLocation::Castle, "Castle", "Button_Pos_2", "Button_Pos_2_active"},
    {UnitLocation::Guard, "Guard", "Button_Pos_3", "Button_Pos_3_active"},
    {UnitLocation::Patrol, "Patrol", "Button_Pos_4", "Button_Pos_4_active"},
    {UnitLocation::Rest, "Rest", "Button_Pos_5", "Button_Pos_5_active"},
};

engine::Colour FromHtml(const char* html) {
  // Skips the leading '#' and reads six hex digits, so the string must not be empty. "#579722"
  // gives 0x57, 0x97 and 0x22, that is 87, 151 and 34, or about 0.34, 0.59 and 0.13, with alpha
  // fixed at 1.
  const unsigned long rgb = std::strtoul(html + 1, nullptr, 16);
  return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, 1.0f};
}

const char* NameTerm(UnitType type) {
  // There is no default case, so a compiler that checks enum switches can point out a new type;
  // until it gets a case it would share the swordsman's term. The colour and icon lookups below
  // follow the same pattern.
  switch (type) {
    case UnitType::Archer: return "Archer";
    case UnitType::Knight: return "Knight";
    case UnitType::Swordsmen: break;
  }
  return "Soldier";
}

/// Which places a unit takes at a post: the rest's hold every type, elsewhere
/// swordsmen and knights share the melee places and archers have their own.
int PlaceGroup(UnitLocation post, UnitType type) {
  // The group numbers mean something only when compared with each other for the same post.
  if (post == UnitLocation::Rest) return 0;
  return type == UnitType::Archer ? 1 : 0;
}

}  // namespace

const engine::Colour BarracksWindowContext::kEmptyPlaceColour{4 / 255.0f, 1.0f, 28 / 255.0f, 1.0f};
const engine::Colour BarracksWindowContext::kFilledPlaceColour{1.0f, 0.0f, 174 / 255.0f, 1.0f};
const engine::Vec3 BarracksWindowContext::kMeleeLinesPosition{-276, -202, 0};
const engine::Vec3 BarracksWindowContext::kArcherLinesPosition{-443, -266, 0};

engine::Colour BarracksWindowContext::TrainingColour(UnitType type) {
  switch (type) {
    case UnitType::Archer: return FromHtml("#579722");
    case UnitType::Knight: return FromHtml("#B032E3");
    case UnitType::Swordsmen: break;
  }
  return FromHtml("#1297EE");
}

const char* BarracksWindowContext::TrainingIcon(UnitType type) {
  switch (type) {
    case UnitType::Archer: return "ProgressBg_Archer";
    case UnitType::Knight: return "ProgressBg_Knight";
    case UnitType::Swordsmen: break;
  }
  return "ProgressBg_Soldier";
}

BarracksWindowContext::BarracksWindowContext(engine::World& world)
    : BaseWindowContext(world, kClassName, WindowKind::Animated) {
  // The names count from 1 while the array counts from 0: index 0 holds "Place1Color" and index 29
  // "Place30Color". PlaceColor(n) takes the 1-based number and subtracts one again.
  for (int i = 0; i < kPlaceMarkers; ++i)
    places_[std::size_t(i)] = std::make_unique<engine::Bound<engine::Colour>>(*this, "Place" + std::to_string(i + 1) + "Color");
  PublishInstance(this);
  AddCommand("BuyCommand", &BarracksWindowContext::BuyCommand);
  AddCommand("CloseWindowCommand", &BarracksWindowContext::CloseWindowCommand);
  AddCommand("SoldierPurchasedTextOff", &BarracksWindowContext::SoldierPurchasedTextOff);
}

BarracksWindowContext::~BarracksWindowContext() {
  EndScreen();
  // Deactivation may have done this already; registered_ makes a second call harmless. The bus
  // must not be left holding a window that is being destroyed.
  Unregister();
}

void BarracksWindowContext::Register() {
  // InitValues() may run more than once, and the handler must still be on the bus only once.
  if (registered_) return;
  core::MessageBus::Of(world()).RegisterHandler(*this);
  registered_ = true;
}

void BarracksWindowContext::Unregister() {
  if (!registered_) return;
  registered_ = false;
  // The bus is looked up with a null check because it may no longer exist when the window is torn
  // down.
  if (auto* bus = world().FindSystem<core::MessageBus>()) bus->UnregisterHandler(*this);
}

void BarracksWindowContext::OnDeactivate() {
  BaseWindowContext::OnDeactivate();
  Unregister();
}

void BarracksWindowContext::ClickButton() {
  if (auto* audio = core::AudioManager::I(world())) audio->ClickButton();
}

bool BarracksWindowContext::BarrackTutorialCompleted() const {
  const auto* tutorial = world().Instance<core::ITutorialController>();
  // A world without a tutorial controller counts as completed, so the arrows stay off and the
  // close button is available.
  return !tutorial || tutorial->BarrackTutorialCompleted();
}

void BarracksWindowContext::InitValues() {
  auto& w = world();
  // -1 means that no post is shown as chosen; otherwise this is the numeric value of the
  // UnitLocation.
  SelectedLocation = -1;
  for (int n = 1; n <= kPlaceMarkers; ++n) PlaceColor(n) = kEmptyPlaceColour;
  // The buy check reads the kept type's price: a post chosen before any type
  // buys a swordsman at his price, not for nothing.
  if (const core::UnitData* row = core::GameData::Data(w).UnitRow(unitType_)) UnitPrice = row->Price;
  // A second start of play fills the lists anew rather than twice.
  UnitViewsList.Clear();
  for (const core::UnitData& row : core::GameData::Data(w).UnitData) {
    auto item = std::make_unique<UnitViewContext>(w);
    item->Icon = row.IconId;
    item->Price = row.Price;
    item->UnitType = row.UnitType;
    // Capturing this is sound because the item sits in a list that is a member of the window and
    // goes with it.
    item->OnUnitSelected = [this](UnitType type) { OnUnitSelected(type); };
    UnitViewsList.Add(std::move(item));
  }
  UnitLocationList.Clear();
  auto& words = w.System<engine::Localisation>();
  for (const PostLook& look : kPosts) {
    auto item = std::make_unique<UnitLocationViewContext>(w);
    item->Title = words.Translate(look.title);
    item->Icon = look.icon;
    item->IconOverlay = look.overlay;
    item->Location = look.post;
    item->OnClicked = [this](UnitLocation post) { OnLocationSelected(post); };
    UnitLocationList.Add(std::move(item));
  }
  Register();
}

// --- Opening and closing ---

void BarracksWindowContext::OnOpeningStarted() {
  auto& w = world();
  // An opening after the sweep hid the window finds its last refresh stopped
  // by the sweep's close; a stray one would only double the work.
  StopRoutine(refresh_);
  const auto& bank = core::PlayerStateController::I(w).State().Bank();
  // The two flags differ: NotEnoughCoins looks at the price alone, while CanBuy also needs a free
  // place.
  KeepWhileOpen(bank.OnCoinsChanged.Subscribe([this](const int& amount) {
    UpdateCoins(amount);
    NotEnoughCoins = amount < UnitPrice;
    CheckIfCanBuy();
  }));
  IsSelectTextAnimation = true;
  IsCloseButton = true;
  IsTutorialArrowArcher = false;
  IsTutorialArrowLocation = false;
  IsTutorialArrowBuyButton = false;
  IsTutorialArrowClose = false;
  if (!BarrackTutorialCompleted()) {
    // The close button is withheld until BuyCommand() queues a unit at the buy arrow's step, so
    // the player cannot close the window with it before then.
    IsCloseButton = false;
    IsTutorialArrowArcher = true;
  }
  CoinAmount = bank.Coins();
  // Only the displayed choice is reset. unitType_, unitLocation_ and UnitPrice keep their last
  // values, so picking a post first counts places and offers the purchase for the previous type.
  IsUnitSelected = false;
  EmptySpotsMsg = "";
  CanBuy = false;
  IsBuyButton = false;
  SelectedLocation = -1;
  for (auto& post : UnitLocationList) post->IsSelected = false;
  for (auto& unit : UnitViewsList) unit->IsSelected = false;
  UpdateUnitProgress();
  refresh_ = StartRoutine(RefreshRoutine(), "BarracksWindowContext.Refresh");
}

void BarracksWindowContext::OnClosed() {
  IsSelectTextAnimation = false;
  IsSelectLocationTextAnim = false;
  IsBuyButtonHighlighted = false;
  IsEmptyPlaces = false;
  // The rows stand still while the window is closed; the next opening rebuilds them from the
  // queue.
  StopRoutine(refresh_);
}

void BarracksWindowContext::CloseWindowCommand() {
  // Besides ignoring a tap on a hidden window, this enforces the tutorial's withheld close button.
  if (!IsEnabled || !IsCloseButton) return;
  ClickButton();
  IsEnabled = false;
  if (auto* hud = MainUIContext::I(world())) hud->IsEnabled = true;
  IsSoldierPurchasedText = false;
  if (!BarrackTutorialCompleted())
    if (auto* tutorial = world().Instance<core::ITutorialController>()) tutorial->TutorialStep7();
  IsTutorialArrowClose = false;
  // Told once: the close clip that ends later (the hero leaving) finds it told.
  NotifyClosed();
}

// --- Choices ---

void BarracksWindowContext::OnUnitSelected(UnitType type) {
  ClickButton();
  // The hints run in a chain: choose a type, choose a post, then buy. Each link advances only
  // while its own flag is set, so changing the type later does not start the chain again.
  if (IsSelectTextAnimation) {
    IsSelectTextAnimation = false;
    IsSelectLocationTextAnim = true;
  }
  unitType_ = type;
  IsUnitSelected = true;
  for (auto& unit : UnitViewsList) unit->IsSelected = unit->UnitType == type;
  // A type without a data row leaves the previous price standing.
  if (const core::UnitData* row = core::GameData::Data(world()).UnitRow(type)) UnitPrice = row->Price;
  NotEnoughCoins = CoinAmount < UnitPrice;
  auto* manager = defence::BarracksManager::I(world());
  UnitName = world().System<engine::Localisation>().Translate(NameTerm(type));
  switch (type) {
    case UnitType::Swordsmen:
      if (manager) manager->SelectSoldier();
      CastleLinesPosition = kMeleeLinesPosition;
      break;
    case UnitType::Archer:
      if (manager) manager->SelectArcher();
      CastleLinesPosition = kArcherLinesPosition;
      // Only an archer moves the tutorial on; picking another type leaves the arrow where it is.
      if (!BarrackTutorialCompleted() && IsTutorialArrowArcher) {
        IsTutorialArrowArcher = false;
        IsTutorialArrowLocation = true;
      }
      break;
    case UnitType::Knight:
      if (manager) manager->SelectKnight();
      CastleLinesPosition = kMeleeLinesPosition;
      break;
  }
  // The places come first because CheckIfCanBuy() reads the EmptySpots value written here.
  UpdateEmptySpots();
  CheckIfCanBuy();
}

void BarracksWindowContext::OnLocationSelected(UnitLocation post) {
  ClickButton();
  if (IsSelectLocationTextAnim) {
    IsSelectLocationTextAnim = false;
    IsBuyButtonHighlighted = true;
    IsEmptyPlaces = true;
  }
  unitLocation_ = post;
  SelectedLocation = static_cast<int>(post);
  // All buttons are cleared before the matching one is lit, so at most one post shows as selected.
  for (auto& button : UnitLocationList) button->IsSelected = false;
  for (auto& button : UnitLocationList)
    if (button->Location == post) {
      button->IsSelected = true;
      break;
    }
  // The buy button appears with the first post picked after an opening, whether or not a type was
  // picked as well.
  IsBuyButton = true;
  auto* manager = defence::BarracksManager::I(world());
  switch (post) {
    case UnitLocation::Wall:
      if (manager) manager->ToWallButton();
      // As with the archer, only the wall moves the tutorial on to the buy arrow.
      if (!BarrackTutorialCompleted() && IsTutorialArrowLocation) {
        IsTutorialArrowLocation = false;
        IsTutorialArrowBuyButton = true;
      }
      break;
    case UnitLocation::Castle:
      if (manager) manager->ToCastleButton();
      break;
    case UnitLocation::Guard:
      if (manager) manager->ToGuardButton();
      break;
    case UnitLocation::Patrol:
      if (manager) manager->ToPatrolButton();
      break;
    case UnitLocation::Rest:
      if (manager) manager->ToRestButton();
      break;
  }
  UpdateEmptySpots();
  CheckIfCanBuy();
}

// --- Buying ---

void BarracksWindowContext::BuyCommand() {
  // The button is offered only while the window shows it and the places and
  // coins allow; a tap that comes late (a second quick one) finds it withdrawn.
  if (!IsEnabled || !IsBuyButton || !CanBuy) return;
  auto& w = world();
  auto& words = w.System<engine::Localisation>();
  secondWord_ = words.Translate("purchased");
  ClickButton();
  IsBuyButtonHighlighted = false;
  firstWord_ = words.Translate(NameTerm(unitType_));

  defence::UnitPurchase purchase;
  // An exception from the request is logged and goes no further; the steps below then work with
  // the purchase as it was constructed, and the places and coins are still recounted.
  try {
    purchase = defence::ArmyStateController::I(w).RequestUnit(unitType_, unitLocation_);
  } catch (const std::exception& e) {
    w.GetLog().Error(std::string("Barracks: ") + e.what());
  }
  SoldierPurchasedText = purchase.Queued() ? firstWord_ + secondWord_ : words.Translate(kNotEnoughCoinsTerm);
  // Dropping the flag before raising it makes a change to true happen for each purchase, even when
  // the text of the previous one is still showing.
  IsSoldierPurchasedText = false;
  IsSoldierPurchasedText = true;
  // The row is added from the answer at once. If the queue's own message brings the same id,
  // AddRow() finds the row and adds no second one.
  if (purchase.Queued()) AddRow(unitType_, purchase.spawnTime, purchase.id);

  const int coins = core::PlayerStateController::I(w).State().Bank().Coins();
  NotEnoughCoins = coins < UnitPrice;
  // A queued trainee already counts against the post here, so buying the last free place turns
  // CanBuy off before another tap is handled.
  UpdateEmptySpots();
  CheckIfCanBuy();
  // A refused purchase leaves the arrow on the buy button and the close button withheld, so the
  // tutorial step can be tried again.
  if (purchase.Queued() && !BarrackTutorialCompleted() && IsTutorialArrowBuyButton) {
    IsTutorialArrowBuyButton = false;
    IsCloseButton = true;
    IsTutorialArrowClose = true;
  }
}

void BarracksWindowContext::CheckIfCanBuy() {
  // The bank is asked directly rather than CoinAmount, so the result does not depend on a coin
  // notification having arrived. Coins equal to the price are enough.
  const int coins = core::PlayerStateController::I(world()).State().Bank().Coins();
  CanBuy = coins >= UnitPrice && EmptySpots > 0;
}

// Repeats the window's stored choice to the manager with the same calls the taps make. Both type
// and post are sent, even when only one of them differs.
void BarracksWindowContext::TellManager() {
  auto* manager = defence::BarracksManager::I(world());
  if (!manager) return;
  switch (unitType_) {
    case UnitType::Swordsmen: manager->SelectSoldier(); break;
    case UnitType::Archer: manager->SelectArcher(); break;
    case UnitType::Knight: manager->SelectKnight(); break;
  }
  switch (unitLocation_) {
    case UnitLocation::Wall: manager->ToWallButton(); break;
    case UnitLocation::Castle: manager->ToCastleButton(); break;
    case UnitLocation::Guard: manager->ToGuardButton(); break;
    case UnitLocation::Patrol: manager->ToPatrolButton(); break;
    case UnitLocation::Rest: manager->ToRestButton(); break;
  }
}

// Takes the manager's empty places and subtracts the trainees queued for the same post and place
// group. With 10 places, 5 of them empty and 2 matching trainees queued, 3 are free: markers 1 to
// 7 show as filled and the text starts with "3 / 10". For an archer at the wall, a queued knight
// is not subtracted.
void BarracksWindowContext::UpdateEmptySpots() {
  auto& w = world();
  auto* manager = defence::BarracksManager::I(w);
  // Without a manager both counts stay zero, so no place is free and CanBuy ends up false.
  int empty = 0;
  int all = 0;
  // The check casts the window's enums to the manager's, so the numeric values of the two pairs of
  // enums must stay aligned.
  if (manager) {
    // The manager also answers other callers; its choice may not be the window's any more.
    if (manager->CurrentSoldierType() != static_cast<defence::BarracksManager::SoldierTypes>(unitType_) ||
        manager->CurrentToPosition() != static_cast<defence::BarracksManager::Positions>(unitLocation_))
      TellManager();
    manager->SetEmptyPlacesNumberText();
    empty = manager->EmptyPlaces();
    all = manager->AllPlaces();
  }
  int queued = 0;
  const int group = PlaceGroup(unitLocation_, unitType_);
  for (const auto& entry : defence::ArmyStateController::I(w).Data().UnitsInProgress())
    if (entry.UnitLocation() == unitLocation_ && PlaceGroup(unitLocation_, entry.UnitType()) == group) ++queued;
  // This drops below zero when more trainees are queued than places are empty, which is why the
  // callers test for more than zero and not for inequality with zero.
  const int free = empty - queued;
  SetPositionsColors(all - free);
  EmptySpots = free;
  EmptySpotsMsg = std::to_string(free) + " / " + std::to_string(all) + w.System<engine::Localisation>().Translate("empty places");
}

void BarracksWindowContext::SetPositionsColors(int filledPositionsNum) {
  // Every marker is written each time, so a smaller count also clears old ones. A count above
  // kPlaceMarkers fills them all, and zero or less empties them all.
  for (int n = 1; n <= kPlaceMarkers; ++n) PlaceColor(n) = n <= filledPositionsNum ? kFilledPlaceColour : kEmptyPlaceColour;
}

int BarracksWindowContext::GetEmptySpots(UnitLocation post) const {
  auto& w = world();
  const core::UnitLocationData* row = core::GameData::Data(w).LocationRow(post);
  // A post without a data row starts from zero, so the result can be negative. With 10 spots, 4
  // units and 2 trainees it is 4, whatever their types, unlike the per-group count in
  // UpdateEmptySpots().
  int spots = row ? row->SpotsAvailable : 0;
  const auto& army = defence::ArmyStateController::I(w).Data();
  for (const auto& unit : army.Units())
    if (unit.UnitLocation() == post) --spots;
  for (const auto& entry : army.UnitsInProgress())
    if (entry.UnitLocation() == post) --spots;
  return spots;
}

// --- The training rows ---

void BarracksWindowContext::UpdateProgressView(UnitProgressViewContext& row) const {
  const std::int64_t now = world().Wall().Now();
  const core::UnitData* data = core::GameData::Data(world()).UnitRow(row.UnitType);
  // Converted to ticks so that it can be compared with the wall clock. An unknown type gives zero,
  // which the check below catches before the division.
  const double total = data ? double(data->SpawnTimeSeconds) * double(engine::kTicksPerSecond) : 0.0;
  // A due trainee shows a full bar until its unit is made (it may wait for
  // room or for the barracks); the row goes once the queue has let it go.
  if (now >= row.SpawnTime || total <= 0) {
    row.SetProgress(0);
    return;
  }
  // With 60 seconds of training and 15 left, remaining is 0.25 and the bar stands at 0.75. The
  // clamp keeps the bar at empty if the device clock is set back and more than the whole training
  // time seems to be left.
  const float remaining = std::clamp(float(double(row.SpawnTime - now) / total), 0.0f, 1.0f);
  row.SetProgress(remaining);
}

void BarracksWindowContext::AddRow(UnitType type, std::int64_t spawnTime, const std::string& id) {
  // The id is the row's identity: purchases, queue messages and the rebuild on opening all come
  // through here, and a known id is ignored.
  for (const auto& row : UnitProgressList)
    if (row->Uid == id) return;
  auto row = std::make_unique<UnitProgressViewContext>(world());
  row->Color = TrainingColour(type);
  row->Icon = TrainingIcon(type);
  row->Uid = id;
  row->SpawnTime = spawnTime;
  row->UnitType = type;
  // Set before the row joins the list, so it appears with its proper progress from the start.
  UpdateProgressView(*row);
  UnitProgressList.Add(std::move(row));
}

void BarracksWindowContext::UpdateUnitProgress() {
  UnitProgressList.Clear();
  for (const auto& entry : defence::ArmyStateController::I(world()).Data().UnitsInProgress())
    AddRow(entry.UnitType(), entry.SpawnTime(), entry.Id());
}

void BarracksWindowContext::RemoveMadeRows() {
  const auto& queue = defence::ArmyStateController::I(world()).Data().UnitsInProgress();
  // Walks backwards because removing a row shifts only those after it, which have been checked
  // already. The test before the decrement also ends the loop at once for an empty list, where an
  // unsigned index would otherwise wrap around.
  for (std::size_t i = UnitProgressList.Size(); i-- > 0;) {
    // This refers into the row itself, so it must not be used after RemoveAt().
    const std::string& id = UnitProgressList[i].Uid;
    bool queued = false;
    for (const auto& entry : queue)
      if (entry.Id() == id) {
        queued = true;
        break;
      }
    if (!queued) UnitProgressList.RemoveAt(i);
  }
}

void BarracksWindowContext::RefreshRows() {
  for (auto& row : UnitProgressList) UpdateProgressView(*row);
  RemoveMadeRows();
}

// Refreshes once, then again every half second. It never ends by itself: OnClosed() stops it
// through refresh_.
engine::Routine BarracksWindowContext::RefreshRoutine() {
  for (;;) {
    RefreshRows();
    co_await engine::Wait(kRefreshPeriod);
  }
}

// --- The training queue's news ---

void BarracksWindowContext::Handle(const defence::UnitRequestCreatedEvent& event) {
  // A request the window made itself has its row already.
  bool queued = false;
  // The message may arrive after its trainee has left the queue, and a row added then would have
  // nothing to track.
  for (const auto& entry : defence::ArmyStateController::I(world()).Data().UnitsInProgress())
    if (entry.Id() == event.RequestId) queued = true;
  if (queued) AddRow(event.UnitType, event.SpawnTime, event.RequestId);
  UpdateEmptySpots();
  CheckIfCanBuy();
}

void BarracksWindowContext::Handle(const defence::CreateArmyUnitCommand&) {
  // The message's content is not used; the rows are compared with the queue as it stands. If the
  // trainee is still queued at this point, its row stays until a later refresh or message removes
  // it.
  RemoveMadeRows();
  UpdateEmptySpots();
  CheckIfCanBuy();
}

// --- A script's taps ---

BarracksPurchaseNews BarracksWindowContext::TapPurchase(UnitType type, UnitLocation post, int count) {
  BarracksPurchaseNews news{type, post, count, 0, {}, {}};
  // A window the close button hid stays so until the hero leaves; the taps
  // then begin a new opening, as walking in again would.
  if (IsOpened && !IsEnabled) HideAtOnce();
  OpenWindow();
  // Goes through the same handlers as real taps, so the hints, the tutorial arrows and the counts
  // move exactly as they would for a player.
  OnUnitSelected(type);
  OnLocationSelected(post);
  for (int i = 0; i < count; ++i) {
    // Stops at the first purchase not on offer. With 2 free places, enough coins and a count of 3,
    // two are bought and the third round reports no empty place. Places are checked before coins,
    // so a full post is the reason given even when coins are short too.
    if (!CanBuy) {
      if (news.refusal.empty())
        news.refusal = world().System<engine::Localisation>().Translate(EmptySpots <= 0 ? kNoEmptyPlaceTerm : kNotEnoughCoinsTerm);
      break;
    }
    const std::size_t rows = UnitProgressList.Size();
    BuyCommand();
    // Success is judged by a new training row, whether BuyCommand() added it or a queue message
    // handled during the call did. Only the first refusal is kept.
    if (UnitProgressList.Size() > rows) ++news.bought;
    else if (news.refusal.empty()) news.refusal = SoldierPurchasedText;
  }
  // Read before closing, so it reports the places as the last tap left them.
  news.emptyPlaces = EmptySpotsMsg;
  // The close button, unless the tutorial still hides it: then the hero walks away.
  if (IsCloseButton) CloseWindowCommand();
  else CloseWindow();
  // Listeners are told after the window has been asked to close, and also when nothing was bought.
  purchased.Invoke(news);
  return news;
}

}  // namespace screens
