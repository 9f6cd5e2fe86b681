// Fuzzes the loading of "State.json" content.

#include "core/state/player_state.h"
#include "save_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return savefuzz::Run<core::MutablePlayerState>(data, size);
}
