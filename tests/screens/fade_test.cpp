// The screen fade in the default town: it darkens, runs every action asked of
// it once while black, in the order asked, and fades back; through it the
// day cycle brings the hero back to the spawn point and a hero out of health
// is stood up again.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/bus/message_bus.h"
#include "core/flow/main_game_controller.h"
#include "core/markers/scene_markers.h"
#include "core/saves/saves_manager.h"
#include "engine/binding/registry.h"
#include "hero_town.h"
#include "screens/flow/fade_out_context.h"

namespace {

using screens::FadeOutContext;
using State = herotest::State;

class FadeTown : public herotest::HeroTown {
 protected:
  void SetUp() override {
    HeroTown::SetUp();
    fade = dynamic_cast<FadeOutContext*>(world.System<engine::BindingRegistry>().Find(FadeOutContext::kClassName));
    ASSERT_NE(fade, nullptr) << "the town's screens hold the fade";
  }
  double Now() const { return world.Clock().time; }
  void Ask(std::function<void()> action) {
    core::MessageBus::Of(world).DispatchCommand(core::StartFadeOutCommand(std::move(action)));
  }
  std::string FadeState() const { return fade->StateName(); }
  bool RunUntilState(const std::string& state, double seconds) {
    return RunUntil([&] { return FadeState() == state; }, seconds);
  }
  engine::Vec3 Spawn() const { return core::PlayerSpawnPoint::I(world)->T().Position(); }

  FadeOutContext* fade = nullptr;
};

TEST_F(FadeTown, AFadeWithNoActionFadesOutAndBackAndCallsNothing) {
  const engine::Vec3 before = Position();
  const double asked = Now();
  Ask({});
  std::vector<std::string> states{FadeState()};
  double closedAt = -1;
  for (int frame = 0; frame < 120; ++frame) {
    world.Step();
    if (FadeState() != states.back()) states.push_back(FadeState());
    if (closedAt < 0 && states.size() > 1 && FadeState() == "closed") closedAt = Now();
  }
  EXPECT_EQ(states, (std::vector<std::string>{"closed", "opening", "open", "closing", "closed"}));
  EXPECT_NEAR(closedAt - asked, 0.5 + 0.1 + 0.5, 0.05) << "both clips and the moment in black";
  EXPECT_EQ(LogCount("Fade out"), 1);
  EXPECT_FALSE(fade->IsEnabled.Get());
  EXPECT_LT(engine::FlatDistance(Position(), before), 1e-4f) << "nothing was called: the hero was not moved";
  EXPECT_EQ(hero->CurrentState(), State::IDLE);
}

TEST_F(FadeTown, TheActionWaitsForTheBlackMomentAndRunsOnce) {
  std::vector<std::pair<double, std::string>> calls;
  const double asked = Now();
  Ask([&] { calls.emplace_back(Now(), FadeState()); });
  world.Step();
  EXPECT_TRUE(calls.empty()) << "never inside the delivery of the request";
  EXPECT_EQ(FadeState(), "opening");
  ASSERT_TRUE(RunUntil([&] { return !calls.empty(); }, 2));
  EXPECT_NEAR(calls[0].first - asked, 0.6, 0.05);
  EXPECT_EQ(calls[0].second, "open") << "the screen is black";
  world.RunSeconds(2);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(FadeState(), "closed");
}

// A second caller within one fade used to take the first one's place, so only
// the newer action ran: a teleport and a respawn in the same second lost one.
TEST_F(FadeTown, EveryFadeActionRunsOnceInOrderAtTheBlackMoment) {
  struct Row {
    const char* name;
    const char* secondWhile;  ///< The fade's state when the second caller asks.
    bool sameMoment;          ///< Both run at one black moment.
  };
  const Row rows[] = {
      {"second asked while it darkens", "opening", true},
      {"second asked while it is black", "open", true},
      {"second asked while it fades back", "closing", false},
  };
  for (const Row& row : rows) {
    std::vector<std::pair<std::string, double>> calls;
    std::vector<std::string> statesAtCall;
    auto record = [&](std::string name) {
      return [&, name] {
        calls.emplace_back(name, Now());
        statesAtCall.push_back(FadeState());
      };
    };
    Ask(record("a"));
    ASSERT_TRUE(RunUntilState(row.secondWhile, 2)) << row.name;
    Ask(record("b"));
    ASSERT_TRUE(RunUntil([&] { return calls.size() >= 2; }, 3)) << row.name;
    ASSERT_TRUE(RunUntilState("closed", 3)) << row.name;
    world.RunSeconds(0.5);
    ASSERT_EQ(calls.size(), 2u) << row.name << ": each action once";
    EXPECT_EQ(calls[0].first, "a") << row.name;
    EXPECT_EQ(calls[1].first, "b") << row.name;
    EXPECT_EQ(statesAtCall, (std::vector<std::string>{"open", "open"})) << row.name << ": while black";
    if (row.sameMoment)
      EXPECT_DOUBLE_EQ(calls[0].second, calls[1].second) << row.name;
    else
      EXPECT_GT(calls[1].second - calls[0].second, 0.2) << row.name << ": at the next black moment";
    EXPECT_EQ(fade->PendingActions(), 0u) << row.name;
  }
}

// A failing action is reported; the others of its batch still run, the
// screen fades back, and the next fade works as the first.
TEST_F(FadeTown, AFailingActionLosesNeitherTheBatchNorTheNextFade) {
  std::vector<std::string> calls;
  Ask([&] { calls.push_back("a"); });
  Ask([&] {
    calls.push_back("throws");
    throw std::runtime_error("the teleport target is gone");
  });
  Ask([&] { calls.push_back("b"); });
  ASSERT_TRUE(RunUntil([&] { return !calls.empty(); }, 2));
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "throws", "b"}));
  ASSERT_TRUE(RunUntilState("closed", 2)) << "the screen fades back";
  EXPECT_FALSE(fade->IsEnabled.Get());
  EXPECT_EQ(world.GetLog().ErrorCount(), 1);

  calls.clear();
  Ask([&] { calls.push_back("next"); });
  ASSERT_TRUE(RunUntil([&] { return !calls.empty(); }, 2)) << "the next fade runs its action";
  EXPECT_EQ(calls, std::vector<std::string>{"next"});
  EXPECT_TRUE(RunUntilState("closed", 2));
  EXPECT_EQ(fade->PendingActions(), 0u);
}

