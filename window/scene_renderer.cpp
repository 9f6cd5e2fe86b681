/*
 * Draws a frame of the world in two phases: it first gathers what is in sight into lists of simple
 * draws, then sends those lists to OpenGL. Collect empties the lists and fills them from colliders
 * and renderers; AddFalling and AddFootprints append to them, so both must run after it. DrawAll
 * then draws solids, bars, marks and, last, the blended faint list, through one shader program.
 * Buffers for mesh colliders are built while drawing and stamped with the frame number, by which
 * DropUnseen frees the others afterwards. SaveFramebufferPng stands apart and reads back the
 * current framebuffer.
 */
#include "window/scene_renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/util/player_marker.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/presentation/render.h"
#include "engine/snapshot/snapshot.h"
#include "engine/world.h"
#include "town/sky/day_night_controller.h"
#include "window/sky_look.h"
#include "window/scene_look.h"

namespace window {
namespace {

using engine::Colour;
using engine::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;

// Normals go through their own matrix, since a model matrix with uneven scale would tilt them off
// the surface. The distance to the eye is measured in world space and feeds the fog.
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

// Here f is the share of the surface's own colour that survives the fog: at density 0.01 and
// distance 100 it is exp(-1), about 0.37. The mode travels as a float, so it is compared at half
// steps. The normal is flipped on back faces, so a surface seen from behind is still lit from the
// side in view. Fog leaves alpha alone.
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

// Interleaved position and normal. The two members match shader locations 0 and 1 through the
// offsets given in Upload, so a change here needs one there.
struct Vertex {
  float p[3];
  float n[3];
};

// Plain GL names with no destructor: whoever holds a Mesh must call Release. A vao of 0 means
// nothing has been created yet.
struct Mesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
};

// The values index both Gpu::meshes and the builders table in Init, so the order must agree with
// that table. kMeshKinds stays last, as it serves as the count.
enum MeshKind { kBox, kSphere, kCylinder, kQuad, kMeshKinds };

void AddVertex(std::vector<Vertex>& v, const Vec3& p, const Vec3& n) { v.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}}); }

// Every mesh is wound counter-clockwise about its outward normal.
void UnitBox(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx) {
  const Vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  // Each row is a normal and two edge directions whose cross product gives that normal, which is
  // what fixes the winding; swapping the two edges would turn the face inside out.
  const Vec3 faces[6][3] = {{x, y, z}, {-x, z, y}, {y, z, x}, {-y, x, z}, {z, x, y}, {-z, y, x}};
  for (const auto& f : faces) {
    const Vec3 c = f[0] * 0.5f, u = f[1] * 0.5f, w = f[2] * 0.5f;
    // Corners are not shared between faces, because each face needs its own flat normal: 24
    // vertices in all. The second face starts at base 4 and uses 4, 5, 6 and 4, 6, 7.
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
    // The last column repeats the first at the seam, so a ring has 21 vertices and the index
    // arithmetic needs no wrap-around.
    for (int j = 0; j <= kSlices; ++j) {
      const float phi = 2 * kPi * float(j) / kSlices;
      const Vec3 p(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      // On a sphere of radius 1 about the origin the position is also the normal.
      AddVertex(v, p, p);
    }
  }
  for (int i = 0; i < kStacks; ++i)
    for (int j = 0; j < kSlices; ++j) {
      // Ring i starts at i * 21. For i 1 and j 2 the cell's corners are a 23, b 44, c 45 and d 24.
      // At the poles one triangle of each cell has no area and draws nothing.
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
    // Side vertices come in pairs, top at even indices and bottom at odd, which the index loop
    // below relies on.
    AddVertex(v, n + Vec3(0, 1, 0), n);
    AddVertex(v, n - Vec3(0, 1, 0), n);
  }
  for (int j = 0; j < kSlices; ++j) {
    const auto top = std::uint32_t(2 * j), bottom = top + 1, top1 = top + 2, bottom1 = top + 3;
    idx.insert(idx.end(), {top, bottom1, bottom, top, top1, bottom1});
  }
  for (int side = 1; side >= -1; side -= 2) {
    const Vec3 n(0, float(side), 0);
    // The caps get rim vertices of their own, since their normals point along y and not outward.
    // After the 42 side vertices the top cap's centre is 42 with its rim at 43 to 63, and the
    // bottom cap's centre is 64.
    const auto centre = std::uint32_t(v.size());
    AddVertex(v, n, n);
    for (int j = 0; j <= kSlices; ++j) {
      const float phi = 2 * kPi * float(j) / kSlices;
      AddVertex(v, Vec3(std::cos(phi), float(side), std::sin(phi)), n);
    }
    for (int j = 0; j < kSlices; ++j) {
      const auto r = centre + 1 + std::uint32_t(j);
      // Seen from outside, the rim runs the opposite way round on the two caps, so the order is
      // swapped to keep both facing outward.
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

// Creates the GL objects on first use and refills them later, so a mesh can change size while
// keeping its names. It leaves no vertex array bound.
void Upload(Mesh& m, const std::vector<Vertex>& v, const std::vector<std::uint32_t>& idx, GLenum usage = GL_STATIC_DRAW) {
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
  }
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), usage);
  // The index buffer binding is stored in the bound vertex array, so it has to be made after that
  // array is bound and must not be undone before it is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(std::uint32_t)), idx.data(), usage);
  glEnableVertexAttribArray(0);
  // This call records the buffer bound to GL_ARRAY_BUFFER at this moment; the vertex array keeps
  // that link after other buffers are bound.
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
  // Zeroing the names makes a second Release do nothing and lets Upload start afresh.
  m = {};
}

// Returns 0 on failure, which GL never uses as a shader's name, so callers can test the result
// directly.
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

const Colour kProps = Rgb(0.95f, 0.55f, 0.25f);
const Colour kTriggers{0.9f, 0.9f, 1.0f, 0.18f};
const Colour kSky = Rgb(0.58f, 0.72f, 0.88f);

// Scale applies first, then rotation, then translation, so the scale is along the shape's own axes
// and never skews it.
glm::mat4 PoseMatrix(const Vec3& position, const engine::Quat& rotation, const Vec3& scale) {
  return glm::scale(glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation), scale);
}

