/*
 * Calls a row's closures only while its variable is alive, since they reach it through a raw
 * pointer.
 */
#include "core/stored/vars_manager.h"

namespace core {

void VarData::UpdateValue() {
  if (Alive()) Val = valueText();
}

void VarsManager::UpdateVar(const std::string& key, const std::string& text) {
  for (auto& row : rows_) {
    if (row.Key != key || !row.Alive()) continue;
    row.setFromText(text);
    return;
  }
  world_.GetLog().Error("Variable [ " + key + "] not found");
}

}  // namespace core
