/*
 * Folds the clock, the objects with their components, the hooks' additions and the saved files
 * into one running hash. Order is part of the result, so each value must be fed in a repeatable
 * sequence; moving a call changes every fingerprint.
 */
#include "engine/snapshot/state_hash.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <typeinfo>
#include <vector>

#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {

void StateHasher::Bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    h_ ^= p[i];
    h_ *= 0x100000001b3ull;
  }
}

// The length goes first so that boundaries count: "ab" then "c" differs from "a" then "bc".
void StateHasher::Text(std::string_view text) {
  U64(text.size());
  Bytes(text.data(), text.size());
}

std::string StateHasher::Hex() const {
  // Sixteen digits and the terminating zero.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h_));
  return text;
}

void HashDataFolder(const std::string& folder, StateHasher& h) {
  namespace fs = std::filesystem;
  // With an error code, a missing or unreadable folder ends the listing instead of throwing.
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // Temporaries and the running copy's lock are no part of the saves.
    if (it->path().extension() == ".tmp" || it->path().extension() == ".lock") continue;
    files.push_back(it->path());
  }
  // Directory order is unspecified, so sorting keeps equal folders equal in hash.
  std::sort(files.begin(), files.end());
  for (const auto& p : files) {
    std::ifstream in(p, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    h.Text(p.filename().string());
    h.Text(content);
  }
}

std::string HashWorldState(World& world, const ComponentHashHook& extra, const WorldHashHook& more) {
  StateHasher h;
  h.U64(world.Clock().frame);
  h.F64(world.Clock().time);
  for (const GameObject* o : world.Objects()) {
    h.Text(o->Name());
    h.U64(o->ActiveInHierarchy() ? 1 : 0);
    const Vec3 p = o->transform.Position();
    const Quat q = o->transform.Rotation();
    for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) h.F32(v);
    for (const auto& c : o->Components()) {
      // Components already marked destroyed are left out.
      if (c->Destroyed()) continue;
      // The registered name is preferred; the compiler's own type name serves for unregistered
      // classes.
      const ComponentType* type = ComponentRegistry::Global().Find(std::type_index(typeid(*c)));
      h.Text(type ? type->name : typeid(*c).name());
      h.U64(c->Enabled() ? 1 : 0);
      if (extra) extra(*c, h);
    }
  }
  if (more) more(h);
  HashDataFolder(world.Files().DataDir(), h);
  return h.Hex();
}

}  // namespace engine
