// The command-line front of the O'Neil 8i printer simulator.
#include "tools/command_line/command_line.h"
#include "tools/simulators/oneil_8i_simulator.h"
#include "tools/simulators/simulator_cli.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace quillory::sim {

namespace {

constexpr const char* kCommand = "simulate oneil-8i";

constexpr const char* kUsage =
    "usage: quillory simulate oneil-8i [--port N | --pty] [--status KIND] [--capture FILE] [--count N]\n"
    "An O'Neil 8i printer in text mode: prints what it receives as lines and answers the\n"
    "status query ESC {ST?}.\n"
    "  --port N        listen on 127.0.0.1:N (default: a free port)\n"
    "  --pty           use a pseudo-terminal (a serial line) instead and print its path\n"
    "  --status KIND   the answer to status queries: ready (default), paper-out, jam,\n"
    "                  timed-out, cancelled, garbage (not a status reply), silent (no answer)\n"
    "  --capture FILE  also write every byte received to FILE (for `quillory preview`)\n"
    "  --count N       stop after N status queries\n";

// An event does not carry the answer it got, so the caller passes the status in. It stays the one
// from the command line for the whole run.
std::string Describe(const Oneil8iEvent& e, Oneil8iStatus status) {
  char mode[32];
  switch (e.kind) {
  case Oneil8iEvent::Kind::Line: return "text \"" + e.text + "\"";
  case Oneil8iEvent::Kind::FormFeed: return "form feed";
  case Oneil8iEvent::Kind::Reset: return "reset (ESC @)";
  case Oneil8iEvent::Kind::Online: return "ESC O";
  case Oneil8iEvent::Kind::PrintMode:
    // A mode byte of 8 reads "print mode 0x08"; two hex digits hold every value of the byte, so
    // the buffer is large enough.
    std::snprintf(mode, sizeof mode, "print mode 0x%02X", e.mode);
    return mode;
  case Oneil8iEvent::Kind::StatusQuery: return std::string("status query -> ") + Oneil8iStatusName(status);
  case Oneil8iEvent::Kind::UnknownEscape: return "unknown command ESC " + e.text;
  }
  // Reached only by a kind that has no case above.
  return {};
}

} // namespace

} // namespace quillory::sim

int RunOneil8iSimulator(int argc, char** argv) {
  using namespace quillory::sim;
  using quillory::cli::OptionSpec;
  static constexpr OptionSpec kOptions[] = {
      {"--port", "N"}, {"--pty"}, {"--status", "KIND"}, {"--capture", "FILE"}, {"--count", "N"}};
  const auto parsed = quillory::cli::ParseArguments(kCommand, {argv + 1, static_cast<size_t>(argc - 1)}, kOptions, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  const auto& args = *parsed.arguments;
  if (!args.Positional().empty()) return quillory::cli::UsageError(kCommand, "unexpected argument " + args.Positional()[0]);
  // Zero means "not given" for both: a free port is chosen, and no number of queries ends the run.
  // As --count takes 1 or more, a user cannot ask for a count of zero.
  long port = 0, count = 0;
  if (auto value = args.Value("--port")) {
    auto number = quillory::cli::ParseInteger(*value, 0, 65535);
    if (!number) return quillory::cli::UsageError(kCommand, "--port takes a number from 0 to 65535");
    port = *number;
  }
  if (auto value = args.Value("--count")) {
    auto number = quillory::cli::ParseInteger(*value, 1, 1000000);
    if (!number) return quillory::cli::UsageError(kCommand, "--count takes a number from 1");
    count = *number;
  }
  Oneil8iStatus status = Oneil8iStatus::Ready;
  // The parser writes to status only when the name matches, so without --status it stays Ready.
  if (auto value = args.Value("--status"); value && !ParseOneil8iStatus(*value, &status))
    return quillory::cli::UsageError(kCommand, "unknown status \"" + *value + "\"");
  const bool pty = args.Has("--pty");
  if (pty && args.Has("--port")) return quillory::cli::UsageError(kCommand, "give --port or --pty, not both");

  Oneil8iSimulator simulator(status);
  // Capture is opened before the link starts, so the file has the traffic from its first byte.
  if (auto path = args.Value("--capture"); path && !simulator.CaptureTo(*path)) {
    std::fprintf(stderr, "quillory %s: cannot write %s\n", kCommand, path->c_str());
    return 1;
  }
  // The observer adds to this on the simulator's thread while the main thread polls it, hence the
  // atomic.
  std::atomic<int> queries{0};
  // Set before the start, so that no early event goes unprinted. It holds references to locals
  // here, so the simulator must be stopped before they go out of scope.
  simulator.SetObserver([&](const Oneil8iEvent& e) {
    std::printf("%s\n", Describe(e, status).c_str());
    std::fflush(stdout);
    // Counted after the line is printed and flushed, and the reply was sent before the observer
    // ran. With --count 3 the third query is therefore answered and shown before the wait can end.
    if (e.kind == Oneil8iEvent::Kind::StatusQuery) ++queries;
  });
  if (pty ? !simulator.StartPseudoTerminal() : !simulator.StartTcp(static_cast<int>(port))) {
    if (pty)
      std::fprintf(stderr, "quillory %s: cannot open a pseudo-terminal\n", kCommand);
    else
      std::fprintf(stderr, "quillory %s: cannot listen on 127.0.0.1:%ld\n", kCommand, port);
    return 1;
  }
  AnnounceLine("O'Neil 8i printer", pty, simulator.devicePath(), simulator.port());
  WaitUntilDone([&] { return count > 0 && queries.load() >= count; });
  // Stopped before the totals are read, so the byte and query counts no longer change while they
  // are printed.
  simulator.Stop();
  std::printf("%zu bytes, %d status queries\n", simulator.received().size(), simulator.statusQueries());
  return 0;
}
