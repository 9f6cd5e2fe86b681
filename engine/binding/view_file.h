#pragma once
// A view file: what a front end draws for one screen context, as data
// (assets/views/<ContextClass>.json). Each widget binds by name to a value,
// a list or a command of the context. ViewProblems tells every name that
// its context lacks; the game reads these files in every run, headless
// too, and holds each screen against its file as it is made.
//
//   {"context": "MainUIContext",
//    "window": {"open": "IsOpened", "over": "OpenAnimOver", "seconds": 0.3},
//    "widgets": [
//      {"kind": "number", "value": "Coins", "label": "Coins", "x": 0.02, "y": 0.02, "w": 0.12, "h": 0.05},
//      {"kind": "button", "command": "OpenModesInfoCommand", "label": "Mode", "visible": "IsModeProgress", ...},
//      {"kind": "list", "list": "Tips", "item": [{"kind": "text", "value": "Text", ...}], ...}]}
//
// Kinds: "text" (a string value, or the label alone), "number" (an int or
// float value), "bar" (a float value 0..1), "button" (a command), "toggle"
// (a bool value; with a command, the command is called on a click),
// "list" (a list, its "item" widgets bound to each item's context, laid out
// in the item's own box stacked downward), "picture" (a placeholder box
// showing its string value, the picture's name), "swatch" (a box filled
// with a colour value, r g b a), "minimap" (the scene's radar: a circle
// with its icons) and "daytime" (the time of day's icon), which take no
// value: they show the scene's sky. Layout is in fractions of
// the screen (x, y from the top left; w, h), or of the list item's box.
// A button may also call "press" when it goes down and "release" when it
// comes up (a held button), and hand "arg", an int, to the commands of it
// that take one. A button may also hold an input action of the input map
// ("input": "Run") while it is held down, as that action's on-screen
// control. "visible" names a bool value that shows the widget only
// while true, or a string value that shows it only while not empty; "panels" names the bools of the panels it sits in, outermost
// first, and it shows only while every one of them is true too (a button
// whose own flag is left on is still hidden with its panel).
// "whileHidden": true draws a widget while its screen's IsEnabled is false
// too (a screen's own opening button, shown beside the HUD), and only then
// is anything of a hidden screen drawn.
// "label" is shown as it stands; "labelTerm" is a localisation term.
// The optional "window" block names the bool that opens and closes the
// window, the command called when its open or close animation ends, and the
// animation's length. "over" is left out where the scene already ends the
// animation (an AnimationBinding on the same bool calls the command, and a
// second call would end the next animation early); a screen shown at once
// names "IsEnabled" with "seconds": 0. Unknown keys are errors, so that a
// misspelt one cannot drop a binding unnoticed.

#include <optional>
#include <string>
#include <vector>

#include "engine/reflect.h"

namespace engine {

class BindingContext;

struct ViewWidget {
  std::string kind;
  std::string value;    ///< A bound value's name ("text", "number", "bar", "toggle", "picture").
  std::string list;     ///< A bound list's name ("list").
  std::string command;  ///< A command's name ("button", "toggle").
  std::string press;    ///< "button": called when it goes down.
  std::string release;  ///< "button": called when it comes up.
  std::string input;    ///< "button": the input action it holds while held down.
  std::optional<int> arg;  ///< "button": handed to its commands that take an int.
  std::string visible;  ///< A bool value's name; empty: always shown.
  std::vector<std::string> panels;  ///< The bools of the panels it sits in, outermost first; all must be true.
  bool whileHidden = false;  ///< Drawn while its screen is hidden too (the button that opens it).
  std::string label, labelTerm;
  float x = 0, y = 0, w = 0.1f, h = 0.05f;
  std::vector<ViewWidget> item;  ///< "list": the widgets of one item.
};

struct ViewWindow {
  std::string open;  ///< The bool that opens (true) and closes (false) it.
  std::string over;  ///< The command called at the end of each animation.
  float seconds = 0.3f;
};

struct ViewFile {
  std::string context;  ///< The context's class name.
  std::optional<ViewWindow> window;
  std::vector<ViewWidget> widgets;
  std::string path;  ///< Where it was read from.
};

/// Reads one view file; throws engine::LoadError (file, JSON pointer, reason)
/// on a malformed one: an unknown kind or key, a widget without its binding
/// or with one its kind does not take, a layout outside 0..1 or past an edge.
ViewFile LoadViewFile(const std::string& path);
/// Every view file of a folder (assets/views), sorted by name.
std::vector<ViewFile> LoadViewFolder(const std::string& folder);
/// The names of the view that the context lacks, or that have the wrong
/// type ("Coins: no value of MainUIContext", "IsOpened: a bool is needed,
/// it is int"); list items are checked against the list's first item, or
/// not at all when the list is empty. Empty when every binding resolves.
std::vector<std::string> ViewProblems(const ViewFile& view, const BindingContext& context);

}  // namespace engine
