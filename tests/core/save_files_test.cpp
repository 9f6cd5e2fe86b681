// Save files on disk: the encrypted forms the reader accepts and the key
// setting behind them, whole-file atomic saves with a backup, recovery from
// a save that exists but cannot be read (or is missing beside its backup),
// and the values a load refuses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/config/game_data.h"
#include "core/files/file_service.h"
#include "core/state/army_state.h"
#include "core/state/player_state_controller.h"
#include "core/util/date_time.h"
#include "core/bus/message_bus.h"
#include "save_crypto_fixture.h"
#include "state_test_support.h"

namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Compact JSON in the same shape the game saves, so tests can compare it whole. Its numbers are
// the ones later checks rely on: 77 coins, 4 beans, level 5, and 3 gems that become 4 once one is
// added.
constexpr const char* kPlain = R"({"Bank":{"Gems":3,"Beans":4,"Coins":77,"MiracleStones":1},"CharStats":{"Level":5}})";

// Each test gets its own world, data folder and random key. Files must be written before the first
// Controller() call, because building the controller loads State.json, or creates it if there is
// none.
class SaveFilesTest : public ::testing::Test, public statetest::StateWorld {
 protected:
  SaveFilesTest() : key(savefixture::RandomKey()) {
    // The fixed clock makes the names of files kept aside predictable: this moment becomes the
    // suffix 20250304-050607.
    world.Wall().Inject([] { return core::DateTime::FromParts(2025, 3, 4, 5, 6, 7).ticks; });
  }
  // The trailing newline imitates a key file edited by hand; FromSetting has to ignore white space
  // around the key.
  void WriteKeyFile() { WriteData("save.key", savefixture::HexOf(key) + "\n"); }
  // Hands the key straight to the service, so these tests depend on neither save.key nor the
  // environment. With withKey false the service gets an empty optional and can still read plain
  // files.
  core::EncryptedFileService Service(bool withKey = true) {
    std::optional<core::SaveKey> k;
    if (withKey) k = core::SaveKey::FromSetting(savefixture::HexOf(key));
    return core::EncryptedFileService(world.Files(), k);
  }
  // Writes the binary form: the 16-byte IV followed by the cipher blocks. The string is built from
  // iterators because the bytes may include zeros, which would cut a C string short.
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
  // Callers keep asking for the plain name; existence, text and bytes are all answered from
  // b.json.enc, already decrypted.
  EXPECT_TRUE(fs.FileExists(DataFile("b.json")));
  EXPECT_EQ(fs.FileToString(DataFile("b.json")), kPlain);
  auto bytes = fs.ReadFile(DataFile("b.json"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), kPlain);
  // The path that really holds the data differs from the one asked for, which matters to whoever
  // has to move or name the file on disk.
  EXPECT_EQ(fs.StoredPathOf(DataFile("b.json")), DataFile("b.json.enc"));

  // The plain file wins over a companion; a text shorter than the marker is plain.
  WriteData("b.json", "{}");
  // b.json.enc is still there, so this shows precedence and not merely a missing companion.
  EXPECT_EQ(fs.FileToString(DataFile("b.json")), "{}");
  WriteData("c.json", "-----encrypted--");
  // This text has 16 characters and the full marker 19, so a search for the marker must cope with
  // a text too short to hold it.
  EXPECT_EQ(fs.FileToString(DataFile("c.json")), "-----encrypted--");
  EXPECT_FALSE(fs.FileExists(DataFile("none.json")));
  // A missing file is an empty result here, while content that exists but can't be decrypted
  // throws.
  EXPECT_FALSE(fs.ReadFile(DataFile("none.json")));
}

TEST_F(SaveFilesTest, EncryptedContentIsRefusedWithoutTheRightKey) {
  WriteData("a.json", savefixture::EncryptedText(kPlain, key));
  auto noKey = Service(false);
  EXPECT_THAT([&] { noKey.FileToString(DataFile("a.json")); },
              ::testing::ThrowsMessage<core::FileServiceError>(HasSubstr("no save key is set")));

  auto other = savefixture::RandomKey();
  core::EncryptedFileService wrong(world.Files(), core::SaveKey::FromSetting(savefixture::HexOf(other)));
  // Most wrong keys fail already at the padding of the last block. The next test covers the few
  // that get past it.
  EXPECT_THROW(wrong.FileToString(DataFile("a.json")), core::FileServiceError);

  WriteData("b.json", "not base64 at all!-----encrypted-----");
  // The marker alone decides that a text is encrypted. Once it is there, a body that doesn't
  // decode is an error and is never handed back as plain text.
  EXPECT_THROW(Service().FileToString(DataFile("b.json")), core::FileServiceError);
}

