/*
 * Resolves the properties each renderer would be drawn with and loads the materials behind them. A
 * Renderer keeps a material name and a property block of its own; the Effective calls try the
 * block, then the shared material from the world's MaterialLibrary, then the caller's fallback.
 * The library builds a material the first time its name is asked for, from a JSON asset if one
 * exists, and hands out the same object from then on.
 */
#include "engine/presentation/render.h"

namespace engine {

CASTLE_COMPONENT(Renderer);
CASTLE_COMPONENT(Text3D);
CASTLE_COMPONENT(SceneRenderSettings);

float ShaderProperties::GetFloat(const std::string& p, float fallback) const {
  auto it = floats.find(p);
  return it == floats.end() ? fallback : it->second;
}
Colour ShaderProperties::GetColour(const std::string& p, const Colour& fallback) const {
  auto it = colours.find(p);
  return it == colours.end() ? fallback : it->second;
}
std::string ShaderProperties::GetTexture(const std::string& p, const std::string& fallback) const {
  auto it = textures.find(p);
  return it == textures.end() ? fallback : it->second;
}
Vec2 ShaderProperties::GetTextureOffset(const std::string& p, const Vec2& fallback) const {
  auto it = offsets.find(p);
  return it == offsets.end() ? fallback : it->second;
}

namespace {
// Reads the optional material asset with the same checks as scene data.
class MaterialReader : public FieldContext {
 public:
  // There is no return statement after Fail, so both overrides rely on Fail leaving by an
  // exception.
  GameObject* ResolveObject(const std::string&) override { Fail("materials cannot name objects"); }
  void CheckTemplate(const std::string&) override { Fail("materials cannot name templates"); }
};

struct MaterialAsset {
  std::string shader;
  std::map<std::string, float> floats;
  std::map<std::string, Colour> colours;
  std::map<std::string, std::string> textures;
  std::map<std::string, Vec2> offsets;
};

template <class V>
void ReadMap(const Json& doc, const char* key, std::map<std::string, V>& out, MaterialReader& ctx) {
  // Sections are optional: an absent one leaves the map as it was.
  if (!doc.contains(key)) return;
  ctx.path = std::string("/") + key;
  const Json& m = doc[key];
  if (!m.is_object()) ctx.Fail("expected an object of properties");
  for (auto it = m.begin(); it != m.end(); ++it) {
    // Set before each read so that an error names the exact property, such as /floats/_Alpha.
    ctx.path = std::string("/") + key + "/" + it.key();
    V v{};
    ReadValue(it.value(), v, ctx);
    out[it.key()] = v;
  }
}
}  // namespace

// The map holds each material through a unique_ptr, so a returned reference stays valid while
// further materials are added.
Material& MaterialLibrary::Get(const std::string& name) {
  auto it = materials_.find(name);
  if (it != materials_.end()) return *it->second;
  auto m = std::make_unique<Material>();
  m->name = name;
  auto& assets = world_.Assets();
  // An empty name, or one containing "..", never reaches the asset store; it gets a blank
  // material, as a name with no asset does.
  if (!name.empty() && name.find("..") == std::string::npos && assets.Exists("materials", name)) {
    const Json& doc = assets.Get("materials", name);
    MaterialReader ctx;
    ctx.file = assets.PathOf("materials", name);
    if (!doc.is_object()) ctx.Fail("expected an object");
    // Unknown keys are refused before any value is read, so a section misspelt as "colors" is an
    // error rather than silently ignored.
    for (auto k = doc.begin(); k != doc.end(); ++k)
      if (k.key() != "shader" && k.key() != "floats" && k.key() != "colours" && k.key() != "textures" && k.key() != "offsets") {
        ctx.path = "/" + k.key();
        ctx.Fail("unknown key \"" + k.key() + "\"");
      }
    if (doc.contains("shader")) {
      ctx.path = "/shader";
      ReadValue(doc["shader"], m->shader, ctx);
    }
    ReadMap(doc, "floats", m->properties.floats, ctx);
    ReadMap(doc, "colours", m->properties.colours, ctx);
    ReadMap(doc, "textures", m->properties.textures, ctx);
    ReadMap(doc, "offsets", m->properties.offsets, ctx);
  }
  // Stored only after every read has succeeded, so a malformed asset leaves no half-filled entry
  // and the next Get tries again.
  return *(materials_[name] = std::move(m));
}

// Never loads anything: a name that has not yet gone through Get gives null.
const Material* MaterialLibrary::Find(const std::string& name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second.get();
}

Material& Renderer::SharedMaterial() { return world().System<MaterialLibrary>().Get(material); }

// Presence in the block decides, not the value: a block holding 0 wins over a material holding 1,
// and clearing the block brings the 1 back.
float Renderer::EffectiveFloat(const std::string& p, float fallback) {
  if (block_.HasFloat(p)) return block_.GetFloat(p);
  return SharedMaterial().properties.GetFloat(p, fallback);
}
Colour Renderer::EffectiveColour(const std::string& p, const Colour& fallback) {
  if (block_.HasColour(p)) return block_.GetColour(p);
  return SharedMaterial().properties.GetColour(p, fallback);
}
std::string Renderer::EffectiveTexture(const std::string& p, const std::string& fallback) {
  if (block_.HasTexture(p)) return block_.GetTexture(p);
  return SharedMaterial().properties.GetTexture(p, fallback);
}
Vec2 Renderer::EffectiveTextureOffset(const std::string& p, const Vec2& fallback) {
  if (block_.HasTextureOffset(p)) return block_.GetTextureOffset(p);
  return SharedMaterial().properties.GetTextureOffset(p, fallback);
}

// The values are copied once, so later changes to this component do not reach the world's
// settings, and the component created last wins.
void SceneRenderSettings::OnCreated() {
  auto& rs = world().System<RenderSettings>();
  rs.fog = fog;
  rs.fogColour = fogColour;
  rs.fogDensity = fogDensity;
  rs.skybox = skybox;
  rs.ambient = ambient;
}

}  // namespace engine
