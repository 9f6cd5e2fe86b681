// The layer table the code uses against the "Layers" configuration asset the
// scenes are made with: a layer renumbered on one side only would make
// bolts, dragons and the hero pass through each other unnoticed.

#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "battle/layers.h"

namespace {

std::map<std::string, int> AssetLayers() {
  std::ifstream in(std::string(CASTLE_SOURCE_DIR) + "/assets/config/Layers.json");
  const auto json = nlohmann::json::parse(in);
  std::map<std::string, int> out;
  for (const auto& [name, number] : json.items()) out[name] = number.get<int>();
  return out;
}

TEST(Layers, TheTableNamesEveryLayerOfTheAssetWithItsNumber) {
  const auto asset = AssetLayers();
  std::map<std::string, int> table;
  for (const auto& layer : battle::kLayers) table[std::string(layer.name)] = layer.number;
  EXPECT_EQ(table, asset);
}

TEST(Layers, NumbersAreDistinctAndFitAMask) {
  std::map<int, std::string> seen;
  for (const auto& layer : battle::kLayers) {
    EXPECT_NE(engine::LayerBit(layer.number), 0u) << layer.name;
    EXPECT_TRUE(seen.emplace(layer.number, std::string(layer.name)).second)
        << layer.name << " shares " << layer.number << " with " << seen[layer.number];
  }
}

}  // namespace
