// The older soldiers-camp screen switch and the sign-drawing panel: the
// switch toggles between the camp and the main screen, its close acts only
// while open; the panel opens and closes tinting its button, each arrow lays
// a sign flat at the hero's feet turned its way and closes the panel, and the
// eraser clears the signs around the hero only.

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/presentation/canvas.h"
#include "engine/world.h"
#include "screens/widgets/soldiers_camp.h"
#include "temp_dir.h"

namespace {

using screens::DrawUIButtons;
using screens::OpenHouseUIController;

// Checks two widgets in a bare world by calling their button methods directly. The switch test
// runs a list of calls on one switch and compares all the objects it controls after each. The sign
// test lays four signs at the hero's feet and a fifth far away, then erases around him, so the
// signs from its first half are the material for the second. Log lines serve as evidence where a
// call leaves nothing else to read.
class SoldiersCamp : public ::testing::Test {
 protected:
  SoldiersCamp() : world(testing_support::TestOptions(dir, true)) {}
  int Lines(const std::string& text) {
    int n = 0;
    // Counts lines whose whole text matches; the comparison binds before the +=, so each match
    // adds 1.
    for (const auto& l : world.GetLog().Lines()) n += l.text == text;
    return n;
  }
  testing_support::TempDir dir;
  engine::World world;
};

TEST_F(SoldiersCamp, TheSwitchTogglesBetweenTheCampAndTheMainScreen) {
  engine::GameObject* camp = world.CreateObject("Camp");
  // Starts closed, in line with the first step, which expects the camp hidden and the main screen
  // shown.
  camp->SetActive(false);
  engine::GameObject* main = world.CreateObject("Main");
  auto* stick = world.CreateObject("Stick")->AddComponent<engine::ScreenImage>();
  auto* attack = world.CreateObject("Attack")->AddComponent<engine::ScreenImage>();
  engine::GameObject* button = world.CreateObject("CampButton");
  // The switch sits on the very button it hides, so CloseUI has to work while its own object is
  // inactive.
  auto* sw = button->AddComponent<OpenHouseUIController>();
  sw->_SoldiersCampUI = engine::Handle<engine::GameObject>(camp);
  sw->_MainGameUI = engine::Handle<engine::GameObject>(main);
  sw->_StickControlImage = engine::Handle<engine::ScreenImage>(stick);
  sw->_AttackButtonImage = engine::Handle<engine::ScreenImage>(attack);

  struct Step {
    const char* call;
    bool open;  ///< The camp screen open after it.
  };
  // OpenUI toggles, so the second in a row closes the camp. CloseUI comes first and twice at the
  // end because it must do nothing while closed; if it toggled too, those calls would open the
  // camp.
  const Step steps[] = {{"CloseUI", false}, {"OpenUI", true}, {"OpenUI", false}, {"OpenUI", true},
                        {"CloseUI", false}, {"CloseUI", false}};
  for (const Step& s : steps) {
    if (std::string(s.call) == "OpenUI") sw->OpenUI();
    else sw->CloseUI();
    EXPECT_EQ(sw->_soldiersCampUIOpened, s.open) << s.call;
    EXPECT_EQ(camp->ActiveSelf(), s.open) << s.call;
    EXPECT_EQ(main->ActiveSelf(), !s.open) << s.call;
    EXPECT_EQ(button->ActiveSelf(), !s.open) << s.call << ": the button hides while the camp is open";
    EXPECT_EQ(stick->Enabled(), !s.open) << s.call;
    EXPECT_EQ(attack->Enabled(), !s.open) << s.call;
  }
}

TEST_F(SoldiersCamp, EachArrowLaysASignAtTheHerosFeetAndTheEraserClearsThoseAround) {
  engine::GameObject* hero = world.CreateObject("Hero");
  // Away from the origin on both x and z, so a sign laid at the world's origin would fail the
  // position check.
  hero->transform.SetPosition({4, 0, 2});
  engine::GameObject* panel = world.CreateObject("DrawIcons");  // shown in the scene: hidden when created
  engine::GameObject* o = world.CreateObject("DrawButton");
  // Kept inactive until the fields are set: the panel is hidden during creation, which needs its
  // handle in place by then.
  o->SetActive(false);
  auto* tint = o->AddComponent<engine::ScreenImage>();
  auto* draw = o->AddComponent<DrawUIButtons>();
  draw->_DrawIcons = engine::Handle<engine::GameObject>(panel);
  draw->_charObject = engine::Handle<engine::GameObject>(hero);
  // The only template set, and all four arrows lay their sign with it, so the signs differ by
  // rotation alone.
  draw->_ArrowForward = engine::TemplateRef{"ManBallistaBolt"};
  draw->_drawnIconDistToGround = 0.1f;
  draw->_erazeSphereRadius = 3;
  o->SetActive(true);
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_FALSE(draw->_drawButActive);
  EXPECT_FLOAT_EQ(draw->DistToGround().y, 0.1f);

  draw->DrawButPressed();
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_FLOAT_EQ(tint->colour.a, 0.3f) << "faint while open";
  draw->DrawButPressed();
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_FLOAT_EQ(tint->colour.a, 1);

  struct Arrow {
    void (DrawUIButtons::*call)();
    float yaw;
  };
  const Arrow arrows[] = {{&DrawUIButtons::DrawForwardIcon, 0},
                          {&DrawUIButtons::DrawBackIcon, 180},
                          {&DrawUIButtons::DrawLeftIcon, -90},
                          {&DrawUIButtons::DrawRightIcon, 90}};
  std::vector<engine::GameObject*> signs;
  for (const Arrow& a : arrows) {
    // Needed in each round, because the arrow before it closed the panel and this call toggles.
    draw->DrawButPressed();
    ASSERT_TRUE(panel->ActiveSelf());
    const std::size_t before = world.FindObjectsOfType<engine::Collider>().size();
    (draw->*a.call)();
    EXPECT_FALSE(panel->ActiveSelf()) << a.yaw << ": the arrow closes the panel";
    const auto colliders = world.FindObjectsOfType<engine::Collider>();
    ASSERT_GT(colliders.size(), before) << a.yaw;
    // The test takes the last collider listed as the new one. It may sit on a child, so the loop
    // below climbs to the root, which carries the sign's position and rotation.
    engine::GameObject* sign = &colliders.back()->gameObject();
    while (sign->Parent()) sign = sign->Parent();
    signs.push_back(sign);
    EXPECT_NEAR(glm::distance(sign->transform.Position(), engine::Vec3(4, 0.1f, 2)), 0, 1e-4f) << a.yaw;
    // The 90 degrees about x lay the sign flat, and the yaw turns it to the arrow's side.
    const engine::Quat want = engine::FromEulerDegrees({90, a.yaw, 0});
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1 for a
    // match; abs accepts both.
    EXPECT_NEAR(std::abs(glm::dot(sign->transform.Rotation(), want)), 1, 1e-4f) << a.yaw;
  }
  // Checked here, after one use of each arrow, since the far sign below is laid with the forward
  // arrow again.
  EXPECT_EQ(Lines("draw forw icon"), 1);

  // One sign far off: the eraser leaves it.
  hero->transform.SetPosition({40, 0, 2});
  draw->DrawButPressed();
  const std::size_t before = world.FindObjectsOfType<engine::Collider>().size();
  draw->DrawForwardIcon();
  const auto colliders = world.FindObjectsOfType<engine::Collider>();
  ASSERT_GT(colliders.size(), before);
  engine::GameObject* far = &colliders.back()->gameObject();
  while (far->Parent()) far = far->Parent();
  hero->transform.SetPosition({4, 0, 2});
  // The eraser looks only at this layer mask. The far sign comes from the same template, so it is
  // distance that spares it: 36 units away against a radius of 3.
  draw->_signsLayer = engine::LayerBit(signs.front()->Layer());
  world.RunFrames(2);

  // Handles, because a raw pointer would dangle once its sign is destroyed, while a handle then
  // gives null.
  std::vector<engine::Handle<engine::GameObject>> near;
  for (auto* s : signs) near.emplace_back(s);
  const engine::Handle<engine::GameObject> kept(far);
  draw->Eraze();
  world.RunFrames(1);
  for (const auto& h : near) EXPECT_EQ(h.Get(), nullptr) << "a sign at his feet is gone";
  EXPECT_NE(kept.Get(), nullptr) << "the far sign stays";
  // Four of the five signs were within reach. The whole line has to be "4", so a count that took
  // in the far sign would not match.
  EXPECT_EQ(Lines("4"), 1) << "the count goes to the log";
}

}  // namespace
