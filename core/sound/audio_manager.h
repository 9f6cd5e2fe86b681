#pragma once
// The sound hub: the one place that plays the game's non-positional sounds
// (the start theme, the music of the three modes, interface and pickup
// sounds, the hero's sounds, the voices of the captain and the princess, the
// victory and defeat sequences, a few world sounds). Every other part names
// an operation; a few use the sources directly. Each source is an audio
// source set on the scene object, with its clip, volume and loop flag.
//
// A scene component, the world's single instance while it lives (also as
// the ISoundHub that the core's state code calls).

#include <vector>

#include "core/partners.h"
#include "engine/handle.h"
#include "engine/presentation/audio.h"
#include "engine/presentation/methods.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace core {

// Every source of the hub, by field name.
#define CASTLE_AUDIO_MANAGER_SOURCES(X)                                                                               \
  X(_startAudio) X(_clickButton) X(_equipItem) X(_bookFlip) X(_openDoor) X(_closeDoor) X(_upgradeArrow) X(_jump)     \
  X(_landing) X(_footstepWalk) X(_breathIn) X(_breathOut) X(_interact) X(_openChest) X(_coinCollected)                \
  X(_beanCollected) X(_gemCollected) X(_miracleStoneCollected) X(_arrowCollected) X(_cardCollected)                    \
  X(_buildBrickCollected) X(_itemLooted) X(_success) X(_failure) X(_levelUp) X(_energy) X(_rain) X(_stoneMove)        \
  X(_tapOpen) X(_tapClose) X(_bathWater) X(_gateOpen) X(_portalOpen) X(_closetOpen) X(_tipSound) X(_gongSound)       \
  X(_ladderGrab) X(_ladderClimb) X(_sharpenSuccess) X(_sharpenFailure) X(_sharpenReload) X(_hitMeleeAir1)            \
  X(_hitMeleeAir2) X(_hitMeleeAir3) X(_hitMeleeAir4) X(_hitMeleeAir5) X(_hitMelee1) X(_hitMelee2) X(_hitMelee3)       \
  X(_hitMelee4) X(_hitMelee5) X(_deathSound1) X(_deathSound2) X(_deathSound3) X(_victoryVoice) X(_defeatMusic)        \
  X(_defeatVoice) X(_victoryCry1) X(_victoryCry2) X(_tombOpen) X(_destroyGateSound) X(_capLetsGo1) X(_capLetsGo2)     \
  X(_capFight) X(_princessFightCry1) X(_princessFightCry2) X(_princessFightCry3) X(_forgeHit) X(_gateHit1)            \
  X(_gateHit2) X(_gateHit3) X(_gateHit4) X(_gateHit5)

class AudioManager final : public engine::Component, public ISoundHub {
 public:
  using Source = engine::Handle<engine::AudioSource>;
  /// Sword sounds of the hero's attack cycle.
  static constexpr int kAttackSounds = 5;
  // Seconds of the victory and defeat sequences.
  static constexpr double kVictoryVoiceDelay = 7;
  static constexpr double kDefeatVoiceDelay = 3;
  static constexpr double kVictoryCryFirst = 1;
  static constexpr double kVictoryCryBetween = 3;

#define CASTLE_AUDIO_FIELD_(name) Source name;
  CASTLE_AUDIO_MANAGER_SOURCES(CASTLE_AUDIO_FIELD_)
#undef CASTLE_AUDIO_FIELD_
  /// The music of the modes: 0 peace, 1 preparation, 2 war.
  std::vector<Source> _modesMainBGs;

  static void Fields(engine::FieldList<AudioManager>& f) {
#define CASTLE_AUDIO_REGISTER_(name) f(#name, &AudioManager::name);
    CASTLE_AUDIO_MANAGER_SOURCES(CASTLE_AUDIO_REGISTER_)
#undef CASTLE_AUDIO_REGISTER_
    f("_modesMainBGs", &AudioManager::_modesMainBGs);
  }

  static AudioManager* I(const engine::World& world) { return world.Instance<AudioManager>(); }
  void OnCreated() override;
  void OnFirstFrame() override { StartThemeOn(); }
  void OnDestroyed() override;

