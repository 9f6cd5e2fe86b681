#pragma once
// Screen contexts: plain objects (not scene components) that hold a screen's
// state as named bound values, bound lists of item contexts and commands.
// Views, tests, input scripts and a front end all reach them by name through
// the world's BindingRegistry ("MainUIContext.IsEnabled").
//
//   class ModeTipItemContext : public engine::BindingContext {
//    public:
//     explicit ModeTipItemContext(engine::World& w) : BindingContext(w, "ModeTipItemContext", engine::ContextRole::Item) {}
//     engine::Bound<std::string> Text{*this, "Text"};
//   };
//
//   class ModeChangeContext : public engine::BindingContext {
//    public:
//     explicit ModeChangeContext(engine::World& w) : BindingContext(w, "ModeChangeContext") {
//       PublishInstance(this);                       // the single instance I
//       AddCommand("SkipCommand", &ModeChangeContext::SkipCommand);
//     }
//     engine::Bound<bool> IsOpened{*this, "IsOpened"};
//     engine::BoundList<ModeTipItemContext> Tips{*this, "Tips"};
//     void SkipCommand();
//   };
//   CASTLE_CONTEXT(ModeChangeContext);              // in the .cpp: creatable by class name
//
// A bound value notifies its listeners only when a set changes it (value
// equality). The default is the type's zero unless the member's initialiser
// sets another.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/observable.h"
#include "engine/reflect.h"

namespace engine {

class World;
class BindingContext;
struct RegistryState;

/// A name that does not resolve, an argument of the wrong kind, a value of the wrong type.
class BindingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Reads bound values from JSON like scene data (objects by world path).
class BindingFieldContext : public FieldContext {
 public:
  explicit BindingFieldContext(World& world) : world_(world) {}
  GameObject* ResolveObject(const std::string& path) override;
  void CheckTemplate(const std::string& name) override;

 private:
  World& world_;
};

/// A named value of a context, seen without its type.
class BoundValueBase {
 public:
  BoundValueBase(BindingContext& owner, std::string name);
  virtual ~BoundValueBase() = default;
  BoundValueBase(const BoundValueBase&) = delete;
  BoundValueBase& operator=(const BoundValueBase&) = delete;

  const std::string& Name() const { return name_; }
  BindingContext& Owner() const { return *owner_; }
  virtual std::string TypeName() const = 0;
  virtual Json ToJson() const = 0;
  /// Sets from JSON; throws BindingError when the value does not fit the type.
  virtual void SetJson(const Json& value) = 0;
  /// Called after every change, whatever the type.
  [[nodiscard]] Subscription Listen(std::function<void()> changed) { return changed_.Subscribe(std::move(changed)); }

 protected:
  void Changed();

 private:
  BindingContext* owner_;
  std::string name_;
  Event<> changed_;
};

template <class T>
class Bound : public BoundValueBase {
 public:
  Bound(BindingContext& owner, std::string name, T initial = T{}) : BoundValueBase(owner, std::move(name)), value_(std::move(initial)) {}

  const T& Get() const { return value_; }
  operator const T&() const { return value_; }
  /// Stores and notifies when the value differs; an equal value does nothing.
  void Set(const T& v) {
    if (v == value_) return;
    value_ = v;
    Changed();
    typed_.Invoke(value_);
  }
  Bound& operator=(const T& v) {
    Set(v);
    return *this;
  }
  [[nodiscard]] Subscription Subscribe(std::function<void(const T&)> fn) { return typed_.Subscribe(std::move(fn)); }

  std::string TypeName() const override { return TypeNameOf<T>(); }
  Json ToJson() const override { return WriteValue(value_); }
  void SetJson(const Json& j) override;

 private:
  T value_;
  Event<const T&> typed_;
};

/// What changed in a bound list.
struct ListChange {
  enum Kind { Added, Removed, Cleared } kind;
  std::size_t index;  ///< Of the item added or removed.
};

/// A bound ordered collection of item contexts, seen without its type.
class BoundListBase {
 public:
  BoundListBase(BindingContext& owner, std::string name);
  virtual ~BoundListBase() = default;
  BoundListBase(const BoundListBase&) = delete;
  BoundListBase& operator=(const BoundListBase&) = delete;
  const std::string& Name() const { return name_; }
  virtual std::size_t Size() const = 0;
  virtual BindingContext& ItemAt(std::size_t i) const = 0;
  [[nodiscard]] Subscription Subscribe(std::function<void(const ListChange&)> fn) { return changed_.Subscribe(std::move(fn)); }
  Json ToJson() const;

 protected:
  void Changed(ListChange c);

