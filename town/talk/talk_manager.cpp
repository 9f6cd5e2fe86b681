/*
 * Runs the town characters' name tags, spoken phrases and voices, plus two kinds of speech bubble.
 * In TalkManager a trigger enter or exit stops the running tag routines and starts the one that
 * shows or hides the name, and those routines step through animator triggers with timed waits.
 * _curState records what the tag shows, so that leaving can undo just that, while _nameActive lets
 * OnLateFrame turn the tag to the camera. Phrase lists are loaded as localisation terms on the
 * first frame and translated when shown. The bubbles are simpler: a popup opens, a timer closes
 * it, and the popup faces its own camera object in between.
 */
#include "town/talk/talk_manager.h"

#include "core/flow/mode_changer.h"
#include "core/sound/audio_manager.h"
#include "engine/localisation/localisation.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/presentation/camera.h"
#include "engine/world.h"
#include "town/npcs/walkers.h"

namespace town {

CASTLE_COMPONENT(NpcSounds);
CASTLE_COMPONENT(TraderSounds);
CASTLE_COMPONENT(TalkManager);
CASTLE_COMPONENT(SimpleDialogSystem);
CASTLE_COMPONENT(CharSimpleDialogSystem);

namespace {

// TalkManager knows the hero by this tag, while SimpleDialogSystem tests the layer below, so his
// collider's object needs both.
constexpr const char* kHeroTag = "InteractLayer";
constexpr int kHeroLayer = 25;

// Gives null for a null parent or a missing index, so lookups can be nested without a check at
// each level.
engine::GameObject* Child(engine::GameObject* o, std::size_t k) {
  return o && k < o->ChildCount() ? o->Children()[k] : nullptr;
}

// Children without an AudioSource are left out, so a later draw picks among real sources only.
std::vector<engine::Handle<engine::AudioSource>> SourcesOfChildren(engine::GameObject* o) {
  std::vector<engine::Handle<engine::AudioSource>> out;
  if (!o) return out;
  for (engine::GameObject* c : o->Children())
    if (auto* s = c->GetComponent<engine::AudioSource>()) out.emplace_back(s);
  return out;
}

void PlayOne(engine::World& w, const std::vector<engine::Handle<engine::AudioSource>>& sources) {
  if (sources.empty()) return;
  // The upper bound of Range is exclusive here: three sources draw 0, 1 or 2. The handle is
  // resolved at the time of playing and an empty one stays silent.
  if (auto* s = sources[std::size_t(w.CosmeticRng().Range(0, int(sources.size())))].Get()) s->Play();
}

// The mode as a number, which callers compare with 0, 1 and 2 before using it as an index into
// phrases_. A world without the mode state counts as NONE.
int CurrentMode(const engine::World& w) {
  const auto* state = w.FindSystem<core::ModeChangerState>();
  return state ? static_cast<int>(state->currentMode) : static_cast<int>(core::WorldModes::NONE);
}

/// Turns a tag about the vertical to look at the main camera.
void FaceCamera(const engine::World& w, engine::Transform& t, float height) {
  const auto* camera = engine::Camera::Main(w);
  if (!camera) return;
  engine::Vec3 at = camera->transform().Position();
  // Replacing the camera's height keeps the turn level when the caller passes the tag's own
  // height: camera at y 10, tag at y 2 and height 2 give a direction with y 0.
  at.y = height;
  const engine::Vec3 d = at - t.Position();
  // With the camera straight above or below, the levelled direction has no length and gives no
  // rotation, so the tag keeps its last one.
  if (glm::dot(d, d) < 1e-12f) return;
  t.SetRotation(engine::LookRotation(d));
}

}  // namespace

// --- Voices ---

void NpcSounds::Gather(int child) {
  // A missing sound parent stays null, which leaves the step handle unset and the voice list
  // empty; the play methods then do nothing.
  parent_ = Child(&gameObject(), std::size_t(child));
  if (engine::GameObject* step = Child(parent_, 0)) _stepSound = step->GetComponent<engine::AudioSource>();
  _interactSounds = SourcesOfChildren(Child(parent_, 1));
}

void NpcSounds::OnCreated() { Gather(kSoundsChild); }
void NpcSounds::InteractSound() { PlayOne(world(), _interactSounds); }
void NpcSounds::PlayStepSound() {
  if (auto* s = _stepSound.Get()) s->Play();
}

void TraderSounds::OnCreated() {
  // Gather must come first, since it sets the parent_ that the purchase sounds are looked up
  // under. The base OnCreated is not called, as it would gather from child 3.
  Gather(kTraderSoundsChild);
  _purchasedSounds = SourcesOfChildren(Child(parent_, 2));
}

void TraderSounds::PurchasedSound() { PlayOne(world(), _purchasedSounds); }

// --- The talk manager ---

const char* TalkManager::Category(TYPES type, int mode) {
  // Rows follow the numbers of TYPES and columns the mode, so both orders must stay in step: type
  // 4 with mode 1 gives "Smith Phrases: Prepare". An empty string means no phrases in that mode.
  static const char* const table[12][3] = {
      {"Princess Phrases: Piece", "Princess Phrases: Prepare", "Princess Phrases: War"},
      {"Captain Phrases: Piece", "Captain Phrases: Prepare", "Captain Phrases: War"},
      {"King Phrases: Piece", "King Phrases: Prepare", "King Phrases: War"},
      {"WiseTree Phrases", "WiseTree Phrases", "WiseTree Phrases"},
      {"Smith Phrases: Piece", "Smith Phrases: Prepare", ""},
      {"Farmgirl Phrases: Piece", "Farmgirl Phrases: Prepare", ""},
      {"Stablegirl Phrases: Piece", "Stablegirl Phrases: Prepare", ""},
      {"Trader Phrases: Invite", "Trader Phrases: Invite", ""},
      {"Barber Phrases: Invite", "Barber Phrases: Invite", ""},
      {"Farmboy Phrases: Piece", "Farmboy Phrases: Prepare", ""},
      {"Doctor Phrases: Piece", "Doctor Phrases: Prepare", ""},
      {"Cat Phrases", "Cat Phrases", "Cat Phrases"}};
  const int t = static_cast<int>(type);
  // _myType is a plain number from the template data, so it can lie outside the table; such a type
  // simply has no phrases.
  if (t < 0 || t > 11 || mode < 0 || mode > 2) return "";
  return table[t][mode];
}

void TalkManager::OnCreated() {
  // The trader's sounds are tried first, and either kind is kept through the base handle, so
  // InteractSound works the same for both.
  if (auto* s = GetComponent<TraderSounds>()) _npcSounds = s;
  else _npcSounds = GetComponent<NpcSounds>();
}

void TalkManager::OnFirstFrame() {
  const auto& loc = world().System<engine::Localisation>();
  for (int mode = 0; mode < 3; ++mode) {
    const std::string category = Category(Type(), mode);
    phrases_[mode] = category.empty() ? std::vector<std::string>{} : loc.TermsInCategory(category);
  }
  if (Type() == TYPES::TRADER) purchased_ = loc.TermsInCategory("Trader Phrases: Purchased");
}

void TalkManager::OnLateFrame() {
  if (!_nameActive) return;
  auto* tag = _nameTextAnimator.Get();
  if (!tag) return;
  engine::Transform& t = tag->transform();
  if (engine::GameObject* up = tag->gameObject().Parent(); Type() == TYPES::WISE_TREE && up) {
    // The tree's tag hangs on a parent that is turned first; the tag is aimed afterwards because
    // turning the parent can move it. Both aim at the camera's position taken at the parent's
    // height.
    engine::Transform& parent = up->transform;
    FaceCamera(world(), parent, parent.Position().y);
    FaceCamera(world(), t, parent.Position().y);
    return;
  }
  FaceCamera(world(), t, t.Position().y);
}

void TalkManager::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag(kHeroTag)) return;
  // Remembered so that the king can turn to the hero when he speaks.
  _mainChar = &other.gameObject();
  StopThree();
  name_ = StartRoutine(NameAppear(), "NameAppear");
}

