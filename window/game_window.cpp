#include "window/game_window.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/flow/mode_changer.h"
#include "engine/assets.h"
#include "engine/binding/view_file.h"
#include "engine/localisation/localisation.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "screens/flow/start_ui_context.h"
#include "screens/hud/main_ui_context.h"
#include "window/fonts.h"
#include "window/input_bridge.h"
#include "window/scene_renderer.h"
#include "window/view_painter.h"

namespace window {

namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

/// The game has its own stop signals; SDL must not turn them into a quit event.
void KeepSignalsToTheGame() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

}  // namespace

bool DisplayAvailable() {
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) return false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  KeepSignalsToTheGame();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

struct GameWindow::Impl {
  Impl(engine::World& w, const WindowOptions& o) : world(w), options(o) {}
  ~Impl() { Close(); }

  bool Open(std::string& error);
  void Close();
  /// The frame is drawn into a framebuffer of our own and then shown, so that
  /// a screenshot after the swap still reads the frame that was shown.
  bool EnsureFramebuffer(int w, int h);
  void DrawOverlay();
  /// The scene's 3D texts under the screens, in the screens' font.
  void DrawSceneTexts();
  /// The screens' font at the window's size: rebuilt when the size moved far, scaled in between.
  void FitFont();
  /// The pause panel: resume, or the start screen as the pause menu.
  void DrawPause();
  void BackToStartScreen();
  void TogglePause();
  /// A pad button for the screens (the d-pad's focus, its press, the pause); false when it is the game's.
  bool PadButton(Uint8 button);
  /// The start screen shown with its resume button: the pause menu.
  bool PauseMenuShown() const {
    const auto* start = screens::StartUIContext::I(world);
    return start && start->IsEnabled.Get() && start->IsResumeButton.Get();
  }
  /// Clicks there belong to a screen, not to the game.
  bool UiTakesPoint(float x, float y) const { return painter && painter->Covers(x, y); }

  engine::World& world;
  WindowOptions options;
  bool video = false, controllers = false;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  ImGuiContext* imgui = nullptr;
  bool imguiSdl = false, imguiGl = false;
  std::unique_ptr<SceneRenderer> renderer;
  std::unique_ptr<ViewPainter> painter;
  std::optional<std::vector<engine::ViewFile>> givenViews;  ///< Set by UseViews: the folder is not read.
  std::unique_ptr<InputBridge> input;
  GLuint fbo = 0, colour = 0, depth = 0;
  int fbWidth = 0, fbHeight = 0;
  bool drawn = false;
  bool overlay = false;
  float fontPixels = 0;   ///< The atlas's font size in drawable pixels; 0: none built yet.
  bool fontWarned = false;
  bool paused = false;  ///< Esc's pause.
  std::vector<std::string> pauseTexts;  ///< The pause panel's lines as last drawn.
  /// Where the window's last mouse event was; the UI's pointer when the
  /// platform gives none (a window without the focus still takes clicks).
  std::optional<ImVec2> mouseAt;
  std::unique_ptr<FramePacer> pacer;
  std::uint64_t framesDrawn = 0;
  std::int64_t lastDrawNanos = -1;
  double frameMs = 0;
};

bool GameWindow::Impl::Open(std::string& error) {
  KeepSignalsToTheGame();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no video: ") + SDL_GetError();
    return false;
  }
  video = true;
  // Without a gamepad subsystem the game still plays on keys and mouse.
  controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  const int w = std::max(64, options.width), h = std::max(64, options.height);
  window = SDL_CreateWindow("Castle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window) {
    error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  gl = SDL_GL_CreateContext(window);
  if (!gl) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window, gl);
  SDL_GL_SetSwapInterval(0);  // the game paces itself

  IMGUI_CHECKVERSION();
  imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the layout comes from the view files, nothing is to be kept
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  imguiSdl = ImGui_ImplSDL2_InitForOpenGL(window, gl);
  imguiGl = imguiSdl && ImGui_ImplOpenGL3_Init("#version 330");
  if (!imguiGl) {
    error = "Dear ImGui could not start on this window";
    return false;
  }

  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  if (!EnsureFramebuffer(dw, dh)) {
    error = "no framebuffer of " + std::to_string(dw) + "x" + std::to_string(dh);
    return false;
  }
  FitFont();
  renderer = std::make_unique<SceneRenderer>();

  const std::string folder = options.viewsFolder.empty() ? world.Assets().Root() + "/views" : options.viewsFolder;
  std::vector<engine::ViewFile> views;
  if (givenViews) {
    views = *givenViews;
  } else {
    try {
      views = engine::LoadViewFolder(folder);
    } catch (const engine::LoadError& e) {
      error = e.what();
      return false;
    }
  }
  painter = std::make_unique<ViewPainter>(world, std::move(views));
  input = std::make_unique<InputBridge>(world);
  input->SetDeveloperMode(options.developer);
  return true;
}

