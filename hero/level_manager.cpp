#include "hero/level_manager.h"

#include <algorithm>
#include <cmath>

#include "core/flow/level_locks.h"
#include "core/sound/audio_manager.h"
#include "engine/input/input.h"
#include "engine/localisation/localisation.h"
#include "engine/object.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"

namespace hero {

CASTLE_COMPONENT(LevelManager);

namespace {
// The HUD's level number stays lit this long after a level-up.
constexpr double kHighlightSeconds = 10;
}  // namespace

void LevelManager::Fields(engine::FieldList<LevelManager>& f) {
  f("_levelUpParticle", &LevelManager::_levelUpParticle)("_maxLevel", &LevelManager::_maxLevel)(
      "_startLevel", &LevelManager::_startLevel)("_startLevelMaxXP", &LevelManager::_startLevelMaxXP)(
      "_maxXPincreaseCoef", &LevelManager::_maxXPincreaseCoef);
}

LevelManager* LevelManager::I(const engine::World& world) { return world.Instance<LevelManager>(); }

void LevelManager::OnCreated() {
  world().SetInstance<LevelManager>(this);
  world().SetInstance<core::IExperienceReceiver>(this);
  world().SetInstance<core::ILevelManager>(this);

  auto& prefs = world().Prefs();
  const int saved = prefs.GetInt(kCurrentRankKey, -1);
  auto& log = world().GetLog();
  if (saved <= 0) {
    _curlevel = std::clamp(_startLevel, 1, std::max(_maxLevel, 1));
    if (prefs.HasKey(kCurrentRankKey))
      log.Warning(std::string(kCurrentRankKey) + " " + std::to_string(saved) + " is below 1; read as " + std::to_string(_curlevel));
    _curXP = 0;
    _curLevelMaxXP = NeedFor(_curlevel);
    SaveValues();
    return;
  }
  _curlevel = std::min(saved, std::max(_maxLevel, 1));
  if (_curlevel != saved) {
    log.Warning(std::string(kCurrentRankKey) + " " + std::to_string(saved) + " is past the top level; read as " +
                std::to_string(_curlevel));
    prefs.SetInt(kCurrentRankKey, _curlevel);
  }
  if (_curlevel >= _maxLevel) {
    // The cap is not stored apart from the level: a game saved at the last
    // level comes back with the full bar it had, and gains nothing more.
    _isMaxLvl = true;
    _curLevelMaxXP = NeedFor(std::max(_maxLevel - 1, 1));
    _curXP = _curLevelMaxXP;
    return;
  }
  _curLevelMaxXP = NeedFor(_curlevel);
  const float xp = prefs.GetFloat(kCurrentXPKey, 0);
  _curXP = std::isfinite(xp) ? std::max(xp, 0.0f) : 0.0f;
  if (_curXP != xp) {
    log.Warning(std::string(kCurrentXPKey) + " " + std::to_string(xp) + " is not a number of 0 or more; read as 0");
    prefs.SetFloat(kCurrentXPKey, _curXP);
  }
}

void LevelManager::OnDestroyed() {
  // Cleared one by one: each is a different sub-object of this component.
  world().ClearInstance<core::ILevelManager>(this);
  world().ClearInstance<core::IExperienceReceiver>(this);
  world().ClearInstance<LevelManager>(this);
}

void LevelManager::OnFrame() {
  // A HUD made after this manager's start (the town loaded behind the
  // loading screen) is given the level too, not only at the first gain.
  if (auto* hud = screens::MainUIContext::I(world()); hud && hud->Serial() != hudShown_) {
    hudShown_ = hud->Serial();
    hud->CurLevelNum = _curlevel;
    hud->CurLevelProgressNum = Progress();
  }
  if (auto* input = world().FindSystem<engine::Input>(); input && input->GetKeyDown("L")) LevelUp(0.1f);
}

float LevelManager::NeedFor(int level) const {
  return float(double(_startLevelMaxXP) * std::pow(double(_maxXPincreaseCoef), double(std::max(level, 1) - 1)));
}

float LevelManager::Progress() const {
  if (!(_curLevelMaxXP > 0)) return 0;
  return std::clamp(_curXP / _curLevelMaxXP, 0.0f, 1.0f);
}

void LevelManager::AddXP(float earnedXP) {
  if (_isMaxLvl) return;
  const float total = _curXP + earnedXP;
  if (total < _curLevelMaxXP) {
    _curXP = total;
    UpdateLevelUI();
  } else {
    LevelUp(total - _curLevelMaxXP);
  }
}

void LevelManager::LevelUp(float xpLeft) {
  // The test key can ask for one more at the cap; there is none.
  if (_isMaxLvl || _curlevel >= _maxLevel) return;
  if (auto* audio = core::AudioManager::I(world())) audio->LevelUp();
  ++_curlevel;
  if (_curlevel < _maxLevel) {
    _curLevelMaxXP = NeedFor(_curlevel);
  } else {
    _isMaxLvl = true;
    xpLeft = _curLevelMaxXP;  // the last level shows a full bar
  }
  _curXP = xpLeft;
  UpdateLevelUI();
  if (auto* locks = core::LocksByLevel::I(world())) locks->CheckLevelUnlocks();

  if (auto* effect = _levelUpParticle.Get()) {
    effect->SetActive(false);
    effect->SetActive(true);
  }
  if (auto* hud = screens::MainUIContext::I(world())) {
    // Cleared first so that each level-up lights the glow anew.
    hud->IsLevelUpGlow = false;
    hud->IsLevelUpGlow = true;
    hud->IsLevelNumberHighlight = true;
  }
  StopRoutine(dim_);
  dim_ = StartRoutine(DimLevelUp(), "DimLevelUp");
  LevelRaised.Invoke(_curlevel);
}

engine::Routine LevelManager::DimLevelUp() {
  co_await engine::Wait(kHighlightSeconds);
  if (auto* effect = _levelUpParticle.Get()) effect->SetActive(false);
  if (auto* hud = screens::MainUIContext::I(world())) hud->IsLevelNumberHighlight = false;
}

const char* LevelManager::TitleTerm(int level) {
  static constexpr const char* kTitles[] = {"Captain",  "Lieutenant", "Defender",  "Major",
                                            "Guardian", "Knight",     "General",   "Commander",
                                            "Royalty",  "Legend"};
  if (level < 5) return "New Captain";
  if (level >= 100) return "Hero";
  if (level < 10) return kTitles[0];
  return kTitles[level / 10];
}

std::string LevelManager::GetCurrentTitle() const {
  return world().System<engine::Localisation>().Translate(TitleTerm(_curlevel));
}

void LevelManager::UpdateLevelUI() {
  SaveValues();
  if (auto* hud = screens::MainUIContext::I(world())) {
    hudShown_ = hud->Serial();
    hud->CurLevelNum = _curlevel;
    hud->CurLevelProgressNum = Progress();
  }
}

void LevelManager::SaveValues() {
  auto& prefs = world().Prefs();
  prefs.SetInt(kCurrentRankKey, _curlevel);
  prefs.SetFloat(kCurrentXPKey, _curXP);
}

}  // namespace hero