void TalkManager::OnTriggerExit(engine::Collider& other) {
  if (!other.gameObject().CompareTag(kHeroTag)) return;
  StopThree();
  disappear_ = StartRoutine(NameDisappear(), "NameDisappear");
}

void TalkManager::StopThree() {
  // pause_ is deliberately absent from this list: walking out and in again must not cut the pause
  // between phrases short.
  StopRoutine(name_);
  StopRoutine(disappear_);
  StopRoutine(thanks_);
}

void TalkManager::Tag(const char* trigger) {
  if (auto* a = _nameTextAnimator.Get()) a->SetTrigger(trigger);
  // The label and the phrase follow the tag's triggers, so that what the
  // window draws is what the tag shows.
  const std::string t = trigger;
  if (t == "NameAppear") Label(_name);
  else if (t == "TitleAppear") Label(_title.empty() ? _name : _title);
  else if (t == "NameDisappear") Label("");
  else if (t == "MessageDisappear")
    if (auto* text = _messageText.Get()) text->SetText("");
}

void TalkManager::Label(const std::string& term) {
  if (auto* label = _nameLabel.Get())
    label->SetText(term.empty() ? std::string() : world().System<engine::Localisation>().Translate(term));
}

// The result lets callers react to an empty list: the trader falls back to other lines, and the
// king does not turn.
bool TalkManager::ShowPhrase(const std::vector<std::string>& list) {
  if (list.empty()) return false;
  const std::string& term = list[std::size_t(world().CosmeticRng().Range(0, int(list.size())))];
  if (auto* text = _messageText.Get()) text->SetText(world().System<engine::Localisation>().Translate(term));
  return true;
}