void GameWindow::Impl::Close() {
  input.reset();  // closes the gamepad while its subsystem still runs
  painter.reset();
  if (gl && window) SDL_GL_MakeCurrent(window, gl);
  renderer.reset();  // its GPU objects go while their context lives
  if (imguiGl) ImGui_ImplOpenGL3_Shutdown();
  if (imguiSdl) ImGui_ImplSDL2_Shutdown();
  if (imgui) ImGui::DestroyContext(imgui);
  imgui = nullptr;
  imguiGl = imguiSdl = false;
  if (gl) {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (colour) glDeleteRenderbuffers(1, &colour);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = colour = depth = 0;
    SDL_GL_DeleteContext(gl);
    gl = nullptr;
  }
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  if (controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  controllers = video = false;
  drawn = false;
}

bool GameWindow::Impl::EnsureFramebuffer(int w, int h) {
  w = std::max(1, w);
  h = std::max(1, h);
  if (fbo && w == fbWidth && h == fbHeight) return true;
  if (!fbo) glGenFramebuffers(1, &fbo);
  if (!colour) glGenRenderbuffers(1, &colour);
  if (!depth) glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  fbWidth = w;
  fbHeight = h;
  drawn = false;  // the old frame is gone with the old size
  return complete;
}

void GameWindow::Impl::FitFont() {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  // On a dense display the drawable has more pixels than the window has points: the glyphs are
  // rasterised at that density and drawn at the points' size.
  const float density = wh > 0 && dh > 0 ? float(dh) / float(wh) : 1.0f;
  const float wanted = FontPoints(wh) * density;
  ImGuiIO& io = ImGui::GetIO();
  if (fontPixels <= 0 || wanted > fontPixels * 1.15f || wanted < fontPixels * 0.85f) {
    std::string error;
    if (!LoadScreenFont(*io.Fonts, wanted, error) && !fontWarned) {
      world.GetLog().Warning("window: " + error);
      fontWarned = true;
    }
    if (fontPixels > 0) {  // the backend made the old texture already; a new one for the new atlas
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    fontPixels = wanted;
  }
  io.FontGlobalScale = wanted / fontPixels / density;
}

void GameWindow::Impl::DrawSceneTexts() {
  const ImGuiIO& io = ImGui::GetIO();
  // The renderer worked in drawable pixels; ImGui draws in window points.
  const float toPoints = io.DisplayFramebufferScale.x > 0 ? 1.0f / io.DisplayFramebufferScale.x : 1.0f;
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  ImFont* font = ImGui::GetFont();
  for (const auto& t : renderer->Texts()) {
    const float size = t.pixels * toPoints;
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, t.text.c_str());
    const ImVec2 at(t.x * toPoints - extent.x * 0.5f, t.y * toPoints - extent.y * 0.5f);
    draw->AddText(font, size, {at.x + 1, at.y + 1}, IM_COL32(0, 0, 0, 190), t.text.c_str());
    draw->AddText(font, size, at, ImGui::GetColorU32(ImVec4(t.colour.r, t.colour.g, t.colour.b, t.colour.a)), t.text.c_str());
  }
}

void GameWindow::Impl::DrawOverlay() {
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos({io.DisplaySize.x - 8, 8}, ImGuiCond_Always, {1, 0});
  ImGui::SetNextWindowBgAlpha(0.6f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
  if (ImGui::Begin("##debug overlay", nullptr, flags)) {
    const auto& clock = world.Clock();
    ImGui::Text("frame %llu (drawn %llu)", static_cast<unsigned long long>(clock.frame),
                static_cast<unsigned long long>(framesDrawn));
    ImGui::Text("%.2f ms", frameMs);
    ImGui::Text("game %.1f s", clock.time);
  }
  ImGui::End();
}

void GameWindow::Impl::DrawPause() {
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.4f}, ImGuiCond_Always, {0.5f, 0.5f});
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
  const auto* texts = world.FindSystem<engine::Localisation>();
  const auto say = [&](const char* term) { return texts ? texts->Translate(term) : std::string(term); };
  // Each label keeps one id whatever the language, so a change of language never loses the button.
  pauseTexts = {say("Paused"), say("Pause keys"), say("Resume"), say("Start screen")};
  if (ImGui::Begin("##pause", nullptr, flags)) {
    ImGui::TextUnformatted(pauseTexts[0].c_str());
    ImGui::TextDisabled("%s", pauseTexts[1].c_str());
    const ImVec2 button(std::max(160.0f, io.DisplaySize.x * 0.14f), 0);
    if (ImGui::Button((pauseTexts[2] + "##resume").c_str(), button)) paused = false;
    if (ImGui::Button((pauseTexts[3] + "##start").c_str(), button)) BackToStartScreen();
  }
  ImGui::End();
}

