#pragma once
// Name tags and phrases over the town's characters. When the hero walks into
// a character's talk zone its name shows, then (with the character's chance,
// and not within the talking pause) a phrase of the day's mode, then its
// title; leaving hides whatever shows. Phrases are localisation terms loaded
// by category. Beside it: the townsfolk's voices and the two simple speech
// bubbles, a character's fixed phrases and the hero's own.

#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/audio.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace town {

/// A townsperson's voice and steps: the sound parent is the character's
/// child 3; its child 0 holds the step, the children of its child 1 the voice.
class NpcSounds : public engine::Component {
 public:
  static constexpr int kSoundsChild = 3;
  void OnCreated() override;
  void InteractSound();
  void PlayStepSound();
  std::size_t InteractCount() const { return _interactSounds.size(); }

 protected:
  void Gather(int child);
  engine::Handle<engine::AudioSource> _stepSound;
  std::vector<engine::Handle<engine::AudioSource>> _interactSounds;
  engine::GameObject* parent_ = nullptr;
};

/// The trader's: the parent is child 4; the children of its child 2 thank
/// for a purchase.
class TraderSounds final : public NpcSounds {
 public:
  static constexpr int kTraderSoundsChild = 4;
  void OnCreated() override;
  void PurchasedSound();

 private:
  std::vector<engine::Handle<engine::AudioSource>> _purchasedSounds;
};

class TalkManager final : public engine::Component {
 public:
  enum class TYPES {
    PRINCESS = 0, CAPTAIN = 1, KING = 2, WISE_TREE = 3, BLACKSMITH = 4, FARM_GIRL = 5, STABLES_GIRL = 6, TRADER = 7,
    BARBER = 8, FARM_BOY = 9, DOCTOR = 10, CAT = 11
  };
  /// What the tag shows (_curState).
  enum Shows { NAME = 0, TITLE = 1, PHRASE = 2 };
  static constexpr double kTagStep = 0.3;    ///< Name in, and a phrase's extra time. Seconds.
  static constexpr double kAfterPhrase = 0.6;  ///< From a phrase's end to the title. Seconds.

