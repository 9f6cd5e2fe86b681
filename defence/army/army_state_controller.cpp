#include "defence/army/army_state_controller.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/bus/message_bus.h"
#include "core/config/game_data.h"
#include "core/files/file_service.h"
#include "core/partners.h"
#include "core/state/player_state_controller.h"
#include "engine/storage.h"

namespace defence {

namespace {

bool KnownType(core::UnitType t) { return t >= core::UnitType::Swordsmen && t <= core::UnitType::Knight; }
bool KnownPost(core::UnitLocation p) { return p >= core::UnitLocation::Wall && p <= core::UnitLocation::Rest; }

std::string TypeAndPost(core::UnitType t, core::UnitLocation p) {
  return "unit type " + std::to_string(static_cast<int>(t)) + ", post " + std::to_string(static_cast<int>(p));
}

ArmyUnitInfo InfoOf(const core::ReadonlyUnitData& u) { return {u.Id(), u.UnitType(), u.UnitLocation()}; }

}  // namespace

ArmyStateController::ArmyStateController(engine::World& world)
    : AbstractSerializableController(world, core::EncryptedFileService::ForWorld(world), kFilename) {
  progressDataCache_.reserve(4);
  LoadData();
  core::MessageBus::Of(world).RegisterHandler(*this);
  routine_ = world.StartGlobalRoutine(SpawnUnitsRoutine(), "ArmyStateController.SpawnUnits");
}

void ArmyStateController::ValidateValues() {
  std::vector<std::string> refused;
  // An entry without a known type and post would be trained or counted as
  // something nobody bought; an empty one (null) would train for nothing.
  // A training entry is paid once: the same id again would train twice.
  auto check = [&refused](auto& list, const char* name, bool unique) {
    auto kept = list;
    kept.clear();
    std::set<std::string> ids;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto& e = list[i];
      const std::string at = std::string("/") + name + "/" + std::to_string(i);
      if (!e) refused.push_back(at + " is empty");
      else if (!KnownType(e->UnitType()) || !KnownPost(e->UnitLocation()))
        refused.push_back(at + " (" + e->Id() + ") has " + TypeAndPost(e->UnitType(), e->UnitLocation()) +
                          ", not a known unit type and post");
      else if (unique && !ids.insert(e->Id()).second)
        refused.push_back(at + " (" + e->Id() + ") is there twice");
      else kept.push_back(e);
    }
    if (kept.size() != list.size()) list = std::move(kept);
  };
  check(data_->Units(), "Units", false);
  check(data_->UnitsInProgress(), "UnitsInProgress", true);
  if (refused.empty()) return;
  RefuseLoaded(refused);
  SaveData();
}

std::string ArmyStateController::NewGuid() {
  // Version 4 (random) in the 8-4-4-4-12 lower-case form, from the world's
  // seed so that a replayed run saves the same roster.
  auto& rng = world_.Rng();
  std::uint64_t hi = rng.NextU64();
  std::uint64_t lo = rng.NextU64();
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return text;
}

UnitPurchase ArmyStateController::RequestUnit(core::UnitType type, core::UnitLocation post) {
  if (!KnownPost(post)) throw std::invalid_argument("No such post for a unit: " + std::to_string(static_cast<int>(post)));
  const core::UnitData* row = core::GameData::Data(world_).UnitRow(type);
  if (!row) throw std::logic_error("No unit data for unit type " + std::to_string(static_cast<int>(type)));

  auto& player = core::PlayerStateController::I(world_);
  // The coins and the paid entry reach the disk together: otherwise a stop
  // between the two files would keep the one and lose the other.
  engine::SavePoint savePoint(world_.Files(), world_.Prefs());
  if (!player.BuyWithCoins(row->Price)) return {};

  const engine::WallTicks spawnTime =
      world_.Wall().Now() + static_cast<engine::WallTicks>(row->SpawnTimeSeconds) * engine::kTicksPerSecond;
  auto entry = std::make_shared<core::MutableUnitProgressData>();
  entry->SetId(NewGuid());
  entry->SetSpawnTime(spawnTime);
  entry->SetUnitType(type);
  entry->SetUnitLocation(post);
  data_->UnitsInProgress().push_back(entry);
  // The coins are saved even at war, with the entry: otherwise quitting
  // before peace would leave the unit queued and the coins unspent.
  player.SaveData();
  SaveData();
  core::MessageBus::Of(world_).DispatchEvent(UnitRequestCreatedEvent(type, spawnTime, entry->Id()));
  return {UnitPurchase::Result::Queued, entry->Id(), spawnTime};
}