void GameWindow::Impl::BackToStartScreen() {
  // The start screen as the pause menu: every window closed, the HUD
  // hidden, the resume button where play was.
  paused = false;
  if (auto* modes = core::ModeChanger::I(world)) modes->TurnOffAllUIs();
  if (auto* hud = screens::MainUIContext::I(world)) hud->IsEnabled = false;
  if (auto* start = screens::StartUIContext::I(world)) {
    start->IsPlayButton = false;
    start->IsResumeButton = true;
    start->IsLanguagesButton = false;
    start->IsEnabled = true;
  }
}

bool GameWindow::Impl::PadButton(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_START:
      TogglePause();
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: painter->PadMove(0, -1); return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: painter->PadMove(0, 1); return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: painter->PadMove(-1, 0); return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: painter->PadMove(1, 0); return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      // The HUD's button the d-pad chose.
      painter->PadPress();
      return true;
    case SDL_CONTROLLER_BUTTON_A:
      if (paused) {
        paused = false;
        return true;
      }
      if (!painter->PadInWindow()) return false;  // the hero's jump
      painter->PadPress();
      return true;
    case SDL_CONTROLLER_BUTTON_Y:
      if (!paused) return false;
      BackToStartScreen();
      return true;
    default:
      return paused;
  }
}

void GameWindow::Impl::TogglePause() {
  if (PauseMenuShown()) return;  // its own resume ends it
  paused = !paused;
  if (paused) input->ReleaseAll();  // nothing held waits for the game behind the pause
}

GameWindow::GameWindow(engine::World& world, const WindowOptions& options)
    : impl_(std::make_unique<Impl>(world, options)) {}

GameWindow::~GameWindow() = default;

bool GameWindow::Open(std::string& error) {
  if (impl_->window) return true;
  if (impl_->Open(error)) return true;
  impl_->Close();
  return false;
}

bool GameWindow::PollEvents() {
  Impl& m = *impl_;
  if (!m.window) return false;
  bool keepOpen = true;
  const ImGuiIO& io = ImGui::GetIO();
  int width = 0, height = 0;
  SDL_GetWindowSize(m.window, &width, &height);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    bool uiMouse = io.WantCaptureMouse;
    switch (e.type) {
      case SDL_QUIT:
        keepOpen = false;
        continue;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != SDL_GetWindowID(m.window)) continue;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) keepOpen = false;
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) m.mouseAt.reset();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m.input->ReleaseAll();  // no key stays held behind the player's back
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SDL_GetWindowSize(m.window, &width, &height);
        continue;
      case SDL_KEYDOWN:
        if (e.key.keysym.scancode == SDL_SCANCODE_F3) {
          if (!e.key.repeat) m.overlay = !m.overlay;
          continue;
        }
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
          if (!e.key.repeat) m.TogglePause();
          continue;
        }
        break;
      case SDL_KEYUP:
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) continue;
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (m.PadButton(e.cbutton.button)) continue;
        break;
      case SDL_MOUSEBUTTONDOWN:
        m.mouseAt = ImVec2(float(e.button.x), float(e.button.y));
        uiMouse = uiMouse || m.UiTakesPoint(float(e.button.x), float(e.button.y));
        break;
      case SDL_MOUSEMOTION:
        m.mouseAt = ImVec2(float(e.motion.x), float(e.motion.y));
        break;
      default:
        break;
    }
    // Paused, the game takes no presses (its releases still reach it).
    const bool press = e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONDOWN;
    if (press && Paused()) continue;
    m.input->Handle(e, uiMouse, io.WantCaptureKeyboard, width, height);
  }
  m.input->FrameDone();
  return keepOpen;
}