/// Turns the unit cylinder's y axis onto a capsule's local axis.
glm::mat4 AxisTurn(int direction) {
  // A turn of -90 degrees about z carries +y to +x; below, +90 about x carries +y to +z. Other
  // values leave the cylinder along y.
  if (direction == 0) return glm::rotate(glm::mat4(1), -kPi / 2, Vec3(0, 0, 1));
  if (direction == 2) return glm::rotate(glm::mat4(1), kPi / 2, Vec3(1, 0, 0));
  return glm::mat4(1);
}

/// A quad facing the eye, w by h, about centre.
glm::mat4 Billboard(const scene::View& view, const Vec3& centre, float w, float h) {
  glm::mat4 m(1);
  // The columns are the images of the local axes: x runs along the view's right for w, y along its
  // up for h, so the unit quad spans exactly w by h on the screen's axes.
  m[0] = glm::vec4(view.right * w, 0);
  m[1] = glm::vec4(view.up * h, 0);
  m[2] = glm::vec4(-view.forward, 0);
  m[3] = glm::vec4(centre, 1);
  return m;
}

bool HasActiveRenderer(const engine::GameObject& o) {
  for (const auto& comp : o.Components())
    if (const auto* r = dynamic_cast<const engine::Renderer*>(comp.get()); r && r->IsActiveAndEnabled()) return true;
  return false;
}

