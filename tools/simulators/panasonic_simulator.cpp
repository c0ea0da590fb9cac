/*
 * Plays the printer's end of a framed protocol: it cuts the incoming stream into handshakes,
 * packets and stray bytes, checks each packet and sends the configured answer. The link's callback
 * appends bytes to the connection's input, Process takes complete frames off its front, and the
 * two Answer methods update the connection and reply. Sequence number and identifier belong to one
 * connection, while the packet list and the arrival numbers run on across connections. Connection
 * state is used without a lock on the link's thread; what other threads read is behind the mutex.
 */
#include "tools/simulators/panasonic_simulator.h"

#include <zlib.h>

#include <chrono>

namespace quillory::sim {

namespace {

constexpr uint8_t kAck = 0x06;
constexpr uint8_t kStart = 0x02;
constexpr uint8_t kEnquiry = 0x05;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// A frame from the printer: 02, sequence, identifier, "P" "S", length m, the
// body and the CRC-32 of everything after the 02.
std::vector<uint8_t> Frame(uint8_t sequence, const uint8_t id[2], const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f = {kStart, sequence, id[0], id[1], 'P', 'S', static_cast<uint8_t>(body.size() & 0xFF),
                            static_cast<uint8_t>(body.size() >> 8)};
  f.insert(f.end(), body.begin(), body.end());
  // The CRC skips the start byte and is sent low byte first. A four-byte body makes a frame of 8 +
  // 4 + 4 = 16 bytes.
  const uint32_t crc = static_cast<uint32_t>(crc32(0L, f.data() + 1, static_cast<uInt>(f.size() - 1)));
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return f;
}

} // namespace

// A return of 0 consumes nothing, so the caller must keep the bytes and try again from the same
// position when more arrive.
size_t TakeFrame(std::span<const uint8_t> in, IncomingFrame* out) {
  *out = IncomingFrame{};
  if (in.empty()) return 0;
  if (in[0] == kEnquiry) {
    // Waits for all three bytes before deciding. If the two after 05 are not both zero, only the
    // 05 is taken as stray, and the next byte is looked at afresh.
    if (in.size() < 3) return 0;
    if (in[1] == 0 && in[2] == 0) {
      out->kind = IncomingFrame::Kind::Handshake;
      return 3;
    }
  } else if (in[0] == kStart) {
    if (in.size() < 8) return 0;
    ReceivedPacket& packet = out->packet;
    packet.command = {static_cast<char>(in[4]), static_cast<char>(in[5])};
    size_t total = 0;
    size_t payloadStart = 8;
    if (packet.command == "PU") {
      // Text packets carry their length after the attribute block.
      if (in.size() < 26) return 0;
      // 26 bytes up to and including the length, then the text, then 4 bytes of CRC. A length of
      // 10 makes 40 bytes in all, with bytes 6 to 35 as the payload, so the attributes are kept
      // with the text.
      total = 30 + Le16(&in[24]);
      payloadStart = 6;
    } else {
      // Eight header bytes and four of CRC surround the payload: 962 bytes of payload make a
      // packet of 974.
      total = 12 + Le16(&in[6]);
    }
    if (in.size() < total) return 0;
    packet.sequence = in[1];
    packet.printerId[0] = in[2];
    packet.printerId[1] = in[3];
    packet.payload.assign(in.begin() + static_cast<long>(payloadStart), in.begin() + static_cast<long>(total - 4));
    // Leaves out the start byte and the four CRC bytes, so a packet of 974 is summed over 969. A
    // mismatch is only noted; the packet is still taken whole and the caller decides the answer.
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, in.data() + 1, static_cast<uInt>(total - 5)));
    packet.crcOk = crc == Le32(&in[total - 4]);
    out->kind = IncomingFrame::Kind::Packet;
    return total;
  }
  // Not the start of anything the printer knows: a raw byte.
  out->kind = IncomingFrame::Kind::Stray;
  out->strayByte = in[0];
  return 1;
}

