#pragma once
// Field registration: a small reflection table per component class so that
// scene data sets fields by name and tools can list them.
//
//   class Spinner : public engine::Component {
//    public:
//     float speed = 90;                 ///< Degrees a second.
//     engine::Handle<engine::GameObject> target;
//     static void Fields(engine::FieldList<Spinner>& f) {
//       f("speed", &Spinner::speed)("target", &Spinner::target);
//     }
//   };
//   CASTLE_COMPONENT(Spinner);          // in the .cpp
//
// Plain structs with a static Fields() are read as nested JSON objects; one
// that also has `void Validate(FieldContext&) const` is checked after reading.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

using Json = nlohmann::json;

/// A data error at a JSON path inside one file.
class LoadError : public std::runtime_error {
 public:
  LoadError(std::string file, std::string path, const std::string& message)
      : std::runtime_error((file.empty() ? "" : file + ": ") + (path.empty() ? "/" : path) + ": " + message),
        file_(std::move(file)), path_(std::move(path)), message_(message) {}
  const std::string& File() const { return file_; }
  const std::string& JsonPath() const { return path_; }
  const std::string& Message() const { return message_; }

 private:
  std::string file_, path_, message_;
};

/// A template referenced by name from data.
struct TemplateRef {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const TemplateRef&) const = default;
};

/// What field readers need from the load in progress.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  /// The object at a path in the file being loaded; throws LoadError if absent.
  virtual GameObject* ResolveObject(const std::string& path) = 0;
  /// Throws LoadError if no template has that name or it does not load.
  virtual void CheckTemplate(const std::string& name) = 0;
  [[noreturn]] void Fail(const std::string& message) const { throw LoadError(file, path, message); }
  std::string file;
  std::string path;  ///< JSON pointer of the value being read.
};

/// The largest magnitude a number in data may have: a hundred times the
/// largest tuning value the game ships (an upgrade's 10800), so that a stray
/// exponent (a peace of 1e30 seconds) is refused at load instead of hanging
/// or overflowing play.
inline constexpr double kMaxDataMagnitude = 1e6;

template <class T> concept HasFields = requires { &T::Fields; };

/// An integer of data as V, refused when V cannot hold it (it would wrap).
template <class V>
V ReadInteger(const Json& j, FieldContext& ctx) {
  using Limits = std::numeric_limits<V>;
  bool fits;
  if (j.is_number_unsigned()) {
    fits = j.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max());
  } else {
    const std::int64_t v = j.get<std::int64_t>();
    fits = v >= 0 ? static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(Limits::max())
                  : std::is_signed_v<V> && v >= static_cast<std::int64_t>(Limits::min());
  }
  if (!fits)
    ctx.Fail("expected an integer from " + std::to_string(Limits::min()) + " to " + std::to_string(Limits::max()) + ", not " + j.dump());
  return j.is_number_unsigned() ? static_cast<V>(j.get<std::uint64_t>()) : static_cast<V>(j.get<std::int64_t>());
}

/// A number of data, refused beyond kMaxDataMagnitude.
template <class V>
V ReadNumber(const Json& j, FieldContext& ctx) {
  const double d = j.get<double>();
  if (!(std::abs(d) <= kMaxDataMagnitude)) ctx.Fail("expected a number of at most 1e6 in size, not " + j.dump());
  return static_cast<V>(d);
}

template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using Item = T; };
template <class T> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type { using Target = T; };

template <class V> void ReadValue(const Json& j, V& out, FieldContext& ctx);
template <class V> Json WriteValue(const V& v);
template <class V> std::string TypeNameOf();

/// One registered field of a class.
template <class Owner>
struct FieldEntry {
  std::string name;
  std::string typeName;
  std::function<void(Owner&, const Json&, FieldContext&)> read;
  std::function<Json(const Owner&)> write;
};

template <class Owner>
class FieldList {
 public:
  template <class V>
  FieldList& operator()(const char* name, V Owner::*member) {
    entries_.push_back({name, TypeNameOf<V>(),
                        [member](Owner& o, const Json& j, FieldContext& c) { ReadValue(j, o.*member, c); },
                        [member](const Owner& o) { return WriteValue(o.*member); }});
    return *this;
  }
  /// An integer field whose data is refused at load outside [lo, hi].
  template <class V>
    requires std::is_integral_v<V>
  FieldList& operator()(const char* name, V Owner::*member, V lo, V hi) {
    entries_.push_back({name, TypeNameOf<V>(),
                        [member, lo, hi](Owner& o, const Json& j, FieldContext& c) {
                          V v{};
                          ReadValue(j, v, c);
                          if (v < lo || v > hi)
                            c.Fail("expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) +
                                   ", not " + j.dump());
                          o.*member = v;
                        },
                        [member](const Owner& o) { return WriteValue(o.*member); }});
    return *this;
  }
  const std::vector<FieldEntry<Owner>>& Entries() const { return entries_; }
  const FieldEntry<Owner>* Find(const std::string& name) const {
    for (auto& e : entries_)
      if (e.name == name) return &e;
    return nullptr;
  }

