// Reading CUPS raster pages into ink rows: every supported dot format gives
// the same ink, pages are cut to what the sink keeps, and bad, short or
// cancelled input ends the reading the way the filter needs.
#include "cups/raster_pages.h"
#include "tests/cups/cups_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quillory::cups;
using quillory::decode::PageImage;
using quillory::test::RasterStream;
using quillory::test::TestPage;

namespace {

// Hands a string to libcups piece by piece through the read callback of cupsRasterOpenIO. The
// reader must not outlive this object, because libcups is given only its address.
struct MemoryInput {
  std::string bytes;
  size_t at = 0;
  static ssize_t Read(void* context, unsigned char* buffer, size_t length) {
    auto* self = static_cast<MemoryInput*>(context);
    // `at` never passes the end, so the subtraction cannot wrap. Once everything is read n is 0,
    // and returning 0 tells libcups that the data has ended.
    const size_t n = std::min(length, self->bytes.size() - self->at);
    std::memcpy(buffer, self->bytes.data() + self->at, n);
    self->at += n;
    return static_cast<ssize_t>(n);
  }
};

// Keeps at most keepWidth x keepHeight of each page; can cancel after a row.
class RecordingSink : public RasterPageSink {
 public:
  // The defaults are far above any page made here, so std::min picks the page's own size and
  // nothing is cut unless a test lowers them.
  int keepWidth = 1 << 30;
  int keepHeight = 1 << 30;
  // Rows count from 0, so -1 matches none and the sink does not cancel.
  int cancelAfterRow = -1;
  volatile std::sig_atomic_t* cancel = nullptr;
  std::vector<PageImage> pages;
  std::vector<std::pair<int, bool>> ends; // linesRead, complete