PanasonicSimulator::PanasonicSimulator(Options options)
    : options_(std::move(options)),
      link_({.opened =
                 [this](int number) {
                   // A new connection drops any half-received input and starts again with sequence
                   // 1 and a zero identifier.
                   connection_ = Connection();
                   connection_.number = number;
                 },
             .received =
                 [this](int, std::span<const uint8_t> bytes) {
                   connection_.input.insert(connection_.input.end(), bytes.begin(), bytes.end());
                   Process(connection_);
                 },
             .closed = nullptr}) {}

PanasonicSimulator::~PanasonicSimulator() { Stop(); }

bool PanasonicSimulator::StartTcp(int port) { return link_.StartTcp(port); }

bool PanasonicSimulator::StartPseudoTerminal() { return link_.StartPseudoTerminal(); }

void PanasonicSimulator::Stop() { link_.Stop(); }

void PanasonicSimulator::SetObserver(std::function<void(const ReceivedPacket&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::vector<ReceivedPacket> PanasonicSimulator::packets() const {
  std::lock_guard lock(mutex_);
  return packets_;
}

int PanasonicSimulator::handshakes() const {
  std::lock_guard lock(mutex_);
  return handshakes_;
}

std::vector<uint8_t> PanasonicSimulator::strayBytes() const {
  std::lock_guard lock(mutex_);
  return stray_;
}

bool PanasonicSimulator::WaitForPackets(size_t count, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return packets_.size() >= count; });
}

void PanasonicSimulator::Process(Connection& state) {
  auto& in = state.input;
  // Frames are read at a growing offset and erased together after the loop, which leaves just the
  // incomplete tail for the next call.
  size_t used = 0;
  for (;;) {
    IncomingFrame frame;
    const size_t taken = TakeFrame(std::span<const uint8_t>(in).subspan(used), &frame);
    if (taken == 0) break;
    used += taken;
    switch (frame.kind) {
    case IncomingFrame::Kind::Handshake: AnswerHandshake(state); break;
    case IncomingFrame::Kind::Packet: {
      ReceivedPacket& packet = frame.packet;
      packet.connection = state.number;
      packet.sequenceOk = packet.sequence == state.expected;
      packet.identifierOk = packet.printerId[0] == state.id[0] && packet.printerId[1] == state.id[1];
      AnswerPacket(state, std::move(packet));
      break;
    }
    case IncomingFrame::Kind::Stray: {
      std::lock_guard lock(mutex_);
      stray_.push_back(frame.strayByte);
      break;
    }
    }
  }
  in.erase(in.begin(), in.begin() + static_cast<long>(used));
}

void PanasonicSimulator::AnswerHandshake(Connection& state) {
  {
    std::lock_guard lock(mutex_);
    ++handshakes_;
  }
  switch (options_.handshake) {
  case HandshakeReply::Acknowledge:
    // Only this case stores the identifier. After any other handshake reply it stays 00 00, and a
    // packet must carry that to pass the check. A repeated handshake also puts the sequence back
    // to 1.
    state.handshaken = true;
    state.id[0] = options_.printerId[0];
    state.id[1] = options_.printerId[1];
    state.expected = 1;
    Reply({kAck, options_.printerId[0], options_.printerId[1]});
    break;
  case HandshakeReply::Silent: break;
  case HandshakeReply::Garbage: Reply({0x15, 0x15, 0x15}); break;
  case HandshakeReply::Short: Reply({kAck}); break;
  }
}