TEST_F(SaveFilesTest, AWrongKeyThatHappensToGiveValidPaddingIsRefusedToo) {
  // About one wrong key in 256 decrypts the last block to valid padding;
  // find one, so that the refusal is shown every run rather than by chance.
  const auto cipher = savefixture::Encrypt(kPlain, key);
  // The 82 bytes of kPlain are padded to 96, and with the IV in front the buffer holds 112.
  const core::Bytes buffer(cipher.begin(), cipher.end());
  std::optional<core::SaveKey> lucky;
  // Stops at the first key that passes. With odds of about 1 in 256 per try, the limit only keeps
  // a broken cipher setup from looping forever.
  for (int tries = 0; tries < 100000 && !lucky; ++tries) {
    const auto other = savefixture::RandomKey();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<unsigned char> out(buffer.size());
    int n = 0, tail = 0;
    // The first 16 bytes serve as the IV, so decryption starts at offset 16 with a length 16
    // shorter.
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, other.data(), buffer.data());
    // The update step succeeds with a wrong key too; only the final step looks at the padding. The
    // tail goes behind the n bytes already written.
    const bool padded = EVP_DecryptUpdate(ctx, out.data(), &n, buffer.data() + 16, int(buffer.size() - 16)) == 1 &&
                        EVP_DecryptFinal_ex(ctx, out.data() + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (padded) lucky = core::SaveKey(other);
  }
  ASSERT_TRUE(lucky);
  // The padding is valid for this key, so the refusal has to come from a check on the decrypted
  // content itself.
  EXPECT_THROW(core::DecryptSaveBuffer(buffer, *lucky), core::SaveCryptoError);
  WriteData("a.json", savefixture::EncryptedText(kPlain, key));
  core::EncryptedFileService wrong(world.Files(), *lucky);
  EXPECT_THROW(wrong.FileToString(DataFile("a.json")), core::FileServiceError);
  // The right key still reads it, a byte-order mark and all.
  EXPECT_EQ(core::DecryptSaveBuffer(buffer, *core::SaveKey::FromSetting(savefixture::HexOf(key))), kPlain);
  // A byte-order mark plus a two-byte letter: a content check that accepted only ASCII, or that
  // stripped the mark, would fail the comparison below.
  const std::string marked = "\xEF\xBB\xBF{\"Bank\":{\"Coins\":\"\xC3\xBC\"}}";
  const auto withMark = savefixture::Encrypt(marked, key);
  EXPECT_EQ(core::DecryptSaveBuffer(core::Bytes(withMark.begin(), withMark.end()), *core::SaveKey::FromSetting(savefixture::HexOf(key))),
            marked);
}

TEST(SaveUtf8, WellFormedTextOnly) {
  // Covers the empty text and sequences of one to four bytes, with a leading byte-order mark as
  // the last case.
  for (const char* good : {"", "plain", "\xC3\xBC", "\xE2\x9C\x93", "\xF0\x9F\x99\x82", "\xEF\xBB\xBF{}"})
    EXPECT_TRUE(core::IsUtf8Text(good)) << good;
  // In order: a lone continuation byte, a cut two-byte sequence, overlong forms in two and three
  // bytes, a surrogate, a value above U+10FFFF, a byte UTF-8 never uses, and a sequence cut off at
  // the end of the text.
  for (const char* bad : {"\x80", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "a\xE2\x9C"})
    EXPECT_FALSE(core::IsUtf8Text(bad)) << bad;
}

TEST(SaveKeySetting, AcceptsHexOrKeyTextAndNothingElse) {
  // 64 hex digits in mixed case, with white space at both ends. Two digits make a byte, so index 1
  // is 0x11 and index 31 is 0xFF.
  auto hex = core::SaveKey::FromSetting("  00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF\n");
  ASSERT_TRUE(hex);
  EXPECT_EQ(hex->Bytes()[1], 0x11);
  EXPECT_EQ(hex->Bytes()[31], 0xFF);
  // A text of 36 letters and digits is taken as raw characters, not hex. Byte 31 is the second "i"
  // of "Digits", so the characters map one to one from the start.
  auto text = core::SaveKey::FromSetting("K3yTextOfThirtySixLettersAndDigits99");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Bytes()[0], 'K');
  EXPECT_EQ(text->Bytes()[31], 'i');
  // "ab" is valid hex but far too short. A refused setting gives an empty optional and doesn't
  // throw.
  for (const char* bad : {"", "short", "K3yTextOfThirtySixLettersAndDigit-9", "ab"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(core::SaveKey::FromSetting(bad));
  }
}

