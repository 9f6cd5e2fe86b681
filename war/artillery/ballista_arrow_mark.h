#pragma once
// The mark an older ballista arrow leaves where it lands, fading out.

#include "engine/handle.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace war {

class BallistaArrowMark : public engine::Component {
 public:
  float _lifeTime = 5;  ///< Seconds to fade out. [Limit: > 0]
  engine::Handle<engine::Renderer> _meshRenderer;
  static void Fields(engine::FieldList<BallistaArrowMark>& f) {
    f("_lifeTime", &BallistaArrowMark::_lifeTime)("_meshRenderer", &BallistaArrowMark::_meshRenderer);
  }
  void OnFirstFrame() override;
  void OnFrame() override;
  engine::Colour CurrentColour() const { return current_; }

 private:
  engine::Colour _startColor{1}, _endColor{1, 1, 1, 0}, current_{1};
  double started_ = 0;
};

}  // namespace war
