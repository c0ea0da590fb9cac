/*
 * Rebuilds raster pages and their barcodes from a packet stream. PanasonicReader parses the stream
 * in its constructor, and Run then walks the packets once through a small state machine: line
 * packets fill the current block, while barcode parameters wait in parameters_ for their data
 * packet. Blocks pile up until the page is known to be over, when FinishPage stacks them, places
 * their barcodes and hands the page to AddPage. Problems are recorded while decoding goes on,
 * except that an oversized page or a page limit stops the walk.
 */
#include "tools/decoders/panasonic_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quillory::decode {
namespace {

constexpr int kLineBytes = 48;
constexpr int kPacketLines = 20;
// 962 bytes: the two-byte index field and 20 lines of 48 bytes.
constexpr std::size_t kLinePayload = 2 + kLineBytes * kPacketLines;

// Needs at + 1 to lie inside s. The casts to uint8_t keep bytes from 0x80 up from being
// sign-extended: 0x28 0x80 gives 0x8028.
unsigned Le16(std::string_view s, std::size_t at) {
  return static_cast<uint8_t>(s[at]) | (static_cast<unsigned>(static_cast<uint8_t>(s[at + 1])) << 8);
}

// The printer's two character tables for the "g" and "h" barcode sets:
// index -> character code.
std::array<uint8_t, 104> CharacterTable(bool setB) {
  std::array<uint8_t, 104> table{};
  for (int i = 0; i <= 7; ++i) table[i] = static_cast<uint8_t>(32 + i);
  // Indexes 8 and 9 break the 32 + i pattern: the closing parenthesis comes before the opening
  // one.
  table[8] = 41;
  table[9] = 40;
  for (int i = 10; i <= 61; ++i) table[i] = static_cast<uint8_t>(32 + i);
  table[62] = table[63] = 'x';
  if (setB) {
    // The sets differ only in indexes 64 to 95. Index 65 is 'a' here, but control code 1 in the
    // other set.
    table[64] = 39;
    for (int i = 65; i <= 95; ++i) table[i] = static_cast<uint8_t>(32 + i);
  } else {
    for (int i = 64; i <= 95; ++i) table[i] = static_cast<uint8_t>(i - 64);
  }
  for (int i = 96; i <= 102; ++i) table[i] = 'x';
  table[103] = 0;
  return table;
}

// One stretch of page lines between barcodes. The rows grow as packets arrive, and the block's
// place on the page is not known until FinishPage.
struct Block {
  std::vector<uint8_t> rows;  // kLineBytes per line
  int extent = 0;             // lines reached by the packets received
  int inkExtent = 0;          // last line holding ink, plus one
  bool hasBarcode = false;
  PanasonicBarcode barcode;
  std::size_t offset = 0;
};

// The first line packet leads from kNoPage to kInBlock or kBlockClosed. A closed block may go on
// to kAwaitingData and kAfterBarcode, from where a line packet opens another block of the same
// page; a line packet straight after kBlockClosed starts a new page.
enum class State { kNoPage, kInBlock, kBlockClosed, kAwaitingData, kAfterBarcode };

class PanasonicReader {
public:
  PanasonicReader(std::string_view s, std::span<const PanasonicPageShape> shapes, PageSink sink) : shapes_(shapes) {
    result_.pageSink = std::move(sink);
    result_.packets = ParsePanasonicPackets(s);
    // A packet-level problem is recorded first and so stays the reported one, but the packets that
    // were listed are still decoded.
    if (!result_.packets.ok()) result_.Fail(result_.packets.errorOffset, result_.packets.error);
  }

