#pragma once
// The hero's level (rank 1 to 100) and the experience within it.
//
// Every source of experience (his blows, enemies' deaths, siege engines,
// rewards, the victory) reaches it through core::IExperienceReceiver; the
// level gates and the screens read the level through core::ILevelManager.
// Each gain completes at most one level: a remainder larger than the next
// level's need waits for the next gain to be counted. Level and experience are
// stored after every change, under "CurrentRank" and "CurrentXP".
//
// A scene component on the hero's root object.

#include <cstdint>
#include <string>

#include "core/partners.h"
#include "engine/component.h"
#include "engine/observable.h"
#include "engine/handle.h"
#include "engine/reflect.h"
#include "engine/routine.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace hero {

inline constexpr const char* kCurrentRankKey = "CurrentRank";
inline constexpr const char* kCurrentXPKey = "CurrentXP";

class LevelManager final : public engine::Component, public core::IExperienceReceiver, public core::ILevelManager {
 public:
  // --- Set on the scene object ---
  engine::Handle<engine::GameObject> _levelUpParticle;  ///< Shown for a while at each level-up.
  int _maxLevel = 100;            ///< The last level. [Limit: >= _startLevel]
  int _startLevel = 1;            ///< A new game's level. [Limit: >= 1]
  float _startLevelMaxXP = 1000;  ///< Experience that completes the first level. [Limit: > 0]
  float _maxXPincreaseCoef = 1.2f;  ///< Each level needs this much more than the one before. [Limit: > 0]

  static void Fields(engine::FieldList<LevelManager>& f);

  static LevelManager* I(const engine::World& world);

  void OnCreated() override;
  void OnDestroyed() override;
  void OnFirstFrame() override { UpdateLevelUI(); }
  void OnFrame() override;

  /// The one way experience comes in; ignored once the last level is reached.
  void AddXP(float earnedXP) override;
  /// One level up, starting the new level with `xpLeft`.
  void LevelUp(float xpLeft);

  int CurrentLevel() const override { return _curlevel; }
  float CurrentXP() const { return _curXP; }
  float CurrentLevelMaxXP() const { return _curLevelMaxXP; }
  bool IsMaxLevel() const { return _isMaxLvl; }
  /// Experience within the level against its need, 0..1.
  float Progress() const;
  /// The experience that completes a level.
  float NeedFor(int level) const;

  /// The rank's title term for a level, untranslated.
  static const char* TitleTerm(int level);
  /// The current rank's title in the player's language.
  std::string GetCurrentTitle() const;

  /// Stores the level and the experience, then shows them on the HUD.
  void UpdateLevelUI();
  void SaveValues();

  /// Raised with the new level at the end of each level-up.
  engine::Event<int> LevelRaised;

 private:
  engine::Routine DimLevelUp();

  float _curLevelMaxXP = 0;
  float _curXP = 0;
  int _curlevel = 1;
  bool _isMaxLvl = false;
  std::uint64_t hudShown_ = 0;  ///< The serial of the HUD last given the level.
  engine::RoutineHandle dim_;
};

}  // namespace hero
