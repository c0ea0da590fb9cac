/*
 * Checks the decoder for streams in which the printer itself draws text, bitmaps, logos and
 * barcodes. The Stream class builds them: each call frames one or two packets, numbers them in
 * order and returns the stream so that calls can be chained. The decoder places each element below
 * the one before, so the expected rows are running sums of heights. Positions in tenths become
 * dots at 0.8 dots each, so 75 is 60 dots. The last tests cover damage and the difference from
 * raster page streams, which share the same packet framing.
 */
#include "tools/decoders/panasonic_native_decoder.h"
#include "tools/decoders/stream_language.h"

#include "tests/support/barcode_reader.h"
#include "tests/tools/decoders/page_ink.h"
#include "tests/tools/decoders/stream_bytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace quillory::decode {
namespace {

using test::Bytes;
using test::InkIn;

std::string Le16(unsigned value) { return Bytes({static_cast<int>(value & 0xFF), static_cast<int>(value >> 8)}); }

// A packet framed by hand: 02, sequence, identifier 4B 31, the command, the
// length (for text packets inside the body), the body, the CRC-32.
class Stream {
public:
  // Each call takes the next sequence number, so packets must be added in the order they are sent.
  // The CRC skips the leading 0x02, and a text body brings its own length.
  Stream& Frame(const std::string& command, const std::string& body, bool withLength = true) {
    std::string packet = Bytes({0x02, sequence_++, 0x4B, 0x31}) + command + (withLength ? Le16(body.size()) : "") + body;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(packet.data() + 1), static_cast<uInt>(packet.size() - 1));
    bytes_ += packet + Le16(crc & 0xFFFF) + Le16(crc >> 16);
    return *this;
  }
  // The attribute block is 16 bytes: three fixed ones, the position and eleven more. Without the
  // 0x0C that continues adds, the packet ends its line.
  Stream& Text(const std::string& text, int xTenths, int widthCode, int heightCode, bool continues) {
    const std::string attributes = Bytes({0x0E, 0, 0}) + Le16(static_cast<unsigned>(xTenths)) +
                                   Bytes({0, 0, widthCode, heightCode, 1, 0, 1, 0, 0, 0, 0});
    const std::string body = text + (continues ? "\x0C" : "");
    return Frame("PU", "A" + attributes + "B" + Le16(body.size()) + body, false);
  }
  // The payload is 2 + 48 = 50 bytes, so dots may hold at most 48. Setting 0x8000 in the index
  // marks the last line of a bitmap.
  Stream& BitmapLine(unsigned index, const std::string& dots) {
    return Frame("PD", Le16(index) + dots + std::string(48 - dots.size(), '\0'));
  }
  Stream& Logo(int xTenths, int number) { return Frame("PG", Bytes({0}) + Le16(static_cast<unsigned>(xTenths)) + Bytes({0, 0, number})); }
  // A Code 128 (set B) barcode with 1-dot bars, its bars `heightTenths` high.
  Stream& Code128(const std::string& text, int xTenths, int heightTenths) {
    // These are 20 bytes. The last counts the data packet, which adds "h" and a NUL to the text: 8
    // for ROLL-7.
    std::string parameters = Bytes({0}) + Le16(static_cast<unsigned>(xTenths)) + Le16(0) +
                             Bytes({6, 1, 1, 2, 3, 6, 5}) + Le16(static_cast<unsigned>(heightTenths)) + Le16(60) +
                             Bytes({0, 0, 1, static_cast<int>(text.size() + 2)});
    std::string data = "h";
    // R, for example, is 82 - 32 = 50. Characters below the space have no place in this set.
    for (char c : text) data.push_back(static_cast<char>(c - 32));  // set B index of a printable character
    data.push_back('\0');
    // The data packet must come directly after its parameters.
    return Frame("PB", parameters).Frame("PT", data);
  }
  const std::string& bytes() const { return bytes_; }

private:
  // The handshake is in place from the start and the first packet is number 1, so even an unused
  // stream begins correctly.
  std::string bytes_ = Bytes({0x05, 0x00, 0x00});
  int sequence_ = 1;
};

TEST(PanasonicNativeDecoder, TextLinesTakeTheirCellsAndTheTallestCellFeedsTheLine) {
  Stream s;
  s.Text("AB", 0, 2, 2, true)           // 12 x 12 cells
      .Text("C", 75, 4, 2, true)       // at 60 dots, 24 wide
      .Text("", 0, 2, 2, false)        // the line ends: 12 dots
      .Text("", 0, 2, 3, false)        // an empty line 18 dots high
      .Text("D\rE\nF", 0, 1, 1, false) // CR overprints, LF ends the line
      .Text("x", 0, 8, 8, true);       // left open at the end of the stream
  const PanasonicNativeDecodeResult result = DecodePanasonicNative(s.bytes());
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 1u);
  const PageImage& page = result.pages[0];
  EXPECT_EQ(page.width, 384);
  // A size code counts 6-dot steps: 2 is 12 dots, 3 is 18, 8 is 48. The lines are therefore 12,
  // 18, 6, 6 and 48 dots high, and the open last line still counts.
  EXPECT_EQ(page.height, 12 + 18 + 6 + 6 + 48);
  EXPECT_GT(InkIn(page, 0, 0, 12, 12), 0);
  EXPECT_GT(InkIn(page, 12, 0, 12, 12), 0);
  EXPECT_EQ(InkIn(page, 24, 0, 36, 12), 0);
  // 75 tenths are 60 dots; width code 4 makes the cell 24 dots wide, up to 84.
  EXPECT_GT(InkIn(page, 60, 0, 24, 12), 0);
  EXPECT_EQ(InkIn(page, 84, 0, 300, 12), 0);
  EXPECT_EQ(InkIn(page, 0, 12, 384, 18), 0);
  // The CR goes back to the left edge without feeding, so E is printed over D and the next cell
  // stays empty.
  EXPECT_GT(InkIn(page, 0, 30, 6, 6), 0);   // "D" and "E" in one cell
  EXPECT_EQ(InkIn(page, 6, 30, 50, 6), 0);
  EXPECT_GT(InkIn(page, 0, 36, 6, 6), 0);   // "F"
  EXPECT_GT(InkIn(page, 0, 42, 48, 48), 0); // "x"
  // There is one entry for each text packet, the empty ones included.
  ASSERT_EQ(result.texts.size(), 6u);
  EXPECT_EQ(result.texts[1].xTenths, 75);
  EXPECT_TRUE(result.texts[1].lineContinues);
  EXPECT_EQ(result.texts[2].text, "");
  EXPECT_FALSE(result.texts[2].lineContinues);
}

