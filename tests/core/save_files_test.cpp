// Save files on disk: the encrypted forms the reader accepts and the key
// setting behind them, whole-file atomic saves with a backup, and recovery
// from a save that exists but cannot be read.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/config/game_data.h"
#include "core/files/file_service.h"
#include "core/state/army_state.h"
#include "core/state/player_state_controller.h"
#include "core/util/date_time.h"
#include "save_crypto_fixture.h"
#include "state_test_support.h"

namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr const char* kPlain = R"({"Bank":{"Gems":3,"Beans":4,"Coins":77,"MiracleStones":1},"CharStats":{"Level":5}})";

class SaveFilesTest : public ::testing::Test, public statetest::StateWorld {
 protected:
  SaveFilesTest() : key(savefixture::RandomKey()) {
    world.Wall().Inject([] { return core::DateTime::FromParts(2025, 3, 4, 5, 6, 7).ticks; });
  }
  void WriteKeyFile() { WriteData("save.key", savefixture::HexOf(key) + "\n"); }
  core::EncryptedFileService Service(bool withKey = true) {
    std::optional<core::SaveKey> k;
    if (withKey) k = core::SaveKey::FromSetting(savefixture::HexOf(key));
    return core::EncryptedFileService(world.Files(), k);
  }
  void WriteEnc(const std::string& name, const std::string& plain) {
    auto bytes = savefixture::Encrypt(plain, key);
    WriteData(name, std::string(bytes.begin(), bytes.end()));
  }
  core::PlayerStateController& Controller() { return core::PlayerStateController::I(world); }

  savefixture::KeyBytes key;
};

// --- File service and key ---

TEST_F(SaveFilesTest, EncryptedTextAndCompanionReadAsTheirPlaintext) {
  auto fs = Service();
  WriteData("a.json", savefixture::EncryptedText(kPlain, key));
  EXPECT_EQ(fs.FileToString(DataFile("a.json")), kPlain);

  // A companion without its plain file exists and is read.
  WriteEnc("b.json.enc", kPlain);
  EXPECT_TRUE(fs.FileExists(DataFile("b.json")));
  EXPECT_EQ(fs.FileToString(DataFile("b.json")), kPlain);
  auto bytes = fs.ReadFile(DataFile("b.json"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), kPlain);
  EXPECT_EQ(fs.StoredPathOf(DataFile("b.json")), DataFile("b.json.enc"));

  // The plain file wins over a companion; a text shorter than the marker is plain.
  WriteData("b.json", "{}");
  EXPECT_EQ(fs.FileToString(DataFile("b.json")), "{}");
  WriteData("c.json", "-----encrypted--");
  EXPECT_EQ(fs.FileToString(DataFile("c.json")), "-----encrypted--");
  EXPECT_FALSE(fs.FileExists(DataFile("none.json")));
  EXPECT_FALSE(fs.ReadFile(DataFile("none.json")));
}

TEST_F(SaveFilesTest, EncryptedContentIsRefusedWithoutTheRightKey) {
  WriteData("a.json", savefixture::EncryptedText(kPlain, key));
  auto noKey = Service(false);
  EXPECT_THAT([&] { noKey.FileToString(DataFile("a.json")); },
              ::testing::ThrowsMessage<core::FileServiceError>(HasSubstr("no save key is set")));

  auto other = savefixture::RandomKey();
  core::EncryptedFileService wrong(world.Files(), core::SaveKey::FromSetting(savefixture::HexOf(other)));
  EXPECT_THROW(wrong.FileToString(DataFile("a.json")), core::FileServiceError);

  WriteData("b.json", "not base64 at all!-----encrypted-----");
  EXPECT_THROW(Service().FileToString(DataFile("b.json")), core::FileServiceError);
}

TEST(SaveKeySetting, AcceptsHexOrKeyTextAndNothingElse) {
  auto hex = core::SaveKey::FromSetting("  00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF\n");
  ASSERT_TRUE(hex);
  EXPECT_EQ(hex->Bytes()[1], 0x11);
  EXPECT_EQ(hex->Bytes()[31], 0xFF);
  auto text = core::SaveKey::FromSetting("K3yTextOfThirtySixLettersAndDigits99");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Bytes()[0], 'K');
  EXPECT_EQ(text->Bytes()[31], 'i');
  for (const char* bad : {"", "short", "K3yTextOfThirtySixLettersAndDigit-9", "ab"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(core::SaveKey::FromSetting(bad));
  }
}

