// The barber's chair and the old mage's label, set in the real town as a
// scene would carry them: the hero who walks into the chair takes his helmet
// off and gets the barber's haircut (at level 1: 2, then 1, then 2), nobody
// else does; the mage's label looks at its camera, upright to the mage.

#include <gtest/gtest.h>

#include "core/sound/audio_manager.h"
#include "engine/math.h"
#include "engine/physics/collider.h"
#include "hero/char_armors_and_other.h"
#include "hero/character_controller.h"
#include "hero/hero_looks.h"
#include "town/talk/barber_and_mage.h"
#include "townsfolk_town.h"

namespace {

using namespace towntest;
using engine::Vec3;

// Puts the two town components under test into the loaded town by hand, so the chair reacts to the
// town's real hero, his gear and the audio manager.
class BarberAndMage : public TownsfolkTown {
 protected:
  // The box is a trigger, so a body can stand inside it instead of being pushed out. It sits on
  // the same object as the barbershop component.
  engine::GameObject* Chair(const Vec3& at) {
    auto* chair = world.CreateObject("BarberChair");
    chair->transform.SetPosition(at);
    auto* box = chair->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(1, 1.5f, 1);
    chair->AddComponent<town::SimpleBarbershop>();
    return chair;
  }
};

TEST_F(BarberAndMage, TheHeroInTheChairLosesHisHelmetAndGetsTheBarbersHaircutsInTurn) {
  auto* hero = hero::CharacterController::Ref(world);
  auto* gear = hero::CharArmorsAndOther::I(world);
  auto* audio = core::AudioManager::I(world);
  ASSERT_TRUE(hero && gear && audio);
  // The helmet has to be showing first, or finding it hidden later would prove nothing.
  gear->SetHelmet(1, 0);
  world.RunSeconds(0.2);
  ASSERT_EQ(gear->GetHelmetState(), hero::kItemShown);
  const Vec3 home = hero->transform().Position();
  // Six metres away is well outside the one-metre box, so the hero starts out of the chair.
  const Vec3 seat = home + Vec3(6, 0, 0);
  Chair(seat);

  // A visitor that is not the hero sits down: nothing.
  auto* visitor = world.CreateObject("Visitor");
  visitor->transform.SetPosition(seat);
  visitor->AddComponent<engine::CapsuleCollider>()->isTrigger = true;
  world.RunSeconds(0.2);
  EXPECT_EQ(gear->CurrentHaircutNum(), 1);
  EXPECT_EQ(gear->GetHelmetState(), hero::kItemShown);
  // Moves the visitor out of the box so that only the hero is in it during the rounds below.
  visitor->transform.SetPosition(seat + Vec3(30, 0, 0));

  // The hero starts with haircut 1, so three visits give 2, 1, 2.
  for (const int expected : {2, 1, 2}) {
    SCOPED_TRACE(expected);
    hero->transform().SetPosition(seat);
    world.RunSeconds(0.2);
    EXPECT_EQ(gear->CurrentHaircutNum(), expected);
    EXPECT_EQ(gear->GetHelmetState(), hero::kItemHidden) << "the helmet is still on";
    EXPECT_TRUE(audio->_interact.Get() && audio->_interact.Get()->IsPlaying()) << "no click";
    // He has to leave the box between rounds, so that the next move to the seat is a new entry.
    hero->transform().SetPosition(home);
    world.RunSeconds(0.5);
  }
  // The default of 0 is no expected haircut, so a missing key fails too.
  EXPECT_EQ(world.Prefs().GetInt("CurrentHaircutNum", 0), 2) << "the haircut is not kept";
}

TEST_F(BarberAndMage, TheMagesLabelLooksAtItsCameraUprightToTheMage) {
  struct Case {
    const char* what;
    Vec3 tilt;  // the mage's turn, degrees
  };
  // Standing, the mage's up is the world's up. Leaning 25 degrees, the two differ, so a label kept
  // upright to the world would fail the roll check.
  for (const Case c : {Case{"standing", Vec3(0, 40, 0)}, Case{"leaning", Vec3(0, -70, 25)}}) {
    SCOPED_TRACE(c.what);
    auto* mage = world.CreateObject("OldMage");
    mage->transform.SetPositionAndRotation(Vec3(3, 0, 20), engine::FromEulerDegrees(c.tilt));
    auto* label = world.CreateObject("Name");
    label->SetParent(mage);
    label->transform.SetLocalPosition(Vec3(0, 2.3f, 0));
    auto* eye = world.CreateObject("Eye");
    eye->transform.SetPosition(Vec3(-4, 5, 12));
    auto* controller = mage->AddComponent<town::OldMageController>();
    controller->_name = label;
    controller->cam = eye;
    world.RunSeconds(0.1);
    const Vec3 toEye = glm::normalize(eye->transform.Position() - label->transform.Position());
    // A dot product above 0.999 allows an error of about 2.5 degrees.
    EXPECT_GT(glm::dot(label->transform.Forward(), toEye), 0.999f);
    // A right axis square to the mage's up means no roll, but an upside-down label would pass as
    // well; the next check rules that out.
    EXPECT_NEAR(glm::dot(label->transform.Right(), mage->transform.Up()), 0.0f, 1e-3f) << "the label rolled";
    EXPECT_GT(glm::dot(label->transform.Up(), mage->transform.Up()), 0.0f);
    // The eye goes to nearly the opposite side and below the label: for the standing mage, the
    // offset changes from (-7, 2.7, -8) to (7, -1.3, 10). A label turned only once would now face
    // away.
    eye->transform.SetPosition(Vec3(10, 1, 30));
    world.RunSeconds(0.1);
    EXPECT_GT(glm::dot(label->transform.Forward(),
                       glm::normalize(eye->transform.Position() - label->transform.Position())), 0.999f)
        << "the label stopped following";
  }
}

}  // namespace
