/*
 * Turns scene and template JSON into trees of game objects. Building runs in two passes: the first
 * creates objects and attaches components, queuing their field data in pending_, and ApplyFields
 * then reads the fields, so that a field can refer to an object listed later. Each queued entry
 * carries a scope that decides where its object paths are looked up. The builder owns everything
 * it makes until TakeAll; if it is destroyed earlier, for instance by a LoadError, it discards the
 * objects and frees their slots. The World functions at the end check templates by trial building
 * and translate layer names.
 */
#include "engine/scene.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace engine {

namespace {
constexpr int kMaxDepth = 64;  // nesting of children and template instances

const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "hidden", "persistent", "position", "rotation",
                                   "scale", "components", "children", "template", "overrides"};

bool IsObjectKey(const std::string& k) {
  return std::find(std::begin(kObjectKeys), std::end(kObjectKeys), k) != std::end(kObjectKeys);
}
}  // namespace

// Where object paths in field data start: at a template's root or among a scene's top-level
// objects. Scopes are held by pointer, so the addresses kept in pending_ stay valid while scopes_
// grows.
struct SceneBuilder::Scope {
  GameObject* templateRoot = nullptr;  ///< Set inside a template.
  std::vector<GameObject*> roots;      ///< A scene's top-level objects.
};

namespace {
// Looks up object paths for the field readers within one scope. Its file and path must be set
// before each read, as Fail puts them in the error.
class Resolver : public FieldContext {
 public:
  Resolver(World& world, std::vector<GameObject*> roots, GameObject* templateRoot)
      : world_(world), roots_(std::move(roots)), templateRoot_(templateRoot) {}

  GameObject* ResolveObject(const std::string& p) override {
    GameObject* found = nullptr;
    if (templateRoot_) {
      // Inside a template, an empty path or "." means the root, and other paths are relative to
      // it.
      found = (p.empty() || p == ".") ? templateRoot_ : templateRoot_->FindChild(p);
    } else {
      auto slash = p.find('/');
      std::string first = p.substr(0, slash);
      for (auto* r : roots_) {
        // Root names may repeat: for "Gate/Lever" with two roots called Gate, the second is tried
        // when the first has no Lever.
        if (r->Name() != first) continue;
        found = slash == std::string::npos ? r : r->FindChild(p.substr(slash + 1));
        if (found) break;
      }
    }
    if (!found) Fail("no object at \"" + p + "\"");
    return found;
  }

  void CheckTemplate(const std::string& name) override {
    try {
      world_.CheckTemplate(name);
    } catch (const LoadError& e) {
      // Reported again at the field that names the template, with the original error as its
      // explanation.
      Fail("template \"" + name + "\" does not load: " + e.what());
    }
  }

 private:
  World& world_;
  std::vector<GameObject*> roots_;
  GameObject* templateRoot_;
};
}  // namespace

SceneBuilder::SceneBuilder(World& world) : world_(world) {}

SceneBuilder::~SceneBuilder() {
  if (!taken_) Discard();
}

void SceneBuilder::Discard() {
  for (auto& o : made_) {
    // The slot numbers are read from the objects, so they must be freed before made_ is cleared.
    for (auto& c : o->components_) world_.FreeSlot(c->slot_);
    world_.FreeSlot(o->slot_);
  }
  made_.clear();
  roots_.clear();
}

void SceneBuilder::BuildScene(const std::string& name) {
  const Json& doc = world_.assets_.Get("scenes", name);
  const std::string file = world_.assets_.PathOf("scenes", name);
  if (!doc.is_object()) throw LoadError(file, "", "expected an object with \"objects\"");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects") throw LoadError(file, "/" + it.key(), "unknown key \"" + it.key() + "\"");
  if (!doc.contains("objects") || !doc["objects"].is_array()) throw LoadError(file, "/objects", "expected an array of objects");
  scopes_.push_back(std::make_unique<Scope>());
  Scope& scope = *scopes_.back();
  const Json& objects = doc["objects"];
  for (std::size_t i = 0; i < objects.size(); ++i) {
    GameObject* o = BuildObject(objects[i], file, "/objects/" + std::to_string(i), nullptr, scope, 0);
    roots_.push_back(o);
    scope.roots.push_back(o);
  }
  // Runs only after the last object exists; reading fields inside the loop would fail on
  // references to later objects.
  ApplyFields();
}

GameObject* SceneBuilder::BuildTemplate(const std::string& name) {
  scopes_.push_back(std::make_unique<Scope>());
  // A minimal instance spec sends the template through the same path as a placed one. The empty
  // file name tells BuildInstance that there is no placing file to blame.
  Json spec = {{"template", name}};
  GameObject* root = BuildInstance(spec, "", "", nullptr, *scopes_.back(), 0);
  roots_.push_back(root);
  ApplyFields();
  return root;
}

