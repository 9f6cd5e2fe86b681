#pragma once

#include <glm/vec3.hpp>

namespace progression {

class IQuestGuide { public: virtual ~IQuestGuide() = default;
  virtual void ShowPathTo(const glm::vec3& destination) = 0; virtual void HidePath() = 0; };

}  // namespace progression