// The day cycle's teleport at the war's start goes through the fade.
TEST_F(FadeTown, TheWarsStartBringsTheHeroBackToTheSpawnPoint) {
  auto& day = core::MainGameController::Of(world);
  core::SavesManager::I(world)->LoadGame(0);
  world.RunSeconds(0.5);
  day.NextMode();
  ASSERT_TRUE(RunUntil([&] { return day.GameMode.Get() == core::GameMode::Preparation; }, 1));
  world.RunSeconds(1.5);
  Joystick({0, 1});
  world.RunSeconds(1.5);
  Joystick({0, 0});
  world.RunSeconds(0.5);
  ASSERT_GT(engine::FlatDistance(Position(), Spawn()), 1.0f) << "he walked away";
  ASSERT_TRUE(RunUntil([&] { return day.TimePassed() > core::MainGameController::kMinPrepareBeforeSkip; }, 25));
  const engine::Vec3 away = Position();
  day.NextMode();
  ASSERT_TRUE(RunUntil([&] { return day.GameMode.Get() == core::GameMode::War; }, 1));
  ASSERT_TRUE(RunUntilState("open", 1)) << "the war's start fades the screen";
  EXPECT_LT(engine::FlatDistance(Position(), away), 0.05f) << "not moved before the screen is black";
  ASSERT_TRUE(RunUntilState("closed", 2));
  EXPECT_LT(engine::FlatDistance(Position(), Spawn()), 0.01f);
}

// A hero out of health asks for the fade 2 s after; when the war's start asks
// for it a moment later, both the respawn and the teleport are done.
TEST_F(FadeTown, ARespawnAndTheWarsTeleportInOneFadeBothHappen) {
  auto& day = core::MainGameController::Of(world);
  core::SavesManager::I(world)->LoadGame(0);
  world.RunSeconds(0.5);
  day.NextMode();
  ASSERT_TRUE(RunUntil([&] { return day.TimePassed() > core::MainGameController::kMinPrepareBeforeSkip; }, 25));
  Joystick({0, 1});
  world.RunSeconds(1.5);
  Joystick({0, 0});
  Vitals().DecreaseHealth(float(Vitals().MaxHealth()));
  ASSERT_TRUE(RunUntil([&] { return hero->CurrentState() == State::DEATH; }, 1));
  // The respawn's request has reached the fade; the war's comes while it darkens.
  ASSERT_TRUE(RunUntilState("opening", 3));
  day.NextMode();
  ASSERT_TRUE(RunUntil([&] { return day.GameMode.Get() == core::GameMode::War; }, 1));
  ASSERT_EQ(FadeState(), "opening");
  ASSERT_TRUE(RunUntilState("closed", 3));
  EXPECT_EQ(hero->CurrentState(), State::IDLE) << "stood up";
  EXPECT_FLOAT_EQ(Vitals().Health().Get(), float(Vitals().MaxHealth()));
  EXPECT_LT(engine::FlatDistance(Position(), Spawn()), 0.01f);
  EXPECT_EQ(LogCount("Fade out"), 2) << "the preparation's fade and this one";
}

}  // namespace
