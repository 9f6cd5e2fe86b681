/*
 * Keeps live contexts in lists by class name and turns a path such as "Context.Name" into a call
 * on the newest context of that class. A context enters its list through Add and leaves it through
 * Remove. Path calls go through ContextOf, which splits off the class name and throws BindingError
 * when no such context lives. ContextHolder gets its context from ContextFactory, announces it if
 * it is a screen's and then activates it, so listeners can bind before activation changes a value.
 */
#include "engine/binding/registry.h"

#include <algorithm>
#include <fstream>

namespace engine {

CASTLE_COMPONENT(ContextHolder);

BindingRegistry::BindingRegistry(World&) : state_(std::make_shared<RegistryState>()) {}

BindingRegistry::~BindingRegistry() = default;

// Serials start at 1 and count up, so 0 can stand for no context, as it does in AnimationBinding.
// The weak pointer does not keep the state alive once the registry has gone.
std::weak_ptr<RegistryState> BindingRegistry::Add(BindingContext* context, std::uint64_t& serial) {
  state_->byName[context->ClassName()].push_back(context);
  serial = state_->nextSerial++;
  return state_;
}

void BindingRegistry::Remove(RegistryState& state, BindingContext* context) {
  auto it = state.byName.find(context->ClassName());
  if (it == state.byName.end()) return;
  auto& list = it->second;
  // Erasing keeps the order of the rest: with {A, B}, taking out B makes A the context that Find
  // returns.
  list.erase(std::remove(list.begin(), list.end(), context), list.end());
  if (list.empty()) state.byName.erase(it);
}

BindingContext* BindingRegistry::Find(const std::string& className) const {
  auto it = state_->byName.find(className);
  return it == state_->byName.end() || it->second.empty() ? nullptr : it->second.back();
}

std::vector<BindingContext*> BindingRegistry::Contexts() const {
  std::vector<BindingContext*> out;
  for (auto& [name, list] : state_->byName)
    if (!list.empty()) out.push_back(list.back());
  return out;
}

BindingContext& BindingRegistry::ContextOf(const std::string& path, std::string& rest) const {
  auto dot = path.find('.');
  // Only the first dot splits: "MainUIContext.Tips[2].Text" has its dot at 13 and leaves
  // "Tips[2].Text" for the context to resolve. ".Coins" and "MainUIContext." are refused here.
  if (dot == std::string::npos || dot == 0 || dot + 1 >= path.size())
    throw BindingError("bad name \"" + path + "\": expected \"Context.Name\"");
  const std::string cls = path.substr(0, dot);
  BindingContext* ctx = Find(cls);
  if (!ctx) throw BindingError("no screen context \"" + cls + "\" (for \"" + path + "\")");
  rest = path.substr(dot + 1);
  return *ctx;
}

void BindingRegistry::Invoke(const std::string& path, const Json& arg) {
  std::string rest, last;
  BindingContext& target = ContextOf(path, rest).Walk(rest, last);
  target.InvokeJson(last, arg);
}

void BindingRegistry::Invoke(const std::string& path, CommandArg arg) {
  std::string rest, last;
  BindingContext& target = ContextOf(path, rest).Walk(rest, last);
  target.Invoke(last, arg);
}

Json BindingRegistry::Get(const std::string& path) const {
  std::string rest;
  return ContextOf(path, rest).GetValue(rest);
}

void BindingRegistry::Set(const std::string& path, const Json& value) {
  std::string rest;
  ContextOf(path, rest).SetValue(rest, value);
}

Subscription BindingRegistry::Listen(const std::string& path, std::function<void()> fn) {
  std::string rest, last;
  BindingContext& target = ContextOf(path, rest).Walk(rest, last);
  return target.Value(last).Listen(std::move(fn));
}

Json BindingRegistry::Dump() const {
  Json o = Json::object();
  for (BindingContext* c : Contexts()) o[c->ClassName()] = c->Dump();
  return o;
}

bool BindingRegistry::WriteDump(const std::string& path, std::string* error) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << Dump().dump(2) << '\n';
  // Pushes buffered bytes out now, so that a failed write shows in the stream state tested next.
  out.flush();
  if (!out) {
    if (error) *error = "cannot write \"" + path + "\"";
    return false;
  }
  return true;
}

// --- Factory ---

ContextFactory& ContextFactory::Global() {
  // Built on the first call, so registrars in different .cpp files can run in any order of static
  // initialisation.
  static ContextFactory factory;
  return factory;
}

std::unique_ptr<BindingContext> ContextFactory::Create(const std::string& className, World& world) const {
  auto it = makers_.find(className);
  return it == makers_.end() ? nullptr : it->second(world);
}

std::vector<std::string> ContextFactory::Names() const {
  std::vector<std::string> out;
  for (auto& [n, m] : makers_) out.push_back(n);
  return out;
}

// --- Holder ---

void ContextHolder::SetContext(std::unique_ptr<BindingContext> context) {
  // The old context lives until this method returns, but Context() already gives null while it
  // deactivates.
  auto old = std::move(context_);
  if (old) old->Deactivate();
  context_ = std::move(context);
  if (!context_) return;
  if (context_->Role() == ContextRole::Screen) world().System<BindingRegistry>().Announce(*context_);
  context_->Activate();
}

void ContextHolder::OnCreated() {
  if (contextClass.empty()) return;
  auto ctx = ContextFactory::Global().Create(contextClass, world());
  if (!ctx) {
    world().GetLog().Error("ContextHolder on " + gameObject().Path() + ": no context class \"" + contextClass + "\"");
    return;
  }
  SetContext(std::move(ctx));
}

void ContextHolder::OnDestroyed() { SetContext(nullptr); }

}  // namespace engine
