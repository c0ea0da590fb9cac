// drv-pcl streams byte for byte, through the print manager and the real port
// library (the port-type-4 file, a loopback listener, a pseudo-terminal).
#include "interfaces/outlib.h"
#include "platform/graphics/bitmap.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "tests/drivers/drv-pcl/pcl_fixture.h"
#include "tools/decoders/pcl_decoder.h"

#include <atomic>
#include <future>

using namespace quillory;
using namespace quillory::test;

namespace {

// Compared as a whole with the recorded message box, so a change of wording in the driver has to
// be made here too.
const char kTimeoutText[] =
    "Quillory timed out waiting for a response from the printer. The printer might be busy, out of paper, or "
    "otherwise unable to process your print job at this time. Please check your printer and connection and retry "
    "your print job.";

// The count must not be negative, as it is cast to size_t for the reserve; 0 gives an empty
// string.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Built from a pair of iterators, so zero bytes are kept; a plain string literal would end at the
// first one.
std::string Bytes(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// The set-up a page starts with, in the order it is sent: presentation mode, 300 dpi, width in
// dots, height in lines, start of raster, compression method 1. The streams are compared byte for
// byte, so the order matters as much as the values.
std::string PageHeader(int dots, int lines) {
  return "\x1B*r0F\x1B*t300R\x1B*r" + std::to_string(dots) + "S\x1B*r" + std::to_string(lines) +
         "T\x1B*r1A\x1B*b1M";
}

// A run is a count less one and a value: 0xFF stands for 256 zeros and 0x2B for 44, together the
// 300 bytes of a 2400-dot line. The 4 in the command counts the encoded bytes, not the 300.
const std::string kBlankRow300 = "\x1B*b4W" + Bytes({0xFF, 0x00, 0x2B, 0x00});
// The literal is split before the E because E is a hex digit and would otherwise be read as part
// of the \x1B escape. The ESC * at the end is sent after every page, whether or not another
// follows.
const std::string kPageEnd = "\x1B*rC\x1B" "E\x1B*";

TEST_F(PclTest, BlankPagesInBothOrientationsAreSentExactly) {
  // Both orientations of Letter have 2400-dot lines, so the same blank row serves for both and
  // only the line count differs.
  struct Case {
    int orientation;
    int dots, lines;
  } cases[] = {{0, 2400, 3120}, {1, 2400, 3040}};
  for (const auto& c : cases) {
    ConfigureFile();
    PrnJob job = nullptr;
    ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
    ASSERT_EQ(PrnSetOrientation(job, c.orientation), PRN_OK);
    EXPECT_EQ(PrnNewPage(job), PRN_OK);
    EXPECT_EQ(PrnClose(job), PRN_OK);
    // The second pass expects its own bytes only, so the output file has to start afresh with each
    // job.
    const std::string expected = "\x1B*" + PageHeader(c.dots, c.lines) + Repeat(kBlankRow300, c.lines) + kPageEnd;
    EXPECT_EQ(FirstDifference(FileOutput(), expected), "") << "orientation " << c.orientation;
  }
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(PclTest, DrawnRowsGoOutRunLengthEncoded) {
  ConfigureFile();
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  // Row 0: FF FF FF 00 0F then zeros; row 1: neighbours all different.
  QyBitmap runs = qyCreateBitmap(40, 1, 1, 1);
  // 2400 dots fill all 300 bytes of the row, so no blank run follows the pattern. Each byte
  // differs from the next and costs two, which makes the 600 in the expected command.
  QyBitmap alternating = qyCreateBitmap(2400, 1, 1, 1);
  ASSERT_TRUE(runs && alternating);
  const uint8_t head[] = {0xFF, 0xFF, 0xFF, 0x00, 0x0F};
  std::memcpy(qyBitmapRow(runs, 0), head, sizeof head);
  std::string alternatingEncoded;
  for (int i = 0; i < 300; ++i) {
    uint8_t value = i % 2 ? 0x55 : 0xAA;
    qyBitmapRow(alternating, 0)[i] = value;
    alternatingEncoded += Bytes({0x00, value});
  }
  EXPECT_EQ(PrnDrawBitmap(job, runs, 0, 0), PRN_OK);
  EXPECT_EQ(PrnDrawBitmap(job, alternating, 0, 1), PRN_OK);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  EXPECT_EQ(PrnClose(job), PRN_OK);
  qyDeleteBitmap(runs);
  qyDeleteBitmap(alternating);

  // The 40-dot bitmap gives 5 bytes and leaves 295 zeros, sent as 256 + 39 (0xFF, then 0x26). With
  // the two drawn rows gone, 3118 of the 3120 rows are blank.
  const std::string expected = "\x1B*" + PageHeader(2400, 3120) + "\x1B*b10W" +
                               Bytes({0x02, 0xFF, 0x00, 0x00, 0x00, 0x0F, 0xFF, 0x00, 0x26, 0x00}) +
                               "\x1B*b600W" + alternatingEncoded + Repeat(kBlankRow300, 3118) + kPageEnd;
  EXPECT_EQ(FirstDifference(FileOutput(), expected), "");
}

TEST_F(PclTest, PagesAreClearedAfterTheyGoOutAndPassThroughBytesAreUnchanged) {
  TcpCapture capture;
  ConfigureTcp(capture);
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  // Holds a zero byte and 0xFF, so the write has to go by the given length and not by a
  // terminator.
  const unsigned char raw[] = {0x1B, '&', 'l', '2', 'A', 0x00, 0xFF};
  EXPECT_EQ(PrnWrite(job, raw, sizeof raw), PRN_OK);
  // Ink is expected on all 10 rows, 0 to 9, and at the far corner (2399, 9).
  EXPECT_EQ(PrnDrawRectangleFrame(job, 0, 0, 2400, 10), PRN_OK);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  // Dots 8 to 15 of row 3000 are exactly byte 1 of that row, hence the 0xFF below. Had the first
  // page stayed on the canvas, 11 rows would be inked instead of 1.
  EXPECT_EQ(PrnDrawRectangleFrame(job, 8, 3000, 16, 3001), PRN_OK);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  EXPECT_EQ(PrnClose(job), PRN_OK);
  std::string stream = capture.WaitForBytes();
  const std::string rawBytes(reinterpret_cast<const char*>(raw), sizeof raw);
  ASSERT_EQ(stream.substr(0, 2 + rawBytes.size()), "\x1B*" + rawBytes);

  auto decoded = decode::DecodePcl(stream.substr(2 + rawBytes.size()));
  ASSERT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
  ASSERT_EQ(decoded.pages.size(), 2u);
  EXPECT_EQ(decoded.pages[0].InkedRows(), 10);
  EXPECT_TRUE(decoded.pages[0].Dot(2399, 9));
  // The second page holds only what was drawn after the first went out.
  EXPECT_EQ(decoded.pages[1].InkedRows(), 1);
  EXPECT_EQ(decoded.pages[1].Row(3000)[1], 0xFF);
}

TEST_F(PclTest, OpeningKeepsTheJobOnPortFailuresAndRefusesAHeldVariable) {
  // A held variable: 3, and the port is not touched again.
  {
    TcpCapture capture;
    ConfigureTcp(capture);
    PrnJob job = nullptr;
    ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
    // A copy of the handle is offered, so job itself stays usable for the comparison and the
    // close.
    PrnJob again = job;
    EXPECT_EQ(PrnOpenByConfig(&again), PRN_ERR_ALREADY_OPEN);
    EXPECT_EQ(again, job);
    EXPECT_EQ(PrnClose(job), PRN_OK);
    // A job without a page sends just the opening ESC *; closing it adds nothing.
    EXPECT_EQ(capture.WaitForBytes(), std::string("\x1B*"));
    EXPECT_EQ(capture.connectionCount(), 1);
  }
  // Nobody listens: the open's result comes back with the job, which still
  // draws and measures and is released by PrnClose. The refused connection
  // is a port failure (7), never the port library's own 3, which would read
  // as "already open".
  int closedPort = 0;
  {
    // Opened only to obtain a port number; at the end of the block the listener is gone and a
    // connection to that port is refused.
    TcpCapture gone;
    closedPort = gone.port();
  }
  WriteLoopbackConfig(u"drv-pcl", closedPort);
  PrnJob job = nullptr;
  EXPECT_EQ(PrnOpenByConfig(&job), PRN_ERR_PORT);
  ASSERT_NE(job, nullptr);
  int width = 0, height = 0;
  EXPECT_EQ(PrnGetPageExtent(job, &width, &height), PRN_OK);
  EXPECT_EQ(width, 2400);
  EXPECT_EQ(PrnDrawLine(job, 0, 0, 100, 100), PRN_OK);
  PrnClose(job);

  // A port that cannot even be set up (a serial port number of two digits):
  // its result, the job handed back, nothing opened.
  WriteTestConfig({.driver = u"drv-pcl", .portType = 3, .portName = u"COM12"});
  // The variable must be null again: a held one is refused with PRN_ERR_ALREADY_OPEN, which is not
  // PRN_OK either, so the check would pass without the port being tried.
  job = nullptr;
  EXPECT_NE(PrnOpenByConfig(&job), PRN_OK);
  EXPECT_NE(job, nullptr);
  PrnClose(job);
}

TEST_F(PclTest, EntriesWithoutAJobAndTheDriverLists) {
  DriverLibrary library("drv-pcl.dll");
  ASSERT_TRUE(library.loaded());
  EXPECT_EQ(ExportedOptionalEntries(library), std::vector<std::string>{});

  auto info = library.Entry<PFN_DrvGetDriverInfo>("DrvGetDriverInfo");
  ASSERT_NE(info, nullptr);
  const DriverInfo values = ReadDriverInfo(info);
  EXPECT_EQ(values.result, PRN_OK);
  EXPECT_EQ(values.name, u"HP & Compatibles");
  EXPECT_EQ(values.version, u"1.0");
  // Names and order have to match exactly. These are also the first fourteen rows of kPclPapers,
  // so a paper added to the driver needs a line in both places.
  EXPECT_EQ(values.papers,
            (std::vector<std::u16string>{
                u"Letter (8.5 x 11)", u"Franklin Monarch (8.5 x 11)", u"Franklin Classic (5.5 x 8.5)",
                u"Franklin Compact (4.25 x 6.75)", u"Franklin Pocket (3.5 x 6)", u"Legal (8.5 x 14)", u"Executive",
                u"A4 (210mm x 297mm)", u"A5 (148mm x 220mm)", u"A6 (105mm x 148mm)", u"Envelope #10",
                u"Envelope DL", u"Envelope C5", u"Envelope Monarch"}));
  EXPECT_EQ(values.margins, (std::vector<std::u16string>{u"0", u"0.25", u"0.5", u"0.75", u"1", u"1.25", u"1.5",
                                                          u"1.75", u"2"}));
  EXPECT_EQ(values.modes, std::vector<std::u16string>{u"Standard"});

  PrnPrintCap cap{};
  EXPECT_EQ(library.Entry<PFN_PrnGetPrintCap>("PrnGetPrintCap")(nullptr, &cap), PRN_OK);
  EXPECT_EQ(ValuesOf(cap), (PrintCapValues{.graphical = 1, .rasterPage = 1, .capabilityMask = 7, .xResolution = 300,
                                           .yResolution = 300, .capabilityFlag = 1}));

  // Without a job the entries do not agree: closing, ending a page and stretching report
  // PRN_ERR_NO_JOB, while drawing characters and writing report PRN_OK. A caller cannot take
  // PRN_OK from those two as a sign that a job exists.
  EXPECT_EQ(library.Entry<PFN_PrnClose>("PrnClose")(nullptr), PRN_ERR_NO_JOB);
  EXPECT_EQ(library.Entry<PFN_PrnNewPage>("PrnNewPage")(nullptr), PRN_ERR_NO_JOB);
  EXPECT_EQ(library.Entry<PFN_PrnDrawBitmapStretch>("PrnDrawBitmapStretch")(nullptr, nullptr, 0, 0, 0, 0),
            PRN_ERR_NO_JOB);
  EXPECT_EQ(library.Entry<PFN_PrnDrawChars>("PrnDrawChars")(nullptr, u"x", 0, 0), PRN_OK);
  EXPECT_EQ(library.Entry<PFN_PrnWrite>("PrnWrite")(nullptr, reinterpret_cast<const unsigned char*>("x"), 1), PRN_OK);
  int type = 1;
  EXPECT_EQ(library.Entry<PFN_PrnDrawBarCode>("PrnDrawBarCode")(nullptr, 0, 0, &type, u"1", 1, 1, 1, 1),
            PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(library.Entry<PFN_PrnDrawLogo>("PrnDrawLogo")(nullptr, 0, 0, 1, 1, u"L"), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(library.Entry<PFN_PrnGetDeviceContext>("PrnGetDeviceContext")(nullptr), nullptr);
}

// A printer that stops reading: the pseudo-terminal's master side is not read
// until the first attempt has timed out.
TEST_F(PclTest, APageThatCannotBeSentStaysAndIsResentInFull) {
  // Set before any job is opened, so that the first attempt gives up after 300 ms instead of
  // holding up the test.
  ASSERT_EQ(qySetPlatformSetting("ports", "write_timeout_ms", "300"), 0);
  for (int orientation : {0, 1}) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    boxes_.clear();
    PseudoTerminal pty;
    // Each orientation gets a new pseudo-terminal, so COM1 has to be pointed at it before the job
    // is opened.
    ASSERT_EQ(qySetPlatformSetting("ports", "COM1", pty.devicePath().c_str()), 0);
    WriteTestConfig({.driver = u"drv-pcl", .portType = 1, .paper = u"Letter (8.5 x 11)", .portName = u"COM1"});
    PrnJob job = nullptr;
    ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
    ASSERT_EQ(PrnSetOrientation(job, orientation), PRN_OK);
    int width = 0, height = 0;
    PrnGetPageExtent(job, &width, &height);
    // Noise compresses badly, so the page is far more than the terminal holds.
    ASSERT_TRUE(FillCanvasWithNoise(job, 11));
    // Not const: the block drawn after the failure is added to it, so it stays the expected
    // picture for the resent page.
    decode::PageImage picture = SnapshotCanvas(job);
    ASSERT_EQ(picture.width, width);

    // Nothing reads the terminal yet, so the write fills it and times out. In landscape the canvas
    // is turned in place for sending and must be turned back before this returns, or the
    // comparison with picture below fails.
    EXPECT_EQ(PrnNewPage(job), PRN_ERR_PORT);
    auto boxes = boxes_.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quillory");
    EXPECT_EQ(boxes[0].text, kTimeoutText);

    // The page is still on the canvas as drawn; what is drawn now goes out
    // with it.
    EXPECT_TRUE(decode::SameInk(SnapshotCanvas(job), picture));
    EXPECT_EQ(PrnDrawRectangleFrame(job, 100, 200, 300, 260), PRN_OK);
    // Sets every dot of the area, 200 by 60, because PrnDrawRectangleFrame is expected to fill it;
    // right and bottom are left out.
    for (int y = 200; y < 260; ++y)
      for (int x = 100; x < 300; ++x) picture.SetDot(x, y);

    // The terminal is read while the page goes again, and what is left in it
    // once the job is closed.
    std::atomic<bool> closed = false;
    // Reading has to run beside PrnNewPage, which waits for room in the terminal; on one thread
    // the second attempt would time out like the first. Up to the point where closed is set only
    // EXPECT may be used: a failed ASSERT would return, and the future's destructor would wait for
    // a reader that never stops.
    auto reader = std::async(std::launch::async, [&] {
      std::string got;
      while (!closed) got += pty.ReadAll(50);
      // One more read after the flag is seen picks up bytes that arrived after the last poll.
      return got + pty.ReadAll();
    });
    EXPECT_EQ(PrnNewPage(job), PRN_OK);
    EXPECT_EQ(PrnClose(job), PRN_OK);
    closed = true;
    const std::string received = reader.get();
    EXPECT_EQ(boxes_.boxes().size(), 1u);

    // ESC *, part of the first attempt, the whole page again, the page end.
    ASSERT_EQ(received.substr(0, 2 + kSetUpCommands.size()), "\x1B*" + kSetUpCommands);
    // The search starts behind the first set-up commands, so it finds the start of the second
    // attempt.
    const size_t again = received.find(kSetUpCommands, 2 + kSetUpCommands.size());
    ASSERT_NE(again, std::string::npos) << "the page was not sent again";
    const std::string partial = received.substr(2, again - 2);
    const std::string full = received.substr(again);
    ASSERT_GT(full.size(), partial.size());
    EXPECT_EQ(full.compare(0, partial.size(), partial), 0) << "the resent page does not start like the first attempt";

    auto decoded = decode::DecodePcl(full);
    ASSERT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
    ASSERT_EQ(decoded.pages.size(), 1u);
    // The decoder sees the lines as sent, so in landscape the drawn picture has to be turned the
    // same way before the two are compared.
    const decode::PageImage expected = orientation == 1 ? TurnOntoPaper(picture) : picture;
    EXPECT_EQ(decode::DescribeInkDifference(decoded.pages[0], expected), "");
  }
}

} // namespace
