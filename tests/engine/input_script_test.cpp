/*
 * Exercises engine input scripts in two ways: inside the process, where script text is parsed
 * against an input map, played through engine::Input and watched frame by frame, and outside it,
 * where the game binary runs in a shell and is judged by exit code and output. A fault found while
 * parsing or loading is expected as an engine::LoadError that names the file and the place in it.
 * A fault that shows only when a line falls due is expected as one error line in the world's log,
 * with the later lines still applied. Fixtures write their JSON files before the world or the
 * binary that uses them starts.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/binding/registry.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "presentation_test_support.h"

namespace {

using present_test::TempAssets;

// The target of the scripted commands. The name given to BindingContext is the part before the dot
// in lines such as "PresentScriptContext.Ping", so renaming it means changing the script texts
// too.
class PresentScriptContext : public engine::BindingContext {
 public:
  explicit PresentScriptContext(engine::World& w) : BindingContext(w, "PresentScriptContext") {
    AddCommand("Ping", &PresentScriptContext::Ping);
    AddCommand("Add", &PresentScriptContext::Add);
  }
  engine::Bound<int> Total{*this, "Total"};
  std::vector<double> pings;
  // Keeps the clock time rather than a count, so the test can check in which frame the command ran
  // as well as how often.
  void Ping() { pings.push_back(world().Clock().time); }
  // Depends on the value already there, which lets the final Total reveal the order in which Add
  // and a scripted "set" were applied.
  void Add(int n) { Total = Total.Get() + n; }
};

// One action of each kind, so scripts can refer to an action by name or by id (MoveY or 2) and so
// a button used as an axis can be refused.
constexpr const char* kMap = R"({"actions": [{"id": 2, "name": "MoveY", "kind": "axis"}, {"id": 5, "name": "Jump", "kind": "button"}]})";

class InputScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.Write("config/InputMap.json", kMap);
    world = assets.MakeWorld();
    input = &world->System<engine::Input>();
    screen = std::make_unique<PresentScriptContext>(*world);
  }
  // Parses and plays in one step. "walk.jsonl" is only the name that error messages carry; the
  // text comes from the argument. Parse needs the Input because action names and game-defined line
  // kinds are looked up there.
  void Play(const std::string& text) { input->PlayScript(engine::InputScript::Parse(text, "walk.jsonl", *input)); }
  // Members are destroyed in reverse order: the context goes before the world it refers to, and
  // the world before its assets. Keep this order when adding members; input is a borrowed pointer
  // and is of no use once the world is gone.
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  engine::Input* input = nullptr;
  std::unique_ptr<PresentScriptContext> screen;
};

TEST_F(InputScriptTest, DrivesAnAxisAButtonAndACommandAtTheStatedTimes) {
  // Mixes a comment line, a blank line, an action by name and the same action by id, all of which
  // the parser has to accept. Two lines share t 1.25 and must both run.
  Play(R"({"t": 0.5, "axis": "MoveY", "value": 1}
# walk for a second, jump, call the screen, stop

{"t": 1.0, "button": "Jump"}
{"t": 1.25, "command": "PresentScriptContext.Ping"}
{"t": 1.25, "command": "PresentScriptContext.Add", "arg": 4}
{"t": 1.3, "set": "PresentScriptContext.Total", "value": 10}
{"t": 1.5, "axis": 2, "value": 0}
)");
  // -1 means "not seen yet", which no clock time in this loop can be mistaken for.
  double firstMove = -1, stop = -1, jump = -1;
  // Runs past the last line at 1.5 s, so the script can be finished when ScriptDone is checked
  // below.
  while (world->Clock().time < 2) {
    world->Step();
    const double t = world->Clock().time;
    if (firstMove < 0 && input->GetAxis(2) == 1) firstMove = t;
    // The axis also reads 0 before the first line applies, so a stop counts only once a move has
    // been seen.
    if (firstMove >= 0 && stop < 0 && input->GetAxis(2) == 0) stop = t;
    // GetButtonDown has to be true in a single frame. A second one would find jump already set and
    // fail here.
    if (input->GetButtonDown(5)) {
      EXPECT_LT(jump, 0) << "down on two frames";
      jump = t;
    }
  }
  // Each line applies in the first frame whose time reaches its "t".
  const double frame = world->Clock().frameTime;
  // The 1e-9 allows for rounding in the summed frame times. With a frame of 0.02 s, for example,
  // the move has to show from 0.5 up to but not including 0.52.
  EXPECT_GE(firstMove, 0.5 - 1e-9);
  EXPECT_LT(firstMove, 0.5 + frame);
  EXPECT_GE(stop, 1.5 - 1e-9);
  EXPECT_LT(stop, 1.5 + frame);
  EXPECT_GE(jump, 1.0 - 1e-9);
  EXPECT_LT(jump, 1.0 + frame);
  // Has to stop the test on failure, since the next lines read pings[0].
  ASSERT_EQ(screen->pings.size(), 1u);
  EXPECT_GE(screen->pings[0], 1.25 - 1e-9);
  EXPECT_LT(screen->pings[0], 1.25 + frame);
  // Add brings in 4 at 1.25 and the "set" at 1.3 overwrites it with 10. Applied the other way
  // round, the result would be 14.
  EXPECT_EQ(screen->Total.Get(), 10);
  EXPECT_TRUE(input->ScriptDone());
}

TEST_F(InputScriptTest, FailingCommandIsOneErrorLineNamingFileAndLine) {
  // Both lines are due at 0, so one step reaches them both. An unknown command still parses, as
  // the error is expected from the step and not from Play.
  Play("{\"t\": 0, \"command\": \"PresentScriptContext.Nope\"}\n{\"t\": 0, \"command\": \"PresentScriptContext.Ping\"}\n");
  world->Step();
  auto errors = world->GetLog().LinesAt(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("walk.jsonl: line 1"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("PresentScriptContext.Nope"), std::string::npos) << errors[0];
  EXPECT_EQ(screen->pings.size(), 1u);  // the run goes on
}

TEST_F(InputScriptTest, GameLineKindsAreCheckedAtLoadAndAppliedWhenDue) {
  std::vector<std::pair<double, int>> rolls;
  // A line kind has three parts: the extra keys a line may carry, a check run while parsing, and
  // an apply run when the line is due.
  engine::Input::ScriptLineKind roll;
  roll.keys = {"times"};
  // An exception thrown here makes Parse fail with a LoadError that puts the line number before
  // this message, as the first case below expects.
  roll.check = [](const engine::Json& line) {
    if (!line["roll"].is_number_integer()) throw std::invalid_argument("\"roll\" expects a whole number");
  };
  roll.apply = [&](const engine::Json& line) {
    // -1 is a whole number and so passes the check; it fails only when due, which gives the test
    // its play-time error.
    if (line["roll"].get<int>() < 0) throw std::runtime_error("no negative rolls");
    // "times" is optional and defaults to 1: the first line gives 3 * 2 = 6, the last 4 * 1 = 4.
    // The lambda holds rolls by reference, so rolls has to outlive the playback.
    rolls.emplace_back(world->Clock().time, line["roll"].get<int>() * line.value("times", 1));
  };
  // Must come before Play, because Parse has to know the kind already to accept "roll" lines.
  input->AddScriptLineKind("roll", roll);

  Play("{\"t\": 0.5, \"roll\": 3, \"times\": 2}\n{\"t\": 0.5, \"roll\": -1}\n{\"t\": 1, \"roll\": 4}\n");
  world->RunSeconds(1.1);
  ASSERT_EQ(rolls.size(), 2u);
  EXPECT_EQ(rolls[0].second, 6);
  EXPECT_NEAR(rolls[0].first, 0.5, world->Clock().frameTime);
  EXPECT_EQ(rolls[1].second, 4);
  auto errors = world->GetLog().LinesAt(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u) << "a failing line is one error line and the run goes on";
  EXPECT_EQ(errors[0], "walk.jsonl: line 2: no negative rolls");

  struct Case {
    const char* text;
    const char* message;
  };
  // These texts fail in Parse, so nothing is played. The last one also shows that a registered
  // kind joins the list of accepted inputs in the message.
  for (const Case& c : {Case{"{\"t\": 0, \"roll\": \"x\"}", "line 1: \"roll\" expects a whole number"},
                        Case{"{\"t\": 0, \"roll\": 1, \"dice\": 2}", "unknown key \"dice\" for roll"},
                        Case{"{\"t\": 0, \"roll\": 1, \"axis\": 2, \"value\": 1}", "a line holds one input"},
                        Case{"{\"t\": 0}", "drag, command, set, roll"}}) {
    try {
      engine::InputScript::Parse(c.text, "walk.jsonl", *input);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const engine::LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// One row of the table below: line counts from 1, and message is a fragment to be found in the
// error, not its whole text.
struct BadLine {
  const char* name;
  const char* text;
  int line;
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadLine. Without it a failing case would print the raw bytes of the struct.
void PrintTo(const BadLine& b, std::ostream* os) { *os << b.name; }

class InputScriptBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(InputScriptBadLine, NamesTheFileAndLine) {
  TempAssets assets;
  assets.Write("config/InputMap.json", kMap);
  auto world = assets.MakeWorld();
  auto& input = world->System<engine::Input>();
  try {
    engine::InputScript::Parse(GetParam().text, "bad.jsonl", input);
    FAIL() << "parsed";
  } catch (const engine::LoadError& e) {
    EXPECT_EQ(e.File(), "bad.jsonl");
    // A script is not one JSON document, so the place in a LoadError is "line N" where other files
    // would have a path.
    EXPECT_EQ(e.JsonPath(), "line " + std::to_string(GetParam().line));
    EXPECT_NE(e.Message().find(GetParam().message), std::string::npos) << e.Message();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptBadLine,
    ::testing::Values(BadLine{"InvalidJson", "{\"t\": 1, \"axis\": 2, \"value\": 1}\n\n{\"t\": 2, axis}\n", 3, "invalid JSON"},
                      BadLine{"NotAnObject", "[1, 2]\n", 1, "expected an object"},
                      BadLine{"MissingTime", "{\"axis\": 2, \"value\": 1}\n", 1, "\"t\""},
                      BadLine{"NegativeTime", "{\"t\": -1, \"axis\": 2, \"value\": 1}\n", 1, "\"t\""},
                      BadLine{"TimeGoesBack", "{\"t\": 2, \"key\": \"B\"}\n{\"t\": 1, \"key\": \"B\"}\n", 2, "time goes back"},
                      BadLine{"TwoInputs", "{\"t\": 1, \"key\": \"B\", \"button\": 5}\n", 1, "one input"},
                      BadLine{"NoInput", "{\"t\": 1}\n", 1, "expected one of"},
                      BadLine{"UnknownKey", "{\"t\": 1, \"key\": \"B\", \"speed\": 3}\n", 1, "unknown key \"speed\""},
                      BadLine{"AxisWithoutValue", "{\"t\": 1, \"axis\": 2}\n", 1, "needs a number"},
                      BadLine{"UnknownActionName", "{\"t\": 1, \"button\": \"Fly\"}\n", 1, "no action named \"Fly\""},
                      BadLine{"ButtonNamedAsAxis", "{\"t\": 1, \"axis\": \"Jump\", \"value\": 1}\n", 1, "not an axis"},
                      BadLine{"CommandWithoutContext", "{\"t\": 1, \"command\": \"Ping\"}\n", 1, "Context.Name"},
                      BadLine{"FloatArgument", "{\"t\": 1, \"command\": \"A.B\", \"arg\": 1.5}\n", 1, "\"arg\""},
                      BadLine{"BadPointer", "{\"t\": 1, \"pointer\": \"down\"}\n", 1, "\"pointer\""},
                      BadLine{"BadJoystick", "{\"t\": 1, \"joystick\": [1]}\n", 1, "[x, y]"},
                      BadLine{"NumberPastADouble", "{\"t\": 1, \"key\": \"B\"}\n{\"t\": 1e309, \"key\": \"B\"}\n", 2, "out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

/// What loading the file as a script threw; "" when it loaded.
std::string LoadProblem(const std::string& path) {
  // Each call builds its own assets and world, so the FIFO case can run it on a second thread
  // without sharing a world. Exceptions other than LoadError pass through to the caller.
  TempAssets assets;
  assets.Write("config/InputMap.json", kMap);
  auto world = assets.MakeWorld();
  try {
    engine::InputScript::Load(path, world->System<engine::Input>());
  } catch (const engine::LoadError& e) {
    return e.what();
  }
  return "";
}

TEST(InputScriptFile, OnlyARegularFileOfABoundedSizeIsReadAndTheRestIsOneError) {
  TempAssets dir;
  const std::string fifo = dir.Path("script.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // No writer ever comes: a load that waited for one would wait for ever.
  auto fromFifo = std::async(std::launch::async, [&] { return LoadProblem(fifo); });
  // A future from std::async waits for its task in its destructor, so leaving the test with the
  // load still blocked would hang the whole run.
  if (fromFifo.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // With O_NONBLOCK this open fails at once if nobody has the FIFO open for reading, hence the
    // check before the close.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // lets it go
    fromFifo.wait();
    if (writer >= 0) ::close(writer);
    FAIL() << "the load waited for a writer of the FIFO";
  }
  // "/" stands where a line number would be, since the problem concerns the file as a whole.
  EXPECT_EQ(fromFifo.get(), fifo + ": /: is not a regular file, so not an input script");
  // This device never reaches an end of file and reports a size of 0, so a size limit alone would
  // not stop the read.
  EXPECT_EQ(LoadProblem("/dev/zero"), "/dev/zero: /: is not a regular file, so not an input script");

  const std::string large = dir.Path("large.jsonl");
  TempAssets::WriteFile(large, "");
  // One byte over the limit is the smallest size that must be refused; the file of exactly the
  // limit below must load.
  std::filesystem::resize_file(large, engine::InputScript::kMaxScriptBytes + 1);  // sparse: costs nothing
  EXPECT_EQ(LoadProblem(large), large + ": /: the input script is larger than 16 MiB");

  // At the limit it is read: a script of blank lines.
  TempAssets::WriteFile(large, std::string(std::size_t(engine::InputScript::kMaxScriptBytes), '\n'));
  EXPECT_EQ(LoadProblem(large), "");
  EXPECT_NE(LoadProblem(dir.Path("none.jsonl")).find("none.jsonl: /: cannot read the input script"), std::string::npos);
}

// --- The runner ---

struct RunResult {
  // -1 when the command could not be started or did not exit normally, so it never passes for
  // success.
  int exitCode;
  std::string output;
};

// Runs the binary through the shell and waits for it. Error output is merged into standard output,
// so the tests can count every line the run printed.
RunResult RunCastle(const std::string& args) {
  const std::string cmd = std::string(CASTLE_BINARY) + " " + args + " 2>&1";
  RunResult r{-1, {}};
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  // Lines longer than the buffer arrive in pieces and are joined again by the append.
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.output += buf;
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Counts newlines, so empty output is 0 lines and a last line without a newline is not counted.
int LineCount(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

class CastleRunTest : public ::testing::Test {
 protected:
  void SetUp() override { assets.Write("scenes/Empty.json", R"({"objects": [{"name": "Ground"}]})"); }
  // The one-second limit makes the run end by itself; extra is appended last and may be empty.
  std::string Args(const std::string& extra) const {
    return "--assets " + assets.Assets() + " --data-dir " + assets.Data() + " --scene Empty --seconds 1 " + extra;
  }
  TempAssets assets;
};

TEST_F(CastleRunTest, MalformedInputScriptIsOneErrorLineAndAFailedRun) {
  const std::string script = assets.Path("walk.jsonl");
  TempAssets::WriteFile(script, "{\"t\": 0.5, \"key\": \"W\", \"value\": true}\n{\"t\": 1, \"key\": 7}\n");
  RunResult r = RunCastle(Args("--input " + script));
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(LineCount(r.output), 1) << r.output;
  EXPECT_NE(r.output.find(script + ": line 2"), std::string::npos) << r.output;
}

TEST_F(CastleRunTest, MalformedLocalisationTableIsOneErrorLineAndAFailedRun) {
  // The term is repeated on the third line of the file, which is the line the error has to name.
  // No input script is involved here.
  assets.Write("localisation/English.json", "{\"terms\": [\n  {\"term\": \"Day\", \"text\": \"Day\"},\n  {\"term\": \"Day\", \"text\": \"Again\"}\n]}\n");
  RunResult r = RunCastle(Args(""));
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(LineCount(r.output), 1) << r.output;
  EXPECT_NE(r.output.find("English.json: line 3"), std::string::npos) << r.output;
}

TEST_F(CastleRunTest, GoodScriptRunsAndScreensAreDumped) {
  const std::string script = assets.Path("walk.jsonl");
  const std::string dump = assets.Path("screens.json");
  TempAssets::WriteFile(script, "{\"t\": 0.5, \"key\": \"W\", \"value\": true}\n");
  RunResult r = RunCastle(Args("--input " + script + " --dump-screens " + dump));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(dump);
  // Stops here if no dump was written; parsing an empty text would throw instead of giving a clear
  // failure.
  ASSERT_TRUE(in.good());
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_TRUE(engine::Json::parse(ss.str()).is_object());
}

}  // namespace
