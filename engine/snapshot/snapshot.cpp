/*
 * Draws a world from above and saves the picture as a PNG. RenderSnapshot fixes the scale from the
 * colliders and agents, then paints onto a Canvas in layers: solids, navigation mesh, trigger
 * outlines, marks, agent routes, agents, movers and bodies. Nothing stores depth, so the order of
 * the drawing steps alone decides what covers what. World points become pixels through
 * Canvas::ToPixel, which drops their height, and the shapes all end in Canvas::Plot. WritePng
 * works from the finished image and uses the world just for its log.
 */
#include "engine/snapshot/snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <png.h>

#include "engine/mover/character_mover.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace engine {

namespace {
// Channels run from 0 to 255 but stay floats, so shading and blending lose nothing until Plot
// stores bytes.
struct Rgb {
  float r, g, b;
};

// Layer colours: the ones the town is built of, then a spread for the rest.
constexpr Rgb kBackground{24, 26, 30};
constexpr Rgb kGround{92, 122, 70};
constexpr Rgb kWalls{168, 160, 150};
constexpr Rgb kNavTint{70, 130, 230};
constexpr Rgb kTrail{255, 150, 40};
constexpr Rgb kMoverTrail{200, 60, 220};  // the hero's way, beside his magenta disc
constexpr Rgb kPath{255, 230, 40};
constexpr Rgb kAgent{230, 40, 40};
constexpr Rgb kLostAgent{120, 120, 255};
constexpr Rgb kMover{230, 60, 230};
constexpr Rgb kBody{255, 255, 255};
// Low enough for the ground and wall colours to show through: a red of 92 under the tint becomes
// 92 * 0.8 + 70 * 0.2 = 87.6, stored as 87.
constexpr float kNavAlpha = 0.2f;
constexpr float kHeightForFullShade = 6;  // metres; higher tops are drawn lightest

// Multiplying by 47 puts neighbouring layer numbers well apart on the wheel. Unless it is the
// ground or walls layer, layer 10 gets hue 470 % 360 = 110 and comes out near (93, 210, 70), a
// green.
Rgb LayerColour(int layer) {
  if (layer == kGroundLayer) return kGround;
  if (layer == kWallsLayer) return kWalls;
  const float h = float((layer * 47) % 360);
  // A cheap hue wheel at medium saturation.
  auto ch = [h](float off) {
    // One channel over the wheel's six sectors: it rises in the first, stays full for two, falls
    // in the fourth and is 0 in the last two. The offsets in the return shift this same curve for
    // red and blue.
    float x = std::fmod(h + off, 360.0f) / 60.0f;
    float v = x < 1 ? x : x < 3 ? 1 : x < 4 ? 4 - x : 0;
    return 70 + 140 * v;
  };
  return {ch(120), ch(0), ch(240)};
}

class Canvas {
 public:
  Canvas(float minX, float maxZ, float mpp, int w, int h) : minX_(minX), maxZ_(maxZ), mpp_(mpp) {
    img.width = w;
    img.height = h;
    img.minX = minX;
    img.maxZ = maxZ;
    img.metresPerPixel = mpp;
    img.rgb.resize(std::size_t(w) * std::size_t(h) * 3);
    for (std::size_t i = 0; i < img.rgb.size(); i += 3) {
      img.rgb[i] = std::uint8_t(kBackground.r);
      img.rgb[i + 1] = std::uint8_t(kBackground.g);
      img.rgb[i + 2] = std::uint8_t(kBackground.b);
    }
  }
  // Z is flipped because image rows run downwards: the greatest Z lands on row 0, so +Z points up
  // in the picture and +X to the right.
  Vec2 ToPixel(const Vec3& p) const { return {(p.x - minX_) / mpp_, (maxZ_ - p.z) / mpp_}; }
  float PixelsPerMetre() const { return 1.0f / mpp_; }