TEST(PanasonicNativeDecoder, BitmapsLogosAndBarcodesFollowTheText) {
  Stream s;
  s.Text("Hi", 0, 2, 2, true)
      .BitmapLine(1, Bytes({0xF0}))
      .BitmapLine(2 | 0x8000, Bytes({0x00, 0x0F}))
      .BitmapLine(0x8000, Bytes({0xAA}))  // a second bitmap of one line
      .Logo(125, 4)                       // at 100 dots
      .Code128("ROLL-7", 0, 500);         // bars 400 dots high
  const PanasonicNativeDecodeResult result = DecodePanasonicNative(s.bytes());
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_EQ(result.pages.size(), 1u);
  const PageImage& page = result.pages[0];
  // The open text line is ended before the bitmap: lines 12..14, then 15.
  EXPECT_EQ(page.Row(12)[0], 0);
  // The bitmap starts at row 12, so index 1 is row 13 and index 2 is row 14. Index 0 was never
  // sent and leaves row 12 blank.
  EXPECT_EQ(page.Row(13)[0], 0xF0);
  EXPECT_EQ(page.Row(14)[1], 0x0F);
  EXPECT_EQ(page.Row(15)[0], 0xAA);
  EXPECT_EQ(InkIn(page, 0, 16, 100, 48), 0);  // the logo box starts at 100 dots
  // The logo is drawn as a box 160 dots wide and 48 high, and its top edge is solid.
  EXPECT_EQ(InkIn(page, 100, 16, 160, 1), 160);
  EXPECT_EQ(result.logos, std::vector<int>{4});
  ASSERT_EQ(result.barcodes.size(), 1u);
  EXPECT_EQ(result.barcodes[0].text, "ROLL-7");
  EXPECT_EQ(result.barcodes[0].line, 16 + 48);
  EXPECT_EQ(page.height, 16 + 48 + 400);
  // Reading the drawn bars back proves that the picture holds the text, which the barcode list
  // alone would not show.
  EXPECT_EQ(quillory::test::ReadBarcodes(page), std::vector<std::string>{"CODE-128:ROLL-7"});
}

TEST(PanasonicNativeDecoder, DamageIsReported) {
  const std::string raster = Le16(0x8000) + std::string(960, '\0');
  // The chained calls return a reference to a temporary, so the member is a Stream and takes a
  // copy before the temporary is gone.
  const struct {
    Stream stream;
    std::string error;
  } cases[] = {
      {Stream().Text("a", 0, 9, 2, true), "width code 9 outside 1 to 8"},
      {Stream().Frame("PD", raster), "raster line packet among the printer's own commands"},
      {Stream().Frame("PD", std::string(10, '\0')), "bitmap line packet with 10 payload bytes instead of 50"},
      {Stream().BitmapLine(0, "").Text("a", 0, 2, 2, true), "bitmap ends without a line marked last"},
      {Stream().Frame("PG", std::string(2, '\0')), "logo packet with 2 payload bytes"},
      {Stream().Frame("PT", "*1*"), "barcode data without its parameters"},
      {Stream().Frame("PU", "X" + std::string(16, '\0') + "Y" + Le16(1) + "a", false),
       "text packet without its \"A\" attribute block and \"B\" length"},
      {Stream().Frame("PX", ""), "unknown packet PX"},
  };
  // The whole message is compared here, numbers included, so a change of wording must be made in
  // both places.
  for (const auto& c : cases) EXPECT_EQ(DecodePanasonicNative(c.stream.bytes()).error, c.error);
}

// A PD packet may belong to either language; its payload decides, 50 bytes for one bitmap line
// against 2 + 960 = 962 for twenty raster lines.
TEST(PanasonicNativeDecoder, IsToldApartFromRasterPages) {
  Stream native;
  native.Text("a", 0, 2, 2, false);
  Stream bitmap;
  bitmap.BitmapLine(0x8000, "");
  Stream raster;
  raster.Frame("PD", Le16(0x8000) + std::string(960, '\0'));
  EXPECT_EQ(DetectLanguage(native.bytes()), StreamLanguage::kPanasonicNative);
  EXPECT_EQ(DetectLanguage(bitmap.bytes()), StreamLanguage::kPanasonicNative);
  EXPECT_EQ(DetectLanguage(raster.bytes()), StreamLanguage::kPanasonic);
  EXPECT_EQ(LanguageFromName("panasonic-native"), StreamLanguage::kPanasonicNative);
}

}  // namespace
}  // namespace quillory::decode
