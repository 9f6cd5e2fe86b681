#pragma once
// Methods of components callable by name: what animation events and other
// data-driven calls reach.
//
//   class GoblinSounds : public engine::Component {
//    public:
//     void PlayStepSound();
//     static void Methods(engine::MethodList<GoblinSounds>& m) { m("PlayStepSound", &GoblinSounds::PlayStepSound); }
//   };
//   CASTLE_METHODS(GoblinSounds);   // in the .cpp, beside CASTLE_COMPONENT
//
// A subclass answers to the methods its bases registered; when a class and
// its base both register a name, the object's own class wins (the call is
// still virtual when the method is).

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/component.h"

namespace engine {

class GameObject;

template <class T>
class MethodList {
 public:
  MethodList& operator()(const char* name, void (T::*method)()) {
    entries_.push_back({name, method});
    return *this;
  }
  struct Entry {
    std::string name;
    void (T::*method)();
  };
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

/// The callable methods of one class.
struct MethodTable {
  std::type_index type = typeid(void);
  std::function<bool(const Component&)> matches;  ///< The component is of this class or derives from it.
  struct Method {
    std::string name;
    std::function<void(Component&)> call;
  };
  std::vector<Method> methods;
  const Method* Find(const std::string& name) const;
};

/// Code metadata filled at static initialisation, read-only afterwards.
class MethodRegistry {
 public:
  static MethodRegistry& Global();
  void Add(MethodTable table);
  /// The method a component answers to under a name, or null.
  const MethodTable::Method* Find(const Component& c, const std::string& name) const;

 private:
  const MethodTable::Method* Search(const Component& c, const std::string& name) const;
  std::vector<MethodTable> tables_;
};

/// Calls the named method on every component of the object that has it,
/// enabled or not (destroyed ones excepted), in component order. Returns how
/// many were called; an exception from one is logged and the others still run.
int CallMethod(GameObject& object, const std::string& name);

template <class T>
struct MethodRegistrar {
  MethodRegistrar() {
    MethodList<T> list;
    T::Methods(list);
    MethodTable t;
    t.type = typeid(T);
    t.matches = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    for (const auto& e : list.Entries()) {
      auto m = e.method;
      t.methods.push_back({e.name, [m](Component& c) {
                             if (auto* self = dynamic_cast<T*>(&c)) (self->*m)();
                           }});
    }
    MethodRegistry::Global().Add(std::move(t));
  }
};

/// Registers Type::Methods; use once, in the class's .cpp.
#define CASTLE_METHODS(Type) static const ::engine::MethodRegistrar<Type> castle_methods_##Type

}  // namespace engine
