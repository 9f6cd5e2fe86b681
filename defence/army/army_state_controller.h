#pragma once
// The army roster and the timed training queue, kept in "ArmyData.json".
//
// Created at load, before the first scene (ArmyStateController::Init in the
// load-time hooks), it lives for the whole run: it registers on the bus for
// its three commands and runs its training pass every 0.3 s of game time.
// The queue's due moments are on the device clock (world.Wall()), so
// training goes on while the game is closed.
//
//   bus.DispatchCommand(CreateUnitRequestCommand(UnitType::Archer, UnitLocation::Wall));
//   // ...coins taken, entry queued, UnitRequestCreatedEvent; when due:
//   // CreateArmyUnitCommand -> roster entry, ArmyUnitCreatedEvent, barracks places it.
//
// Due entries wait while no barracks placement (core::IArmyUnitPlacer) is
// registered: a unit created then would join the roster but never stand in
// the world. They also wait until play has started (the world has a mode)
// and while the start spawner rebuilds the saved army, so that the post
// that takes the unit saves it once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/bus/handler.h"
#include "core/state/army_state.h"
#include "core/state/serializable_controller.h"
#include "defence/army/army_messages.h"
#include "engine/routine.h"
#include "engine/world.h"

namespace defence {

inline constexpr const char* kNotEnoughFundsForUnitText = "Not enough funds to buy unit";

/// What a purchase came to: queued (the entry's id and due moment) or refused.
struct UnitPurchase {
  enum class Result { Queued, NotEnoughCoins };
  Result result = Result::NotEnoughCoins;
  std::string id;                 ///< The queue entry's id, when queued.
  engine::WallTicks spawnTime = 0;  ///< When the unit is due, on the device clock.
  bool Queued() const { return result == Result::Queued; }
};

class ArmyStateController final
    : public engine::WorldSystem,
      public core::AbstractSerializableController<core::MutableArmyState>,
      public core::Handles<CreateUnitRequestCommand, CreateArmyUnitCommand, DestroyUnitCommand> {
 public:
  static constexpr const char* kFilename = "ArmyData";
  static constexpr double kPassPeriod = 0.3;  ///< Seconds of game time between training passes.

  /// Loads the file, registers on the bus and starts the training pass.
  explicit ArmyStateController(engine::World& world);

  /// The load-time hook: creates the controller now.
  static ArmyStateController& Init(engine::World& world) { return world.System<ArmyStateController>(); }
  static ArmyStateController& I(engine::World& world) { return world.System<ArmyStateController>(); }

  /// The roster (Units) and the queue (UnitsInProgress), both in insertion order.
  const core::ReadonlyArmyState& Data() const { return *data_; }

  /// Takes the price in coins, queues the unit, saves both files and sends
  /// UnitRequestCreatedEvent; short of coins, nothing changes. The barracks
  /// window calls it at once, so it shows what really happened and the next
  /// tap already sees the queue. An unknown post or a type without its game
  /// data row throws std::invalid_argument / std::logic_error.
  UnitPurchase RequestUnit(core::UnitType type, core::UnitLocation post);
  /// RequestUnit for a request on the bus; a refusal throws std::logic_error
  /// kNotEnoughFundsForUnitText, which the bus logs.
  void Handle(const CreateUnitRequestCommand& command) override;
  /// Adds the unit to the roster under the command's UnitId (a new id when
  /// empty), saves, sends ArmyUnitCreatedEvent.
  void Handle(const CreateArmyUnitCommand& command) override;
  /// Removes every roster entry with that id, saves, sends ArmyUnitDestroyedEvent.
  void Handle(const DestroyUnitCommand& command) override;

  /// One training pass: every due entry, in queue order, becomes a
  /// CreateArmyUnitCommand carrying the unit's new roster id. Nothing while
  /// units cannot be placed and counted (CanPlaceUnits).
  void SpawnDueUnits();
  /// A barracks placement is there, play has started and no rebuild of the
  /// saved army is under way.
  bool CanPlaceUnits() const;

 protected:
  void SetInitialValues() override {}
  /// Refuses saved entries that are empty or whose type or post is outside
  /// its enum: one line, the file as read kept aside, saved without them.
  void ValidateValues() override;

 private:
  engine::Routine SpawnUnitsRoutine();
  std::string NewGuid();

  std::vector<std::shared_ptr<core::MutableUnitProgressData>> progressDataCache_;
  engine::RoutineHandle routine_;
};

}  // namespace defence
