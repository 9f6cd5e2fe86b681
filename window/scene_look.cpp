/*
 * Reads the world's objects and hands back plain values for one frame: a view, colours, places,
 * texts, footprints and health bars. ScreenCamera's pick, null included, goes into ViewThrough,
 * and the resulting View then decides which texts and footprints are in sight. For colliders,
 * ShowsAsThing is the shared test: Drawn uses it to count a trigger as solid and PlaceOf to refuse
 * the same trigger, while Classify sorts a body into a kind that BodyColour turns into a colour.
 * Nothing is kept between calls, so the answers follow the world as it stands at that moment.
 */
#include "window/scene_look.h"

#include <algorithm>

#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "battle/layers.h"
#include "core/pickups/currency_pickup.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "engine/world.h"
#include "core/flow/army_start_spawner.h"
#include "core/zones/player_trigger_controller.h"
#include "economy/buildings/production_buildings.h"
#include "town/sky/day_night_controller.h"
#include "economy/build_places/lift_and_boards.h"
#include "economy/chests/chest_new.h"
#include "progression/quests/foot_step_behaviour.h"
#include "progression/tutorial/tutorial_helper.h"
#include "town/npcs/npcs_manager.h"
#include "window/rich_text.h"

namespace window::scene {

using engine::Colour;
using engine::Vec3;

namespace {

Colour Rgb(float r, float g, float b) { return {r, g, b, 1}; }

// BodyColour compares with this exact value to recognise plain ground, so another layer given the
// same colour would also be split into steps and paving.
const Colour kGround = Rgb(0.40f, 0.60f, 0.28f);
const Colour kSteps = Rgb(0.66f, 0.62f, 0.55f);
const Colour kPaving = Rgb(0.70f, 0.64f, 0.48f);
const Colour kTerrain = Rgb(0.46f, 0.52f, 0.32f);
const Colour kStone = Rgb(0.64f, 0.62f, 0.58f);
const Colour kBuilding = Rgb(0.72f, 0.40f, 0.32f);
const Colour kWood = Rgb(0.55f, 0.40f, 0.25f);
const Colour kFoliage = Rgb(0.24f, 0.44f, 0.22f);
const Colour kDefenders = Rgb(0.25f, 0.45f, 0.90f);
const Colour kEnemies = Rgb(0.85f, 0.20f, 0.18f);
const Colour kSiege = Rgb(0.55f, 0.22f, 0.16f);
const Colour kHero = Rgb(0.95f, 0.75f, 0.20f);
const Colour kPickups = Rgb(1.00f, 0.90f, 0.25f);
const Colour kPlain = Rgb(0.78f, 0.74f, 0.66f);

/// A collider on the object that is drawn solid.
bool HasDrawnBody(const engine::GameObject& o) {
  // Drawn does not look at whether the collider is enabled, so that is tested here; a switched-off
  // collider gives the object no body.
  for (const auto& comp : o.Components())
    if (const auto* c = dynamic_cast<const engine::Collider*>(comp.get()); c && c->IsActiveAndEnabled() && Drawn(*c))
      return true;
  return false;
}

/// A building's name board is read only while it has appeared; any other text always.
bool NameBoardUp(const engine::GameObject& o) {
  // The walk starts at the text's own object and stops at the nearest activator, so one higher up
  // is not asked.
  for (const engine::GameObject* p = &o; p; p = p->Parent())
    if (const auto* activator = p->GetComponent<economy::BuildingNameActivator>()) return activator->BoardShown();
  return true;
}

/// Farther than this a 3D text is too small to read and is left out.
constexpr float kTextReach = 45;

}  // namespace

// The tests run from the most specific to the least, and the first match wins: a chest that also
// carries a trigger controller is still a chest.
std::optional<Place> PlaceOf(const engine::GameObject& o, const engine::Collider& c) {
  if (!c.isTrigger || ShowsAsThing(o)) return std::nullopt;
  if (o.GetComponent<economy::ChestNew>()) {
    // The lid follows the animation clip, both while it opens and after. Without an animator the
    // clip name is empty and the chest shows closed.
    const auto* animator = o.GetComponent<engine::Animator>();
    const std::string clip = animator ? animator->CurrentClip() : std::string();
    return Place{PlaceKind::Chest, Rgb(0.58f, 0.36f, 0.16f), clip == "Open" || clip == "Opened"};
  }
  if (o.GetComponent<progression::TutorialHelper>()) return Place{PlaceKind::Zone, Rgb(1.0f, 0.85f, 0.2f)};
  if (o.GetComponent<economy::BuildingZone>()) return Place{PlaceKind::Zone, Rgb(0.35f, 0.90f, 0.40f)};
  if (o.GetComponent<core::PlayerTriggerController>()) return Place{PlaceKind::Zone, Rgb(0.40f, 0.75f, 1.0f)};
  // Just the direct parent is asked, so a trigger deeper below the spawner gives no yard.
  if (const engine::GameObject* parent = o.Parent())
    if (parent->GetComponent<core::ArmyStartSpawner>()) return Place{PlaceKind::Yard, kDefenders};
  return std::nullopt;
}

std::vector<ScreenText> TextsInSight(engine::World& world, const View& view, int width, int height) {
  std::vector<std::pair<float, ScreenText>> found;
  for (engine::GameObject* o : world.Objects()) {
    if (o->Destroyed() || !o->ActiveInHierarchy()) continue;
    const auto* t = o->GetComponent<engine::Text3D>();
    if (!t || !t->IsActiveAndEnabled() || t->text.empty()) continue;
    if (!NameBoardUp(*o)) continue;
    const Vec3 at = o->transform.Position();
    const float distance = engine::Distance(at, view.eye);
    // The text counts as a sphere of radius 0.5 around its position, so it does not vanish the
    // moment its middle leaves the screen.
    if (distance > kTextReach || !view.Sees(o->Layer(), at, 0.5f)) continue;
    const glm::vec4 clip = view.viewProj * glm::vec4(at, 1);
    // A second point, one font size up along the view's own up axis, is projected too; its
    // distance on screen from the first gives the text's height in pixels at this range, however
    // the camera is tilted.
    const glm::vec4 top = view.viewProj * glm::vec4(at + view.up * std::max(t->fontSize, 0.05f), 1);
    // w is the depth in front of the eye. At zero the division below would blow up, and behind the
    // eye it would mirror the text onto the screen.
    if (clip.w <= 0.01f || top.w <= 0.01f) continue;
    // From -1..1 to pixels, with y turned over because the screen counts from the top. In an 800
    // by 600 window, 0.5 and 0.5 give x = 600 and y = 150.
    const float x = (clip.x / clip.w * 0.5f + 0.5f) * float(width);
    const float y = (0.5f - clip.y / clip.w * 0.5f) * float(height);
    const float yTop = (0.5f - top.y / top.w * 0.5f) * float(height);
    // A line of the text's world height, kept readable and no taller than a banner.
    const float pixels = std::clamp(std::abs(y - yTop) * 0.5f, 11.0f, 36.0f);
    found.push_back({distance, ScreenText{x, y, pixels, PlainText(t->text), t->colour}});
  }
  // Farthest first, so that near texts are painted last; texts at equal distance keep the world's
  // order and do not swap from frame to frame.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<ScreenText> texts;
  texts.reserve(found.size());
  for (auto& [d, text] : found) texts.push_back(std::move(text));
  return texts;
}

const engine::Camera* ScreenCamera(engine::World& world) {
  const engine::Camera* camera = nullptr;
  for (engine::GameObject* o : world.Objects()) {
    if (o->Destroyed() || !o->ActiveInHierarchy()) continue;
    for (const auto& comp : o->Components()) {
      const auto* c = dynamic_cast<const engine::Camera*>(comp.get());
      if (!c || !c->Rendering() || c->IsPreview()) continue;
      // One pass keeps the camera that draws after the best so far, so the result rests on
      // DrawsAfter and not on the order of the objects.
      if (!camera || c->DrawsAfter(*camera)) camera = c;
    }
  }
  return camera;
}

Frustum::Frustum(const glm::mat4& viewProj) {
  // glm stores columns, so the transpose lets t[i] be read as row i of the matrix.
  const glm::mat4 t = glm::transpose(viewProj);
  // A point is inside when -w <= x <= w, and likewise for y and z. Each bound becomes a plane, row
  // 3 plus or minus another row, whose normal points inwards.
  planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  // Scaling by the normal's length, without the fourth component, turns the plane's result into a
  // world distance that can be compared with a radius.
  for (auto& p : planes) p /= glm::length(glm::vec3(p));
}

bool Frustum::Sees(const Vec3& centre, float radius) const {
  // The sphere is refused once it lies wholly behind one plane: with radius 0.5, a centre 0.4
  // outside still counts and one 0.6 outside does not. Near a corner a sphere slightly out of view
  // may pass, which costs a needless draw but hides nothing.
  for (const auto& p : planes)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  return true;
}

bool View::Sees(int layer, const Vec3& centre, float radius) const {
  if (!frustum.Sees(centre, radius)) return false;
  // The reach is measured to the sphere's nearest point: a centre 50 away with radius 2 counts as
  // 48. The floor of zero covers an eye inside the sphere.
  return !camera || camera->WouldDraw(layer, std::max(0.0f, engine::Distance(eye, centre) - radius));
}

View ViewThrough(const engine::Camera* camera, int width, int height) {
  // These values stand when there is no camera: an eye 70 up and 40 back, looking at the ground
  // point 40 ahead of the origin.
  Vec3 eye(0, 70, -40);
  engine::Quat turn = engine::LookRotation(glm::normalize(Vec3(0, 0, 40) - eye));
  float fov = 60, nearClip = 0.3f, farClip = 1000;
  if (camera) {
    eye = camera->transform().Position();
    turn = camera->transform().Rotation();
    // The limits keep the projection finite: it breaks down at a field of view of 0 or 180
    // degrees, at a near plane of zero, and when the far plane meets the near one.
    fov = std::clamp(camera->fieldOfView, 1.0f, 179.0f);
    nearClip = std::max(camera->nearClip, 0.01f);
    farClip = std::max(camera->farClip, nearClip + 0.01f);
  }
  // The engine looks along +z with x to the right; GL's eye looks along -z.
  const glm::mat4 view = glm::scale(glm::mat4(1), Vec3(1, 1, -1)) * glm::mat4_cast(glm::conjugate(turn)) *
                         glm::translate(glm::mat4(1), -eye);
  // A window with no height or width is taken as one pixel, so the aspect ratio never divides by
  // zero.
  const glm::mat4 projection =
      glm::perspective(glm::radians(fov), float(std::max(width, 1)) / float(std::max(height, 1)), nearClip, farClip);
  // Read from right to left: the view moves the eye to the origin, undoes its turn (the conjugate
  // inverts a unit quaternion) and flips z, and then the projection applies.
  const glm::mat4 viewProj = projection * view;
  return View{camera, eye, farClip, viewProj, Frustum(viewProj), turn * engine::kRight, turn * engine::kUp,
              turn * engine::kForward};
}

bool ShowsAsThing(const engine::GameObject& o) {
  return o.GetComponent<engine::RigidBody>() || o.GetComponent<core::IPickup>();
}

namespace {
/// A townsperson's body: the shape on a child of the object that carries the
/// townsperson's marker (the marker's own object holds the talk zone).
bool TownspersonBody(const engine::GameObject& o) {
  // The marker must sit on the direct parent and not on the object itself, which keeps the talk
  // zone from being drawn as a body.
  const engine::GameObject* up = o.Parent();
  return up && up->GetComponent<town::NPC>() && !o.GetComponent<town::NPC>();
}
}  // namespace

bool Drawn(const engine::Collider& c) {
  return !c.isTrigger || ShowsAsThing(c.gameObject()) || TownspersonBody(c.gameObject());
}

BodyKind Classify(const engine::GameObject& o, const engine::Collider& c, const engine::GameObject* hero) {
  // The hero comes first, so whatever hangs below him takes his colour even if its own tag or
  // layer would say otherwise.
  if (hero && (&o == hero || o.IsDescendantOf(hero))) return BodyKind::Hero;
  if (o.CompareTag(battle::kDefenderTag) || o.Layer() == battle::kUnitsLayer) return BodyKind::Defender;
  if (o.CompareTag(battle::kEnemyUnitTag) || o.GetComponentInParent<battle::EnemyUnit>()) return BodyKind::Enemy;
  // The enemy's creatures without a unit record (the boss) are red too; its siege engines are boxes.
  if (o.Layer() == battle::kEnemiesLayer && !dynamic_cast<const engine::BoxCollider*>(&c)) return BodyKind::Enemy;
  // The townsfolk in their own colours, their renderers'.
  if (TownspersonBody(o)) return BodyKind::Scenery;
  // Any trigger that got this far becomes a thing, whether Drawn would accept it or not, so
  // callers should ask Drawn first.
  if (c.isTrigger) return BodyKind::Thing;
  return BodyKind::Scenery;
}

Colour LayerColour(int layer) {
  switch (layer) {
    case battle::kGroundLayer: return kGround;
    case battle::kTerrainLayer: return kTerrain;
    case battle::kWallsLayer: return kStone;
    case battle::kBuildingsLayer: return kBuilding;
    case battle::kLadderLayer: return kWood;
    case battle::kBeansLayer: return kPickups;
    case battle::kSmallDetailsLayer: return kFoliage;
    case battle::kHeroLayer: return kHero;
    case battle::kUnitsLayer: return kDefenders;
    // Classify has already taken the enemy's units and creatures, so what BodyColour looks up here
    // is the box-shaped remainder.
    case battle::kEnemiesLayer: return kSiege;
    case battle::kWaterLayer: return Rgb(0.25f, 0.45f, 0.75f);
    case battle::kDragonLayer: return Rgb(0.50f, 0.25f, 0.60f);
    default: return kPlain;
  }
}

Colour BodyColour(const engine::World& world, const engine::GameObject& o, const engine::Collider& c,
                  const engine::GameObject* hero) {
  switch (Classify(o, c, hero)) {
    case BodyKind::Hero: return kHero;
    case BodyKind::Defender: return kDefenders;
    case BodyKind::Enemy: return kEnemies;
    case BodyKind::Thing: return kPickups;
    case BodyKind::Scenery: break;
  }
  Colour colour{};
  // A renderer's own colour ends the search, so the height test for steps and paving applies just
  // to bodies coloured by their layer.
  if (RendererColour(world, o, colour)) return colour;
  colour = LayerColour(o.Layer());
  // Steps and platforms of the ground layer stand out from the grass, and so do its paved yards.
  if (colour == kGround) {
    // A top at 0.3 makes a step; a top at 0.1 with its bottom at 0 makes paving; a slab from -0.5
    // up to 0 stays grass.
    const engine::Bounds b = c.WorldBounds();
    if (b.max.y > 0.25f) colour = kSteps;
    else if (b.min.y > -0.01f) colour = kPaving;
  }
  return colour;
}

Colour TimeOfDayTint(const engine::World& world, const engine::GameObject& o, const engine::GameObject* hero) {
  const auto* cycle = world.Instance<town::DayNightController>();
  const auto* library = world.FindSystem<engine::MaterialLibrary>();
  if (!cycle || !library || cycle->CurrentBrightness() < 0) return engine::kWhite;
  bool isHero = false;
  // Climbs from the object to its root looking for the hero; with no hero the loop does not run
  // and the body counts as ground or walls.
  for (const engine::GameObject* g = &o; g && hero; g = g->Parent()) isHero = isHero || g == hero;
  const std::string& name = isHero ? cycle->_mainCharBodyMat : o.Layer() == battle::kGroundLayer ? cycle->_terrainMat : cycle->_wallsMat1;
  const engine::Material* m = name.empty() ? nullptr : library->Find(name);
  Colour c = m ? m->properties.GetColour(town::DayNightController::kColourProperty) : engine::kWhite;
  // The tint changes the colour alone; a material's transparency must not carry over to the body.
  c.a = 1;
  return c;
}

bool RendererColour(const engine::World& world, const engine::GameObject& o, Colour& out) {
  const auto* library = world.FindSystem<engine::MaterialLibrary>();
  const auto colourOf = [&](const engine::GameObject& g) {
    // For each enabled renderer its property block goes before its shared material, since the
    // block holds that one renderer's override. `out` is written just before returning true and is
    // otherwise left alone.
    for (const auto& comp : g.Components()) {
      const auto* r = dynamic_cast<const engine::Renderer*>(comp.get());
      if (!r || !r->IsActiveAndEnabled()) continue;
      if (r->GetPropertyBlock().HasColour("_Color")) {
        out = r->GetPropertyBlock().GetColour("_Color");
        return true;
      }
      if (library)
        if (const engine::Material* m = library->Find(r->MaterialName()); m && m->properties.HasColour("_Color")) {
          out = m->properties.GetColour("_Color");
          return true;
        }
    }
    return false;
  };
  if (colourOf(o)) return true;
  // The search goes one level down: active direct children are asked in order, and grandchildren
  // are not.
  for (const engine::GameObject* child : o.Children())
    if (child->ActiveInHierarchy() && colourOf(*child)) return true;
  return false;
}

bool LookOfABody(const engine::GameObject& o) {
  const engine::GameObject* parent = o.Parent();
  if (!parent) return false;
  if (HasDrawnBody(*parent) || parent->GetComponent<battle::Defender>() || parent->GetComponent<battle::EnemyUnit>())
    return true;
  // The object itself is left out, as its own collider does not make it the look of something
  // else.
  for (const engine::GameObject* sibling : parent->Children())
    if (sibling != &o && sibling->ActiveInHierarchy() && HasDrawnBody(*sibling)) return true;
  return false;
}

std::optional<HealthBar> HealthBarOf(const engine::GameObject& o) {
  for (const auto& comp : o.Components()) {
    float hp = 0, maxHp = 0;
    bool enemy = false;
    if (const auto* d = dynamic_cast<const battle::Defender*>(comp.get())) {
      // A dead or disabled unit is passed over without ending the search, so a later component on
      // the same object can still supply the bar.
      if (!d->IsActiveAndEnabled() || d->IsDead()) continue;
      hp = d->GetCurHP(), maxHp = d->GetCurMaxHP();
    } else if (const auto* e = dynamic_cast<const battle::EnemyUnit*>(comp.get())) {
      if (!e->IsActiveAndEnabled() || e->IsDead()) continue;
      hp = e->GetCurHP(), maxHp = e->_maxHP, enemy = true;
    } else {
      continue;
    }
    // Guards the division below.
    if (maxHp <= 0) continue;
    const engine::GameObject* barPlace = o.FindChild("HpBar");
    // The bar sits just above the unit's "HpBar" object, or 2.3 above its origin where it has
    // none.
    const Vec3 at = barPlace ? barPlace->transform.Position() + Vec3(0, 0.15f, 0) : o.transform.Position() + Vec3(0, 2.3f, 0);
    // 30 of 120 health gives 0.25; health above the maximum shows as a full bar.
    return HealthBar{at, std::clamp(hp / maxHp, 0.0f, 1.0f), enemy};
  }
  return std::nullopt;
}

std::vector<Footprint> FootprintsInSight(engine::World& world, const View& view) {
  std::vector<Footprint> out;
  for (const auto* step : world.FindObjectsOfType<progression::FootStepBehaviour>()) {
    const engine::Transform& t = step->transform();
    // A mirrored footprint may have a negative scale; its size, and the radius made from it, must
    // stay positive.
    const engine::Vec3 size = glm::abs(t.LossyScale());
    if (!view.Sees(step->gameObject().Layer(), t.Position(), std::max(size.x, size.z) + 0.1f)) continue;
    out.push_back({t.Position(), engine::YawOf(t.Forward()), size, step->_footType == progression::WhichFootNow::Left});
  }
  return out;
}

}  // namespace window::scene
