// Jobs sent to the system spooler (port type 5, which never answers): every
// packet counts as acknowledged, and the stream the spooler received is
// decoded with the independent Panasonic decoder and compared dot for dot
// with the drawn canvas.
#include "tests/drivers/drv-panasonic-raster/panasonic_raster_fixture.h"

#include "platform/graphics/graphics.h"
#include "platform/settings.h"
#include "tests/support/canvas_snapshot.h"
#include "tools/decoders/panasonic_decoder.h"


namespace quillory::test {
namespace {

// CRC-32 of IEEE 802.3, bit by bit.
uint32_t ReferenceCrc(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
  }
  return ~crc;
}

// A whole line packet as it travels, with identifier 0 (no handshake).
std::string LineFrame(int sequence, const std::vector<uint8_t>& payload) {
  std::string body{static_cast<char>(sequence), 0, 0, 'P', 'D', static_cast<char>(payload.size() & 0xFF),
                   static_cast<char>(payload.size() >> 8)};
  body.append(payload.begin(), payload.end());
  const uint32_t crc = ReferenceCrc(body);
  std::string frame = "\x02" + body;
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>(crc >> (8 * i)));
  return frame;
}

class SpoolerTest : public PanasonicRasterTest {
protected:
  void SetUp() override {
    const std::string command = "dd of=" + root_.File("spooled.bin").string() + " status=none";
    ASSERT_EQ(qySetPlatformSetting("spooler", "command", command.c_str()), 0);
    WriteTestConfig({.driver = u"drv-panasonic-raster.dll", .portType = 5});
  }
  std::string Spooled() const { return root_.ReadFile("spooled.bin"); }
};

TEST_F(SpoolerTest, EveryPacketCountsAsAcknowledged) {
  PrnJob job = Open();
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  PrnDrawLine(job, 0, 45, 384, 45);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  EXPECT_EQ(Close(), PRN_OK);

  // No handshake, identifier 0, numbers counting up, nothing resent.
  const std::string expected = LineFrame(1, LinePayload(0x8000)) + LineFrame(2, LinePayload(40, {{5, FullLine()}})) +
                               LineFrame(3, LinePayload(40 | 0x8000));
  const std::string stream = Spooled();
  ASSERT_EQ(stream.size(), 3u * 974u);
  EXPECT_TRUE(stream == expected);
  EXPECT_TRUE(sleeps_.sleeps().empty());
  EXPECT_TRUE(boxes_.boxes().empty());
}

void DrawSample(PrnJob job, int barcodeLine) {
  PrnSetFont(job, 10, u"Arial");
  PrnDrawChars(job, u"Quillory & roll", 10, 30);
  PrnSetFont(job, 14, u"Times New Roman");
  PrnSetFontOptions(job, 1, 1, 1);
  PrnDrawChars(job, u"Bold italic", 40, 300);
  PrnDrawLine(job, 0, 120, 383, 390);
  PrnDrawLine(job, 200, 0, 200, 399);
  PrnDrawRectangle(job, 30, 500, 300, 640);
  PrnDrawRectangleFrame(job, 60, 520, 250, 560);
  PrnDrawRectangleFrame(job, 370, 380, 1600, 1624); // reaches the right and bottom edges
  const int type = 0;
  PrnDrawBarCode(job, 0, barcodeLine, &type, u"ROLL42", 40, 1, 2, 1);
}

TEST_F(SpoolerTest, DrawnPagesDecodeToTheCanvasInBothOrientations) {
  const struct {
    int orientation;
    int lines;
    int barcodeLine;
  } table[] = {{0, 1624, 700}, {1, 1600, 800}};
  for (const auto& row : table) {
    SCOPED_TRACE("orientation " + std::to_string(row.orientation));
    PrnJob job = Open();
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(PrnSetOrientation(job, row.orientation), PRN_OK);
    DrawSample(job, row.barcodeLine);
    const decode::PageImage picture = SnapshotCanvas(job);
    ASSERT_GT(picture.InkedRows(), 200);
    ASSERT_EQ(PrnNewPage(job), PRN_OK);
    ASSERT_EQ(Close(), PRN_OK);

    const decode::PanasonicPageShape shape{row.lines, {row.barcodeLine}};
    const auto decoded = decode::DecodePanasonic(Spooled(), std::span(&shape, 1));
    ASSERT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
    ASSERT_TRUE(decoded.packets.ok()) << decoded.packets.error;
    EXPECT_EQ(decoded.packets.handshakes, 0);
    ASSERT_EQ(decoded.pages.size(), 1u);
    const decode::PageImage& page = decoded.pages[0];
    EXPECT_EQ(page.width, 384);
    EXPECT_EQ(page.height, row.lines);
    // A landscape picture turned onto the paper, cut to the 384 dots of the
    // head (the picture's top 16 rows fall beyond it).
    const decode::PageImage expected = row.orientation == 1 ? TurnOntoPaper(picture, 384) : picture;
    EXPECT_EQ(decode::DescribeInkDifference(page, expected), "");

    ASSERT_EQ(decoded.barcodes.size(), 1u);
    EXPECT_EQ(decoded.barcodes[0].line, row.barcodeLine);
    EXPECT_EQ(decoded.barcodes[0].type, 0);
    EXPECT_EQ(decoded.barcodes[0].text, "ROLL42");
    EXPECT_EQ(decoded.barcodes[0].height, 101);
    EXPECT_TRUE(decoded.barcodes[0].textVisible);
  }
}

} // namespace
} // namespace quillory::test
