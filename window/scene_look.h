#pragma once
// What the scene renderer makes of the world before any GL call: the camera
// the screen is seen through, which bodies show and in what colour, and the
// health bars over the units. Apart from the drawing, so that each step can
// be checked without a display.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/presentation/render.h"

namespace engine {
class Camera;
class Collider;
class GameObject;
class World;
}  // namespace engine

namespace window::scene {

/// Of the rendering cameras that fill no picture, the one of the highest
/// depth (of two at one depth the one enabled later): drawn last, it is the
/// one seen. Null when there is none.
const engine::Camera* ScreenCamera(engine::World& world);

/// A sphere against the six planes of a view-projection matrix.
struct Frustum {
  std::array<glm::vec4, 6> planes;
  explicit Frustum(const glm::mat4& viewProj);
  bool Sees(const engine::Vec3& centre, float radius) const;
};

/// Where one frame is seen from.
struct View {
  const engine::Camera* camera;  ///< Null: the default look over the town.
  engine::Vec3 eye;
  float farClip;
  glm::mat4 viewProj;
  Frustum frustum;
  engine::Vec3 right, up, forward;  ///< The eye's axes in the world.

  /// In sight, and within the camera's reach for that layer.
  bool Sees(int layer, const engine::Vec3& centre, float radius) const;
};

/// Through the camera, or from high above the town's south without one.
View ViewThrough(const engine::Camera* camera, int width, int height);

/// Flying shots and pickups are triggers, but players must see them.
bool ShowsAsThing(const engine::GameObject& o);
/// A collider drawn solid: no trigger, or one that shows as a thing.
bool Drawn(const engine::Collider& c);

/// What a drawn body is to the player, which sets its colour.
enum class BodyKind {
  Hero,      ///< The hero and what he carries.
  Defender,  ///< The player's units.
  Enemy,     ///< The enemy's units and creatures; its siege engines are scenery.
  Thing,     ///< A trigger drawn as a thing: a pickup, a flying shot.
  Scenery,   ///< The rest: its renderer's colour or its layer's.
};
/// hero: the hero's object, or null when there is none.
BodyKind Classify(const engine::GameObject& o, const engine::Collider& c, const engine::GameObject* hero);
/// The colour of a body that names none of its own on that layer.
engine::Colour LayerColour(int layer);
/// The colour the body is drawn in.
engine::Colour BodyColour(const engine::World& world, const engine::GameObject& o, const engine::Collider& c,
                          const engine::GameObject* hero);
/// The time of day's tint of a body: the colour the town's day and night
/// cycle gave the material of its group (the ground, the hero, the rest as
/// walls); white where no cycle has tinted yet.
engine::Colour TimeOfDayTint(const engine::World& world, const engine::GameObject& o, const engine::GameObject* hero);
/// The colour a renderer on the object or one of its children asks for, if any.
bool RendererColour(const engine::World& world, const engine::GameObject& o, engine::Colour& out);

/// A rendered object without a shape of its own shows as a small ball,
/// unless it is the look of a body next to it (a unit's model, a pickup's).
bool LookOfABody(const engine::GameObject& o);

/// A trigger the player has to find, drawn as what it is in the town.
enum class PlaceKind {
  Chest,  ///< A chest-sized box whose lid stands open once it is opened.
  Zone,   ///< A place to walk into (a building's zone, a window's, a tutorial's): a ring on the ground.
  Yard,   ///< The barracks yard where the army comes back: its outline on the ground.
};
struct Place {
  PlaceKind kind;
  engine::Colour colour;
  bool open = false;  ///< A chest that is opening or opened.
};
/// None for a trigger that is no such place (a wall's area, a path's line), or for a drawn body.
std::optional<Place> PlaceOf(const engine::GameObject& o, const engine::Collider& c);

/// A 3D text (a building's level, a name tag, an item's name) where it stands on the screen.
struct ScreenText {
  float x = 0, y = 0;  ///< Its middle, in pixels from the top left.
  float pixels = 0;    ///< Its line's height.
  std::string text;
  engine::Colour colour;
};
/// The active 3D texts in sight and near enough to read, nearest last (drawn over the far ones).
std::vector<ScreenText> TextsInSight(engine::World& world, const View& view, int width, int height);

/// A footprint of the path guide where it lies.
struct Footprint {
  engine::Vec3 at;    ///< On the ground.
  float yaw = 0;      ///< Its heading, degrees (0 along +z).
  engine::Vec3 size;  ///< Width, thickness and length, from its scale. Metres.
  bool left = true;
};
/// The path guide's footprints on the ground that the view sees.
std::vector<Footprint> FootprintsInSight(engine::World& world, const View& view);

/// The bar over a living unit.
struct HealthBar {
  engine::Vec3 at;  ///< Its middle.
  float fill;       ///< 0 to 1, the share of health left.
  bool enemy;
};
/// None for an object that is no living unit or has no health to lose.
std::optional<HealthBar> HealthBarOf(const engine::GameObject& o);

}  // namespace window::scene
