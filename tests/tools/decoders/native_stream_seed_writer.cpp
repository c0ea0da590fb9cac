// Writes sample streams of the three native printer languages into the
// folder given as the only argument: the seed corpus of their fuzzers.
#include "tests/support/seed_files.h"
#include "tests/tools/decoders/stream_bytes.h"

#include <zlib.h>

#include <string>

namespace {

using quillory::decode::test::Bytes;
using quillory::decode::test::Esc;

// Low byte first. Callers keep the value within 16 bits, which is why a 32-bit CRC goes out as two
// calls, its low half first.
std::string Le16(unsigned value) { return Bytes({static_cast<int>(value & 0xFF), static_cast<int>(value >> 8)}); }

// The CRC starts at the sequence byte, so it leaves out the leading 0x02 but covers the command,
// the length and the body. Text packets pass withLength = false because their body carries its own
// length after the "B".
std::string Packet(int sequence, const std::string& command, const std::string& body, bool withLength = true) {
  std::string packet = Bytes({0x02, sequence, 0x4B, 0x31}) + command + (withLength ? Le16(body.size()) : "") + body;
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(packet.data() + 1), static_cast<uInt>(packet.size() - 1));
  return packet + Le16(crc & 0xFFFF) + Le16(crc >> 16);
}

// A trailing 0x0C keeps the line open for the next text packet, and it counts in the length:
// "Total" with it is 6 bytes.
std::string Text(int sequence, const std::string& text, int code, bool continues) {
  const std::string body = text + (continues ? "\x0C" : "");
  return Packet(sequence, "PU",
                "A" + Bytes({0x0E, 0, 0, 0, 0, 0, 0, code, code, 1, 0, 1, 0, 0, 0, 0}) + "B" + Le16(body.size()) + body,
                false);
}

// Sequence numbers run from 1 without a gap. The empty second text ends the line that "Total" left
// open, 0x8000 marks the only bitmap line as the last, and the final parameter byte, 5, is the
// length of "*123*".
std::string PanasonicNative() {
  return Bytes({0x05, 0, 0}) + Text(1, "Total", 2, true) + Text(2, "", 2, false) +
         Packet(3, "PD", Le16(0x8000) + std::string(48, '\x5A')) + Packet(4, "PG", Bytes({0, 0, 0, 0, 0, 3})) +
         Packet(5, "PB", Bytes({0, 0, 0, 0, 0, 2, 1, 1, 2, 3, 6, 5, 100, 0, 60, 0, 0, 1, 1, 5})) +
         Packet(6, "PT", "*123*");
}

std::string Oneil8i() {
  return std::string(22, '\0') + Esc("@") + Esc("O") + Esc("!") + Bytes({0x05}) + "Hello\r\n" + Esc("!") +
         Bytes({0xA8}) + "World\t!\r\n" + Esc("{ST?}") + "\x0C" + Esc("@");
}

// The first byte after Z2 and after z4 equals the number of characters that follow: 4 for AB12, 8
// for 96385074.
std::string Paxar() {
  return "\x18" + Esc("P#") + Esc("k3") + "Label\r\n" + Esc("k2") + "Bold\r\n" + Esc("V") + Bytes({1, 0}) +
         std::string(72, '\x81') + Esc("Lg0") + Esc("Z2") + Bytes({4, 40}) + "AB12" + Esc("z4") + Bytes({8, 30}) +
         "96385074" + "\x0C";
}

} // namespace

int main(int argc, char** argv) {
  // The samples contain NUL bytes, so they are held as std::string, which keeps their length.
  const struct {
    const char* name;
    std::string bytes;
  } seeds[] = {{"panasonic-native.bin", PanasonicNative()}, {"oneil-8i.bin", Oneil8i()}, {"paxar.bin", Paxar()}};
  return quillory::test::WriteSeedFiles(argc, argv, seeds);
}
