/*
 * Reads a JSON table of shapes and colours and draws a look picked from it with ImGui. Load checks
 * each row through ReadLook and fills two lists in file order, one of whole names and one of name
 * fragments; LookOf searches the first before the second and falls back to a default look. Loading
 * is all or nothing, so a lookup meets either the complete table or an empty one. DrawPicture
 * takes the look rather than the table, so its caller does the lookup first.
 */
#include "window/pictures.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/reflect.h"

namespace window {

namespace {

// Each name but "tile" has its own branch in DrawPicture; "tile" is what the last else draws, so a
// name added here without a branch there would come out as a tile.
const char* const kShapes[] = {"circle", "square", "diamond", "triangle", "shield", "ring", "check", "cross", "tile"};

// True only for a known shape with exactly four numeric colour parts, alpha included; their range
// is not checked. The shape is stored before the colour is tested, so on false the look may be
// half filled and must be dropped.
bool ReadLook(const engine::Json& j, PictureLook& look) {
  if (!j.is_object() || !j.contains("shape") || !j["shape"].is_string()) return false;
  look.shape = j["shape"].get<std::string>();
  if (std::find(std::begin(kShapes), std::end(kShapes), look.shape) == std::end(kShapes)) return false;
  const auto& c = j.value("colour", engine::Json::array());
  if (!c.is_array() || c.size() != 4) return false;
  for (const auto& v : c)
    if (!v.is_number()) return false;
  look.colour = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
  return true;
}

// The shade darkens red, green and blue but not alpha, so an outline stays as opaque as its
// filling. ImGui multiplies in the current style's alpha as well.
ImU32 Colour(const Rgba& c, float alpha, float shade = 1) {
  return ImGui::GetColorU32(ImVec4(c.r * shade, c.g * shade, c.b * shade, c.a * alpha));
}

}  // namespace

bool PictureTable::Load(const std::string& path, std::string& error) {
  named_.clear();
  parts_.clear();
  std::ifstream in(path);
  if (!in) {
    error = path + ": missing";
    return false;
  }
  // With exceptions switched off, a syntax error gives a discarded value, which the next test
  // turns into an error text.
  engine::Json j = engine::Json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = path + ": not a JSON object";
    return false;
  }
  // An absent list counts as empty, so a file may hold just one of the two. The first broken row
  // ends the reading and is quoted in the error.
  auto read = [&](const char* list, const char* key, auto& into) {
    for (const auto& row : j.value(list, engine::Json::array())) {
      PictureLook look;
      if (!row.is_object() || !row.contains(key) || !row[key].is_string() || !ReadLook(row, look)) {
        error = path + ": a row of \"" + list + "\" is broken: " + row.dump();
        return false;
      }
      into.emplace_back(row[key].get<std::string>(), look);
    }
    return true;
  };
  // Good rows read before a broken one are already stored by now, so both lists are emptied again.
  if (!read("pictures", "name", named_) || !read("contains", "part", parts_)) {
    named_.clear();
    parts_.clear();
    return false;
  }
  return true;
}

PictureLook PictureTable::LookOf(const std::string& name) const {
  for (const auto& [n, look] : named_)
    if (n == name) return look;
  // File order decides between fragments: with "Gold" listed before "GoldBar", the name
  // "GoldBar_1" gets the look of "Gold". An empty fragment would match every name, hence the skip.
  for (const auto& [part, look] : parts_)
    if (!part.empty() && name.find(part) != std::string::npos) return look;
  return {};
}

void DrawPicture(ImDrawList& draw, float x, float y, float w, float h, const PictureLook& look, const std::string& name,
                 float alpha) {
  // The shorter side rules, so the shape is not stretched: a 40 by 30 box gives a side of 24, a
  // radius of 12 and a line of 1.92. The lower bounds keep tiny boxes visible.
  const float side = std::max(2.0f, std::min(w, h) * 0.8f);
  const ImVec2 c(x + w * 0.5f, y + h * 0.5f);
  const float r = side * 0.5f;
  const ImU32 fill = Colour(look.colour, alpha);
  const ImU32 edge = Colour(look.colour, alpha, 0.55f);
  const float line = std::max(1.0f, side * 0.08f);
  const std::string& s = look.shape;
  if (s == "circle") {
    draw.AddCircleFilled(c, r, fill, 24);
    draw.AddCircle(c, r, edge, 24, line);
  } else if (s == "ring") {
    draw.AddCircle(c, r, fill, 24, line * 1.5f);
  } else if (s == "square") {
    draw.AddRectFilled({c.x - r, c.y - r}, {c.x + r, c.y + r}, fill, r * 0.2f);
    draw.AddRect({c.x - r, c.y - r}, {c.x + r, c.y + r}, edge, r * 0.2f, 0, line);
  } else if (s == "diamond") {
    draw.AddQuadFilled({c.x, c.y - r}, {c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}, fill);
    draw.AddQuad({c.x, c.y - r}, {c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}, edge, line);
  } else if (s == "triangle") {
    draw.AddTriangleFilled({c.x, c.y - r}, {c.x + r, c.y + r}, {c.x - r, c.y + r}, fill);
    draw.AddTriangle({c.x, c.y - r}, {c.x + r, c.y + r}, {c.x - r, c.y + r}, edge, line);
  } else if (s == "shield") {
    // The five points stay convex and run clockwise on screen, as ImGui's convex fill expects.
    const ImVec2 pts[] = {{c.x - r, c.y - r}, {c.x + r, c.y - r}, {c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}};
    draw.AddConvexPolyFilled(pts, 5, fill);
    draw.AddPolyline(pts, 5, edge, ImDrawFlags_Closed, line);
  } else if (s == "check") {
    draw.AddCircle(c, r, edge, 24, line);
    const ImVec2 pts[] = {{c.x - r * 0.5f, c.y}, {c.x - r * 0.1f, c.y + r * 0.45f}, {c.x + r * 0.55f, c.y - r * 0.45f}};
    draw.AddPolyline(pts, 3, fill, 0, line * 1.5f);
  } else if (s == "cross") {
    draw.AddCircle(c, r, edge, 24, line);
    draw.AddLine({c.x - r * 0.45f, c.y - r * 0.45f}, {c.x + r * 0.45f, c.y + r * 0.45f}, fill, line * 1.5f);
    draw.AddLine({c.x - r * 0.45f, c.y + r * 0.45f}, {c.x + r * 0.45f, c.y - r * 0.45f}, fill, line * 1.5f);
  } else {
    draw.AddRectFilled({c.x - r, c.y - r}, {c.x + r, c.y + r}, fill, r * 0.2f);
    if (!name.empty()) {
      const char letter[2] = {name[0], 0};
      const float size = ImGui::GetFontSize();
      const ImVec2 t = ImGui::CalcTextSize(letter);
      draw.AddText({c.x - t.x * 0.5f, c.y - size * 0.5f}, ImGui::GetColorU32(ImVec4(1, 1, 1, alpha)), letter);
    }
  }
}

}  // namespace window
