#include "window/scene_renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "core/pickups/currency_pickup.h"
#include "core/util/player_marker.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/render.h"
#include "engine/snapshot/snapshot.h"
#include "engine/world.h"

namespace window {
namespace {

using engine::Colour;
using engine::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform vec3 uEye;
out vec3 vNormal;
out float vDist;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vNormal = uNormal * aNormal;
  vDist = length(w.xyz - uEye);
  gl_Position = uViewProj * w;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in float vDist;
uniform vec4 uColour;
uniform int uLit;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
uniform vec3 uAmbient;
uniform vec3 uFogColour;
uniform vec3 uFog;  // mode (0 none, 1 exponential, 2 linear), density or start, end
out vec4 fragColour;
void main() {
  vec3 c = uColour.rgb;
  if (uLit != 0) {
    vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
    float sun = max(dot(n, uSunDir), 0.0);
    // Faces turned from the sun keep their shape by a little light from the sky above.
    float sky = 0.85 + 0.15 * n.y;
    c *= uAmbient * sky + uSunColour * sun;
  }
  float f = 1.0;
  if (uFog.x > 1.5) f = clamp((uFog.z - vDist) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0);
  else if (uFog.x > 0.5) f = exp(-uFog.y * vDist);
  fragColour = vec4(mix(uFogColour, c, f), uColour.a);
}
)";

struct Vertex {
  float p[3];
  float n[3];
};

struct Mesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
};

enum MeshKind { kBox, kSphere, kCylinder, kQuad, kMeshKinds };

void AddVertex(std::vector<Vertex>& v, const Vec3& p, const Vec3& n) { v.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}}); }

// Every mesh is wound counter-clockwise about its outward normal.
void UnitBox(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx) {
  const Vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const Vec3 faces[6][3] = {{x, y, z}, {-x, z, y}, {y, z, x}, {-y, x, z}, {z, x, y}, {-z, y, x}};
  for (const auto& f : faces) {
    const Vec3 c = f[0] * 0.5f, u = f[1] * 0.5f, w = f[2] * 0.5f;
    const auto base = std::uint32_t(v.size());
    AddVertex(v, c - u - w, f[0]);
    AddVertex(v, c + u - w, f[0]);
    AddVertex(v, c + u + w, f[0]);
    AddVertex(v, c - u + w, f[0]);
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

void UnitSphere(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx) {
  constexpr int kStacks = 12, kSlices = 20;
  for (int i = 0; i <= kStacks; ++i) {
    const float theta = kPi * float(i) / kStacks;
    for (int j = 0; j <= kSlices; ++j) {
      const float phi = 2 * kPi * float(j) / kSlices;
      const Vec3 p(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      AddVertex(v, p, p);
    }
  }
  for (int i = 0; i < kStacks; ++i)
    for (int j = 0; j < kSlices; ++j) {
      const auto a = std::uint32_t(i * (kSlices + 1) + j), b = a + kSlices + 1, c = b + 1, d = a + 1;
      idx.insert(idx.end(), {a, c, b, a, d, c});
    }
}

/// Radius 1, from y -1 to 1, capped.
void UnitCylinder(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx) {
  constexpr int kSlices = 20;
  for (int j = 0; j <= kSlices; ++j) {
    const float phi = 2 * kPi * float(j) / kSlices;
    const Vec3 n(std::cos(phi), 0, std::sin(phi));
    AddVertex(v, n + Vec3(0, 1, 0), n);
    AddVertex(v, n - Vec3(0, 1, 0), n);
  }
  for (int j = 0; j < kSlices; ++j) {
    const auto top = std::uint32_t(2 * j), bottom = top + 1, top1 = top + 2, bottom1 = top + 3;
    idx.insert(idx.end(), {top, bottom1, bottom, top, top1, bottom1});
  }
  for (int side = 1; side >= -1; side -= 2) {
    const Vec3 n(0, float(side), 0);
    const auto centre = std::uint32_t(v.size());
    AddVertex(v, n, n);
    for (int j = 0; j <= kSlices; ++j) {
      const float phi = 2 * kPi * float(j) / kSlices;
      AddVertex(v, Vec3(std::cos(phi), float(side), std::sin(phi)), n);
    }
    for (int j = 0; j < kSlices; ++j) {
      const auto r = centre + 1 + std::uint32_t(j);
      if (side > 0)
        idx.insert(idx.end(), {centre, r + 1, r});
      else
        idx.insert(idx.end(), {centre, r, r + 1});
    }
  }
}

/// In the xy plane, -0.5..0.5, facing -z.
void UnitQuad(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx) {
  const Vec3 n(0, 0, -1);
  AddVertex(v, Vec3(-0.5f, -0.5f, 0), n);
  AddVertex(v, Vec3(0.5f, -0.5f, 0), n);
  AddVertex(v, Vec3(0.5f, 0.5f, 0), n);
  AddVertex(v, Vec3(-0.5f, 0.5f, 0), n);
  idx.insert(idx.end(), {0, 1, 2, 0, 2, 3});
}

void Upload(Mesh& m, const std::vector<Vertex>& v, const std::vector<std::uint32_t>& idx, GLenum usage = GL_STATIC_DRAW) {
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
  }
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), usage);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(std::uint32_t)), idx.data(), usage);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
  glBindVertexArray(0);
  m.count = GLsizei(idx.size());
}

