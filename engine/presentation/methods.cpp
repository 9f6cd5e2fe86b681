#include "engine/presentation/methods.h"

#include "engine/world.h"

namespace engine {

const MethodTable::Method* MethodTable::Find(const std::string& name) const {
  for (const auto& m : methods)
    if (m.name == name) return &m;
  return nullptr;
}

MethodRegistry& MethodRegistry::Global() {
  static MethodRegistry registry;
  return registry;
}

void MethodRegistry::Add(MethodTable table) { tables_.push_back(std::move(table)); }

const MethodTable::Method* MethodRegistry::Find(const Component& c, const std::string& name) const {
  const std::type_index own = typeid(c);
  for (const auto& t : tables_)
    if (t.type == own)
      if (const auto* m = t.Find(name)) return m;
  for (const auto& t : tables_)
    if (t.type != own && t.matches(c))
      if (const auto* m = t.Find(name)) return m;
  return nullptr;
}

int CallMethod(GameObject& object, const std::string& name) {
  // Copy: a method may add or destroy components.
  std::vector<Handle<Component>> targets;
  for (auto& c : object.Components())
    if (!c->Destroyed()) targets.emplace_back(c.get());
  int called = 0;
  for (auto& h : targets) {
    Component* c = h.Get();
    if (!c || c->Destroyed()) continue;
    const auto* m = MethodRegistry::Global().Find(*c, name);
    if (!m) continue;
    ++called;
    try {
      m->call(*c);
    } catch (const std::exception& e) {
      object.world().GetLog().Error(std::string("Exception in ") + c->TypeName() + "." + name + " on " + object.Name() + ": " +
                                    e.what());
    }
  }
  return called;
}

}  // namespace engine
