/*
 * Turns view files into ViewFile structs and compares those structs with a live binding context.
 * Reading happens in two passes: the text is loaded, measured for nesting and parsed, then
 * ViewReader walks the JSON and throws a LoadError at the first rule broken. Checking is separate
 * and never stops early: ViewChecker gathers its findings in a list that ViewProblems returns. The
 * checker leans on the reader's rules, since an empty name in a widget means that the key was
 * absent.
 */
#include "engine/binding/view_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "engine/assets.h"
#include "engine/binding/context.h"

namespace engine {

namespace {

/// Reads one file's objects, keeping the file and the JSON pointer of the
/// place being read for every error.
class ViewReader {
 public:
  explicit ViewReader(std::string file) : file_(std::move(file)) {}

  // Being noreturn, it lets callers use a value right after the check that guards it. An empty
  // `at` points at the root of the document.
  [[noreturn]] void Fail(const std::string& at, const std::string& reason) const { throw LoadError(file_, at, reason); }

  /// Every key of the object must be one of the known ones: a misspelt key
  /// would otherwise drop a binding without a word.
  void OnlyKeys(const Json& o, const std::string& at, std::initializer_list<const char*> known) const {
    for (auto it = o.begin(); it != o.end(); ++it) {
      if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
        Fail(at + "/" + it.key(), "unknown key \"" + it.key() + "\"");
    }
  }

  /// A string member; absent leaves out untouched. A bound name must not be empty.
  bool Name(const Json& o, const std::string& at, const char* key, std::string& out, bool boundName = true) const {
    // The result tells whether the key was there, which the kind rules in Widget rely on. Since an
    // empty bound name throws, an empty string field later means that the key was absent.
    auto it = o.find(key);
    if (it == o.end()) return false;
    const std::string place = at + "/" + key;
    if (!it->is_string()) Fail(place, "expected a string");
    out = it->get<std::string>();
    if (boundName && out.empty()) Fail(place, "an empty name");
    return true;
  }

  // Leaves out untouched when the key is absent, so the default of the struct stands. Whole
  // numbers pass as well as fractions.
  bool Number(const Json& o, const std::string& at, const char* key, float& out) const {
    auto it = o.find(key);
    if (it == o.end()) return false;
    const std::string place = at + "/" + key;
    if (!it->is_number()) Fail(place, "expected a number");
    const double v = it->get<double>();
    if (!std::isfinite(v)) Fail(place, "not a finite number");
    out = float(v);
    return true;
  }

  ViewWindow Window(const Json& j, const std::string& at) const {
    if (!j.is_object()) Fail(at, "expected an object");
    OnlyKeys(j, at, {"open", "over", "seconds"});
    ViewWindow w;
    if (!Name(j, at, "open", w.open)) Fail(at, "a window needs \"open\", the bool that opens it");
    Name(j, at, "over", w.over);
    // The length is tested only when the key is present; otherwise the 0.3 default stays. Zero is
    // accepted, for a window shown at once.
    if (Number(j, at, "seconds", w.seconds) && w.seconds < 0) Fail(at + "/seconds", "a negative length");
    return w;
  }

  // Calls Widget for each element, and Widget calls back here for a list's items, so pointers grow
  // with the depth, as in /widgets/2/item/0/value.
  std::vector<ViewWidget> Widgets(const Json& j, const std::string& at) const {
    if (!j.is_array()) Fail(at, "expected an array");
    std::vector<ViewWidget> out;
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) out.push_back(Widget(j[i], at + "/" + std::to_string(i)));
    return out;
  }

