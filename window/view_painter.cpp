#include "window/view_painter.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "core/flow/screen_names.h"
#include "engine/binding/context.h"
#include "engine/binding/registry.h"
#include "engine/binding/view_bindings.h"
#include "engine/input/input.h"
#include "engine/localisation/localisation.h"
#include "engine/presentation/view_animation.h"
#include "engine/world.h"
#include "window/rich_text.h"
#include "window/sky_look.h"

namespace window {

namespace {

/// A window grows from this share of its size as it opens.
constexpr float kOpeningScale = 0.85f;
/// Frames between looks for the scene's binding of a window (objects come and go with scenes).
constexpr std::uint64_t kBindingLookFrames = 60;
/// Space around a window's widgets that its panel covers, in pixels.
constexpr float kPanelMargin = 8;

template <class T>
const engine::Bound<T>* BoundOf(const engine::BindingContext& context, const std::string& name) {
  return dynamic_cast<const engine::Bound<T>*>(context.FindValue(name));
}

bool HasMessage(const engine::BindingError& e, const char* part) { return std::string(e.what()).find(part) != std::string::npos; }

}  // namespace

PixelRect LayoutIn(const engine::ViewWidget& widget, const PixelRect& box) {
  return {box.x + widget.x * box.w, box.y + widget.y * box.h, widget.w * box.w, widget.h * box.h};
}

void WindowAnimation::Reset(bool open) {
  progress_ = open ? 1.0f : 0.0f;
  direction_ = 0;
}

void WindowAnimation::Arrive() {
  progress_ = 1.0f;
  direction_ = 1;  // its end is reached at the next step, and its command called then
}

void WindowAnimation::OpenChanged(bool open) {
  // As the headless binding plays it: opening starts over, closing turns back from where it stands.
  if (open) progress_ = 0;
  direction_ = open ? 1 : -1;
}

bool WindowAnimation::Advance(double seconds, float length) {
  if (direction_ == 0) return false;
  const float step = length > 0 ? float(seconds / length) : 1.0f;
  progress_ = std::clamp(progress_ + float(direction_) * step, 0.0f, 1.0f);
  if ((direction_ > 0 && progress_ < 1) || (direction_ < 0 && progress_ > 0)) return false;
  direction_ = 0;
  return true;
}

ViewPainter::ViewPainter(engine::World& world, std::vector<engine::ViewFile> views)
    : world_(world), views_(std::move(views)) {
  for (std::size_t i = 0; i < views_.size(); ++i) order_.push_back(i);
  // The HUD first, the windows over it, the question over a window, and the fades and loading over all.
  std::stable_sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) { return Rank(a) < Rank(b); });
  std::string error;
  if (!pictures_.Load(world_.Assets().Root() + "/window/Pictures.json", error)) WarnOnce(error + "; pictures are drawn as tiles");
}

ViewPainter::~ViewPainter() = default;

int ViewPainter::Rank(std::size_t index) const {
  const engine::ViewFile& view = views_[index];
  static const std::pair<const char*, int> kRanks[] = {
      {"MainUIContext", 0},       {"BallistaUIContext", 0},      {"AreYouSureUIContext", 2},
      {"LoadingContext", 3},      {"SimpleLoadingUIContext", 3}, {"FadeOutContext", 3}};
  if (!view.window) return 0;
  for (const auto& [name, rank] : kRanks)
    if (view.context == name) return rank;
  return 1;
}

void ViewPainter::WarnOnce(const std::string& text) {
  if (warned_.insert(text).second) world_.GetLog().Warning("window: " + text);
}

bool ViewPainter::Covers(float x, float y) const {
  return std::any_of(covered_.begin(), covered_.end(), [&](const PixelRect& r) { return r.Contains(x, y); });
}

bool ViewPainter::Shown(const std::string& contextClass) const { return shown_.count(contextClass) != 0; }

engine::ViewAnimation* ViewPainter::SceneAnimationFor(const std::string& contextClass, const std::string& over) const {
  const std::string finished = contextClass + "." + over;
  for (auto* binding : world_.FindObjectsOfType<engine::AnimationBinding>())
    if (binding->IsActiveAndEnabled() && binding->onFinished == finished) {
      if (auto* anim = binding->animation.Get()) return anim;
      if (auto* anim = binding->gameObject().GetComponent<engine::ViewAnimation>()) return anim;
    }
  return nullptr;
}