 private:
  std::vector<FieldEntry<Owner>> entries_;
};

template <class S>
const FieldList<S>& FieldsOf() {
  static const FieldList<S> list = [] {
    FieldList<S> l;
    S::Fields(l);
    return l;
  }();
  return list;
}

/// Reads an object's keys into a struct's fields; unknown keys fail.
template <class S>
void ReadStruct(const Json& j, S& out, FieldContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected an object");
  const auto& fields = FieldsOf<S>();
  std::string base = ctx.path;
  for (auto it = j.begin(); it != j.end(); ++it) {
    ctx.path = base + "/" + it.key();
    const auto* f = fields.Find(it.key());
    if (!f) ctx.Fail("unknown field \"" + it.key() + "\"");
    f->read(out, it.value(), ctx);
  }
  ctx.path = base;
  // Rules that span several fields, checked while the file and path are known.
  if constexpr (requires(const S& s, FieldContext& c) { s.Validate(c); }) out.Validate(ctx);
}

template <class V>
void ReadValue(const Json& j, V& out, FieldContext& ctx) {
  if constexpr (std::is_same_v<V, bool>) {
    if (!j.is_boolean()) ctx.Fail("expected true or false");
    out = j.get<bool>();
  } else if constexpr (std::is_enum_v<V>) {
    if (!j.is_number_integer()) ctx.Fail("expected an integer");
    out = static_cast<V>(ReadInteger<std::underlying_type_t<V>>(j, ctx));
  } else if constexpr (std::is_integral_v<V>) {
    if (!j.is_number_integer()) ctx.Fail("expected an integer");
    out = ReadInteger<V>(j, ctx);
  } else if constexpr (std::is_floating_point_v<V>) {
    if (!j.is_number()) ctx.Fail("expected a number");
    out = ReadNumber<V>(j, ctx);
  } else if constexpr (std::is_same_v<V, std::string>) {
    if (!j.is_string()) ctx.Fail("expected a string");
    out = j.get<std::string>();
  } else if constexpr (std::is_same_v<V, Vec3> || std::is_same_v<V, Vec2> || std::is_same_v<V, glm::vec4>) {
    constexpr int n = V::length();
    if (!j.is_array() || int(j.size()) != n) ctx.Fail("expected an array of " + std::to_string(n) + " numbers");
    for (int i = 0; i < n; ++i) {
      if (!j[i].is_number()) ctx.Fail("expected an array of " + std::to_string(n) + " numbers");
      out[i] = ReadNumber<float>(j[i], ctx);
    }
  } else if constexpr (std::is_same_v<V, Quat>) {
    Vec3 e;
    ReadValue(j, e, ctx);
    out = FromEulerDegrees(e);
  } else if constexpr (std::is_same_v<V, TemplateRef>) {
    if (j.is_null()) { out = {}; return; }
    if (!j.is_string()) ctx.Fail("expected a template name");
    ctx.CheckTemplate(j.get<std::string>());
    out.name = j.get<std::string>();
  } else if constexpr (IsHandle<V>::value) {
    using Target = typename IsHandle<V>::Target;
    if (j.is_null()) { out = {}; return; }
    if (!j.is_string()) ctx.Fail("expected an object path");
    GameObject* o = ctx.ResolveObject(j.get<std::string>());
    if constexpr (std::is_same_v<Target, GameObject>) {
      out = Handle<GameObject>(o);
    } else {
      Target* t = o->GetComponent<Target>();
      if (!t) ctx.Fail("object \"" + j.get<std::string>() + "\" has no " + TypeNameOf<V>());
      out = Handle<Target>(t);
    }
  } else if constexpr (IsVector<V>::value) {
    if (!j.is_array()) ctx.Fail("expected an array");
    out.clear();
    std::string base = ctx.path;
    for (std::size_t i = 0; i < j.size(); ++i) {
      ctx.path = base + "/" + std::to_string(i);
      typename IsVector<V>::Item item{};
      ReadValue(j[i], item, ctx);
      out.push_back(std::move(item));
    }
    ctx.path = base;
  } else if constexpr (HasFields<V>) {
    ReadStruct(j, out, ctx);
  } else {
    static_assert(sizeof(V) == 0, "no reader for this field type");
  }
}

