/*
 * Turns the markers under a campfire or along a bench into seats, each with a ground point, a seat
 * point and a facing, and passes the soldiers' seats to the rest infrastructure. Seats are built
 * on creation; after that each frame checks whether this part's turn has come and hands them over
 * once. Campfires also switch their fire, glow, sound and fade through Appear and Disapear. The
 * seats are shared pointers, so both sides see the same free or taken state.
 */
#include "defence/rest/rest_places.h"

#include <cmath>

#include "defence/rest/rest_infrustructure.h"
#include "engine/physics/physics.h"

namespace defence {

CASTLE_COMPONENT(FireplaceRestPlaces);
CASTLE_COMPONENT(BenchPlaces);

namespace {
constexpr std::size_t kFireChild = 0;
// Seat markers start at child 1, so _placesCount has to stay below 7 or the glow would be read as
// a seat.
constexpr std::size_t kGlowChild = 7;
constexpr float kSameSpot = 0.00001f;
}  // namespace

// With the default height of 5 and distance of 10, a point at y = 2 finds ground between y = 7 and
// y = -3.
engine::Vec3 RestGroundPoint(engine::World& world, const engine::Vec3& point, const engine::Vec3& heightVec, float dist,
                             engine::LayerMask mask) {
  engine::RaycastHit hit;
  if (world.System<engine::Physics>().Raycast(point + heightVec, engine::Vec3(0, -1, 0), &hit, dist, mask,
                                              engine::QueryTriggers::Ignore))
    return hit.point;
  return engine::Vec3(0);
}

// --- Campfire ---

void FireplaceRestPlaces::OnCreated() {
  _materialBlock.Clear();
  _restPlaces.clear();
  if (_forSoldiers) {
    // Replaces the value set on the scene object, and has to come before CreateRestPlaces, which
    // reads it.
    _distFromSeatToSitPoint = 0.12f;
    ShowFireAndGlow(false);  // unlit until its first sitter comes
  } else {
    // The heroes' campfire burns from the start.
    Appear();
    _distFromSeatToSitPoint = 0.15f;
  }
  CreateRestPlaces();
}

engine::Vec3 FireplaceRestPlaces::FindPointOnTerrain(const engine::Vec3& point) const {
  return RestGroundPoint(world(), point, _heightVec, _raycastDist, _groundLayer);
}

// Moves each marker a little towards the fire and drops it to the ground. With the fire at (0, 0,
// 0), a marker at (2, 1, 0) and a distance of 0.12, dir is (-1, 0, 0) and the ray is cast at x =
// 1.88.
void FireplaceRestPlaces::CreateRestPlaces() {
  const engine::Vec3 centre = transform().Position();
  for (int i = 1; i <= _placesCount; ++i) {
    engine::GameObject* marker = gameObject().Child(static_cast<std::size_t>(i));
    if (!marker) break;
    const engine::Vec3 at = marker->transform.Position();
    engine::Vec3 dir(centre.x - at.x, 0, centre.z - at.z);
    const float len = glm::length(dir);
    // A marker right at the centre has no direction; zero avoids dividing by a length near 0.
    dir = len <= kSameSpot ? engine::Vec3(0) : dir / len;
    const engine::Vec3 sit = FindPointOnTerrain(at + dir * _distFromSeatToSitPoint);
    auto place = std::make_shared<RestPlace>();
    place->SetSitPoint(sit, sit, dir);
    place->_pos = at;
    place->_dir = dir;
    _restPlaces.push_back(std::move(place));
  }
  // Means waiting for hand-over. It is set even with no seats, so an empty list still takes its
  // slot and later serial numbers can follow.
  _placesCreated = true;
}

void FireplaceRestPlaces::OnFrame() {
  if (!_placesCreated || !_forSoldiers) return;
  auto* rest = RestInfrustructure::I(world());
  if (!rest) return;
  auto& lists = rest->FirePlacesLists();
  // The size is the next serial number due: at size 1 only campfire 1 adds its list, whatever
  // order the campfires run in.
  if (lists.size() == static_cast<std::size_t>(_serialNumber)) {
    lists.push_back(_restPlaces);
    _placesCreated = false;
  }
}

void FireplaceRestPlaces::ShowFireAndGlow(bool on) {
  for (std::size_t i : {kFireChild, kGlowChild})
    if (auto* child = gameObject().Child(i)) child->SetActive(on);
}

void FireplaceRestPlaces::Appear() {
  if (_forSoldiers) {
    if (auto* sound = _fireSound.Get()) sound->Play();
    if (auto* seat = _sitPlaceForPlayer.Get()) seat->SetEnabled(true);
  }
  FadeIn();
  ShowFireAndGlow(true);
}

void FireplaceRestPlaces::Disapear() {
  if (_forSoldiers) {
    if (auto* sound = _fireSound.Get()) sound->Stop();
    if (auto* seat = _sitPlaceForPlayer.Get()) seat->SetEnabled(false);
  }
  ShowFireAndGlow(false);
  FadeOut();
}

void FireplaceRestPlaces::SetAlpha(float a) {
  _materialBlock.SetFloat("_Alpha", a);
  if (auto* r = _meshRenderer.Get()) r->SetPropertyBlock(_materialBlock);
}

float FireplaceRestPlaces::Alpha() const { return _materialBlock.GetFloat("_Alpha", 0); }

void FireplaceRestPlaces::FadeIn() {
  auto& tweens = world().System<engine::Tweens>();
  // Ends a fade still running, so that two tweens never write the alpha at once.
  tweens.Kill(fade_);
  fade_ = tweens.Float(this, 0, 1, _materializeTime, [this](float a) { SetAlpha(a); });
}

void FireplaceRestPlaces::FadeOut() {
  auto& tweens = world().System<engine::Tweens>();
  tweens.Kill(fade_);
  // Once faded the renderer goes off, so an empty campfire is put out once
  // and not faded again at every recount.
  fade_ = tweens.Float(this, 1, 0, _fadeOutTime, [this](float a) { SetAlpha(a); }, {.onComplete = [this] {
                         if (auto* r = _meshRenderer.Get()) r->SetEnabled(false);
                       }});
}

// --- Bench ---

engine::Vec3 BenchPlaces::CountDirection(SitDirection d) {
  switch (d) {
    case SitDirection::FRONT: return {0, 0, -1};
    case SitDirection::BACK: return {0, 0, 1};
    case SitDirection::LEFT: return {1, 0, 0};
    case SitDirection::RIGHT: return {-1, 0, 0};
  }
  // A value outside the enum faces as FRONT.
  return {0, 0, -1};
}

engine::Vec3 BenchPlaces::FindPointOnTerrain(const engine::Vec3& point) const {
  return RestGroundPoint(world(), point, _heightVec, _raycastDist, _groundLayer);
}

void BenchPlaces::OnCreated() {
  _dir = CountDirection(_sitDirection);
  _restPlaces.clear();
  CreateRestPlaces();
}

// The unit walks to the ground under the marker and is then put behind and above it. With FRONT,
// ground at (1, 0, 2) and the default offsets, the seat is at (1, 0.45, 2.3).
void BenchPlaces::CreateRestPlaces() {
  for (const auto& marker : _sitPoints) {
    const engine::GameObject* m = marker.Get();
    // An empty marker leaves no gap; later seats move up in the list.
    if (!m) continue;
    const engine::Vec3 sit = FindPointOnTerrain(m->transform.Position());
    const engine::Vec3 seat = sit - _dir * _seatOffsetDist + engine::Vec3(0, 1, 0) * _seatOffsetHeight;
    auto place = std::make_shared<RestPlace>();
    place->SetSitPoint(sit, seat, _dir);
    place->_pos = m->transform.Position();
    place->_dir = m->transform.Forward();
    _restPlaces.push_back(std::move(place));
  }
  _placesCreated = true;
}

void BenchPlaces::OnFrame() {
  if (!_placesCreated || !_forSoldiers) return;
  auto* rest = RestInfrustructure::I(world());
  if (!rest) return;
  auto& lists = rest->BenchPlacesLists();
  if (lists.size() == static_cast<std::size_t>(_serialNumber)) {
    lists.push_back(_restPlaces);
    _placesCreated = false;
  }
}

}  // namespace defence
