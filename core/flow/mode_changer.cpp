/*
 * Applies peace, preparation or war to the scene. SetMode runs one of three switch methods when
 * the requested mode differs from _currentMode; each saves the mode, shows and hides object lists,
 * updates the HUD and calls the partners that are present, in a fixed order. The copy in
 * ModeChangerState is written after the switch, so code called during a switch still reads the
 * previous mode from CurrentMode. The war's delayed hiding runs as the routine vanish_, which
 * every switch stops before touching the object lists.
 */
#include "core/flow/mode_changer.h"

#include "core/flow/main_game_controller.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"

namespace core {

CASTLE_COMPONENT(ModeChanger);

namespace {

/// Hidden at once, in this order, by every switch to preparation or war.
constexpr const char* kWindowsHiddenAtOnce[] = {
    screens::kBarracksWindowContext,  screens::kArmyManagementWidowContext, screens::kProgressWindowContext,
    screens::kModesInfoUIContext,     screens::kHeroesInfoUIContext,        screens::kInfoUIContext,
    screens::kMiracleStonesUIContext, screens::kBuyEmptySlotsUIContext,     screens::kNewspaperUIContext,
    screens::kCardPreviewUIContext,   screens::kAreYouSureUIContext,        screens::kStartUIContext,
};
constexpr const char* kSpawnedBricksLeftKey = "SpawnedBricksLeft";

// A handle that no longer leads to an object is skipped, so the lists may hold empty entries.
void Show(const engine::Handle<engine::GameObject>& object, bool on) {
  if (auto* o = object.Get()) o->SetActive(on);
}

void ShowAll(const std::vector<engine::Handle<engine::GameObject>>& objects, bool on) {
  for (const auto& o : objects) Show(o, on);
}

/// The item shops on the children of the stall parent, in child order.
template <class Fn>
void ForEachStall(const engine::Handle<engine::GameObject>& parent, Fn fn) {
  auto* p = parent.Get();
  if (!p) return;
  const auto children = p->Children();  // a stall may add or drop children of its own
  for (auto* child : children)
    for (auto& c : child->Components())
      if (auto* shop = dynamic_cast<IItemsShop*>(c.get()); shop && !c->Destroyed()) fn(*shop);
}

// Toggles the object above the stalls, not the stalls' own parent object; if that one has no
// parent, nothing is shown or hidden.
void ShowStallParent(const engine::Handle<engine::GameObject>& stalls, bool on) {
  if (auto* s = stalls.Get())
    if (auto* parent = s->Parent()) parent->SetActive(on);
}

}  // namespace

// --- World-wide state ---

ModeChanger::Modes ModeChanger::CurrentMode(const engine::World& world) {
  // FindSystem does not create the state, so a read before any switch gives NONE and leaves the
  // world unchanged.
  const auto* state = world.FindSystem<ModeChangerState>();
  return state ? state->currentMode : Modes::NONE;
}

bool ModeChanger::MainLocationIsOn(const engine::World& world) {
  const auto* state = world.FindSystem<ModeChangerState>();
  return state ? state->mainLocationIsOn : true;
}

void ModeChanger::MainLocationOn(engine::World& world) {
  auto& state = world.System<ModeChangerState>();
  ShowAll(state.diappearMainLocationObjects, true);
  state.mainLocationIsOn = true;
}

void ModeChanger::MainLocationOff(engine::World& world) {
  auto& state = world.System<ModeChangerState>();
  ShowAll(state.diappearMainLocationObjects, false);
  state.mainLocationIsOn = false;
}

std::vector<engine::Handle<engine::GameObject>>& ModeChanger::DiappearMainLocationObjects(engine::World& world) {
  return world.System<ModeChangerState>().diappearMainLocationObjects;
}

// --- Life ---

void ModeChanger::OnCreated() {
  world().SetInstance<ModeChanger>(this);
  world().SetInstance<IWorldModeSource>(this);
  // Replaces the list left by an earlier ModeChanger. OnDestroyed does not clear it, because the
  // state belongs to the world and the static methods work without a component.
  world().System<ModeChangerState>().diappearMainLocationObjects = _diappearMainLocationObjects;
  // The day cycle exists from here on, so components that follow the mode find it.
  MainGameController::Of(world());
}

void ModeChanger::OnFirstFrame() {
  if (auto* window = screens::FindAs<IArmyManagementWindow>(world(), screens::kArmyManagementWidowContext))
    window->SetModeChanger(*this);
}

void ModeChanger::OnDestroyed() {
  world().ClearInstance<ModeChanger>(this);
  world().ClearInstance<IWorldModeSource>(this);
}

// --- Tutorial tests (done while the tutorial is off or its saves are absent) ---

bool ModeChanger::TutorialPart1() const {
  const auto* saves = SavesManager::I(world());
  return saves ? saves->IsTutorialCompleted() : true;
}

bool ModeChanger::TutorialPart2() const {
  const auto* saves = SavesManager::I(world());
  return saves ? saves->IsTutorialPart2Completed() : true;
}

bool ModeChanger::TutorialPart3() const {
  const auto* saves = SavesManager::I(world());
  return saves ? saves->IsTutorialPart3Completed() : true;
}

// --- The switch ---

void ModeChanger::SetMode(int modeNum) {
  // Repeating a mode is harmless: SetMode(1) during preparation does not call the wave or draw the
  // bricks again. An unknown number switches nothing.
  switch (modeNum) {
    case static_cast<int>(Modes::PIECE):
      if (_currentMode != Modes::PIECE) SwitchToPeace();
      break;
    case static_cast<int>(Modes::PREPARE):
      if (_currentMode != Modes::PREPARE) SwitchToPrepare();
      break;
    case static_cast<int>(Modes::WAR):
      if (_currentMode != Modes::WAR) SwitchToWar();
      break;
    default: break;
  }
  world().System<ModeChangerState>().currentMode = _currentMode;
}

void ModeChanger::SetLabel(const std::string& text) {
  if (auto* label = _modeTextUI.Get()) label->SetText(text);
}

void ModeChanger::SetLabelColour(const engine::Colour& colour) {
  if (auto* label = _modeTextUI.Get()) label->colour = colour;
}

void ModeChanger::HideHeroClimbing() {
  if (auto* hero = hero_.Get(world()); hero && hero->IsClimbing()) hero->StopClimbing();
}

void ModeChanger::StandUpIfSitting() {
  if (screens::GetBool(world(), screens::kSitdownUIContext, "IsEnabled"))
    screens::Invoke(world(), screens::kSitdownUIContext, "CloseWindowCommand");
}

// Started by the switch to war. Any later switch must stop it through vanish_, or a war left
// within the first second would still hide these objects in the next mode.
engine::Routine ModeChanger::HideInWar() {
  co_await engine::Wait(kVanishDelay);
  ShowAll(_diappearInWarObjects, false);
}

void ModeChanger::SwitchToPrepare() {
  auto& w = world();
  // A vanish step still waiting from a war would hide what preparation shows.
  StopRoutine(vanish_);
  if (auto* saves = SavesManager::I(w)) saves->SaveCurrentMode(1);
  HideHeroClimbing();
  ShowAll(_diappearInWarObjects, true);
  ShowAll(_appearInWarObjects, false);
  Show(_woundedSoldier, true);
  _currentMode = Modes::PREPARE;
  SetLabel("Prepare Mode");
  SetLabelColour(_orangeColor);
  if (TutorialPart1()) screens::SetBool(w, screens::kMainUIContext, "IsInventoryButton", true);
  screens::SetBool(w, screens::kMainUIContext, "IsModeProgress", true);
  if (auto* equipment = equipment_.Get(w)) equipment->FullWarClothsOn();
  // Outside war this reaches the captain and the princess but not the post managers.
  ChangeArmyMode(1);
  if (auto* npcs = npcs_.Get(w)) npcs->SetPrepareMode();
  if (auto* animals = animals_.Get(w)) animals->AnimalsRunAway();
  if (auto* wave = waveSpawner_.Get(w)) wave->MainCallWave();
  if (auto* build = buildUpgrades_.Get(w)) build->DestroyBricksLeft();
  if (auto* hero = hero_.Get(w)) hero->StopLookingForEnemies();
  // Range leaves out its upper end, so with kMaxSpawnedBricks at 2 the call Range(1, 3) draws 1 or
  // 2. The number is kept in the preferences for the coming peace.
  w.Prefs().SetInt(kSpawnedBricksLeftKey, w.Rng().Range(1, kMaxSpawnedBricks + 1));
  // The arrow stock set to itself: its change notification refreshes the views.
  PlayerStateController::I(w).AddArrows(0);
  StandUpIfSitting();
  // The hero may be indoors with the town hidden. The day cycle moves him to the spawn point after
  // the fade, so the outdoor objects have to be back by then; the rooms are turned off below.
  if (!MainLocationIsOn(w)) MainLocationOn(w);
  TurnOffAllUIs();
  TurnOffAllRooms();
  // Cleared here as well, so that a flag left set cannot make the next real peace skip its
  // tutorial step and the townsfolk.
  SkipPeaceMode = false;
}

void ModeChanger::SwitchToWar() {
  auto& w = world();
  StopRoutine(vanish_);
  if (auto* saves = SavesManager::I(w)) saves->SaveCurrentMode(2);
  HideHeroClimbing();
  // The old routine was stopped above, so at most one vanish step is pending and the handle always
  // refers to it.
  vanish_ = StartRoutine(HideInWar(), "HideInWar");
  ShowAll(_appearInWarObjects, true);
  Show(_woundedSoldier, false);
  if (auto* tutorial = w.Instance<ITutorialController>()) tutorial->TutorialStep11();
  screens::SetBool(w, screens::kMainUIContext, "IsInventoryButton", false);
  auto* equipment = equipment_.Get(w);
  if (equipment) equipment->FullWarClothsOn();
  auto* hero = hero_.Get(w);
  // Enemies remembered from before are dropped ahead of the attack; the hero starts looking for
  // new ones only after the wave is launched below.
  if (auto* heroObject = ObjectOf(hero))
    if (auto* defender = heroObject->GetComponent<IDefenderEnemies>()) defender->ClearCurrentEnemies();
  screens::SetBool(w, screens::kMainUIContext, "IsQuestsButton", false);
  // The stalls are emptied while their parent is still shown, then hidden. Peace goes the other
  // way round: it shows the parent first and then fills the stalls.
  ForEachStall(_shopsWithRespawnItems, [](IItemsShop& shop) { shop.RemoveAllItems(); });
  ShowStallParent(_shopsWithRespawnItems, false);
  _currentMode = Modes::WAR;
  SetLabel("War Mode");
  SetLabelColour(_redColor);
  screens::SetBool(w, screens::kMainUIContext, "IsModeProgress", true);
  // The posts, the captain and the princess get the war mode before LaunchAttack, so the army has
  // its orders when the wave starts.
  ChangeArmyMode(2);
  if (auto* npcs = npcs_.Get(w)) npcs->SetWarMode();
  if (auto* wave = waveSpawner_.Get(w)) wave->LaunchAttack();
  if (auto* chests = chests_.Get(w)) chests->DestroyAndDeactivateChests();
  if (auto* build = buildUpgrades_.Get(w)) build->DestroyRoomUpgrades();
  if (hero) hero->StartLookingForEnemies();
  if (!MainLocationIsOn(w)) MainLocationOn(w);
  StandUpIfSitting();
  // The hero gets off before the stables destroy their horses in the next step; in the reverse
  // order he could still be mounted on one that is gone.
  if (hero && hero->OnHorse() && equipment)
    if (auto* horse = equipment->InteractedHorse()) horse->Unmount();
  if (auto* stables = stables_.Get(w)) stables->DestroyAllHorses();
  TurnOffAllUIs();
  TurnOffAllRooms();
}

void ModeChanger::SwitchToPeace() {
  auto& w = world();
  StopRoutine(vanish_);
  ShowAll(_diappearInWarObjects, true);
  ShowAll(_appearInWarObjects, false);
  Show(_woundedSoldier, false);
  screens::SetBool(w, screens::kMainUIContext, "IsModeProgress", true);
  // Read once, before the tutorial steps below can run, so the buttons and the choice of step rest
  // on the same answers.
  const bool part1 = TutorialPart1(), part2 = TutorialPart2();
  // With part 1 done but not part 2, these buttons are not turned on here and step 13 runs below;
  // with both done and part 3 open, the buttons appear and step 14 may run.
  if (part1 && part2) {
    screens::SetBool(w, screens::kMainUIContext, "IsInventoryButton", true);
    screens::SetBool(w, screens::kMainUIContext, "IsQuestsButton", true);
    screens::SetBool(w, screens::kMainUIContext, "IsArmyManagmentButton", true);
  }
  // A start into preparation or war passes through peace first (SkipPeaceMode
  // marks it): that is no first peace, and its tutorial step would run on
  // into the preparation, showing the army button there.
  if (part1 && !SkipPeaceMode) {
    auto* tutorial = w.Instance<ITutorialController>();
    if (!part2) {
      if (tutorial) tutorial->TutorialStep13();
    } else if (!TutorialPart3()) {
      // Played once: the third part is saved only by a window that may never
      // close, and each peace would close the army window and repeat its texts.
      const auto* saves = SavesManager::I(w);
      if (tutorial && !(saves && saves->IsTutorialModesStepShown())) tutorial->TutorialStep14();
    }
  }
  // The loop at the top has just shown the whole list, so its first entry, the sit places, is
  // hidden again until part 3 is done. OnSitPlaces brings it back.
  if (!TutorialPart3() && !_diappearInWarObjects.empty()) Show(_diappearInWarObjects.front(), false);
  // Set before the day cycle is told of the peace below. When the cycle reacts to a victory, its
  // SetMode(0) finds peace in place, so the switch does not run twice and the cycle just starts
  // its timer.
  _currentMode = Modes::PIECE;
  SetLabel("Piece Mode");
  ShowStallParent(_shopsWithRespawnItems, true);
  ForEachStall(_shopsWithRespawnItems, [](IItemsShop& shop) { shop.SpawnItems(); });
  if (auto* heroes = heroes_.Get(w)) heroes->ResetHeroesHP();
  SetLabelColour(_greenColor);
  ChangeArmyMode(0);
  if (!SkipPeaceMode)
    if (auto* npcs = npcs_.Get(w)) npcs->SetPieceMode();
  // A start into preparation passes through here too, so the save briefly holds 0 until
  // SwitchToPrepare writes 1.
  if (auto* saves = SavesManager::I(w)) saves->SaveCurrentMode(0);
  if (auto* animals = animals_.Get(w)) animals->SpawnAnimals();
  if (auto* chests = chests_.Get(w)) chests->SpawnAndActivateChests();
  if (auto* stables = stables_.Get(w)) stables->GetSavedValues();
  if (auto* build = buildUpgrades_.Get(w)) {
    build->SpawnAllUpgrades();
    build->SpawnBuildBricks();
  }
  if (auto* hero = hero_.Get(w)) hero->StopLookingForEnemies();
  if (screens::GetBool(w, screens::kUpgradeBuildingWindowContext, "IsEnabled")) {
    // Without a barracks the window would stay open into the new day.
    if (auto* barracks = w.Instance<IBarracksBuilding>()) barracks->CloseUpgradeWindow();
    else if (auto* window = screens::FindAs<IWindowContext>(w, screens::kUpgradeBuildingWindowContext))
      window->CloseWindow();
  }
  // The day cycle follows a peace that the world began (the victory path).
  MainGameController::Of(w).SetPeace();
  SkipPeaceMode = false;
}

void ModeChanger::ChangeArmyMode(int modeNum) {
  auto& w = world();
  if (modeNum == static_cast<int>(Modes::WAR)) {
    // Wall, defence line, guard, patrol; the rest post has no war mode.
    const auto managers = w.FindObjectsOfType<IPostManager>();
    // The outer loop fixes the order of the posts whatever order the managers were found in. The
    // break means that one manager per post is told, the first one found; a post without a manager
    // is passed over.
    for (auto post : {UnitLocation::Wall, UnitLocation::Castle, UnitLocation::Guard, UnitLocation::Patrol})
      for (auto* manager : managers)
        if (manager->Post() == post) {
          manager->SetArmyMode(modeNum);
          break;
        }
  }
  if (auto* captain = w.FindObjectOfType<ICaptainAI>()) captain->SetMode(modeNum);
  if (auto* princess = w.FindObjectOfType<IPrincessAI>()) princess->SetMode(modeNum);
}

void ModeChanger::TurnOffAllUIs() {
  auto& w = world();
  // Closed through its own CloseWindow, as it is not among the windows hidden at once below.
  if (screens::GetBool(w, screens::kUpgradeBuildingWindowContext, "IsOpened"))
    if (auto* window = screens::FindAs<IWindowContext>(w, screens::kUpgradeBuildingWindowContext))
      window->CloseWindow();
  if (screens::GetBool(w, screens::kSharpenUIContext, "IsEnabled"))
    screens::Invoke(w, screens::kSharpenUIContext, "CloseWindowCommand");
  // Hidden and closed: an animated window hidden by IsEnabled alone would stay
  // logically open and ignore its next OpenWindow.
  for (const char* window : kWindowsHiddenAtOnce) {
    // A window that offers IWindowContext is hidden and closed together. One without it just loses
    // its IsEnabled flag, and a name that finds no window is skipped.
    if (auto* win = screens::FindAs<IWindowContext>(w, window)) win->HideAtOnce();
    else if (screens::Find(w, window)) screens::SetBool(w, window, "IsEnabled", false);
  }
  if (screens::GetBool(w, screens::kBallistaUIContext, "IsEnabled"))
    screens::SetBool(w, screens::kBallistaUIContext, "IsEnabled", false);
  screens::SetBool(w, screens::kMainUIContext, "IsCurrentItemInfo", false);
  screens::SetBool(w, screens::kSitdownUIContext, "IsSitButton", false);
  screens::SetBool(w, screens::kMainUIContext, "IsEnabled", true);
}

void ModeChanger::TurnOffAllRooms() {
  // Doors without a part to hide are left out, since TurnOffRoom is meant for those that have one.
  for (auto* door : world().FindObjectsOfType<IOpenDoorController>())
    if (door->HasOffPart()) door->TurnOffRoom();
}

void ModeChanger::OnSitPlaces() {
  // The test for an empty list is needed because front() on an empty vector is undefined.
  if (!_diappearInWarObjects.empty()) Show(_diappearInWarObjects.front(), true);
}

// The day cycle may refuse the skip, in war or early in preparation. If it accepts, the new mode
// comes back through SetMode at the next poll, not inside this call.
void ModeChanger::NextMode() { MainGameController::Of(world()).NextMode(); }

}  // namespace core