void GameWindow::Draw() {
  Impl& m = *impl_;
  if (!m.window || !m.painter) return;
  SDL_GL_MakeCurrent(m.window, m.gl);
  const std::int64_t now = m.world.Watch().NowNanos();
  if (m.lastDrawNanos >= 0) m.frameMs = double(now - m.lastDrawNanos) / 1e6;
  m.lastDrawNanos = now;

  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(m.window, &dw, &dh);
  if (!m.EnsureFramebuffer(dw, dh)) return;
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  m.renderer->Draw(m.world, m.fbWidth, m.fbHeight);

  m.FitFont();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  if (!ImGui::IsMousePosValid() && m.mouseAt) ImGui::GetIO().MousePos = *m.mouseAt;
  // The screens' own timing (clicks, fades of ImGui) follows the engine's stopwatch.
  ImGui::GetIO().DeltaTime = float(std::max(1e-4, m.frameMs / 1000.0));
  ImGui::NewFrame();
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  m.DrawSceneTexts();
  m.painter->Paint(int(size.x), int(size.y));
  if (m.overlay) m.DrawOverlay();
  if (m.paused) m.DrawPause();
  ImGui::Render();
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  glViewport(0, 0, m.fbWidth, m.fbHeight);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, m.fbWidth, m.fbHeight, 0, 0, m.fbWidth, m.fbHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  SDL_GL_SwapWindow(m.window);
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  m.drawn = true;
  ++m.framesDrawn;
  if (m.options.afterDraw) m.options.afterDraw();
}

bool GameWindow::BeforeStep() {
  Impl& m = *impl_;
  if (!PollEvents()) return false;
  const double step = m.world.Clock().frameTime;
  if (!m.pacer) m.pacer = std::make_unique<FramePacer>(step, m.options.wall);
  while (Paused()) {
    Draw();
    m.options.wall.sleep(step);
    if (!PollEvents()) return false;
    m.pacer->Restart();  // the paused time is not owed to the game
  }
  m.pacer->BeforeStep([this] { Draw(); });
  return true;
}

bool GameWindow::Paused() const { return impl_->paused || impl_->PauseMenuShown(); }
const std::vector<std::string>& GameWindow::PauseTexts() const { return impl_->pauseTexts; }

const std::vector<scene::Footprint>& GameWindow::FootprintsDrawn() const {
  static const std::vector<scene::Footprint> kNone;
  return impl_->renderer ? impl_->renderer->Footprints() : kNone;
}

void GameWindow::UseViews(std::vector<engine::ViewFile> views) {
  Impl& m = *impl_;
  m.givenViews = views;
  if (m.window) m.painter = std::make_unique<ViewPainter>(m.world, std::move(views));
}

bool GameWindow::Screenshot(const std::string& path, std::string& error) {
  Impl& m = *impl_;
  if (!m.window) {
    error = "the window is not open";
    return false;
  }
  if (!m.drawn) {
    error = "no frame has been drawn yet";
    return false;
  }
  SDL_GL_MakeCurrent(m.window, m.gl);
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);  // the last frame, as it was shown
  return SaveFramebufferPng(m.world, m.fbWidth, m.fbHeight, path, error);
}

int GameWindow::Width() const { return impl_->window ? impl_->fbWidth : impl_->options.width; }
int GameWindow::Height() const { return impl_->window ? impl_->fbHeight : impl_->options.height; }

}  // namespace window
