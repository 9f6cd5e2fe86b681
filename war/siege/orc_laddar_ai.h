#pragma once
// A siege ladder. Its carrier makes it from its template, carries it on its
// back and sets it against the wall at one of the wall's ladder positions;
// from then on the ladder asks the wave spawner's dispatcher every 6 s for
// one more climber. It lists the soldiers walking to it and those on it, so
// that when it breaks the walkers lose their way and the climbers fall; a
// first-row ladder that breaks after it was set calls the second-row carrier
// of its position.
//
// Layout of the ladder object: child 0 the mesh, child 2 the sounds (child 0
// the placing sound, child 1 a group of break sounds); the break effect is
// set on the template.

#include <vector>

#include "engine/handle.h"
#include "engine/presentation/audio.h"
#include "engine/presentation/methods.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
#include "war/siege/siege_engine.h"

namespace war {

class NewWaveSpawner;

/// What a ladder or a tower tells a soldier it lists. Both foot soldiers
/// (the live one and the older goblin) answer these; another soldier
/// behaviour implements this beside engine::Component to be told the same way.
class ISiegeClimber {
 public:
  virtual ~ISiegeClimber() = default;
  /// Its ladder or tower is gone before it got there.
  virtual void LostItsWay() = 0;
  /// The ladder broke under it.
  virtual void FallFromLadder() = 0;
  /// Its tower broke while it was inside.
  virtual void DieInsideSiegeTower() = 0;
};

/// Tells each soldier of a list, the foot-soldier AI or an ISiegeClimber,
/// that its ladder or tower is gone. The list is taken as a copy: a told
/// soldier may leave it.
void TellLostTheirWay(std::vector<engine::Handle<engine::GameObject>> soldiers);

class LadderSounds : public engine::Component {
 public:
  static constexpr std::size_t kSoundsChild = 2;

  static void Methods(engine::MethodList<LadderSounds>& m);
  void OnCreated() override;

  /// The animation's cue when the ladder touches the wall.
  void ConnectToWallSound();
  /// One of the break sounds, picked at random.
  void DestroySound();

  engine::AudioSource* PlaceToWallSource() const { return _placeToWallSound.Get(); }
  const std::vector<engine::Handle<engine::AudioSource>>& DestroySources() const { return _destroySounds; }

 private:
  engine::Handle<engine::GameObject> _soundsParent;
  engine::Handle<engine::AudioSource> _placeToWallSound;
  std::vector<engine::Handle<engine::AudioSource>> _destroySounds;
};

class OrcLaddarAI : public engine::Component, public ISiegeEngine {
 public:
  enum class LadderState { ON_BACK = 0, ON_WALL = 1 };

  /// Seconds between two calls for a climber, and before the first.
  static constexpr double kCallPeriod = 6;
  /// Seconds the broken ladder stays before it goes.
  static constexpr double kBreakTime = 1.5;

  // --- Set on the template ---
  engine::Handle<engine::GameObject> _breakParticle;  ///< Shown when the ladder breaks.

  static void Fields(engine::FieldList<OrcLaddarAI>& f) { f("_breakParticle", &OrcLaddarAI::_breakParticle); }

  void OnCreated() override;
  void OnFrame() override;
  void OnDestroyed() override;

  /// The carrier's ladder point that the carried ladder follows.
  void InitValues(engine::GameObject* followPoint);
  /// Set against the wall at a ladder position; calls climbers from 6 s on.
  void PlaceToWall(int posNum, bool isSecRow);
  bool IsActive() const { return _active; }
  /// Asks the dispatcher for one more climber.
  void CallToLadder();
  /// The carrier lets go of it: it breaks.
  void DestroySelf() override;
  SiegeEngineKind EngineKind() const override { return SiegeEngineKind::Ladder; }
  /// Breaks: soldiers told, second row called, gone 1.5 s later. Once.
  void Break();
  /// Walkers lose their way, then climbers fall; the lists stay.
  void DropEverybodyFromLadder();

  LadderState State() const { return _currentState; }
  int PositionNumber() const { return _positionNumber; }
  bool IsSecondBlock() const { return _isSecondBlock; }
  bool IsBroken() const { return broken_; }
  engine::Renderer* Mesh() const { return _meshRenderer.Get(); }

  /// Soldiers sent to it and not yet climbing; the dead stay listed.
  std::vector<engine::Handle<engine::GameObject>> enemiesGoingToLadder;
  /// Soldiers climbing it or jumping off its top.
  std::vector<engine::Handle<engine::GameObject>> enemiesOnLadder;

 private:
  engine::Routine BreakRoutine();

  engine::Handle<engine::GameObject> _followPoint;
  bool _followPointSet = false;
  LadderState _currentState = LadderState::ON_BACK;
  bool _active = false;
  engine::Handle<NewWaveSpawner> _waveSpawner;
  engine::Handle<engine::Renderer> _meshRenderer;
  int _positionNumber = 0;
  bool _isSecondBlock = false;
  engine::Handle<LadderSounds> _sounds;
  bool broken_ = false;
};

/// Adds an object to a list once; drops an object (and entries that are gone).
void AddListed(std::vector<engine::Handle<engine::GameObject>>& list, engine::GameObject* o);
void RemoveListed(std::vector<engine::Handle<engine::GameObject>>& list, const engine::GameObject* o);
bool IsListed(const std::vector<engine::Handle<engine::GameObject>>& list, const engine::GameObject* o);

}  // namespace war
