// Hook order, deferred destroy, handles, finding by type and single instances.

#include <gtest/gtest.h>

#include "engine/reflect.h"
#include "engine/world.h"
#include "temp_dir.h"

using namespace engine;
using testing_support::TempDir;

namespace {

// Shared by all recorders, in the order their hooks ran. It is global because the hooks have no
// other way to reach the running test.
std::vector<std::string> g_hooks;

// Writes "label:event" for each hook. The three repeating hooks are noted on their first call
// only, which keeps the expected lists short, while their counters go on.
class HookRecorder : public Component {
 public:
  std::string label = "r";
  static void Fields(FieldList<HookRecorder>& f) { f("label", &HookRecorder::label); }
  void OnCreated() override { Note("created"); }
  void OnEnabled() override { Note("enabled"); }
  void OnFirstFrame() override { Note("first"); }
  // Compares the count before the increment, so only the first call is noted.
  void OnFrame() override { if (frames_++ == 0) Note("frame"); }
  void OnPhysicsStep() override { if (steps_++ == 0) Note("physics"); }
  void OnLateFrame() override { if (lates_++ == 0) Note("late"); }
  void OnDisabled() override { Note("disabled"); }
  void OnDestroyed() override { Note("destroyed"); }
  int frames_ = 0, steps_ = 0, lates_ = 0;

 private:
  void Note(const char* what) { g_hooks.push_back(label + ":" + what); }
};
CASTLE_COMPONENT(HookRecorder);

// A base and a derived component without behaviour, for lookups that ask for the base type and
// must also find the derived one.
class Soldier : public Component {};
class Captain : public Soldier {};

// Registers itself as the world's single instance when created and withdraws when destroyed; the
// pairing keeps Instance from returning a component that is gone.
class Controller : public Component {
 public:
  void OnCreated() override { world().SetInstance(this); }
  void OnDestroyed() override { world().ClearInstance(this); }
};

struct LifecycleTest : ::testing::Test {
  // Declared before the world, which is built from it and has to be destroyed first.
  TempDir dir;
  World world{testing_support::TestOptions(dir)};
  // A fixture's world ends after its test body, so hooks run during that teardown may still add
  // entries. Clearing here drops them before the next test.
  void SetUp() override { g_hooks.clear(); }
};

}  // namespace

TEST_F(LifecycleTest, HookOrderOverALifetime) {
  // One table: what each action adds to the record, in order.
  GameObject* o = world.CreateObject("Unit");
  // Set by the first step and captured by reference, so the later steps can use it. The steps
  // therefore depend on running in order.
  HookRecorder* r = nullptr;
  struct Step {
    std::function<void()> action;
    std::vector<std::string> expect;
  };
  // The second frame adds only the physics note, as the other hooks were noted in the first.
  // Enabling again repeats "enabled" but not "created" or "first", and Destroy adds nothing until
  // the following Step carries it out.
  std::vector<Step> steps = {
      {[&] { r = o->AddComponent<HookRecorder>(); }, {"r:created", "r:enabled"}},
      // 1/60 s frames: the first physics step (0.02 s) falls in the second frame.
      {[&] { world.RunFrames(2); }, {"r:first", "r:frame", "r:late", "r:physics"}},
      {[&] { r->SetEnabled(false); }, {"r:disabled"}},
      {[&] { world.RunFrames(3); }, {}},
      {[&] { r->SetEnabled(true); }, {"r:enabled"}},
      {[&] { o->SetActive(false); }, {"r:disabled"}},
      {[&] { o->SetActive(true); }, {"r:enabled"}},
      {[&] { world.Destroy(o); }, {}},
      {[&] { world.Step(); }, {"r:disabled", "r:destroyed"}},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Cleared before each action, so a row lists only what its own action caused.
    g_hooks.clear();
    steps[i].action();
    EXPECT_EQ(g_hooks, steps[i].expect) << "step " << i;
  }
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotEnabledOrStarted) {
  GameObject* o = world.CreateObject("Unit");
  // Deactivated before the component is added; on an active object "created" and "enabled" would
  // follow at once.
  o->SetActive(false);
  auto* r = o->AddComponent<HookRecorder>();
  EXPECT_TRUE(g_hooks.empty()) << "an inactive object creates its components on first activation";
  r->SetEnabled(false);
  // Activation now creates the component, but its own enabled flag is off, so neither "enabled"
  // nor "first" may appear, even after three frames.
  o->SetActive(true);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"r:created"}));
  world.RunFrames(3);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"r:created"}));
  r->SetEnabled(true);
  world.RunFrames(2);
  ASSERT_GE(g_hooks.size(), 3u);
  // Compares only the first three entries, since the per-frame notes that follow are not the
  // subject here.
  EXPECT_EQ(std::vector<std::string>(g_hooks.begin(), g_hooks.begin() + 3),
            (std::vector<std::string>{"r:created", "r:enabled", "r:first"}));
  // Only the two frames after enabling count; the three run while disabled do not.
  EXPECT_EQ(r->frames_, 2);
}

