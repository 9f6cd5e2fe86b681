#pragma once
// Stand-ins for the parts of the game the player state asks (mode switch,
// sound hub, hero, level, tutorial, build upgrades, HUD), and a world set up
// with a quiet bus and its own data folder.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/bus/message_bus.h"
#include "core/partners.h"
#include "temp_dir.h"

namespace statetest {

/// A saved player state with nothing in the purse, for tests that count a
/// currency from zero rather than from a new game's purse. Written into the
/// data folder (made when missing) unless a state is saved there already, so
/// a second run on the folder keeps what the first one saved.
inline void StartWithEmptyPurse(const std::string& dataDir) {
  std::filesystem::create_directories(dataDir);
  const std::string path = dataDir + "/State.json";
  if (std::filesystem::exists(path)) return;
  std::ofstream(path, std::ios::binary) << R"({"Bank":{"Gems":0,"Beans":0,"Coins":0,"MiracleStones":0}})";
}

struct FakeWorldMode final : core::IWorldModeSource {
  core::WorldModes mode = core::WorldModes::NONE;
  core::WorldModes GetCurrentMode() const override { return mode; }
};

struct FakeSounds final : core::ISoundHub {
  std::vector<std::string> played;
  void ArrowCollected() override { played.push_back("ArrowCollected"); }
  void CoinCollectd() override { played.push_back("CoinCollectd"); }
  void UpgradeArrow() override { played.push_back("UpgradeArrow"); }
};

struct FakeLevel final : core::IExperienceReceiver {
  std::vector<float> grants;
  void AddXP(float xp) override { grants.push_back(xp); }
};

struct FakeTutorial final : core::ITutorialProgress {
  bool completed = true;
  std::function<void()> onAsk;
  bool IsTutorialCompleted() const override {
    if (onAsk) onAsk();
    return completed;
  }
};

struct FakeUpgrades final : core::IPermanentUpgrades {
  int energyMonument = 0;
  std::function<void()> onAsk;
  int EnergyMonumentState() const override {
    if (onAsk) onAsk();
    return energyMonument;
  }
};

struct FakeHud final : core::IHudEnergyBar {
  bool shown = false;
  std::vector<bool> changes;
  bool IsExtraEnergyBar() const override { return shown; }
  void SetExtraEnergyBar(bool on) override {
    shown = on;
    changes.push_back(on);
  }
};

/// A world with its data folder in a temporary directory and a bus whose
/// message log goes there too.
class StateWorld {
 public:
  StateWorld() : world(testing_support::TestOptions(dir, true)) {
    core::MessageBusSettings settings;
    settings.log.folder = dir.Path();
    settings.log.waitPeriod = std::chrono::hours(1);
    core::MessageBus::Init(world, settings);
  }
  std::string DataFile(const std::string& name) const { return dir / ("data/" + name); }
  void WriteData(const std::string& name, const std::string& content) const {
    std::ofstream(DataFile(name), std::ios::binary) << content;
  }
  std::string ReadData(const std::string& name) const {
    std::ifstream in(DataFile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / "data")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Errors() { return world.GetLog().LinesAt(engine::LogLevel::Error); }

  testing_support::TempDir dir;
  engine::World world;
};

}  // namespace statetest