  // Plays, each from the start (restarting a source that plays).
  void ClickButton() { Play(_clickButton); }
  void CollectItem() { Play(_clickButton); }
  void EquipItem() { Play(_equipItem); }
  void BookFlip() { Play(_bookFlip); }
  void OpenDoor() { Play(_openDoor); }
  void CloseDoor() { Play(_closeDoor); }
  void OpenCloset() { Play(_closetOpen); }
  void UpgradeArrow() override { Play(_upgradeArrow); }
  void Jump() { Play(_jump); }
  void Landing() { Play(_landing); }
  void StepSound() { Play(_footstepWalk); }
  void BreathIn() { Play(_breathIn); }
  void BreathOut() { Play(_breathOut); }
  void Interact1() { Play(_interact); }
  void OpenChest() { Play(_openChest); }
  void TombOpen() { Play(_tombOpen); }
  void CoinCollectd() override { Play(_coinCollected); }
  void BeanCollectd() { Play(_beanCollected); }
  void GemCollected() { Play(_gemCollected); }
  void MiracleStoneCollected() { Play(_miracleStoneCollected); }
  void ArrowCollected() override { Play(_arrowCollected); }
  void CardCollected() { Play(_cardCollected); }
  void BuildBrickCollected() { Play(_buildBrickCollected); }
  void ItemLooted() { Play(_itemLooted); }
  void SuccessSound() { Play(_success); }
  void FailureSound() { Play(_failure); }
  void LevelUp() { Play(_levelUp); }
  void EnergyStart() { Play(_energy); }
  void RainStart() { Play(_rain); }
  void StoneMoveSound() { Play(_stoneMove); }
  void TapOpen() { Play(_tapOpen); }
  void TapClose() { Play(_tapClose); }
  void BathWaterOn() { Play(_bathWater); }
  void OpenGate() { Play(_gateOpen); }
  void GateDestroyed() { Play(_destroyGateSound); }
  void OpenPortal() { Play(_portalOpen); }
  void GongSound() { Play(_gongSound); }
  void LadderGrab() { Play(_ladderGrab); }
  void LadderClimbStart() { Play(_ladderClimb); }
  void SharpenSuccess() { Play(_sharpenSuccess); }
  void SharpenFailure() { Play(_sharpenFailure); }
  void SharpenReload() { Play(_sharpenReload); }
  void HitMeleeAir1() { Play(_hitMeleeAir1); }
  void HitMeleeAir2() { Play(_hitMeleeAir2); }
  void HitMeleeAir3() { Play(_hitMeleeAir3); }
  void HitMeleeAir4() { Play(_hitMeleeAir4); }
  void HitMeleeAir5() { Play(_hitMeleeAir5); }
  void HitMelee1() { Play(_hitMelee1); }
  void HitMelee2() { Play(_hitMelee2); }
  void HitMelee3() { Play(_hitMelee3); }
  void HitMelee4() { Play(_hitMelee4); }
  void HitMelee5() { Play(_hitMelee5); }
  void CapLetsGo1() { Play(_capLetsGo1); }
  void CapLetsGo2() { Play(_capLetsGo2); }
  void CapFight() { Play(_capFight); }
  void ForgeHit() { Play(_forgeHit); }

  // Stops and the rest.
  void StartThemeOn() { Play(_startAudio); }
  void StartThemeOff() { Stop(_startAudio); }
  void EnergyStop() { Stop(_energy); }
  void RainStop() { Stop(_rain); }
  void BathWaterOff() { Stop(_bathWater); }
  void LadderClimbStop() { Stop(_ladderClimb); }
  bool IsClimbingAudio() const;
  /// A mode tip appearing: stopped and played again.
  void TipSound();

  // Mode music.
  /// Stops the start theme and the war track; plays the peace track.
  void StartPeaceMode();
  /// Stops the start theme and all three tracks; plays the preparation track.
  void StartPrepareMode();
  /// Stops the start theme and the preparation track; plays the war track.
  void StartWarMode();

  // Victory and defeat.
  /// The victory voice, 7 s from now.
  void VictorySound();
  /// The defeat music now and the defeat voice 3 s later.
  void DefeatSound();
  /// Stops the defeat music, the voice and a voice still waiting.
  void StopDefeatSound();
  /// The army's cries after a victory: at 1 s, 4 s and 7 s.
  void VictoryCry();

  // The hero's attack cycle: swing or hit sound 1 to 5, one counter for both.
  void HitMeleeAirSound();
  void HitMeleeSound();
  /// The hero's death: one of three, by a draw from 0 to 99.
  void DeathSound();
  /// A blow on the gate: one of five, by a draw from 0 to 99.
  void GateSmallHit();
  /// Which of the death sounds (1..3) and gate blows (1..5) a draw from 0 to 99 picks.
  static int DeathSoundFor(int draw);
  static int GateHitFor(int draw);
  /// The princess's battle cries in turn: 1, 2, 3, 1, ...
  void PrincessFightCry();

  int CurrentAttackNum() const { return _currentAttackNum; }

 private:
  void Play(const Source& source);
  void Stop(const Source& source);
  void PlayModeTrack(std::size_t track);
  void StopModeTrack(std::size_t track);
  engine::Routine VictoryRoutine();
  engine::Routine DefeatRoutine();
  engine::Routine VictoryCryRoutine();

  int _currentAttackNum = 0;     ///< 0 to 4.
  int _princessFightCryNum = 0;  ///< 0 to 2.
  engine::RoutineHandle defeat_;
};

/// The bathroom's sounds, called by scene events.
class BathroomHelper final : public engine::Component {
 public:
  static void Methods(engine::MethodList<BathroomHelper>& m) {
    m("OpenTap", &BathroomHelper::OpenTap)("CloseTap", &BathroomHelper::CloseTap)("WaterOn", &BathroomHelper::WaterOn)(
        "WaterOff", &BathroomHelper::WaterOff);
  }
  void OpenTap();
  void CloseTap();
  void WaterOn();
  void WaterOff();
};

}  // namespace core