TEST_F(SaveFilesTest, KeyComesFromTheEnvironmentBeforeTheDataFolder) {
  WriteKeyFile();
  EXPECT_TRUE(core::FindSaveKey(world.Files(), world.GetLog()));
  // Malformed on purpose, while save.key holds a good key. A bad environment value must yield no
  // key at all and not fall back silently to the file.
  const std::string secret = "not-a-key-" + savefixture::HexOf(key).substr(0, 8);
  ::setenv(core::kSaveKeyVariable, secret.c_str(), 1);
  EXPECT_FALSE(core::FindSaveKey(world.Files(), world.GetLog()));
  ::unsetenv(core::kSaveKeyVariable);
  // The variable is cleared before this line because it belongs to the whole process: a failed
  // ASSERT returns at once and would leave it set for later tests. Exactly one line also shows
  // that the first, successful lookup logged nothing.
  ASSERT_THAT(Errors(), SizeIs(1));
  EXPECT_THAT(Errors()[0], HasSubstr("CASTLE_SAVE_KEY"));
  // The log names the variable but must not repeat its value, which could be a mistyped real key.
  EXPECT_THAT(Errors()[0], ::testing::Not(HasSubstr(secret)));
}

// --- The controller's file ---

TEST_F(SaveFilesTest, FirstStartWritesTheValidatedDefaultsAtOnce) {
  // Nothing is changed or saved by hand here; building the controller is enough to put the file on
  // disk.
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
  // The true argument makes the change reach the disk at once. ReadData returns the raw file, so
  // finding the 4 gems (3 + 1) as text proves the save is no longer encrypted.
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
  // Has to come before the controller is built, so that the purse starts at 0 and the sums below
  // are exact: 5, then 5 + 6 = 11.
  statetest::StartWithEmptyPurse(dir / "data");
  auto& c = Controller();
  c.AddCoins(5, true);
  const std::string first = ReadData("State.json");
  c.AddCoins(6, true);
  // The backup is the previous file byte for byte, one save behind the current one.
  EXPECT_EQ(ReadData("State.json.bak"), first);
  EXPECT_THAT(ReadData("State.json"), HasSubstr(R"("Coins":11)"));
  EXPECT_THAT(DataFiles(), ::testing::Not(Contains(HasSubstr(".tmp"))));
}

TEST_F(SaveFilesTest, FailedWriteIsAnErrorLineAndTheStateStays) {
  statetest::StartWithEmptyPurse(dir / "data");
  auto& c = Controller();
  // The hook throws at whichever save stage calls it first. AddCoins must turn that into a log
  // line and not let the exception out to the game.
  world.Files().SetFaultHook([](engine::SaveStage, const std::string&) { throw std::runtime_error("disk full"); });
  c.AddCoins(5, true);
  EXPECT_EQ(c.State().Bank().Coins(), 5);
  ASSERT_FALSE(Errors().empty());
  EXPECT_THAT(Errors().back(), AllOf(HasSubstr("Can't save State.json"), HasSubstr("disk full")));
  world.Files().SetFaultHook(nullptr);
  // Once the fault is gone an ordinary save succeeds and writes the 5 coins kept in memory, so
  // nothing earned during the failure is lost.
  EXPECT_TRUE(c.SaveData());
  EXPECT_THAT(ReadData("State.json"), HasSubstr(R"("Coins":5)"));
}

struct DamagedCase {
  const char* name;
  // Receives the fixture's key, so a case can produce content that is correctly encrypted and
  // fails for another reason.
  std::function<std::string(const savefixture::KeyBytes&)> content;
  // Whether save.key is written. Without it even a sound encrypted save can't be read.
  bool keyFile;
};

