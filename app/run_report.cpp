/*
 * Prints a run's progress to stdout as one-line records and fingerprints its data and end state,
 * so that two runs can be compared by their text. File contents, whether on disk, in the save
 * journal or in a temporary file, go through the same hasher, so a "loaded" hash can be matched
 * with an earlier "saved" one. The per-frame reports keep a little state between calls to fire
 * once per event. The picture and the end hash read the live world through callbacks that hold
 * references to it, so the world must outlive them.
 */
#include "app/run_report.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "app/play_session.h"
#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "core/flow/mode_changer.h"
#include "core/health/player_health_controller.h"
#include "engine/save_journal.h"
#include "engine/storage.h"
#include "engine/snapshot/snapshot.h"
#include "engine/snapshot/state_hash.h"
#include "engine/navigation/navigation.h"
#include "engine/presentation/render.h"
#include "progression/quests/foot_step_behaviour.h"
#include "town/npcs/npcs_manager.h"
#include "hero/level_manager.h"

namespace app {
namespace {

// A file that cannot be opened reads as empty, so it gets the hash of empty content and no error.
std::string ContentHash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(in), {}};
  engine::StateHasher h;
  h.Text(content);
  return h.Hex();
}

/// Resident memory now, MiB (0 where /proc is missing).
double ResidentMiB() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  // The first two fields of statm are total and resident size, both in pages. With 4096-byte
  // pages, 25600 resident pages give 100 MiB.
  if (!(in >> pages >> resident)) return 0;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The guide's footprints: dark on the green ground and the blue mesh, the left a shade darker.
constexpr std::array<std::uint8_t, 3> kLeftFootprint{60, 35, 15};
constexpr std::array<std::uint8_t, 3> kRightFootprint{110, 70, 30};

}  // namespace

void ReportFilesAtStart(const std::string& folder) {
  namespace fs = std::filesystem;
  // A save point that a kill cut short is finished before any file is read:
  // its files are told as the start leaves them.
  std::map<std::string, std::string> hashes;
  const fs::path journal = fs::path(folder) / engine::FileStore::kJournalFileName;
  {
    std::ifstream in(journal, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // Journal entries go into the map first, so the folder scan below skips the files of the same
    // name, whose content on disk may still be the old one.
    if (auto listed = engine::ParseSaveJournal(text))
      for (const auto& [name, bytes] : *listed) {
        engine::StateHasher h;
        h.Text(bytes);
        hashes[name] = h.Hex();
      }
  }
  // With the error code given, a missing or unreadable folder ends the loop instead of throwing,
  // and only what was gathered so far is printed.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto ext = it->path().extension();
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && ext != ".tmp" && ext != ".bak" && ext != ".lock" && it->path() != journal &&
        !hashes.count(name))
      hashes[name] = ContentHash(it->path().string());
  }
  // The map is sorted by name, so the lines come in the same order whatever order the file system
  // lists the files in.
  for (const auto& [name, hash] : hashes) std::printf("loaded %s %s\n", name.c_str(), hash.c_str());
  std::fflush(stdout);
}

void ReportSaves(engine::World& world) {
  world.Files().SetFaultHook([&files = world.Files()](engine::SaveStage stage, const std::string& path) {
    const char* what = stage == engine::SaveStage::TempWritten ? "saving" : stage == engine::SaveStage::Renamed ? "saved" : nullptr;
    if (!what) return;
    const std::string name = std::filesystem::path(path).filename().string();
    // At the first stage the target path does not have the new content yet, so the temporary file
    // is hashed; after the rename the target itself is.
    const std::string hash = ContentHash(stage == engine::SaveStage::TempWritten ? files.TempPathOf(path) : path);
    std::printf("%s %s %s\n", what, name.c_str(), hash.c_str());
    // Flushed at once, since a killed process loses whatever is still in its stdout buffer.
    std::fflush(stdout);
  });
}

void MemoryReport::Frame(engine::World& world) {
  // Every day played, a replayed one too, passes through preparation.
  const auto mode = core::ModeChanger::CurrentMode(world);
  // Counts only the change into preparation, so the many frames spent in it add one day. This
  // needs a call each frame: a mode that comes and goes between two calls is not seen.
  if (mode == core::WorldModes::PREPARE && last_ != mode) {
    std::printf("memory at day %d: %.1f MiB resident\n", ++daysBegun_, ResidentMiB());
    std::fflush(stdout);
  }
  last_ = mode;
}