  ViewWidget Widget(const Json& j, const std::string& at) const {
    if (!j.is_object()) Fail(at, "expected an object");
    OnlyKeys(j, at, {"kind", "value", "list", "command", "press", "release", "input", "arg", "visible", "panels", "label",
                     "labelTerm", "x", "y", "w", "h", "item", "whileHidden"});
    ViewWidget w;
    if (!Name(j, at, "kind", w.kind)) Fail(at, "a widget needs a \"kind\"");
    static const char* const kKinds[] = {"text",    "number", "bar",     "button", "toggle",
                                         "list",    "picture", "swatch", "minimap", "daytime"};
    // The kind is settled before anything else is read, because the rules and messages below are
    // worded by it.
    if (std::find(std::begin(kKinds), std::end(kKinds), w.kind) == std::end(kKinds))
      Fail(at + "/kind", "unknown kind \"" + w.kind + "\"");
    // Presence is kept apart from the text, so that a key the kind does not take is refused by
    // name instead of being ignored.
    const bool hasValue = Name(j, at, "value", w.value);
    const bool hasList = Name(j, at, "list", w.list);
    const bool hasCommand = Name(j, at, "command", w.command);
    const bool hasPress = Name(j, at, "press", w.press);
    const bool hasRelease = Name(j, at, "release", w.release);
    const bool hasInput = Name(j, at, "input", w.input);
    if (auto it = j.find("arg"); it != j.end()) {
      if (!it->is_number_integer()) Fail(at + "/arg", "expected a whole number");
      const long long v = it->get<long long>();
      // The range is tested on the wide value, before the narrowing to int.
      if (v < -1000000 || v > 1000000) Fail(at + "/arg", "outside -1000000..1000000");
      w.arg = int(v);
    }
    Name(j, at, "visible", w.visible);
    if (auto it = j.find("whileHidden"); it != j.end()) {
      if (!it->is_boolean()) Fail(at + "/whileHidden", "expected true or false");
      w.whileHidden = it->get<bool>();
    }
    if (auto it = j.find("panels"); it != j.end()) {
      if (!it->is_array()) Fail(at + "/panels", "expected an array of bool names");
      for (std::size_t i = 0; i < it->size(); ++i) {
        const std::string place = at + "/panels/" + std::to_string(i);
        if (!(*it)[i].is_string()) Fail(place, "expected a string");
        w.panels.push_back((*it)[i].get<std::string>());
        if (w.panels.back().empty()) Fail(place, "an empty name");
      }
    }
    // A label is shown text and not a bound name, so an empty one is allowed, and it still counts
    // as present: a text with "label": "" and no value passes the check below.
    const bool hasLabel = Name(j, at, "label", w.label, false);
    const bool hasTerm = Name(j, at, "labelTerm", w.labelTerm);
    if (hasLabel && hasTerm) Fail(at + "/labelTerm", "both a label and a labelTerm");

    const std::string& k = w.kind;
    // The minimap and the time of day's icon show the scene's sky, not a bound value.
    const bool takesValue = k != "button" && k != "list" && k != "minimap" && k != "daytime";
    const bool takesCommand = k == "button" || k == "toggle";
    const bool isList = k == "list";
    if (hasValue && !takesValue) Fail(at + "/value", "a " + k + " takes no value");
    if (hasCommand && !takesCommand) Fail(at + "/command", "a " + k + " takes no command");
    if (hasList && !isList) Fail(at + "/list", "a " + k + " takes no list");
    // Only the presence of "item" is tested here; its content is read further down, once the
    // widget is known to be a list.
    if (j.contains("item") && !isList) Fail(at + "/item", "a " + k + " takes no item widgets");
    // Text is the one kind that may take a value yet do without it, as a label or a labelTerm is
    // enough.
    if (k == "text") {
      if (!hasValue && !hasLabel && !hasTerm) Fail(at, "a text needs a value or a label");
    } else if (takesValue && !hasValue) {
      Fail(at, "a " + k + " needs a \"value\"");
    }
    if (k != "button") {
      if (hasPress) Fail(at + "/press", "a " + k + " takes no press");
      if (hasRelease) Fail(at + "/release", "a " + k + " takes no release");
      if (hasInput) Fail(at + "/input", "a " + k + " takes no input");
      // Tests whether the optional is set, not its number, so an arg of 0 is refused here too.
      if (w.arg) Fail(at + "/arg", "a " + k + " takes no arg");
    }
    // A release alone does not make a button: it needs something that happens on the click, on
    // going down or while held.
    if (k == "button" && !hasCommand && !hasPress && !hasInput)
      Fail(at, "a button needs a \"command\", a \"press\" or an \"input\"");
    if (isList) {
      if (!hasList) Fail(at, "a list needs a \"list\"");
      if (!j.contains("item")) Fail(at, "a list needs \"item\" widgets");
      // An item that is not an array fails inside Widgets; an empty array gets through there and
      // is refused on the next line.
      w.item = Widgets(j["item"], at + "/item");
      if (w.item.empty()) Fail(at + "/item", "a list needs \"item\" widgets");
    }

    // Absent keys keep the defaults (0, 0, 0.1, 0.05), and the checks below run on those too. With
    // "x": 0.95 and no "w", the sum is 1.05 and the widget fails at /w.
    Number(j, at, "x", w.x);
    Number(j, at, "y", w.y);
    Number(j, at, "w", w.w);
    Number(j, at, "h", w.h);
    for (auto [key, v] : {std::pair{"x", w.x}, std::pair{"y", w.y}})
      if (v < 0 || v > 1) Fail(at + "/" + key, "outside 0..1");
    for (auto [key, v] : {std::pair{"w", w.w}, std::pair{"h", w.h}})
      if (v <= 0 || v > 1) Fail(at + "/" + key, "outside 0..1 (or empty)");
    // A little slack for sums of decimal fractions that land a hair over 1.
    constexpr float kSlack = 1e-4f;
    if (w.x + w.w > 1 + kSlack) Fail(at + "/w", "reaches past the right edge");
    if (w.y + w.h > 1 + kSlack) Fail(at + "/h", "reaches past the bottom edge");
    return w;
  }

