// The HUD buttons' owners on a bare world: the last zone entered drives a
// button, the first remaining one takes over when the driver leaves or
// goes, and the button hides only when none is left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zones/hud_buttons.h"
#include "engine/binding/context.h"
#include "engine/world.h"
#include "temp_dir.h"

namespace {

// The smallest context that can stand in for the HUD: it carries the HUD's name and the one flag
// these tests watch.
class Hud final : public engine::BindingContext {
 public:
  explicit Hud(engine::World& w) : BindingContext(w, "MainUIContext") {}
  engine::Bound<bool> IsBuyButton{*this, "IsBuyButton"};
};

// Has no behaviour; a zone serves here as the identity of an owner and as something to switch off
// or destroy.
struct Zone final : engine::Component {};

class HudButtons : public ::testing::Test {
 protected:
  HudButtons() : world(testing_support::TestOptions(dir)) {}
  Zone* MakeZone(const std::string& name) { return world.CreateObject(name)->AddComponent<Zone>(); }
  // Registers a zone with two callbacks that write to the journal, one for a press and one for
  // filling the button. The name is captured by value, since the callbacks outlive this call.
  void Offer(Zone* z, const std::string& name) {
    owners.Offer(
        core::kBuyButton, *z, [this, name] { calls.push_back("press " + name); },
        [this, name] { calls.push_back("show " + name); });
  }
  std::vector<engine::Component*> List() { return owners.OwnersOf(core::kBuyButton); }

  // Members are built from top to bottom and destroyed in reverse, so the folder outlives the
  // world, and the context exists before the owners are fetched.
  testing_support::TempDir dir;
  engine::World world;
  Hud hud{world};
  core::HudButtonOwners& owners = core::HudButtonOwners::Of(world);
  std::vector<std::string> calls;
};

TEST_F(HudButtons, TheLastEnteredDrivesAndTheFirstRemainingTakesOver) {
  Zone* a = MakeZone("A");
  Zone* b = MakeZone("B");
  Zone* c = MakeZone("C");
  Offer(a, "A");
  Offer(b, "B");
  Offer(c, "C");
  EXPECT_TRUE(hud.IsBuyButton.Get());
  EXPECT_EQ(owners.OwnerOf(core::kBuyButton), c);
  EXPECT_TRUE(owners.Press(core::kBuyButton));
  EXPECT_EQ(calls, (std::vector<std::string>{"show A", "show B", "show C", "press C"}));

  calls.clear();
  // Leaves A and B in order of entry. A takes over as the first of them, although B entered just
  // before C.
  owners.Withdraw(core::kBuyButton, *c);
  EXPECT_EQ(owners.OwnerOf(core::kBuyButton), a) << "the first remaining, not the one entered before the driver";
  EXPECT_EQ(calls, (std::vector<std::string>{"show A"})) << "and it fills the button again";
  calls.clear();
  owners.Withdraw(core::kBuyButton, *b);
  EXPECT_EQ(owners.OwnerOf(core::kBuyButton), a);
  EXPECT_TRUE(calls.empty()) << "one that did not drive leaves quietly";
  EXPECT_TRUE(hud.IsBuyButton.Get());
  owners.Withdraw(core::kBuyButton, *a);
  EXPECT_FALSE(hud.IsBuyButton.Get());
  // With no owner left, a press runs nothing and reports false.
  EXPECT_FALSE(owners.Press(core::kBuyButton));
}

TEST_F(HudButtons, EnteringAgainDrivesWithoutCountingTwice) {
  Zone* a = MakeZone("A");
  Zone* b = MakeZone("B");
  Offer(a, "A");
  Offer(b, "B");
  Offer(a, "A");
  // Entering again moves A from the front to the end: [A, B] becomes [B, A], still with one entry
  // each.
  EXPECT_EQ(List(), (std::vector<engine::Component*>{b, a}));
  owners.Withdraw(core::kBuyButton, *a);
  EXPECT_EQ(owners.OwnerOf(core::kBuyButton), b);
  owners.Withdraw(core::kBuyButton, *b);
  EXPECT_FALSE(hud.IsBuyButton.Get()) << "a left once is gone";
}

TEST_F(HudButtons, ADriverSwitchedOffOrDestroyedHandsTheButtonOnAtTheEndOfTheFrame) {
  Zone* a = MakeZone("A");
  Zone* b = MakeZone("B");
  Offer(a, "A");
  Offer(b, "B");
  calls.clear();
  b->gameObject().SetActive(false);  // a zone that goes away hears no exit
  // The takeover needs a frame, since switching an object off withdraws nothing by itself.
  world.Step();
  EXPECT_EQ(owners.OwnerOf(core::kBuyButton), a);
  EXPECT_EQ(calls, (std::vector<std::string>{"show A"}));
  EXPECT_TRUE(owners.Press(core::kBuyButton));
  EXPECT_EQ(calls.back(), "press A") << "never the hidden one";
  world.Destroy(&a->gameObject());
  // A was the last owner, so its destruction hides the button in the same frame instead of handing
  // it on.
  world.Step();
  EXPECT_FALSE(hud.IsBuyButton.Get());
  EXPECT_EQ(owners.OwnerOf(core::kBuyButton), nullptr);
  EXPECT_FALSE(owners.Press(core::kBuyButton));
}

}  // namespace