  int _myType = 0;
  int _minTimeBetweenPhrase = 10;  ///< Seconds after a phrase with no new one.
  int _chanceToSpeak = 50;         ///< Percent chance that an approach brings a phrase. [Limit: 0..100]
  int _messageActiveTime = 3;      ///< Seconds a phrase shows (plus 0.3).
  engine::Handle<engine::Animator> _nameTextAnimator;
  engine::Handle<engine::Text3D> _messageText;
  /// Where the tag writes the name and the title while they show; none: no label.
  engine::Handle<engine::Text3D> _nameLabel;
  std::string _name, _title;  ///< Localisation terms of the tag's name and title.
  static void Fields(engine::FieldList<TalkManager>& f) {
    f("_nameLabel", &TalkManager::_nameLabel)("_name", &TalkManager::_name)("_title", &TalkManager::_title);
    f("_myType", &TalkManager::_myType)("_minTimeBetweenPhrase", &TalkManager::_minTimeBetweenPhrase)(
        "_chanceToSpeak", &TalkManager::_chanceToSpeak)("_messageActiveTime", &TalkManager::_messageActiveTime)(
        "_nameTextAnimator", &TalkManager::_nameTextAnimator)("_messageText", &TalkManager::_messageText);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnLateFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  /// A sound and a phrase for the current mode.
  void ShowMessageText();
  /// The trader's thanks: a phrase whatever the chance and the pause.
  void TraderThanksPurchase();

  TYPES Type() const { return static_cast<TYPES>(_myType); }
  bool NameActive() const { return _nameActive; }
  bool TalkingPause() const { return _talkingPause; }
  int CurState() const { return _curState; }
  /// The phrase categories loaded for peace, preparation and war (empty for none).
  static const char* Category(TYPES type, int mode);
  const std::vector<std::string>& Phrases(int mode) const { return phrases_[mode < 0 || mode > 2 ? 0 : mode]; }

 private:
  engine::Routine NameAppear();
  /// The phrase shown over the name tag for its time, then the name again, with the pause between phrases begun.
  engine::Routine PhraseShown();
  engine::Routine NameDisappear();
  engine::Routine TalkingPauseRoutine();
  engine::Routine TraderThankForPurchase();
  void StopThree();
  void Tag(const char* trigger);
  /// What the window's label shows: the name, the title, or nothing.
  void Label(const std::string& term);
  /// Writes a phrase of the list; false for an empty list.
  bool ShowPhrase(const std::vector<std::string>& list);
  void InteractSound();

  bool _nameActive = false;
  bool _talkingPause = false;
  int _curState = NAME;
  std::vector<std::string> phrases_[3];
  std::vector<std::string> purchased_;
  engine::Handle<engine::GameObject> _mainChar;
  engine::Handle<NpcSounds> _npcSounds;
  engine::RoutineHandle name_, disappear_, thanks_, pause_;
};

/// A bubble with fixed phrases over a character, shown as the hero comes near.
class SimpleDialogSystem final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _dialogPopUp;  ///< Its animator: "AppearTrigger", "DisappearTrigger".
  engine::Handle<engine::GameObject> cam;
  std::vector<std::string> _phrases;  ///< Shown as they stand.
  float _popupActiveTime = 1.5f;      ///< Seconds a bubble stays.
  float _dialogPauseTime = 3;         ///< Seconds after a bubble with none opening.
  static void Fields(engine::FieldList<SimpleDialogSystem>& f) {
    f("_dialogPopUp", &SimpleDialogSystem::_dialogPopUp)("cam", &SimpleDialogSystem::cam)(
        "_phrases", &SimpleDialogSystem::_phrases)("_popupActiveTime", &SimpleDialogSystem::_popupActiveTime)(
        "_dialogPauseTime", &SimpleDialogSystem::_dialogPauseTime);
  }
  void OnTriggerEnter(engine::Collider& other) override;
  void OnLateFrame() override;
  void DialogPopupAppear();
  void DialogPopupDisappear();
  bool Shown() const { return _simpleMessageActive; }
  bool OnPause() const { return _onDialogPause; }
  std::string Text() const;

 private:
  engine::Routine Hide();
  engine::Routine Pause();
  bool _onDialogPause = false;
  bool _simpleMessageActive = false;
};

/// The hero's bubble: what he says calling his horse or sending it home.
class CharSimpleDialogSystem final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _dialogPopUp;
  engine::Handle<engine::GameObject> cam;
  std::vector<std::string> _phrasesCallHorse, _phrasesSendHorseHome;
  float _dialogMessageTime = 1.4f;  ///< Seconds a bubble stays.
  float _dialogPauseTime = 3;
  static void Fields(engine::FieldList<CharSimpleDialogSystem>& f) {
    f("_dialogPopUp", &CharSimpleDialogSystem::_dialogPopUp)("cam", &CharSimpleDialogSystem::cam)(
        "_phrasesCallHorse", &CharSimpleDialogSystem::_phrasesCallHorse)(
        "_phrasesSendHorseHome", &CharSimpleDialogSystem::_phrasesSendHorseHome)(
        "_dialogMessageTime", &CharSimpleDialogSystem::_dialogMessageTime)(
        "_dialogPauseTime", &CharSimpleDialogSystem::_dialogPauseTime);
  }
  void OnLateFrame() override;
  void ShowCallHorseDialog() { Show(_phrasesCallHorse); }
  void ShowSendHorseHomeDialog() { Show(_phrasesSendHorseHome); }
  void DialogPopupAppear(const std::string& text);
  void DialogPopupDisappear();
  bool Shown() const { return _simpleMessageActive; }
  std::string Text() const;

 private:
  void Show(const std::vector<std::string>& phrases);
  engine::Routine MessageTimer();
  bool _simpleMessageActive = false;
  engine::RoutineHandle timer_;
};

}  // namespace town
