#pragma once
// The town's time of day: sunrise, day, sunset and night on a cycle of its
// own (the game modes do not touch it). It shows the time of day's icon on
// the HUD and brightens or darkens the town by tinting the shared materials
// of four groups and the scene's fog between their night and day colours.
//
// Template data (every length in seconds, colours as [r, g, b, a]):
//   {"type": "DayNightController", "_sunriseLength": 20, "_dayLength": 120, "_sunsetLength": 20,
//    "_nightLength": 60, "_dayTimeIconUI": "HUD/DayTimeIcon", "_dayTimeIcons": ["Sunrise", "Day", "Sunset", "Night"],
//    "_fogDayColor": [...], "_fogNightColor": [...], "_terrainNightColor": [...], "_terrainMat": "Ground", ...}

#include <memory>
#include <string>
#include <vector>

#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace town {

class DayNightController : public engine::Component {
 public:
  enum class DayMode { SUN_RISING = 0, DAY = 1, SUN_SETTING = 2, NIGHT = 3 };

  float _sunriseLength = 20, _dayLength = 120, _sunsetLength = 20, _nightLength = 60;
  engine::Handle<engine::GameObject> _dayTimeIconUI;  ///< Its ScreenImage shows the time of day.
  std::vector<std::string> _dayTimeIcons;            ///< Sunrise, day, sunset, night.
  engine::Colour _fogDayColor{0.75f, 0.8f, 0.85f, 1}, _fogNightColor{0.1f, 0.12f, 0.2f, 1};
  engine::Colour _whiteColor = engine::kWhite;
  engine::Colour _terrainNightColor{0.3f, 0.3f, 0.45f, 1}, _wallsNightColor{0.3f, 0.3f, 0.45f, 1};
  engine::Colour _housesNightColor{0.3f, 0.3f, 0.45f, 1}, _uxElementsNightColor{0.4f, 0.4f, 0.55f, 1};
  // The tinted shared materials by group, applied in this order.
  std::string _terrainMat;
  std::string _wallsMat1, _wallsMat2_castle, _wallsMat3_arsenal, _wallsMat4_achievments, _wallsMat5_bay, _mainCharBodyMat,
      _mainCharFaceMat, _mainCharHairMat, _oldMageMat, _farmGirlBodyMat, _farmGirlHairMat, _farmGirlInstrumentMat, _eyesChar1,
      _eyesChar2;
  std::string _houseYourMat, _houseHorsesMat, _houseFarm1, _houseFarm2, _houseBlacksmith, _houseBarracks, _farmFence, _farmField,
      _haye1Mat, _haye2Mat, _sheepMat, _cowMat;
  std::string _doorMat, _doorMat2;
  int _updateRate = 30;  ///< The sunset darkens once every _updateRate + 1 frames. [Limit: >= 0]

  static void Fields(engine::FieldList<DayNightController>& f);

  /// The shader colour the tint is written to.
  static constexpr const char* kColourProperty = "_Color";

  void SetFullDay();
  void SetFullNight();
  /// Tints every group for a brightness from 0 (night) to 1 (day); values
  /// outside are held to that range so no caller tints beyond night or day.
  void Brightness(float percent);

  DayMode CurrentDayMode() const { return _currentDayMode; }
  float CurrentTime() const { return _currentTime; }
  /// The brightness last applied; -1 before any.
  float CurrentBrightness() const { return brightness_; }
  bool ChainRunning() const;
  /// Chains started and not yet ended (one at most, by design).
  int RunningChains() const { return *runningChains_; }
  /// The tinted materials, in the order they are applied, with each one's night colour.
  std::vector<std::pair<std::string, engine::Colour>> TintedMaterials() const;

  void OnCreated() override;
  void OnFrame() override;
  void OnDestroyed() override;

  static const char* Name(DayMode m);

 private:
  engine::Routine SetNextDayMode();
  void StartChain();
  void SetIcon(int index);
  void Tell() const;

  DayMode _currentDayMode = DayMode::DAY;
  float _currentTime = 0;
  int _framesCount = 0;
  float brightness_ = -1;
  std::shared_ptr<int> runningChains_ = std::make_shared<int>(0);
  bool phaseEnded_ = false;  ///< This sunrise or sunset reached its end colour.
  engine::RoutineHandle chain_;
};

/// A decoration that turns its object about its own z axis, a third of a
/// degree a second, for ever.
class SlowlyRotate : public engine::Component {
 public:
  static void Fields(engine::FieldList<SlowlyRotate>&) {}
  void OnFrame() override;
};

}  // namespace town
