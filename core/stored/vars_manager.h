#pragma once
// A registry of stored variables by key, so that a tool can list them and set
// them from text.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/stored/stored_var.h"
#include "engine/observable.h"
#include "engine/world.h"

namespace core {

enum class VarType { Bool = 0, Double = 1, Int = 2, Long = 3, String = 4 };

template <class T>
constexpr VarType VarTypeOf() {
  if constexpr (std::is_same_v<T, double>) return VarType::Double;
  else if constexpr (std::is_same_v<T, std::int32_t>) return VarType::Int;
  else if constexpr (std::is_same_v<T, std::int64_t>) return VarType::Long;
  else if constexpr (std::is_same_v<T, std::string>) return VarType::String;
  else return VarType::Bool;  // bool, and every other type
}

/// One row of the registry.
struct VarData {
  std::string Key;
  VarType Type = VarType::Bool;
  std::string Val;  ///< The value as text, as of the last UpdateValue.

  /// Sets Val from the variable's current value.
  void UpdateValue();
  bool Alive() const { return !life.expired(); }

  // The variable, reached through its own type; kept weakly.
  std::weak_ptr<void> life;
  std::function<void(const std::string&)> setFromText;  ///< Throws std::invalid_argument on bad text.
  std::function<std::string()> valueText;
  engine::Subscription changed;
};

class VarsManager final : public engine::WorldSystem {
 public:
  explicit VarsManager(engine::World& world) : world_(world) { rows_.reserve(10); }
  static VarsManager& Of(engine::World& world) { return world.System<VarsManager>(); }

  /// Appends a row (no check for a key already there) and passes the
  /// variable's changes on as OnVarChanged with its key.
  template <class T>
  void RegisterVar(BaseVar<T>& var);
  /// Sets the first live row's variable from text; a key no row holds writes
  /// "Variable [ key] not found". Unreadable text throws std::invalid_argument.
  void UpdateVar(const std::string& key, const std::string& text);

  std::vector<VarData>& Rows() { return rows_; }
  engine::Event<const std::string&> OnVarChanged;

 private:
  engine::World& world_;
  std::vector<VarData> rows_;
};

template <class T>
void VarsManager::RegisterVar(BaseVar<T>& var) {
  VarData row;
  row.Key = var.Key();
  row.Type = VarTypeOf<T>();
  row.life = var.LifeToken();
  BaseVar<T>* v = &var;
  row.setFromText = [v](const std::string& text) {
    auto parsed = ParseValue<T>(text);
    if (!parsed) throw std::invalid_argument("Variable [ " + v->Key() + "] can't take the value \"" + text + "\"");
    v->SetVal(std::move(*parsed));
  };
  row.valueText = [v] { return ValueText<T>(v->Val()); };
  const std::string key = var.Key();
  row.changed = var.OnChanged.Subscribe([this, key](const T&) { OnVarChanged.Invoke(key); });
  rows_.push_back(std::move(row));
}

}  // namespace core