// Creates one object and, recursively, its children. Component fields are only queued here, and a
// spec with a "template" key goes to BuildInstance instead.
GameObject* SceneBuilder::BuildObject(const Json& spec, const std::string& file, const std::string& path, GameObject* parent,
                                      Scope& scope, int depth) {
  if (depth > kMaxDepth) throw LoadError(file, path, "objects nest too deep");
  if (!spec.is_object()) throw LoadError(file, path, "expected an object");
  if (spec.contains("template")) return BuildInstance(spec, file, path, parent, scope, depth);
  // "overrides" is a known key but has a meaning only on an instance, so it is refused here.
  for (auto it = spec.begin(); it != spec.end(); ++it)
    if (!IsObjectKey(it.key()) || it.key() == "overrides")
      throw LoadError(file, path + "/" + it.key(), "unknown key \"" + it.key() + "\"");

  std::string objName = "Object";
  if (spec.contains("name")) {
    if (!spec["name"].is_string()) throw LoadError(file, path + "/name", "expected a string");
    objName = spec["name"].get<std::string>();
  }
  auto owned = world_.NewObject(objName);
  GameObject* o = owned.get();
  // Handed to made_ before anything below can throw, so that Discard also covers a half-built
  // object.
  made_.push_back(std::move(owned));
  if (parent) {
    // Parent and child links are plain pointers; ownership stays in made_.
    o->parent_ = parent;
    parent->children_.push_back(o);
  }
  ApplyCommon(*o, spec, file, path, false);
  if (spec.contains("components")) AddComponents(*o, spec["components"], file, path + "/components", scope);
  if (spec.contains("children")) {
    const Json& ch = spec["children"];
    if (!ch.is_array()) throw LoadError(file, path + "/children", "expected an array of objects");
    for (std::size_t i = 0; i < ch.size(); ++i) BuildObject(ch[i], file, path + "/children/" + std::to_string(i), o, scope, depth + 1);
  }
  return o;
}

// Builds the template's tree under parent, then layers the placing spec over it: common keys,
// extra components, extra children and finally overrides.
GameObject* SceneBuilder::BuildInstance(const Json& spec, const std::string& file, const std::string& path, GameObject* parent,
                                        Scope& scope, int depth) {
  if (depth > kMaxDepth) throw LoadError(file, path, "templates nest too deep");
  for (auto it = spec.begin(); it != spec.end(); ++it)
    if (!IsObjectKey(it.key())) throw LoadError(file, path + "/" + it.key(), "unknown key \"" + it.key() + "\"");
  if (!spec["template"].is_string()) throw LoadError(file, path + "/template", "expected a template name");
  const std::string name = spec["template"].get<std::string>();
  // templateStack_ holds the templates now being built, so A placing B placing A is refused here.
  // The same template used twice side by side is fine, because its name is popped in between.
  if (std::find(templateStack_.begin(), templateStack_.end(), name) != templateStack_.end())
    throw LoadError(file, path + "/template", "template \"" + name + "\" contains itself");
  const std::string tfile = world_.assets_.PathOf("templates", name);
  const Json* tdoc;
  try {
    tdoc = &world_.assets_.Get("templates", name);
  } catch (const LoadError& e) {
    // A missing template is the placing file's error; a broken one is its own file's.
    if (file.empty() || !world_.assets_.Absent("templates", name)) throw;
    throw LoadError(file, path + "/template", "missing template \"" + name + "\" (" + e.Message() + ")");
  }
  if (tdoc->is_object() && tdoc->contains("template")) throw LoadError(tfile, "/template", "a template's root cannot be an instance");
  // Every template names its clones; a root without one is a blanked or cut file.
  if (tdoc->is_object() && !tdoc->contains("name")) throw LoadError(tfile, "/name", "a template's root needs a \"name\"");

  templateStack_.push_back(name);
  // The template gets its own scope, so paths in its fields mean objects inside this copy and not
  // those of the surrounding scene.
  scopes_.push_back(std::make_unique<Scope>());
  Scope& inner = *scopes_.back();
  GameObject* root = BuildObject(*tdoc, tfile, "", parent, inner, depth + 1);
  // Can be set after the build because scopes are not consulted until ApplyFields.
  inner.templateRoot = root;
  templateStack_.pop_back();

  // The instance's own keys, read in the file that places it.
  ApplyCommon(*root, spec, file, path, true);
  // Uses the outer scope: paths written in the placing file are looked up from that file's
  // objects.
  if (spec.contains("components")) AddComponents(*root, spec["components"], file, path + "/components", scope);
  if (spec.contains("children")) {
    const Json& ch = spec["children"];
    if (!ch.is_array()) throw LoadError(file, path + "/children", "expected an array of objects");
    for (std::size_t i = 0; i < ch.size(); ++i)
      BuildObject(ch[i], file, path + "/children/" + std::to_string(i), root, scope, depth + 1);
  }
  if (spec.contains("overrides")) {
    const Json& ov = spec["overrides"];
    if (!ov.is_object()) throw LoadError(file, path + "/overrides", "expected an object");
    for (auto it = ov.begin(); it != ov.end(); ++it) {
      const std::string key = it.key(), opath = path + "/overrides/" + key;
      // Splits at the last colon: "Door/Hinge:Spinner" is the Spinner on Door/Hinge, while plain
      // "Spinner" is the one on the instance's root.
      auto colon = key.rfind(':');
      std::string objPath = colon == std::string::npos ? "" : key.substr(0, colon);
      std::string type = colon == std::string::npos ? key : key.substr(colon + 1);
      GameObject* target = objPath.empty() ? root : root->FindChild(objPath);
      if (!target) throw LoadError(file, opath, "no object at \"" + objPath + "\" in template \"" + name + "\"");
      Component* comp = nullptr;
      // With several components of one type on the object, the first takes the override.
      for (auto& c : target->components_)
        if (c->type_ && c->type_->name == type) { comp = c.get(); break; }
      if (!comp) throw LoadError(file, opath, "template \"" + name + "\" has no " + type + " there");
      if (!it.value().is_object()) throw LoadError(file, opath, "expected an object of fields");
      // Queued behind the template's own entries, so the override is applied later and wins. The
      // entry points into the JSON, which must therefore outlive ApplyFields.
      pending_.push_back({comp, &it.value(), file, opath, &scope});
    }
  }
  return root;
}

