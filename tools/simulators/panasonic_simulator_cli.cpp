// The command-line front of the Panasonic printer simulator.
#include "tools/command_line/command_line.h"
#include "tools/simulators/panasonic_simulator.h"
#include "tools/simulators/simulator_cli.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillory::sim {

namespace {

constexpr std::string_view kUsage =
    "usage: quillory simulate panasonic [--port N | --pty] [--id HHHH] [--handshake KIND]\n"
    "                                   [--reply N=KIND]... [--count N] [--capture FILE]\n"
    "Runs a Panasonic roll printer that answers the handshake, checks and acknowledges\n"
    "every packet (raster lines, barcodes, text, bitmap lines, logos) and prints one line\n"
    "per packet, until Ctrl-C (or --count packets).\n"
    "\n"
    "  --port N          listen on 127.0.0.1:N (0 or none: a free port, which is printed)\n"
    "  --pty             use a pseudo-terminal instead and print its device path\n"
    "  --id HHHH         the printer identifier, four hex digits (default 4B31)\n"
    "  --handshake KIND  answer the handshake with ack, silent, garbage or short\n"
    "  --reply N=KIND    answer the N-th packet with ack, resend, stop, silent, garbage,\n"
    "                    short, oversize or truncated (repeatable)\n"
    "  --count N         stop after N packets\n"
    "  --capture FILE    also write every byte received to FILE (for `quillory preview`)\n"
    "  -h, --help        this text\n";

const quillory::cli::OptionSpec kOptions[] = {{"--port", "N"},         {"--pty"},           {"--id", "HHHH"},
                                              {"--handshake", "KIND"}, {"--reply", "N=KIND"}, {"--count", "N"},
                                              {"--capture", "FILE"}};

std::string Describe(const ReceivedPacket& p) {
  char line[256];
  // Only the short leading part goes through the fixed buffer. The meaning can be long and is
  // appended to the string, so it is not cut. A line reads like "#3 seq 3 id 4B31 PD 962 bytes
  // raster lines from 0 -> ack", with failed checks named before the arrow.
  std::snprintf(line, sizeof line, "#%d seq %u id %02X%02X %s %zu bytes", p.number, p.sequence, p.printerId[0],
                p.printerId[1], p.command.c_str(), p.payload.size());
  std::string text = line;
  text += " " + p.meaning;
  if (!p.crcOk) text += " BAD CRC";
  if (!p.sequenceOk) text += " UNEXPECTED SEQUENCE";
  if (!p.identifierOk) text += " WRONG IDENTIFIER";
  text += " -> ";
  text += PacketReplyName(p.reply);
  return text;
}

} // namespace

} // namespace quillory::sim

int RunPanasonicSimulator(int argc, char** argv) {
  using namespace quillory::sim;
  using quillory::cli::UsageError;
  auto parsed = quillory::cli::ParseArguments("simulate panasonic",
                                              {argv + 1, static_cast<size_t>(argc > 0 ? argc - 1 : 0)}, kOptions, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  const auto& args = *parsed.arguments;
  if (!args.Positional().empty())
    return UsageError("simulate panasonic", "unexpected argument \"" + args.Positional()[0] + "\"");
  // Filled in completely before the simulator is built, since it receives its options only through
  // the constructor.
  PanasonicSimulator::Options options;
  const bool pty = args.Has("--pty");
  int port = 0, count = 0;
  const std::string capture = args.Value("--capture").value_or("");
  if (auto text = args.Value("--port")) {
    auto value = quillory::cli::ParseInteger(*text, 0, 65535);
    if (!value) return UsageError("simulate panasonic", "--port takes a TCP port from 0 to 65535, not \"" + *text + "\"");
    // The conflict is reported for any valid --port value, even 0.
    if (pty) return UsageError("simulate panasonic", "--port and --pty do not go together");
    port = static_cast<int>(*value);
  }
  if (auto text = args.Value("--count")) {
    auto value = quillory::cli::ParseInteger(*text, 0, 0x7FFFFFFF);
    if (!value) return UsageError("simulate panasonic", "--count takes a number of packets, not \"" + *text + "\"");
    count = static_cast<int>(*value);
    // The printer itself stops: packets after the last are not acknowledged.
    options.stopAfter = count;
  }
  if (auto id = args.Value("--id")) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(id->c_str(), &end, 16);
    // strtoul accepts leading blanks and a sign, so the first character is tested separately, and
    // the end pointer catches a stop before the last character, as in "12G4". "4B31" gives 0x4B31,
    // split into 4B and 31.
    if (id->size() != 4 || *end != '\0' || !std::isxdigit(static_cast<unsigned char>((*id)[0])))
      return UsageError("simulate panasonic", "--id takes four hex digits, not \"" + *id + "\"");
    options.printerId[0] = static_cast<uint8_t>(v >> 8);
    options.printerId[1] = static_cast<uint8_t>(v & 0xFF);
  }
  if (auto kind = args.Value("--handshake"); kind && !ParseHandshakeReply(*kind, &options.handshake))
    return UsageError("simulate panasonic", "--handshake takes ack, silent, garbage or short, not \"" + *kind + "\"");
  for (const auto& spec : args.Values("--reply")) {
    const size_t eq = spec.find('=');
    // Without an equals sign the number stays empty, and the test below fails before it looks at
    // the kind.
    auto number = eq == std::string::npos ? std::nullopt : quillory::cli::ParseInteger(spec.substr(0, eq), 1, 0x7FFFFFFF);
    PacketReply reply;
    if (!number || !ParsePacketReply(spec.substr(eq + 1), &reply))
      return UsageError("simulate panasonic", "--reply takes N=KIND (KIND: ack, resend, stop, silent, garbage, short, "
                                              "oversize, truncated), not \"" + spec + "\"");
    // Giving the same packet number again replaces the earlier entry.
    options.script[static_cast<int>(*number)] = reply;
  }

  PanasonicSimulator simulator(options);
  // Opened before the start, so the capture includes the first bytes received.
  if (!capture.empty() && !simulator.CaptureTo(capture)) {
    std::fprintf(stderr, "cannot write %s\n", capture.c_str());
    return 1;
  }
  // Written on the simulator's thread and polled on this one.
  std::atomic<int> seen{0};
  simulator.SetObserver([&](const ReceivedPacket& p) {
    std::printf("%s\n", Describe(p).c_str());
    // Flushed per packet so that the line shows at once even when the output goes to a pipe or
    // file.
    std::fflush(stdout);
    ++seen;
  });
  if (pty ? !simulator.StartPseudoTerminal() : !simulator.StartTcp(port)) {
    // Read before anything is printed, because fprintf may change errno.
    const char* reason = std::strerror(errno);
    if (pty)
      std::fprintf(stderr, "quillory simulate panasonic: cannot open a pseudo-terminal: %s\n", reason);
    else
      std::fprintf(stderr, "quillory simulate panasonic: cannot listen on 127.0.0.1:%d: %s\n", port, reason);
    return 1;
  }
  AnnounceLine("Panasonic printer", pty, simulator.devicePath(), simulator.port());
  // The observer runs after the answer is sent, so ending at the count does not cut off the last
  // reply. With --count 5 a sixth packet is neither printed nor counted, as the printer drops it.
  WaitUntilDone([&] { return count != 0 && seen.load() >= count; });
  // Stopped before the totals are printed and while the counter the observer refers to still
  // exists; that counter is destroyed before the simulator is.
  simulator.Stop();
  std::printf("%d packets, %d handshakes\n", seen.load(), simulator.handshakes());
  return 0;
}