void Release(Mesh& m) {
  if (!m.vao) return;
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ebo);
  m = {};
}

GLuint Compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

Colour Rgb(float r, float g, float b) { return {r, g, b, 1}; }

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
const Colour kProps = Rgb(0.95f, 0.55f, 0.25f);
const Colour kTriggers{0.9f, 0.9f, 1.0f, 0.18f};
const Colour kSky = Rgb(0.58f, 0.72f, 0.88f);

Colour LayerColour(const std::string& name) {
  std::string n;
  for (char c : name) n += char(std::tolower(static_cast<unsigned char>(c)));
  if (n == "ground") return kGround;
  if (n == "terrain") return kTerrain;
  if (n == "walls") return kStone;
  if (n == "buildings") return kBuilding;
  if (n == "ladder") return kWood;
  if (n == "beans") return kPickups;
  if (n == "smalldetails") return kFoliage;
  if (n == "hero") return kHero;
  if (n == "units") return kDefenders;
  if (n == "enemies") return kSiege;
  if (n == "water") return Rgb(0.25f, 0.45f, 0.75f);
  if (n == "dragon") return Rgb(0.50f, 0.25f, 0.60f);
  return kPlain;
}

/// A sphere against the six planes of a view-projection matrix.
struct Frustum {
  std::array<glm::vec4, 6> planes;
  explicit Frustum(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& p : planes) p /= glm::length(glm::vec3(p));
  }
  bool Sees(const Vec3& c, float r) const {
    for (const auto& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

}  // namespace

struct SceneRenderer::Gpu {
  struct Draw {
    int mesh;                         ///< A MeshKind, or -1 for a mesh collider's own.
    const engine::MeshCollider* own;  ///< Set when mesh is -1.
    glm::mat4 model;
    Colour colour;
  };
  struct OwnMesh {
    Mesh mesh;
    std::uint32_t version = 0;
    std::size_t vertices = 0, triangles = 0;
    std::uint64_t seen = 0;
  };

  bool ready = false, failed = false;
  GLuint program = 0;
  GLint uViewProj = -1, uModel = -1, uNormal = -1, uEye = -1, uColour = -1, uLit = -1, uSunDir = -1, uSunColour = -1,
        uAmbient = -1, uFogColour = -1, uFog = -1;
  std::array<Mesh, kMeshKinds> meshes;
  std::unordered_map<const engine::MeshCollider*, OwnMesh> own;
  std::uint64_t frame = 0;

  // Per frame, kept to spare the allocations.
  std::vector<Draw> solids, bars, faint;
  std::vector<Vertex> scratchVertices;
  std::vector<std::uint32_t> scratchIndices;

  // Colours by layer.
  std::array<Colour, 32> layerColours{};
  std::array<std::string, 32> layerNames{};

  bool Init() {
    if (ready || failed) return ready;
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader), fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vs && fs) {
      program = glCreateProgram();
      glAttachShader(program, vs);
      glAttachShader(program, fs);
      glLinkProgram(program);
      GLint ok = 0;
      glGetProgramiv(program, GL_LINK_STATUS, &ok);
      if (!ok) {
        glDeleteProgram(program);
        program = 0;
      }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program) {
      failed = true;
      return false;
    }
    const auto at = [&](const char* name) { return glGetUniformLocation(program, name); };
    uViewProj = at("uViewProj"), uModel = at("uModel"), uNormal = at("uNormal"), uEye = at("uEye");
    uColour = at("uColour"), uLit = at("uLit"), uSunDir = at("uSunDir"), uSunColour = at("uSunColour");
    uAmbient = at("uAmbient"), uFogColour = at("uFogColour"), uFog = at("uFog");
    void (*builders[kMeshKinds])(std::vector<Vertex>&, std::vector<std::uint32_t>&) = {UnitBox, UnitSphere, UnitCylinder,
                                                                                        UnitQuad};
    for (int k = 0; k < kMeshKinds; ++k) {
      scratchVertices.clear();
      scratchIndices.clear();
      builders[k](scratchVertices, scratchIndices);
      Upload(meshes[std::size_t(k)], scratchVertices, scratchIndices);
    }
    ready = true;
    return true;
  }

  /// Read every frame: a world of a new run may stand where the last one stood.
  void ReadLayers(engine::World& world) {
    for (int i = 0; i < 32; ++i) {
      try {
        layerNames[std::size_t(i)] = world.LayerName(i);
      } catch (...) {
        layerNames[std::size_t(i)] = i == 0 ? "Default" : std::to_string(i);
      }
      layerColours[std::size_t(i)] = LayerColour(layerNames[std::size_t(i)]);
    }
  }

  /// The mesh collider's triangles in a buffer of its own, rebuilt when its mesh changes.
  Mesh* OwnMeshOf(const engine::MeshCollider& c) {
    OwnMesh& m = own[&c];
    m.seen = frame;
    if (m.mesh.vao && m.version == c.MeshVersion() && m.vertices == c.vertices.size() && m.triangles == c.triangles.size())
      return m.mesh.count ? &m.mesh : nullptr;
    m.version = c.MeshVersion();
    m.vertices = c.vertices.size();
    m.triangles = c.triangles.size();
    scratchVertices.clear();
    scratchIndices.clear();
    const int n = int(c.vertices.size());
    for (std::size_t i = 0; i + 2 < c.triangles.size(); i += 3) {
      const int a = c.triangles[i], b = c.triangles[i + 1], d = c.triangles[i + 2];
      if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) continue;
      const Vec3 p0 = c.vertices[std::size_t(a)] + c.center, p1 = c.vertices[std::size_t(b)] + c.center,
                 p2 = c.vertices[std::size_t(d)] + c.center;
      Vec3 normal = glm::cross(p1 - p0, p2 - p0);
      const float len = glm::length(normal);
      normal = len > 0 ? normal / len : Vec3(0, 1, 0);
      const auto base = std::uint32_t(scratchVertices.size());
      AddVertex(scratchVertices, p0, normal);
      AddVertex(scratchVertices, p1, normal);
      AddVertex(scratchVertices, p2, normal);
      scratchIndices.insert(scratchIndices.end(), {base, base + 1, base + 2});
    }
    Upload(m.mesh, scratchVertices, scratchIndices);
    return m.mesh.count ? &m.mesh : nullptr;
  }

  /// Buffers of mesh colliders not drawn this frame go.
  void DropUnseen() {
    for (auto it = own.begin(); it != own.end();) {
      if (it->second.seen != frame) {
        Release(it->second.mesh);
        it = own.erase(it);
      } else {
        ++it;
      }
    }
  }

  ~Gpu() {
    if (!ready) return;
    for (auto& m : meshes) Release(m);
    for (auto& [c, m] : own) Release(m.mesh);
    glDeleteProgram(program);
  }
};

