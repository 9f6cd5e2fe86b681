/*
 * Icons are driven from the marker side: the radar keeps no list of markers. Each marker runs a
 * routine that polls for the radar and its marker group, builds an icon under that group, and then
 * passes itself to the radar's checkIn every late frame. checkIn turns the world offset from the
 * centre into a local icon position, an opacity and a shown or hidden state. The radar caches its
 * child components and radius one second after its first frame, and until then markers find no
 * group and keep retrying.
 */
#include "town/sky/minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace town {

namespace {
/// Remembers that the scene's radar count was already reported, so a
/// misbuilt scene says so once rather than once a marker a frame.
struct RadarLookup : engine::WorldSystem {
  explicit RadarLookup(engine::World&) {}
  // Starts at 1, the one valid count, so a first lookup that finds 0 or 2 radars differs from it
  // and gets logged.
  std::size_t reportedCount = 1;
};
}  // namespace

// Returns the stored radar when there is one; otherwise searches the scene and stores the result
// only if exactly one is found. Callers must handle null.
MapCanvasController* MapCanvasController::Instance(engine::World& world) {
  if (auto* stored = world.Instance<MapCanvasController>()) return stored;
  const auto radars = world.FindObjectsOfType<MapCanvasController>();
  auto& lookup = world.System<RadarLookup>();
  if (radars.size() == 1) {
    world.SetInstance(radars[0]);
    // Back to the valid count, so a scene that breaks again later is reported again.
    lookup.reportedCount = 1;
    return radars[0];
  }
  // Logs on a change of count: with no radar the first call reports 0 and later calls stay silent,
  // while going from 0 to 2 reports once more.
  if (radars.size() != lookup.reportedCount) {
    lookup.reportedCount = radars.size();
    world.GetLog().Error(radars.empty() ? "There needs to be one active MapCanvasController in the scene: add the radar map to the canvas."
                                        : "You have more than one MapCanvasController in the scene.");
  }
  return nullptr;
}

void MapCanvasController::OnCreated() {}

// Drops the stored pointer, so the next Instance call searches again instead of returning a
// destroyed radar.
void MapCanvasController::OnDestroyed() { world().ClearInstance(this); }

void MapCanvasController::OnFirstFrame() { StartRoutine(Start(), "RadarStart"); }

engine::Routine MapCanvasController::Start() {
  co_await engine::Wait(1);
  // A centre set by the scene wins. If neither source gives one, the start still completes, but
  // OnFrame and checkIn return early for want of a centre.
  if (!playerTransform.Get()) {
    if (auto* citadel = world().FindObjectOfType<CitadelMarker>()) playerTransform = &citadel->gameObject();
    else world().GetLog().Error("You must specify the player transform");
  }
  mapRect_ = gameObject().GetComponent<engine::RectTransform>();
  innerMap_ = gameObject().GetComponentInChildren<InnerMap>(true);
  if (!innerMap_) world().GetLog().Error("InnerMap component is missing from children");
  mapArrow_ = gameObject().GetComponentInChildren<MapArrow>(true);
  if (!mapArrow_) world().GetLog().Error("MapArrow component is missing from children");
  markerGroup_ = gameObject().GetComponentInChildren<MarkerGroup>(true);
  if (!markerGroup_) world().GetLog().Error("MerkerGroup component is missing. It must be a child of InnerMap");
  // Read once here, so a later resize of the map does not change where icons are placed.
  innerMapRadius_ = innerMap_ ? innerMap_->getMapRadius() : 0;
  ready_ = true;
}

void MapCanvasController::OnFrame() {
  engine::GameObject* centre = playerTransform.Get();
  if (!centre) return;
  const float yaw = centre->transform.EulerAngles().y;
  auto aboutZ = [](float degrees) { return glm::angleAxis(glm::radians(degrees), engine::Vec3(0, 0, 1)); };
  // A yaw of 90 turns the map by +90 about Z, which carries an icon at (r, 0) to (0, r), the top.
  // With a fixed map the arrow takes the opposite angle instead.
  if (rotateMap) {
    transform().SetLocalRotation(aboutZ(yaw));
    if (mapArrow_) mapArrow_->rotate(engine::Quat(1, 0, 0, 0));
  } else if (mapArrow_) {
    mapArrow_->rotate(aboutZ(-yaw));
  }
}