void ViewPainter::Bind(std::size_t index, engine::BindingContext& context) {
  boundSerial_[index] = context.Serial();
  const engine::ViewFile& view = views_[index];
  for (const auto& problem : engine::ViewProblems(view, context)) WarnOnce(view.path + ": " + problem);
  if (!view.window) return;
  WindowState& ws = windows_[index];
  ws.serial = context.Serial();
  ws.openSub.Reset();
  ws.lastTime = world_.Clock().unscaledTime;
  ws.lookedForBindingAt = world_.Clock().frame;
  ws.sceneAnimation = SceneAnimationFor(view.context, view.window->over);
  auto* open = dynamic_cast<engine::Bound<bool>*>(context.FindValue(view.window->open));
  if (!open) {
    WarnOnce(view.path + ": " + view.window->open + " is no bool of " + view.context);
    return;
  }
  ws.animation.Reset(false);
  // Without the scene's binding nobody has ended this opening yet. A window already open at the
  // painter's first frame (a screenshot's only one) is shown as the player has it, open; one that
  // comes later plays its opening from the start.
  if (open->Get() && !ws.sceneAnimation.Get()) {
    if (painted_) ws.animation.OpenChanged(true);
    else ws.animation.Arrive();
  }
  WindowState* state = &ws;
  ws.openSub = open->Subscribe([state](const bool& on) { state->animation.OpenChanged(on); });
}

float ViewPainter::WindowStep(std::size_t index, engine::BindingContext& context) {
  const engine::ViewFile& view = views_[index];
  WindowState& ws = windows_[index];
  const auto* open = BoundOf<bool>(context, view.window->open);
  if (!open) return 1;

  const double now = world_.Clock().unscaledTime;
  const double elapsed = std::max(0.0, now - ws.lastTime);
  ws.lastTime = now;
  if (world_.Clock().frame - ws.lookedForBindingAt >= kBindingLookFrames) {
    ws.lookedForBindingAt = world_.Clock().frame;
    ws.sceneAnimation = SceneAnimationFor(view.context, view.window->over);
  }

  if (engine::ViewAnimation* anim = ws.sceneAnimation.Get()) {
    // The scene plays this window and calls its command: show its animation, call nothing.
    ws.animation.Reset(open->Get());
    if (anim->IsPlaying()) return std::max(anim->Value(), 0.001f);
    return open->Get() ? 1.0f : 0.0f;
  }

  if (ws.animation.Advance(elapsed, view.window->seconds)) {
    const std::string over = view.window->over;
    if (!over.empty())
      pending_.push_back({context.ClassName(), context.Serial(), {}, [over](engine::BindingContext& c) { c.Invoke(over); }});
  }
  if (ws.animation.Playing()) return std::max(ws.animation.Progress(), 0.001f);
  return open->Get() ? 1.0f : 0.0f;
}

std::string ViewPainter::Caption(const engine::ViewWidget& widget) const {
  if (!widget.labelTerm.empty()) {
    if (auto* texts = world_.FindSystem<engine::Localisation>()) return texts->Translate(widget.labelTerm);
    return widget.labelTerm;
  }
  return widget.label;
}

