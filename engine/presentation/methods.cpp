#include "engine/presentation/methods.h"

#include <unordered_map>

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

namespace {
struct CallKey {
  std::type_index type;
  std::string name;
  bool operator==(const CallKey& o) const { return type == o.type && name == o.name; }
};
struct CallKeyHash {
  std::size_t operator()(const CallKey& k) const { return k.type.hash_code() * 31 + std::hash<std::string>()(k.name); }
};
}  // namespace

const MethodTable::Method* MethodRegistry::Find(const Component& c, const std::string& name) const {
  // Animation events ask the same few questions every frame; the tables are
  // fixed after start-up, so an answer once found stays true. Per thread, as
  // worlds in tests may run side by side.
  thread_local std::unordered_map<CallKey, const MethodTable::Method*, CallKeyHash> known;
  thread_local const MethodRegistry* knownFor = nullptr;
  thread_local std::size_t knownTables = 0;
  if (knownFor != this || knownTables != tables_.size()) {
    known.clear();
    knownFor = this;
    knownTables = tables_.size();
  }
  CallKey key{typeid(c), name};
  if (auto it = known.find(key); it != known.end()) return it->second;
  const MethodTable::Method* found = Search(c, name);
  known.emplace(std::move(key), found);
  return found;
}

const MethodTable::Method* MethodRegistry::Search(const Component& c, const std::string& name) const {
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
  // Only the components that answer, taken before any call: a method may add
  // or destroy components. Most objects have one receiver, so no allocation.
  struct Target {
    Handle<Component> component;
    const MethodTable::Method* method;
  };
  constexpr std::size_t kInline = 8;
  Target inlineTargets[kInline];
  std::vector<Target> more;
  std::size_t count = 0;
  for (auto& c : object.Components()) {
    if (c->Destroyed()) continue;
    const auto* m = MethodRegistry::Global().Find(*c, name);
    if (!m) continue;
    if (count < kInline) inlineTargets[count] = {Handle<Component>(c.get()), m};
    else more.push_back({Handle<Component>(c.get()), m});
    ++count;
  }
  int called = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Target& t = i < kInline ? inlineTargets[i] : more[i - kInline];
    Component* c = t.component.Get();
    if (!c || c->Destroyed()) continue;
    const auto* m = t.method;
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