engine::SnapshotOptions GameSnapshotOptions(engine::World& world) {
  engine::SnapshotOptions options;
  options.agentColour = [&world](const engine::NavAgent& agent) -> std::optional<std::array<std::uint8_t, 3>> {
    const engine::GameObject& o = agent.gameObject();
    if (!o.GetComponent<town::NPC>()) return std::nullopt;
    const auto* library = world.FindSystem<engine::MaterialLibrary>();
    // The body is a child of the townsperson's object; the object itself holds the talk zone.
    for (const engine::GameObject* body : o.Children())
      for (const auto& comp : body->Components()) {
        const auto* r = dynamic_cast<const engine::Renderer*>(comp.get());
        if (!r || !r->IsActiveAndEnabled()) continue;
        engine::Colour c{};
        // The renderer's own property block wins over its shared material; a renderer with neither
        // colour is passed over for the next one.
        if (r->GetPropertyBlock().HasColour("_Color")) c = r->GetPropertyBlock().GetColour("_Color");
        else if (const engine::Material* m = library ? library->Find(r->MaterialName()) : nullptr;
                 m && m->properties.HasColour("_Color"))
          c = m->properties.GetColour("_Color");
        else
          continue;
        // Clamping keeps the conversion within a byte, and adding 0.5 rounds to nearest: 0.5
        // becomes 128, 1.0 becomes 255.
        const auto byte = [](float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        return std::array<std::uint8_t, 3>{byte(c.r), byte(c.g), byte(c.b)};
      }
    return std::nullopt;
  };
  options.marks = [&world] {
    std::vector<engine::SnapshotMark> marks;
    for (const auto* step : world.FindObjectsOfType<progression::FootStepBehaviour>()) {
      const engine::Transform& t = step->transform();
      const bool left = step->_footType == progression::WhichFootNow::Left;
      marks.push_back({t.Position().x, t.Position().z, engine::YawOf(t.Forward()), 0.34f,
                       left ? kLeftFootprint : kRightFootprint});
    }
    return marks;
  };
  return options;
}

// An empty path counts as already taken, so no picture is written and no failure reported.
Snapshot::Snapshot(engine::World& world, std::string path, double at)
    : world_(world), path_(std::move(path)), at_(at), taken_(path_.empty()) {}

void Snapshot::Due() {
  // The tolerance absorbs rounding: ten steps of 0.1 add up to just under 1, yet still meet a time
  // of 1. A negative time never comes due here and waits for a direct Take.
  if (at_ >= 0 && world_.Clock().time + 1e-9 >= at_) Take();
}

void Snapshot::Take() {
  if (taken_) return;
  // Set before writing, so a failed write is not tried again on each later frame.
  taken_ = true;
  if (engine::WriteSnapshot(world_, path_, GameSnapshotOptions(world_))) {
    std::printf("snapshot at %.2f game seconds: %s\n", world_.Clock().time, path_.c_str());
    std::fflush(stdout);
  } else {
    failed_ = true;
  }
}

void PrintRunSummary(engine::World& world, const std::string& scene, double wall) {
  const auto& clock = world.Clock();
  std::printf("scene %s: %llu frames, %.2f game seconds, %.3f wall seconds (%.0fx), %zu objects alive, %d error lines\n",
              scene.c_str(), static_cast<unsigned long long>(clock.frame), clock.time, wall,
              wall > 0 ? clock.time / wall : 0.0, world.ObjectCount(), world.GetLog().ErrorCount());
  std::fflush(stdout);
}

std::string EndStateHash(engine::World& world) {
  // Waits for the log's worker first, so the hash does not depend on how far its writing has got.
  WriteMessageLog(world);
  // Adds values for defenders and enemies only. The order and width of the values are part of the
  // fingerprint, so changing either changes the hash of an unchanged world.
  auto health = [](const engine::Component& c, engine::StateHasher& h) {
    if (auto* d = dynamic_cast<const battle::Defender*>(&c)) {
      h.F32(d->GetCurHP());
      h.U64(d->IsDead());
    } else if (auto* e = dynamic_cast<const battle::EnemyUnit*>(&c)) {
      h.F32(e->GetCurHP());
      h.U64(e->IsDead());
    }
  };
  auto hero = [&world](engine::StateHasher& h) {
    if (auto* p = world.FindSystem<core::PlayerHealthController>()) h.F32(p->Health().Get());
    if (auto* levels = hero::LevelManager::I(world)) {
      h.I64(levels->CurrentLevel());
      h.F32(levels->CurrentXP());
    }
  };
  return engine::HashWorldState(world, health, hero);
}

}  // namespace app