TEST_F(SaveFilesTest, KeyComesFromTheEnvironmentBeforeTheDataFolder) {
  WriteKeyFile();
  EXPECT_TRUE(core::FindSaveKey(world.Files(), world.GetLog()));
  const std::string secret = "not-a-key-" + savefixture::HexOf(key).substr(0, 8);
  ::setenv(core::kSaveKeyVariable, secret.c_str(), 1);
  EXPECT_FALSE(core::FindSaveKey(world.Files(), world.GetLog()));
  ::unsetenv(core::kSaveKeyVariable);
  ASSERT_THAT(Errors(), SizeIs(1));
  EXPECT_THAT(Errors()[0], HasSubstr("CASTLE_SAVE_KEY"));
  EXPECT_THAT(Errors()[0], ::testing::Not(HasSubstr(secret)));
}

// --- The controller's file ---

TEST_F(SaveFilesTest, FirstStartWritesTheValidatedDefaultsAtOnce) {
  auto& c = Controller();
  EXPECT_EQ(c.FilePath(), world.Files().DataDir() + "/State.json");
  const std::string text = ReadData("State.json");
  EXPECT_THAT(text, HasSubstr(R"("CharStats":{"Level":1,"MaxHealth":100,"MaxEnergy":100})"));
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(SaveFilesTest, EncryptedSaveLoadsLikePlainAndIsWrittenBackPlain) {
  WriteKeyFile();
  WriteData("State.json", savefixture::EncryptedText(kPlain, key));
  auto& c = Controller();
  EXPECT_EQ(c.State().Bank().Coins(), 77);
  EXPECT_EQ(c.State().CharStats().Level(), 5);
  c.AddGems(1, true);
  EXPECT_THAT(ReadData("State.json"), HasSubstr(R"("Gems":4)"));
  EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(SaveFilesTest, CompanionAloneLoads) {
  WriteKeyFile();
  WriteEnc("State.json.enc", kPlain);
  EXPECT_EQ(Controller().State().Bank().Beans(), 4);
  EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(SaveFilesTest, SavesAreAtomicAndKeepThePreviousFileAsBackup) {
  statetest::StartWithEmptyPurse(dir / "data");
  auto& c = Controller();
  c.AddCoins(5, true);
  const std::string first = ReadData("State.json");
  c.AddCoins(6, true);
  EXPECT_EQ(ReadData("State.json.bak"), first);
  EXPECT_THAT(ReadData("State.json"), HasSubstr(R"("Coins":11)"));
  EXPECT_THAT(DataFiles(), ::testing::Not(Contains(HasSubstr(".tmp"))));
}

TEST_F(SaveFilesTest, FailedWriteIsAnErrorLineAndTheStateStays) {
  statetest::StartWithEmptyPurse(dir / "data");
  auto& c = Controller();
  world.Files().SetFaultHook([](engine::SaveStage, const std::string&) { throw std::runtime_error("disk full"); });
  c.AddCoins(5, true);
  EXPECT_EQ(c.State().Bank().Coins(), 5);
  ASSERT_FALSE(Errors().empty());
  EXPECT_THAT(Errors().back(), AllOf(HasSubstr("Can't save State.json"), HasSubstr("disk full")));
  world.Files().SetFaultHook(nullptr);
  EXPECT_TRUE(c.SaveData());
  EXPECT_THAT(ReadData("State.json"), HasSubstr(R"("Coins":5)"));
}

struct DamagedCase {
  const char* name;
  std::function<std::string(const savefixture::KeyBytes&)> content;
  bool keyFile;
};

TEST_F(SaveFilesTest, UnreadableSaveIsKeptAsideAndTheGameStartsFromTheBackupOrFresh) {
  const DamagedCase cases[] = {
      {"truncated", [](auto&) { return std::string(kPlain).substr(0, 30); }, true},
      {"not JSON", [](auto&) { return std::string("\x01\x02 garbage"); }, true},
      {"wrong types", [](auto&) { return std::string(R"({"Bank":{"Coins":"lots"}})"); }, true},
      {"not an object", [](auto&) { return std::string("[1,2]"); }, true},
      {"number past a double", [](auto&) { return std::string(R"({"Quests":{"Qown":-9223372036e8547758072147483648}})"); }, true},
      {"decrypts to garbage",
       [](auto&) { return savefixture::EncryptedText("{\"Bank\":{\"Coins\":1}}", savefixture::RandomKey()); }, true},
      {"encrypted without a key", [](auto& k) { return savefixture::EncryptedText(kPlain, k); }, false},
  };
  for (const DamagedCase& c : cases) {
    for (bool withBackup : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (withBackup ? ", with backup" : ", no backup"));
      statetest::StateWorld w;
      w.world.Wall().Inject([] { return core::DateTime::FromParts(2025, 3, 4, 5, 6, 7).ticks; });
      if (c.keyFile) w.WriteData("save.key", savefixture::HexOf(key));
      const std::string damaged = c.content(key);
      w.WriteData("State.json", damaged);
      if (withBackup) w.WriteData("State.json.bak", R"({"Bank":{"Coins":41},"CharStats":{"Level":3}})");

      auto& ctl = core::PlayerStateController::I(w.world);
      // Fresh is a new game, with the game data's purse.
      const int coins = withBackup ? 41 : core::GameData::Data(w.world).DefaultCharStats.InitialCoins;
      EXPECT_EQ(ctl.State().Bank().Coins(), coins);
      EXPECT_EQ(ctl.State().CharStats().Level(), withBackup ? 3 : 1);
      EXPECT_EQ(w.ReadData("State.json.damaged-20250304-050607"), damaged);
      const auto errors = w.Errors();
      ASSERT_THAT(errors, SizeIs(1));
      EXPECT_THAT(errors[0], HasSubstr("State.json.damaged-20250304-050607"));
      // The game goes on with a whole file again.
      EXPECT_THAT(w.ReadData("State.json"), HasSubstr(R"("Coins":)" + std::to_string(coins)));
    }
  }
}

TEST_F(SaveFilesTest, DamagedBackupIsKeptAsideTooAndTheGameStartsFresh) {
  WriteData("State.json", "{oops");
  WriteData("State.json.bak", "{\"Bank\":");
  WriteData("State.json.damaged-20250304-050607", "older");
  auto& c = Controller();
  EXPECT_EQ(c.State().Bank().Coins(), core::GameData::Data(world).DefaultCharStats.InitialCoins);
  EXPECT_EQ(ReadData("State.json.damaged-20250304-050607"), "older");
  EXPECT_EQ(ReadData("State.json.damaged-20250304-050607-2"), "{oops");
  EXPECT_EQ(ReadData("State.json.bak.damaged-20250304-050607"), "{\"Bank\":");
  EXPECT_THAT(Errors(), SizeIs(2));
}

TEST_F(SaveFilesTest, DamagedCompanionIsTheFileKeptAside) {
  WriteKeyFile();
  WriteData("State.json.enc", "not a whole cipher block");
  EXPECT_EQ(Controller().State().CharStats().Level(), 1);
  EXPECT_EQ(ReadData("State.json.enc.damaged-20250304-050607"), "not a whole cipher block");
  EXPECT_THAT(Errors(), ElementsAre(HasSubstr("State.json.enc.damaged-20250304-050607")));
}

/// The army roster's owner as the defence builds it on the same base.
class ArmyFileOwner final : public core::AbstractSerializableController<core::MutableArmyState> {
 public:
  explicit ArmyFileOwner(engine::World& w) : AbstractSerializableController(w, core::EncryptedFileService::ForWorld(w), "ArmyData") {
    LoadData();
  }
  core::MutableArmyState& Data() { return *data_; }
  int saves = 0;

 protected:
  void SetInitialValues() override {}
  void OnDataSaved() override { ++saves; }
};

TEST_F(SaveFilesTest, ArmyDataRoundTripKeepsEveryKey) {
  {
    ArmyFileOwner fresh(world);
    EXPECT_EQ(fresh.FilePath(), world.Files().DataDir() + "/ArmyData.json");
    EXPECT_EQ(ReadData("ArmyData.json"), R"({"Units":[],"UnitsInProgress":[]})");
    EXPECT_EQ(fresh.saves, 1);
  }
  const std::string saved =
      R"({"Units":[{"Id":"1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed","UnitType":2,"UnitLocation":3}],)"
      R"("UnitsInProgress":[{"Id":"6ec0bd7f-11c0-43da-975e-2a8ad9ebae0b","UnitType":0,"SpawnTime":638700000000000000,"UnitLocation":1}]})";
  WriteData("ArmyData.json", saved);
  ArmyFileOwner owner(world);
  EXPECT_EQ(owner.saves, 0);  // a load alone writes nothing
  ASSERT_EQ(owner.Data().UnitsInProgress().size(), 1u);
  EXPECT_EQ(owner.Data().UnitsInProgress()[0]->SpawnTime(), 638700000000000000);
  EXPECT_TRUE(owner.SaveData());
  EXPECT_EQ(ReadData("ArmyData.json"), saved);
}

}  // namespace
