#pragma once
// The sprite table that screens look up by name, read once per world from
// the configuration asset "config/SpritesDb.json".

#include <string>
#include <vector>

#include "engine/reflect.h"
#include "engine/world.h"

namespace core {

/// A picture the screens show; the front end draws Texture.
struct Sprite {
  std::string Name;     ///< The key screens ask by (a unit's IconId).
  std::string Texture;  ///< Image file under the front end's textures.
  static void Fields(engine::FieldList<Sprite>& f) { f("Name", &Sprite::Name)("Texture", &Sprite::Texture); }
};

class SpritesDb {
 public:
  std::vector<Sprite> Sprites;
  static void Fields(engine::FieldList<SpritesDb>& f) { f("Sprites", &SpritesDb::Sprites); }

  /// The world's asset, loaded by name "SpritesDb" on first use and kept.
  /// Throws engine::LoadError when it is missing or malformed.
  static const SpritesDb& I(engine::World& world);
  /// The first sprite of that name, or null.
  static const Sprite* LoadSprite(engine::World& world, const std::string& id);
  const Sprite* Find(const std::string& id) const;
};

}  // namespace core
