#pragma once
// Small general-purpose components that scenes use directly.

#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {

/// Turns its object about up at a steady rate.
class Spinner : public Component {
 public:
  float degreesPerSecond = 90;  ///< Positive turns right.
  static void Fields(FieldList<Spinner>& f) { f("degreesPerSecond", &Spinner::degreesPerSecond); }
  void OnFrame() override;
};

/// Destroys its object a fixed time after it was created.
class LifeTimer : public Component {
 public:
  float seconds = 5;  ///< [Limit: >= 0]
  static void Fields(FieldList<LifeTimer>& f) { f("seconds", &LifeTimer::seconds); }
  void OnCreated() override;
};

/// Clones a template at its own pose every period, up to a count.
class TemplateSpawner : public Component {
 public:
  TemplateRef prefab;
  float period = 1;   ///< Seconds between clones. [Limit: > 0]
  int count = 10;     ///< Clones in all; 0 for no limit.
  Vec3 offset{0};     ///< Added to the spawner's position.
  int Spawned() const { return spawned_; }
  static void Fields(FieldList<TemplateSpawner>& f) {
    f("prefab", &TemplateSpawner::prefab)("period", &TemplateSpawner::period)("count", &TemplateSpawner::count)(
        "offset", &TemplateSpawner::offset);
  }
  void OnFirstFrame() override;

 private:
  Routine Run();
  int spawned_ = 0;
};

}  // namespace engine