// Measures on the ground plane and ignores height: an offset of (3, 50, 4) gives 5. The 0 returned
// without a centre looks like a marker at the centre, so checkIn tests the centre first.
float MapCanvasController::distanceToPlayer(const engine::Vec3& other) const {
  engine::GameObject* centre = playerTransform.Get();
  if (!centre) return 0;
  const engine::Vec3 c = centre->transform.Position();
  return std::hypot(other.x - c.x, other.z - c.z);
}

void MapCanvasController::checkIn(MapMarker& marker) {
  engine::GameObject* centre = playerTransform.Get();
  if (!centre || !ready_) return;
  if (!marker.isActive) {
    if (marker.isVisible()) marker.hide();
    return;
  }
  // Both ranges are scaled, while d stays in world units: radarDistance 10 with scale 2 covers 20
  // units.
  const float R = radarDistance * scale, M = maxRadarDistance * scale;
  const engine::Vec3 at = marker.getPosition();
  const float d = distanceToPlayer(at);
  float opacity = 1, p = d;
  // A radar of no range (or no scale) has nowhere to put an icon.
  if (!(R > 0)) {
    if (marker.isVisible()) marker.hide();
    return;
  }
  // With equal ranges, as in the defaults, anything beyond R is also beyond M and hides, whatever
  // hideOutOfRadius says.
  if (d > R) {
    if (hideOutOfRadius || d > M) {
      if (marker.isVisible()) marker.hide();
      return;
    }
    p = R;
    // M is greater than R here because R < d <= M, so the divisor is positive. With R 10, M 20 and
    // minimalOpacity 0.3, d 15 gives 0.5, and d 19 gives 0.1, raised to 0.3.
    if (useOpacity) opacity = std::max(minimalOpacity, 1 - (d - R) / (M - R));
  }
  if (!marker.isVisible()) marker.show();
  const engine::Vec3 c = centre->transform.Position();
  // World x and z become map x and y.
  engine::Vec2 dir(at.x - c.x, at.z - c.z);
  const float len = glm::length(dir);
  // A marker on the centre has no direction; the zero vector avoids dividing by zero and puts its
  // icon in the middle.
  dir = len > 0.00001f ? dir / len : engine::Vec2(0);
  // Half the icon size comes off the radius so that an edge icon stays inside. With radius 50 and
  // size 6.5 the reach is 46.75, so d 5 of R 10 lands 23.375 from the middle.
  const engine::Vec2 pos = dir * (p / R) * (innerMapRadius_ - marker.markerSize * 0.5f);
  marker.setLocalPos(engine::Vec3(pos.x, pos.y, 0));
  marker.setOpacity(opacity);
}

engine::RectTransform* InnerMap::InnerMapRect() {
  if (!rect_) rect_ = gameObject().GetComponent<engine::RectTransform>();
  return rect_;
}

float InnerMap::getMapRadius() {
  engine::RectTransform* r = InnerMapRect();
  if (!r) return 0;
  const engine::Vec3 corner = r->LocalCorners()[0];
  // Taking the smaller side keeps the circle inside a map that is not square: a corner at (-60,
  // -50) gives 50.
  return std::min(std::abs(corner.x), std::abs(corner.y));
}

engine::RectTransform* MapArrow::ArrowRect() {
  if (!rect_) rect_ = gameObject().GetComponent<engine::RectTransform>();
  return rect_;
}

void MapArrow::rotate(const engine::Quat& q) {
  if (!ArrowRect()) {
    world().GetLog().Error("RectTransform not found. MapArrow script must by attached to an Image.");
    return;
  }
  transform().SetLocalRotation(q);
}

engine::RectTransform* MarkerGroup::MarkerGroupRect() {
  if (!rect_) rect_ = gameObject().GetComponent<engine::RectTransform>();
  return rect_;
}

void MapMarkerFollower::Init(engine::GameObject* obj) {
  _followTarget = obj;
  _targetSet = obj != nullptr;
}

void MapMarkerFollower::OnFrame() {
  if (!_targetSet) return;
  // A null target leaves the follower where it last stood.
  if (engine::GameObject* t = _followTarget.Get()) transform().SetPosition(t->transform.Position());
}

engine::Vec3 MapMarker::getPosition() const { return transform().Position(); }

bool MapMarker::isVisible() const {
  engine::ScreenImage* image = markerImage_.Get();
  return image && image->gameObject().ActiveSelf();
}

