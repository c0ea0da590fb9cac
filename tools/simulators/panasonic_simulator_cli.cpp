// The command-line front of the Panasonic printer simulator.
#include "tools/simulators/panasonic_simulator.h"
#include "tools/simulators/simulator_cli.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillory::sim {

namespace {

bool ParseInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < 0 || v > 0x7FFFFFFF) return false;
  *value = static_cast<int>(v);
  return true;
}

void Usage(FILE* to = stderr) {
  std::fprintf(to,
               "usage: simulate panasonic [--port N | --pty] [--id HHHH] [--handshake ack|silent|garbage|short]\n"
               "                          [--reply N=ack|resend|stop|silent|garbage|short|oversize|truncated]...\n"
               "                          [--count N] [--capture FILE]\n"
               "A Panasonic roll printer: answers the handshake, checks and acknowledges every packet\n"
               "(raster lines, barcodes, text, bitmap lines, logos) and prints one line per packet.\n"
               "--capture FILE also writes every byte received to FILE (for `quillory preview`).\n");
}

std::string Describe(const ReceivedPacket& p) {
  char line[256];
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
  PanasonicSimulator::Options options;
  int port = 0;
  bool pty = false;
  int count = 0;
  std::string capture;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else if (arg == "--capture" && hasValue) {
      capture = argv[++i];
    } else if (arg == "--pty") {
      pty = true;
    } else if (arg == "--port" && hasValue) {
      if (!ParseInt(argv[++i], &port) || port > 65535) return Usage(), 2;
    } else if (arg == "--count" && hasValue) {
      if (!ParseInt(argv[++i], &count)) return Usage(), 2;
    } else if (arg == "--id" && hasValue) {
      const std::string id = argv[++i];
      char* end = nullptr;
      const unsigned long v = std::strtoul(id.c_str(), &end, 16);
      if (id.size() != 4 || *end != '\0') return Usage(), 2;
      options.printerId[0] = static_cast<uint8_t>(v >> 8);
      options.printerId[1] = static_cast<uint8_t>(v & 0xFF);
    } else if (arg == "--handshake" && hasValue) {
      if (!ParseHandshakeReply(argv[++i], &options.handshake)) return Usage(), 2;
    } else if (arg == "--reply" && hasValue) {
      const std::string spec = argv[++i];
      const size_t eq = spec.find('=');
      int number = 0;
      PacketReply reply;
      if (eq == std::string::npos || !ParseInt(spec.substr(0, eq), &number) || number < 1 ||
          !ParsePacketReply(spec.substr(eq + 1), &reply))
        return Usage(), 2;
      options.script[number] = reply;
    } else {
      Usage();
      return 2;
    }
  }

  PanasonicSimulator simulator(options);
  if (!capture.empty() && !simulator.CaptureTo(capture)) {
    std::fprintf(stderr, "cannot write %s\n", capture.c_str());
    return 1;
  }
  std::atomic<int> seen{0};
  simulator.SetObserver([&](const ReceivedPacket& p) {
    std::printf("%s\n", Describe(p).c_str());
    std::fflush(stdout);
    ++seen;
  });
  if (pty ? !simulator.StartPseudoTerminal() : !simulator.StartTcp(port)) {
    std::fprintf(stderr, pty ? "cannot open a pseudo-terminal\n" : "cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  AnnounceLine("Panasonic printer", pty, simulator.devicePath(), simulator.port());
  WaitUntilDone([&] { return count != 0 && seen.load() >= count; });
  simulator.Stop();
  std::printf("%d packets, %d handshakes\n", seen.load(), simulator.handshakes());
  return 0;
}
