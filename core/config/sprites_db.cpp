#include "core/config/sprites_db.h"

#include <memory>

namespace core {

namespace {

class NoReferences final : public engine::FieldContext {
 public:
  engine::GameObject* ResolveObject(const std::string& p) override { Fail("the sprite table holds no object references"); }
  void CheckTemplate(const std::string& name) override { Fail("the sprite table holds no templates"); }
};

class SpritesDbStore final : public engine::WorldSystem {
 public:
  explicit SpritesDbStore(engine::World& world) : world_(world) {}
  const SpritesDb& Get() {
    if (!db_) {
      NoReferences ctx;
      ctx.file = world_.Assets().PathOf("config", "SpritesDb");
      // Filled as a local first: if ReadStruct throws, db_ stays null and the next Get tries the
      // load again.
      auto db = std::make_unique<SpritesDb>();
      engine::ReadStruct(world_.Assets().Get("config", "SpritesDb"), *db, ctx);
      db_ = std::move(db);
    }
    return *db_;
  }

 private:
  engine::World& world_;
  std::unique_ptr<SpritesDb> db_;
};

}  // namespace

const SpritesDb& SpritesDb::I(engine::World& world) { return world.System<SpritesDbStore>().Get(); }

const Sprite* SpritesDb::LoadSprite(engine::World& world, const std::string& id) { return I(world).Find(id); }

const Sprite* SpritesDb::Find(const std::string& id) const {
  // A linear search; the returned pointer points into Sprites, so it is valid only while that
  // vector stays unchanged.
  for (const auto& s : Sprites)
    if (s.Name == id) return &s;
  return nullptr;
}

}  // namespace core
