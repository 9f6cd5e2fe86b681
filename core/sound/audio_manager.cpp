/*
 * Plays, stops and sequences the game's non-positional sounds through handles to audio sources; a
 * handle that resolves to nothing is skipped, so a sound left unset stays silent. Switching mode
 * ends the start theme before a track is chosen, delayed voices run as routines, and swings and
 * hits advance one shared counter. The component registers itself with the world when created, and
 * callers such as the bathroom helper find it there.
 */
#include "core/sound/audio_manager.h"


namespace core {

CASTLE_COMPONENT(AudioManager);
CASTLE_COMPONENT(BathroomHelper);
CASTLE_METHODS(BathroomHelper);

void AudioManager::OnCreated() {
  world().SetInstance<AudioManager>(this);
  // Instances are looked up by type, so the hub needs this second entry for callers that know only
  // ISoundHub.
  world().SetInstance<ISoundHub>(this);
}

void AudioManager::OnDestroyed() {
  world().ClearInstance<AudioManager>(this);
  world().ClearInstance<ISoundHub>(this);
}

void AudioManager::Play(const Source& source) {
  if (auto* s = source.Get()) s->Play();
}

void AudioManager::Stop(const Source& source) {
  if (auto* s = source.Get()) s->Stop();
}

bool AudioManager::IsClimbingAudio() const {
  const auto* s = _ladderClimb.Get();
  return s && s->IsPlaying();
}

void AudioManager::TipSound() {
  Stop(_tipSound);
  Play(_tipSound);
}

// --- Mode music ---

void AudioManager::PlayModeTrack(std::size_t track) {
  // The scene fills the list, so it may be shorter than three; a track that is not there is
  // skipped.
  if (track < _modesMainBGs.size()) Play(_modesMainBGs[track]);
}

void AudioManager::StopModeTrack(std::size_t track) {
  if (track < _modesMainBGs.size()) Stop(_modesMainBGs[track]);
}

void AudioManager::StartPeaceMode() {
  StartThemeOff();
  StopModeTrack(2);
  PlayModeTrack(0);
}

void AudioManager::StartPrepareMode() {
  StartThemeOff();
  StopModeTrack(0);
  StopModeTrack(1);
  StopModeTrack(2);
  PlayModeTrack(1);
}

void AudioManager::StartWarMode() {
  StartThemeOff();
  StopModeTrack(1);
  PlayModeTrack(2);
}

// --- Victory and defeat ---

engine::Routine AudioManager::VictoryRoutine() {
  co_await engine::Wait(kVictoryVoiceDelay);
  Play(_victoryVoice);
}

void AudioManager::VictorySound() { StartRoutine(VictoryRoutine(), "VictorySound"); }

engine::Routine AudioManager::DefeatRoutine() {
  Play(_defeatMusic);
  co_await engine::Wait(kDefeatVoiceDelay);
  Play(_defeatVoice);
}

void AudioManager::DefeatSound() {
  // A second defeat restarts the sequence rather than voicing twice.
  StopRoutine(defeat_);
  defeat_ = StartRoutine(DefeatRoutine(), "DefeatSound");
}

void AudioManager::StopDefeatSound() {
  Stop(_defeatMusic);
  Stop(_defeatVoice);
  // Without this, a voice still in its 3 s wait would sound after the music had been stopped.
  StopRoutine(defeat_);
  defeat_ = {};
}

engine::Routine AudioManager::VictoryCryRoutine() {
  co_await engine::Wait(kVictoryCryFirst);
  Play(_victoryCry1);
  co_await engine::Wait(kVictoryCryBetween);
  Play(_victoryCry2);
  co_await engine::Wait(kVictoryCryBetween);
  Play(_victoryCry1);
}

void AudioManager::VictoryCry() { StartRoutine(VictoryCryRoutine(), "VictoryCry"); }

// --- The hero ---

void AudioManager::HitMeleeAirSound() {
  const Source* swings[kAttackSounds] = {&_hitMeleeAir1, &_hitMeleeAir2, &_hitMeleeAir3, &_hitMeleeAir4, &_hitMeleeAir5};
  Play(*swings[_currentAttackNum]);
  // The counter is shared with HitMeleeSound: starting from 0, a swing plays _hitMeleeAir1 and a
  // hit after it plays _hitMelee2. It returns to 0 after 4, which keeps it inside both arrays.
  _currentAttackNum = _currentAttackNum == kAttackSounds - 1 ? 0 : _currentAttackNum + 1;
}

void AudioManager::HitMeleeSound() {
  const Source* hits[kAttackSounds] = {&_hitMelee1, &_hitMelee2, &_hitMelee3, &_hitMelee4, &_hitMelee5};
  Play(*hits[_currentAttackNum]);
  _currentAttackNum = _currentAttackNum == kAttackSounds - 1 ? 0 : _currentAttackNum + 1;
}

// Draws 0 to 32 give 1, 33 to 65 give 2 and 66 to 99 give 3, so the third sound has 34 chances in
// 100 and the others 33.
int AudioManager::DeathSoundFor(int draw) { return draw <= 32 ? 1 : draw <= 65 ? 2 : 3; }

// Five equal bands of 20 draws: 59 still gives 3, 60 gives 4.
int AudioManager::GateHitFor(int draw) { return draw <= 19 ? 1 : draw <= 39 ? 2 : draw <= 59 ? 3 : draw <= 79 ? 4 : 5; }

void AudioManager::DeathSound() {
  const Source* const sounds[] = {&_deathSound1, &_deathSound2, &_deathSound3};
  // The pick counts from 1 and the array from 0, hence the subtraction.
  Play(*sounds[DeathSoundFor(world().Rng().Range(0, 100)) - 1]);
}

void AudioManager::GateSmallHit() {
  const Source* const sounds[] = {&_gateHit1, &_gateHit2, &_gateHit3, &_gateHit4, &_gateHit5};
  Play(*sounds[GateHitFor(world().Rng().Range(0, 100)) - 1]);
}

void AudioManager::PrincessFightCry() {
  switch (_princessFightCryNum) {
    case 0:
      Play(_princessFightCry1);
      _princessFightCryNum = 1;
      break;
    case 1:
      Play(_princessFightCry2);
      _princessFightCryNum = 2;
      break;
    default:
      Play(_princessFightCry3);
      _princessFightCryNum = 0;
      break;
  }
}

// --- Bathroom ---

namespace {
// Looked up on every call, so the helper keeps no pointer that could outlive the hub; null means
// there is no hub and the event is ignored.
AudioManager* Hub(const engine::World& world) { return AudioManager::I(world); }
}  // namespace

void BathroomHelper::OpenTap() {
  if (auto* hub = Hub(world())) hub->TapOpen();
}
void BathroomHelper::CloseTap() {
  if (auto* hub = Hub(world())) hub->TapClose();
}
void BathroomHelper::WaterOn() {
  if (auto* hub = Hub(world())) hub->BathWaterOn();
}
void BathroomHelper::WaterOff() {
  if (auto* hub = Hub(world())) hub->BathWaterOff();
}

}  // namespace core