void ViewPainter::Paint(int width, int height) {
  covered_.clear();
  shown_.clear();
  pending_.clear();
  inputsHeldNow_.clear();
  pressables_.clear();
  auto& registry = world_.System<engine::BindingRegistry>();
  const PixelRect screen{0, 0, float(width), float(height)};

  for (const std::size_t i : order_) {
    const engine::ViewFile& view = views_[i];
    engine::BindingContext* context = registry.Find(view.context);
    if (!context) continue;
    if (boundSerial_.count(i) == 0 || boundSerial_[i] != context->Serial()) Bind(i, *context);

    float shownPart = 1;
    if (view.window) shownPart = WindowStep(i, *context);  // also while hidden, so that an animation ends
    if (const auto* enabled = BoundOf<bool>(*context, "IsEnabled"); enabled && !enabled->Get()) {
      // A hidden screen shows only what opens it.
      std::vector<engine::ViewWidget> opening;
      for (const auto& w : view.widgets)
        if (w.whileHidden) opening.push_back(w);
      if (opening.empty()) continue;
      PaintTarget target{context, {}, -1};
      target_ = &target;
      scale_ = 1;
      paintingView_ = i;
      PaintWidgets(opening, *context, screen, "##v" + std::to_string(i), 1);
      target_ = nullptr;
      continue;
    }
    if (shownPart <= 0) continue;
    shown_.insert(view.context);

    // An opening window grows about the screen's centre as it fades in.
    const float scale = view.window ? kOpeningScale + (1 - kOpeningScale) * shownPart : 1.0f;
    PixelRect box = screen;
    box.w *= scale;
    box.h *= scale;
    box.x = (screen.w - box.w) * 0.5f;
    box.y = (screen.h - box.h) * 0.5f;

    // Windows stand on a panel of their shown widgets that keeps clicks between them from the game and
    // from the HUD below.
    front_ = Rank(i) > 0;
    if (BoundOf<bool>(*context, "IsOpened")) {
      bool any = false;
      float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      for (const auto& w : view.widgets) {
        if (!WidgetShown(w, *context)) continue;
        PixelRect r = LayoutIn(w, box);
        // A list reaches down as far as its items go.
        if (w.kind == "list") {
          const auto* list = context->FindList(w.list);
          if (!list || list->Size() == 0) continue;
          r.h *= float(list->Size());
        }
        if (!any) x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y), x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
        any = true;
      }
      if (any) {
        const PixelRect panel{x0 - kPanelMargin, y0 - kPanelMargin, x1 - x0 + 2 * kPanelMargin, y1 - y0 + 2 * kPanelMargin};
        covered_.push_back(panel);
        PaintPanel(panel, "##panel" + std::to_string(i), shownPart);
      }
    }

    PaintTarget target{context, {}, -1};
    target_ = &target;
    scale_ = scale;
    paintingView_ = i;
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::clamp(shownPart, 0.0f, 1.0f));
    PaintWidgets(view.widgets, *context, box, "##v" + std::to_string(i), shownPart);
    ImGui::PopStyleVar();
    target_ = nullptr;
    front_ = false;
  }
  // A button let go, or gone from the screen while held, lets go of its input.
  for (const std::string& action : inputsHeld_)
    if (!inputsHeldNow_.count(action)) HoldInput(action, false);
  inputsHeld_ = inputsHeldNow_;

  painted_ = true;
  padPress_ = false;
  FollowPad();
  std::vector<PendingCall> calls = std::move(pending_);
  pending_.clear();

  // The calls run once nothing walks the contexts any more: a command may change lists or end a context.
  for (auto& call : calls) {
    engine::BindingContext* screenContext = registry.Find(call.screen);
    if (!screenContext || screenContext->Serial() != call.serial) continue;
    try {
      engine::BindingContext* target = screenContext;
      if (!call.itemPath.empty()) {
        std::string last;
        target = &screenContext->Walk(call.itemPath + ".x", last);
      }
      call.call(*target);
    } catch (const engine::BindingError& e) {
      WarnOnce(e.what());
    }
  }
}

void ViewPainter::PaintWidgets(const std::vector<engine::ViewWidget>& widgets, engine::BindingContext& context,
                               const PixelRect& box, const std::string& id, float alpha) {
  for (std::size_t k = 0; k < widgets.size(); ++k) {
    const engine::ViewWidget& widget = widgets[k];
    if (!WidgetShown(widget, context)) continue;
    PaintWidget(widget, context, LayoutIn(widget, box), id + "/" + std::to_string(k), alpha);
  }
}

void ViewPainter::HoldInput(const std::string& action, bool held) {
  auto& input = world_.System<engine::Input>();
  const int id = input.ActionId(action);
  if (id < 0) {
    WarnOnce("input action " + action + ": not in the input map");
    return;
  }
  input.SetButton(id, held);
}

