#pragma once
// The Panasonic packet link: port set-up and handshake, acknowledged packets
// with resends, barcodes printed by the printer's own command. Shared by the
// raster driver and the native driver; nothing here knows about pages.
#include "drivers/common/barcode_payload.h"
#include "drivers/common/driver_contract.h"
#include "drivers/common/port_result.h"
#include "interfaces/outlib.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quillory {

// The link's state. A zero-initialised record is a link that is not
// connected: LinkSend refuses to send until LinkOpen succeeded.
struct PanasonicLink {
  OutLibHandle port = 0;
  // The configuration's port type (1 when no configuration could be read).
  int portType = 0;
  // The native driver keeps its character size code here; unused otherwise.
  int sizeCode = 0;
  // Its low byte goes into every packet; runs 1..255 and advances only on an
  // acknowledged packet, so a resent packet keeps its number.
  int sequence = 0;
  // As received in the handshake; 0 without one.
  uint8_t printerId[2] = {0, 0};
  // Where the next text starts (dots); places barcodes in the native driver.
  int16_t horizontalPosition = 0;
  // Attribute block sent with every text packet of the native driver.
  uint8_t textAttributes[16] = {};
  uint8_t connected = 0;
  // The barcode being sent.
  BarcodeParameters barcode;
};

// Initial value of the text attribute block.
inline constexpr uint8_t kInitialTextAttributes[16] = {0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
                                                       0x02, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};

// Attempts and waits of the protocol.
inline constexpr int kHandshakeAttempts = 5;
inline constexpr uint32_t kHandshakeWaitMs = 25;
inline constexpr int kHandshakeReadTimeoutMs = 100;
inline constexpr int kSendAttempts = 10;
inline constexpr int kReplyTimeoutMs = 1000;
inline constexpr uint32_t kResendWaitMs = 500;
inline constexpr int kDrainTimeoutMs = 3000;
inline constexpr int kDrainBufferSize = 4096;
// A frame from the printer may announce at most this many bytes minus one.
inline constexpr int kMaxFrameBody = 100;

// Result of a packet that was never acknowledged (not a code of the driver
// contract: a driver entry returns it through LinkResult).
inline constexpr int kLinkNotAcknowledged = -1;

// The driver contract's code for a result of the link: a packet that was
// never acknowledged is the printer not answering; the rest are already the
// contract's codes.
inline int LinkResult(int result) { return result == kLinkNotAcknowledged ? PRN_ERR_NO_REPLY : result; }

// Reads the configuration, sets up and opens the port and, on port types
// other than 1, 4 and 5, runs the handshake (the file port and the spooler
// have nothing behind them that answers). Returns 0 (the link is connected)
// or a translated port result; on failure the port is already released, so
// the record can simply be discarded.
int LinkOpen(PanasonicLink* link);

// Writes a complete packet and waits for its acknowledgement, resending as
// the printer asks. Returns 0, -1 or a translated port result.
int LinkSend(PanasonicLink* link, std::span<const uint8_t> packet);

// Closes the port and releases it; returns the translated close result.
int LinkClose(PanasonicLink* link);

// Reads and discards whatever the printer is sending.
void DrainInput(PanasonicLink* link);

// Sends the barcode parameter packet and then the data packet. The x
// position comes from the link's horizontal position; y is sent as given.
// Unsupported type: 10, nothing sent. Empty data: 0, nothing sent.
int SendBarcode(PanasonicLink* link, int type, int y, std::string_view data, int height, int narrow, int wide,
                int textVisible);

} // namespace quillory
