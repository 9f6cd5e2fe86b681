#pragma once
// The older resource store: coins, crystals, beans and black arrows, the
// wave and the day, kept in the preference store under their own keys (not
// the player's state) and shown on plain scene labels. The wall ballista
// spends its black arrows; the older pet shop and the arrow tower read the
// stocks. Only a scene object that carries it runs it.
//
// On its first start each currency without a key takes its start value at
// once; wave and day start at 1, stored when created. Developer keys, every
// frame: B held adds 50 beans, M held 50 coins, N pressed starts the next day.

#include <string>

#include "defence/partners.h"
#include "engine/handle.h"
#include "engine/presentation/canvas.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace screens {

inline constexpr const char* kCoinsKey = "CoinsValue";
inline constexpr const char* kCrystalsKey = "CrystalsValue";
inline constexpr const char* kBeansKey = "BeansValue";
inline constexpr const char* kBlackArrowsKey = "BlackArrowsValue";
inline constexpr const char* kCurrentWaveKey = "CurrentWaveValue";
inline constexpr const char* kCurrentDayKey = "CurrentDayValue";

class GameController : public engine::Component, public defence::IBlackArrowStore {
 public:
  // Labels, each optional.
  engine::Handle<engine::Text3D> _CoinsText, _CrystalsText, _BeansText, _BlackArrowsText;
  engine::Handle<engine::Text3D> _WaveNumberText, _dayNumUI;
  // Objects, each optional.
  engine::Handle<engine::GameObject> _CastleMap;
  engine::Handle<engine::GameObject> _PeopleButton;  ///< Its "OnClick" opens the people view at the start.
  engine::Handle<engine::GameObject> _mainUI;
  engine::Handle<engine::GameObject> _joystickPlusAttackBut;
  engine::Handle<engine::GameObject> _attackButton;
  // Start values of a first start.
  int _startCoins = 8000;
  int _startCrystals = 10;
  int _startBeans = 0;
  int _startBlackArrows = 6;

  static void Fields(engine::FieldList<GameController>& f) {
    f("_CoinsText", &GameController::_CoinsText)("_CrystalsText", &GameController::_CrystalsText)(
        "_BeansText", &GameController::_BeansText)("_BlackArrowsText", &GameController::_BlackArrowsText)(
        "_WaveNumberText", &GameController::_WaveNumberText)("_dayNumUI", &GameController::_dayNumUI)(
        "_CastleMap", &GameController::_CastleMap)("_PeopleButton", &GameController::_PeopleButton)(
        "_mainUI", &GameController::_mainUI)("_joystickPlusAttackBut", &GameController::_joystickPlusAttackBut)(
        "_attackButton", &GameController::_attackButton)("_startCoins", &GameController::_startCoins)(
        "_startCrystals", &GameController::_startCrystals)("_startBeans", &GameController::_startBeans)(
        "_startBlackArrows", &GameController::_startBlackArrows);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  void AddCoins(int value);
  void DecreaseCoins(int value);
  void AddCrystals(int value);
  void DecreaseCrystals(int value);
  void AddBeans(int num);
  void AddBean();
  void DecreaseBeans(int num);
  /// Raises the stock; arrows added to an empty stock load the wall ballista first.
  void AddBlackArrows(int value);
  /// Lowers the stock by value; never below 0.
  void SubstractBlackArrows(int value) override;

  int GetCurrentGold() const;
  int GetCurrentCrystals() const;
  int GetCurrentBeans() const;
  /// The stock, 0 when never stored.
  int GetCurrentArrows() const override;
  int GetCurrentDay() const { return _currentDay; }
  int GetCurrentWave() const { return _currentWaveNum; }

  void SetNextDay();
  void IncreaseCurrentWave();
  void UpdateCurrentWave();
  void TurnOffUI();
  void TurnOnUI();
  void TurnOffTreasuryUI();
  void TurnOnTreasuryUI();

 private:
  void Change(const char* key, int by, engine::Handle<engine::Text3D>& label);
  void Show(const char* key, int startValue, engine::Handle<engine::Text3D>& label);
  void ShowMainUI(bool on);

  engine::Handle<engine::ScreenImage> _attackButImage;
  int _currentWaveNum = 0;
  int _currentDay = 0;
};

}  // namespace screens