bool ViewPainter::WidgetShown(const engine::ViewWidget& widget, const engine::BindingContext& context) {
  // Shown only while its panels are, outermost first, and its own flag.
  for (std::size_t p = 0; p <= widget.panels.size(); ++p) {
    const std::string& name = p < widget.panels.size() ? widget.panels[p] : widget.visible;
    if (name.empty()) continue;
    const auto* visible = BoundOf<bool>(context, name);
    // A widget's own flag may be a text instead: shown while it is set (an offer at hand).
    const auto* text = visible || name != widget.visible ? nullptr : BoundOf<std::string>(context, name);
    if (text) {
      if (text->Get().empty()) return false;
    } else if (!visible) WarnOnce(context.ClassName() + "." + name + ": no bool to show " + widget.kind + " by");
    else if (!visible->Get()) return false;
  }
  return true;
}

void ViewPainter::FollowPad() {
  // The targets: the last painted window's other than the HUD's, else the HUD's.
  padTargets_.clear();
  std::optional<std::size_t> top;
  for (const Pressable& p : pressables_)
    if (views_[p.view].context != core::screens::kMainUIContext && (!top || p.view > *top)) top = p.view;
  padInWindow_ = top.has_value();
  for (const Pressable& p : pressables_)
    if (top ? p.view == *top : views_[p.view].context == core::screens::kMainUIContext) padTargets_.push_back(p);
  const auto focused = std::find_if(padTargets_.begin(), padTargets_.end(), [&](const Pressable& p) { return p.id == padFocus_; });
  if (focused == padTargets_.end()) padFocus_ = padTargets_.empty() ? std::string() : padTargets_.front().id;
  for (const Pressable& p : padTargets_) {
    if (p.id != padFocus_) continue;
    ImGui::GetForegroundDrawList()->AddRect({p.rect.x - 2, p.rect.y - 2}, {p.rect.x + p.rect.w + 2, p.rect.y + p.rect.h + 2},
                                            ImGui::GetColorU32(ImVec4(1.0f, 0.85f, 0.3f, 1.0f)), 4, 0, 3);
  }
}

void ViewPainter::PadMove(int dx, int dy) {
  const auto at = std::find_if(padTargets_.begin(), padTargets_.end(), [&](const Pressable& p) { return p.id == padFocus_; });
  if (at == padTargets_.end()) return;
  const float cx = at->rect.x + at->rect.w * 0.5f, cy = at->rect.y + at->rect.h * 0.5f;
  // The nearest one that way, the straight line ahead preferred to the side.
  float best = 0;
  const Pressable* next = nullptr;
  for (const Pressable& p : padTargets_) {
    const float ox = p.rect.x + p.rect.w * 0.5f - cx, oy = p.rect.y + p.rect.h * 0.5f - cy;
    const float ahead = ox * float(dx) + oy * float(dy);
    if (ahead <= 1) continue;
    const float side = std::fabs(ox * float(dy) - oy * float(dx));
    const float score = ahead + 2 * side;
    if (!next || score < best) best = score, next = &p;
  }
  if (next) padFocus_ = next->id;
}

void ViewPainter::InvokeCommand(engine::BindingContext& context, const std::string& command, const bool* toggled,
                                std::optional<int> arg) {
  if (!context.HasCommand(command)) {
    WarnOnce(context.ClassName() + "." + command + ": no command");
    return;
  }
  const PaintTarget& t = *target_;
  const int index = arg ? *arg : std::max(0, t.itemIndex);
  const bool flag = toggled ? *toggled : true;
  pending_.push_back({t.screen->ClassName(), t.screen->Serial(), t.itemPath,
                           [command, index, flag](engine::BindingContext& c) {
                             // The view hands an argument to the commands that take one: the
                             // toggle's new state, or the item's place in its list.
                             try {
                               c.Invoke(command);
                             } catch (const engine::BindingError& e) {
                               if (HasMessage(e, "takes a bool argument")) c.Invoke(command, flag);
                               else if (HasMessage(e, "takes an int argument")) c.Invoke(command, index);
                               else throw;
                             }
                           }});
}