/// Clears the whole framebuffer to the sky.
void ClearFrame(int width, int height, const Colour& sky) {
  glViewport(0, 0, width, height);
  glClearColor(sky.r, sky.g, sky.b, 1);
  // An overlay drawn over the last frame may have left clipping or masks on; the clear must reach everything.
  glDisable(GL_SCISSOR_TEST);
  // glClear obeys the colour and depth masks, so these must be set before it.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

// Holds all GL state and the lists of the current frame. The draws keep bare pointers to mesh
// colliders, so a list is good only for the frame in which it was gathered.
struct SceneRenderer::Gpu {
  struct Draw {
    int mesh;                         ///< A MeshKind, or -1 for a mesh collider's own.
    const engine::MeshCollider* own;  ///< Set when mesh is -1.
    glm::mat4 model;
    Colour colour;
  };
  // A mesh collider's buffers, with the version and sizes they were built from; a difference in
  // any of these makes OwnMeshOf rebuild them. seen is the last frame that asked for them.
  struct OwnMesh {
    Mesh mesh;
    std::uint32_t version = 0;
    std::size_t vertices = 0, triangles = 0;
    std::uint64_t seen = 0;
  };

  bool ready = false, failed = false;
  GLuint program = 0;
  // GL ignores a set on location -1, so a uniform the linker dropped does no harm.
  GLint uViewProj = -1, uModel = -1, uNormal = -1, uEye = -1, uColour = -1, uLit = -1, uSunDir = -1, uSunColour = -1,
        uAmbient = -1, uFogColour = -1, uFog = -1;
  std::array<Mesh, kMeshKinds> meshes;
  std::unordered_map<const engine::MeshCollider*, OwnMesh> own;
  // Raised before each frame's work, so the first frame is 1 and a fresh OwnMesh with seen 0 does
  // not count as seen.
  std::uint64_t frame = 0;

  // Per frame, kept to spare the allocations.
  std::vector<Draw> solids, bars, faint, marks;  ///< marks: unlit lines on the ground
  // Shared by Init and OwnMeshOf; each clears both before filling and has no use for them after
  // its Upload.
  std::vector<Vertex> scratchVertices;
  std::vector<std::uint32_t> scratchIndices;


  bool Init() {
    // A failure is remembered as well as a success, so a broken shader is tried once and not on
    // every frame.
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
    // A shader still attached to a program is only marked here and goes when the program does, so
    // this is right after both a good and a failed link.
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
    // In the order of MeshKind.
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

  /// The mesh collider's triangles in a buffer of its own, rebuilt when its mesh changes.
  Mesh* OwnMeshOf(const engine::MeshCollider& c) {
    // The address serves only as a key here; a first lookup inserts an empty entry, whose vao of 0
    // forces a build.
    OwnMesh& m = own[&c];
    m.seen = frame;
    // An empty mesh also keeps its vertex array, so it is recognised as up to date and answered
    // with null without another upload.
    if (m.mesh.vao && m.version == c.MeshVersion() && m.vertices == c.vertices.size() && m.triangles == c.triangles.size())
      return m.mesh.count ? &m.mesh : nullptr;
    m.version = c.MeshVersion();
    m.vertices = c.vertices.size();
    m.triangles = c.triangles.size();
    scratchVertices.clear();
    scratchIndices.clear();
    const int n = int(c.vertices.size());
    // Indices left over after the last full triple are ignored: with 7 indices the loop runs at 0
    // and 3 and stops at 6.
    for (std::size_t i = 0; i + 2 < c.triangles.size(); i += 3) {
      const int a = c.triangles[i], b = c.triangles[i + 1], d = c.triangles[i + 2];
      // A triangle naming a vertex that does not exist is left out, the rest of the mesh still
      // shows.
      if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) continue;
      // The collider's centre is added here because the draw's model matrix is just the object's
      // LocalToWorld.
      const Vec3 p0 = c.vertices[std::size_t(a)] + c.center, p1 = c.vertices[std::size_t(b)] + c.center,
                 p2 = c.vertices[std::size_t(d)] + c.center;
      Vec3 normal = glm::cross(p1 - p0, p2 - p0);
      const float len = glm::length(normal);
      // A triangle without area has no direction, and dividing by its zero length would put NaN in
      // the buffer.
      normal = len > 0 ? normal / len : Vec3(0, 1, 0);
      const auto base = std::uint32_t(scratchVertices.size());
      // Vertices are not shared, so each triangle has one flat normal and the edges stay crisp.
      AddVertex(scratchVertices, p0, normal);
      AddVertex(scratchVertices, p1, normal);
      AddVertex(scratchVertices, p2, normal);
      scratchIndices.insert(scratchIndices.end(), {base, base + 1, base + 2});
    }
    Upload(m.mesh, scratchVertices, scratchIndices);
    return m.mesh.count ? &m.mesh : nullptr;
  }

  // --- What the frame draws, gathered before any drawing ---

  /// Every active object's bodies, or its look when it has none, and its health bar.
  void Collect(engine::World& world, const scene::View& view, bool showTriggers) {
    solids.clear();
    bars.clear();
    faint.clear();
    marks.clear();
    const engine::GameObject* hero = nullptr;
    // With no living player marker hero stays null, and the colour functions are handed that null.
    if (const auto* marker = core::PlayerMarker::I(world); marker && !marker->Destroyed()) hero = &marker->gameObject();
    for (engine::GameObject* o : world.Objects()) {
      if (o->Destroyed() || !o->ActiveInHierarchy()) continue;
      if (!AddBodies(world, *o, view, hero, showTriggers)) AddLook(world, *o, view);
      AddHealthBar(*o, view);
    }
  }

  /// The path guide's footprints: dark soles flat on the ground, the left a shade darker.
  void AddFootprints(const std::vector<scene::Footprint>& footprints) {
    for (const scene::Footprint& f : footprints) {
      const Colour colour = f.left ? Rgb(0.24f, 0.14f, 0.06f) : Rgb(0.36f, 0.22f, 0.1f);
      // The sole is 0.03 thick with its middle 0.025 up, so it spans 0.01 to 0.04 above the point
      // and does not share a plane with the ground.
      marks.push_back({kBox, nullptr, PoseMatrix(f.at + Vec3(0, 0.025f, 0), engine::YawRotation(f.yaw),
                                                 Vec3(f.size.x, 0.03f, f.size.z)), colour});
    }
  }

  /// The object's colliders in sight: solid, or faint for triggers when they are shown. False when it has none.
  bool AddBodies(const engine::World& world, const engine::GameObject& o, const scene::View& view,
                 const engine::GameObject* hero, bool showTriggers) {
    bool hasCollider = false;
    for (const auto& comp : o.Components()) {
      const auto* c = dynamic_cast<const engine::Collider*>(comp.get());
      if (!c || !c->IsActiveAndEnabled()) continue;
      // Set before the tests below, since the caller asks whether the object has a body, not
      // whether one was drawn.
      hasCollider = true;
      const bool drawn = scene::Drawn(*c);
      // Only a collider that is not drawn as a body is asked whether it marks a place.
      const std::optional<scene::Place> place = drawn ? std::nullopt : scene::PlaceOf(o, *c);
      if (!drawn && !place && !showTriggers) continue;
      const engine::Bounds bounds = c->WorldBounds();
      // Half the diagonal of the bounds is the radius of a sphere that encloses them: a size of 2
      // by 1 by 2 gives 1.5.
      if (!view.Sees(o.Layer(), bounds.Center(), glm::length(bounds.Size()) * 0.5f)) continue;
      if (place) AddPlace(*place, *c, bounds);
      // A place has its marking by now; its trigger shape is added over it only when triggers are
      // shown.
      if (!drawn && !showTriggers) continue;
      AddShape(drawn ? solids : faint, *c, bounds, drawn ? scene::BodyColour(world, o, *c, hero) * scene::TimeOfDayTint(world, o, hero) : kTriggers);
    }
    return hasCollider;
  }

  /// A place the player walks to, as the thing it is: a chest, a ring or an outline on the ground.
  void AddPlace(const scene::Place& place, const engine::Collider& c, const engine::Bounds& bounds) {
    if (place.kind == scene::PlaceKind::Chest) {
      const auto* box = dynamic_cast<const engine::BoxCollider*>(&c);
      const Vec3 size = box ? box->size : bounds.Size();
      const Vec3 centre = box ? box->center : Vec3(0, size.y * 0.5f, 0);
      const glm::mat4 pose = c.gameObject().transform.LocalToWorld();
      const Colour lid = place.colour * Colour(0.8f, 0.8f, 0.8f, 1);
      // The body below, the lid over it hinged at the back; an opened chest's lid stands up and back.
      solids.push_back({kBox, nullptr, pose * glm::scale(glm::translate(glm::mat4(1), centre - Vec3(0, size.y * 0.2f, 0)),
                                                         Vec3(size.x, size.y * 0.6f, size.z)), place.colour});
      // With a height of 1 the body fills -0.5 to 0.1 about the centre. The hinge sits at 0.1 on
      // the back edge and the closed lid fills 0.1 to 0.5.
      const Vec3 hinge = centre + Vec3(0, size.y * 0.1f, -size.z * 0.5f);
      const glm::mat4 turn = glm::rotate(glm::mat4(1), place.open ? glm::radians(-105.0f) : 0.0f, Vec3(1, 0, 0));
      // Read from right to left: the lid is moved so that its lower back edge lies at the origin,
      // turned there, then carried to the hinge. Turning it about its own middle would detach it
      // from the body.
      const glm::mat4 lidPose = glm::translate(glm::mat4(1), hinge) * turn *
                                glm::translate(glm::mat4(1), Vec3(0, size.y * 0.2f, size.z * 0.5f));
      // The lid is 2 percent wider and deeper than the body, so their sides do not lie in the same
      // plane and flicker.
      solids.push_back({kBox, nullptr, pose * glm::scale(lidPose, Vec3(size.x * 1.02f, size.y * 0.4f, size.z * 1.02f)), lid});
      // A band of gold across the front marks it as a chest from afar.
      solids.push_back({kBox, nullptr, pose * glm::scale(glm::translate(glm::mat4(1), centre + Vec3(0, size.y * 0.05f, size.z * 0.5f)),
                                                         Vec3(size.x * 0.2f, size.y * 0.25f, 0.04f)), Rgb(0.95f, 0.78f, 0.25f)});
      return;
    }
    const Vec3 mid = bounds.Center();
    // Raised a little above the bottom of the bounds, so that the marking does not fight with a
    // floor at that height.
    const float ground = bounds.min.y + 0.04f;
    const Vec3 half = bounds.Size() * 0.5f;
    constexpr float kLine = 0.14f, kThick = 0.05f;
    Colour fill = place.colour;
    // Only the fill goes to the blended list; the outline keeps the place's own colour and is
    // drawn opaque.
    fill.a = 0.22f;
    if (place.kind == scene::PlaceKind::Yard) {
      faint.push_back({kBox, nullptr, PoseMatrix(Vec3(mid.x, ground, mid.z), engine::Quat(1, 0, 0, 0), Vec3(half.x * 2, 0.02f, half.z * 2)), fill});
      // Offset from the middle and full size of each edge: two along x, then two along z.
      const Vec3 sides[4][2] = {{Vec3(0, 0, -half.z), Vec3(half.x * 2, kThick, kLine)}, {Vec3(0, 0, half.z), Vec3(half.x * 2, kThick, kLine)},
                                {Vec3(-half.x, 0, 0), Vec3(kLine, kThick, half.z * 2)}, {Vec3(half.x, 0, 0), Vec3(kLine, kThick, half.z * 2)}};
      for (const auto& side : sides)
        marks.push_back({kBox, nullptr, PoseMatrix(Vec3(mid.x, ground, mid.z) + side[0], engine::Quat(1, 0, 0, 0), side[1]), place.colour});
      return;
    }
    // A ring about the zone's footprint, in segments, over a faint disc.
    faint.push_back({kCylinder, nullptr, PoseMatrix(Vec3(mid.x, ground, mid.z), engine::Quat(1, 0, 0, 0), Vec3(half.x, 0.01f, half.z)), fill});
    constexpr int kSegments = 20;
    for (int k = 0; k < kSegments; ++k) {
      // Each segment covers 18 degrees. Using half.x and half.z apart makes an ellipse when the
      // zone is longer one way.
      const float a0 = 2 * kPi * float(k) / kSegments, a1 = 2 * kPi * float(k + 1) / kSegments;
      const Vec3 p0(mid.x + half.x * std::cos(a0), ground, mid.z + half.z * std::sin(a0));
      const Vec3 p1(mid.x + half.x * std::cos(a1), ground, mid.z + half.z * std::sin(a1));
      const Vec3 d = p1 - p0;
      // The angle that turns the box's z axis along the chord: a chord along +x gives 90 degrees.
      const float yaw = std::atan2(d.x, d.z);
      // The boxes are 5 percent longer than their chords to close the gaps at the outer corners.
      // At radius 3 a chord is about 0.94 and its box about 0.99.
      marks.push_back({kBox, nullptr, PoseMatrix((p0 + p1) * 0.5f, glm::angleAxis(yaw, Vec3(0, 1, 0)),
                                                 Vec3(kLine, kThick, glm::length(d) * 1.05f)), place.colour});
    }
  }

  /// The collider's shape as the primitives that draw it.
  static void AddShape(std::vector<Draw>& list, const engine::Collider& c, const engine::Bounds& bounds, const Colour& tint) {
    const engine::Transform& t = c.gameObject().transform;
    const engine::Quat upright(1, 0, 0, 0);
    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&c)) {
      // The unit box has edges of 1, so half extents are doubled; the sphere and cylinder have
      // radius 1 and take radii as they are.
      list.push_back({kBox, nullptr, PoseMatrix(t.TransformPoint(box->center), t.Rotation(), box->WorldHalfExtents() * 2.0f), tint});
    } else if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&c)) {
      list.push_back({kSphere, nullptr, PoseMatrix(sphere->WorldCenter(), upright, Vec3(sphere->WorldRadius())), tint});
    } else if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(&c)) {
      Vec3 p0, p1;
      float r = 0;
      capsule->WorldSegment(p0, p1, r);
      // For ends at heights 0 and 2 with radius 0.5, half is 1: the cylinder covers 0 to 2 and the
      // balls round it off from -0.5 to 2.5.
      const float half = engine::Distance(p0, p1) * 0.5f;
      const glm::mat4 body = glm::translate(glm::mat4(1), (p0 + p1) * 0.5f) * glm::mat4_cast(t.Rotation()) *
                             AxisTurn(std::clamp(capsule->direction, 0, 2));
      // When the ends meet, the capsule is a ball: the cylinder would be flat and the second ball
      // a copy of the first.
      if (half > 1e-4f) list.push_back({kCylinder, nullptr, glm::scale(body, Vec3(r, half, r)), tint});
      list.push_back({kSphere, nullptr, PoseMatrix(p0, upright, Vec3(r)), tint});
      if (half > 1e-4f) list.push_back({kSphere, nullptr, PoseMatrix(p1, upright, Vec3(r)), tint});
    } else if (const auto* mesh = dynamic_cast<const engine::MeshCollider*>(&c)) {
      list.push_back({-1, mesh, t.LocalToWorld(), tint});
    } else {
      // A shape this renderer does not know: its bounds.
      list.push_back({kBox, nullptr, PoseMatrix(bounds.Center(), upright, bounds.Size()), tint});
    }
  }

  /// A rendered object with no shape of its own (a fire, a shrine's heart): a small ball, or a
  /// faint marking when it is wide and flat.
  void AddLook(const engine::World& world, const engine::GameObject& o, const scene::View& view) {
    if (!HasActiveRenderer(o) || scene::LookOfABody(o)) return;
    // A mirrored object has a negative scale; only its size matters here.
    const Vec3 s = glm::abs(o.transform.LossyScale());
    // Stands unless RendererColour writes another colour into it.
    Colour tint = kProps;
    scene::RendererColour(world, o, tint);
    // A scale of 4, 0.1, 4 becomes a faint slab, while 1, 1, 1 becomes a ball of radius 0.25.
    if (s.y <= 1 && std::max(s.x, s.z) >= 3) {
      const Vec3 at = o.transform.Position() + Vec3(0, 0.03f, 0);
      if (!view.Sees(o.Layer(), at, glm::length(s) * 0.5f)) return;
      tint.a = 0.3f;
      faint.push_back({kBox, nullptr, PoseMatrix(at, o.transform.Rotation(), Vec3(s.x, 0.04f, s.z)), tint});
      return;
    }
    // The 0.2 keeps the radius at 0.05 or more, so a tiny object still shows. The ball is then
    // raised by its radius to rest on the object's position.
    const float radius = 0.25f * std::max({s.x, s.y, s.z, 0.2f});
    const Vec3 at = o.transform.Position() + Vec3(0, radius, 0);
    if (!view.Sees(o.Layer(), at, radius)) return;
    solids.push_back({kSphere, nullptr, PoseMatrix(at, engine::Quat(1, 0, 0, 0), Vec3(radius)), tint});
  }

  /// A living unit's bar facing the eye: a dark frame and its share of green, or red for the enemy.
  void AddHealthBar(const engine::GameObject& o, const scene::View& view) {
    const auto bar = scene::HealthBarOf(o);
    // The radius of 0.6 covers the frame, whose half diagonal is about 0.54.
    if (!bar || engine::Distance(bar->at, view.eye) > 80 || !view.frustum.Sees(bar->at, 0.6f)) return;
    constexpr float kWidth = 1.0f, kHeight = 0.12f;
    bars.push_back({kQuad, nullptr, Billboard(view, bar->at, kWidth + 0.06f, kHeight + 0.06f), Rgb(0.08f, 0.08f, 0.08f)});
    if (bar->fill <= 0) return;
    // Shifts the filled part so that its left end stays put: at a fill of 0.25 it moves left by
    // 0.375 and spans -0.5 to -0.25. The small step towards the eye keeps it in front of the dark
    // frame.
    const Vec3 centre = bar->at - view.right * (kWidth * (1 - bar->fill) * 0.5f) - view.forward * 0.02f;
    bars.push_back({kQuad, nullptr, Billboard(view, centre, kWidth * bar->fill, kHeight),
                    bar->enemy ? Rgb(0.90f, 0.15f, 0.12f) : Rgb(0.25f, 0.85f, 0.30f)});
  }

  // --- Drawing ---

  /// The eye, the sun and the ambient light, and the fog or a light haze.
  void SetLight(const scene::View& view, const engine::RenderSettings* settings, const Colour& sky) {
    // Uniforms go to the program in use, so this comes before all of them, and SetLight before any
    // list is drawn.
    glUseProgram(program);
    glUniformMatrix4fv(uViewProj, 1, GL_FALSE, &view.viewProj[0][0]);
    glUniform3f(uEye, view.eye.x, view.eye.y, view.eye.z);
    const Vec3 sun = glm::normalize(Vec3(0.35f, 1.0f, -0.55f));
    glUniform3f(uSunDir, sun.x, sun.y, sun.z);
    glUniform3f(uSunColour, 0.62f, 0.60f, 0.54f);
    // The floor of 0.5 applies to each channel, so a dark scene setting cannot make the shaded
    // sides unreadable.
    const Colour ambient = settings ? glm::max(settings->ambient, Colour(0.5f)) : Colour(0.55f);
    glUniform3f(uAmbient, ambient.r, ambient.g, ambient.b);
    // The same colour the frame was cleared to, so distant things melt into the background.
    glUniform3f(uFogColour, sky.r, sky.g, sky.b);
    if (settings && settings->fog)
      glUniform3f(uFog, 1, std::max(settings->fogDensity, 0.0f), 0);
    else  // A light haze gives the far field its depth.
      glUniform3f(uFog, 2, std::min(90.0f, view.farClip * 0.5f), std::min(420.0f, view.farClip));
  }

  void DrawList(const std::vector<Draw>& list, bool lit, bool cull) {
    glUniform1i(uLit, lit ? 1 : 0);
    GLuint bound = 0;
    for (const Draw& d : list) {
      // Fetching a collider's own mesh may build it on the spot, and also marks it as seen for
      // DropUnseen.
      const Mesh* mesh = d.mesh >= 0 ? &meshes[std::size_t(d.mesh)] : OwnMeshOf(*d.own);
      if (!mesh) continue;
      if (mesh->vao != bound) glBindVertexArray(bound = mesh->vao);
      const glm::mat3 linear(d.model);
      const float det = glm::determinant(linear);
      // A pose squashed flat has no inverse, so no normal matrix can be made for it; the draw is
      // skipped.
      if (std::abs(det) < 1e-12f) continue;
      // The inverse transpose keeps normals at right angles to the surface under uneven scale; the
      // shader restores their length.
      const glm::mat3 normal = glm::transpose(glm::inverse(linear));
      // The eye's mirror turns outward faces clockwise on screen; a mirroring pose turns them back.
      const bool meshCull = cull && d.mesh >= 0;
      // A collider's triangles may be wound either way, so its own mesh is drawn from both sides
      // whatever the list asks for.
      if (meshCull) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
      glFrontFace(det > 0 ? GL_CW : GL_CCW);
      glUniformMatrix4fv(uModel, 1, GL_FALSE, &d.model[0][0]);
      glUniformMatrix3fv(uNormal, 1, GL_FALSE, &normal[0][0]);
      glUniform4f(uColour, d.colour.r, d.colour.g, d.colour.b, d.colour.a);
      glDrawElements(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr);
    }
  }

  /// The rain's streaks or the snow's flakes about the hero while the weather lets them fall.
  void AddFalling(engine::World& world, const scene::View& view) {
    const sky::Precipitation p = sky::FallingNow(world);
    // Without a fall nothing is added to the faint list.
    if (p.fall == sky::Fall::None) return;
    const bool rain = p.fall == sky::Fall::Rain;
    const Vec3 size = rain ? Vec3(0.02f, 0.45f, 0.02f) : Vec3(0.07f, 0.07f, 0.07f);
    const Colour colour = rain ? Colour{0.75f, 0.8f, 0.9f, 0.45f} : Colour{1, 1, 1, 0.85f};
    for (const Vec3& at : sky::FallingParticles(p, world.Clock().unscaledTime, rain ? 400 : 300))
      if (view.frustum.Sees(at, 0.5f)) faint.push_back({kBox, nullptr, PoseMatrix(at, engine::Quat(1, 0, 0, 0), size), colour});
  }

  /// The solids, the bars over them, then the faint ones blended without writing depth.
  void DrawAll() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    DrawList(solids, true, true);
    // Bars and marks are unlit, so their colours read the same at any angle to the sun.
    DrawList(bars, false, false);
    DrawList(marks, false, false);
    if (!faint.empty()) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      // Faint things are still hidden by solids in front of them, but write no depth, so one does
      // not blot out another behind it. They come last because blending needs the finished picture
      // beneath.
      glDepthMask(GL_FALSE);
      DrawList(faint, true, true);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
  }

  /// Buffers of mesh colliders not drawn this frame go.
  void DropUnseen() {
    for (auto it = own.begin(); it != own.end();) {
      // This must follow DrawAll, where the stamps are set. The key is never followed, so a
      // collider already gone from the world can be dropped as well. One that was merely out of
      // view is rebuilt on its return.
      if (it->second.seen != frame) {
        Release(it->second.mesh);
        it = own.erase(it);
      } else {
        ++it;
      }
    }
  }

  ~Gpu() {
    // When Init failed it has already deleted the program, and no mesh was made.
    if (!ready) return;
    for (auto& m : meshes) Release(m);
    for (auto& [c, m] : own) Release(m.mesh);
    glDeleteProgram(program);
  }
};


