#pragma once
// The treasury room's gold: a bar for every _goldBarValue coins of the
// balance and one more (none for no coins), laid in a grid as the hero enters the
// castle interior and taken away as he leaves it.

#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/reflect.h"

namespace engine {
class GameObject;
class Text3D;
}  // namespace engine

namespace economy {

class TreasuryManager final : public engine::Component {
 public:
  // --- Set on the object ---
  engine::TemplateRef _goldBar;
  engine::Handle<engine::Text3D> _goldNumText;
  engine::Handle<engine::GameObject> _coinsText;  ///< The board carrying the text.
  engine::Handle<engine::GameObject> _camera;     ///< The board faces it.
  float _spaceWidth = 0.5f, _spaceLength = 0.3f, _spaceHeight = 0.15f;  ///< Between bars. Metres.
  int _widthCount = 6, _lengthCount = 4, _heightCount = 5;  ///< The grid. [Limit: >= 0]
  int _goldBarValue = 100;  ///< Coins a bar. [Limit: > 0]
  float _goldBarScale = 1;
  engine::Handle<engine::GameObject> _startSpawnPos;
  engine::Vec3 _correctPosVec{0};

  bool _goldGenerated = false;
  std::vector<engine::Handle<engine::GameObject>> _goldBars;

  static void Fields(engine::FieldList<TreasuryManager>& f);

  /// Bars a balance shows: one more than its full _goldBarValues, none for 0, at most the grid.
  int BarsFor(int goldAmount) const;
  void GenerateTreasure(int goldAmount);
  void RemoveTreasure();
  void OnFrame() override;
};

}  // namespace economy