TEST_F(SaveFilesTest, UnreadableSaveIsKeptAsideAndTheGameStartsFromTheBackupOrFresh) {
  // The cases fail at different depths: decryption, parsing, the types of the values, and finally
  // valid JSON that holds nothing of a save. The truncated one stops after 30 characters, inside
  // the name "Coins".
  const DamagedCase cases[] = {
      {"truncated", [](auto&) { return std::string(kPlain).substr(0, 30); }, true},
      {"not JSON", [](auto&) { return std::string("\x01\x02 garbage"); }, true},
      {"wrong types", [](auto&) { return std::string(R"({"Bank":{"Coins":"lots"}})"); }, true},
      {"not an object", [](auto&) { return std::string("[1,2]"); }, true},
      {"an empty object", [](auto&) { return std::string("{}"); }, true},
      {"another program's JSON", [](auto&) { return std::string(R"({"name":"editor","version":3})"); }, true},
      {"number past a double", [](auto&) { return std::string(R"({"Quests":{"Qown":-9223372036e8547758072147483648}})"); }, true},
      {"decrypts to garbage",
       [](auto&) { return savefixture::EncryptedText("{\"Bank\":{\"Coins\":1}}", savefixture::RandomKey()); }, true},
      {"encrypted without a key", [](auto& k) { return savefixture::EncryptedText(kPlain, k); }, false},
  };
  for (const DamagedCase& c : cases) {
    for (bool withBackup : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (withBackup ? ", with backup" : ", no backup"));
      // A world of its own for each run, because controller, log and files belong to a world and
      // would otherwise carry over from the case before. The fixture's clock doesn't apply to it
      // and is set again.
      statetest::StateWorld w;
      w.world.Wall().Inject([] { return core::DateTime::FromParts(2025, 3, 4, 5, 6, 7).ticks; });
      if (c.keyFile) w.WriteData("save.key", savefixture::HexOf(key));
      const std::string damaged = c.content(key);
      w.WriteData("State.json", damaged);
      // A backup with only some of the fields is still a save and is accepted, unlike the empty
      // object above.
      if (withBackup) w.WriteData("State.json.bak", R"({"Bank":{"Coins":41},"CharStats":{"Level":3}})");

      auto& ctl = core::PlayerStateController::I(w.world);
      // Fresh is a new game, with the game data's purse.
      const int coins = withBackup ? 41 : core::GameData::Data(w.world).DefaultCharStats.InitialCoins;
      EXPECT_EQ(ctl.State().Bank().Coins(), coins);
      EXPECT_EQ(ctl.State().CharStats().Level(), withBackup ? 3 : 1);
      // The damaged file is kept unchanged, so a player could still rescue something from it.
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
  // Occupies the name the damaged save would get. The older file must survive, so the new one
  // takes the suffix -2, while the backup's own name is free and needs none.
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
  // 24 bytes: enough for a 16-byte IV, but the remaining 8 don't fill a cipher block. The name
  // kept aside must include .enc, since that is the file on disk.
  WriteData("State.json.enc", "not a whole cipher block");
  EXPECT_EQ(Controller().State().CharStats().Level(), 1);
  EXPECT_EQ(ReadData("State.json.enc.damaged-20250304-050607"), "not a whole cipher block");
  EXPECT_THAT(Errors(), ElementsAre(HasSubstr("State.json.enc.damaged-20250304-050607")));
}

/// The army roster's owner as the defence builds it on the same base.
class ArmyFileOwner final : public core::AbstractSerializableController<core::MutableArmyState> {
 public:
  // Loading happens in this body and not in the base constructor, because only here do virtual
  // calls reach the overrides below, and saves has already been set to 0.
  explicit ArmyFileOwner(engine::World& w) : AbstractSerializableController(w, core::EncryptedFileService::ForWorld(w), "ArmyData") {
    LoadData();
  }
  core::MutableArmyState& Data() { return *data_; }
  int saves = 0;

 protected:
  // Adds nothing, so a fresh army is the default state: two empty lists.
  void SetInitialValues() override {}
  // Counts completed saves, which lets a test tell a load that writes from one that doesn't.
  void OnDataSaved() override { ++saves; }
};

TEST_F(SaveFilesTest, ArmyDataRoundTripKeepsEveryKey) {
  {
    ArmyFileOwner fresh(world);
    EXPECT_EQ(fresh.FilePath(), world.Files().DataDir() + "/ArmyData.json");
    EXPECT_EQ(ReadData("ArmyData.json"), R"({"Units":[],"UnitsInProgress":[]})");
    EXPECT_EQ(fresh.saves, 1);
  }
  // Written in the exact key order and spacing of the game's own output, because the last check
  // compares the whole text. A key dropped or reordered on the way through would show there.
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

/// A second run of the game on the same data folder.
struct NextStart {
  // The first world still exists, so the folder they share stays in place while this one runs.
  explicit NextStart(const statetest::StateWorld& first) : world(testing_support::TestOptions(first.dir, true)) {
    // One second later than the first run: anything kept aside by this start would get a name of
    // its own and not mix with the first run's.
    world.Wall().Inject([] { return core::DateTime::FromParts(2025, 3, 4, 5, 6, 8).ticks; });
    core::MessageBusSettings settings;
    settings.log.folder = first.dir.Path();
    settings.log.waitPeriod = std::chrono::hours(1);
    core::MessageBus::Init(world, settings);
  }
  engine::World world;
};

/// The state or the army file in some damaged state on top of a good backup.
struct LostCopyCase {
  const char* name;
  // Takes the file name as a parameter, so one table serves both State.json and ArmyData.json.
  std::function<void(statetest::StateWorld&, const std::string& file)> damage;
  bool fromBackup;  ///< The good copy is used; otherwise a fresh start.
  int errors, warnings;
  std::vector<std::string> keptAside;  ///< Names under data/ with the file's name in front.
  bool needsNonRoot = false;
};

// The file has to go first, since a folder can't be created over it. The inner folder makes the
// outer one non-empty, and finding it under the new name proves that the whole folder was moved.
void FolderAt(statetest::StateWorld& w, const std::string& name) {
  std::filesystem::remove(w.DataFile(name));
  std::filesystem::create_directories(w.DataFile(name + "/inside"));
}

// A missing file with a good backup is only a warning, since there is nothing to keep aside.
// Anything that exists but can't be read is an error and is moved away, the backup included.
const LostCopyCase kLostCopyCases[] = {
    {"a folder in place of the file", [](auto& w, auto& f) { FolderAt(w, f); }, true, 1, 0, {".damaged-20250304-050607/inside"}},
    {"a folder in place, no backup",
     [](auto& w, auto& f) {
       FolderAt(w, f);
       std::filesystem::remove(w.DataFile(f + ".bak"));
     },
     false, 1, 0, {".damaged-20250304-050607/inside"}},
    {"the file missing", [](auto& w, auto& f) { std::filesystem::remove(w.DataFile(f)); }, true, 0, 1, {}},
    {"the file unreadable",
     [](auto& w, auto& f) { std::filesystem::permissions(w.DataFile(f), std::filesystem::perms::none); }, true, 1, 0,
     {".damaged-20250304-050607"}, true},
    {"the file missing, a folder in place of the backup",
     [](auto& w, auto& f) {
       std::filesystem::remove(w.DataFile(f));
       FolderAt(w, f + ".bak");
     },
     false, 1, 0, {".bak.damaged-20250304-050607/inside"}},
};

TEST_F(SaveFilesTest, AFolderMissingOrUnreadableSaveStartsFromTheBackupAndKeepsIt) {
  const std::string goodState = R"({"Bank":{"Gems":1,"Beans":0,"Coins":2625,"MiracleStones":0},"CharStats":{"Level":4}})";
  for (const LostCopyCase& c : kLostCopyCases) {
    SCOPED_TRACE(c.name);
    // Root ignores file permissions, so the unreadable case would load normally and fail its
    // expectations.
    if (c.needsNonRoot && ::geteuid() == 0) {
      std::printf("[   NOTE   ] skipped \"%s\": root reads any file\n", c.name);
      continue;
    }
    statetest::StateWorld w;
    w.world.Wall().Inject([] { return core::DateTime::FromParts(2025, 3, 4, 5, 6, 7).ticks; });
    w.WriteData("State.json", goodState);
    w.WriteData("State.json.bak", goodState);
    c.damage(w, "State.json");
    const int fresh = core::GameData::Data(w.world).DefaultCharStats.InitialCoins;
    auto& ctl = core::PlayerStateController::I(w.world);
    EXPECT_EQ(ctl.State().Bank().Coins(), c.fromBackup ? 2625 : fresh);
    EXPECT_EQ(ctl.State().CharStats().Level(), c.fromBackup ? 4 : 1);
    const auto errors = w.Errors();
    EXPECT_EQ(int(errors.size()), c.errors);
    for (const auto& e : errors) EXPECT_THAT(e, HasSubstr("State.json"));
    EXPECT_EQ(int(w.world.GetLog().LinesAt(engine::LogLevel::Warning).size()), c.warnings);
    // Each suffix is appended to the file's name; for the folder cases the path leads on to the
    // folder inside.
    for (const auto& kept : c.keptAside) EXPECT_TRUE(std::filesystem::exists(w.DataFile("State.json" + kept))) << kept;
    ctl.AddCoins(5, true);
    if (c.fromBackup) {
      // The saves after a recovery must not push the damaged or lost file into the backup; the
      // good 2625 coins have to be there still.
      EXPECT_THAT(w.ReadData("State.json.bak"), HasSubstr(R"("Coins":2625)"));
    }

    NextStart next(w);
    // The second run must see the coins added after the recovery: 2625 + 5 = 2630 from the backup,
    // or the starting purse plus 5.
    EXPECT_EQ(core::PlayerStateController::I(next.world).State().Bank().Coins(), (c.fromBackup ? 2625 : fresh) + 5);
    // The recovery is finished in the first run, so the next start finds an ordinary file and
    // reports nothing.
    EXPECT_EQ(next.world.GetLog().ErrorCount(), 0);
    EXPECT_THAT(next.world.GetLog().LinesAt(engine::LogLevel::Warning), IsEmpty());
  }
}

TEST_F(SaveFilesTest, TheArmyFileRecoversItsRosterAlike) {
  std::string roster = R"({"Units":[)";
  // Builds five units, u0 to u4, with a comma before each but the first. The text is in the game's
  // own compact form, so the backup can be compared with it byte for byte.
  for (int i = 0; i < 5; ++i) roster += std::string(i ? "," : "") + R"({"Id":"u)" + std::to_string(i) + R"(","UnitType":1,"UnitLocation":0})";
  roster += R"(],"UnitsInProgress":[]})";
  for (const LostCopyCase& c : kLostCopyCases) {
    SCOPED_TRACE(c.name);
    if (c.needsNonRoot && ::geteuid() == 0) continue;
    statetest::StateWorld w;
    w.world.Wall().Inject([] { return core::DateTime::FromParts(2025, 3, 4, 5, 6, 7).ticks; });
    w.WriteData("ArmyData.json", roster);
    w.WriteData("ArmyData.json.bak", roster);
    c.damage(w, "ArmyData.json");
    {
      ArmyFileOwner owner(w.world);
      EXPECT_EQ(owner.Data().Units().size(), c.fromBackup ? 5u : 0u);
      EXPECT_EQ(int(w.Errors().size()), c.errors);
      for (const auto& kept : c.keptAside) EXPECT_TRUE(std::filesystem::exists(w.DataFile("ArmyData.json" + kept))) << kept;
      // Saves explicitly, because loading alone may leave the file unwritten, and the next start
      // reads from disk.
      EXPECT_TRUE(owner.SaveData());
      if (c.fromBackup) {
        EXPECT_EQ(w.ReadData("ArmyData.json.bak"), roster);
      }
    }
    NextStart next(w);
    ArmyFileOwner again(next.world);
    EXPECT_EQ(again.Data().Units().size(), c.fromBackup ? 5u : 0u);
    EXPECT_EQ(next.world.GetLog().ErrorCount(), 0);
  }
}

struct RefusedCase {
  const char* file;  ///< What State.json holds.
  const char* path;  ///< The JSON path the one error line names.
  // Runs twice, on the first load and again after the next start, so it must hold for the repaired
  // state as well as for the file written from it.
  std::function<void(const core::ReadonlyPlayerState&)> check;
};

TEST_F(SaveFilesTest, ValuesNoGameWritesAreRefusedWithALineAndTheFileKeptAside) {
  // Unlike a damaged file, these saves are still used: only the refused value gets a replacement,
  // and several cases check that a sound neighbour keeps its saved value.
  const RefusedCase cases[] = {
      {R"({"Bank":{"Gems":2,"Coins":-5}})", "/Bank/Coins",
       [](const auto& s) {
         EXPECT_EQ(s.Bank().Coins(), 0);
         EXPECT_EQ(s.Bank().Gems(), 2);
       }},
      {R"({"Bank":{"Beans":-1},"Inventory":{"Arrows":3}})", "/Bank/Beans", [](const auto& s) { EXPECT_EQ(s.Inventory().Arrows(), 3); }},
      {R"({"Inventory":{"Arrows":-2147483648}})", "/Inventory/Arrows", [](const auto& s) { EXPECT_EQ(s.Inventory().Arrows(), 0); }},
      // The trader's first quest, one of the game's table (an id the table lacks is dropped).
      {R"({"Quests":{"QuestId":"3f0c2a9e-5b1d-4c7e-9a8f-1d2e3c4b5a61","QuestState":7}})", "/Quests/QuestState",
       [](const auto& s) {
         // The replacement depends on the rest of the quest: with a known quest id a bad state
         // becomes Active, while the next case, without an id, falls back to None.
         EXPECT_EQ(s.Quests().QuestState(), core::QuestState::Active);
         EXPECT_EQ(s.Quests().QuestId(), "3f0c2a9e-5b1d-4c7e-9a8f-1d2e3c4b5a61");
       }},
      {R"({"Quests":{"QuestState":-1}})", "/Quests/QuestState",
       [](const auto& s) { EXPECT_EQ(s.Quests().QuestState(), core::QuestState::None); }},
      {R"({"CharStats":{"Level":-3,"MaxHealth":50}})", "/CharStats/Level",
       [](const auto& s) {
         EXPECT_EQ(s.CharStats().Level(), 1);
         EXPECT_EQ(s.CharStats().MaxHealth(), 50);
       }},
      {R"({"ArsenalData":{"WeaponSpots":[null]}})", "/ArsenalData/WeaponSpots/0", [](const auto& s) {
         // The file lists one spot or two, but the loaded list is filled up to six, so indexing
         // below is valid once this holds.
         ASSERT_EQ(s.ArsenalData().WeaponSpots().size(), 6u);
         EXPECT_EQ(s.ArsenalData().WeaponSpots()[0].State(), core::ArmorySpotState::Unlocked);
       }},
      {R"({"ArsenalData":{"WeaponSpots":[{"SpotIndex":0,"ItemId":"sword","State":2},{"SpotIndex":1,"State":9}]}})",
       "/ArsenalData/WeaponSpots/1/State",
       [](const auto& s) {
         ASSERT_EQ(s.ArsenalData().WeaponSpots().size(), 6u);
         EXPECT_EQ(s.ArsenalData().WeaponSpots()[0].ItemId(), "sword");  // the good spot stays as saved
         EXPECT_EQ(s.ArsenalData().WeaponSpots()[1].State(), core::ArmorySpotState::Unlocked);
       }},
      {R"({"ArsenalData":{"WeaponSpots":[{"SpotIndex":0,"State":2},{"SpotIndex":0,"ItemId":"axe","State":2}]}})",
       "/ArsenalData/WeaponSpots/1/SpotIndex", [](const auto& s) { EXPECT_EQ(s.ArsenalData().WeaponSpots()[0].ItemId(), ""); }},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.file);
    statetest::StateWorld w;
    w.world.Wall().Inject([] { return core::DateTime::FromParts(2025, 3, 4, 5, 6, 7).ticks; });
    w.WriteData("State.json", c.file);
    auto& ctl = core::PlayerStateController::I(w.world);
    c.check(ctl.State());
    const auto errors = w.Errors();
    EXPECT_THAT(errors, SizeIs(1));
    // Skips just this case when the count is wrong: errors[0] needs a line to exist, and an ASSERT
    // would end the test before the other cases ran.
    if (errors.size() != 1) continue;
    // The space after the path marks its end, so a line naming a deeper path, such as
    // /ArsenalData/WeaponSpots/0/State, doesn't pass for /ArsenalData/WeaponSpots/0.
    EXPECT_THAT(errors[0], AllOf(HasSubstr("State.json"), HasSubstr(std::string(c.path) + " "),
                                 HasSubstr("State.json.damaged-20250304-050607")));
    EXPECT_EQ(w.ReadData("State.json.damaged-20250304-050607"), c.file);
    // The file now holds what the game uses, and the next start takes it as it is.
    NextStart next(w);
    const auto& again = core::PlayerStateController::I(next.world).State();
    c.check(again);
    // No error on the second start means the bad value was replaced on disk too, and not only in
    // memory.
    EXPECT_EQ(next.world.GetLog().ErrorCount(), 0);
  }
}

}  // namespace
