// castle in a window under a virtual display (Xvfb, Mesa's software
// renderer): screenshots at three moments of play are the right size, drawn,
// show the HUD, and differ where the scene differs. The pictures stay in the
// build's tests/window_shots/ folder for a reader to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "castle_run.h"
#include "png_pixels.h"
#include "temp_dir.h"

namespace {

using testing_support::TempDir;

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  /// The mean absolute difference from another picture of the same size, 0..255.
  double DifferenceFrom(const Picture& o, int x0, int y0, int x1, int y1) const {
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c, ++n) {
          const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3 + std::size_t(c);
          sum += std::abs(int(rgb[i]) - int(o.rgb[i]));
        }
    return n ? sum / double(n) : 0;
  }
  /// Pixels of the enemies' strong red.
  std::size_t EnemyRed() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
      if (rgb[i] > 170 && rgb[i + 1] < 90 && rgb[i + 2] < 90) ++n;
    return n;
  }
  /// Distinct colours in a region, to tell a drawn area from a flat one.
  std::size_t Colours(int x0, int y0, int x1, int y1) const {
    std::vector<bool> seen(1 << 15);
    std::size_t n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
        const int key = (rgb[i] >> 3) << 10 | (rgb[i + 1] >> 3) << 5 | rgb[i + 2] >> 3;
        if (!seen[std::size_t(key)]) seen[std::size_t(key)] = true, ++n;
      }
    return n;
  }
};

bool ReadPng(const std::string& path, Picture& out) {
  out.rgb = testing_support::ReadRgbPng(path, &out.width, &out.height);
  return !out.rgb.empty();
}

/// Why the window cannot be tested here, or empty.
std::string CannotTest() {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) return "xvfb-run is not installed (scripts/setup installs it)";
  const auto help = testing_support::RunCastle("--help");
  if (help.Has("this build has no window")) return "castle was built without the window (SDL2, OpenGL or Dear ImGui missing)";
  return "";
}

/// castle under its own virtual display, writing a screenshot; the run's output.
testing_support::CastleResult Shot(const std::string& args, const std::string& picture) {
  return testing_support::RunCommand("xvfb-run -a -s '-screen 0 1280x720x24' " + std::string(CASTLE_BINARY) + " " +
                                     args + " --screenshot " + picture);
}

TEST(CastleWindow, ScreenshotsOfThreeMomentsAreDrawnWithTheHudAndDifferWhereThePlayDiffers) {
  if (const std::string why = CannotTest(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const std::string shots = std::filesystem::absolute("window_shots").string();
  std::filesystem::create_directories(shots);
  namespace fs = std::filesystem;

  // Peace in the square, the hero at his start; then the hero walked off; then
  // the mode information window open; then a war whose goblins got over the
  // wall and into the square.
  const std::string walk = dir.Write("walk.jsonl", "{\"t\": 2, \"joystick\": [0, 1]}\n{\"t\": 5, \"joystick\": [0, 0]}\n");
  const std::string info = dir.Write("info.jsonl", "{\"t\": 3, \"command\": \"ModesInfoUIContext.OpenWindowCommand\"}\n");
  const std::string war = dir / "war";
  fs::create_directories(war);
  fs::copy(std::string(CASTLE_TEST_ASSETS) + "/../regression/lost_wave_and_replay/data", war, fs::copy_options::recursive);
  struct Moment {
    const char* name;
    std::string args;
  } moments[] = {
      {"peace", "--skip-tutorial --seconds 6 --seed 3 --data-dir " + dir / "peace"},
      {"walked", "--skip-tutorial --seconds 6 --seed 3 --data-dir " + dir / "walked" + " --input " + walk},
      {"window", "--skip-tutorial --seconds 6 --seed 3 --data-dir " + dir / "window" + " --input " + info},
      {"war", "--seconds 400 --seed 6 --data-dir " + war},
  };
  std::vector<Picture> pictures;
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    const std::string file = shots + "/" + m.name + ".png";
    fs::remove(file);
    const auto run = Shot(m.args, file);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(run.Has("screenshot 1280x720: " + file)) << run.out;
    Picture p;
    ASSERT_TRUE(ReadPng(file, p)) << file;
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    EXPECT_GT(p.Colours(0, 0, p.width, p.height), 50u) << "not blank";
    EXPECT_GT(p.Colours(0, 0, p.width, p.height / 10), 4u) << "the HUD's top row is drawn";
    pictures.push_back(std::move(p));
  }
  const Picture &peace = pictures[0], &walked = pictures[1], &window = pictures[2], &atWar = pictures[3];
  EXPECT_GT(walked.DifferenceFrom(peace, 0, 0, 1280, 720), 1.0) << "the hero moved: the view follows him";
  EXPECT_GT(window.DifferenceFrom(peace, 320, 120, 960, 600), 4.0) << "the window covers the middle";
  EXPECT_GT(atWar.DifferenceFrom(peace, 0, 0, 1280, 720), 1.0) << "the war is another scene";
  EXPECT_LT(peace.EnemyRed(), 100u) << "no enemy in peace";
  EXPECT_GT(atWar.EnemyRed(), 1000u) << "an enemy in the square";
}

}  // namespace
