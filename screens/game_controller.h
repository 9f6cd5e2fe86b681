#pragma once
// The older resource store of black arrows, kept in the preference store
// under "BlackArrowsValue"; the wall ballista spends them.

#include "defence/partners.h"
#include "engine/handle.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace screens {

inline constexpr const char* kBlackArrowsKey = "BlackArrowsValue";

class GameController : public engine::Component, public defence::IBlackArrowStore {
 public:
  engine::Handle<engine::Text3D> _blackArrowsText;  ///< Shows the stock; optional.

  static void Fields(engine::FieldList<GameController>& f) { f("_blackArrowsText", &GameController::_blackArrowsText); }

  void OnFirstFrame() override;

  /// The stock, 0 when never stored.
  int GetCurrentArrows() const override;
  /// Lowers the stock by value; never below 0.
  void SubstractBlackArrows(int value) override;
  /// Raises the stock; arrows added to an empty stock load the wall ballista first.
  void AddBlackArrows(int value);

 private:
  void ShowStock();
};

}  // namespace screens
