// Routines and named timers on the fixed clock.

#include <gtest/gtest.h>

#include "engine/world.h"
#include "temp_dir.h"

using namespace engine;
using testing_support::TempDir;

namespace {

// Its routines write to log and times around their waits, so a test can tell which steps have run
// and when.
class Worker : public Component {
 public:
  std::vector<std::string> log;
  std::vector<double> times;

  Routine Steps() {
    log.push_back("step1");
    co_await Wait(1.5);
    times.push_back(world().Clock().time);
    log.push_back("step2");
    co_await NextFrame();
    log.push_back("step3");
  }
  // A coroutine keeps its parameters in its own frame, so tag is taken by value; a reference to
  // the caller's temporary string would dangle after the first wait. The loop ends only when the
  // routine is stopped from outside.
  Routine Forever(std::string tag) {
    while (true) {
      log.push_back(tag);
      co_await NextFrame();
    }
  }
  Routine StopsItself() {
    // The first step runs inside StartRoutine, before the test has stored the handle in self. This
    // wait lets the assignment happen before StopRoutine needs it.
    co_await NextFrame();
    log.push_back("before");
    StopRoutine(self);
    log.push_back("current step finishes");
    co_await NextFrame();
    log.push_back("never");
  }
  Routine Inner() {
    log.push_back("inner start");
    co_await Wait(0.5);
    log.push_back("inner end");
  }
  Routine Outer() {
    log.push_back("outer start");
    co_await Inner();
    log.push_back("outer end");
  }
  Routine Throws() {
    // Moves the throw out of the StartRoutine call and into a later frame.
    co_await NextFrame();
    throw std::runtime_error("routine broke");
  }
  Routine Physics() {
    for (int i = 0; i < 3; ++i) {
      co_await NextPhysicsStep();
      times.push_back(world().Clock().time);
    }
  }
  RoutineHandle self;
};

// The order of the members matters: the world takes its options from dir, the object is created in
// the world and the worker is added to the object.
struct RoutineTest : ::testing::Test {
  TempDir dir;
  World world{testing_support::TestOptions(dir)};
  GameObject* obj = world.CreateObject("W");
  Worker* w = obj->AddComponent<Worker>();
};

}  // namespace

TEST_F(RoutineTest, FirstStepRunsInsideStartAndAWaitResumesAtOrAfterItsTime) {
  world.RunFrames(7);  // start from an arbitrary time
  const double start = world.Clock().time;
  w->StartRoutine(w->Steps());
  EXPECT_EQ(w->log, (std::vector<std::string>{"step1"}));
  std::uint64_t resumedFrame = 0;
  // The limit of 200 frames turns a wait that never resumes into a failed assertion rather than an
  // endless loop.
  for (int i = 0; i < 200 && w->log.size() < 2; ++i) {
    world.Step();
    resumedFrame = world.Clock().frame;
  }
  ASSERT_EQ(w->times.size(), 1u);
  // The 1e-9 allows for rounding in the clock. The next check takes one frame off the resume time,
  // which must fall before the deadline.
  EXPECT_GE(w->times[0] + 1e-9, start + 1.5);
  EXPECT_LT(w->times[0] - world.Clock().frameTime, start + 1.5) << "the first frame at or after the wait, not later";
  world.Step();
  EXPECT_EQ(w->log.back(), "step3");
  EXPECT_EQ(world.Clock().frame, resumedFrame + 1);
}

TEST_F(RoutineTest, StopFromInsideFinishesTheCurrentStep) {
  w->self = w->StartRoutine(w->StopsItself());
  world.RunFrames(3);
  EXPECT_EQ(w->log, (std::vector<std::string>{"before", "current step finishes"}));
}

TEST_F(RoutineTest, StopAllOfOneComponentSparesOthersAndTimers) {
  auto* other = world.CreateObject("Other")->AddComponent<Worker>();
  w->StartRoutine(w->Forever("mine"));
  other->StartRoutine(other->Forever("theirs"));
  int ticks = 0;
  // First due after 0.1 s, then every 0.1 s, so the full second run after StopAllRoutines has room
  // for the ten ticks expected.
  w->StartTimer("Tick", 0.1, 0.1, [&] { ++ticks; });
  world.RunFrames(2);
  w->StopAllRoutines();
  w->log.clear();
  other->log.clear();
  world.RunSeconds(1);
  EXPECT_TRUE(w->log.empty());
  EXPECT_FALSE(other->log.empty());
  EXPECT_TRUE(w->IsTimerRunning("Tick"));
  EXPECT_GE(ticks, 10);
}