// Sets the keys that objects and instances share. An absent key changes nothing, so an instance
// keeps the template's value for it.
void SceneBuilder::ApplyCommon(GameObject& o, const Json& spec, const std::string& file, const std::string& path, bool isInstance) {
  // No roots are needed, since none of the values read here is an object path.
  Resolver ctx(world_, {}, nullptr);
  ctx.file = file;
  auto read = [&](const char* key, auto& out) {
    if (!spec.contains(key)) return false;
    ctx.path = path + "/" + key;
    ReadValue(spec[key], out, ctx);
    return true;
  };
  // A plain object got its name in BuildObject; an instance replaces the one its template gave.
  if (isInstance && spec.contains("name")) {
    std::string n;
    read("name", n);
    o.name_ = n;
  }
  std::string tag;
  if (read("tag", tag)) o.tag_ = tag;
  if (spec.contains("layer")) {
    const Json& l = spec["layer"];
    // Stays -1 for a value that is neither integer nor string, and an unknown name also gives -1,
    // so the range check catches both.
    int layer = -1;
    if (l.is_number_integer()) layer = l.get<int>();
    else if (l.is_string()) layer = world_.LayerByName(l.get<std::string>());
    if (layer < 0 || layer > 31)
      throw LoadError(file, path + "/layer",
                      l.is_string() ? "no layer \"" + l.get<std::string>() + "\" in " + world_.assets_.PathOf("config", "Layers")
                                    : "expected a layer number 0..31 or a known layer name");
    o.layer_ = layer;
  }
  bool flag;
  if (read("active", flag)) o.activeSelf_ = flag;
  if (read("hidden", flag)) o.hidden_ = flag;
  // Scene id 0 marks a persistent object. Only true acts: an instance saying false does not undo
  // its template's true.
  if (read("persistent", flag) && flag) o.sceneId_ = 0;
  Vec3 v;
  // Checks v as just read, so it must follow a successful read of the same key. The error path
  // names the axis, as in "/position/1" for y.
  auto bounded = [&](const char* key) {
    for (int i = 0; i < 3; ++i)
      if (!(std::abs(v[i]) <= kMaxCoordinate))
        throw LoadError(file, path + "/" + key + "/" + std::to_string(i),
                        "expected at most " + std::to_string(int(kMaxCoordinate)) + " m from the origin, not " + spec[key][i].dump());
    return v;
  };
  if (read("position", v)) o.transform.SetLocalPosition(bounded("position"));
  if (read("rotation", v)) o.transform.SetLocalEulerAngles(v);
  if (read("scale", v)) o.transform.SetLocalScale(bounded("scale"));
}

