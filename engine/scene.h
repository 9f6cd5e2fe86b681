#pragma once
// Builds objects from scene and template files.
//
// Scene file "scenes/<Name>.json": {"objects": [OBJECT, ...]}
// Template file "templates/<Name>.json": OBJECT, with a "name"
// OBJECT: {"name", "tag", "layer" (number or name), "active", "hidden",
//          "persistent", "position", "rotation" (Euler degrees), "scale",
//          "components": [{"type": "Class", "enabled": true, <fields>...}],
//          "children": [OBJECT, ...]}
//   or a template instance: {"template": "Name", <the keys above>,
//          "overrides": {"Class": {<fields>}, "Child/Path:Class": {...}}}
// Object references are "/"-separated name paths: from the scene's top-level
// objects in a scene, from the template's root (or ".") in a template.
//
// Positions and scales stay within kMaxCoordinate of the origin.
//
// Building makes unborn objects (no hooks run). On any error everything made
// so far is discarded and a LoadError names the file and the JSON path.

#include <memory>
#include <string>
#include <vector>

#include "engine/reflect.h"

namespace engine {

class World;

/// Metres from the origin a position or scale may reach: a hundred times the
/// town's own extent (its farthest object stands about 100 m out), so that a
/// slip of the keyboard cannot make the navigation bake span a continent.
inline constexpr float kMaxCoordinate = 10000;

class SceneBuilder {
 public:
  explicit SceneBuilder(World& world);
  ~SceneBuilder();

  void BuildScene(const std::string& name);
  GameObject* BuildTemplate(const std::string& name);

  /// The top-level objects, now belonging to a scene.
  std::vector<GameObject*> TakeRoots(int sceneId);
  /// Ownership of every object made, for the world to adopt.
  std::vector<std::unique_ptr<GameObject>> TakeAll();

 private:
  struct Scope;
  struct PendingFields {
    Component* component;
    const Json* fields;
    std::string file;
    std::string path;
    Scope* scope;
  };
  GameObject* BuildObject(const Json& spec, const std::string& file, const std::string& path, GameObject* parent, Scope& scope,
                          int depth);
  GameObject* BuildInstance(const Json& spec, const std::string& file, const std::string& path, GameObject* parent, Scope& scope,
                            int depth);
  void ApplyCommon(GameObject& o, const Json& spec, const std::string& file, const std::string& path, bool isInstance);
  void AddComponents(GameObject& o, const Json& list, const std::string& file, const std::string& path, Scope& scope);
  void ApplyFields();
  void Discard();

  World& world_;
  std::vector<std::unique_ptr<GameObject>> made_;
  std::vector<GameObject*> roots_;
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::vector<PendingFields> pending_;
  std::vector<std::string> templateStack_;
  bool taken_ = false;
};

}  // namespace engine
