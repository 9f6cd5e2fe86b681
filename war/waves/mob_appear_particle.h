#pragma once
// The short-lived effect where an enemy appears from the portal.

#include "engine/reflect.h"

namespace war {

/// An effect object that removes itself after its life time.
class MobAppearParticle : public engine::Component {
 public:
  float _lifeTime = 0;  ///< Seconds. [Limit: >= 0]
  static void Fields(engine::FieldList<MobAppearParticle>& f) { f("_lifeTime", &MobAppearParticle::_lifeTime); }
  void OnFirstFrame() override;

 private:
  engine::Routine Expire();
};

}  // namespace war
