#pragma once
// Stored variables: small typed values bound to one preference key. A variable
// reads the store once, at its first read, and keeps the value; every write
// caches the value, tells OnChanged, then hands it to the store at once.
//
//   core::StorageIntVar level(world().Prefs(), buildingId, 1);
//   level.SetVal(level.Val() + 1);
//
// Two variables bound to one key do not see each other's writes once both
// have been read. Main thread only.

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/util/date_time.h"
#include "engine/observable.h"
#include "engine/storage.h"

namespace core {

// --- Text forms (invariant: the same on every device) ---

/// "True" or "False".
std::string BoolText(bool v);
/// Shortest decimal text that reads back to the same double.
std::string DoubleText(double v);
std::string FloatText(float v);
/// Reads "true"/"false" in any case, blanks around allowed.
std::optional<bool> ParseBool(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
template <class I>
std::optional<I> ParseInteger(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  I value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

/// The text form of a variable's value, and reading it back.
template <class T>
std::string ValueText(const T& v) {
  if constexpr (std::is_same_v<T, bool>) return BoolText(v);
  else if constexpr (std::is_same_v<T, double>) return DoubleText(v);
  else if constexpr (std::is_same_v<T, float>) return FloatText(v);
  else if constexpr (std::is_integral_v<T>) return std::to_string(v);
  else if constexpr (std::is_same_v<T, std::string>) return v;
  else if constexpr (std::is_same_v<T, DateTime>) return v.ToInvariantText();
  else static_assert(sizeof(T) == 0, "no text form for this variable type");
}
template <class T>
std::optional<T> ParseValue(std::string_view text) {
  if constexpr (std::is_same_v<T, bool>) return ParseBool(text);
  else if constexpr (std::is_same_v<T, double>) return ParseDouble(text);
  else if constexpr (std::is_same_v<T, float>) return ParseFloat(text);
  else if constexpr (std::is_integral_v<T>) return ParseInteger<T>(text);
  else if constexpr (std::is_same_v<T, std::string>) return std::string(text);
  else if constexpr (std::is_same_v<T, DateTime>) return DateTime::ParseInvariant(text);
  else static_assert(sizeof(T) == 0, "no text form for this variable type");
}

template <class T>
class BaseVar {
 public:
  BaseVar(std::string key, T defaultValue) : key_(std::move(key)), defaultValue_(std::move(defaultValue)) {}
  virtual ~BaseVar() = default;
  BaseVar(const BaseVar&) = delete;
  BaseVar& operator=(const BaseVar&) = delete;

  const std::string& Key() const { return key_; }
  const T& DefaultValue() const { return defaultValue_; }

  /// The first read asks the store; later reads give the cached value.
  const T& Val() {
    if (!inited_) {
      inited_ = true;
      currentVal_ = Get();
    }
    return currentVal_;
  }
  /// Caches, tells OnChanged, then stores; also when the value is unchanged.
  void SetVal(T value) {
    inited_ = true;
    currentVal_ = std::move(value);
    OnChanged.Invoke(currentVal_);
    Set(currentVal_);
  }

  engine::Event<const T&> OnChanged;

  /// Tests false once the variable is gone (the registry keeps this weakly).
  std::weak_ptr<void> LifeToken() {
    if (!life_) life_ = std::make_shared<char>(0);
    return life_;
  }

 protected:
  /// Reads the value from where the variable keeps it.
  virtual T Get() = 0;
  /// Writes the value there.
  virtual void Set(const T& value) = 0;

 private:
  std::string key_;
  T defaultValue_;
  T currentVal_{};
  bool inited_ = false;
  std::shared_ptr<void> life_;
};

/// A variable kept in the preference store.
template <class T>
class StorageVar : public BaseVar<T> {
 public:
  StorageVar(engine::Preferences& prefs, std::string key, T defaultValue)
      : BaseVar<T>(std::move(key), std::move(defaultValue)), prefs_(prefs) {}

 protected:
  engine::Preferences& prefs_;
};

/// The store's integer under the key.
class StorageIntVar final : public StorageVar<std::int32_t> {
 public:
  using StorageVar::StorageVar;

 protected:
  std::int32_t Get() override { return prefs_.GetInt(Key(), DefaultValue()); }
  void Set(const std::int32_t& v) override { prefs_.SetInt(Key(), v); }
};

/// Stored as the integer 1 (true) or 0 (false); any other integer reads false.
class StorageBoolVar final : public StorageVar<bool> {
 public:
  using StorageVar::StorageVar;

 protected:
  bool Get() override { return prefs_.GetInt(Key(), DefaultValue() ? 1 : 0) == 1; }
  void Set(const bool& v) override { prefs_.SetInt(Key(), v ? 1 : 0); }
};

class StorageStringVar final : public StorageVar<std::string> {
 public:
  using StorageVar::StorageVar;

 protected:
  std::string Get() override { return prefs_.GetString(Key(), DefaultValue()); }
  void Set(const std::string& v) override { prefs_.SetString(Key(), v); }
};

/// Stored as decimal text (the store keeps 32-bit integers only); text that
/// does not read as a number gives the default.
class StorageLongVar final : public StorageVar<std::int64_t> {
 public:
  using StorageVar::StorageVar;

 protected:
  std::int64_t Get() override;
  void Set(const std::int64_t& v) override { prefs_.SetString(Key(), std::to_string(v)); }
};

/// Stored as the shortest text that reads back exactly; unreadable text gives the default.
class StorageDoubleVar final : public StorageVar<double> {
 public:
  using StorageVar::StorageVar;

 protected:
  double Get() override;
  void Set(const double& v) override { prefs_.SetString(Key(), DoubleText(v)); }
};

/// Stored as "12/31/2024 23:59:59", to the whole second and without a time
/// zone; a missing or unreadable key gives the default.
class StorageDateVar final : public StorageVar<DateTime> {
 public:
  using StorageVar::StorageVar;

 protected:
  DateTime Get() override;
  void Set(const DateTime& v) override { prefs_.SetString(Key(), v.ToInvariantText()); }
};

/// A variable kept in memory only.
template <class T>
class RVar final : public BaseVar<T> {
 public:
  RVar(std::string key, T defaultValue) : BaseVar<T>(std::move(key), defaultValue), val_(std::move(defaultValue)) {}

 protected:
  T Get() override { return val_; }
  void Set(const T& v) override { val_ = v; }

 private:
  T val_;
};

}  // namespace core