  PanasonicDecodeResult Run() {
    for (const PanasonicPacket& packet : result_.packets.packets) {
      if (stopped_ || result_.LimitReached()) break;
      if (packet.resend || !packet.crcOk) continue;
      if (packet.command == "PD") {
        LinePacket(packet);
      } else if (packet.command == "PB") {
        if (state_ != State::kBlockClosed) {
          Fail(packet.offset, "barcode parameters that do not follow a closed block");
          continue;
        }
        parameters_ = packet.payload;
        state_ = State::kAwaitingData;
      } else if (packet.command == "PT") {
        BarcodeData(packet);
      } else {
        Fail(packet.offset, "packet " + packet.command + " does not belong to a raster page");
      }
    }
    // Problems found at the end of the stream are reported at the start of its last packet.
    const std::size_t end = result_.packets.packets.empty() ? 0 : result_.packets.packets.back().offset;
    if (state_ == State::kInBlock) Fail(end, "stream ends inside a block (no line packet with bit 15)");
    if (state_ == State::kAwaitingData) Fail(end, "stream ends after barcode parameters without their data");
    // Nothing but the end of the stream closes the last page. After stopped_ the unfinished page
    // is dropped, since its rows are incomplete.
    if (state_ != State::kNoPage && !stopped_ && !result_.LimitReached()) FinishPage();
    return std::move(result_);
  }

private:
  void LinePacket(const PanasonicPacket& packet) {
    if (packet.payload.size() != kLinePayload) {
      Fail(packet.offset, "line packet with " + std::to_string(packet.payload.size()) + " payload bytes instead of " +
                              std::to_string(kLinePayload));
      return;
    }
    // Treating the block as closed again lets the next test end the page, just as if no parameters
    // had come.
    if (state_ == State::kAwaitingData) {
      Fail(packet.offset, "barcode parameters without their data");
      state_ = State::kBlockClosed;
    }
    if (state_ == State::kBlockClosed) FinishPage();
    // FinishPage has reset the state to kNoPage by now if a page just ended, so this opens the
    // first block of a new page as well as the block after a barcode.
    if (state_ != State::kInBlock) {
      blocks_.emplace_back();
      blocks_.back().offset = packet.offset;
    }
    // A field of 0x8028 means line index 40 and the last packet of its block.
    const unsigned field = Le16(packet.payload, 0);
    const int index = static_cast<int>(field & 0x7FFF);
    Block& block = blocks_.back();
    const std::size_t need = static_cast<std::size_t>(index + kPacketLines) * kLineBytes;
    // The rows only grow: a packet with a lower index than an earlier one falls inside what is
    // already there. pageBytes_ never exceeds kMaxPageBytes, so the subtraction below cannot wrap.
    if (block.rows.size() < need) {
      // The page is held block by block until it ends: its blocks together
      // must fit in one page bitmap.
      if (need - block.rows.size() > kMaxPageBytes - pageBytes_) {
        Fail(packet.offset, "page too large");
        stopped_ = true;
        return;
      }
      pageBytes_ += need - block.rows.size();
      block.rows.resize(need, 0);
    }
    for (int slot = 0; slot < kPacketLines; ++slot) {
      const auto* src = reinterpret_cast<const uint8_t*>(packet.payload.data()) + 2 + slot * kLineBytes;
      uint8_t* dst = block.rows.data() + static_cast<std::size_t>(index + slot) * kLineBytes;
      bool ink = false;
      for (int i = 0; i < kLineBytes; ++i) {
        dst[i] |= src[i];
        ink = ink || src[i] != 0;
      }
      // Ink in slot 4 of a packet at index 40 gives an inkExtent of 45, while the extent becomes
      // 60. FinishPage needs both, because blank lines past a block's end are harmless and inked
      // ones are an error.
      if (ink) block.inkExtent = std::max(block.inkExtent, index + slot + 1);
    }
    block.extent = std::max(block.extent, index + kPacketLines);
    state_ = (field & 0x8000) ? State::kBlockClosed : State::kInBlock;
  }