  // Pixels outside the image are dropped here, which lets Line and Disc run over the edge without
  // checks of their own.
  void Plot(int x, int y, const Rgb& c, float alpha = 1) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    std::uint8_t* px = &img.rgb[(std::size_t(y) * std::size_t(img.width) + std::size_t(x)) * 3];
    const float cc[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) px[k] = std::uint8_t(std::clamp(px[k] * (1 - alpha) + cc[k] * alpha, 0.0f, 255.0f));
  }

  // Tests each pixel centre in the clipped bounding box by its barycentric weights. Dividing by
  // the signed area makes the weights positive inside for either winding, so callers need not
  // order the corners. Slivers of almost no area are skipped, which also avoids a division by
  // zero.
  void FillTriangle(Vec2 a, Vec2 b, Vec2 c, const Rgb& col, float alpha = 1) {
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(img.width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(img.height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-9f) return;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
        const float w0 = ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / area;
        const float w1 = ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / area;
        const float w2 = 1 - w0 - w1;
        if (w0 >= 0 && w1 >= 0 && w2 >= 0) Plot(x, y, col, alpha);
      }
  }

  // Fans out from the first point, so the polygon should be convex; fewer than three points draw
  // nothing.
  void FillPolygon(const std::vector<Vec2>& pts, const Rgb& col, float alpha = 1) {
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) FillTriangle(pts[0], pts[i], pts[i + 1], col, alpha);
  }

  // Takes about two samples per pixel of length so that no gaps show; a 10 pixel line gets 21. At
  // least one step keeps the division valid when both ends coincide. Width is coarse: 1 stamps
  // single pixels, while 2 gives r = 1 and stamps 3 by 3 squares.
  void Line(Vec2 a, Vec2 b, const Rgb& col, float width = 1) {
    const float len = glm::length(b - a);
    const int steps = std::max(1, int(len * 2));
    const int r = std::max(0, int(width / 2));
    for (int i = 0; i <= steps; ++i) {
      const Vec2 p = a + (b - a) * (float(i) / float(steps));
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) Plot(int(p.x) + dx, int(p.y) + dy, col);
    }
  }

  void Outline(const std::vector<Vec2>& pts, const Rgb& col) {
    for (std::size_t i = 0; i < pts.size(); ++i) Line(pts[i], pts[(i + 1) % pts.size()], col, 1);
  }

  void Disc(Vec2 c, float radius, const Rgb& col) {
    const int r = int(std::ceil(radius));
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (float(dx * dx + dy * dy) <= radius * radius) Plot(int(c.x) + dx, int(c.y) + dy, col);
  }

  SnapshotImage img;

 private:
  float minX_, maxZ_, mpp_;
};

