#pragma once
// A fingerprint of a world's state: every object's name, activity and pose,
// its components' kinds and enabled flags, and the files of the data folder.
// Two runs that played alike give the same fingerprint, so a difference
// points at a source of nondeterminism. Game code adds what the engine does
// not know of (health, say) through the extra hook.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class World;
class Component;

/// 64-bit FNV-1a over the bytes fed to it, in order.
class StateHasher {
 public:
  void Bytes(const void* data, std::size_t size);
  void Text(std::string_view text);
  void U64(std::uint64_t v) { Bytes(&v, sizeof v); }
  void I64(std::int64_t v) { Bytes(&v, sizeof v); }
  /// The exact bits, so 0.1f and the next float apart differ.
  void F32(float v) { Bytes(&v, sizeof v); }
  void F64(double v) { Bytes(&v, sizeof v); }
  std::uint64_t Value() const { return h_; }
  /// 16 hex digits.
  std::string Hex() const;

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

using ComponentHashHook = std::function<void(const Component&, StateHasher&)>;
using WorldHashHook = std::function<void(StateHasher&)>;

/// Objects in creation order (hidden ones too), then what `more` adds, then
/// the data folder's files by name; temporary files of an unfinished save
/// are left out.
std::string HashWorldState(World& world, const ComponentHashHook& extra = {}, const WorldHashHook& more = {});

/// The data folder's files alone (name and content), as above.
void HashDataFolder(const std::string& folder, StateHasher& h);

}  // namespace engine