namespace {

/// A borderless, backgroundless ImGui window at a widget's box; false when nothing is to be drawn.
bool BeginBox(const std::string& id, const PixelRect& r, bool takesInput, bool framed, float fontScale, bool front) {
  ImGui::SetNextWindowPos({r.x, r.y});
  ImGui::SetNextWindowSize({std::max(r.w, 1.0f), std::max(r.h, 1.0f)});
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
                           ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollWithMouse;
  if (!framed) flags |= ImGuiWindowFlags_NoBackground;
  if (!takesInput) flags |= ImGuiWindowFlags_NoInputs;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {2, 2});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1, 1});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, framed ? 1.0f : 0.0f);
  const bool open = ImGui::Begin(id.c_str(), nullptr, flags);
  ImGui::PopStyleVar(3);
  // Boxes keep the order they were first made in; a window's are raised over the HUD's every frame.
  if (front) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::SetWindowFontScale(fontScale);
  return open;
}

std::string NumberText(const engine::Json& j) {
  if (j.is_number_integer()) return std::to_string(j.get<long long>());
  if (j.is_number()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", j.get<double>());
    return buf;
  }
  return j.dump();
}

/// A one-line caption shrinks until it fits its box (long words of some languages, small windows).
void FitLine(const std::string& text, float scale, bool framed, bool padAbove = true) {
  const ImGuiStyle& style = ImGui::GetStyle();
  ImVec2 pad = framed ? style.FramePadding : ImVec2(0, 0);
  if (!padAbove) pad.y = 0;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const std::size_t hidden = text.find("##");
  const ImVec2 size = ImGui::CalcTextSize(text.c_str(), hidden == std::string::npos ? nullptr : text.c_str() + hidden);
  float fit = 1;
  if (size.x > 0 && size.x + 2 * pad.x > avail.x) fit = std::max(0.0f, avail.x - 2 * pad.x) / size.x;
  if (size.y > 0 && size.y + 2 * pad.y > avail.y) fit = std::min(fit, std::max(0.0f, avail.y - 2 * pad.y) / size.y);
  if (fit < 1) ImGui::SetWindowFontScale(scale * std::max(0.5f, fit));
}

/// The text in its tags' colours, wrapped at the box's width, from the cursor on.
void RichTextWrapped(const std::string& text) {
  const std::vector<TextRun> runs = ParseRichText(text);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float wrap = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  const ImU32 plain = ImGui::GetColorU32(ImGuiCol_Text);
  float x = 0, y = 0, widest = 0;
  for (const TextRun& run : runs) {
    const ImU32 colour = run.colour ? ImGui::GetColorU32(ImVec4(run.colour->r, run.colour->g, run.colour->b, run.colour->a))
                                    : plain;
    const char* p = run.text.data();
    const char* end = p + run.text.size();
    while (p < end) {
      if (*p == '\n') {
        x = 0, y += size;
        ++p;
        continue;
      }
      // A word and the spaces after it move to the next line together, unless it is the line's first.
      const char* wordEnd = p;
      while (wordEnd < end && *wordEnd != ' ' && *wordEnd != '\n') ++wordEnd;
      const char* spaceEnd = wordEnd;
      while (spaceEnd < end && *spaceEnd == ' ') ++spaceEnd;
      const float wordWidth = font->CalcTextSizeA(size, FLT_MAX, 0, p, wordEnd).x;
      if (x > 0 && x + wordWidth > wrap) x = 0, y += size;
      draw->AddText(font, size, {origin.x + x, origin.y + y}, colour, p, spaceEnd);
      x += font->CalcTextSizeA(size, FLT_MAX, 0, p, spaceEnd).x;
      widest = std::max(widest, x);
      p = spaceEnd;
    }
  }
  ImGui::Dummy({widest, y + size});
}

std::string Joined(const std::string& caption, const std::string& value) {
  if (caption.empty()) return value;
  if (value.empty()) return caption;
  return caption + " " + value;
}

}  // namespace

void ViewPainter::PaintPanel(const PixelRect& panel, const std::string& id, float shownPart) {
  // A box of its own raised over the HUD, so that the HUD's buttons beneath it take no click.
  if (BeginBox(id, panel, true, false, 1.0f, true)) {
    auto* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled({panel.x, panel.y}, {panel.x + panel.w, panel.y + panel.h},
                        ImGui::GetColorU32(ImVec4(0.08f, 0.09f, 0.12f, 0.88f * shownPart)), 6);
    draw->AddRect({panel.x, panel.y}, {panel.x + panel.w, panel.y + panel.h},
                  ImGui::GetColorU32(ImVec4(0.75f, 0.65f, 0.4f, shownPart)), 6, 0, 2);
  }
  ImGui::End();
}

