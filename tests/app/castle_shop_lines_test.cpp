// castle's "shop" input line: a good bought at a stall as the hero's taps on
// the HUD's buy button would, told with its price; a card sold stays sold
// after a restart; a refusal, an empty place and an unknown stall are told;
// a malformed line stops the run naming its line.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "castle_run.h"
#include "temp_dir.h"

namespace {

std::string Script(const testing_support::TempDir& dir, const std::string& text) {
  const std::string path = dir / "shop.jsonl";
  std::ofstream(path) << text;
  return path;
}

}  // namespace

TEST(CastleShopLines, ACardIsBoughtOnceAndTheStallsRefusalsAreTold) {
  testing_support::TempDir dir;
  const std::string data = dir / "data";
  const auto script = Script(dir,
                             "{\"t\": 1, \"beans\": 45}\n"
                             "{\"t\": 2, \"shop\": \"CardStall\", \"slot\": 0}\n"
                             "{\"t\": 3, \"shop\": \"CardStall\", \"slot\": 0}\n"
                             "{\"t\": 3, \"shop\": \"CardStall\", \"slot\": 1}\n"
                             "{\"t\": 4, \"shop\": \"Stall9\", \"slot\": 0}\n");
  const auto r = testing_support::RunCastle("--skip-tutorial --seconds 6 --input " + script + " --data-dir " + data);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.Has(" card collected: Hero Card 1 (bought at CardStall for 40 beans)\n")) << r.out;
  EXPECT_TRUE(r.Has(" buy: CardStall slot 0 is empty\n")) << r.out;
  EXPECT_TRUE(r.Has(" buy: CardStall slot 1 refused (Not enough beans)\n")) << r.out;
  EXPECT_TRUE(r.Has(" buy: no stall Stall9\n")) << r.out;
  // Sold once: the next start lays out the cards after it.
  const auto again = Script(dir,
                            "{\"t\": 1, \"beans\": 50}\n"
                            "{\"t\": 2, \"shop\": \"CardStall\", \"slot\": 0}\n");
  const auto r2 = testing_support::RunCastle("--seconds 4 --input " + again + " --data-dir " + data);
  ASSERT_EQ(r2.exitCode, 0) << r2.out;
  EXPECT_TRUE(r2.Has(" card collected: Hero Card 2 (bought at CardStall for 50 beans)\n")) << r2.out;
}

TEST(CastleShopLines, AMalformedLineStopsTheRunNamingItsLine) {
  testing_support::TempDir dir;
  for (const auto& [line, why] : {std::pair{"{\"t\": 1, \"shop\": 7, \"slot\": 0}", "\"shop\" expects a stall's name"},
                                  std::pair{"{\"t\": 1, \"shop\": \"FoodStall\"}", "\"shop\" expects a \"slot\" of 0 or more"},
                                  std::pair{"{\"t\": 1, \"shop\": \"FoodStall\", \"slot\": -1}",
                                            "\"shop\" expects a \"slot\" of 0 or more"}}) {
    const auto script = Script(dir, std::string("\n") + line + "\n");
    const auto r = testing_support::RunCastle("--seconds 5 --input " + script + " --data-dir " + dir / "data");
    EXPECT_EQ(r.exitCode, 2) << line << "\n" << r.out;
    EXPECT_TRUE(r.Has(std::string("line 2: ") + why)) << line << "\n" << r.out;
  }
}