TEST_F(LifecycleTest, FirstFrameComesBeforeTheFirstPerFrameCall) {
  GameObject* o = world.CreateObject("Unit");
  o->AddComponent<HookRecorder>();
  // Five frames of 1/60 s make about 0.083 s, enough for a physics step of 0.02 s to fall due.
  world.RunFrames(5);
  auto first = std::find(g_hooks.begin(), g_hooks.end(), "r:first");
  auto frame = std::find(g_hooks.begin(), g_hooks.end(), "r:frame");
  auto physics = std::find(g_hooks.begin(), g_hooks.end(), "r:physics");
  ASSERT_NE(first, g_hooks.end());
  // Iterators into one vector, so "less than" means "recorded earlier".
  EXPECT_LT(first, frame);
  EXPECT_LT(first, physics);
}

TEST_F(LifecycleTest, DestroyIsDeferredAndHandlesTestFalseAfterwards) {
  GameObject* o = world.CreateObject("Parent");
  GameObject* child = world.CreateObject("Child", o);
  auto* r = child->AddComponent<HookRecorder>();
  Handle<GameObject> ho(o), hc(child);
  Handle<HookRecorder> hr(r);
  // Only the parent is named; the child and its component have to go with it, which hc and hr show
  // after the step.
  world.Destroy(o);
  EXPECT_TRUE(ho && hc && hr) << "objects stay until the end of the frame";
  EXPECT_EQ(world.Find("Parent"), nullptr) << "but are no longer found";
  world.Step();
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hr);
  // A reused slot does not revive an old handle.
  GameObject* fresh = world.CreateObject("Fresh");
  EXPECT_FALSE(ho);
  EXPECT_TRUE(Handle<GameObject>(fresh));
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsTheObject) {
  GameObject* o = world.CreateObject("Unit");
  auto* r = o->AddComponent<HookRecorder>();
  Handle<HookRecorder> hr(r);
  // Destroying a component is deferred too, so the step has to come before the checks.
  world.Destroy(r);
  world.Step();
  EXPECT_FALSE(hr);
  EXPECT_EQ(o->GetComponent<HookRecorder>(), nullptr);
  EXPECT_EQ(world.Find("Unit"), o);
}

TEST_F(LifecycleTest, FindByTypeIncludesSubclassesInSceneOrder) {
  GameObject* a = world.CreateObject("A");
  a->AddComponent<Soldier>();
  GameObject* b = world.CreateObject("B");
  auto* captain = b->AddComponent<Captain>();
  GameObject* c = world.CreateObject("C");
  c->AddComponent<Soldier>();
  // An inactive object is left out of the default search, which finds 2, and is included when true
  // is passed, which finds 3.
  c->SetActive(false);
  auto soldiers = world.FindObjectsOfType<Soldier>();
  ASSERT_EQ(soldiers.size(), 2u);
  // The results follow the order in which the objects were created: A first, then B with its
  // Captain.
  EXPECT_EQ(&soldiers[0]->gameObject(), a);
  EXPECT_EQ(soldiers[1], captain);
  EXPECT_EQ(world.FindObjectsOfType<Soldier>(true).size(), 3u);
  EXPECT_EQ(world.FindObjectOfType<Captain>(), captain);
  EXPECT_EQ(b->GetComponent<Soldier>(), captain);
}

TEST_F(LifecycleTest, ComponentsInParentAndChildren) {
  GameObject* root = world.CreateObject("Root");
  GameObject* mid = world.CreateObject("Mid", root);
  GameObject* leaf = world.CreateObject("Leaf", mid);
  auto* s = root->AddComponent<Soldier>();
  auto* cap = leaf->AddComponent<Captain>();
  EXPECT_EQ(leaf->GetComponentInParent<Soldier>(), cap) << "starts with the object itself";
  // Mid has no Soldier of its own, so the search goes up to the one on Root.
  EXPECT_EQ(mid->GetComponentInParent<Soldier>(), s);
  EXPECT_EQ(root->GetComponentInChildren<Captain>(), cap);
  // The downward search skips inactive objects unless true is passed, as the next two checks show.
  leaf->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Captain>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Captain>(true), cap);
  // The path given to FindChild starts below the object it is called on, while Path starts at the
  // root's own name.
  EXPECT_EQ(root->FindChild("Mid/Leaf"), leaf);
  EXPECT_EQ(leaf->Path(), "Root/Mid/Leaf");
}

