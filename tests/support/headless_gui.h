#pragma once
// Dear ImGui on no display for the window's screen tests: a context with a
// built font and a fixed screen, whose frames are built and thrown away.

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <utility>

#include "window/view_painter.h"

namespace testing_support {

/// Glyphs drawn in the last rendered frame with the font's fallback glyph
/// (what stands for a letter the font lacks), told by its place in the atlas.
inline int FallbackGlyphsDrawn(const ImFont& font) {
  const ImDrawData* data = ImGui::GetDrawData();
  const ImFontGlyph* fallback = font.FallbackGlyph;
  if (!data || !fallback) return 0;
  int drawn = 0;
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      drawn += v.uv.x == fallback->U0 && v.uv.y == fallback->V0;  // a glyph's quad has one such corner
  return drawn;
}

/// An ImGui context with a built font and a fixed screen; each Frame paints once.
class HeadlessGui {
 public:
  static constexpr float kWidth = 1000, kHeight = 500;

  HeadlessGui() {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {kWidth, kHeight};
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~HeadlessGui() { ImGui::DestroyContext(context_); }
  HeadlessGui(const HeadlessGui&) = delete;
  HeadlessGui& operator=(const HeadlessGui&) = delete;

  void Frame(window::ViewPainter& painter, ImVec2 mouse = {-1, -1}, bool down = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    painter.Paint(int(kWidth), int(kHeight));
    ImGui::Render();
  }
  /// A click: pressed over the point in one frame, released in the next.
  void Click(window::ViewPainter& painter, ImVec2 at) {
    Frame(painter, at, false);  // hover first, as a real mouse does
    Frame(painter, at, true);
    Frame(painter, at, false);
  }

 private:
  ImGuiContext* context_;
};

/// The middle of the widget in view that runs command, where a click presses it.
inline std::pair<float, float> CentreOf(const engine::ViewFile& view, const std::string& command) {
  for (const auto& w : view.widgets)
    if (w.command == command) return {w.x + w.w / 2, w.y + w.h / 2};
  ADD_FAILURE() << "no widget runs " << command;
  return {0, 0};
}

}  // namespace testing_support