  void BarcodeData(const PanasonicPacket& packet) {
    if (state_ != State::kAwaitingData) {
      Fail(packet.offset, "barcode data without its parameters");
      return;
    }
    PanasonicBarcode barcode;
    std::string problem;
    // A barcode that fails to decode is still attached to its block, so that the count of barcodes
    // keeps matching the page's shape.
    if (!DecodePanasonicBarcode(parameters_, packet.payload, &barcode, &problem)) Fail(packet.offset, problem);
    blocks_.back().hasBarcode = true;
    blocks_.back().barcode = barcode;
    state_ = State::kAfterBarcode;
    // A barcode on the page's last line ends the page: nothing more of it follows.
    const PanasonicPageShape* shape = Shape();
    if (shape && shape->lines > 0) {
      const std::size_t count = static_cast<std::size_t>(
          std::count_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.hasBarcode; }));
      // Without this the next line packet would be taken for another block of the same page,
      // because the state is kAfterBarcode.
      if (count == shape->barcodeLines.size() && count > 0 && shape->barcodeLines.back() == shape->lines - 1)
        FinishPage();
    }
  }

  const PanasonicPageShape* Shape() const {
    if (shapes_.empty()) return nullptr;
    // pageCount is the index of the page being built, as AddPage raises it only when a page is
    // handed out. The last shape serves all later pages.
    return &shapes_[std::min(result_.pageCount, shapes_.size() - 1)];
  }

  // Lays the page's blocks out one below the other.
  void FinishPage() {
    const int pageIndex = static_cast<int>(result_.pageCount);
    const std::size_t offset = blocks_.empty() ? 0 : blocks_.front().offset;
    std::vector<int> barcodeLines;
    for (const Block& b : blocks_)
      if (b.hasBarcode) barcodeLines.push_back(0);
    const PanasonicPageShape* shape = Shape();
    // With differing counts the barcode lines cannot be paired with the blocks, so the page falls
    // back to the height its packets reach.
    if (shape && shape->barcodeLines.size() != barcodeLines.size()) {
      Fail(offset, "page " + std::to_string(pageIndex + 1) + " has " + std::to_string(barcodeLines.size()) +
                       " barcodes where its shape gives " + std::to_string(shape->barcodeLines.size()));
      shape = nullptr;
    }
    std::vector<int> starts, lengths;
    int top = 0;
    std::size_t barcode = 0;
    for (std::size_t k = 0; k < blocks_.size(); ++k) {
      const Block& b = blocks_[k];
      int length = b.extent;
      if (shape) {
        if (b.hasBarcode) {
          length = shape->barcodeLines[barcode] + 1 - top;
        } else if (shape->lines > 0) {
          length = shape->lines - top;
        }
        if (length <= 0) {
          Fail(b.offset, "page shape places block " + std::to_string(k + 1) + " above the one before");
          length = 0;
        }
        // inkExtent counts from the block's own first line, as length does, so the two compare
        // directly.
        if (b.inkExtent > length)
          Fail(b.offset, "block " + std::to_string(k + 1) + " of page " + std::to_string(pageIndex + 1) +
                             " has ink " + std::to_string(b.inkExtent - length) + " lines below its end");
      }
      if (b.hasBarcode) ++barcode;
      starts.push_back(top);
      lengths.push_back(length);
      top += length;
    }
    int height = top;
    if (shape && shape->lines > 0) {
      if (top > shape->lines) Fail(offset, "page " + std::to_string(pageIndex + 1) + " is longer than its shape");
      // The shape decides the height even when the blocks run longer; the copy below is cut to
      // fit.
      height = shape->lines;
    }
    PageImage page;
    // If the bitmap cannot be made, the page is still passed on empty.
    if (!PageImage::Make(kLineBytes * 8, height, &page, 203)) {
      Fail(offset, "page too large");
    } else {
      for (std::size_t k = 0; k < blocks_.size(); ++k) {
        const Block& b = blocks_[k];
        // Copies no more than the block's share, the rows it received and the room left on the
        // page. A block of 150 lines whose packets reach 60 copies 60 and leaves the rest white.
        // The result is negative when the block starts below the page.
        const int lines = std::min({lengths[k], b.extent, height - starts[k]});
        if (lines > 0)
          std::memcpy(page.Row(starts[k]), b.rows.data(), static_cast<std::size_t>(lines) * kLineBytes);
      }
    }
    for (std::size_t k = 0; k < blocks_.size(); ++k) {
      if (!blocks_[k].hasBarcode) continue;
      PanasonicBarcode placed = blocks_[k].barcode;
      placed.page = pageIndex;
      placed.line = starts[k] + lengths[k] - 1;
      result_.barcodes.push_back(std::move(placed));
    }
    result_.AddPage(std::move(page), offset);
    blocks_.clear();
    pageBytes_ = 0;
    state_ = State::kNoPage;
  }

  void Fail(std::size_t offset, std::string message) { result_.Fail(offset, std::move(message)); }

  std::span<const PanasonicPageShape> shapes_;
  PanasonicDecodeResult result_;
  std::vector<Block> blocks_;
  std::size_t pageBytes_ = 0;  // held by blocks_
  // Set when a page outgrows its budget; Run then leaves the loop and skips the final FinishPage.
  bool stopped_ = false;
  State state_ = State::kNoPage;
  std::string parameters_;
};

}  // namespace

