#include "drivers/common/panasonic_link.h"

#include "drivers/common/driver_contract.h"
#include "drivers/common/open_port.h"
#include "drivers/common/panasonic_packet.h"
#include "platform/error_detail.h"
#include "platform/system.h"
#include "printer_config/prn_config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace quillory {

namespace {

constexpr uint8_t kAck = 0x06;
constexpr uint8_t kHandshake[3] = {0x05, 0x00, 0x00};
constexpr uint8_t kResendRequest = 'C';

// The spooler takes the stream and the file port keeps it: neither has a
// printer behind it that answers, so there is no handshake and every packet
// counts as taken.
bool NothingAnswers(int portType) { return portType == OUTLIB_PORT_SPOOLER || portType == OUTLIB_PORT_FILE; }

// Records why the printer's answer was not one: a host shows this beside the
// result rather than "the printer did not answer", which it did.
void NoteBadAnswer(const std::string& why) {
  const std::string text = "the printer's answer to a packet is not one it gives: " + why;
  qySetErrorDetail(text.c_str());
}

std::string Hex(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

void AdvanceSequence(PanasonicLink* link) { link->sequence = link->sequence >= 255 ? 1 : link->sequence + 1; }

// Drops the port after a failed open so that discarding the record leaks
// nothing.
void ReleasePort(PanasonicLink* link, bool opened) {
  if (opened) OutLibClose(link->port);
  OutLibTerm(link->port);
  link->port = 0;
}

// Runs the handshake; returns the port result of the last exchange, or
// PRN_ERR_DEVICE (already translated) when the printer answered every
// attempt but never acknowledged.
int Handshake(PanasonicLink* link, bool* acknowledged) {
  *acknowledged = false;
  int result = 0;
  for (int attempt = 0; attempt < kHandshakeAttempts; ++attempt) {
    result = OutLibWrite(link->port, kHandshake, sizeof kHandshake);
    if (result != 0) continue;
    qySleep(kHandshakeWaitMs);
    uint8_t reply[3] = {};
    int length = sizeof reply;
    result = OutLibRcvData(link->port, reply, &length, kHandshakeReadTimeoutMs);
    if (result == 0 && length == 3 && reply[0] == kAck) {
      link->printerId[0] = reply[1];
      link->printerId[1] = reply[2];
      link->sequence = 1;
      *acknowledged = true;
      return 0;
    }
  }
  return result;
}

} // namespace

int LinkOpen(PanasonicLink* link) {
  if (!link) return PRN_ERR_NO_JOB;
  {
    PrnConfig config;
    link->portType = ReadConfig(&config) ? config.portType : 1;
  }
  link->connected = 0;
  link->sequence = 0;
  link->printerId[0] = link->printerId[1] = 0;
  std::memcpy(link->textAttributes, kInitialTextAttributes, sizeof link->textAttributes);

  link->port = 0;
  if (int result = OpenPort(&link->port, PortZeroMode::Plain); result != 0) {
    if (link->port != 0) ReleasePort(link, false);
    return MapPortResult(result);
  }
  if (int result = OutLibOpen(link->port); result != 0) {
    ReleasePort(link, false);
    return MapPortResult(result);
  }

  if (link->portType == OUTLIB_PORT_SERIAL || NothingAnswers(link->portType)) {
    link->sequence = 1;
  } else {
    bool acknowledged = false;
    int result = Handshake(link, &acknowledged);
    if (!acknowledged) {
      // A printer that answers but never acknowledges is not one we can talk
      // to: packets would go out with sequence number 0 and no identifier.
      ReleasePort(link, true);
      link->printerId[0] = link->printerId[1] = 0;
      link->sequence = 0;
      return result != 0 ? MapPortResult(result) : PRN_ERR_DEVICE;
    }
  }
  link->connected = 1;
  return PRN_OK;
}

int LinkSend(PanasonicLink* link, std::span<const uint8_t> packet) {
  if (!link || !link->connected) return kLinkNotAcknowledged;
  if (packet.empty() || packet.size() > 0x7FFFFFFF) return kLinkNotAcknowledged;
  int result = kLinkNotAcknowledged;
  for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
    const int written = OutLibWrite(link->port, packet.data(), static_cast<int>(packet.size()));
    if (written != 0) {
      result = MapPortResult(written);
      continue;
    }

    uint8_t reply[3] = {};
    int length = sizeof reply;
    int read = OutLibRcvData(link->port, reply, &length, kReplyTimeoutMs);
    if (NothingAnswers(link->portType)) {
      // No way back: whatever was read, the packet counts as taken.
      read = 0;
      length = 3;
      reply[0] = kAck;
    }
    if (read != 0 || length != 3) {
      qySleep(kResendWaitMs);
      result = kLinkNotAcknowledged;
      continue;
    }

    if (reply[0] == kAck) {
      AdvanceSequence(link);
      return PRN_OK;
    }
    if (reply[0] != 0x02) {
      // Not a reply we know, so not an acknowledgement: throw away whatever
      // else the printer is sending and send the packet again. (Taking it as
      // done would let the next packet go out under this packet's number and
      // the printer would drop one of them.)
      DrainInput(link);
      NoteBadAnswer("it began with " + Hex(reply[0]) + ", not with 0x06 (taken) or 0x02 (a reply frame)");
      result = kLinkNotAcknowledged;
      continue;
    }

    // The printer sends a frame back: five more header bytes, the last two of
    // which give the body length m, then m + 4 bytes (body and CRC).
    uint8_t header[5] = {};
    length = sizeof header;
    read = OutLibRcvData(link->port, header, &length, kReplyTimeoutMs);
    if (read != 0 || length < static_cast<int>(sizeof header)) {
      if (read == 0) NoteBadAnswer("its reply frame ended after " + std::to_string(3 + length) + " bytes of its header");
      return kLinkNotAcknowledged;
    }
    const int m = header[3] | (header[4] << 8);
    if (m >= kMaxFrameBody) {
      DrainInput(link);
      NoteBadAnswer("its reply frame says it holds " + std::to_string(m) + " bytes, more than the " +
                    std::to_string(kMaxFrameBody - 1) + " a reply has");
      return kLinkNotAcknowledged;
    }
    uint8_t body[kMaxFrameBody + 4] = {};
    length = m + 4;
    read = OutLibRcvData(link->port, body, &length, kReplyTimeoutMs);
    if (read != 0) return MapPortResult(read);
    if (length < m + 4) {
      // A frame cut short says nothing the packet can be taken as done by:
      // drop the rest of it and send the packet again.
      DrainInput(link);
      NoteBadAnswer("its reply frame was cut short (" + std::to_string(length) + " of " + std::to_string(m + 4) +
                    " bytes)");
      result = kLinkNotAcknowledged;
      continue;
    }
    qySleep(kResendWaitMs);
    result = kLinkNotAcknowledged;
    if (body[0] != kResendRequest) return result;
  }
  return result;
}

