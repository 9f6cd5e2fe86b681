// The queued bus on a real world: delivery order, the frame budget, failures
// inside handlers, registration rules and the hidden proxy object.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/bus/message_bus.h"
#include "temp_dir.h"
#include "wait_for.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each macro makes a message class with the listed members. The class name becomes its Tag, as the
// journals and the JSON below show.
CASTLE_COMMAND(PingCommand, (int, Number));
CASTLE_COMMAND(PongCommand, (int, Number));
CASTLE_EVENT(PingEvent, (int, Number));

using Journal = std::vector<std::string>;

/// Writes "name:Number" for each message it receives and runs an optional action.
class Recorder : public core::Handles<PingCommand, PingEvent> {
 public:
  // The journal is held by reference and shared, so entries of several recorders stand in the
  // order of delivery. It must outlive them all.
  Recorder(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
  void Handle(const PingCommand& c) override {
    // Written before the action runs, so a delivery is on record even when the action throws or
    // changes the handler list.
    journal_.push_back(name_ + ":" + std::to_string(c.Number));
    if (onCommand) onCommand(c);
  }
  // The "e" tells an event from a command with the same number.
  void Handle(const PingEvent& e) override { journal_.push_back(name_ + ":e" + std::to_string(e.Number)); }
  std::function<void(const PingCommand&)> onCommand;

 private:
  std::string name_;
  Journal& journal_;
};

/// A catch-all of commands and events.
class CatchAll : public core::Handles<core::ICommand, core::IEvent> {
 public:
  explicit CatchAll(Journal& journal) : journal_(journal) {}
  // A catch-all sees just the base interface, so it records the tag and not the number.
  void Handle(const core::ICommand& c) override { journal_.push_back("all:" + std::string(c.Tag())); }
  void Handle(const core::IEvent& e) override { journal_.push_back("all:" + std::string(e.Tag())); }

 private:
  Journal& journal_;
};

// Runs the bus on a real world but with a hand-driven stopwatch, so the delivery budget depends on
// what a handler claims to cost and not on the speed of the machine. Tests send, step a frame, and
// compare the journal and the number of messages waiting in the logger.
class MessageBusTest : public ::testing::Test {
 protected:
  MessageBusTest() : world(testing_support::TestOptions(dir, true)) {
    // The stopwatch reads this counter, which stands still unless a test advances it. Without
    // that, a slow machine could spend the budget and split a frame's deliveries.
    world.Watch().Inject([this] { return nanos; });
    core::MessageBusSettings settings;
    settings.log.folder = dir.Path();
    settings.log.waitPeriod = std::chrono::hours(1);  // the ring keeps what it gets
    bus = &core::MessageBus::Init(world, settings);
    // The worker empties the ring once as it starts; let that pass so the
    // ring holds exactly what each test sends.
    EXPECT_TRUE(testing_support::WaitFor([this] { return bus->Logger()->CyclesCompleted() >= 1; }));
  }
  // Queues one command for each number, both ends included. Nothing is delivered until a frame
  // runs.
  void SendPings(int from, int to) {
    for (int i = from; i <= to; ++i) bus->DispatchCommand(PingCommand(i));
  }
  // Gives -1 when there is no logger, which cannot be confused with an empty one.
  int LoggerWaiting() { return bus->Logger() ? bus->Logger()->Waiting() : -1; }
  // Converts to nanoseconds: 4.9 ms becomes 4,900,000.
  void AdvanceMillis(double ms) { nanos += std::int64_t(ms * 1e6); }