void TalkManager::InteractSound() {
  if (auto* s = _npcSounds.Get()) s->InteractSound();
}

void TalkManager::ShowMessageText() {
  const int mode = CurrentMode(world());
  const bool peaceful = mode == 0 || mode == 1;
  switch (Type()) {
    case TYPES::PRINCESS:
    case TYPES::CAPTAIN:
      // In war these two cry out through the AudioManager in place of their own voice.
      if (mode == 2) {
        if (auto* sound = core::AudioManager::I(world()))
          Type() == TYPES::PRINCESS ? sound->PrincessFightCry() : sound->CapFight();
        ShowPhrase(phrases_[2]);
      } else if (peaceful) {
        InteractSound();
        ShowPhrase(phrases_[mode]);
      }
      break;
    case TYPES::KING:
      InteractSound();
      if (peaceful) {
        if (ShowPhrase(phrases_[mode]))
          if (auto* king = GetComponent<SimpleKingAI>(); king && _mainChar) king->TurnToPlayer(_mainChar->transform);
      } else if (mode == 2) {
        ShowPhrase(phrases_[2]);
      }
      break;
    case TYPES::WISE_TREE:
    case TYPES::CAT:
      InteractSound();
      // Their three categories are the same, so the first list serves in any mode.
      ShowPhrase(phrases_[0]);
      break;
    case TYPES::TRADER:
    case TYPES::BARBER:
      InteractSound();
      if (mode != 2) ShowPhrase(phrases_[0]);
      break;
    default:
      // The five with a job: a voice in war, but no phrase.
      InteractSound();
      if (peaceful) ShowPhrase(phrases_[mode]);
      break;
  }
}

engine::Routine TalkManager::NameAppear() {
  _nameActive = true;
  Tag("NameAppear");
  co_await engine::Wait(kTagStep);
  // The second stream: a talk changes what the player is told, not the battles.
  if (!_talkingPause && world().CosmeticRng().Range(0, 100) < _chanceToSpeak) {
    // The chance is compared with a draw from 0 to 99: 50 passes for 0 to 49, 0 never passes and
    // 100 always does.
    ShowMessageText();
    co_await PhraseShown();
  }
  Tag("TitleAppear");
  _curState = TITLE;
}

engine::Routine TalkManager::PhraseShown() {
  Tag("MessageAppear");
  _curState = PHRASE;
  // An older pause still running would clear the flag too early. With a 10 second pause, thanks
  // given 6 seconds in would otherwise be protected for only 4 more.
  StopRoutine(pause_);
  // The pause runs as its own routine, beside the phrase, and counts from the phrase's start: with
  // the defaults the message shows for 3.3 of the 10 seconds.
  pause_ = StartRoutine(TalkingPauseRoutine(), "TalkingPause");
  co_await engine::Wait(_messageActiveTime + kTagStep);
  Tag("MessageDisappear");
  _curState = NAME;
  co_await engine::Wait(kAfterPhrase);
}

engine::Routine TalkManager::NameDisappear() {
  // Only what is showing is taken down before the name; in state NAME there is nothing above it to
  // hide.
  if (_curState == PHRASE) Tag("MessageDisappear");
  else if (_curState == TITLE) Tag("TitleDisappear");
  co_await engine::Wait(kTagStep);
  Tag("NameDisappear");
  _nameActive = false;
  if (Type() == TYPES::KING)
    if (auto* king = GetComponent<SimpleKingAI>(); king && king->TurnedToPlayer()) {
      // Sends the king back on his walk. Clearing the flag keeps a later departure, with no turn
      // in between, from sending him on again.
      king->GoToNextPoint();
      king->ClearTurnedToPlayer();
    }
}

engine::Routine TalkManager::TalkingPauseRoutine() {
  _talkingPause = true;
  co_await engine::Wait(_minTimeBetweenPhrase);
  _talkingPause = false;
}

void TalkManager::TraderThanksPurchase() { thanks_ = StartRoutine(TraderThankForPurchase(), "TraderThankForPurchase"); }