  // The window block is optional and leaves v.window unset when absent. "widgets" must be present
  // but may be an empty array.
  ViewFile File(const Json& j) const {
    if (!j.is_object()) Fail("", "expected an object");
    OnlyKeys(j, "", {"context", "window", "widgets"});
    ViewFile v;
    v.path = file_;
    if (!Name(j, "", "context", v.context)) Fail("", "a view needs its \"context\"");
    if (auto it = j.find("window"); it != j.end()) v.window = Window(*it, "/window");
    auto it = j.find("widgets");
    if (it == j.end()) Fail("", "a view needs \"widgets\"");
    v.widgets = Widgets(*it, "/widgets");
    return v;
  }

 private:
  std::string file_;
};

// The error_code form of status does not throw, so a path that cannot be examined ends as a
// LoadError like the other failures. Binary mode keeps the bytes as stored, so the offsets used in
// error positions match the file.
std::string ReadText(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) throw LoadError(path, "", "no such view file");
  if (!std::filesystem::is_regular_file(status)) throw LoadError(path, "", "the view file is not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadError(path, "", "the view file cannot be read");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/// Checks one level of widgets against a context; list items recurse into
/// the list's first item.
class ViewChecker {
 public:
  // Keeps a reference to the caller's list, which must outlive the checker.
  explicit ViewChecker(std::vector<std::string>& out) : out_(out) {}

  void Add(std::string problem) {
    // Several widgets may bind the same missing name; the identical message is stored once, in the
    // order of first discovery.
    if (std::find(out_.begin(), out_.end(), problem) == out_.end()) out_.push_back(std::move(problem));
  }

  /// The value's type is one of `types`; `need` says which in words.
  void Value(const BindingContext& c, const std::string& name, std::initializer_list<const char*> types,
             const std::string& need) {
    const BoundValueBase* v = c.FindValue(name);
    if (!v) {
      Add(name + ": no value of " + c.ClassName());
      return;
    }
    // Held as a std::string so that the comparison below is by content and not by pointer.
    const std::string type = v->TypeName();
    if (std::none_of(types.begin(), types.end(), [&](const char* t) { return type == t; }))
      Add(name + ": " + need + " is needed, it is " + type);
  }

  void Command(const BindingContext& c, const std::string& name) {
    if (!c.HasCommand(name)) Add(name + ": no command of " + c.ClassName());
  }

  void Widgets(const std::vector<ViewWidget>& widgets, const BindingContext& c) {
    for (const ViewWidget& w : widgets) Widget(w, c);
  }

  // The input action is not looked up, as it names an entry of the input map and not a member of
  // the context.
  void Widget(const ViewWidget& w, const BindingContext& c) {
    if (!w.visible.empty()) Value(c, w.visible, {"bool", "string"}, "a bool or a string");
    for (const std::string& panel : w.panels) Value(c, panel, {"bool"}, "a bool");
    for (const std::string* command : {&w.command, &w.press, &w.release})
      if (!command->empty()) Command(c, *command);
    // A text with a label alone has an empty value and is skipped; the reader has already made
    // sure that the other value kinds carry one.
    if (w.kind == "text" && !w.value.empty()) Value(c, w.value, {"string"}, "a string");
    if (w.kind == "number") Value(c, w.value, {"int", "float"}, "an int or float");
    if (w.kind == "bar") Value(c, w.value, {"float"}, "a float");
    if (w.kind == "toggle") Value(c, w.value, {"bool"}, "a bool");
    if (w.kind == "picture") Value(c, w.value, {"string"}, "a string");
    if (w.kind == "swatch") Value(c, w.value, {"vec4"}, "a colour");
    if (w.kind == "list") {
      const BoundListBase* list = c.FindList(w.list);
      if (!list) {
        Add(w.list + ": no list of " + c.ClassName());
        return;
      }
      // Names inside the items, "visible" and "panels" included, resolve against the item's own
      // context and not the screen's. Item 0 is asked for only when the list has one.
      if (list->Size() > 0) Widgets(w.item, list->ItemAt(0));
    }
  }

 private:
  std::vector<std::string>& out_;
};

}  // namespace

ViewFile LoadViewFile(const std::string& path) {
  const std::string text = ReadText(path);
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw LoadError(path, "", "the file is empty");
  // Done before parsing, so the depth is bounded for the parser and for the mutual recursion of
  // Widgets and Widget.
  if (const std::size_t deep = JsonNestingBeyond(text); deep != std::string::npos)
    throw LoadError(path, "", "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels at " + TextPosition(text, deep));
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::exception& e) {
    const auto* parse = dynamic_cast<const Json::parse_error*>(&e);
    // The parser counts bytes from 1 while TextPosition is given an offset from 0, so byte 1
    // becomes 0. Other JSON exceptions carry no byte and are reported at the start of the text.
    const std::size_t byte = parse && parse->byte > 0 ? parse->byte - 1 : 0;
    throw LoadError(path, "", "invalid JSON at " + TextPosition(text, byte));
  }
  return ViewReader(path).File(j);
}

