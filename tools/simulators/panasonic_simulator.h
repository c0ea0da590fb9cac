#pragma once
// A Panasonic roll printer's side of the packet protocol, for tests and for
// trying the Panasonic drivers without a printer. It listens on TCP loopback
// or owns a pseudo-terminal, answers the handshake, checks every packet's
// framing, CRC, sequence number and identifier, acknowledges good packets,
// and misbehaves on request so every path of a driver can be exercised.
#include "tools/simulators/simulator_link.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace quillory::sim {

// How the printer answers the handshake bytes 05 00 00.
enum class HandshakeReply {
  Acknowledge, // 06 and the two identifier bytes
  Silent,      // nothing
  Garbage,     // three bytes other than 06
  Short,       // 06 alone
};

// How the printer answers a packet.
enum class PacketReply {
  Acknowledge,    // 06 followed by two bytes
  ResendFrame,    // a frame whose body starts with "C": send that packet again
  StopFrame,      // a frame whose body starts with another letter
  Silent,         // nothing
  Garbage,        // sixteen bytes that are neither an acknowledgement nor a frame
  Short,          // 06 alone
  OversizeFrame,  // a frame header announcing a body of 100 bytes
  TruncatedFrame, // a frame whose body and CRC end early
};

// A packet as the printer decoded it.
struct ReceivedPacket {
  int number = 0;     // arrival number, from 1, resends included
  int connection = 0; // from 1
  uint8_t sequence = 0;
  uint8_t printerId[2] = {0, 0};
  std::string command;          // the two command letters
  std::vector<uint8_t> payload; // for text packets: everything from byte 6 up to the CRC
  bool crcOk = false;
  bool sequenceOk = false;   // the number the printer expected next
  bool identifierOk = false; // the identifier it gave in the handshake (0 without one)
  PacketReply reply = PacketReply::Acknowledge; // what the printer answered
  // What the packet asks the printer to do, in words, and whether the
  // printer knows the command and the payload fits it.
  std::string meaning;
  bool understood = false;
};

// Reads a packet's command and payload as the printer does: raster lines
// ("PD", 962 bytes), bitmap lines ("PD", 50 bytes), text ("PU"), logos
// ("PG"), barcode parameters ("PB") and data ("PT").
std::string DescribePanasonicPacket(const std::string& command, std::span<const uint8_t> payload, bool* understood);

// What arrives from the host, one piece at a time.
struct IncomingFrame {
  enum class Kind { Handshake, Packet, Stray };
  Kind kind = Kind::Stray;
  uint8_t strayByte = 0;
  // For packets: command, sequence, identifier, payload and crcOk.
  ReceivedPacket packet;
};

// Takes the next complete handshake request, packet or stray byte off the
// front of `input`; returns the bytes it took, 0 when more are needed.
size_t TakeFrame(std::span<const uint8_t> input, IncomingFrame* out);

struct SimulatorOptions {
  uint8_t printerId[2] = {0x4B, 0x31};
  HandshakeReply handshake = HandshakeReply::Acknowledge;
  PacketReply defaultReply = PacketReply::Acknowledge;
  // Replies by arrival number (from 1, resends included); others get defaultReply.
  std::map<int, PacketReply> script;
  // Above 0: the printer stops after this many packets, and those that come
  // later are neither kept nor answered.
  int stopAfter = 0;
};

class PanasonicSimulator {
public:
  using Options = SimulatorOptions;

  explicit PanasonicSimulator(Options options = {});
  ~PanasonicSimulator();
  PanasonicSimulator(const PanasonicSimulator&) = delete;
  PanasonicSimulator& operator=(const PanasonicSimulator&) = delete;

  // Listens on 127.0.0.1 (port 0: any free port) and serves one connection
  // after another on a thread. False when the port cannot be had.
  bool StartTcp(int port = 0);
  // Opens a pseudo-terminal whose slave side (devicePath) is the printer's
  // serial line, and serves it on a thread.
  bool StartPseudoTerminal();
  void Stop();

  // Also writes every byte received to this file; false when it cannot be opened.
  bool CaptureTo(const std::string& path) { return link_.CaptureTo(path); }

  int port() const { return link_.port(); }
  const std::string& devicePath() const { return link_.devicePath(); }

  // Called on the simulator's thread for every packet, after it was answered.
  void SetObserver(std::function<void(const ReceivedPacket&)> observer);

  std::vector<ReceivedPacket> packets() const;
  int handshakes() const;
  // Bytes that arrived outside any packet or handshake.
  std::vector<uint8_t> strayBytes() const;
  // Waits until at least count packets arrived; false after timeoutMs.
  bool WaitForPackets(size_t count, int timeoutMs = 5000) const;

private:
  // The state of the connection being served (on the link's thread).
  struct Connection {
    int number = 0;
    std::vector<uint8_t> input;
    bool handshaken = false;
    uint8_t id[2] = {0, 0};
    int expected = 1; // the sequence number of the next new packet
  };
  void Process(Connection& state);
  void AnswerHandshake(Connection& state);
  void AnswerPacket(Connection& state, ReceivedPacket packet);
  void Reply(const std::vector<uint8_t>& bytes) { link_.Send(bytes); }

  Options options_;
  Connection connection_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<ReceivedPacket> packets_;
  std::vector<uint8_t> stray_;
  int handshakes_ = 0;
  std::function<void(const ReceivedPacket&)> observer_;
  SimulatorLink link_; // last: its thread stops before the state above goes
};

// Names of the replies as the command line takes them ("ack", "resend",
// "stop", "silent", "garbage", "short", "oversize", "truncated").
bool ParsePacketReply(const std::string& name, PacketReply* reply);
bool ParseHandshakeReply(const std::string& name, HandshakeReply* reply);
const char* PacketReplyName(PacketReply reply);

} // namespace quillory::sim

// The command-line simulator: argv[0] is the command's name, then
//   --port N           listen on 127.0.0.1:N (0 or absent: a free port)
//   --pty              use a pseudo-terminal instead and print its path
//   --id HHHH          printer identifier, four hex digits
//   --handshake KIND   ack, silent, garbage, short
//   --reply N=KIND     answer the N-th packet so (repeatable)
//   --count N          stop after N packets
// Prints one line per packet until interrupted. Returns 0, or 2 for bad usage
// and 1 when the port or pseudo-terminal cannot be opened.
int RunPanasonicSimulator(int argc, char** argv);