void ViewPainter::PaintWidget(const engine::ViewWidget& widget, engine::BindingContext& context, const PixelRect& rect,
                              const std::string& id, float alpha) {
  const std::string caption = Caption(widget);
  const engine::BoundValueBase* value = widget.value.empty() ? nullptr : context.FindValue(widget.value);
  if (!widget.value.empty() && !value) WarnOnce(context.ClassName() + "." + widget.value + ": no value");

  if (widget.kind == "list") {
    const engine::BoundListBase* list = context.FindList(widget.list);
    if (!list) {
      WarnOnce(context.ClassName() + "." + widget.list + ": no list");
      return;
    }
    // Each item has the list's box, the next one below the last.
    const float bottom = ImGui::GetIO().DisplaySize.y;
    for (std::size_t n = 0; n < list->Size(); ++n) {
      const PixelRect itemBox{rect.x, rect.y + float(n) * rect.h, rect.w, rect.h};
      if (itemBox.y >= bottom) break;
      PaintTarget* outer = target_;
      PaintTarget inner{outer->screen,
                        (outer->itemPath.empty() ? "" : outer->itemPath + ".") + widget.list + "[" + std::to_string(n) + "]",
                        int(n)};
      target_ = &inner;
      PaintWidgets(widget.item, list->ItemAt(n), itemBox, id + "/i" + std::to_string(n), alpha);
      target_ = outer;
    }
    return;
  }

  if (widget.kind == "text") {
    std::string text = caption;
    if (value) {
      const engine::Json j = value->ToJson();
      text = Joined(caption, j.is_string() ? j.get<std::string>() : j.dump());
    }
    if (BeginBox(id, rect, false, false, scale_, front_)) RichTextWrapped(text);
    ImGui::End();
  } else if (widget.kind == "number") {
    const std::string text = Joined(caption, value ? NumberText(value->ToJson()) : std::string("?"));
    if (BeginBox(id, rect, false, false, scale_, front_)) {
      FitLine(text, scale_, false);
      ImGui::TextUnformatted(text.c_str());
    }
    ImGui::End();
  } else if (widget.kind == "bar") {
    float fraction = 0;
    if (value) {
      const engine::Json j = value->ToJson();
      if (j.is_number()) fraction = std::clamp(j.get<float>(), 0.0f, 1.0f);
    }
    if (BeginBox(id, rect, false, false, scale_, front_)) {
      FitLine(caption, scale_, true, false);  // a bar's caption stands on the bar itself
      ImGui::ProgressBar(fraction, ImGui::GetContentRegionAvail(), caption.empty() ? nullptr : caption.c_str());
    }
    ImGui::End();
  } else if (widget.kind == "button") {
    if (BeginBox(id, rect, true, false, scale_, front_)) {
      const std::string& name = widget.command.empty() ? widget.press : widget.command;
      const std::string text = (caption.empty() ? name : caption) + "##b";
      FitLine(text, scale_, true);
      pressables_.push_back({id, rect, paintingView_});
      const bool padPressed = padPress_ && id == padFocus_;
      const bool clicked = ImGui::Button(text.c_str(), ImGui::GetContentRegionAvail()) || padPressed;
      if (padPressed && !widget.press.empty()) {
        // The pad's press is a click: down and up at once.
        InvokeCommand(context, widget.press, nullptr, widget.arg);
        if (!widget.release.empty()) InvokeCommand(context, widget.release, nullptr, widget.arg);
      }
      // A held button: its press when it goes down, its release when it comes up, in this frame's order.
      if (!widget.press.empty() && ImGui::IsItemActivated()) InvokeCommand(context, widget.press, nullptr, widget.arg);
      if (!widget.release.empty() && ImGui::IsItemDeactivated()) InvokeCommand(context, widget.release, nullptr, widget.arg);
      if (clicked && !widget.command.empty()) InvokeCommand(context, widget.command, nullptr, widget.arg);
      // Held from the frame it goes down: the game sees the press before the click's command.
      if (!widget.input.empty() && ImGui::IsItemActive() && inputsHeldNow_.insert(widget.input).second &&
          !inputsHeld_.count(widget.input))
        HoldInput(widget.input, true);
    }
    ImGui::End();
  } else if (widget.kind == "toggle") {
    const auto* flag = BoundOf<bool>(context, widget.value);
    bool on = flag && flag->Get();
    if (BeginBox(id, rect, true, false, scale_, front_)) {
      const std::string text = caption + "##t";
      FitLine(caption + "     ", scale_, true);  // room for the box before it
      pressables_.push_back({id, rect, paintingView_});
      bool changed = ImGui::Checkbox(text.c_str(), &on);
      if (!changed && padPress_ && id == padFocus_) {
        on = !on;
        changed = true;
      }
      if (changed) {
        if (!widget.command.empty()) {
          InvokeCommand(context, widget.command, &on);
        } else if (flag) {
          // A toggle without a command writes its value, as a two-way binding does.
          const PaintTarget& t = *target_;
          const std::string name = widget.value;
          pending_.push_back({t.screen->ClassName(), t.screen->Serial(), t.itemPath,
                                   [name, on](engine::BindingContext& c) { c.Value(name).SetJson(on); }});
        }
      }
    }
    ImGui::End();
  } else if (widget.kind == "picture") {
    std::string name = caption;
    if (value) {
      const engine::Json j = value->ToJson();
      name = j.is_string() ? j.get<std::string>() : j.dump();
    }
    if (BeginBox(id, rect, false, false, scale_, front_))
      if (!name.empty())
        DrawPicture(*ImGui::GetWindowDrawList(), rect.x, rect.y, rect.w, rect.h, pictures_.LookOf(name), name, 1.0f);
    ImGui::End();
  } else if (widget.kind == "swatch") {
    ImVec4 colour(0.5f, 0.5f, 0.5f, 1.0f);
    if (value) {
      const engine::Json j = value->ToJson();
      if (j.is_array() && j.size() == 4 && j[0].is_number())
        colour = ImVec4(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>());
    }
    colour.w *= alpha;
    if (BeginBox(id, rect, false, false, scale_, front_)) {
      const ImVec2 at = ImGui::GetCursorScreenPos();
      const ImVec2 size = ImGui::GetContentRegionAvail();
      ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), ImGui::GetColorU32(colour));
    }
    ImGui::End();
  } else if (widget.kind == "minimap") {
    if (BeginBox(id, rect, false, false, scale_, front_)) {
      auto* draw = ImGui::GetWindowDrawList();
      const ImVec2 centre(rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f);
      const float radius = std::min(rect.w, rect.h) * 0.5f;
      draw->AddCircleFilled(centre, radius, ImGui::GetColorU32(ImVec4(0.12f, 0.16f, 0.12f, 0.75f * alpha)), 48);
      draw->AddCircle(centre, radius, ImGui::GetColorU32(ImVec4(0.75f, 0.65f, 0.4f, alpha)), 48, 2);
      // The centre's own icon last, over the others that crowd it.
      std::vector<sky::MapIcon> icons = sky::MinimapIcons(world_);
      std::stable_sort(icons.begin(), icons.end(),
                       [](const sky::MapIcon& a, const sky::MapIcon& b) { return a.x * a.x + a.y * a.y > b.x * b.x + b.y * b.y; });
      for (const sky::MapIcon& icon : icons) {
        const float side = std::max(4.0f, icon.size * radius);
        const float x = centre.x + icon.x * radius, y = centre.y - icon.y * radius;
        DrawPicture(*draw, x - side * 0.5f, y - side * 0.5f, side, side, pictures_.LookOf(icon.sprite), icon.sprite,
                    std::clamp(icon.opacity, 0.0f, 1.0f) * alpha);
      }
    }
    ImGui::End();
  } else if (widget.kind == "daytime") {
    const std::string name = sky::TimeOfDayIcon(world_);
    if (BeginBox(id, rect, false, false, scale_, front_))
      if (!name.empty()) DrawPicture(*ImGui::GetWindowDrawList(), rect.x, rect.y, rect.w, rect.h, pictures_.LookOf(name), name, alpha);
    ImGui::End();
  } else {
    WarnOnce("a widget of kind \"" + widget.kind + "\" cannot be drawn");
  }
}

}  // namespace window
