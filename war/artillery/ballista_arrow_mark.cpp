/*
 * Fades a renderer's colour towards zero alpha over _lifeTime seconds. The first frame records the
 * start colour and time, and later frames work out the blend from the time elapsed since then, so
 * the frame rate does not change the pace.
 */
#include "war/artillery/ballista_arrow_mark.h"

#include <algorithm>

#include "engine/world.h"

namespace war {

CASTLE_COMPONENT(BallistaArrowMark);

void BallistaArrowMark::OnFirstFrame() {
  if (auto* r = _meshRenderer.Get()) _startColor = r->EffectiveColour("_Color");
  _endColor = engine::Colour(_startColor.r, _startColor.g, _startColor.b, 0);
  current_ = _startColor;
  started_ = world().Clock().time;
}

void BallistaArrowMark::OnFrame() {
  const double elapsed = world().Clock().time - started_;
  if (elapsed > _lifeTime) return;
  const float t = _lifeTime > 0 ? float(elapsed / _lifeTime) : 1.0f;
  // After 2.5 s of 5, t is 0.5 and the alpha is half its starting value.
  current_ = _startColor + (_endColor - _startColor) * std::clamp(t, 0.0f, 1.0f);
  if (auto* r = _meshRenderer.Get()) {
    // Read, changed and written back, so that other properties in the block are kept.
    engine::PropertyBlock block = r->GetPropertyBlock();
    block.SetColour("_Color", current_);
    r->SetPropertyBlock(block);
  }
}

}  // namespace war
