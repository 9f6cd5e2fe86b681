// Fuzzes the loading of "ArmyData.json" content.

#include "core/state/army_state.h"
#include "save_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return savefuzz::Run<core::MutableArmyState>(data, size);
}