  bool BeginPage(int, const RasterPageShape& shape, int* width, int* height) override {
    *width = std::min(keepWidth, shape.width);
    *height = std::min(keepHeight, shape.height);
    pages.emplace_back();
    // The image gets the same size that is reported back to the reader, which is why Row can copy
    // whole image rows.
    PageImage::Make(*width, *height, &pages.back());
    return true;
  }
  // Needs a page begun by BeginPage, and `ink` must hold at least rowBytes bytes of the image.
  bool Row(int y, const uint8_t* ink) override {
    std::memcpy(pages.back().Row(y), ink, static_cast<size_t>(pages.back().rowBytes));
    // The row is stored before the flag goes up, so the cancelling row itself is part of the
    // recorded page.
    if (y == cancelAfterRow && cancel) *cancel = 1;
    return true;
  }
  // A page that was begun but never ended shows up as `pages` being longer than `ends`.
  bool EndPage(int linesRead, bool complete) override {
    ends.emplace_back(linesRead, complete);
    return true;
  }
};

// Reads a whole stream into the sink. A stream libcups will not open also comes back as kFinished,
// with 0 pages, so tests check the page count or the sink as well as the outcome.
RasterResult Read(const std::string& stream, RecordingSink& sink, volatile std::sig_atomic_t* cancel = nullptr) {
  MemoryInput input{stream};
  cups_raster_t* raster = cupsRasterOpenIO(&MemoryInput::Read, &input, CUPS_RASTER_READ);
  if (!raster) return {RasterOutcome::kFinished, 0, "not raster"};
  RasterResult result = ReadRasterPages(raster, sink, cancel);
  cupsRasterClose(raster);
  return result;
}

// A diagonal, a filled block and a dot in the last column: 21 dots wide so
// the last byte is partly used.
bool Pattern(int x, int y) { return x == y || (x >= 3 && x < 12 && y >= 5 && y < 9) || x == 20; }

// One page is written in five encodings and must come back with the same dots each time; only the
// bit depth and the colour space change between rounds.
TEST(RasterPages, EveryDotFormatGivesTheSameInk) {
  const std::pair<int, cups_cspace_t> formats[] = {
      {1, CUPS_CSPACE_K}, {1, CUPS_CSPACE_W}, {8, CUPS_CSPACE_K}, {8, CUPS_CSPACE_SW}, {8, CUPS_CSPACE_W}};
  // 21 dots take 3 bytes a row, with 5 dots in the last one. That leaves 3 unused low bits, the
  // mask 0x07 checked below.
  TestPage page{21, 14, 203, 1, CUPS_CSPACE_K, Pattern};
  const PageImage expected = quillory::test::ExpectedPrint(page, 21, 14);
  for (const auto& [bits, space] : formats) {
    SCOPED_TRACE(std::to_string(bits) + " bits, colour space " + std::to_string(space));
    page.bitsPerDot = bits;
    page.colorSpace = space;
    RecordingSink sink;
    RasterResult result = Read(RasterStream({page}), sink);
    EXPECT_EQ(result.outcome, RasterOutcome::kFinished) << result.message;
    EXPECT_EQ(result.pages, 1);
    ASSERT_EQ(sink.pages.size(), 1u);
    EXPECT_TRUE(quillory::decode::SameInk(sink.pages[0], expected))
        << quillory::decode::DescribeInkDifference(sink.pages[0], expected);
    // The unused low bits of each row's last byte are clear.
    for (int y = 0; y < 14; ++y) EXPECT_EQ(sink.pages[0].Row(y)[2] & 0x07, 0) << "row " << y;
    EXPECT_EQ(sink.ends, (std::vector<std::pair<int, bool>>{{14, true}}));
  }
}

// The sink keeps 13 x 10 of a 40 x 30 page, yet EndPage must report all 30 lines. The dropped rows
// have to be read too, or the second page's header would be looked for in the middle of the first
// page's dots.
TEST(RasterPages, PagesAreCutToWhatTheSinkKeepsAndReadToTheirEnd) {
  const TestPage big{40, 30, 203, 1, CUPS_CSPACE_K, Pattern};
  // Smaller than the sink's limits, so it is kept whole at 8 x 4.
  const TestPage second{8, 4, 203, 8, CUPS_CSPACE_SW, [](int x, int) { return x == 7; }};
  RecordingSink sink;
  sink.keepWidth = 13;
  sink.keepHeight = 10;
  RasterResult result = Read(RasterStream({big, second}), sink);
  EXPECT_EQ(result.outcome, RasterOutcome::kFinished);
  EXPECT_EQ(result.pages, 2);
  ASSERT_EQ(sink.pages.size(), 2u);
  EXPECT_TRUE(quillory::decode::SameInk(sink.pages[0], quillory::test::ExpectedPrint(big, 13, 10)));
  EXPECT_TRUE(quillory::decode::SameInk(sink.pages[1], quillory::test::ExpectedPrint(second, 8, 4)));
  EXPECT_EQ(sink.ends, (std::vector<std::pair<int, bool>>{{30, true}, {4, true}}));
}

TEST(RasterPages, DataEndingInsideAPageLeavesThatPageUnended) {
  const TestPage page{64, 40, 203, 8, CUPS_CSPACE_K, Pattern};
  const std::string whole = RasterStream({page, page});
  RecordingSink sink;
  // Losing the last 200 bytes puts the cut among the second page's lines: its header still arrives
  // and the page begins, but its last rows do not.
  RasterResult result = Read(whole.substr(0, whole.size() - 200), sink);
  EXPECT_EQ(result.outcome, RasterOutcome::kTruncated);
  // Counts whole pages only, so the page that was cut short is not included.
  EXPECT_EQ(result.pages, 1);
  EXPECT_NE(result.message.find("inside page 2"), std::string::npos) << result.message;
  EXPECT_EQ(sink.ends.size(), 1u); // only the first, whole page ended
}

TEST(RasterPages, HeadersWeCannotPrintAreRefusedWithTheReason) {
  struct Case {
    const char* reason;
    std::function<void(cups_page_header2_t&)> change;
  };
  const Case cases[] = {
      {"16 bits per colour", [](cups_page_header2_t& h) { h.cupsBitsPerColor = 16; }},
      {"more than one colour", [](cups_page_header2_t& h) { h.cupsBitsPerPixel = 24; }},
      {"colour space 1", [](cups_page_header2_t& h) { h.cupsColorSpace = CUPS_CSPACE_RGB; }},
      {"larger than any paper", [](cups_page_header2_t& h) { h.cupsHeight = kMaxPageLines + 1; }},
      {"no usable resolution", [](cups_page_header2_t& h) { h.HWResolution[0] = 0; }},
  };
  // Every case starts from a header that passes and changes one thing, so a refusal can only come
  // from that change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    cups_page_header2_t h;
    std::memset(&h, 0, sizeof h);
    h.cupsWidth = 16;
    h.cupsHeight = 2;
    h.cupsBitsPerColor = h.cupsBitsPerPixel = 8;
    // 16 dots of 8 bits make 16 bytes; the line length has to agree with the width and depth for
    // the header to pass.
    h.cupsBytesPerLine = 16;
    h.cupsColorSpace = CUPS_CSPACE_K;
    h.HWResolution[0] = h.HWResolution[1] = 203;
    ASSERT_EQ(CheckPageHeader(h), "");
    c.change(h);
    EXPECT_NE(CheckPageHeader(h).find(c.reason), std::string::npos) << CheckPageHeader(h);
  }
  // Read from a stream, a bad page ends the reading before any page starts.
  std::string stream;
  // Written by hand because RasterStream makes one-colour pages only.
  cups_raster_t* raster = cupsRasterOpenIO(
      [](void* context, unsigned char* bytes, size_t length) -> ssize_t {
        static_cast<std::string*>(context)->append(reinterpret_cast<char*>(bytes), length);
        // Returning the full length tells libcups that all bytes were taken; less would count as a
        // failed write.
        return static_cast<ssize_t>(length);
      },
      &stream, CUPS_RASTER_WRITE);
  cups_page_header2_t rgb;
  std::memset(&rgb, 0, sizeof rgb);
  rgb.cupsWidth = 4;
  rgb.cupsHeight = 1;
  rgb.cupsBitsPerColor = 8;
  rgb.cupsBitsPerPixel = 24;
  // 4 dots x 24 bits / 8 = 12 bytes, the size of `line` below.
  rgb.cupsBytesPerLine = 12;
  rgb.cupsColorSpace = CUPS_CSPACE_RGB;
  rgb.cupsNumColors = 3;
  rgb.HWResolution[0] = rgb.HWResolution[1] = 203;
  cupsRasterWriteHeader2(raster, &rgb);
  unsigned char line[12] = {};
  cupsRasterWritePixels(raster, line, sizeof line);
  cupsRasterClose(raster);
  RecordingSink sink;
  RasterResult result = Read(stream, sink);
  EXPECT_EQ(result.outcome, RasterOutcome::kBadHeader);
  EXPECT_NE(result.message.find("page 1:"), std::string::npos) << result.message;
  // The header is checked before BeginPage, so the sink never hears of the page.
  EXPECT_TRUE(sink.pages.empty());
}

// Rows 0 to 19 arrive before the flag is seen, so EndPage gets 20 lines and false. The cancelled
// page does not count as read, and the second page never begins.
TEST(RasterPages, CancellingEndsThePageAfterTheCurrentLine) {
  const TestPage page{16, 50, 203, 1, CUPS_CSPACE_K, [](int, int) { return true; }};
  // The type a signal handler may write; here the sink raises the flag in the handler's place.
  volatile std::sig_atomic_t cancel = 0;
  RecordingSink sink;
  sink.cancel = &cancel;
  sink.cancelAfterRow = 19;
  RasterResult result = Read(RasterStream({page, page}), sink, &cancel);
  EXPECT_EQ(result.outcome, RasterOutcome::kCancelled);
  EXPECT_EQ(result.pages, 0);
  EXPECT_EQ(sink.ends, (std::vector<std::pair<int, bool>>{{20, false}}));
  EXPECT_EQ(sink.pages.size(), 1u);
}

} // namespace
