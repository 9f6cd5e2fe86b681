// The townsfolk as the window sees them in the default town, without a
// display: each body drawn as a shape in its own colour (its talk zone not),
// and its name tag and phrase among the texts in sight while they show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/presentation/camera.h"
#include "town/talk/talk_manager.h"
#include "townsfolk_town.h"
#include "window/scene_look.h"

namespace {

using namespace towntest;

std::vector<std::string> Texts(engine::World& world, const engine::Camera* eye) {
  // The view and the text search get the same 1280 by 720 size. Texts keep the order they are
  // found in, repeats included, so two results can be compared as whole lists.
  const window::scene::View view = window::scene::ViewThrough(eye, 1280, 720);
  std::vector<std::string> out;
  for (const auto& t : window::scene::TextsInSight(world, view, 1280, 720)) out.push_back(t.text);
  return out;
}

TEST_F(TownsfolkTown, EachTownspersonIsDrawnAsAShapeOfItsOwnColourAndItsTalkZoneIsNot) {
  BeginPeace();
  world.RunSeconds(13);  // all out
  // Each colour is kept as three whole numbers, so a channel of 0.5 becomes 127. Two bodies whose
  // colours differ by less than such a step can fall together and make the final count too small.
  std::set<std::vector<int>> colours;
  for (std::size_t i = 0; i < walkers.size(); ++i) {
    SCOPED_TRACE(kFolk[i]);
    // The body has to be the walker's first child, while the talk zone's sphere sits on the walker
    // itself.
    engine::GameObject* body = walkers[i]->gameObject().Children().front();
    const auto* shape = body->GetComponent<engine::CapsuleCollider>();
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(window::scene::Drawn(*shape));
    EXPECT_EQ(window::scene::Classify(*body, *shape, nullptr), window::scene::BodyKind::Scenery);
    const engine::Colour c = window::scene::BodyColour(world, *body, *shape, nullptr);
    colours.insert({int(c.r * 255), int(c.g * 255), int(c.b * 255)});
    const auto* zone = walkers[i]->GetComponent<engine::SphereCollider>();
    ASSERT_NE(zone, nullptr);
    EXPECT_FALSE(window::scene::Drawn(*zone));
  }
  EXPECT_EQ(colours.size(), walkers.size()) << "a colour each";
}

TEST_F(TownsfolkTown, TheNameTagAndThePhraseShowOverTheHeadWhileTheyShowAndGoAfter) {
  BeginPeace();
  world.RunSeconds(20);
  auto* doctor = Walker("Doctor");
  auto* talk = doctor->GetComponent<town::TalkManager>();
  talk->_chanceToSpeak = 100;
  auto* eye = world.CreateObject("Eye");
  eye->SetTag("MainCamera");
  // Read once: neither the camera nor the visitor follows the doctor if he moves later.
  const engine::Vec3 at = doctor->transform().Position();
  eye->transform.SetPosition(at + engine::Vec3(0, 3, -7));
  // From 3 up and 7 back to a point 2 up, the look direction is (0, -1, 7), slightly downward. The
  // eye's position must be set first, as it is read back here.
  eye->transform.SetRotation(engine::LookRotation(at + engine::Vec3(0, 2, 0) - eye->transform.Position()));
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->depth = 100;
  // The baseline may hold other texts in sight, so the later checks count from it.
  const auto before = Texts(world, camera);
  EXPECT_THAT(before, testing::Not(testing::Contains("Doctor")));

  auto* visitor = world.CreateObject("Visitor");
  visitor->SetTag("InteractLayer");
  visitor->transform.SetPosition(at + engine::Vec3(1, 0, 0));
  auto* c = visitor->AddComponent<engine::CapsuleCollider>();
  c->isTrigger = true;
  world.RunSeconds(1);
  const auto shown = Texts(world, camera);
  EXPECT_THAT(shown, testing::Contains("Doctor"));
  EXPECT_EQ(shown.size(), before.size() + 2) << "the name and the phrase";
  visitor->transform.SetPosition(at + engine::Vec3(20, 0, 0));
  world.RunSeconds(1);
  // Comparing whole lists also fails if any other text in sight came, went or changed order
  // meanwhile.
  EXPECT_EQ(Texts(world, camera), before);
}

}  // namespace