void PanasonicSimulator::AnswerPacket(Connection& state, ReceivedPacket packet) {
  int number = 0;
  {
    std::lock_guard lock(mutex_);
    // Stays valid after the lock is released, because packets are added only on this thread.
    number = static_cast<int>(packets_.size()) + 1;
  }
  // Nothing is recorded past the limit, so the number stops growing: with a limit of 2, every
  // later packet gets number 3 and is dropped here.
  if (options_.stopAfter > 0 && number > options_.stopAfter) return;
  packet.number = number;
  packet.meaning = DescribePanasonicPacket(packet.command, packet.payload, &packet.understood);
  PacketReply reply = options_.defaultReply;
  // The script goes by arrival number, not sequence number. If packet 2 is scripted as resend, its
  // repeat arrives as number 3 and gets the default reply. The checks below override the script,
  // even a silent entry.
  if (auto it = options_.script.find(number); it != options_.script.end()) reply = it->second;
  // A damaged packet is never taken: the printer asks for it again.
  if (!packet.crcOk || !packet.sequenceOk || !packet.identifierOk) reply = PacketReply::ResendFrame;
  packet.reply = reply;
  // Recorded before the answer goes out, so a sender that has its answer
  // always finds its packet here.
  std::function<void(const ReceivedPacket&)> observer;
  {
    std::lock_guard lock(mutex_);
    packets_.push_back(packet);
    observer = observer_;
  }
  changed_.notify_all();

  switch (reply) {
  case PacketReply::Acknowledge:
    // Runs 1 to 255 and then back to 1, never through 0. Only an acknowledgement advances it, so
    // after any other answer the host must repeat the same number.
    state.expected = state.expected >= 255 ? 1 : state.expected + 1;
    Reply({kAck, packet.sequence, 0x00});
    break;
  case PacketReply::ResendFrame: Reply(Frame(packet.sequence, state.id, {'C', 'R', 'C', '!'})); break;
  case PacketReply::StopFrame: Reply(Frame(packet.sequence, state.id, {'E', '0', '1', '!'})); break;
  case PacketReply::Silent: break;
  case PacketReply::Garbage: Reply(std::vector<uint8_t>(16, 0x3F)); break;
  case PacketReply::Short: Reply({kAck}); break;
  case PacketReply::OversizeFrame:
    // The header announces 100 bytes of body and nothing follows, so a host that trusts the length
    // waits for data that never comes.
    Reply({kStart, packet.sequence, state.id[0], state.id[1], 'P', 'S', 100, 0});
    break;
  case PacketReply::TruncatedFrame: {
    std::vector<uint8_t> f = Frame(packet.sequence, state.id, {'E', '0', '2', '!', '!', '!', '!', '!'});
    // The full frame is 8 + 8 + 4 = 20 bytes. Cutting 6 removes the CRC and the last two body
    // bytes, leaving 14.
    f.resize(f.size() - 6);
    Reply(f);
    break;
  }
  }

  // Called on the copy, outside the lock, so an observer may call packets() itself.
  if (observer) observer(packet);
}

namespace {

struct ReplyName {
  const char* name;
  PacketReply reply;
};
constexpr ReplyName kReplyNames[] = {
    {"ack", PacketReply::Acknowledge},  {"resend", PacketReply::ResendFrame},
    {"stop", PacketReply::StopFrame},   {"silent", PacketReply::Silent},
    {"garbage", PacketReply::Garbage},  {"short", PacketReply::Short},
    {"oversize", PacketReply::OversizeFrame}, {"truncated", PacketReply::TruncatedFrame},
};

} // namespace

// On an unknown name the target is left untouched; the same holds for ParseHandshakeReply.
bool ParsePacketReply(const std::string& name, PacketReply* reply) {
  for (const auto& entry : kReplyNames)
    if (name == entry.name) {
      *reply = entry.reply;
      return true;
    }
  return false;
}

const char* PacketReplyName(PacketReply reply) {
  for (const auto& entry : kReplyNames)
    if (entry.reply == reply) return entry.name;
  return "?";
}

bool ParseHandshakeReply(const std::string& name, HandshakeReply* reply) {
  if (name == "ack") *reply = HandshakeReply::Acknowledge;
  else if (name == "silent") *reply = HandshakeReply::Silent;
  else if (name == "garbage") *reply = HandshakeReply::Garbage;
  else if (name == "short") *reply = HandshakeReply::Short;
  else return false;
  return true;
}

} // namespace quillory::sim
