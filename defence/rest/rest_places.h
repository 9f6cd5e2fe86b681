#pragma once
// The rest camp's seats: campfires (FireplaceRestPlaces) and benches
// (BenchPlaces). Each builds its own seats when it is created and hands the
// soldiers' ones to the rest infrastructure in the order of its serial
// number (campfires 0..2, benches 0..3); the heroes' campfire and benches
// keep theirs.
//
// A campfire's children are read by position: child 0 the fire, 1.._placesCount
// the seat markers, 7 the glow; the fire and the glow show only while lit.

#include <vector>

#include "battle/layers.h"
#include "defence/rest/rest_post.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/presentation/audio.h"
#include "engine/presentation/render.h"
#include "engine/presentation/tween.h"
#include "engine/reflect.h"

namespace defence {

class RestInfrustructure;

/// The shared ground ray of the camp's parts: from point + heightVec straight
/// down, at most dist, against mask (triggers ignored); the world origin
/// when nothing is hit.
engine::Vec3 RestGroundPoint(engine::World& world, const engine::Vec3& point, const engine::Vec3& heightVec, float dist,
                             engine::LayerMask mask);

class FireplaceRestPlaces final : public engine::Component {
 public:
  int _serialNumber = 0;                              ///< Hand-over order among the soldiers' campfires.
  engine::Handle<engine::Renderer> _meshRenderer;     ///< The fire's mesh, faded through "_Alpha".
  float _materializeTime = 3;                         ///< Fade-in. Seconds. [Limit: >= 0]
  float _fadeOutTime = 3;                             ///< Fade-out. Seconds. [Limit: >= 0]
  int _placesCount = 5;                               ///< Seats, from child 1 on. [Limit: >= 0]
  float _distFromSeatToSitPoint = 0.15f;              ///< Sit point towards the fire from the marker. Metres.
  engine::Vec3 _heightVec{0, 5, 0};
  float _raycastDist = 10;                            ///< Metres. [Limit: >= 0]
  bool _forSoldiers = true;                           ///< A soldiers' campfire; else the heroes'.
  engine::Handle<engine::AudioSource> _fireSound;     ///< Soldiers' campfires only.
  engine::Handle<engine::Collider> _sitPlaceForPlayer; ///< The hero's own seat's trigger at this fire.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);

  static void Fields(engine::FieldList<FireplaceRestPlaces>& f) {
    using C = FireplaceRestPlaces;
    f("_serialNumber", &C::_serialNumber)("_meshRenderer", &C::_meshRenderer)("_materializeTime", &C::_materializeTime)(
        "_fadeOutTime", &C::_fadeOutTime)("_placesCount", &C::_placesCount)(
        "_distFromSeatToSitPoint", &C::_distFromSeatToSitPoint)("_heightVec", &C::_heightVec)(
        "_raycastDist", &C::_raycastDist)("_forSoldiers", &C::_forSoldiers)("_fireSound", &C::_fireSound)(
        "_sitPlaceForPlayer", &C::_sitPlaceForPlayer)("_groundLayer", &C::_groundLayer);
  }

  void OnCreated() override;
  void OnFrame() override;

  /// Lit: the fire sound, the fade-in, the hero's seat offered, fire and glow shown.
  void Appear();
  /// Put out: sound and the hero's seat off, fire and glow hidden, the fade-out,
  /// after which the mesh renderer is switched off.
  void Disapear();
  void FadeIn();
  void FadeOut();
  void CreateRestPlaces();
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& point) const;

  const std::vector<RestPlacePtr>& Places() const { return _restPlaces; }
  bool PlacesWaiting() const { return _placesCreated; }
  /// The seats went to the infrastructure (or were skipped there).
  void PlacesHandedOver() { _placesCreated = false; }
  float Alpha() const;

 private:
  void SetAlpha(float a);
  void ShowFireAndGlow(bool on);

  std::vector<RestPlacePtr> _restPlaces;
  engine::PropertyBlock _materialBlock;
  engine::TweenHandle fade_;
  bool _placesCreated = false;
};

class BenchPlaces final : public engine::Component {
 public:
  enum class SitDirection { FRONT = 0, BACK = 1, LEFT = 2, RIGHT = 3 };

  int _serialNumber = 0;                                  ///< Hand-over order among the soldiers' benches.
  SitDirection _sitDirection = SitDirection::FRONT;
  std::vector<engine::Handle<engine::GameObject>> _sitPoints;  ///< One marker a seat, in order.
  float _seatOffsetDist = 0.3f;                           ///< Seat behind the sit point. Metres.
  float _seatOffsetHeight = 0.45f;                        ///< Seat above the ground. Metres.
  bool _forSoldiers = true;
  engine::Vec3 _heightVec{0, 5, 0};
  float _raycastDist = 10;                                ///< Metres. [Limit: >= 0]
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);

  static void Fields(engine::FieldList<BenchPlaces>& f) {
    using C = BenchPlaces;
    f("_serialNumber", &C::_serialNumber)("_sitDirection", &C::_sitDirection)("_sitPoints", &C::_sitPoints)(
        "_seatOffsetDist", &C::_seatOffsetDist)("_seatOffsetHeight", &C::_seatOffsetHeight)(
        "_forSoldiers", &C::_forSoldiers)("_heightVec", &C::_heightVec)("_raycastDist", &C::_raycastDist)(
        "_groundLayer", &C::_groundLayer);
  }

  void OnCreated() override;
  void OnFrame() override;

  /// FRONT (0, 0, -1), BACK (0, 0, 1), LEFT (1, 0, 0), RIGHT (-1, 0, 0).
  static engine::Vec3 CountDirection(SitDirection d);
  void CreateRestPlaces();
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& point) const;

  const std::vector<RestPlacePtr>& Places() const { return _restPlaces; }
  bool PlacesWaiting() const { return _placesCreated; }
  void PlacesHandedOver() { _placesCreated = false; }

 private:
  std::vector<RestPlacePtr> _restPlaces;
  engine::Vec3 _dir{0, 0, -1};
  bool _placesCreated = false;
};

}  // namespace defence
