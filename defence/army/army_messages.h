#pragma once
// The army's messages on the bus: the barracks window's purchase request,
// the accepted request, the creation of a trained unit, and the roster's
// removals.

#include <cstdint>
#include <string>

#include "core/bus/message.h"
#include "core/state/game_enums.h"

namespace defence {

/// A copy of one roster entry, so the message stays as it was sent.
struct ArmyUnitInfo {
  std::string Id;
  core::UnitType UnitType = core::UnitType::Swordsmen;
  core::UnitLocation UnitLocation = core::UnitLocation::Wall;
};

template <class Json>
void to_json(Json& j, const ArmyUnitInfo& u) {
  j = Json::object();
  j["Id"] = u.Id;
  j["UnitType"] = static_cast<int>(u.UnitType);
  j["UnitLocation"] = static_cast<int>(u.UnitLocation);
}

/// The barracks window's buy button.
CASTLE_COMMAND(CreateUnitRequestCommand, (core::UnitType, UnitType), (core::UnitLocation, UnitLocation));
/// A purchase was accepted; SpawnTime in wall-clock ticks, RequestId the queue entry's id.
CASTLE_EVENT(UnitRequestCreatedEvent, (core::UnitType, UnitType), (std::int64_t, SpawnTime), (std::string, RequestId));
/// A queued unit fell due: the roster adds it under UnitId, the barracks
/// places it and gives the unit that id, so a unit that dies can leave the
/// roster again.
class CreateArmyUnitCommand final : public core::BaseCommand {
 public:
  CreateArmyUnitCommand() = default;
  CreateArmyUnitCommand(core::UnitType unitType, core::UnitLocation unitLocation, std::string unitId = {})
      : UnitType(unitType), UnitLocation(unitLocation), UnitId(std::move(unitId)) {}
  core::UnitType UnitType = core::UnitType::Swordsmen;
  core::UnitLocation UnitLocation = core::UnitLocation::Wall;
  std::string UnitId;  ///< The unit's roster id; empty: the roster makes one.
  std::string_view Tag() const override { return "CreateArmyUnitCommand"; }
  CASTLE_MESSAGE_FIELDS(UnitType, UnitLocation, UnitId)
};
/// A unit joined the roster.
CASTLE_EVENT(ArmyUnitCreatedEvent, (ArmyUnitInfo, UnitData));
/// A unit left the army (it died); Uid is its roster id.
CASTLE_COMMAND(DestroyUnitCommand, (std::string, Uid));
/// Roster entries were removed; UnitType is that of the first one removed
/// (Swordsmen when none matched).
CASTLE_EVENT(ArmyUnitDestroyedEvent, (core::UnitType, UnitType));

}  // namespace defence