template <class V>
Json WriteValue(const V& v) {
  if constexpr (std::is_enum_v<V>) {
    return static_cast<long long>(v);
  } else if constexpr (std::is_arithmetic_v<V> || std::is_same_v<V, std::string>) {
    return v;
  } else if constexpr (std::is_same_v<V, Vec3> || std::is_same_v<V, Vec2> || std::is_same_v<V, glm::vec4>) {
    Json a = Json::array();
    for (int i = 0; i < V::length(); ++i) a.push_back(v[i]);
    return a;
  } else if constexpr (std::is_same_v<V, Quat>) {
    return WriteValue(ToEulerDegrees(v));
  } else if constexpr (std::is_same_v<V, TemplateRef>) {
    return v.name.empty() ? Json() : Json(v.name);
  } else if constexpr (IsHandle<V>::value) {
    auto* t = v.Get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<typename IsHandle<V>::Target, GameObject>) return t->Path();
    else return t->gameObject().Path();
  } else if constexpr (IsVector<V>::value) {
    Json a = Json::array();
    for (const auto& x : v) a.push_back(WriteValue(x));
    return a;
  } else if constexpr (HasFields<V>) {
    Json o = Json::object();
    for (const auto& f : FieldsOf<V>().Entries()) o[f.name] = f.write(v);
    return o;
  } else {
    static_assert(sizeof(V) == 0, "no writer for this field type");
  }
}

template <class V>
std::string TypeNameOf() {
  if constexpr (std::is_same_v<V, bool>) return "bool";
  else if constexpr (std::is_enum_v<V>) return "enum";
  else if constexpr (std::is_integral_v<V>) return "int";
  else if constexpr (std::is_floating_point_v<V>) return "float";
  else if constexpr (std::is_same_v<V, std::string>) return "string";
  else if constexpr (std::is_same_v<V, Vec3>) return "vec3";
  else if constexpr (std::is_same_v<V, Vec2>) return "vec2";
  else if constexpr (std::is_same_v<V, glm::vec4>) return "vec4";
  else if constexpr (std::is_same_v<V, Quat>) return "rotation";
  else if constexpr (std::is_same_v<V, TemplateRef>) return "template";
  else if constexpr (IsHandle<V>::value) {
    if constexpr (std::is_same_v<typename IsHandle<V>::Target, GameObject>) return "object";
    else return "component";
  } else if constexpr (IsVector<V>::value) return "list of " + TypeNameOf<typename IsVector<V>::Item>();
  else return "struct";
}

/// A registered component class.
struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  std::uint8_t hooks = 0;
  std::function<std::unique_ptr<Component>()> make;
  std::vector<FieldEntry<Component>> fields;
  const FieldEntry<Component>* FindField(const std::string& n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
};

/// Code metadata filled at static initialisation, read-only afterwards; it
/// holds no game state.
class ComponentRegistry {
 public:
  static ComponentRegistry& Global();
  void Add(ComponentType type);
  const ComponentType* Find(const std::string& name) const;
  const ComponentType* Find(std::type_index t) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, ComponentType> byName_;
  std::map<std::type_index, std::string> byType_;
};

template <class T>
struct ComponentRegistrar {
  explicit ComponentRegistrar(const char* name) {
    ComponentType t;
    t.name = name;
    t.type = typeid(T);
    t.hooks = HooksOf<T>();
    t.make = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (HasFields<T>) {
      for (const auto& f : FieldsOf<T>().Entries()) {
        auto read = f.read;
        auto write = f.write;
        t.fields.push_back({f.name, f.typeName,
                            [read](Component& c, const Json& j, FieldContext& ctx) { read(static_cast<T&>(c), j, ctx); },
                            [write](const Component& c) { return write(static_cast<const T&>(c)); }});
      }
    }
    ComponentRegistry::Global().Add(std::move(t));
  }
};

#define CASTLE_COMPONENT_NAMED(Type, Name) \
  static const ::engine::ComponentRegistrar<Type> castle_registrar_##Name(#Name)
/// Registers a component class under its own name; use once, in its .cpp.
#define CASTLE_COMPONENT(Type) CASTLE_COMPONENT_NAMED(Type, Type)

}  // namespace engine
