// The hero shrines' info card in the default town: the hero walking into
// the captain's shrine zone opens the captain's card and walking out closes
// it; each opening may show another of the captain's eight quotes, drawn
// from the world's seeded source; another hero's number shows the card as it
// was; a close while hidden plays no click; the mode switch's sweep hides it.

#include <gtest/gtest.h>

#include <set>

#include "core/flow/mode_changer.h"
#include "core/sound/audio_manager.h"
#include "defence/shrines/heroes_controller.h"
#include "engine/localisation/localisation.h"
#include "engine/presentation/audio.h"
#include "hero/character_controller.h"
#include "screens/windows/heroes_info_ui_context.h"
#include "war_fixtures.h"

namespace {

using screens::HeroesInfoUIContext;

class HeroesInfo : public wartest::WarWorld {
 protected:
  void SetUp() override {
    LoadTown();
    Settle();
    card = HeroesInfoUIContext::I(world);
    ASSERT_NE(card, nullptr);
  }
  int Clicks() {
    auto* audio = core::AudioManager::I(world);
    auto* click = audio ? audio->_clickButton.Get() : nullptr;
    return click ? click->PlayCount() : -1;
  }
  std::string Tr(const std::string& term) { return world.System<engine::Localisation>().Translate(term); }
  /// The hero into the info zone of that shrine (near), or well away from it.
  void WalkTo(int shrine, bool near) {
    auto* zone = world.Find("HeroShrines/Shrine" + std::to_string(shrine) + "/InfoTrigger");
    ASSERT_NE(zone, nullptr);
    const engine::Vec3 at = zone->transform.Position();
    hero::CharacterController::Ref(world)->transform().SetPosition(near ? at : at + engine::Vec3(0, 0, -12));
    world.RunFrames(3);
  }
  HeroesInfoUIContext* card = nullptr;
};

TEST_F(HeroesInfo, TheCaptainsShrineZoneOpensHisCardAndLeavingItClosesIt) {
  world.RunSeconds(1.2);  // the zones answer a second after they are shown
  const int clicks = Clicks();
  WalkTo(0, true);
  ASSERT_TRUE(card->IsEnabled.Get());
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_EQ(card->Title.Get(), Tr("Old Captain"));
  EXPECT_FALSE(card->Title.Get().empty());
  EXPECT_EQ(card->BiographyText.Get(), Tr("Captain Biography"));
  EXPECT_NE(card->BiographyText.Get(), "Captain Biography") << "the biography is translated";
  EXPECT_EQ(card->AgeText.Get(), 53);
  EXPECT_EQ(card->YearsOfServiceText.Get(), 38);
  EXPECT_EQ(card->QuoteText.Get(), Tr(card->QuoteTerm()));

  WalkTo(0, false);
  EXPECT_FALSE(card->IsEnabled.Get());
  EXPECT_EQ(Clicks(), clicks + 2);
  // A close while hidden is silent.
  card->Invoke("CloseWindowCommand");
  EXPECT_EQ(Clicks(), clicks + 2);

  // The princess has no card: her shrine shows the captain's as it was.
  const std::string quote = card->QuoteText.Get();
  WalkTo(1, true);
  EXPECT_TRUE(card->IsEnabled.Get());
  EXPECT_EQ(card->Title.Get(), Tr("Old Captain"));
  EXPECT_EQ(card->QuoteText.Get(), quote);
  WalkTo(1, false);
  EXPECT_FALSE(card->IsEnabled.Get());

  // Open again, then the sweep of the switch to preparation hides it.
  WalkTo(0, true);
  ASSERT_TRUE(card->IsEnabled.Get());
  core::ModeChanger::I(world)->SetMode(int(core::ModeChanger::Modes::PREPARE));
  EXPECT_FALSE(card->IsEnabled.Get());
}

TEST_F(HeroesInfo, EachOpeningDrawsOneOfTheEightQuotesAndNoOther) {
  std::set<std::string> seen;
  for (int i = 0; i < 400; ++i) {
    card->OpenWindowCommand(HeroesInfoUIContext::kCaptain);
    seen.insert(card->QuoteTerm());
    EXPECT_EQ(card->QuoteText.Get(), Tr(card->QuoteTerm()));
    card->CloseWindowCommand();
  }
  std::set<std::string> all;
  for (int n = 1; n <= 8; ++n) all.insert("OldCapQuote" + std::to_string(n));
  EXPECT_EQ(seen, all) << "every quote shows, and neither 0 nor 9";
  for (const std::string& term : all) EXPECT_NE(Tr(term), term) << term << " is translated";
}

TEST(HeroesInfoCard, AnotherHerosNumberOnAFreshCardShowsItEmpty) {
  testing_support::TempDir dir;
  engine::World world(testing_support::TestOptions(dir, true));
  HeroesInfoUIContext card(world);
  for (int hero : {1, 2, 3, -1, 99}) {
    card.OpenWindowCommand(hero);
    EXPECT_TRUE(card.IsEnabled.Get()) << hero;
    EXPECT_EQ(card.Title.Get(), "") << hero;
    EXPECT_EQ(card.AgeText.Get(), 0) << hero;
    EXPECT_EQ(card.QuoteTerm(), "") << hero;
  }
}

}  // namespace