void MapMarker::hide() {
  if (engine::ScreenImage* image = markerImage_.Get()) image->gameObject().SetActive(false);
}

void MapMarker::show() {
  if (engine::ScreenImage* image = markerImage_.Get()) image->gameObject().SetActive(true);
}

void MapMarker::setLocalPos(const engine::Vec3& pos) {
  if (engine::ScreenImage* image = markerImage_.Get()) image->transform().SetLocalPosition(pos);
}

void MapMarker::setOpacity(float opacity) {
  // Replaces the whole colour, so any tint on the icon becomes white.
  if (engine::ScreenImage* image = markerImage_.Get()) image->SetColour(engine::Colour(1, 1, 1, opacity));
}

void MapMarker::OnFirstFrame() { StartRoutine(Register(), "MarkerRegistration"); }

engine::Routine MapMarker::Register() {
  co_await engine::Wait(kRetrySeconds);
  while (true) {
    if (markerSprite.empty()) world().GetLog().Error(" Please, specify the marker sprite.");
    MapCanvasController* radar = MapCanvasController::Instance(world());
    MarkerGroup* group = radar ? radar->GetMarkerGroup() : nullptr;
    if (!group) {
      // No radar yet, or one still starting: try again later.
      co_await engine::Wait(kRetrySeconds);
      continue;
    }
    engine::GameObject* icon = world().CreateObject("Marker", &group->gameObject());
    auto* rect = icon->AddComponent<engine::RectTransform>();
    rect->size = engine::Vec2(markerSize, markerSize);
    auto* image = icon->AddComponent<engine::ScreenImage>();
    image->SetSprite(markerSprite);
    icon->transform.SetLocalPosition(engine::Vec3(0));
    icon->transform.SetLocalScale(engine::Vec3(1));
    // Stays hidden until checkIn has placed it; otherwise it would show at the group's origin
    // first.
    icon->SetActive(false);
    markerImage_ = image;
    if (_MarkerFollower) {
      if (engine::GameObject* follower = world().Instantiate(_MarkerFollower.name, icon->Parent())) {
        follower->transform.SetPosition(icon->transform.Position());
        follower->transform.SetRotation(engine::Quat(1, 0, 0, 0));
        if (auto* f = follower->GetComponent<MapMarkerFollower>()) f->Init(icon);
      }
    }
    // Set last, so OnLateFrame does not check in a marker whose icon is still being built.
    _registered = true;
    co_return;
  }
}

void MapMarker::OnLateFrame() {
  if (!_registered) return;
  MapCanvasController* radar = MapCanvasController::Instance(world());
  if (!radar) return;
  radar->checkIn(*this);
  // Resets the world rotation, not the local one, so the icon stays upright when the map above it
  // turns.
  if (engine::ScreenImage* image = markerImage_.Get()) image->transform().SetRotation(engine::Quat(1, 0, 0, 0));
}

void MapMarker::OnDestroyed() {
  // The icon is parented to the radar's group, not to this object, so it has to be destroyed
  // explicitly.
  if (engine::ScreenImage* image = markerImage_.Get()) world().Destroy(&image->gameObject());
}

engine::Json MinimapDump(engine::World& world) {
  engine::Json icons = engine::Json::array();
  for (MapMarker* m : world.FindObjectsOfType<MapMarker>(true)) {
    engine::ScreenImage* image = m->MarkerImage();
    // Markers that have not built an icon yet are left out of the dump.
    if (!image) continue;
    const engine::Vec3 p = image->transform().LocalPosition();
    icons.push_back({{"object", m->gameObject().Name()},
                     {"sprite", image->sprite},
                     {"shown", m->isVisible()},
                     {"position", {std::round(double(p.x) * 100) / 100, std::round(double(p.y) * 100) / 100}},
                     {"opacity", std::round(double(image->colour.a) * 1000) / 1000}});
  }
  return icons;
}

CASTLE_COMPONENT(MapCanvasController);
CASTLE_COMPONENT(InnerMap);
CASTLE_COMPONENT(MapArrow);
CASTLE_COMPONENT(MarkerGroup);
CASTLE_COMPONENT(MapMarkerFollower);
CASTLE_COMPONENT(CitadelMarker);
CASTLE_COMPONENT(MapMarker);

}  // namespace town
