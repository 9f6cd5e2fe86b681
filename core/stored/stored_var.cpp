/*
 * Turns values into text and back for the variables whose stored form is a string. Parsing is all
 * or nothing: blanks around the value are dropped, the rest must be consumed whole, and failure is
 * an empty optional. The Get methods turn that into the variable's default, so unreadable text
 * never reaches a caller as an error.
 */
#include "core/stored/stored_var.h"

#include <cctype>

namespace core {

namespace {
std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  return t;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

template <class F>
std::string ShortestText(F v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

template <class F>
std::optional<F> ParseFloating(std::string_view text) {
  text = Trimmed(text);
  // from_chars accepts a leading minus but no plus, so "+1.5" is parsed as "1.5".
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  F value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects trailing text: "12abc" gives nothing, not 12.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
}  // namespace

std::string BoolText(bool v) { return v ? "True" : "False"; }
std::string DoubleText(double v) { return ShortestText(v); }
std::string FloatText(float v) { return ShortestText(v); }

std::optional<bool> ParseBool(std::string_view text) {
  text = Trimmed(text);
  if (EqualsNoCase(text, "true")) return true;
  if (EqualsNoCase(text, "false")) return false;
  return std::nullopt;
}

std::optional<double> ParseDouble(std::string_view text) { return ParseFloating<double>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseFloating<float>(text); }

std::int64_t StorageLongVar::Get() {
  // The default serves twice, as the text for an absent key and as the result when the text does
  // not parse.
  return ParseInteger<std::int64_t>(prefs_.GetString(Key(), std::to_string(DefaultValue()))).value_or(DefaultValue());
}

double StorageDoubleVar::Get() {
  return ParseDouble(prefs_.GetString(Key(), DoubleText(DefaultValue()))).value_or(DefaultValue());
}

DateTime StorageDateVar::Get() {
  // Returns the default directly, not by way of text, which would cut it to whole seconds.
  if (!prefs_.HasKey(Key())) return DefaultValue();
  return DateTime::ParseInvariant(prefs_.GetString(Key())).value_or(DefaultValue());
}

}  // namespace core