// Fills the numeric fields before checking them, so a caller can still see what was sent when the
// result is false. The text is complete only on success.
bool DecodePanasonicBarcode(std::string_view p, std::string_view d, PanasonicBarcode* out, std::string* problem) {
  if (p.size() != 20) {
    *problem = "barcode parameters of " + std::to_string(p.size()) + " bytes instead of 20";
    return false;
  }
  auto byte = [&](std::size_t i) { return static_cast<uint8_t>(p[i]); };
  out->x = static_cast<int>(Le16(p, 1));
  out->y = static_cast<int>(Le16(p, 3));
  out->symbology = byte(5);
  out->narrowCode = static_cast<int8_t>(byte(7));
  out->wideCode = static_cast<int8_t>(byte(9));
  out->height = static_cast<int>(Le16(p, 12));
  out->textVisible = byte(17) != 0;
  out->dataLengthByte = byte(19);
  if (byte(0) != 0 || byte(8) != 2 || byte(10) != 6 || byte(11) != 5 || Le16(p, 14) != 60 || byte(16) != 0 ||
      byte(18) != 1 || byte(17) > 1) {
    *problem = "barcode parameters with unexpected fixed bytes";
    return false;
  }
  if (byte(6) != (out->symbology == 11 ? 4 : 1)) {
    *problem = "barcode parameter byte 6 does not match the symbology";
    return false;
  }
  // Only the low byte of the length is sent: 300 data bytes must give 44.
  auto expectLength = [&](std::size_t length) {
    if (out->dataLengthByte == static_cast<int>(length & 0xFF)) return true;
    *problem = "barcode data length byte " + std::to_string(out->dataLengthByte) + " where the data gives " +
               std::to_string(length & 0xFF);
    return false;
  };
  auto framed = [&](char prefix, std::string_view suffix) {
    return d.size() >= 1 + suffix.size() && d[0] == prefix && d.substr(d.size() - suffix.size()) == suffix;
  };
  // A case that breaks out has found data framed wrongly for its symbology and ends at the shared
  // message below; the others return directly.
  switch (out->symbology) {
    case 2:
      out->type = 0;
      if (!framed('*', "*")) break;
      out->text = std::string(d.substr(1, d.size() - 2));
      return expectLength(d.size());
    case 6: {
      // Passing the first byte as its own prefix makes framed check just the length and the
      // closing zero byte; the set letter is tested afterwards, when d is known not to be empty.
      // The zero byte needs an explicit length, as it would otherwise end the literal.
      if (!framed(d.empty() ? 0 : d[0], std::string_view("\0", 1)) || (d[0] != 'g' && d[0] != 'h' && d[0] != 'i')) break;
      const std::string_view body = d.substr(1, d.size() - 2);
      if (d[0] == 'i') {
        out->type = 3;
        out->text = std::string(body);
      } else {
        // Types 1 and 4 send the same data; type 4 alone carries a narrow
        // bar code other than 1.
        out->type = d[0] == 'h' ? 2 : (out->narrowCode != 1 ? 4 : 1);
        const auto table = CharacterTable(d[0] == 'h');
        for (char c : body) {
          const auto index = static_cast<uint8_t>(c);
          if (index >= table.size()) {
            *problem = "barcode character index " + std::to_string(index) + " outside the table";
            return false;
          }
          out->text.push_back(static_cast<char>(table[index]));
        }
      }
      if (out->type != 4 && out->narrowCode != 1) {
        *problem = "barcode narrow code " + std::to_string(out->narrowCode) + " for a type that always sends 1";
        return false;
      }
      return expectLength(d.size());
    }
    case 4: case 5: case 1:
      out->type = out->symbology == 4 ? 9 : out->symbology == 5 ? 10 : 5;
      out->text = std::string(d);
      return expectLength(d.size());
    case 3:
      out->type = 11;
      // The five bytes 'A', '1', '2', 0, 'A' give the text "12".
      if (d.size() < 3 || d[0] != 'A' || d.substr(d.size() - 2) != std::string_view("\0A", 2)) break;
      out->text = std::string(d.substr(1, d.size() - 3));
      return expectLength(d.size());
    case 11:
      out->type = 14;
      if (byte(6) != 4 || byte(7) != 4 || byte(9) != 5) {
        *problem = "type 14 barcode parameters with unexpected bar codes";
        return false;
      }
      // The data starts with its own two-byte count, 5 and 0 before five bytes of text, so the
      // length byte in the parameters must be 0.
      if (d.size() < 2 || Le16(d, 0) != d.size() - 2) break;
      out->text = std::string(d.substr(2));
      return expectLength(0);
    case 10:
      out->type = 18;
      if (byte(7) != 0) {
        *problem = "type 18 barcode parameters with a narrow code";
        return false;
      }
      // Here the count is a single byte, which limits the text to 255 bytes.
      if (d.empty() || static_cast<uint8_t>(d[0]) != d.size() - 1) break;
      out->text = std::string(d.substr(1));
      return expectLength(0);
    default:
      *problem = "unknown barcode symbology " + std::to_string(out->symbology);
      return false;
  }
  *problem = "barcode data does not match its symbology " + std::to_string(out->symbology);
  return false;
}

PanasonicDecodeResult DecodePanasonic(std::string_view stream, std::span<const PanasonicPageShape> shapes,
                                      PageSink sink) {
  return PanasonicReader(stream, shapes, std::move(sink)).Run();
}

}  // namespace quillory::decode
