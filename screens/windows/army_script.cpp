/*
 * Plays "send" script lines by pressing the army window's own buttons, one order at a time.
 * AddArmyScriptLines registers the line kind, Read checks a line and Queue puts the order into
 * waiting_. BeforeFrame then moves it along: Begin presses the HUD button and stores the order in
 * current_, and once the window is fully open, Act makes the choices, sends and closes. The
 * outcome of an order goes out through told.
 */
#include "screens/windows/army_script.h"

#include <stdexcept>

#include "core/partners.h"
#include "defence/barracks/purchase_script.h"
#include "engine/input/input.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/army_management_widow_context.h"

namespace screens {

namespace {

constexpr int kMaxCount = 100;
// The order in which Act draws on the types when a line names none.
constexpr core::UnitType kTypes[] = {core::UnitType::Swordsmen, core::UnitType::Archer, core::UnitType::Knight};

core::UnitLocation ReadPost(const engine::Json& line, const char* key) {
  if (!line.contains(key)) throw std::invalid_argument(std::string("\"send\" needs a \"") + key + "\"");
  const auto& p = line[key];
  // A value that is not a string becomes nullopt and so shares the error for an unknown name; a
  // missing key has its own message above.
  const auto post = p.is_string() ? defence::PostByName(p.get<std::string>()) : std::nullopt;
  if (!post) throw std::invalid_argument(std::string("\"") + key + "\" expects wall, castle, guard, patrol or rest");
  return *post;
}

/// "the wall", "rest".
std::string Where(core::UnitLocation post) {
  const std::string name = defence::PostName(post);
  return post == core::UnitLocation::Rest ? name : "the " + name;
}

// Both tables are indexed by the numeric unit type.
constexpr const char* kOne[] = {"swordsman", "archer", "knight"};
constexpr const char* kMany[] = {"swordsmen", "archers", "knights"};

/// "2 archers", "1 knight"; the number alone without a type.
std::string Units(int count, std::optional<core::UnitType> type) {
  if (!type) return std::to_string(count);
  const auto i = static_cast<std::size_t>(*type);
  return std::to_string(count) + " " + (count == 1 ? kOne[i] : kMany[i]);
}

}  // namespace

// Runs twice for a line, once as the check and once when it is applied, so it must stay free of
// side effects.
ArmyScriptLines::Order ArmyScriptLines::Read(const engine::Json& line) {
  Order order;
  const auto& send = line["send"];
  if (send.is_string() && send.get<std::string>() == "everyone") {
    for (const char* key : {"from", "to", "type"})
      if (line.contains(key)) throw std::invalid_argument(std::string("\"send\": \"everyone\" takes no \"") + key + "\"");
    order.everyone = true;
    return order;
  }
  // The type test comes first so that get is not called on a string, and the range is tested as
  // long long before narrowing to int. 1 and 100 pass; 0, 101 and 2.5 are refused.
  if (!send.is_number_integer() || send.get<long long>() < 1 || send.get<long long>() > kMaxCount)
    throw std::invalid_argument("\"send\" expects a whole number from 1 to " + std::to_string(kMaxCount) +
                                " or \"everyone\"");
  order.count = send.get<int>();
  order.from = ReadPost(line, "from");
  order.to = ReadPost(line, "to");
  if (order.from == order.to) throw std::invalid_argument("\"from\" and \"to\" are the same post");
  if (line.contains("type")) {
    const auto& t = line["type"];
    order.type = t.is_string() ? defence::UnitTypeByName(t.get<std::string>()) : std::nullopt;
    if (!order.type) throw std::invalid_argument("\"type\" expects swordsman, archer or knight");
  }
  return order;
}

void ArmyScriptLines::BeforeFrame(double) {
  // Starting and acting fall in different frames: while current_ is set no other order begins,
  // which keeps two orders from sharing one window.
  if (!current_) {
    if (!waiting_.empty()) Begin();
    return;
  }
  auto* window = ArmyManagementWidowContext::I(world_);
  // IsOpened alone is not enough; the state must also read "open" before buttons are pressed.
  if (window && window->IsOpened && window->StateName() == std::string("open")) {
    // Copied first, since reset destroys the stored order that Act still needs.
    const Order order = *current_;
    current_.reset();
    Act(order);
  } else if (world_.Clock().time > deadline_) {
    // With a limit of 5, an order begun at 40 is given up in the first frame after 45 that still
    // finds the window not open.
    current_.reset();
    told.Invoke("army: the window did not open, nothing sent");
    Close();
  }
}

void ArmyScriptLines::Begin() {
  // Taken off the queue before the checks, so an order that cannot start is reported and dropped,
  // and the next one gets its turn in a later frame.
  const Order order = waiting_.front();
  waiting_.pop_front();
  auto* hud = MainUIContext::I(world_);
  if (!ArmyManagementWidowContext::I(world_) || !hud) {
    told.Invoke("army: there is no army window, nothing sent");
    return;
  }
  if (!hud->IsArmyManagmentButton) {
    told.Invoke("army: the army button is not shown, nothing sent");
    return;
  }
  hud->ArmyButtonCommand();
  current_ = order;
  deadline_ = world_.Clock().time + kOpenLimit;
}

void ArmyScriptLines::Close() {
  auto* window = ArmyManagementWidowContext::I(world_);
  if (!window) return;
  // As the view's close button does.
  window->CloseWindow();
  window->CloseWindowPlus();
}

void ArmyScriptLines::Act(const Order& order) {
  auto* window = ArmyManagementWidowContext::I(world_);
  if (!window) return;
  if (order.everyone) {
    // The command tests this flag too but returns silently; testing it here lets the report say
    // that nobody was sent.
    if (!window->IsEveryoneRestButton) {
      told.Invoke("army: the everybody-to-rest button is not shown, nobody sent");
      Close();
      return;
    }
    window->SendEveryoneRestCommand();
    told.Invoke("army: everybody sent to rest (rest " + std::to_string(window->UnitsAt(core::UnitLocation::Rest)) + ")");
    // No Close here: SendEveryoneRestCommand has already closed the window.
    return;
  }
  const auto from = static_cast<std::size_t>(order.from);
  if (from >= window->TransferFromButtons.Size()) {
    told.Invoke("army: the window has no \"from\" buttons, nothing sent");
    Close();
    return;
  }
  // Must come before the search below, because this click rebuilds UnitLocationList without the
  // source. From wall to rest, the target is at position 3 and not 4, hence the search by
  // Location.
  window->TransferFromButtons[from].OnClickCommand();
  for (auto& item : window->UnitLocationList)
    if (item->Location == order.to) {
      item->ClickCommand();
      break;
    }
  int sent = 0;
  bool anyThere = false;
  // Sends one type per pass until the number is met. For 5 units with 2 swordsmen and 4 archers at
  // the source and room at the target, the passes send 2 and then 3, and knights are not reached.
  for (core::UnitType type : kTypes) {
    if (order.type && *order.type != type) continue;
    if (sent >= order.count) break;
    if (window->UnitsAt(order.from, type) == 0) continue;
    // Remembers that suitable units existed, so a result of zero can be blamed on space at the
    // target and not on an empty source.
    anyThere = true;
    switch (type) {
      case core::UnitType::Swordsmen: window->SetSwords(); break;
      case core::UnitType::Archer: window->SetArcher(); break;
      case core::UnitType::Knight: window->SetKnight(); break;
    }
    // Plus until the count is reached or the window stops it at a limit.
    while (window->Counter.Get() < order.count - sent) {
      const int before = window->Counter.Get();
      window->IncCommand();
      // A press that changes nothing means the limit is reached; without this exit the loop would
      // not end.
      if (window->Counter.Get() == before) break;
    }
    // Read before the send, as SendCommand overwrites Counter with what remains.
    const int chosen = window->Counter.Get();
    window->SendCommand();
    sent += chosen;
  }
  const auto count = [&](core::UnitLocation post) {
    const auto i = static_cast<std::size_t>(post);
    return i < window->TransferFromButtons.Size() ? window->TransferFromButtons[i].Count.Get() : 0;
  };
  // Built before the window closes, from the labels that the clicks above have refreshed.
  const std::string counts = " (" + std::string(defence::PostName(order.from)) + " " + std::to_string(count(order.from)) +
                             ", " + defence::PostName(order.to) + " " + std::to_string(count(order.to)) + ")";
  const std::string route = " from " + Where(order.from) + " to " + Where(order.to);
  if (sent == 0) {
    const std::string what = order.type ? kMany[static_cast<std::size_t>(*order.type)] : "units";
    const std::string why = anyThere ? "no free place at " + Where(order.to) : "no " + what + " at " + Where(order.from);
    told.Invoke("army: sent nothing" + route + ": " + why + counts);
  } else {
    // Added when fewer went than were wanted, as in "sent 3 archers of 5 asked".
    const std::string asked = sent < order.count ? " of " + std::to_string(order.count) + " asked" : "";
    told.Invoke("army: sent " + Units(sent, order.type) + asked + route + counts);
  }
  Close();
}

void AddArmyScriptLines(engine::World& world) {
  auto& lines = world.System<ArmyScriptLines>();
  engine::Input::ScriptLineKind kind;
  kind.keys = {"from", "to", "type"};
  // The order is discarded here; what counts is whether Read throws.
  kind.check = [](const engine::Json& line) { ArmyScriptLines::Read(line); };
  kind.apply = [&lines](const engine::Json& line) { lines.Queue(ArmyScriptLines::Read(line)); };
  // Holds lines back while the world has no mode yet.
  kind.ready = [&world] { return core::CurrentWorldMode(world) != core::WorldModes::NONE; };
  world.System<engine::Input>().AddScriptLineKind("send", std::move(kind));
}

}  // namespace screens