// Checks type and key names before attaching each component; the values themselves are read later
// by ApplyFields.
void SceneBuilder::AddComponents(GameObject& o, const Json& list, const std::string& file, const std::string& path, Scope& scope) {
  if (!list.is_array()) throw LoadError(file, path, "expected an array of components");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    const std::string cpath = path + "/" + std::to_string(i);
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      throw LoadError(file, cpath, "expected a component with a \"type\"");
    const std::string typeName = c["type"].get<std::string>();
    const ComponentType* type = ComponentRegistry::Global().Find(typeName);
    if (!type) throw LoadError(file, cpath + "/type", "unknown component \"" + typeName + "\"");
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it.key() == "type") continue;
      if (it.key() == "enabled") {
        if (!it.value().is_boolean()) throw LoadError(file, cpath + "/enabled", "expected true or false");
        continue;
      }
      if (!type->FindField(it.key()))
        throw LoadError(file, cpath + "/" + it.key(), "unknown field \"" + it.key() + "\" of " + typeName);
    }
    Component* comp = o.Attach(type->make(), type, type->hooks);
    // Set directly because "enabled" belongs to every component and is not in the field table.
    if (c.contains("enabled")) comp->enabled_ = c["enabled"].get<bool>();
    pending_.push_back({comp, &c, file, cpath, &scope});
  }
}

// Works in queue order, so later entries overwrite earlier ones. A list is replaced whole, but a
// nested struct changes only in the keys given: overriding one field of it leaves the template's
// others.
void SceneBuilder::ApplyFields() {
  for (auto& p : pending_) {
    Resolver ctx(world_, p.scope->roots, p.scope->templateRoot);
    ctx.file = p.file;
    const ComponentType* type = p.component->type_;
    for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
      if (it.key() == "type" || it.key() == "enabled") continue;
      const auto* f = type->FindField(it.key());
      ctx.path = p.path + "/" + it.key();
      // Override keys were not checked when queued, so an unknown one is first caught here.
      if (!f) ctx.Fail("unknown field \"" + it.key() + "\" of " + type->name);
      f->read(*p.component, it.value(), ctx);
    }
  }
  pending_.clear();
}

// Stamps the new objects with their scene and returns the roots, without giving up ownership: the
// caller must still call TakeAll, or the destructor destroys them.
std::vector<GameObject*> SceneBuilder::TakeRoots(int sceneId) {
  for (auto& o : made_)
    if (o->sceneId_ != 0) o->sceneId_ = sceneId;
  // A persistent root keeps its whole tree persistent.
  for (auto* r : roots_)
    if (r->sceneId_ == 0) r->KeepAcrossLoads();
  return roots_;
}

std::vector<std::unique_ptr<GameObject>> SceneBuilder::TakeAll() {
  // Turns off the destructor's Discard, which would otherwise be the one to free the slots.
  taken_ = true;
  return std::move(made_);
}

// --- World parts that need the builder ---

void World::CheckTemplate(const std::string& name) {
  // A template still being checked counts as good for now. Without this, two templates naming each
  // other in fields would check each other without end.
  if (templatesChecked_.count(name) || templatesChecking_.count(name)) return;
  templatesChecking_.insert(name);
  try {
    SceneBuilder builder(*this);
    // A trial build whose result is thrown away: nothing takes the objects, so the builder's
    // destructor discards them.
    builder.BuildTemplate(name);
  } catch (...) {
    // A failure is not remembered, so the next call tries the template again.
    templatesChecking_.erase(name);
    throw;
  }
  templatesChecking_.erase(name);
  templatesChecked_.insert(name);
}

// Gives the number of a named layer, or -1 when the name is unknown. The table is read from the
// config on first need and then kept.
int World::LayerByName(const std::string& name) {
  if (!layerNamesLoaded_) {
    // Only a named layer needs the file; a file that is there must be whole.
    if (name != "Default" || !assets_.Absent("config", "Layers")) {
      const std::string file = assets_.PathOf("config", "Layers");
      if (assets_.Absent("config", "Layers"))
        throw LoadError(file, "", "no such config \"Layers\", which names the layer \"" + name + "\"");
      const Json& j = assets_.Get("config", "Layers");
      if (!j.is_object()) throw LoadError(file, "", "expected an object of layer names and numbers");
      // "Default" is layer 0 unless the file itself lists it with another number.
      std::unordered_map<std::string, int> names{{"Default", 0}};
      for (auto it = j.begin(); it != j.end(); ++it) {
        const Json& v = it.value();
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31)
          throw LoadError(file, "/" + it.key(), "expected a layer number 0..31");
        names[it.key()] = v.get<int>();
      }
      // Stored only once the whole file has passed, so an error midway leaves the old table in
      // place.
      layerNames_ = std::move(names);
      layerNamesLoaded_ = true;
    } else {
      // layerNamesLoaded_ stays false here, so a later request for another name still looks for
      // the file.
      layerNames_ = {{"Default", 0}};
    }
  }
  auto it = layerNames_.find(name);
  return it == layerNames_.end() ? -1 : it->second;
}

std::string World::LayerName(int layer) {
  // Called only to fill the table. A layer without a name comes back as its number, such as "7";
  // if several names share a number, which one is returned is unspecified.
  LayerByName("Default");
  for (auto& [n, l] : layerNames_)
    if (l == layer) return n;
  return std::to_string(layer);
}

}  // namespace engine