TEST_F(RoutineTest, RoutinesSurviveDisablingAndEndWithDeactivationOrDestroy) {
  w->StartRoutine(w->Forever("a"));
  w->SetEnabled(false);
  world.RunFrames(3);
  // One entry from inside StartRoutine and one for each frame: 1 + 3 = 4.
  EXPECT_EQ(w->log.size(), 4u) << "disabling the component does not stop its routines";
  obj->SetActive(false);
  // Activating the object again must not bring the routine back.
  obj->SetActive(true);
  w->log.clear();
  world.RunFrames(3);
  EXPECT_TRUE(w->log.empty()) << "deactivating the object ends them";

  auto* other = world.CreateObject("Other")->AddComponent<Worker>();
  RoutineHandle h = other->StartRoutine(other->Forever("b"));
  EXPECT_TRUE(other->IsRoutineRunning(h));
  world.Destroy(&other->gameObject());
  world.Step();
  // Asked of the world, because the component that started the routine is gone by now.
  EXPECT_FALSE(world.Routines().IsRunning(h));
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
  w->StartRoutine(w->Outer());
  // Inner's first step runs within the same StartRoutine call, before a frame is stepped.
  EXPECT_EQ(w->log, (std::vector<std::string>{"outer start", "inner start"}));
  world.RunSeconds(0.6);
  EXPECT_EQ(w->log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineAndIsLoggedTwice) {
  w->StartRoutine(w->Throws(), "Throws");
  w->StartRoutine(w->Forever("alive"));
  world.RunFrames(3);
  auto errors = world.GetLog().LinesAt(LogLevel::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("routine broke"), std::string::npos);
  EXPECT_NE(errors[1].find("at "), std::string::npos) << "the second line is the stack trace";
  // One entry at the start and three from the frames, so the exception cost this routine no frame.
  EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "alive"), 4);
}

TEST_F(RoutineTest, PhysicsStepWaitsResumeOnTheFixedStep) {
  w->StartRoutine(w->Physics());
  // Holds five steps of 0.02 s, enough for three waits.
  world.RunSeconds(0.1);
  ASSERT_EQ(w->times.size(), 3u);
  EXPECT_NEAR(w->times[1] - w->times[0], 0.02, 1e-9);
  EXPECT_NEAR(w->times[2] - w->times[1], 0.02, 1e-9);
}

TEST_F(RoutineTest, GlobalRoutinesNeedNoComponent) {
  int n = 0;
  // Takes the counter as a parameter rather than a capture, since captures live in the lambda
  // object and not in the coroutine's frame. The reference still needs n to outlive the routine.
  auto body = [](int& count) -> Routine {
    for (int i = 0; i < 3; ++i) {
      ++count;
      co_await Wait(0.25);
    }
  };
  auto h = world.StartGlobalRoutine(body(n));
  EXPECT_EQ(n, 1);
  // n reaches 3 at about 0.5 s, but the loop waits once more, so the routine ends at about 0.75 s.
  world.RunSeconds(1);
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(world.Routines().IsRunning(h));
}

TEST_F(RoutineTest, NamedTimers) {
  std::vector<std::string> fired;
  // An interval of 0 makes the timer fire a single time.
  w->StartTimer("Once", 0.5, 0, [&] { fired.push_back("once"); });
  // Fires at about 0.2, 0.5 and 0.8 s; without the cancel it would go on to seven times in the
  // 2.15 s run.
  w->StartTimer("Repeat", 0.2, 0.3, [&] {
    fired.push_back("repeat");
    if (std::count(fired.begin(), fired.end(), "repeat") == 3) w->CancelTimer("Repeat");  // cancels itself
  });
  EXPECT_TRUE(w->IsTimerRunning("Once"));
  world.RunSeconds(0.15);
  EXPECT_TRUE(fired.empty());
  world.RunSeconds(2);
  EXPECT_EQ(std::count(fired.begin(), fired.end(), "once"), 1);
  EXPECT_EQ(std::count(fired.begin(), fired.end(), "repeat"), 3);
  EXPECT_FALSE(w->IsTimerRunning("Once"));
  EXPECT_FALSE(w->IsTimerRunning("Repeat"));

  int n = 0;
  w->StartTimer("A", 0.1, 0.1, [&] { ++n; });
  w->StartTimer("B", 0.1, 0.1, [&] { ++n; });
  w->CancelAllTimers();
  world.RunSeconds(1);
  EXPECT_EQ(n, 0);

  w->StartTimer("C", 0.1, 0.1, [&] { ++n; });
  world.Destroy(obj);
  world.RunSeconds(1);
  EXPECT_EQ(n, 0) << "timers end with their object";
}

TEST_F(RoutineTest, TenThousandRoutinesKeepTheirStartOrder) {
  std::vector<int> order;
  auto body = [](std::vector<int>& out, int i) -> Routine {
    co_await NextFrame();
    out.push_back(i);
  };
  // All of them wait for the same frame, so one Step resumes the lot and the appended indexes show
  // the order. The zero count at the end means finished routines are dropped within that Step.
  for (int i = 0; i < 10000; ++i) w->StartRoutine(body(order, i));
  world.Step();
  ASSERT_EQ(order.size(), 10000u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(world.Routines().Count(), 0u);
}
