#pragma once
// The loading overlay shown while a lost wave is replayed. The wave spawner's
// replay opens it, writes its progress every tenth of a second and closes it
// when the preparation begins.

#include "core/flow/screen_names.h"
#include "engine/world.h"
#include "screens/window_context.h"

namespace screens {

class SimpleLoadingUIContext final : public BaseWindowContext {
 public:
  static constexpr const char* kClassName = core::screens::kSimpleLoadingUIContext;

  explicit SimpleLoadingUIContext(engine::World& world);
  ~SimpleLoadingUIContext() override;

  static SimpleLoadingUIContext* I(const engine::World& world) { return world.Instance<SimpleLoadingUIContext>(); }

  /// The progress bar, 0..1.
  engine::Bound<float> ProgressValue{*this, "ProgressValue"};

  /// From an empty bar.
  void OpenWindowCommand();
  void CloseWindowCommand();
};

}  // namespace screens