int LinkClose(PanasonicLink* link) {
  if (!link) return PRN_ERR_NO_JOB;
  link->connected = 0;
  if (link->port == 0) return PRN_OK;
  const int result = OutLibClose(link->port);
  OutLibTerm(link->port);
  link->port = 0;
  return MapPortResult(result);
}

void DrainInput(PanasonicLink* link) {
  if (!link) return;
  std::vector<uint8_t> buffer(kDrainBufferSize);
  for (;;) {
    int length = kDrainBufferSize;
    const int read = OutLibRcvData(link->port, buffer.data(), &length, kDrainTimeoutMs);
    if (read != 0 || length != kDrainBufferSize) break;
  }
}

int SendBarcode(PanasonicLink* link, int type, int y, std::string_view data, int height, int narrow, int wide,
                int textVisible) {
  if (!link) return PRN_ERR_NO_JOB;
  if (!IsSupportedBarcodeType(type)) return PRN_ERR_BAD_OPTION;
  if (data.empty()) return PRN_OK;

  const auto x = static_cast<int16_t>((link->horizontalPosition * 1250) / 1000);
  link->barcode = MakeBarcodeParameters(type, x, static_cast<int16_t>(y), height, narrow, wide, textVisible);
  BarcodeData payload = BuildBarcodeData(type, data);
  // Data too long for the packet's 16-bit length would corrupt the framing.
  if (payload.payload.size() > 0xFFFF) return PRN_ERR_BAD_OPTION;
  link->barcode.dataLength = payload.lengthByte;

  const auto params = BuildBarcodeParameterPayload(link->barcode);
  const std::vector<uint8_t> paramPacket = BuildPacket(*link, 'P', 'B', params);
  if (int result = LinkSend(link, paramPacket); result != 0) return result;
  // Built after the parameters were acknowledged, so it carries the next number.
  const std::vector<uint8_t> dataPacket = BuildPacket(*link, 'P', 'T', payload.payload);
  return LinkSend(link, dataPacket);
}

} // namespace quillory
