// The older arsenal in a scene of its own (the default town carries none):
// on a fresh store its grid shows weapons 0, 1, 2 and 5 and the locked model
// elsewhere; the older switch button takes a weapon the hero walks up to
// into his hand, leaving his old one where it lay, and the weapon stays
// found after the next start; the arsenal room follows the stored awards.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/world.h"
#include "hero/older_arsenal.h"
#include "temp_dir.h"

namespace {

using engine::Vec3;

// Six templates are written, and both `_meleeWeapons` lists in the scene have this length. A
// weapon's index there equals its serial number, so the tests index `Places()` by serial.
constexpr int kWeapons = 6;

// Every stat follows from n: sword 3 gets attack 5 + 3 = 8, which the label test reads back as
// "Hit: 8", and rarity 3. The remainder wraps sword 5 back to rarity 0. The Stat text hangs under
// Name, so tests reach it as the first child's first child.
std::string SwordTemplate(int n) {
  return R"({"name": "OldSword)" + std::to_string(n) + R"(", "layer": "Ignore Raycast", "components": [
    {"type": "MeleeWeapon", "_name": "Old sword )" + std::to_string(n) + R"(", "_serialNumber": )" + std::to_string(n) +
         R"(, "_attackValue": )" + std::to_string(5 + n) + R"(, "_rarity": )" + std::to_string(n % 5) + R"(, "_nameText": "Name"},
    {"type": "SphereCollider", "isTrigger": true, "radius": 0.8}],
    "children": [{"name": "Name", "position": [0, 1.5, 0], "components": [{"type": "Text3D"}],
                  "children": [{"name": "Stat", "components": [{"type": "Text3D"}]}]}]})";
}

// The arsenal's trigger box spans x from -3 to 9 and z from -3 to 6. The hero at (-20, 0, -20) and
// the loose sword at (30, 0, 30) both lie outside it, so a test decides by walking whether he
// switches weapons inside or outside.
std::string Scene() {
  std::string swords;
  // The separator is empty for n = 0, so the JSON list has no leading comma.
  for (int n = 0; n < kWeapons; ++n) swords += std::string(n ? ", " : "") + "\"OldSword" + std::to_string(n) + "\"";
  // The ground box is 1 m thick and centred at -0.5, which puts its top at y = 0. With a spawn
  // height of 0.6 the weapons are therefore expected at y = 0.6.
  return R"({"objects": [
    {"name": "Ground", "layer": "Ground", "components": [{"type": "BoxCollider", "size": [200, 1, 200], "center": [0, -0.5, 0]}]},
    {"name": "Arsenal", "position": [0, 0, 0], "layer": "Ignore Raycast", "components": [
      {"type": "WeaponsArsenal", "_spawnPoint": "Arsenal/Start", "_lockedWeapon": "OldLocked", "_spawnPlatform": "OldPlatform",
       "_meleeWeapons": [)" + swords + R"(], "_groundLayer": 256, "_spawnDistLength": 3, "_spawnDistWidth": 3,
       "_maxWeaponsInRow": 3, "_lengthSpawnDir": 0, "_widthSpawnDir": 2, "_spawnHight": 0.6},
      {"type": "BoxCollider", "isTrigger": true, "size": [12, 3, 9], "center": [3, 1.5, 1.5]}],
     "children": [{"name": "Start", "position": [0, 2, 0]}]},
    {"name": "Hero", "position": [-20, 0, -20], "layer": "Hero", "components": [
      {"type": "CharacterWeaponController", "_swordHand": "Hero/SwordHand", "_shieldHand": "Hero/ShieldHand",
       "_meleeWeapons": [)" + swords + R"(]},
      {"type": "CapsuleCollider", "isTrigger": true, "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}],
     "children": [{"name": "SwordHand", "position": [0.4, 1, 0], "components": [{"type": "SwordHand"}]},
                  {"name": "ShieldHand", "position": [-0.4, 1, 0], "components": [{"type": "ShieldHand"}]}]},
    {"name": "SwitchWeapon", "components": [{"type": "SwitchWeaponBut"}]},
    {"name": "Loose", "position": [30, 0, 30], "template": "OldSword3"},
    {"name": "Room", "components": [{"type": "ArsenalNew", "_weaponsPlaces": ["Room/P1", "Room/P2", "Room/P3"],
       "_lockedPlaceMat": "Locked", "_activePlaceMat": "Active"}],
     "children": [
      {"name": "P1", "components": [{"type": "Renderer"}], "children": [{"name": "Open"}, {"name": "Shut"}]},
      {"name": "P2", "components": [{"type": "Renderer"}], "children": [{"name": "Open"}, {"name": "Shut"}]},
      {"name": "P3", "components": [{"type": "Renderer"}], "children": [{"name": "Open"}, {"name": "Shut"}]}]}]})";
}