TEST_F(LifecycleTest, ReparentingAppendsTheChildLastAndKeepsItsWorldPose) {
  GameObject* a = world.CreateObject("A");
  GameObject* b = world.CreateObject("B");
  a->transform.SetPosition({10, 0, 0});
  GameObject* x = world.CreateObject("X", b);
  GameObject* y = world.CreateObject("Y", a);
  // Sets the world position while x is still under b, giving the reparenting below a pose to
  // preserve.
  x->transform.SetPosition({1, 2, 3});
  x->SetParent(a);
  // y was already a child of a and keeps index 0; x is appended after it.
  EXPECT_EQ(a->Child(0), y);
  EXPECT_EQ(a->Child(1), x);
  EXPECT_EQ(b->ChildCount(), 0u);
  EXPECT_NEAR(x->transform.Position().x, 1, 1e-5);
  // The new parent stands at x = 10, so keeping world x = 1 needs a local x of 1 - 10 = -9.
  EXPECT_NEAR(x->transform.LocalPosition().x, -9, 1e-5);
}

TEST_F(LifecycleTest, SingleInstanceIsClearedWithItsComponent) {
  GameObject* o = world.CreateObject("Ctl");
  auto* c = o->AddComponent<Controller>();
  EXPECT_EQ(world.Instance<Controller>(), c);
  world.Destroy(o);
  // The instance is cleared from OnDestroyed, which runs only when the step carries out the
  // destroy.
  world.Step();
  EXPECT_EQ(world.Instance<Controller>(), nullptr);
}

TEST_F(LifecycleTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
  struct Thrower : Component {
    void OnFrame() override { throw std::runtime_error("boom"); }
  };
  // Created before the recorder, whose count of 2 shows that it got both frames in spite of the
  // exceptions.
  world.CreateObject("T")->AddComponent<Thrower>();
  auto* r = world.CreateObject("R")->AddComponent<HookRecorder>();
  world.RunFrames(2);
  EXPECT_EQ(r->frames_, 2);
  EXPECT_TRUE(world.GetLog().Contains("boom"));
}

TEST(YawConvention, PositiveTurnIsARightTurn) {
  // A quarter turn takes forward, the z axis, to positive x, which is to the right.
  Vec3 f = YawRotation(90) * kForward;
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
  EXPECT_NEAR(YawOf({1, 0, 0}), 90, 1e-4);
  // YawOf is signed: a left turn gives -90 and not 270.
  EXPECT_NEAR(YawOf({-1, 0, 0}), -90, 1e-4);
  EXPECT_NEAR(SignedYawBetween(kForward, {1, 0, 0}), 90, 1e-4);
  // Goes to a rotation and back. Here y comes back as 250 and not as -110, unlike the signed yaw
  // above.
  Vec3 e = ToEulerDegrees(FromEulerDegrees({10, 250, 30}));
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 250, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
  // The direction straight behind is a half turn, where the axis of rotation cannot be had from
  // the two directions alone.
  Vec3 look = LookRotation({0, 0, -1}) * kForward;
  EXPECT_NEAR(look.z, -1, 1e-5);
}

// A destroy deferred to the end of the frame whose object goes first with its
// parent (here: the world's end) touches nothing that was freed.
TEST(LifecycleTeardown, ADeferredDestroyOfAChildFreedWithItsParentIsDropped) {
  engine::WorldOptions o;
  o.captureLog = true;
  o.dataDir = ::testing::TempDir() + "/castle-teardown";
  {
    engine::World world(o);
    auto* parent = world.CreateObject("Parent");
    auto* child = world.CreateObject("Child", parent);
    // Queues the child. The next line frees it at once together with its parent, so the queue is
    // left with an entry whose object is gone when Step works through it.
    world.Destroy(child);
    world.DestroyImmediate(parent);
    world.Step();
    EXPECT_EQ(world.Find("Parent"), nullptr);
  }
  {
    // The same situation without a Step: the world's own destructor meets the queued destroy.
    // There is nothing to assert, as the test passes by getting through the closing brace.
    engine::World world(o);
    auto* parent = world.CreateObject("Parent");
    world.Destroy(world.CreateObject("Child", parent));
  }  // the world ends with the destroy still queued
}
