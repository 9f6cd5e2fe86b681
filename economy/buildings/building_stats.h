#pragma once
// A building's name, health and picture, set on its scene object; the
// upgrade window shows the picture of the building it sits on.

#include <string>

#include "engine/component.h"
#include "engine/reflect.h"

namespace economy {

class BuildingStats final : public engine::Component {
 public:
  std::string houseName;  ///< Localisation term.
  float health = 0;
  std::string pic;        ///< Sprite name.

  static void Fields(engine::FieldList<BuildingStats>& f) {
    f("houseName", &BuildingStats::houseName)("health", &BuildingStats::health)("pic", &BuildingStats::pic);
  }
};

}  // namespace economy