class OlderArsenal : public ::testing::Test {
 protected:
  // Only files are written here. No world exists until a test calls Start, and the accessors below
  // dereference it.
  void SetUp() override {
    for (int n = 0; n < kWeapons; ++n) dir.Write("assets/templates/OldSword" + std::to_string(n) + ".json", SwordTemplate(n));
    dir.Write("assets/templates/OldLocked.json", R"({"name": "OldLocked"})");
    dir.Write("assets/templates/OldPlatform.json", R"({"name": "OldPlatform"})");
    dir.Write("assets/scenes/OlderArsenal.json", Scene());
  }
  // Callable more than once in a test: the old world gets one last step and is destroyed before a
  // new one is built over the same directory, which is how a test plays the next start.
  void Start(const std::function<void(engine::Preferences&)>& before = {}) {
    if (world) world->Step();
    world.reset();
    auto options = testing_support::TestOptions(dir, true);
    // The slash binds tighter than the plus, so this is the project's assets, a colon, then the
    // temp directory's own assets folder.
    options.assetsDir = testing_support::ProjectAssets() + ":" + dir / "assets";
    world = std::make_unique<engine::World>(options);
    // Runs after the store is open but before the scene loads, so the scene's components already
    // find the seeded values when they start.
    if (before) before(world->Prefs());
    world->LoadScene("OlderArsenal");
    world->RunSeconds(0.2);
  }
  hero::WeaponsArsenal& Arsenal() { return *world->FindObjectOfType<hero::WeaponsArsenal>(); }
  hero::CharacterWeaponController& Hand() { return *world->FindObjectOfType<hero::CharacterWeaponController>(); }
  // The search is told to include inactive objects, because the button's object is switched off
  // while no weapon is in reach.
  hero::SwitchWeaponBut& Button() { return *world->FindObjectOfType<hero::SwitchWeaponBut>(true); }
  // He is set down at the spot rather than moved along a path; the 0.2 s that follow let the
  // triggers notice him.
  void Walk(const Vec3& at) {
    world->Find("Hero")->transform.SetPosition(at);
    world->RunSeconds(0.2);
  }
  // Gives -1 for no object and for an object that is no weapon, so an empty hand and the locked
  // model both differ from serial 0.
  static int SerialOf(const engine::GameObject* o) {
    const auto* w = o ? o->GetComponent<hero::MeleeWeapon>() : nullptr;
    return w ? w->GetSerialNumber() : -1;
  }

  testing_support::TempDir dir;
  std::unique_ptr<engine::World> world;
};

TEST_F(OlderArsenal, AFreshStoreShowsWeaponsZeroOneTwoAndFiveAndTheLockedModelElsewhere) {
  Start();
  const auto& places = Arsenal().Places();
  ASSERT_EQ(places.size(), std::size_t(kWeapons));
  for (int n = 0; n < kWeapons; ++n) {
    SCOPED_TRACE(n);
    const bool found = n == 0 || n == 1 || n == 2 || n == 5;
    EXPECT_EQ(places[std::size_t(n)].locked, !found);
    auto* shown = places[std::size_t(n)]._spawnedWeapon.Get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(SerialOf(shown), found ? n : -1);
    // A serial of -1 fits anything that is not a weapon, so the name has to confirm the locked
    // model.
    if (!found) {
      EXPECT_EQ(shown->Name(), "OldLocked");
    }
    // The default of -1 tells a missing key from a stored 0. Weapons 0, 1, 2 and 5 are stored as 0
    // too, although they are shown.
    EXPECT_EQ(world->Prefs().GetInt(hero::WeaponsArsenal::FoundKey(n), -1), 0) << "written as not found";
    // Three a row, 3 m apart along +x, rows 3 m along +z, on the ground and 0.6 up.
    const Vec3 expected(float(n % 3) * 3, 0.6f, float(n / 3) * 3);
    // Weapon 4 gives column 4 % 3 = 1 and row 4 / 3 = 1 by whole-number division, so it is
    // expected at (3, 0.6, 3).
    EXPECT_LT(engine::Distance(places[std::size_t(n)].spawnPoint, expected), 1e-3f);
  }
  EXPECT_EQ(SerialOf(Hand().Held()), 0) << "the hand starts with weapon 0";
  EXPECT_FALSE(Button().gameObject().ActiveSelf());
}