namespace {

/// Flying shots and pickups are triggers too, but players must see them.
bool ShowsAsThing(const engine::GameObject& o) {
  return o.GetComponent<engine::RigidBody>() || o.GetComponent<core::IPickup>();
}

bool Drawn(const engine::Collider& c) { return !c.isTrigger || ShowsAsThing(c.gameObject()); }

/// The colour a renderer on the object or one of its children asks for, if any.
bool RendererColour(const engine::World& world, const engine::GameObject& o, Colour& out) {
  const auto* library = world.FindSystem<engine::MaterialLibrary>();
  const auto colourOf = [&](const engine::GameObject& g) {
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
  for (const engine::GameObject* child : o.Children())
    if (child->ActiveInHierarchy() && colourOf(*child)) return true;
  return false;
}

glm::mat4 PoseMatrix(const Vec3& position, const engine::Quat& rotation, const Vec3& scale) {
  return glm::scale(glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation), scale);
}

/// Turns the unit cylinder's y axis onto a capsule's local axis.
glm::mat4 AxisTurn(int direction) {
  if (direction == 0) return glm::rotate(glm::mat4(1), -kPi / 2, Vec3(0, 0, 1));
  if (direction == 2) return glm::rotate(glm::mat4(1), kPi / 2, Vec3(1, 0, 0));
  return glm::mat4(1);
}

}  // namespace

