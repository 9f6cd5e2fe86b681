// The game's top-down snapshot of the real town, started as a returning
// player's game starts: the townsfolk who have come out are dots of their own
// colours where they stand, every other agent keeps its red dot; the path
// guide's footprints are dark dashes where they lie.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "app/play_session.h"
#include "app/run_report.h"
#include "core/flow/mode_changer.h"
#include "engine/math.h"
#include "engine/navigation/navigation.h"
#include "engine/snapshot/snapshot.h"
#include "hero/character_controller.h"
#include "progression/quests/path_helper_agent.h"
#include "returning_player.h"
#include "temp_dir.h"
#include "town/npcs/npcs_manager.h"

namespace {

using testing_support::TempDir;
using Px = std::array<int, 3>;

Px Pixel(const engine::SnapshotImage& image, const engine::Vec3& at) {
  int col = 0, row = 0;
  image.PixelOf(at.x, at.z, col, row);
  const std::uint8_t* p = image.At(col, row);
  return {p[0], p[1], p[2]};
}

TEST(GameSnapshot, TheTownsfolkAreDrawnInTheirOwnColoursAndOtherAgentsStayRed) {
  TempDir dir;
  app::PlaySession session(testing_support::ReturningPlayer(dir));
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  engine::World& world = session.World();
  // A peace after a preparation, as every day's comes: all seven come out.
  core::ModeChanger::I(world)->SetMode(1);
  core::ModeChanger::I(world)->SetMode(0);
  world.RunSeconds(22);

  const engine::SnapshotOptions options = app::GameSnapshotOptions(world);
  const engine::SnapshotImage image = engine::RenderSnapshot(world, options);
  const engine::SnapshotImage plain = engine::RenderSnapshot(world);
  std::set<Px> colours;
  int townsfolk = 0, others = 0;
  const auto agents = world.System<engine::Navigation>().Agents();
  for (engine::NavAgent* a : agents) {
    const engine::Vec3 at = a->transform().Position();
    // Where two dots overlap the later one shows: only lone agents are read.
    bool alone = true;
    for (engine::NavAgent* b : agents) alone = alone && (b == a || engine::FlatDistance(at, b->transform().Position()) > 1.5f);
    if (!alone) continue;
    const auto own = options.agentColour(*a);
    EXPECT_EQ(own.has_value(), a->gameObject().GetComponent<town::NPC>() != nullptr) << a->gameObject().Name();
    const Px px = Pixel(image, at);
    if (own) {
      ++townsfolk;
      EXPECT_EQ(px, (Px{(*own)[0], (*own)[1], (*own)[2]})) << a->gameObject().Name();
      colours.insert(px);
      EXPECT_NE(Pixel(plain, at), px) << "the plain picture has no colours of the townsfolk";
    } else {
      ++others;
      EXPECT_EQ(px, Pixel(plain, at)) << a->gameObject().Name() << " changed its look";
    }
  }
  EXPECT_GE(townsfolk, 5) << "too few townsfolk read";
  EXPECT_EQ(colours.size(), std::size_t(townsfolk)) << "a colour each";
  EXPECT_GT(others, 0) << "no other agent to compare";
}

TEST(GameSnapshot, ThePathGuidesFootprintsAreDarkDashesWhereTheyLie) {
  TempDir dir;
  app::PlaySession session(testing_support::ReturningPlayer(dir));
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  engine::World& world = session.World();
  auto* guide = progression::PathHelperAgent::I(world);
  ASSERT_NE(guide, nullptr);
  const engine::Vec3 hero = hero::CharacterController::Ref(world)->transform().Position();
  guide->ShowPathTo(world.Find("Townsfolk/Places/DoctorHome")->transform.Position());
  world.RunSeconds(2);
  const auto laid = guide->LaidFootprints();
  ASSERT_GE(laid.size(), 4u);
  const engine::SnapshotOptions options = app::GameSnapshotOptions(world);
  ASSERT_EQ(options.marks().size(), laid.size());
  const engine::SnapshotImage image = engine::RenderSnapshot(world, options);
  const engine::SnapshotImage plain = engine::RenderSnapshot(world);
  int dark = 0;
  for (const auto* f : laid) {
    const engine::Vec3 at = f->transform().Position();
    // The hero's disc covers the first ones.
    if (engine::FlatDistance(at, hero) < 1) continue;
    const Px px = Pixel(image, at);
    dark += px[0] + px[1] + px[2] < 250 && px[0] > px[2];
    EXPECT_NE(px, Pixel(plain, at));
  }
  EXPECT_GE(dark, 3);
}

}  // namespace