void ArmyStateController::Handle(const CreateUnitRequestCommand& command) {
  if (!RequestUnit(command.UnitType, command.UnitLocation).Queued()) throw std::logic_error(kNotEnoughFundsForUnitText);
}

bool ArmyStateController::CanPlaceUnits() const {
  if (!world_.Instance<core::IArmyUnitPlacer>()) return false;
  // Before play the posts do not save what they count, and the start's
  // rebuild would make a unit counted during it a second time.
  if (core::CurrentWorldMode(world_) == core::WorldModes::NONE) return false;
  const auto* rebuild = world_.Instance<core::IArmyStartSpawner>();
  return !rebuild || !rebuild->Rebuilding();
}

namespace {

/// The places left at the posts during one pass over the due units; the units
/// it sends are counted at their posts only once the bus delivers them.
class DuePlaces {
 public:
  explicit DuePlaces(const core::IPopulationCounts* counts) : counts_(counts) {}
  /// Whether the post has a place for the type, which is then taken.
  bool Take(core::UnitLocation post, core::UnitType type) {
    if (!counts_) return true;
    const int empty = counts_->EmptyPlaces(post, type);
    if (empty < 0) return true;
    int& taken = taken_[Group(post, type)];
    if (empty - taken <= 0) return false;
    ++taken;
    return true;
  }

 private:
  static int Group(core::UnitLocation post, core::UnitType type) {
    const int shared = post == core::UnitLocation::Rest ? 0 : type == core::UnitType::Archer ? 1 : 0;
    return static_cast<int>(post) * 2 + shared;
  }
  const core::IPopulationCounts* counts_;
  std::map<int, int> taken_;
};

}  // namespace

void ArmyStateController::SpawnDueUnits() {
  progressDataCache_.clear();
  if (!CanPlaceUnits()) return;
  const engine::WallTicks now = world_.Wall().Now();
  for (const auto& entry : data_->UnitsInProgress())
    if (entry->SpawnTime() <= now) progressDataCache_.push_back(entry);
  if (progressDataCache_.empty()) return;
  auto& queue = data_->UnitsInProgress();
  auto& bus = core::MessageBus::Of(world_);
  DuePlaces places(world_.FindObjectOfType<core::IPopulationCounts>());
  int waiting = 0;
  for (const auto& entry : progressDataCache_) {
    // No training makes more units than the town has places for: a unit due
    // for a full post goes to rest (the post sends it there), and with the
    // rest full too it stays in the queue, paid for, until a place frees.
    if (!places.Take(entry->UnitLocation(), entry->UnitType()) && !places.Take(core::UnitLocation::Rest, entry->UnitType())) {
      ++waiting;
      continue;
    }
    queue.erase(std::find(queue.begin(), queue.end(), entry));
    bus.DispatchCommand(CreateArmyUnitCommand(entry->UnitType(), entry->UnitLocation(), NewGuid()));
  }
  if (waiting > waitingTold_)
    world_.GetLog().Warning("Training: " + std::to_string(waiting) + " units due wait for a place: the town has none left for them");
  waitingTold_ = waiting;
}

engine::Routine ArmyStateController::SpawnUnitsRoutine() {
  for (;;) {
    SpawnDueUnits();
    co_await engine::Wait(kPassPeriod);
  }
}

void ArmyStateController::Handle(const CreateArmyUnitCommand& command) {
  auto entry = std::make_shared<core::MutableUnitData>();
  entry->SetId(command.UnitId.empty() ? NewGuid() : command.UnitId);
  entry->SetUnitType(command.UnitType);
  entry->SetUnitLocation(command.UnitLocation);
  data_->Units().push_back(entry);
  SaveData();
  core::MessageBus::Of(world_).DispatchEvent(ArmyUnitCreatedEvent(InfoOf(*entry)));
}

void ArmyStateController::Handle(const DestroyUnitCommand& command) {
  auto& units = data_->Units();
  core::UnitType removedType = core::UnitType::Swordsmen;
  bool any = false;
  for (auto it = units.begin(); it != units.end();) {
    if ((*it)->Id() != command.Uid) {
      ++it;
      continue;
    }
    if (!any) removedType = (*it)->UnitType();
    any = true;
    it = units.erase(it);
  }
  SaveData();
  core::MessageBus::Of(world_).DispatchEvent(ArmyUnitDestroyedEvent(removedType));
}

}  // namespace defence
