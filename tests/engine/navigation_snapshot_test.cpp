// The top-down picture of a headless run: what it shows and the castle option.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/navigation/navigation.h"
#include "engine/snapshot/snapshot.h"
#include "engine/world.h"

namespace {

// Renders the town scene from above and checks the picture by colour at known world positions,
// then checks the same feature through the command line program. World coordinates are turned into
// pixels by the image itself, so the tests don't depend on its scale. Trails appear only if
// recording is switched on before the world runs. The remaining tests cover the written file, the
// log line and the failure result for a path that can't be written.
engine::WorldOptions Options() {
  engine::WorldOptions o;
  o.captureLog = true;
  o.dataDir = ::testing::TempDir() + "/castle-snapshot";
  return o;
}

/// How many pixels in a world rectangle are close to a colour.
int CountNear(const engine::SnapshotImage& img, float x0, float z0, float x1, float z1, int r, int g, int b) {
  int c0, r0, c1, r1, n = 0;
  // Rows run downwards as z falls, so the corner with the larger z gives the first row and the one
  // with the smaller z the last.
  img.PixelOf(x0, z1, c0, r0);
  img.PixelOf(x1, z0, c1, r1);
  // Clamping to the image lets a rectangle reach past the picture's edge without reading outside
  // the pixels.
  for (int row = std::max(0, r0); row <= std::min(img.height - 1, r1); ++row)
    for (int col = std::max(0, c0); col <= std::min(img.width - 1, c1); ++col) {
      const auto* p = img.At(col, row);
      if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40) ++n;
    }
  return n;
}

TEST(Snapshot, ShowsTheWallTheGateGapAndTheWalkedPath) {
  engine::World world(Options());
  // Set before the scene runs, so the whole walk is recorded.
  world.System<engine::Navigation>().SetRecordTrails(true);
  world.LoadScene("TestTown");
  world.RunSeconds(20);
  const engine::SnapshotImage img = engine::RenderSnapshot(world);
  ASSERT_GT(img.width, 500);
  auto pixel = [&](float x, float z) {
    int c, r;
    img.PixelOf(x, z, c, r);
    const auto* p = img.At(c, r);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const auto wall = pixel(-20, 10), gap = pixel(0, 10.8f), field = pixel(-20, -20);
  EXPECT_GT(wall[0], field[0] + 40) << "the wall is lighter than the field";
  EXPECT_LT(std::abs(gap[0] - field[0]) + std::abs(gap[1] - field[1]), 30) << "the gap shows the ground";
  // The gate walker's trail (orange) runs through the gap.
  EXPECT_GT(CountNear(img, -2, 8, 2, 12, 255, 150, 40), 5);
  // This strip follows the wall to the left of the gap; a single orange pixel here would mean a
  // walker went through it.
  EXPECT_EQ(CountNear(img, -25, 9.2f, -5, 10.8f, 255, 150, 40), 0) << "no trail across the wall";
}

TEST(Snapshot, CastleWritesThePictureAtTheAskedTime) {
  const std::string out = ::testing::TempDir() + "/castle-snapshot-town.png";
  // A picture left by an earlier run would otherwise satisfy the checks below.
  std::remove(out.c_str());
  const std::string cmd = std::string(CASTLE_BINARY) + " --scene TestTown --seconds 60 --snapshot-at 5 --snapshot " + out +
                          " --data-dir " + ::testing::TempDir() + "/castle-snapshot > " + out + ".log 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream f(out, std::ios::binary);
  ASSERT_TRUE(f.good());
  char sig[8] = {};
  f.read(sig, 8);
  // A PNG file starts with a byte that is not text, followed by these three letters, hence the
  // offset of one.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  std::ifstream log(out + ".log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("snapshot at 5.00 game seconds"), std::string::npos) << text;

  const std::string bad = std::string(CASTLE_BINARY) + " --scene TestTown --seconds 1 --snapshot /nonexistent-folder/x.png" +
                          " --data-dir " + ::testing::TempDir() + "/castle-snapshot > /dev/null 2>&1";
  EXPECT_NE(std::system(bad.c_str()), 0) << "a picture that could not be written is a failed run";
}

TEST(Snapshot, UnwritablePathIsAnErrorNotACrash) {
  engine::World world(Options());
  world.LoadScene("TestTown");
  EXPECT_FALSE(engine::WriteSnapshot(world, "/nonexistent-folder/x.png"));
  EXPECT_TRUE(world.GetLog().Contains("Snapshot not written"));
}

}  // namespace
