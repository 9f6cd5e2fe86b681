/*
 * Lays a coin balance out as a grid of gold bars and clears it again, with a text board that turns
 * to the camera in between. GenerateTreasure starts by calling RemoveTreasure, so a second call
 * replaces the bars instead of adding to them, and BarsFor decides how many are laid. _goldBars
 * keeps handles to the laid bars for the removal, and _goldGenerated lets OnFrame turn the board
 * only once a grid is finished.
 */
#include "economy/build_places/treasury_manager.h"

#include <algorithm>
#include <string>

#include "engine/object.h"
#include "engine/presentation/render.h"
#include "engine/scene.h"
#include "engine/world.h"

namespace economy {

CASTLE_COMPONENT(TreasuryManager);

void TreasuryManager::Fields(engine::FieldList<TreasuryManager>& f) {
    using T = TreasuryManager;
    f("_goldBar", &T::_goldBar)("_goldNumText", &T::_goldNumText)("_coinsText", &T::_coinsText)("_camera", &T::_camera)(
        "_spaceWidth", &T::_spaceWidth)("_spaceLength", &T::_spaceLength)("_spaceHeight", &T::_spaceHeight)(
        "_widthCount", &T::_widthCount)("_lengthCount", &T::_lengthCount)("_heightCount", &T::_heightCount)(
        "_goldBarValue", &T::_goldBarValue)("_goldBarScale", &T::_goldBarScale)("_startSpawnPos", &T::_startSpawnPos)(
        "_correctPosVec", &T::_correctPosVec);
}

using engine::Vec3;

int TreasuryManager::BarsFor(int goldAmount) const {
  if (goldAmount <= 0 || _goldBarValue <= 0) return 0;
  // The leading 1LL makes the whole product long long, and a negative count is taken as 0. The
  // default grid holds 6 * 4 * 5 = 120 bars, reached at 11900 coins; a larger balance adds none.
  const long long grid = 1LL * std::max(0, _widthCount) * std::max(0, _lengthCount) * std::max(0, _heightCount);
  // One bar more than the full _goldBarValues (250 coins at 100 a bar show three); none for no coins.
  const long long bars = goldAmount / _goldBarValue + 1LL;
  return int(std::min(bars, grid));
}

void TreasuryManager::GenerateTreasure(int goldAmount) {
  RemoveTreasure();
  if (auto* board = _coinsText.Get()) board->SetActive(true);
  if (auto* text = _goldNumText.Get()) text->SetText(std::to_string(goldAmount));
  const int bars = BarsFor(goldAmount);
  const Vec3 start = (_startSpawnPos ? _startSpawnPos->transform.Position() : transform().Position()) + _correctPosVec;
  int laid = 0;
  // Width fills first, then length, then height: in a 6 by 4 layer, bar 25 starts the second
  // layer.
  for (int h = 0; h < _heightCount && laid < bars; ++h)
    for (int l = 0; l < _lengthCount && laid < bars; ++l)
      for (int w = 0; w < _widthCount && laid < bars; ++w) {
        const Vec3 at = start + Vec3(float(w) * _spaceWidth, float(h) * _spaceHeight, -float(l) * _spaceLength) * _goldBarScale;
        engine::GameObject* bar = nullptr;
        try {
          bar = world().Instantiate(_goldBar.name, at);
        } catch (const engine::LoadError& e) {
          world().GetLog().Error(std::string("TreasuryManager: ") + e.what());
          return;
        }
        bar->transform.SetLocalScale(bar->transform.LocalScale() * _goldBarScale);
        _goldBars.push_back(bar);
        ++laid;
      }
  _goldGenerated = true;
}

void TreasuryManager::RemoveTreasure() {
  if (auto* board = _coinsText.Get()) board->SetActive(false);
  for (const auto& h : _goldBars)
    if (auto* bar = h.Get()) world().Destroy(bar);
  _goldBars.clear();
  _goldGenerated = false;
}

void TreasuryManager::OnFrame() {
  if (!_goldGenerated) return;
  auto* board = _coinsText.Get();
  auto* cam = _camera.Get();
  if (!board || !cam) return;
  const Vec3 here = board->transform.Position();
  const Vec3 at = cam->transform.Position();
  // With the camera straight above or below the board there is no horizontal direction to turn to,
  // so the board keeps its last one.
  if (engine::FlatDistance(here, at) < 1e-4f) return;
  board->transform.LookAt(Vec3(at.x, here.y, at.z));
}

}  // namespace economy
