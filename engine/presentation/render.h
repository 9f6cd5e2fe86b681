#pragma once
// Render state stand-ins: plain state that tests read and a front end draws.
// Shared materials by name, per-renderer property blocks, renderers, 3D text
// labels, and the scene's fog and skybox.

#include <map>
#include <memory>
#include <string>

#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {

/// r, g, b, a in 0..1.
using Colour = glm::vec4;
inline const Colour kWhite{1, 1, 1, 1};

/// Shader properties by name. Unset properties read as the fallback given.
struct ShaderProperties {
  std::map<std::string, float> floats;
  std::map<std::string, Colour> colours;
  std::map<std::string, std::string> textures;  ///< Texture names.
  std::map<std::string, Vec2> offsets;          ///< Texture offsets, by texture property.

  void SetFloat(const std::string& p, float v) { floats[p] = v; }
  void SetColour(const std::string& p, const Colour& c) { colours[p] = c; }
  void SetTexture(const std::string& p, const std::string& t) { textures[p] = t; }
  void SetTextureOffset(const std::string& p, const Vec2& o) { offsets[p] = o; }
  bool HasFloat(const std::string& p) const { return floats.count(p) != 0; }
  bool HasColour(const std::string& p) const { return colours.count(p) != 0; }
  bool HasTexture(const std::string& p) const { return textures.count(p) != 0; }
  bool HasTextureOffset(const std::string& p) const { return offsets.count(p) != 0; }
  float GetFloat(const std::string& p, float fallback = 0) const;
  Colour GetColour(const std::string& p, const Colour& fallback = kWhite) const;
  std::string GetTexture(const std::string& p, const std::string& fallback = "") const;
  Vec2 GetTextureOffset(const std::string& p, const Vec2& fallback = Vec2(0)) const;
  bool Empty() const { return floats.empty() && colours.empty() && textures.empty() && offsets.empty(); }
  void Clear() { *this = {}; }
  bool operator==(const ShaderProperties&) const = default;
};

/// A per-renderer override of its material's properties.
using PropertyBlock = ShaderProperties;

/// A material shared by every renderer that names it: a change shows on all.
struct Material {
  std::string name;
  std::string shader;
  ShaderProperties properties;
};

/// The world's materials by name. A name seen for the first time gets the
/// asset "materials/<name>.json" when there is one:
///   {"shader": "Standard", "floats": {"_Alpha": 1}, "colours": {"_Color": [1, 1, 1, 1]},
///    "textures": {"_MainTex": "Grass"}, "offsets": {"_MainTex": [0, 0]}}
/// and is otherwise empty (white, no textures).
class MaterialLibrary : public WorldSystem {
 public:
  explicit MaterialLibrary(World& world) : world_(world) {}
  /// Throws LoadError when the material's asset is malformed.
  Material& Get(const std::string& name);
  const Material* Find(const std::string& name) const;
  std::size_t Count() const { return materials_.size(); }

 private:
  World& world_;
  std::map<std::string, std::unique_ptr<Material>> materials_;
};

/// A mesh renderer: drawn while enabled on an active object.
class Renderer : public Component {
 public:
  std::string material;  ///< Shared material name.
  static void Fields(FieldList<Renderer>& f) { f("material", &Renderer::material); }

  bool Visible() const { return IsActiveAndEnabled(); }
  const std::string& MaterialName() const { return material; }
  void SetMaterial(const std::string& name) { material = name; }
  /// The shared material; a change reaches every renderer using it.
  Material& SharedMaterial();

  void SetPropertyBlock(const PropertyBlock& block) { block_ = block; }
  const PropertyBlock& GetPropertyBlock() const { return block_; }
  void ClearPropertyBlock() { block_.Clear(); }

  // What would be drawn: the block over the material.
  float EffectiveFloat(const std::string& p, float fallback = 0);
  Colour EffectiveColour(const std::string& p, const Colour& fallback = kWhite);
  std::string EffectiveTexture(const std::string& p, const std::string& fallback = "");
  Vec2 EffectiveTextureOffset(const std::string& p, const Vec2& fallback = Vec2(0));

 private:
  PropertyBlock block_;
};

/// A text label in the 3D scene (names, counters, speech).
class Text3D : public Component {
 public:
  std::string text;
  Colour colour = kWhite;
  float fontSize = 1;  ///< World units per line. [Limit: > 0]
  static void Fields(FieldList<Text3D>& f) { f("text", &Text3D::text)("colour", &Text3D::colour)("fontSize", &Text3D::fontSize); }
  void SetText(std::string t) { text = std::move(t); }
  const std::string& Text() const { return text; }
};

/// Scene-wide render settings.
class RenderSettings : public WorldSystem {
 public:
  explicit RenderSettings(World&) {}
  bool fog = false;
  Colour fogColour{0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0.01f;           ///< Exponential fog per metre. [Limit: >= 0]
  std::string skybox;                 ///< Material name of the sky; empty: none.
  Colour ambient{0.2f, 0.2f, 0.2f, 1};
  int screenWidth = 1920;             ///< Pixels. [Limit: > 0]
  int screenHeight = 1080;            ///< Pixels. [Limit: > 0]
};

/// Puts a scene's fog, sky and ambient light into the world's render
/// settings when the scene's object is created.
class SceneRenderSettings : public Component {
 public:
  bool fog = false;
  Colour fogColour{0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0.01f;
  std::string skybox;
  Colour ambient{0.2f, 0.2f, 0.2f, 1};
  static void Fields(FieldList<SceneRenderSettings>& f) {
    f("fog", &SceneRenderSettings::fog)("fogColour", &SceneRenderSettings::fogColour)("fogDensity", &SceneRenderSettings::fogDensity)(
        "skybox", &SceneRenderSettings::skybox)("ambient", &SceneRenderSettings::ambient);
  }
  void OnCreated() override;
};

}  // namespace engine