TEST_F(OlderArsenal, TheSwitchButtonTakesTheWeaponInReachAndItStaysFoundAfterTheNextStart) {
  Start();
  auto* loose = world->Find("Loose");
  ASSERT_NE(loose, nullptr);
  auto* label = loose->Children().front()->GetComponent<engine::Text3D>();
  EXPECT_EQ(label->text, "Old sword 3");
  EXPECT_EQ(loose->Children().front()->Children().front()->GetComponent<engine::Text3D>()->text, "Hit: 8");

  Walk(loose->transform.Position());
  ASSERT_TRUE(Button().gameObject().ActiveSelf()) << "the weapon shows the button";
  ASSERT_EQ(Button().InteractedWeapon(), loose->GetComponent<hero::MeleeWeapon>());
  // Being outside the arsenal matters: here the switch takes the pickup and marks it found, while
  // inside it only changes the hand.
  EXPECT_FALSE(Hand()._inArsenal);
  Button().SwitchWeapons();
  world->Step();
  EXPECT_EQ(SerialOf(Hand().Held()), 3);
  EXPECT_EQ(Hand().Held()->Parent(), world->Find("Hero/SwordHand"));
  EXPECT_TRUE(Arsenal().CheckIfHaveWeapon(3));
  EXPECT_FALSE(Arsenal().Places()[3].locked);
  EXPECT_EQ(SerialOf(Arsenal().Places()[3]._spawnedWeapon.Get()), 3);
  EXPECT_EQ(world->Prefs().GetInt(hero::WeaponsArsenal::FoundKey(3), 0), 1);
  EXPECT_EQ(world->Find("Loose"), nullptr) << "the pickup went";
  int oldOnes = 0;
  // The arsenal shows a weapon 0 of its own, so the serial is not enough; the 0.1 m distance to
  // the pickup's spot singles out the dropped one.
  for (auto* w : world->FindObjectsOfType<hero::MeleeWeapon>())
    if (!w->Destroyed() && w->GetSerialNumber() == 0 && engine::Distance(w->transform().Position(), Vec3(30, 0, 30)) < 0.1f)
      ++oldOnes;
  EXPECT_EQ(oldOnes, 1) << "the old weapon lies where the new one lay";

  // Nothing is seeded this time, so weapon 3 can only be found through what the first world
  // stored. Weapon 4 is the control that stays locked.
  Start();
  EXPECT_TRUE(Arsenal().CheckIfHaveWeapon(3));
  EXPECT_FALSE(Arsenal().Places()[3].locked);
  EXPECT_TRUE(Arsenal().Places()[4].locked);
}

TEST_F(OlderArsenal, InsideTheArsenalTheSwitchOnlyChangesTheWeaponInHand) {
  Start();
  Walk(Vec3(3, 0, 0));
  EXPECT_TRUE(Hand()._inArsenal);
  auto* sword = Arsenal().Places()[1]._spawnedWeapon.Get();
  // Place 1 is at (3, 0.6, 0), so taking off the height puts his feet at (3, 0, 0). The sword's
  // 0.8 m sphere and his 0.4 m capsule meet within 1.2 m, and the neighbours are 3 m away, so only
  // sword 1 is in reach.
  Walk(sword->transform.Position() - Vec3(0, 0.6f, 0));
  ASSERT_EQ(SerialOf(&Button().InteractedWeapon()->gameObject()), 1);
  Button().SwitchWeapons();
  world->Step();
  EXPECT_EQ(SerialOf(Hand().Held()), 1);
  EXPECT_NE(Arsenal().Places()[1]._spawnedWeapon.Get(), nullptr) << "the arsenal's copy stays";
  EXPECT_EQ(world->Prefs().GetInt(hero::WeaponsArsenal::FoundKey(4), -1), 0);
}

TEST_F(OlderArsenal, TheArsenalRoomsPlacesFollowTheStoredAwards) {
  // Award keys count from 0 and the place names from 1, so award 1 belongs to Room/P2.
  Start([](engine::Preferences& p) { p.SetInt(hero::ArsenalNew::AwardKey(1), 1); });
  struct Case {
    const char* place;
    bool earned;
  };
  for (const Case& c : {Case{"Room/P1", false}, Case{"Room/P2", true}, Case{"Room/P3", false}}) {
    SCOPED_TRACE(c.place);
    auto* place = world->Find(c.place);
    ASSERT_NE(place, nullptr);
    // The children are taken in scene order: Open is 0 and Shut is 1, and exactly one of them is
    // on.
    EXPECT_EQ(place->Children()[0]->ActiveSelf(), c.earned);
    EXPECT_EQ(place->Children()[1]->ActiveSelf(), !c.earned);
    EXPECT_EQ(place->GetComponent<engine::Renderer>()->material, c.earned ? "Active" : "Locked");
  }
  // Reading 0 instead of the default -1 shows that the missing awards were written to the store,
  // not just treated as unearned.
  EXPECT_EQ(world->Prefs().GetInt(hero::ArsenalNew::AwardKey(0), -1), 0);
  EXPECT_EQ(world->Prefs().GetInt(hero::ArsenalNew::AwardKey(2), -1), 0);
}

}  // namespace