  testing_support::TempDir dir;
  engine::World world;
  std::int64_t nanos = 0;
  core::MessageBus* bus = nullptr;
  Journal journal;
};

TEST_F(MessageBusTest, DeliversInSendOrderClassHandlersFirstNeverInsideTheSend) {
  Recorder a("A", journal), b("B", journal);
  CatchAll all(journal);
  bus->RegisterHandler(a);
  // The catch-all is registered between the two class handlers on purpose: B still comes before it
  // in the journal, so the kind of handler outranks the order of registration.
  bus->RegisterHandler(all);
  bus->RegisterHandler(b);
  SendPings(1, 2);
  bus->DispatchEvent(PingEvent(3));
  EXPECT_THAT(journal, IsEmpty());
  EXPECT_EQ(bus->Dispatcher().QueueLength(), 3u);

  world.Step();
  EXPECT_THAT(journal, ElementsAre("A:1", "B:1", "all:PingCommand", "A:2", "B:2", "all:PingCommand", "A:e3", "B:e3",
                                   "all:PingEvent"));
  // One entry for each message, however many handlers received it.
  EXPECT_EQ(LoggerWaiting(), 3);
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(MessageBusTest, MessageSentByAHandlerJoinsTheEndOfTheQueue) {
  struct Case {
    const char* name;
    double handlerMillis;  // what the first delivery costs
    Journal firstFrame;
    Journal secondFrame;
  };
  // Command 10 is sent while 1 is being delivered and lands behind 2. With time left, all three go
  // out in one frame. A first delivery of 6 ms overruns the 5 ms budget, so 2 and 10 wait for the
  // next frame in the same order.
  const Case cases[] = {
      {"budget lasts", 0, {"A:1", "A:2", "A:10"}, {}},
      {"budget spent", 6, {"A:1"}, {"A:2", "A:10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    Recorder a("A", journal);
    a.onCommand = [&](const PingCommand& p) {
      if (p.Number == 1) {
        bus->DispatchCommand(PingCommand(10));
        EXPECT_EQ(journal.size(), 1u) << "delivered inside the send";
        AdvanceMillis(c.handlerMillis);
      }
    };
    bus->RegisterHandler(a);
    SendPings(1, 2);
    world.Step();
    EXPECT_EQ(journal, c.firstFrame);
    journal.clear();
    world.Step();
    EXPECT_EQ(journal, c.secondFrame);
    // The bus lives on through all cases while this recorder ends with the loop's turn, so each
    // case starts with an empty handler list.
    bus->UnregisterHandler(a);
  }
}

TEST_F(MessageBusTest, HandlersAreLookedUpAtDeliveryNotAtTheSend) {
  Recorder early("early", journal), late("late", journal);
  bus->RegisterHandler(early);
  SendPings(1, 1);
  bus->RegisterHandler(late);
  // When the command was sent only "early" was registered; when it is delivered only "late" is.
  // The list at delivery decides.
  bus->UnregisterHandler(early);
  world.Step();
  EXPECT_THAT(journal, ElementsAre("late:1"));
}

TEST_F(MessageBusTest, ThrowingHandlerCostsTheOthersNothing) {
  Recorder a("A", journal), b("B", journal);
  CatchAll all(journal);
  a.onCommand = [](const PingCommand& p) {
    if (p.Number == 1) throw std::runtime_error("Not enough funds to buy unit");
  };
  bus->RegisterHandler(a);
  bus->RegisterHandler(b);
  bus->RegisterHandler(all);
  SendPings(1, 2);
  world.Step();
  // "A:1" is there because the recorder writes before its action throws. The same handler also
  // still gets message 2, so a throw does not remove it.
  EXPECT_THAT(journal, ElementsAre("A:1", "B:1", "all:PingCommand", "A:2", "B:2", "all:PingCommand"));
  EXPECT_EQ(LoggerWaiting(), 2) << "the logger hears both";
  auto errors = world.GetLog().LinesAt(engine::LogLevel::Error);
  // One failure makes two error lines: the exception's text and then the stack trace.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Not enough funds to buy unit");
  EXPECT_NE(errors[1].find("  at "), std::string::npos) << "second line is a stack trace";
}

TEST_F(MessageBusTest, HandlerOfAClassThatIsAlsoACatchAllReceivesTwice) {
  class Both : public core::Handles<PingCommand, core::ICommand> {
   public:
    explicit Both(Journal& j) : j_(j) {}
    void Handle(const PingCommand& c) override { j_.push_back("class:" + std::to_string(c.Number)); }
    void Handle(const core::ICommand& c) override { j_.push_back("all:" + std::string(c.Tag())); }

   private:
    Journal& j_;
  } both(journal);
  bus->RegisterHandler(both);
  SendPings(7, 7);
  bus->DispatchCommand(PongCommand(8));  // nobody handles it: only the catch-alls
  world.Step();
  // Ping comes twice to the same object, once through each interface, with the specific one first.
  EXPECT_THAT(journal, ElementsAre("class:7", "all:PingCommand", "all:PongCommand"));
  // Three deliveries, but two messages: the logger counts messages.
  EXPECT_EQ(LoggerWaiting(), 2);
}

TEST_F(MessageBusTest, FiveMillisecondBudgetIsTestedBeforeEachDelivery) {
  struct Case {
    const char* name;
    double handlerMillis;
    int messages;
    std::vector<int> perFrame;  // deliveries in each of the first frames
  };
  // A delivery starts while less than 5 ms is spent. Ten ms handlers still get one through, since
  // the test comes before the cost. At 1 ms, five deliveries reach 5 ms and the sixth waits. After
  // 4.9 ms a second delivery may start and takes the total to 5.1, which ends the frame.
  const Case cases[] = {
      {"10 ms handler: one a frame", 10, 4, {1, 1, 1, 1, 0}},
      {"1 ms handlers: five a frame", 1, 200, {5, 5, 5, 5, 5}},
      {"4.9 ms then 0.2 ms: two a frame", 4.9, 4, {2, 2, 0}},
      {"free handlers: all at once", 0, 200, {200, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    Recorder a("A", journal);
    // Flips on each delivery; the first flip makes it true, so the long delivery of 4.9 ms comes
    // first in each pair.
    bool odd = false;
    a.onCommand = [&](const PingCommand&) {
      // The 4.9 ms case alternates a long and a short delivery.
      AdvanceMillis(c.handlerMillis == 4.9 ? ((odd = !odd) ? 4.9 : 0.2) : c.handlerMillis);
    };
    bus->RegisterHandler(a);
    SendPings(1, c.messages);
    std::vector<int> counts;
    for (std::size_t f = 0; f < c.perFrame.size(); ++f) {
      const auto before = journal.size();
      world.Step();
      // Deliveries are counted by how much the journal grew during the frame.
      counts.push_back(int(journal.size() - before));
    }
    EXPECT_EQ(counts, c.perFrame);
    // The 1 ms case delivers 25 of its 200 messages, so 175 are still queued. They are drained
    // with the handler gone, or they would reach the next case's recorder.
    bus->UnregisterHandler(a);
    while (bus->Dispatcher().QueueLength() > 0) world.Step();
  }
}

TEST_F(MessageBusTest, RegistrationRules) {
  // An object that handles nothing: refused, and no list changes.
  class Nothing : public core::Handles<> {} nothing;
  // Belongs to no handler interface at all, while Nothing uses the Handles base with an empty
  // list. Both must be refused in the same way.
  struct Plain {
    virtual ~Plain() = default;
  } plain;
  // A reference to the live list, taken before anything registers, so the later checks see each
  // change to it.
  const auto& pingList = bus->Dispatcher().GetCommandHandlersForType(core::MessageTypeOf<PingCommand>());
  // The plus sign turns each lambda into a plain function pointer, which gives the three one
  // common type to loop over.
  for (auto* call : {+[](core::MessageBus& b, Nothing& n, Plain&) { b.RegisterHandler(n); },
                     +[](core::MessageBus& b, Nothing& n, Plain&) { b.UnregisterHandler(n); },
                     +[](core::MessageBus& b, Nothing&, Plain& p) { b.RegisterHandler(p); }}) {
    try {
      call(*bus, nothing, plain);
      ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "Target must implement ICommandHandler or IEventHandler");
    }
  }
  EXPECT_TRUE(pingList.slots.empty());

  // A second registration: one line per handled class, events too, and still one call a message.
  Recorder a("A", journal);
  bus->RegisterHandler(a);
  // Two error lines result because a Recorder handles one command and one event, and each of the
  // two lists refuses it separately.
  bus->RegisterHandler(a);
  EXPECT_THAT(world.GetLog().LinesAt(engine::LogLevel::Error),
              ElementsAre("This command handler is already registered", "This command handler is already registered"));
  SendPings(1, 1);
  world.Step();
  EXPECT_THAT(journal, ElementsAre("A:1"));

  // Unregistering an object that is not registered: nothing, silently.
  world.GetLog().ClearCaptured();
  Recorder stranger("S", journal);
  bus->UnregisterHandler(stranger);
  EXPECT_THAT(world.GetLog().Lines(), IsEmpty());
  EXPECT_EQ(pingList.slots.size(), 1u);
}

TEST_F(MessageBusTest, TheWalkedListMayChangeUnderTheDelivery) {
  // A handles first and changes the list; B comes after it, C is not registered.
  struct Handlers {
    Recorder& a;
    std::unique_ptr<Recorder>& b;
    Recorder& c;
  };
  struct Case {
    const char* name;
    std::function<void(Handlers&)> change;
    Journal thisMessage, nextMessage;  // who gets the message being delivered, and the following one
  };
  // The rule behind the table: a handler added during a delivery starts with the next message, and
  // one removed is skipped at once. Removed and added again counts as new, so B misses message 1
  // and gets message 2.
  const Case cases[] = {
      {"unregisters itself", [this](Handlers& h) { bus->UnregisterHandler(h.a); }, {"A:1", "B:1"}, {"B:2"}},
      {"adds a handler to its list", [this](Handlers& h) { bus->RegisterHandler(h.c); }, {"A:1", "B:1"},
       {"A:2", "B:2", "C:2"}},
      {"unregisters the next one", [this](Handlers& h) { bus->UnregisterHandler(*h.b); }, {"A:1"}, {"A:2"}},
      {"destroys the next one", [](Handlers& h) { h.b.reset(); }, {"A:1"}, {"A:2"}},
      {"removes the next and adds it again", [this](Handlers& h) {
         bus->UnregisterHandler(*h.b);
         bus->RegisterHandler(*h.b);
       },
       {"A:1"}, {"A:2", "B:2"}},
      {"refused duplicate", [this](Handlers& h) { bus->RegisterHandler(h.a); }, {"A:1", "B:1"}, {"A:2", "B:2"}},
      {"changes another list", [this](Handlers& h) { bus->Dispatcher().RegisterEventHandler(h.c); }, {"A:1", "B:1"},
       {"A:2", "B:2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    world.GetLog().ClearCaptured();
    Recorder a("A", journal), other("C", journal);
    auto b = std::make_unique<Recorder>("B", journal);
    Handlers handlers{a, b, other};
    CatchAll all(journal);
    // The change is made on the first message only, so the second one shows the list as the change
    // left it.
    bool changed = false;
    a.onCommand = [&](const PingCommand&) {
      if (!changed) {
        changed = true;
        c.change(handlers);
      }
    };
    bus->RegisterHandler(a);
    bus->RegisterHandler(*b);
    bus->RegisterHandler(all);
    // The logger's ring keeps its entries from case to case, so each case compares with the count
    // at its own start.
    const int logged = LoggerWaiting();
    bus->DispatchCommand(PingCommand(1));
    world.Step();
    Journal expected = c.thisMessage;
    expected.push_back("all:PingCommand");
    EXPECT_EQ(journal, expected) << "the catch-alls and the logger hear it whatever the change";
    EXPECT_EQ(LoggerWaiting(), logged + 1);
    journal.clear();
    bus->DispatchCommand(PingCommand(2));
    world.Step();
    expected = c.nextMessage;
    expected.push_back("all:PingCommand");
    EXPECT_EQ(journal, expected);
    // Only the refused duplicate has something to say.
    for (const auto& line : world.GetLog().LinesAt(engine::LogLevel::Error))
      EXPECT_EQ(line, core::kAlreadyRegisteredText);
    // Which handlers are still registered depends on the case. Unregistering an absent one is
    // silent, and the pointer to B is null where the case destroyed it.
    for (auto* r : {&a, b.get(), &other})
      if (r) bus->UnregisterHandler(*r);
    bus->UnregisterHandler(all);
  }
}

TEST_F(MessageBusTest, HandlerDestroyedWhileRegisteredIsNeverCalledAgain) {
  Recorder b("B", journal);
  auto a = std::make_unique<Recorder>("A", journal);
  bus->RegisterHandler(*a);
  bus->RegisterHandler(b);
  SendPings(1, 1);
  // Destroyed while its message is already queued and without an unregister call. The delivery
  // must skip it without an error and still reach B.
  a.reset();
  world.Step();
  EXPECT_THAT(journal, ElementsAre("B:1"));
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(MessageBusTest, TickIsTheFrameOfTheMakingAndJsonCarriesTheMembers) {
  world.RunFrames(3);
  struct Last : core::Handles<PingCommand> {
    std::vector<std::string> json;
    // Keeps the whole JSON text, because the tick is what this test is about and a Recorder would
    // write just the number.
    void Handle(const PingCommand& c) override { json.push_back(core::MessageToJsonText(c)); }
  } last;
  bus->RegisterHandler(last);
  bus->DispatchCommand(PingCommand(42));
  PingCommand kept(7);
  world.Step();
  world.RunFrames(2);
  // The step and the two frames after it take the count from 3 to 6, so a tick taken at the send
  // would read 6 here.
  bus->DispatchCommand(std::move(kept));  // made in frame 3, sent in frame 6
  // Made where no world plays: it takes the frame of its send.
  std::optional<PingCommand> offThread;
  // The message is built inside the thread, hence the optional. The join finishes that thread
  // before the message is read, so the two do not race.
  std::thread([&] { offThread.emplace(9); }).join();
  bus->DispatchCommand(std::move(*offThread));
  world.Step();
  EXPECT_THAT(last.json, ElementsAre(R"({"Tag":"PingCommand","Tick":3,"Number":42})",
                                     R"({"Tag":"PingCommand","Tick":3,"Number":7})",
                                     R"({"Tag":"PingCommand","Tick":6,"Number":9})"));
}

TEST_F(MessageBusTest, ProxyIsHiddenSurvivesSceneLoadsAndItsEndStopsTheLogger) {
  engine::GameObject* proxy = nullptr;
  for (auto* o : world.Objects())
    if (o->Name() == "MessageBusEventProxy") proxy = o;
  ASSERT_NE(proxy, nullptr);
  EXPECT_TRUE(proxy->Hidden());
  EXPECT_EQ(proxy->GetComponent<core::EventProxy>(), bus->Proxy());
  world.LoadScene("Sample");
  world.Step();
  // The proxy is tested before it is used: the lines below destroy its object through this
  // pointer.
  ASSERT_NE(bus->Proxy(), nullptr);
  EXPECT_TRUE(bus->Logger()->Running());

  Recorder a("A", journal);
  bus->RegisterHandler(a);
  // Takes the proxy away while the bus itself stays. The logger goes with it, but sending and
  // delivering continue.
  world.Destroy(&bus->Proxy()->gameObject());
  world.Step();
  EXPECT_EQ(bus->Proxy(), nullptr);
  EXPECT_EQ(bus->Logger(), nullptr);
  // The dispatcher goes on for the handlers that remain.
  SendPings(5, 5);
  world.Step();
  EXPECT_THAT(journal, ElementsAre("A:5"));
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(MessageBusTest, InitSetsUpOnceAndIdleFramesDoNothing) {
  // The second Init passes no settings and gets the existing bus back, so the first call's
  // settings stay in force.
  EXPECT_EQ(&core::MessageBus::Init(world), bus);
  EXPECT_EQ(&core::MessageBus::Of(world), bus);
  std::size_t proxies = 0;
  // The comparison adds 1 or 0, so this counts proxies; a second one would mean that Init had set
  // up twice.
  for (auto* o : world.Objects()) proxies += o->Name() == "MessageBusEventProxy";
  EXPECT_EQ(proxies, 1u);
  world.RunFrames(10);
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

}  // namespace
