#pragma once
// The world's screen contexts by class name, the factory that makes a
// context from its class name, and the holder component that owns one.
//
// Every bound value and command is reachable as "Context.Name" (items of a
// list as "Context.List[2].Name"), so tests, input scripts and a front end
// drive the same contexts. When two contexts of one class live, the name
// reaches the newer one (as the single instance does).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/binding/context.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {

/// Shared with the contexts, so a context that outlives the registry
/// unregisters harmlessly.
struct RegistryState {
  std::map<std::string, std::vector<BindingContext*>> byName;  ///< Newest last.
  Event<const std::string&> added;
  std::uint64_t nextSerial = 1;
};

class BindingRegistry : public WorldSystem {
 public:
  explicit BindingRegistry(World& world);
  ~BindingRegistry() override;

  /// The newest live context of that class, or null.
  BindingContext* Find(const std::string& className) const;
  template <class T> T* Find(const std::string& className) const { return dynamic_cast<T*>(Find(className)); }
  /// Every reachable context, by class name.
  std::vector<BindingContext*> Contexts() const;

  /// "Context.Command" with an optional argument (null, int or bool).
  void Invoke(const std::string& path, const Json& arg = nullptr);
  void Invoke(const std::string& path, CommandArg arg);
  /// "Context.Value" (or a list, or "Context.List[i]") as JSON.
  Json Get(const std::string& path) const;
  void Set(const std::string& path, const Json& value);
  /// Calls fn after each change of a bound value.
  [[nodiscard]] Subscription Listen(const std::string& path, std::function<void()> fn);

  /// Every reachable context's values: {"ClassName": {"Value": ..., "List": [...]}, ...}.
  Json Dump() const;
  /// Writes Dump() as indented JSON; false with a reason on failure.
  bool WriteDump(const std::string& path, std::string* error = nullptr) const;

  /// Raised with the class name when a whole context is announced (a holder
  /// announces its context before activating it).
  [[nodiscard]] Subscription OnContextAdded(std::function<void(const std::string&)> fn) { return state_->added.Subscribe(std::move(fn)); }
  /// Tells listeners that a context is complete and reachable.
  void Announce(const BindingContext& context) { state_->added.Invoke(context.ClassName()); }

  // Internal: contexts register themselves (from the base constructor, so
  // before their values exist: hence the separate announcement).
  std::weak_ptr<RegistryState> Add(BindingContext* context, std::uint64_t& serial);
  static void Remove(RegistryState& state, BindingContext* context);

 private:
  BindingContext& ContextOf(const std::string& path, std::string& rest) const;
  std::shared_ptr<RegistryState> state_;
};

/// Code metadata filled at static initialisation: context classes by name.
class ContextFactory {
 public:
  using Make = std::function<std::unique_ptr<BindingContext>(World&)>;
  static ContextFactory& Global();
  void Add(const std::string& className, Make make) { makers_[className] = std::move(make); }
  bool Has(const std::string& className) const { return makers_.count(className) != 0; }
  /// A new context of that class, or null when no class has that name.
  std::unique_ptr<BindingContext> Create(const std::string& className, World& world) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, Make> makers_;
};

template <class T>
struct ContextRegistrar {
  explicit ContextRegistrar(const char* name) {
    ContextFactory::Global().Add(name, [](World& w) { return std::unique_ptr<BindingContext>(new T(w)); });
  }
};

/// Makes a context class creatable by its name (its constructor takes the World); use once, in its .cpp.
#define CASTLE_CONTEXT(Type) static const ::engine::ContextRegistrar<Type> castle_context_##Type(#Type)

/// Owns one context, made from its class name when the holder is created.
/// Setting or replacing the context deactivates the old one and then
/// activates the new; the holder's end deactivates and ends its context.
///
/// Template data: {"type": "ContextHolder", "contextClass": "MainUIContext"}
class ContextHolder : public Component {
 public:
  std::string contextClass;
  static void Fields(FieldList<ContextHolder>& f) { f("contextClass", &ContextHolder::contextClass); }

  BindingContext* Context() const { return context_.get(); }
  template <class T> T* ContextAs() const { return dynamic_cast<T*>(context_.get()); }
  void SetContext(std::unique_ptr<BindingContext> context);

  void OnCreated() override;
  void OnDestroyed() override;

 private:
  std::unique_ptr<BindingContext> context_;
};

}  // namespace engine
