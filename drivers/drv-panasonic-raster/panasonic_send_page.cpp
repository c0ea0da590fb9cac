// A page as the Panasonic printer takes it: packets of 20 dot lines, each
// acknowledged, with the barcodes printed between them at their lines.
//
// Lines are sent in blocks. A packet's line index says where its first line
// goes within the current block, so a run of blank packets is simply not
// sent and the printer leaves those lines white. Bit 15 of the index ends a
// block: after the page's last line, and before every barcode, after which
// the next block counts its lines from 0 again.
#include "drivers/common/driver_contract.h"
#include "drivers/common/panasonic_packet.h"
#include "drivers/drv-panasonic-raster/panasonic_raster_job.h"
#include "platform/message_box.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace quillory::panasonic_raster {
namespace {

constexpr size_t kLinePayloadSize = 2 + kLinesPerPacket * kLineBytes; // index and 20 lines: 962
constexpr size_t kLinePacketSize = kPacketOverhead + kLinePayloadSize;  // 974
constexpr size_t kIndexOffset = kPacketHeaderSize;
constexpr size_t kLinesOffset = kIndexOffset + 2;
constexpr uint16_t kEndOfBlock = 0x8000;

void ShowWriteError() {
  qyMessageBox(u"Error writing to printer.\n\nPlease Retry your Print Job.", u"Quillory Error",
               QY_MB_OK | QY_MB_ICONERROR);
}

// The first barcode attached to output line `line`, or null.
const BarcodeItem* BarcodeAt(const PanasonicRasterJob& job, int line) {
  auto found = std::find_if(job.barcodes.begin(), job.barcodes.end(),
                            [line](const BarcodeItem& item) { return item.y == line; });
  return found == job.barcodes.end() ? nullptr : &*found;
}

} // namespace

int SendPage(RasterJob* raster) {
  PanasonicRasterJob& job = *AsPanasonicJob(raster);
  RasterCanvas& canvas = raster->canvas;
  PanasonicLink* link = &job.link;

  uint8_t* line = nullptr;
  int walk = canvas.FirstLine(&line);
  const int lineCount = canvas.LineCount();
  ProgressShown progress(canvas);

  std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[kLinePacketSize]());
  if (!storage) return PRN_ERR_FAILED;
  if (!link || canvas.LineBytes() < kLineBytes) return kLinkNotAcknowledged;
  const std::span<uint8_t> packet(storage.get(), kLinePacketSize);
  packet[4] = 'P';
  packet[5] = 'D';
  PutLe16(&packet[6], static_cast<uint16_t>(kLinePayloadSize));
  uint8_t* const lines = &packet[kLinesOffset];

  int slot = 0;        // slot of the next line in the packet
  int blockLine = 0;   // line of the packet's first slot within the block
  int lineIndex = 0;   // the index the packet goes out with
  bool ink = false;    // the packet holds a black dot
  int j = 0;
  for (; j < lineCount && walk == 0; ++j) {
    const BarcodeItem* barcode = BarcodeAt(job, j);
    uint8_t* const slotBytes = lines + slot * kLineBytes;
    // In landscape the output lines are wider than the head; the rest is cut.
    std::memcpy(slotBytes, line, kLineBytes);
    if (!ink && std::any_of(slotBytes, slotBytes + kLineBytes, [](uint8_t b) { return b != 0; })) {
      lineIndex = blockLine;
      ink = true;
    }

    const bool lastLine = j == lineCount - 1;
    const bool endOfBlock = lastLine || barcode != nullptr;
    if (slot == kLinesPerPacket - 1 || endOfBlock) {
      // Blank packets are skipped, except the one that ends a block: it tells
      // the printer where the block ends and carries the index of the last
      // packet with ink, so it adds nothing to the lines already printed.
      if (ink || endOfBlock) {
        WritePacketHeader(*link, packet);
        PutLe16(&packet[kIndexOffset], static_cast<uint16_t>(lineIndex | (endOfBlock ? kEndOfBlock : 0)));
        SealPacket(packet);
        if (int sent = LinkSend(link, packet); sent != PRN_OK) {
          ShowWriteError();
          return sent; // the rest of the page is not sent
        }
      }
      blockLine += kLinesPerPacket;
      std::memset(lines, 0, kLinesPerPacket * kLineBytes);
      slot = 0;
      ink = false;
      if (barcode) {
        // A barcode the printer cannot take (its type, or data too long to
        // frame: 10) is dropped here without a word, as is one without data.
        // A barcode packet the printer did not take ends the page like a line
        // packet: the page is not printed.
        const int sent = SendBarcode(link, barcode->type, 0, barcode->data, barcode->height, barcode->narrow,
                                     barcode->wide, barcode->textVisible);
        if (sent != PRN_OK && sent != PRN_ERR_BAD_OPTION) {
          ShowWriteError();
          return sent;
        }
        blockLine = 0;
        lineIndex = 0;
      }
    } else {
      ++slot;
    }
    walk = canvas.NextLine(&line);
  }
  // The walk ends with 1 once every line was handed out: the page went out
  // whole, which the caller sees as success. A walk that failed keeps its
  // code.
  if (walk == 1 && j == lineCount) return PRN_OK;
  return walk;
}

} // namespace quillory::panasonic_raster
