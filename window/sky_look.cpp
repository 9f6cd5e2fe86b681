/*
 * Turns the live state of the town's sky into plain values to draw: icons in map radii, a sprite
 * name, and points of falling rain or snow. Nothing is kept between calls, so a result holds for
 * the moment it was asked. Precipitation takes two steps: FallingNow picks kind and place from the
 * particle systems that emit, then FallingParticles spreads points from that and a time. A missing
 * radar, cycle or weather gives an empty result.
 */
#include "window/sky_look.h"

#include <cmath>

#include "engine/presentation/canvas.h"
#include "engine/presentation/particles.h"
#include "engine/world.h"
#include "hero/character_controller.h"
#include "town/sky/day_night_controller.h"
#include "town/sky/minimap.h"
#include "town/sky/weather_controller.h"

namespace window::sky {

std::vector<MapIcon> MinimapIcons(engine::World& world) {
  std::vector<MapIcon> icons;
  // Looked up without Instance, whose complaint about a scene with no radar is the game's to make, not the window's.
  const auto radars = world.FindObjectsOfType<town::MapCanvasController>(false);
  // Two radars count as none, since neither could be preferred.
  if (radars.size() != 1) return icons;
  const town::MapCanvasController* radar = radars.front();
  // The radius divides every value below, so it must be above zero.
  if (!radar->Ready() || radar->InnerMapRadius() <= 0) return icons;
  const float radius = radar->InnerMapRadius();
  for (town::MapMarker* m : world.FindObjectsOfType<town::MapMarker>(false)) {
    engine::ScreenImage* image = m->MarkerImage();
    if (!image || !m->isVisible() || !image->Visible() || image->sprite.empty()) continue;
    const engine::Vec3 p = image->transform().LocalPosition();
    // With a radius of 80, a marker of size 16 at (40, -20) becomes x 0.5, y -0.25, size 0.2.
    icons.push_back({image->sprite, p.x / radius, p.y / radius, m->markerSize / radius, image->colour.a});
  }
  return icons;
}

std::string TimeOfDayIcon(engine::World& world) {
  const auto* cycle = world.Instance<town::DayNightController>();
  if (!cycle) return {};
  engine::GameObject* ui = cycle->_dayTimeIconUI.Get();
  const auto* image = ui ? ui->GetComponent<engine::ScreenImage>() : nullptr;
  return image && image->Visible() ? image->sprite : std::string();
}

namespace {

// True also means the handle resolves, which lets FallingNow dereference it unchecked.
bool Emitting(const engine::Handle<engine::GameObject>& o) {
  engine::GameObject* g = o.Get();
  if (!g || !g->ActiveInHierarchy()) return false;
  const auto* s = g->GetComponent<engine::ParticleSystem>();
  return s && s->IsEmitting();
}

}  // namespace

namespace {

Precipitation Falling(engine::World& world, Fall fall, const engine::GameObject& from) {
  // The ground 14 below the emitter stands only when there is no hero.
  Precipitation p{fall, from.transform.Position(), from.transform.Position().y - 14};
  if (auto* hero = hero::CharacterController::Ref(world)) p.ground = hero->transform().Position().y;
  return p;
}

}  // namespace

Precipitation FallingNow(engine::World& world) {
  if (const auto* w = world.FindObjectOfType<town::NewWeatherController>()) {
    if (w->IsRaining() && Emitting(w->_rainParticle)) return Falling(world, Fall::Rain, *w->_rainParticle.Get());
    if (w->IsSnowing() && Emitting(w->_snowParticle)) return Falling(world, Fall::Snow, *w->_snowParticle.Get());
  }
  // Reached also when the controller above exists but emits nothing. Rain goes before snow, and
  // the first emitting strength gives the centre.
  if (const auto* w = world.FindObjectOfType<town::WeatherController>()) {
    for (const auto* o : {&w->_rainParticleLight, &w->_rainParticleMid, &w->_rainParticleHard})
      if (Emitting(*o)) return Falling(world, Fall::Rain, *o->Get());
    for (const auto* o : {&w->_snowParticleLight, &w->_snowParticleMid, &w->_snowParticleHard})
      if (Emitting(*o)) return Falling(world, Fall::Snow, *o->Get());
  }
  return {};
}

std::vector<engine::Vec3> FallingParticles(const Precipitation& p, double seconds, int count) {
  std::vector<engine::Vec3> out;
  if (p.fall == Fall::None || count <= 0) return out;
  // A column 24 m wide about the centre, from 12 m above the ground to it.
  constexpr float kHalf = 12, kHeight = 12;
  // Rain crosses the 12 m in one second, snow in eight.
  const float speed = p.fall == Fall::Rain ? 12.0f : 1.5f;
  out.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    // Golden-ratio steps spread the columns evenly without a random draw.
    const float u = std::fmod(float(i) * 0.6180340f, 1.0f), v = std::fmod(float(i) * 0.7548777f, 1.0f);
    const float phase = std::fmod(float(i) * 0.5698403f, 1.0f);
    // The time is wrapped as a double before it narrows to float, or long sessions would make the
    // fall jerky. For rain at 10 s, 120 wraps to 0, so particle 1 has fallen 0.57 * 12 = 6.84 m
    // and hangs 5.16 m above the ground.
    const float fallen = std::fmod(float(std::fmod(seconds * speed, double(kHeight))) + phase * kHeight, kHeight);
    float x = (u * 2 - 1) * kHalf, z = (v * 2 - 1) * kHalf;
    if (p.fall == Fall::Snow) x += 0.4f * std::sin(float(seconds) * 1.3f + float(i));  // flakes drift as they fall
    out.push_back(engine::Vec3(p.centre.x + x, p.ground + kHeight - fallen, p.centre.z + z));
  }
  return out;
}

}  // namespace window::sky
