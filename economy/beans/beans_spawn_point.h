#pragma once
// A row of bean places on the ground. It fills when peace begins, one place
// every 0.05 s, as many as its stored count says (the beans left when the
// game closed within the same peace); each bean collected lowers that count
// at once. Leaving peace empties the row and stores the full count again.
//
// BeansSpawner scatters beans in a box; nothing in the town calls it.

#include <string>
#include <vector>

#include "battle/layers.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/observable.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"

namespace engine {
class GameObject;
class BoxCollider;
}  // namespace engine

namespace economy {

class BeanController;

struct BeanPlace {
  bool empty = true;
  engine::Vec3 spawnPoint{0};
  engine::Handle<BeanController> BeanObject;
};

class BeansSpawnPoint final : public engine::Component {
 public:
  enum class Directions { RIGHT = 0, LEFT = 1, FORWARD = 2, BACK = 3 };

  /// Seconds between two places filling.
  static constexpr double kFillStep = 0.05;
  /// Seconds after a fill before the row fills its empty places again.
  static constexpr double kRefillAfter = 6000;

  // --- Set on the object ---
  int _serialNum = 0;  ///< The row's number in its key.
  Directions direction = Directions::RIGHT;
  int _quantity = 10;  ///< Places. [Limit: >= 0]
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::TemplateRef _Bean;                     ///< The plain bean.
  std::vector<std::string> _beanMaterials;       ///< The plain bean's looks; at least one.
  std::vector<engine::TemplateRef> _specialBeans;
  float _distanceBetweenBeans = 0.6f;  ///< Metres.
  float _rayDist = 10;                 ///< The ground ray under a place. Metres.
  float _height = 0.25f;               ///< A bean above the ground. Metres.

  // --- Set when created ---
  engine::Vec3 _distVec{0};
  engine::Vec3 _heightVec{0};
  int _specialBeansChance = 0;  ///< Percent.
  std::string _savedName;
  std::vector<BeanPlace> _beanPlaces;

  static void Fields(engine::FieldList<BeansSpawnPoint>& f) {
    using S = BeansSpawnPoint;
    f("_serialNum", &S::_serialNum)("direction", &S::direction)("_quantity", &S::_quantity)(
        "_groundLayer", &S::_groundLayer)("_Bean", &S::_Bean)("_beanMaterials", &S::_beanMaterials)(
        "_specialBeans", &S::_specialBeans)("_distanceBetweenBeans", &S::_distanceBetweenBeans)(
        "_rayDist", &S::_rayDist)("_height", &S::_height);
  }

  static std::string SavedName(int serialNum) { return "BeansSpawner" + std::to_string(serialNum) + "beansLeft"; }
  /// 100 x specials / (specials + materials), rounded half to even; 0 with neither.
  static int SpecialChance(int specials, int materials);

  /// A bean to make: its template and, for the plain bean, its look.
  struct Pick {
    std::string templ;
    std::string material;  ///< Empty: the template's own.
  };
  Pick GetRandomBean();
  /// Makes a bean of GetRandomBean() at the point; null when it cannot be made.
  BeanController* MakeBean(const engine::Vec3& at);

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

  void ClearBeans();
  /// A bean left its place.
  void FreePlace(int place);
  /// A row bean was collected: its stored count goes down, never below 0.
  void BeanCollected();
  int Occupied() const;

 private:
  engine::Routine Fill();

  engine::RoutineHandle fill_;
  engine::Subscription mode_;
};

class BeansSpawner final : public engine::Component {
 public:
  int _objQuantity = 10;
  float _height = 0.25f;
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::TemplateRef _Bean;

  static void Fields(engine::FieldList<BeansSpawner>& f) {
    f("_objQuantity", &BeansSpawner::_objQuantity)("_height", &BeansSpawner::_height)(
        "_groundLayer", &BeansSpawner::_groundLayer)("_Bean", &BeansSpawner::_Bean);
  }

  /// One colour for them all, then the beans at random points of its box on the ground under them.
  void SpawnBeans();
  void SpawnBeansPoints() {}
};

}  // namespace economy