// Looks at the folder itself, not its subfolders. One malformed file throws and no views are
// returned.
std::vector<ViewFile> LoadViewFolder(const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) throw LoadError(folder, "", "no such folder of view files");
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") paths.push_back(entry.path().string());
  // A folder that fails to open yields an end iterator, so the loop is skipped and the error
  // surfaces here instead of as an empty result.
  if (ec) throw LoadError(folder, "", "the folder cannot be read");
  // Directory iteration has no specified order; sorting makes the result, and which bad file is
  // reported first, repeatable.
  std::sort(paths.begin(), paths.end());
  std::vector<ViewFile> views;
  views.reserve(paths.size());
  for (const auto& p : paths) views.push_back(LoadViewFile(p));
  return views;
}

std::vector<std::string> ViewProblems(const ViewFile& view, const BindingContext& context) {
  std::vector<std::string> out;
  ViewChecker check(out);
  // A wrong class is noted and the checks go on, so the names that do not resolve are listed as
  // well.
  if (view.context != context.ClassName())
    check.Add("the view is of " + view.context + ", the context is " + context.ClassName());
  if (view.window) {
    check.Value(context, view.window->open, {"bool"}, "a bool");
    if (!view.window->over.empty()) check.Command(context, view.window->over);
  }
  check.Widgets(view.widgets, context);
  return out;
}

}  // namespace engine
