/*
 * Lays a row of beans in peace, refills it while peace lasts and clears it in any other mode,
 * keeping the number left in the prefs. The first frame finds the places on the ground, then the
 * game mode starts or stops the Fill routine. Beans report back through FreePlace when pulled and
 * BeanCollected when paid. BeansSpawner is separate: it scatters beans over a box in one call and
 * keeps no count.
 */
#include "economy/beans/beans_spawn_point.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/flow/main_game_controller.h"
#include "economy/beans/bean_controller.h"
#include "economy/pickup_draws.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/presentation/render.h"
#include "engine/scene.h"
#include "engine/world.h"

namespace economy {

CASTLE_COMPONENT(BeansSpawnPoint);
CASTLE_COMPONENT(BeansSpawner);

using engine::Vec3;

namespace {

// Turns a template that fails to load into a log line and a null result, so callers must test the
// pointer.
engine::GameObject* Make(engine::World& w, const std::string& templ, const Vec3& at, const char* who) {
  try {
    return w.Instantiate(templ, at);
  } catch (const engine::LoadError& e) {
    w.GetLog().Error(std::string(who) + ": " + e.what());
    return nullptr;
  }
}

constexpr const char* kColour = "_Color";

}  // namespace

int BeansSpawnPoint::SpecialChance(int specials, int materials) {
  // Guards the division when both lists are empty. Otherwise 1 special and 7 materials give 12.5,
  // rounded to 12, while 3 and 5 give 37.5, rounded to 38.
  if (specials + materials <= 0) return 0;
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  return int(std::nearbyint(100.0 * double(specials) / double(specials + materials)));
}

void BeansSpawnPoint::OnCreated() {
  _savedName = SavedName(_serialNum);
  _specialBeansChance = SpecialChance(int(_specialBeans.size()), int(_beanMaterials.size()));
  _heightVec = Vec3(0, _height, 0);
  _beanPlaces.clear();
  const float d = _distanceBetweenBeans;
  switch (direction) {
    case Directions::RIGHT: _distVec = Vec3(d, 0, 0); break;
    case Directions::LEFT: _distVec = Vec3(-d, 0, 0); break;
    case Directions::FORWARD: _distVec = Vec3(0, 0, d); break;
    case Directions::BACK: _distVec = Vec3(0, 0, -d); break;
  }
}

void BeansSpawnPoint::OnFirstFrame() {
  auto& physics = world().System<engine::Physics>();
  const Vec3 origin = transform().Position();
  for (int k = 0; k < std::max(0, _quantity); ++k) {
    BeanPlace place;
    // Places step away from the row's origin: with a distance of 2 and RIGHT, the first three lie
    // at x offsets 0, 2 and 4.
    const Vec3 above = origin + float(k) * _distVec;
    engine::RaycastHit hit;
    // With no ground in reach the bean lies at the row's own height.
    const Vec3 ground = physics.Raycast(above, -engine::kUp, &hit, _rayDist, _groundLayer, engine::QueryTriggers::Ignore)
                            ? hit.point
                            : above;
    place.spawnPoint = ground + _heightVec;
    _beanPlaces.push_back(place);
  }
  // Subscribed after the places are built, because Fill and ClearBeans both take the row's size
  // from _beanPlaces.
  mode_ = core::MainGameController::Of(world()).GameMode.Subscribe([this](const core::GameMode& mode) {
    if (mode == core::GameMode::Peace) {
      // Ends a fill already running, so a repeated Peace cannot leave two loops filling the same
      // places.
      StopRoutine(fill_);
      fill_ = StartRoutine(Fill());
    } else {
      ClearBeans();
    }
  });
}

// The subscribed lambda holds this, so the subscription must not outlive the component.
void BeansSpawnPoint::OnDestroyed() { mode_ = {}; }

BeansSpawnPoint::Pick BeansSpawnPoint::GetRandomBean() {
  auto& rng = PickupDraws::Of(world());
  // The roll runs from 0 to 99, so a chance of 25 wins on 0 to 24. With 1 special and 3 materials,
  // each of the four looks then comes up a quarter of the time. A special carries no material and
  // keeps its template's own.
  if (rng.Range(0, 100) < _specialBeansChance && !_specialBeans.empty())
    return {_specialBeans[std::size_t(rng.Range(0, int(_specialBeans.size())))].name, {}};
  Pick pick{_Bean.name, {}};
  if (!_beanMaterials.empty()) pick.material = _beanMaterials[std::size_t(rng.Range(0, int(_beanMaterials.size())))];
  return pick;
}

BeanController* BeansSpawnPoint::MakeBean(const Vec3& at) {
  const Pick pick = GetRandomBean();
  if (pick.templ.empty()) return nullptr;
  auto* made = Make(world(), pick.templ, at, "BeansSpawnPoint");
  auto* bean = made ? made->GetComponent<BeanController>() : nullptr;
  if (!bean) {
    if (made) {
      world().GetLog().Error("BeansSpawnPoint: the bean template [" + pick.templ + "] has no BeanController");
      // An object without a BeanController could never be collected or tracked by the row, so it
      // is removed at once.
      world().Destroy(made);
    }
    return nullptr;
  }
  if (!pick.material.empty())
    if (auto* look = made->GetComponentInChildren<engine::Renderer>()) look->SetMaterial(pick.material);
  return bean;
}

engine::Routine BeansSpawnPoint::Fill() {
  auto& prefs = world().Prefs();
  const int places = int(_beanPlaces.size());
  // A row never saved starts full, and the clamp keeps an old count within the places that exist
  // now. With 10 places and 4 saved, only places 0 to 3 are filled. n is read once, so beans
  // collected later do not shrink this routine's passes.
  const int n = std::clamp(prefs.GetInt(_savedName, places), 0, places);
  prefs.SetInt(_savedName, n);
  for (;;) {
    for (int k = 0; k < n; ++k) {
      auto& place = _beanPlaces[std::size_t(k)];
      if (place.empty) {
        if (auto* bean = MakeBean(place.spawnPoint)) {
          bean->SetPlace(*this, k);
          // Marked only on success; a place whose bean could not be made is tried again on the
          // next pass.
          place.empty = false;
          place.BeanObject = bean;
        }
      }
      co_await engine::Wait(kFillStep);
    }
    co_await engine::Wait(kRefillAfter);
  }
}

void BeansSpawnPoint::ClearBeans() {
  // Stopped first, so that no bean is laid after the clearing. The count then returns to the full
  // row for the next peace.
  StopRoutine(fill_);
  world().Prefs().SetInt(_savedName, int(_beanPlaces.size()));
  for (auto& place : _beanPlaces) {
    // A bean already being pulled has freed its place, so it is not destroyed here and can still
    // pay.
    if (!place.empty)
      if (auto* bean = place.BeanObject.Get()) world().Destroy(&bean->gameObject());
    place.empty = true;
    place.BeanObject = nullptr;
  }
}

void BeansSpawnPoint::FreePlace(int place) {
  // A bean never placed on a row carries place -1, which this range check turns away.
  if (place < 0 || place >= int(_beanPlaces.size())) return;
  _beanPlaces[std::size_t(place)].empty = true;
  _beanPlaces[std::size_t(place)].BeanObject = nullptr;
}

void BeansSpawnPoint::BeanCollected() {
  auto& prefs = world().Prefs();
  prefs.SetInt(_savedName, std::max(0, prefs.GetInt(_savedName, int(_beanPlaces.size())) - 1));
}

int BeansSpawnPoint::Occupied() const {
  return int(std::count_if(_beanPlaces.begin(), _beanPlaces.end(), [](const BeanPlace& p) { return !p.empty; }));
}

void BeansSpawner::SpawnBeans() {
  auto& w = world();
  auto& rng = PickupDraws::Of(w);
  // Drawn before the early return, so the random stream moves on by three draws even when nothing
  // is spawned.
  const engine::Colour colour{rng.Range(0.0f, 1.0f), rng.Range(0.0f, 1.0f), rng.Range(0.0f, 1.0f), 1.0f};
  auto* box = GetComponent<engine::BoxCollider>();
  if (!box || !_Bean) return;
  const Vec3 size = box->size * transform().LocalScale();
  const Vec3 centre = transform().Position();
  auto& physics = w.System<engine::Physics>();
  for (int i = 0; i < _objQuantity; ++i) {
    const float x = rng.Range(-size.x / 2, size.x / 2), z = rng.Range(-size.z / 2, size.z / 2);
    const Vec3 top = centre + Vec3(x, size.y / 2, z);
    engine::RaycastHit hit;
    // The ray starts at the top of the box and reaches just its height: a box 4 high centred at y
    // 10 is searched from 12 down to 8. A point with no ground there is skipped without another
    // try, so fewer than _objQuantity beans may appear.
    if (!physics.Raycast(top, -engine::kUp, &hit, size.y, _groundLayer, engine::QueryTriggers::Ignore)) continue;
    auto* bean = Make(w, _Bean.name, hit.point + Vec3(0, _height, 0), "BeansSpawner");
    // The colour goes on the shared material: every bean of the template shows it.
    if (auto* look = bean ? bean->GetComponentInChildren<engine::Renderer>() : nullptr)
      look->SharedMaterial().properties.colours[kColour] = colour;
  }
}

}  // namespace economy