SceneRenderer::SceneRenderer() : gpu_(std::make_unique<Gpu>()) {}
SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::Draw(engine::World& world, int width, int height) {
  Gpu& g = *gpu_;
  ++g.frame;
  width = std::max(width, 1);
  height = std::max(height, 1);
  glViewport(0, 0, width, height);

  const auto* settings = world.FindSystem<engine::RenderSettings>();
  const Colour sky = settings && settings->fog ? settings->fogColour : kSky;
  glClearColor(sky.r, sky.g, sky.b, 1);
  // An overlay drawn over the last frame may have left clipping or masks on; the clear must reach everything.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!g.Init()) return;
  g.ReadLayers(world);

  // The screen's camera drawn last is the one seen: the highest depth.
  const engine::Camera* camera = nullptr;
  for (engine::GameObject* o : world.Objects()) {
    if (o->Destroyed() || !o->ActiveInHierarchy()) continue;
    for (const auto& comp : o->Components()) {
      const auto* c = dynamic_cast<const engine::Camera*>(comp.get());
      if (!c || !c->Rendering() || c->IsPreview()) continue;
      if (!camera || c->depth > camera->depth) camera = c;
    }
  }
  Vec3 eye(0, 70, -40);
  engine::Quat turn = engine::LookRotation(glm::normalize(Vec3(0, 0, 40) - eye));
  float fov = 60, nearClip = 0.3f, farClip = 1000;
  if (camera) {
    eye = camera->transform().Position();
    turn = camera->transform().Rotation();
    fov = std::clamp(camera->fieldOfView, 1.0f, 179.0f);
    nearClip = std::max(camera->nearClip, 0.01f);
    farClip = std::max(camera->farClip, nearClip + 0.01f);
  }
  // The engine looks along +z with x to the right; GL's eye looks along -z.
  const glm::mat4 view = glm::scale(glm::mat4(1), Vec3(1, 1, -1)) * glm::mat4_cast(glm::conjugate(turn)) *
                         glm::translate(glm::mat4(1), -eye);
  const glm::mat4 projection = glm::perspective(glm::radians(fov), float(width) / float(height), nearClip, farClip);
  const glm::mat4 viewProj = projection * view;
  const Frustum frustum(viewProj);
  const Vec3 camRight = turn * engine::kRight, camUp = turn * engine::kUp, camForward = turn * engine::kForward;

  const auto visible = [&](int layer, const Vec3& centre, float radius) {
    if (!frustum.Sees(centre, radius)) return false;
    return !camera || camera->WouldDraw(layer, std::max(0.0f, engine::Distance(eye, centre) - radius));
  };

  const engine::GameObject* hero = nullptr;
  if (const auto* marker = core::PlayerMarker::I(world); marker && !marker->Destroyed()) hero = &marker->gameObject();

  g.solids.clear();
  g.bars.clear();
  g.faint.clear();
  for (engine::GameObject* o : world.Objects()) {
    if (o->Destroyed() || !o->ActiveInHierarchy()) continue;
    const int layer = o->Layer();
    const std::string& layerName = g.layerNames[std::size_t(std::clamp(layer, 0, 31))];
    const auto colourFor = [&](const engine::Collider& c) {
      if (hero && (o == hero || o->IsDescendantOf(hero))) return kHero;
      if (o->CompareTag(battle::kDefenderTag) || layerName == "Units") return kDefenders;
      if (o->CompareTag(battle::kEnemyUnitTag) || o->GetComponentInParent<battle::EnemyUnit>()) return kEnemies;
      // The enemy's creatures without a unit record (the boss) are red too; its siege engines are boxes.
      if (layerName == "Enemies" && !dynamic_cast<const engine::BoxCollider*>(&c)) return kEnemies;
      if (c.isTrigger) return kPickups;
      Colour colour{};
      if (RendererColour(world, *o, colour)) return colour;
      colour = g.layerColours[std::size_t(std::clamp(layer, 0, 31))];
      // Steps and platforms of the ground layer stand out from the grass, and so do its paved yards.
      if (colour == kGround) {
        const engine::Bounds b = c.WorldBounds();
        if (b.max.y > 0.25f) colour = kSteps;
        else if (b.min.y > -0.01f) colour = kPaving;
      }
      return colour;
    };

    bool hasCollider = false;
    for (const auto& comp : o->Components()) {
      const auto* c = dynamic_cast<const engine::Collider*>(comp.get());
      if (!c || !c->IsActiveAndEnabled()) continue;
      hasCollider = true;
      const bool drawn = Drawn(*c);
      if (!drawn && !showTriggers_) continue;
      const engine::Bounds bounds = c->WorldBounds();
      const float radius = glm::length(bounds.Size()) * 0.5f;
      if (!visible(layer, bounds.Center(), radius)) continue;
      std::vector<Gpu::Draw>& list = drawn ? g.solids : g.faint;
      const Colour tint = drawn ? colourFor(*c) : kTriggers;
      const engine::Transform& t = o->transform;

      if (const auto* box = dynamic_cast<const engine::BoxCollider*>(c)) {
        list.push_back({kBox, nullptr, PoseMatrix(t.TransformPoint(box->center), t.Rotation(), box->WorldHalfExtents() * 2.0f), tint});
      } else if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(c)) {
        list.push_back({kSphere, nullptr, PoseMatrix(sphere->WorldCenter(), engine::Quat(1, 0, 0, 0), Vec3(sphere->WorldRadius())), tint});
      } else if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(c)) {
        Vec3 p0, p1;
        float r = 0;
        capsule->WorldSegment(p0, p1, r);
        const float half = engine::Distance(p0, p1) * 0.5f;
        const glm::mat4 body = glm::translate(glm::mat4(1), (p0 + p1) * 0.5f) * glm::mat4_cast(t.Rotation()) *
                               AxisTurn(std::clamp(capsule->direction, 0, 2));
        if (half > 1e-4f) list.push_back({kCylinder, nullptr, glm::scale(body, Vec3(r, half, r)), tint});
        list.push_back({kSphere, nullptr, PoseMatrix(p0, engine::Quat(1, 0, 0, 0), Vec3(r)), tint});
        if (half > 1e-4f) list.push_back({kSphere, nullptr, PoseMatrix(p1, engine::Quat(1, 0, 0, 0), Vec3(r)), tint});
      } else if (const auto* mesh = dynamic_cast<const engine::MeshCollider*>(c)) {
        list.push_back({-1, mesh, t.LocalToWorld(), tint});
      } else {
        // A shape this renderer does not know: its bounds.
        list.push_back({kBox, nullptr, PoseMatrix(bounds.Center(), engine::Quat(1, 0, 0, 0), bounds.Size()), tint});
      }
    }

    // A rendered object with no shape of its own (a fire, a shrine's heart) shows as a small
    // ball, unless it is the look of a body next to it.
    if (!hasCollider) {
      for (const auto& comp : o->Components()) {
        const auto* r = dynamic_cast<const engine::Renderer*>(comp.get());
        if (!r || !r->IsActiveAndEnabled()) continue;
        const engine::GameObject* parent = o->Parent();
        bool lookOfABody = false;
        if (parent) {
          const auto bodyIn = [](const engine::GameObject& x) {
            for (const auto& pc : x.Components())
              if (const auto* c = dynamic_cast<const engine::Collider*>(pc.get()); c && c->IsActiveAndEnabled() && Drawn(*c))
                return true;
            return false;
          };
          lookOfABody = bodyIn(*parent) || parent->GetComponent<battle::Defender>() || parent->GetComponent<battle::EnemyUnit>();
          for (const engine::GameObject* sibling : parent->Children())
            if (!lookOfABody && sibling != o && sibling->ActiveInHierarchy()) lookOfABody = bodyIn(*sibling);
        }
        if (lookOfABody) break;
        const Vec3 s = glm::abs(o->transform.LossyScale());
        Colour tint = kProps;
        RendererColour(world, *o, tint);
        if (s.y <= 1 && std::max(s.x, s.z) >= 3) {
          // A wide flat one is a marking on the ground.
          const Vec3 at = o->transform.Position() + Vec3(0, 0.03f, 0);
          if (!visible(layer, at, glm::length(s) * 0.5f)) break;
          tint.a = 0.3f;
          g.faint.push_back({kBox, nullptr, PoseMatrix(at, o->transform.Rotation(), Vec3(s.x, 0.04f, s.z)), tint});
          break;
        }
        const float radius = 0.25f * std::max({s.x, s.y, s.z, 0.2f});
        const Vec3 at = o->transform.Position() + Vec3(0, radius, 0);
        if (!visible(layer, at, radius)) break;
        g.solids.push_back({kSphere, nullptr, PoseMatrix(at, engine::Quat(1, 0, 0, 0), Vec3(radius)), tint});
        break;
      }
    }

    // Health bars over the living units.
    for (const auto& comp : o->Components()) {
      float hp = 0, maxHp = 0;
      bool enemy = false;
      if (const auto* d = dynamic_cast<const battle::Defender*>(comp.get())) {
        if (!d->IsActiveAndEnabled() || d->IsDead()) continue;
        hp = d->GetCurHP(), maxHp = d->GetCurMaxHP();
      } else if (const auto* e = dynamic_cast<const battle::EnemyUnit*>(comp.get())) {
        if (!e->IsActiveAndEnabled() || e->IsDead()) continue;
        hp = e->GetCurHP(), maxHp = e->_maxHP, enemy = true;
      } else {
        continue;
      }
      if (maxHp <= 0) continue;
      const engine::GameObject* barPlace = o->FindChild("HpBar");
      const Vec3 at = barPlace ? barPlace->transform.Position() + Vec3(0, 0.15f, 0) : o->transform.Position() + Vec3(0, 2.3f, 0);
      if (engine::Distance(at, eye) > 80 || !frustum.Sees(at, 0.6f)) continue;
      const float fill = std::clamp(hp / maxHp, 0.0f, 1.0f);
      constexpr float kWidth = 1.0f, kHeight = 0.12f;
      const auto quad = [&](const Vec3& centre, float w, float h) {
        glm::mat4 m(1);
        m[0] = glm::vec4(camRight * w, 0);
        m[1] = glm::vec4(camUp * h, 0);
        m[2] = glm::vec4(-camForward, 0);
        m[3] = glm::vec4(centre, 1);
        return m;
      };
      g.bars.push_back({kQuad, nullptr, quad(at, kWidth + 0.06f, kHeight + 0.06f), Rgb(0.08f, 0.08f, 0.08f)});
      if (fill > 0) {
        const Vec3 centre = at - camRight * (kWidth * (1 - fill) * 0.5f) - camForward * 0.02f;
        g.bars.push_back({kQuad, nullptr, quad(centre, kWidth * fill, kHeight), enemy ? Rgb(0.90f, 0.15f, 0.12f) : Rgb(0.25f, 0.85f, 0.30f)});
      }
      break;
    }
  }

  // --- GL ---
  glUseProgram(g.program);
  glUniformMatrix4fv(g.uViewProj, 1, GL_FALSE, &viewProj[0][0]);
  glUniform3f(g.uEye, eye.x, eye.y, eye.z);
  const Vec3 sun = glm::normalize(Vec3(0.35f, 1.0f, -0.55f));
  glUniform3f(g.uSunDir, sun.x, sun.y, sun.z);
  glUniform3f(g.uSunColour, 0.62f, 0.60f, 0.54f);
  const Colour ambient = settings ? glm::max(settings->ambient, Colour(0.5f)) : Colour(0.55f);
  glUniform3f(g.uAmbient, ambient.r, ambient.g, ambient.b);
  glUniform3f(g.uFogColour, sky.r, sky.g, sky.b);
  if (settings && settings->fog)
    glUniform3f(g.uFog, 1, std::max(settings->fogDensity, 0.0f), 0);
  else  // A light haze gives the far field its depth.
    glUniform3f(g.uFog, 2, std::min(90.0f, farClip * 0.5f), std::min(420.0f, farClip));

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);

  const auto drawList = [&](const std::vector<Gpu::Draw>& list, bool lit, bool cull) {
    glUniform1i(g.uLit, lit ? 1 : 0);
    GLuint bound = 0;
    for (const Gpu::Draw& d : list) {
      const Mesh* mesh = d.mesh >= 0 ? &g.meshes[std::size_t(d.mesh)] : g.OwnMeshOf(*d.own);
      if (!mesh) continue;
      if (mesh->vao != bound) glBindVertexArray(bound = mesh->vao);
      const glm::mat3 linear(d.model);
      const float det = glm::determinant(linear);
      if (std::abs(det) < 1e-12f) continue;
      const glm::mat3 normal = glm::transpose(glm::inverse(linear));
      // The eye's mirror turns outward faces clockwise on screen; a mirroring pose turns them back.
      const bool meshCull = cull && d.mesh >= 0;
      if (meshCull) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
      glFrontFace(det > 0 ? GL_CW : GL_CCW);
      glUniformMatrix4fv(g.uModel, 1, GL_FALSE, &d.model[0][0]);
      glUniformMatrix3fv(g.uNormal, 1, GL_FALSE, &normal[0][0]);
      glUniform4f(g.uColour, d.colour.r, d.colour.g, d.colour.b, d.colour.a);
      glDrawElements(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr);
    }
  };
  drawList(g.solids, true, true);
  drawList(g.bars, false, false);
  if (!g.faint.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawList(g.faint, true, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  g.DropUnseen();

  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_DEPTH_TEST);
}

bool SaveFramebufferPng(engine::World& world, int width, int height, const std::string& path, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "the picture has no size";
    return false;
  }
  std::vector<std::uint8_t> rows(std::size_t(width) * std::size_t(height) * 3);
  while (glGetError() != GL_NO_ERROR) {
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "the frame could not be read (GL error " + std::to_string(e) + ")";
    return false;
  }
  engine::SnapshotImage image;
  image.width = width;
  image.height = height;
  image.rgb.resize(rows.size());
  const std::size_t stride = std::size_t(width) * 3;
  // GL's rows run bottom up; the picture's top first.
  for (int y = 0; y < height; ++y)
    std::copy_n(rows.data() + std::size_t(height - 1 - y) * stride, stride, image.rgb.data() + std::size_t(y) * stride);
  if (!engine::WritePng(world, image, path)) {
    error = "could not write " + path;
    return false;
  }
  return true;
}

}  // namespace window