 private:
  BindingContext* owner_;
  std::string name_;
  Event<const ListChange&> changed_;
};

template <class Item>
class BoundList : public BoundListBase {
 public:
  using BoundListBase::BoundListBase;
  std::size_t Size() const override { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  Item& operator[](std::size_t i) const { return *items_.at(i); }
  BindingContext& ItemAt(std::size_t i) const override { return *items_.at(i); }
  Item& Add(std::unique_ptr<Item> item) {
    items_.push_back(std::move(item));
    Changed({ListChange::Added, items_.size() - 1});
    return *items_.back();
  }
  template <class... A>
  Item& Emplace(A&&... args) {
    return Add(std::make_unique<Item>(std::forward<A>(args)...));
  }
  void RemoveAt(std::size_t i) {
    if (i >= items_.size()) return;
    auto keep = std::move(items_[i]);  // listeners may still look at it
    items_.erase(items_.begin() + std::ptrdiff_t(i));
    Changed({ListChange::Removed, i});
  }
  void Clear() {
    auto keep = std::move(items_);
    items_.clear();
    Changed({ListChange::Cleared, 0});
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<Item>> items_;
};

/// The argument a view hands a command.
using CommandArg = std::variant<std::monostate, int, bool>;

enum class ContextRole {
  Screen,  ///< Registered by class name and reachable from the registry.
  Item,    ///< An element of a bound list; reached through its list.
};

class BindingContext {
 public:
  BindingContext(World& world, std::string className, ContextRole role = ContextRole::Screen);
  virtual ~BindingContext();
  BindingContext(const BindingContext&) = delete;
  BindingContext& operator=(const BindingContext&) = delete;

  World& world() const { return *world_; }
  const std::string& ClassName() const { return className_; }
  ContextRole Role() const { return role_; }
  /// Unique within the world's run (0 for items): tells a context from a
  /// later one at the same address.
  std::uint64_t Serial() const { return serial_; }

  /// Called by the holder when this context becomes its context; screens
  /// subscribe to state here. The base keeps the active flag.
  virtual void Activate() { active_ = true; }
  /// Called by the holder when the context is replaced or goes; screens drop
  /// their subscriptions here.
  virtual void Deactivate() { active_ = false; }
  bool Active() const { return active_; }

  // --- By name (throw BindingError naming what is missing) ---
  BoundValueBase& Value(const std::string& name) const;
  BoundListBase& List(const std::string& name) const;
  BoundValueBase* FindValue(const std::string& name) const;
  BoundListBase* FindList(const std::string& name) const;
  bool HasCommand(const std::string& name) const;
  /// Runs a command; the argument must be of the command's kind.
  void Invoke(const std::string& name, CommandArg arg = {});
  /// Null for none, an integer or a bool.
  void InvokeJson(const std::string& name, const Json& arg);
  /// A value or list ("Name", "List[2].Name" and deeper) as JSON.
  Json GetValue(const std::string& path) const;
  void SetValue(const std::string& path, const Json& value);

  const std::vector<BoundValueBase*>& Values() const { return values_; }
  const std::vector<BoundListBase*>& Lists() const { return lists_; }
  std::vector<std::string> CommandNames() const;
  /// Every value and list, by name.
  Json Dump() const;
  /// The context a path leads to ("List[2].Name" leads to item 2 of List)
  /// and the path's last segment ("Name"); throws BindingError.
  BindingContext& Walk(const std::string& path, std::string& last);

  /// Raised after any bound value of this context changes.
  Event<const BoundValueBase&> ValueChanged;

  // Internal: members register themselves.
  void Register(BoundValueBase* v);
  void Register(BoundListBase* l);

 protected:
  // Commands by name; the member forms deduce the argument kind.
  void AddCommand(const std::string& name, std::function<void()> fn);
  void AddIntCommand(const std::string& name, std::function<void(int)> fn);
  void AddBoolCommand(const std::string& name, std::function<void(bool)> fn);
  template <class T> void AddCommand(const std::string& name, void (T::*fn)()) {
    AddCommand(name, std::function<void()>([this, fn] { (static_cast<T*>(this)->*fn)(); }));
  }
  template <class T> void AddCommand(const std::string& name, void (T::*fn)(int)) {
    AddIntCommand(name, [this, fn](int a) { (static_cast<T*>(this)->*fn)(a); });
  }
  template <class T> void AddCommand(const std::string& name, void (T::*fn)(bool)) {
    AddBoolCommand(name, [this, fn](bool a) { (static_cast<T*>(this)->*fn)(a); });
  }
  /// Makes this context the world's single instance of T (the screen's `I`)
  /// until it is destroyed or another T is published.
  template <class T> void PublishInstance(T* self);

 private:
  struct Command {
    std::string name;
    std::variant<std::function<void()>, std::function<void(int)>, std::function<void(bool)>> fn;
  };
  const Command* FindCommand(const std::string& name) const;
  std::string Qualified(const std::string& name) const { return className_ + "." + name; }

  World* world_;
  std::string className_;
  ContextRole role_;
  std::uint64_t serial_ = 0;
  bool active_ = false;
  std::vector<BoundValueBase*> values_;
  std::vector<BoundListBase*> lists_;
  std::vector<Command> commands_;
  std::vector<std::function<void()>> onDestroy_;
  std::weak_ptr<RegistryState> registry_;
};

}  // namespace engine

#include "engine/world.h"

namespace engine {

template <class T>
void Bound<T>::SetJson(const Json& j) {
  T v{};
  BindingFieldContext ctx(Owner().world());
  ctx.file = Owner().ClassName();
  ctx.path = Name();
  try {
    ReadValue(j, v, ctx);
  } catch (const LoadError& e) {
    throw BindingError(Owner().ClassName() + "." + Name() + ": " + e.Message());
  }
  Set(v);
}

template <class T>
void BindingContext::PublishInstance(T* self) {
  World* w = world_;
  w->SetInstance<T>(self);
  onDestroy_.push_back([w, self] { w->ClearInstance<T>(self); });
}

}  // namespace engine