engine::Routine TalkManager::TraderThankForPurchase() {
  // The approach and leaving routines drive the same tag, so they are stopped before the thanks
  // set their own triggers.
  StopRoutine(name_);
  StopRoutine(disappear_);
  _nameActive = true;
  Tag("NameAppear");
  co_await engine::Wait(kTagStep);
  // Thanks from the purchase lines where the table has them.
  InteractSound();
  if (!ShowPhrase(purchased_)) ShowPhrase(phrases_[0]);
  co_await PhraseShown();
  Tag("NameDisappear");
  _nameActive = false;
}

// --- The simple bubbles ---

namespace {
engine::Text3D* BubbleText(engine::GameObject* popup) {
  engine::GameObject* text = Child(Child(popup, 0), 0);
  return text ? text->GetComponent<engine::Text3D>() : nullptr;
}
void PopupTrigger(engine::GameObject* popup, const char* trigger) {
  if (auto* a = popup ? popup->GetComponent<engine::Animator>() : nullptr) a->SetTrigger(trigger);
}
void FaceCam(engine::GameObject* popup, engine::GameObject* cam) {
  if (!popup || !cam) return;
  // Unlike FaceCamera this keeps the height difference, so a bubble tilts up or down towards its
  // camera.
  const engine::Vec3 d = cam->transform.Position() - popup->transform.Position();
  if (glm::dot(d, d) < 1e-12f) return;
  popup->transform.SetRotation(engine::LookRotation(d, engine::kUp));
}
}  // namespace

void SimpleDialogSystem::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().Layer() != kHeroLayer || _onDialogPause) return;
  DialogPopupAppear();
  _simpleMessageActive = true;
}

void SimpleDialogSystem::OnLateFrame() { FaceCam(_dialogPopUp.Get(), cam.Get()); }

void SimpleDialogSystem::DialogPopupAppear() {
  PopupTrigger(_dialogPopUp.Get(), "AppearTrigger");
  if (!_phrases.empty())
    if (auto* text = BubbleText(_dialogPopUp.Get()))
      text->SetText(_phrases[std::size_t(world().CosmeticRng().Range(0, int(_phrases.size())))]);
  _simpleMessageActive = true;
  // The bubble's cycle: Hide waits, closes it and starts Pause. With the defaults it closes after
  // 1.5 seconds and a new approach can open it 3 seconds later, 4.5 after it opened.
  StartRoutine(Hide(), "DialogPopupDisappear");
}

void SimpleDialogSystem::DialogPopupDisappear() {
  PopupTrigger(_dialogPopUp.Get(), "DisappearTrigger");
  _simpleMessageActive = false;
  StartRoutine(Pause(), "DialogPause");
}

std::string SimpleDialogSystem::Text() const {
  const auto* text = BubbleText(_dialogPopUp.Get());
  return text ? text->Text() : std::string();
}

engine::Routine SimpleDialogSystem::Hide() {
  co_await engine::Wait(_popupActiveTime);
  DialogPopupDisappear();
}

engine::Routine SimpleDialogSystem::Pause() {
  _onDialogPause = true;
  co_await engine::Wait(_dialogPauseTime);
  _onDialogPause = false;
}

void CharSimpleDialogSystem::OnLateFrame() { FaceCam(_dialogPopUp.Get(), cam.Get()); }

void CharSimpleDialogSystem::Show(const std::vector<std::string>& phrases) {
  // Restarts the time for the new bubble. With 1.4 seconds and a second call after 1.0, the old
  // timer would close the new text 0.4 seconds later.
  StopRoutine(timer_);
  // An empty list still opens the bubble, with its text blanked so that the previous phrase does
  // not show again.
  DialogPopupAppear(phrases.empty() ? std::string()
                                    : phrases[std::size_t(world().CosmeticRng().Range(0, int(phrases.size())))]);
  _simpleMessageActive = true;
  timer_ = StartRoutine(MessageTimer(), "MessageTimer");
}

void CharSimpleDialogSystem::DialogPopupAppear(const std::string& text) {
  PopupTrigger(_dialogPopUp.Get(), "AppearTrigger");
  if (auto* t = BubbleText(_dialogPopUp.Get())) t->SetText(text);
}

void CharSimpleDialogSystem::DialogPopupDisappear() {
  PopupTrigger(_dialogPopUp.Get(), "DisappearTrigger");
  _simpleMessageActive = false;
}

std::string CharSimpleDialogSystem::Text() const {
  const auto* text = BubbleText(_dialogPopUp.Get());
  return text ? text->Text() : std::string();
}

engine::Routine CharSimpleDialogSystem::MessageTimer() {
  co_await engine::Wait(_dialogMessageTime);
  DialogPopupDisappear();
  timer_ = {};
}

}  // namespace town