/// Convex hull of points on the picture plane (monotone chain).
std::vector<Vec2> Hull(std::vector<Vec2> p) {
  // The chain needs its points ordered by x, then y; the two passes below build one side of the
  // hull each.
  std::sort(p.begin(), p.end(), [](const Vec2& a, const Vec2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  if (p.size() < 3) return p;
  auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  std::vector<Vec2> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The way back along the other side. Starting t at k + 1 protects the finished first side from
  // being popped. Since <= 0 also pops collinear and repeated points, a square with each corner
  // given twice still yields four points.
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The last point pushed is the starting point again, so it is cut off.
  h.resize(k - 1);
  return h;
}

// Brightness runs from 0.65 at height 0 or below to 1 at kHeightForFullShade and above; a top at 3
// m gives 0.825.
Rgb Shade(Rgb c, float top) {
  const float f = 0.65f + 0.35f * std::clamp(top / kHeightForFullShade, 0.0f, 1.0f);
  return {c.r * f, c.g * f, c.b * f};
}
}  // namespace

// Either system may be absent; its lists are then empty and the rest is still drawn.
SnapshotImage RenderSnapshot(World& world, const SnapshotOptions& options) {
  Physics* physics = world.FindSystem<Physics>();
  Navigation* nav = world.FindSystem<Navigation>();
  std::vector<Collider*> colliders = physics ? physics->Colliders() : std::vector<Collider*>{};
  std::vector<NavAgent*> agents = nav ? nav->Agents() : std::vector<NavAgent*>{};

  // Bounds of everything drawn.
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  auto grow = [&](const Vec3& p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  };
  for (Collider* c : colliders) {
    Bounds b = c->WorldBounds();
    grow(b.min);
    grow(b.max);
  }
  for (NavAgent* a : agents) grow(a->transform().Position());
  // With no collider or agent the bounds are still inverted, so a 20 m square around the origin
  // stands in.
  if (lo.x > hi.x) lo = Vec3(-10), hi = Vec3(10);
  const float margin = std::max(options.margin, 0.0f);
  lo -= Vec3(margin);
  hi += Vec3(margin);
  float mpp = std::max(options.metresPerPixel, 1e-3f);
  const int maxPx = std::max(options.maxPixels, 16);
  // Coarsens the scale when the longer side would exceed the pixel limit: 400 m at 0.1 m a pixel
  // with a limit of 2000 becomes 0.2 m a pixel.
  mpp = std::max({mpp, (hi.x - lo.x) / float(maxPx), (hi.z - lo.z) / float(maxPx)});
  const int w = std::max(1, int(std::ceil((hi.x - lo.x) / mpp)));
  const int h = std::max(1, int(std::ceil((hi.z - lo.z) / mpp)));
  Canvas cv(lo.x, hi.z, mpp, w, h);

  // Solids from the lowest top to the highest, so walls cover the ground.
  std::vector<Collider*> solids, triggers;
  for (Collider* c : colliders) (c->isTrigger ? triggers : solids).push_back(c);
  // A stable sort keeps colliders with equal tops in their listed order, so overlaps between them
  // do not depend on the sort.
  std::stable_sort(solids.begin(), solids.end(), [](Collider* a, Collider* b) { return a->Top() < b->Top(); });
  // Points stay in the order of the vertices, so the triangle indices remain valid for them.
  auto footprint = [&](Collider* c) {
    std::vector<Vec3> v;
    std::vector<int> idx;
    c->AppendTriangles(v, idx);
    std::vector<Vec2> pts;
    for (const Vec3& p : v) pts.push_back(cv.ToPixel(p));
    return std::make_pair(pts, idx);
  };
  for (Collider* c : solids) {
    const Rgb col = Shade(LayerColour(c->Layer()), c->Top());
    auto [pts, idx] = footprint(c);
    // Meshes are filled triangle by triangle, as a hull would also cover their hollows and holes.
    // Other colliders are drawn as the hull of their footprint.
    if (dynamic_cast<MeshCollider*>(c)) {
      for (std::size_t i = 0; i + 2 < idx.size(); i += 3) cv.FillTriangle(pts[idx[i]], pts[idx[i + 1]], pts[idx[i + 2]], col);
    } else {
      cv.FillPolygon(Hull(pts), col);
      cv.Outline(Hull(pts), Shade(col, 0));
    }
  }
  if (options.navMesh && nav)
    for (const auto& poly : nav->Polygons()) {
      std::vector<Vec2> pts;
      for (const Vec3& p : poly) pts.push_back(cv.ToPixel(p));
      cv.FillPolygon(pts, kNavTint, kNavAlpha);
    }
  for (Collider* c : triggers) cv.Outline(Hull(footprint(c).first), LayerColour(c->Layer()));

  const float ppm = cv.PixelsPerMetre();
  if (options.marks)
    for (const SnapshotMark& m : options.marks()) {
      // Half the length in metres, but never under 1.5 pixels on screen. At 2 pixels a metre a 1 m
      // mark would reach 1 pixel each way, so half becomes 0.75 m.
      const float half = std::max(1.5f, m.length * ppm * 0.5f) / ppm;
      const float yaw = m.yawDegrees * 3.14159265f / 180.0f;
      // Yaw 0 points along +Z, up in the picture, and 90 along +X.
      const Vec3 along(std::sin(yaw) * half, 0, std::cos(yaw) * half);
      const Vec3 at(m.x, 0, m.z);
      cv.Line(cv.ToPixel(at - along), cv.ToPixel(at + along), Rgb{float(m.colour[0]), float(m.colour[1]), float(m.colour[2])}, 2);
    }
  for (NavAgent* a : agents) {
    const auto& trail = a->Trail();
    for (std::size_t i = 1; i < trail.size(); ++i) cv.Line(cv.ToPixel(trail[i - 1]), cv.ToPixel(trail[i]), kTrail, 2);
    const auto corners = a->PathCorners();
    for (std::size_t i = 1; i < corners.size(); ++i) cv.Line(cv.ToPixel(corners[i - 1]), cv.ToPixel(corners[i]), kPath, 2);
  }
  // A second pass over the agents, so that no agent's route is painted over another's disc.
  for (NavAgent* a : agents) {
    Rgb col = a->IsOnNavMesh() ? kAgent : kLostAgent;
    // Still ringed in the lost-agent blue when off the mesh, so a lost one stays plain to see.
    if (options.agentColour)
      if (const auto own = options.agentColour(*a)) {
        const float r = std::max(2.0f, a->radius * ppm);
        if (!a->IsOnNavMesh()) cv.Disc(cv.ToPixel(a->transform().Position()), r + 1, kLostAgent);
        cv.Disc(cv.ToPixel(a->transform().Position()), r, Rgb{float((*own)[0]), float((*own)[1]), float((*own)[2])});
        continue;
      }
    cv.Disc(cv.ToPixel(a->transform().Position()), std::max(2.0f, a->radius * ppm), col);
  }
  for (CharacterMover* m : world.FindObjectsOfType<CharacterMover>()) {
    const auto& trail = m->Trail();
    for (std::size_t i = 1; i < trail.size(); ++i) cv.Line(cv.ToPixel(trail[i - 1]), cv.ToPixel(trail[i]), kMoverTrail, 2);
  }
  for (CharacterMover* m : world.FindObjectsOfType<CharacterMover>())
    cv.Disc(cv.ToPixel(m->transform().Position()), std::max(2.0f, m->radius * ppm), kMover);
  if (physics)
    for (RigidBody* b : physics->Bodies()) cv.Disc(cv.ToPixel(b->transform().Position()), 2, kBody);
  // The image is a member of a local, which return would copy; the move hands over the pixel
  // buffer instead.
  return std::move(cv.img);
}

// Expects rgb to hold width * height * 3 bytes; only the dimensions are checked. Each failure is
// logged and returns false, and once the temporary file is open, failing also removes it.
bool WritePng(World& world, const SnapshotImage& image, const std::string& path) {
  auto fail = [&](const std::string& why) {
    world.GetLog().Error("Snapshot not written to \"" + path + "\": " + why);
    return false;
  };
  if (image.width <= 0 || image.height <= 0) return fail("empty picture");
  // Written beside the target and renamed, so a reader never sees half a file.
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return fail("cannot open the file");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(tmp.c_str());
    return fail("out of memory");
  }
  // With no error handlers given, libpng reports an error by jumping back to here, so one cleanup
  // serves all the calls below. The jump skips destructors: keep objects that own anything out of
  // the code between here and the destroy call, and do not change png, info or f there.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(tmp.c_str());
    return fail("write error");
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&image.rgb[std::size_t(y) * std::size_t(image.width) * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only on closing, so a full disk can first show here; the
  // rename must wait for a successful close.
  const bool closed = std::fclose(f) == 0;
  if (!closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return fail("cannot finish the file");
  }
  return true;
}

bool WriteSnapshot(World& world, const std::string& path, const SnapshotOptions& options) {
  return WritePng(world, RenderSnapshot(world, options), path);
}

}  // namespace engine