SceneRenderer::SceneRenderer() : gpu_(std::make_unique<Gpu>()) {}
// Defined here because the unique_ptr needs the full Gpu type to destroy it, and the header only
// declares that type.
SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::Draw(engine::World& world, int width, int height) {
  Gpu& g = *gpu_;
  ++g.frame;
  // A window without area counts as one pixel, so the view never has to divide by a zero size.
  width = std::max(width, 1);
  height = std::max(height, 1);
  const auto* settings = world.FindSystem<engine::RenderSettings>();
  // Under a day and night cycle the sky takes the fog's colour, which runs from night to day with it.
  const bool timeOfDay = world.Instance<town::DayNightController>() && world.Instance<town::DayNightController>()->CurrentBrightness() >= 0;
  const Colour sky = settings && (settings->fog || timeOfDay) ? settings->fogColour : kSky;
  // Comes before Init, so that a frame without working shaders still shows the sky and not the
  // previous picture.
  ClearFrame(width, height, sky);
  if (!g.Init()) return;
  const scene::View view = scene::ViewThrough(scene::ScreenCamera(world), width, height);
  g.Collect(world, view, showTriggers_);
  g.AddFalling(world, view);
  // Kept in the renderer so that Footprints can report what this frame drew; the same goes for the
  // texts below.
  footprints_ = scene::FootprintsInSight(world, view);
  g.AddFootprints(footprints_);
  texts_ = scene::TextsInSight(world, view, width, height);
  g.SetLight(view, settings, sky);
  g.DrawAll();
  g.DropUnseen();
  // What the overlay drawn next expects.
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
  // Widened before multiplying, so a large picture does not overflow int. Three bytes hold one RGB
  // pixel.
  std::vector<std::uint8_t> rows(std::size_t(width) * std::size_t(height) * 3);
  // Old errors stay queued in GL until read; they are emptied here so that the check below sees
  // only what this read caused.
  while (glGetError() != GL_NO_ERROR) {
  }
  // By default GL pads each row to a multiple of 4 bytes. A width of 5 needs 15 bytes but would
  // take 16, which would skew the picture and run past the end of rows.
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
