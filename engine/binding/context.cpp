/*
 * Lets a context's values, lists and commands be reached by name and exchanged as JSON. Bound
 * members register themselves with their owner as they are constructed, and the context keeps
 * plain pointers to them in declaration order. Dotted paths go through Walk, which steps from list
 * item to list item, and the final name is then looked up in the context it reached. Names, paths
 * and command arguments that do not fit throw BindingError, with the context's class name in the
 * message.
 */
#include "engine/binding/context.h"

#include <algorithm>
#include <cstdint>

#include "engine/binding/registry.h"

namespace engine {

GameObject* BindingFieldContext::ResolveObject(const std::string& path) {
  if (GameObject* o = world_.Find(path)) return o;
  Fail("no object at \"" + path + "\"");
}

void BindingFieldContext::CheckTemplate(const std::string& name) {
  // Turns the template's own load error into a failure of the field being read, which names the
  // template but drops the inner detail.
  try {
    world_.CheckTemplate(name);
  } catch (const LoadError& e) {
    Fail("template \"" + name + "\" does not load");
  }
}

// --- Values and lists ---

BoundValueBase::BoundValueBase(BindingContext& owner, std::string name) : owner_(&owner), name_(std::move(name)) {
  // Register reads the name, so it has to run after name_ is set. The owner never drops the
  // pointer, so a value must live as long as its context.
  owner.Register(this);
}

// Listeners of this value run first, then those of the whole context. Bound::Set calls the typed
// subscribers last, after this returns.
void BoundValueBase::Changed() {
  changed_.Invoke();
  owner_->ValueChanged.Invoke(*this);
}

BoundListBase::BoundListBase(BindingContext& owner, std::string name) : owner_(&owner), name_(std::move(name)) { owner.Register(this); }

void BoundListBase::Changed(ListChange c) { changed_.Invoke(c); }

Json BoundListBase::ToJson() const {
  Json a = Json::array();
  for (std::size_t i = 0; i < Size(); ++i) a.push_back(ItemAt(i).Dump());
  return a;
}

// --- Context ---

BindingContext::BindingContext(World& world, std::string className, ContextRole role)
    : world_(&world), className_(std::move(className)), role_(role) {
  // Items skip this, so their serial stays 0 and their registry_ stays empty, which makes the
  // destructor's lock give null.
  if (role_ == ContextRole::Screen) registry_ = world.System<BindingRegistry>().Add(this, serial_);
}

// The derived class's bound members are already destroyed here, so neither the callbacks nor the
// removal may follow values_ or lists_. The registry is held weakly because it may be gone before
// the context.
BindingContext::~BindingContext() {
  for (auto& fn : onDestroy_) fn();
  if (auto state = registry_.lock()) BindingRegistry::Remove(*state, this);
}

// Values and lists share one set of names, since GetValue and Dump tell them apart by name alone.
void BindingContext::Register(BoundValueBase* v) {
  if (FindValue(v->Name()) || FindList(v->Name()))
    throw BindingError(Qualified(v->Name()) + " is declared twice");
  values_.push_back(v);
}

void BindingContext::Register(BoundListBase* l) {
  if (FindValue(l->Name()) || FindList(l->Name()))
    throw BindingError(Qualified(l->Name()) + " is declared twice");
  lists_.push_back(l);
}

BoundValueBase* BindingContext::FindValue(const std::string& name) const {
  for (auto* v : values_)
    if (v->Name() == name) return v;
  return nullptr;
}

BoundListBase* BindingContext::FindList(const std::string& name) const {
  for (auto* l : lists_)
    if (l->Name() == name) return l;
  return nullptr;
}

BoundValueBase& BindingContext::Value(const std::string& name) const {
  if (auto* v = FindValue(name)) return *v;
  throw BindingError("no value \"" + Qualified(name) + "\"");
}

BoundListBase& BindingContext::List(const std::string& name) const {
  if (auto* l = FindList(name)) return *l;
  throw BindingError("no list \"" + Qualified(name) + "\"");
}

void BindingContext::AddCommand(const std::string& name, std::function<void()> fn) { commands_.push_back({name, std::move(fn)}); }
void BindingContext::AddIntCommand(const std::string& name, std::function<void(int)> fn) { commands_.push_back({name, std::move(fn)}); }
void BindingContext::AddBoolCommand(const std::string& name, std::function<void(bool)> fn) {
  commands_.push_back({name, std::move(fn)});
}

// The first match wins, so adding a second command under a used name does not replace the first.
const BindingContext::Command* BindingContext::FindCommand(const std::string& name) const {
  for (const auto& c : commands_)
    if (c.name == name) return &c;
  return nullptr;
}

bool BindingContext::HasCommand(const std::string& name) const { return FindCommand(name) != nullptr; }

std::vector<std::string> BindingContext::CommandNames() const {
  std::vector<std::string> out;
  for (const auto& c : commands_) out.push_back(c.name);
  return out;
}

void BindingContext::Invoke(const std::string& name, CommandArg arg) {
  const Command* c = FindCommand(name);
  if (!c) throw BindingError("no command \"" + Qualified(name) + "\"");
  // Copy: the command may replace the context's commands or end the context.
  auto fn = c->fn;
  // The stored function's type decides which argument is accepted, with no conversion: true given
  // to an int command throws instead of passing 1.
  if (auto* f0 = std::get_if<std::function<void()>>(&fn)) {
    if (!std::holds_alternative<std::monostate>(arg)) throw BindingError("command \"" + Qualified(name) + "\" takes no argument");
    (*f0)();
  } else if (auto* fi = std::get_if<std::function<void(int)>>(&fn)) {
    if (!std::holds_alternative<int>(arg)) throw BindingError("command \"" + Qualified(name) + "\" takes an int argument");
    (*fi)(std::get<int>(arg));
  } else if (auto* fb = std::get_if<std::function<void(bool)>>(&fn)) {
    if (!std::holds_alternative<bool>(arg)) throw BindingError("command \"" + Qualified(name) + "\" takes a bool argument");
    (*fb)(std::get<bool>(arg));
  }
}

void BindingContext::InvokeJson(const std::string& name, const Json& arg) {
  if (arg.is_null()) return Invoke(name);
  if (arg.is_boolean()) return Invoke(name, arg.get<bool>());
  // The range test comes before the narrowing to int, so 3000000000 is refused, not wrapped. A
  // number written as 2.0 is a float in JSON and is refused too.
  if (arg.is_number_integer() && arg.get<long long>() >= INT32_MIN && arg.get<long long>() <= INT32_MAX)
    return Invoke(name, int(arg.get<long long>()));
  throw BindingError("command \"" + Qualified(name) + "\" given an argument that is neither an int nor a bool");
}

namespace {
// "Name[12]" -> Name, 12; "Name" -> Name, npos.
std::string SplitIndex(const std::string& seg, std::size_t& index, const std::string& where) {
  index = std::string::npos;
  auto open = seg.find('[');
  if (open == std::string::npos) return seg;
  // Requires the closing bracket at the very end and something between the two, so "Tips[]" and
  // "Tips[1]x" both throw.
  if (seg.back() != ']' || open + 2 > seg.size() - 1) throw BindingError("bad index in \"" + where + "\"");
  const std::string digits = seg.substr(open + 1, seg.size() - open - 2);
  // Nine digits at most keeps the number below what unsigned long holds on every platform, so
  // stoul cannot overflow. Signs and spaces are refused as well.
  if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw BindingError("bad index in \"" + where + "\"");
  index = std::stoul(digits);
  return seg.substr(0, open);
}
}  // namespace

// For "Tips[2].Name" the first segment moves ctx to item 2 of Tips, and "Name" comes back in last.
// The last segment is not split or looked up here, so it may still hold an index or an unknown
// name.
BindingContext& BindingContext::Walk(const std::string& path, std::string& last) {
  BindingContext* ctx = this;
  std::size_t start = 0;
  while (true) {
    auto dot = path.find('.', start);
    std::string seg = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // Catches an empty path, a leading dot and a trailing one, as in "Tips[0].".
    if (seg.empty()) throw BindingError("bad path \"" + Qualified(path) + "\"");
    if (dot == std::string::npos) {
      last = seg;
      return *ctx;
    }
    std::size_t index;
    std::string name = SplitIndex(seg, index, Qualified(path));
    if (index == std::string::npos) throw BindingError("\"" + ctx->Qualified(seg) + "\" is not a list item");
    BoundListBase& list = ctx->List(name);
    // Indexes start at 0, so an index equal to the size is already past the end.
    if (index >= list.Size())
      throw BindingError("\"" + ctx->Qualified(seg) + "\" is past the end of the list (" + std::to_string(list.Size()) + " items)");
    ctx = &list.ItemAt(index);
    start = dot + 1;
  }
}

Json BindingContext::GetValue(const std::string& path) const {
  std::string last;
  // Walk is non-const only because it hands out a context that can be changed; this method just
  // reads from it.
  BindingContext& ctx = const_cast<BindingContext*>(this)->Walk(path, last);
  std::size_t index;
  std::string name = SplitIndex(last, index, Qualified(path));
  if (index != std::string::npos) {
    BoundListBase& list = ctx.List(name);
    if (index >= list.Size()) throw BindingError("\"" + ctx.Qualified(last) + "\" is past the end of the list");
    return list.ItemAt(index).Dump();
  }
  // The order of the two lookups does not matter, because Register refuses a name used by both.
  if (auto* v = ctx.FindValue(name)) return v->ToJson();
  if (auto* l = ctx.FindList(name)) return l->ToJson();
  throw BindingError("no value \"" + ctx.Qualified(name) + "\"");
}

void BindingContext::SetValue(const std::string& path, const Json& value) {
  std::string last;
  BindingContext& ctx = Walk(path, last);
  // Only a single value can be set. A path that ends in a list or an indexed item throws here,
  // because Value searches the values alone.
  ctx.Value(last).SetJson(value);
}

Json BindingContext::Dump() const {
  Json o = Json::object();
  for (auto* v : values_) o[v->Name()] = v->ToJson();
  // Each list dumps its items through this same method, so nested lists come out in full.
  for (auto* l : lists_) o[l->Name()] = l->ToJson();
  return o;
}

}  // namespace engine
