#pragma once
// The minimap: a circular radar on the HUD canvas that shows chosen objects
// as icons about a centre point (the hero, or the CitadelMarker's object).
// Each object with a MapMarker gets an icon in its direction and at its
// scaled distance; icons beyond the range hide, or sit on the edge and fade
// towards the maximum distance. Markers register themselves once a radar
// exists.
//
// Template data of the radar (on the canvas), with its children:
//   {"type": "MapCanvasController", "radarDistance": 10, "maxRadarDistance": 10, "hideOutOfRadius": true,
//    "useOpacity": true, "rotateMap": false, "scale": 1, "minimalOpacity": 0.3}
//     InnerMap (RectTransform, InnerMap) / MarkerGroup (RectTransform, MarkerGroup); MapArrow (RectTransform, MapArrow)
// and of a shown object: {"type": "MapMarker", "markerSprite": "HeroIcon", "markerSize": 6.5}

#include <string>

#include "engine/presentation/canvas.h"
#include "engine/reflect.h"

namespace town {

class InnerMap;
class MapArrow;
class MarkerGroup;
class MapMarker;

class MapCanvasController : public engine::Component {
 public:
  engine::Handle<engine::GameObject> playerTransform;  ///< The centre; unset: the CitadelMarker's object.
  float radarDistance = 10;     ///< World distance shown inside the map, before scale.
  bool hideOutOfRadius = true;
  bool useOpacity = true;
  float maxRadarDistance = 10;  ///< Up to here icons stay on the edge (when not hidden), before scale.
  bool rotateMap = false;
  float scale = 1;
  float minimalOpacity = 0.3f;

  static void Fields(engine::FieldList<MapCanvasController>& f) {
    using C = MapCanvasController;
    f("playerTransform", &C::playerTransform)("radarDistance", &C::radarDistance)("hideOutOfRadius", &C::hideOutOfRadius)(
        "useOpacity", &C::useOpacity)("maxRadarDistance", &C::maxRadarDistance)("rotateMap", &C::rotateMap)("scale", &C::scale)(
        "minimalOpacity", &C::minimalOpacity);
  }

  /// The scene's one radar, or none (logged) when there is none or more than one.
  static MapCanvasController* Instance(engine::World& world);
  void checkIn(MapMarker& marker);
  float distanceToPlayer(const engine::Vec3& other) const;
  InnerMap* InnerMapComponent() const { return innerMap_; }
  MarkerGroup* GetMarkerGroup() const { return markerGroup_; }
  float InnerMapRadius() const { return innerMapRadius_; }
  /// The radar finished its start (1 s after it starts).
  bool Ready() const { return ready_; }
  engine::GameObject* Centre() const { return playerTransform.Get(); }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  engine::Routine Start();
  engine::RectTransform* mapRect_ = nullptr;
  InnerMap* innerMap_ = nullptr;
  MapArrow* mapArrow_ = nullptr;
  MarkerGroup* markerGroup_ = nullptr;
  float innerMapRadius_ = 0;
  bool ready_ = false;
};

class InnerMap : public engine::Component {
 public:
  static void Fields(engine::FieldList<InnerMap>&) {}
  engine::RectTransform* InnerMapRect();
  /// The smaller of the map area's half width and half height, from its bottom-left corner.
  float getMapRadius();

 private:
  engine::RectTransform* rect_ = nullptr;
};

class MapArrow : public engine::Component {
 public:
  static void Fields(engine::FieldList<MapArrow>&) {}
  engine::RectTransform* ArrowRect();
  void rotate(const engine::Quat& q);

 private:
  engine::RectTransform* rect_ = nullptr;
};

class MarkerGroup : public engine::Component {
 public:
  static void Fields(engine::FieldList<MarkerGroup>&) {}
  engine::RectTransform* MarkerGroupRect();

 private:
  engine::RectTransform* rect_ = nullptr;
};

class MapMarkerFollower : public engine::Component {
 public:
  static void Fields(engine::FieldList<MapMarkerFollower>&) {}
  void Init(engine::GameObject* obj);
  void OnFrame() override;

 private:
  engine::Handle<engine::GameObject> _followTarget;
  bool _targetSet = false;
};

/// Marks the object the radar centres on when the scene sets no centre.
class CitadelMarker : public engine::Component {
 public:
  static void Fields(engine::FieldList<CitadelMarker>&) {}
};

class MapMarker : public engine::Component {
 public:
  static constexpr double kRetrySeconds = 3;
  std::string markerSprite;
  float markerSize = 6.5f;  ///< Icon width and height in canvas units. [Limit: >= 0]
  bool isActive = true;
  engine::TemplateRef _MarkerFollower;  ///< A copy follows the icon.

  static void Fields(engine::FieldList<MapMarker>& f) {
    f("markerSprite", &MapMarker::markerSprite)("markerSize", &MapMarker::markerSize)("isActive", &MapMarker::isActive)(
        "_MarkerFollower", &MapMarker::_MarkerFollower);
  }

  engine::ScreenImage* MarkerImage() const { return markerImage_.Get(); }
  bool Registered() const { return _registered; }
  engine::Vec3 getPosition() const;
  bool isVisible() const;
  void hide();
  void show();
  void setLocalPos(const engine::Vec3& pos);
  void setOpacity(float opacity);

  void OnFirstFrame() override;
  void OnLateFrame() override;
  void OnDestroyed() override;

 private:
  engine::Routine Register();
  engine::Handle<engine::ScreenImage> markerImage_;
  bool _registered = false;
};

/// The radar's icons for the screens' dump: sprite, local position, opacity, shown.
engine::Json MinimapDump(engine::World& world);

}  // namespace town
