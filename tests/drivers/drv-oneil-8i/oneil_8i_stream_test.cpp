// What drv-oneil-8i sends: the open and close sequences, font and print-mode
// commands, pages, text through the page layer; its answers without a job and
// to what it does not support; and the stream read back as a page.
#include "tests/drivers/drv-oneil-8i/oneil_8i_fixture.h"
#include "tests/tools/decoders/page_ink.h"
#include "tools/decoders/oneil_8i_decoder.h"

#include "interfaces/outlib.h"

#include <algorithm>
#include <cstring>

namespace quillory::test {
namespace {

std::string Mode(uint8_t byte) { return std::string("\x1B!") + static_cast<char>(byte); }

TEST_F(Oneil8iTest, OpenWakesThePrinterAndCloseResetsIt) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  const unsigned char text[] = {'A', 'B', '\r', '\n'};
  EXPECT_EQ(PrnWrite(job, text, 4), PRN_OK);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  EXPECT_EQ(Close(), PRN_OK);
  const std::string expected = kOpenBytes + "AB\r\n\x0C" + kCloseBytes;
  printer.WaitForBytes(expected.size());
  EXPECT_EQ(printer.received(), expected);
  EXPECT_EQ(sleeps_.sleeps(), (std::vector<uint32_t>{500, 200, 200}));
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(Oneil8iTest, FontsSelectFacePitchAndPrintMode) {
  StartPrinter();
  PrnJob job = Open();
  const struct {
    int points;
    const char16_t* face;
    int width;
    uint8_t mode;
  } cases[] = {
      {9, u"Elite", 3, 0x05},      // native 16: condensed Elite
      {16, u"Helvetica", 12, 0x20}, // any other face is Pica; above 14 points double width
      {12, u"Courier", 6, 0x00},
      {12, u"ELITE", 5, 0x01},     // the face name in any case
      {9, u"Pica", 4, 0x04},       // native 13: condensed Pica
      {15, u"Elite", 10, 0x21},
      {10, u"Elite", 5, 0x01},
  };
  size_t received = kOpenBytes.size();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " points");
    EXPECT_EQ(PrnSetFont(job, c.points, c.face), PRN_OK);
    EXPECT_EQ(After(received, received + 3), Mode(c.mode));
    received += 3;
    int width = 0, height = 0;
    EXPECT_EQ(PrnGetCharsWidth(job, u"ABCDEFGHIJ", 1, &width), PRN_OK);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(PrnGetCharHeight(job, &height), PRN_OK);
    EXPECT_EQ(height, 9);
  }
}

TEST_F(Oneil8iTest, SetFontExTurnsAPointSizeIntoNativeUnitsInTheCallersRecord) {
  StartPrinter();
  PrnJob job = Open();
  const struct {
    const char16_t* face;
    int type, size, widthMult; // in
    int bold, italic, underline;
    int nativeSize, nativeMult; // the record afterwards
    uint8_t mode;
  } cases[] = {
      {u"Elite", 0, 9, 0, 0, 0, 0, 16, 0, 0x05},
      {u"Pica", 0, 20, 0, 1, 0, 0, 10, 2, 0x28},
      {u"Courier", 0, 12, 3, 0, 1, 1, 10, 0, 0xC0}, // a point size sets the multiplier too
      {u"Elite", 1, 12, 2, 0, 0, 1, 12, 2, 0xA1},   // native units stay as they are
      {u"Pica", 1, 13, 2, 0, 0, 0, 13, 2, 0x20},    // double width clears condensed
  };
  size_t received = kOpenBytes.size();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    PrnFontEx font{};
    std::copy_n(c.face, std::char_traits<char16_t>::length(c.face), font.typeface);
    font.fontSizeType = c.type;
    font.fontSize = c.size;
    font.widthMult = c.widthMult;
    font.bold = c.bold;
    font.italics = c.italic;
    font.underline = c.underline;
    EXPECT_EQ(PrnSetFontEx(job, &font), PRN_OK);
    EXPECT_EQ(font.fontSize, c.nativeSize);
    EXPECT_EQ(font.widthMult, c.nativeMult);
    EXPECT_EQ(After(received, received + 3), Mode(c.mode));
    received += 3;
  }
}

TEST_F(Oneil8iTest, FontOptionsSetTheStyleBits) {
  StartPrinter();
  PrnJob job = Open();
  const struct {
    int italic, bold, underline;
    uint8_t mode;
  } cases[] = {{1, 1, 1, 0xC8}, {0, 1, 0, 0x08}, {1, 0, 0, 0x40}, {0, 0, 5, 0x80}, {0, 0, 0, 0x00}};
  size_t received = kOpenBytes.size();
  for (const auto& c : cases) {
    EXPECT_EQ(PrnSetFontOptions(job, c.italic, c.bold, c.underline), PRN_OK);
    EXPECT_EQ(After(received, received + 3), Mode(c.mode));
    received += 3;
  }
  // The face and pitch chosen before are kept.
  PrnSetFont(job, 16, u"Elite");
  PrnSetFontOptions(job, 0, 1, 0);
  EXPECT_EQ(After(received, received + 6), Mode(0x21) + Mode(0x29));
}

TEST_F(Oneil8iTest, PageExtentFollowsThePaper) {
  const struct {
    const char16_t* paper;
    int height;
  } cases[] = {{u"8.5 x 7", 360}, {u"Letter (8.5 x 11)", 540}, {u"", 540}, {u"8.5 x 7 ", 540}};
  for (const auto& c : cases) {
    StartPrinter(sim::Oneil8iStatus::Ready, c.paper);
    PrnJob job = Open();
    int width = 0, height = 0;
    EXPECT_EQ(PrnGetPageExtent(job, &width, &height), PRN_OK);
    EXPECT_EQ(width, 480);
    EXPECT_EQ(height, c.height);
    Close();
  }
}

TEST_F(Oneil8iTest, MeasuresAFixedPitch) {
  StartPrinter();
  PrnJob job = Open();
  const struct {
    int count, width;
  } cases[] = {{3, 18}, {10, 30}, {0, 0}, {-1, 0}};
  for (const auto& c : cases) {
    int width = -1;
    EXPECT_EQ(PrnGetCharsWidth(job, u"ABCDE", c.count, &width), PRN_OK);
    EXPECT_EQ(width, c.width) << "count " << c.count;
  }
}

TEST_F(Oneil8iTest, TheDriverDescribesItself) {
  DriverLibrary driver("drv-oneil-8i");
  ASSERT_TRUE(driver.loaded());
  const DriverInfo info = ReadDriverInfo(driver.Entry<PFN_DrvGetDriverInfo>("DrvGetDriverInfo"));
  EXPECT_EQ(info.result, 0);
  EXPECT_EQ(info.name, u"Oneil 8i");
  EXPECT_EQ(info.version, u"1.0");
  EXPECT_EQ(info.papers, (std::vector<std::u16string>{u"Letter (8.5 x 11)", u"8.5 x 7"}));
  EXPECT_EQ(info.margins, std::vector<std::u16string>{u"0"});
  EXPECT_EQ(info.modes, std::vector<std::u16string>{u"Standard"});
  PrnPrintCap cap{};
  EXPECT_EQ(driver.Entry<PFN_PrnGetPrintCap>("PrnGetPrintCap")(nullptr, &cap), 0);
  EXPECT_EQ(ValuesOf(cap), (PrintCapValues{0, 0, 0, 60, 60, 1}));
  EXPECT_EQ(ExportedOptionalEntries(driver),
            (std::vector<std::string>{"PrnGetPrinterStatus", "PrnSetOption", "PrnSetFontEx"}));
}

TEST_F(Oneil8iTest, EntriesWithoutAJob) {
  DriverLibrary driver("drv-oneil-8i");
  ASSERT_TRUE(driver.loaded());
  const NullJobAnswers answers = AnswersWithoutAJob(driver);
  const std::map<std::string, int> expected = {
      {"PrnClose", 1},         {"PrnNewPage", 1},       {"PrnDrawBitmap", 9},       {"PrnDrawBitmapStretch", 9},
      {"PrnDrawChars", 9},     {"PrnWrite", 1},         {"PrnDrawLine", 9},         {"PrnDrawRectangle", 9},
      {"PrnDrawRectangleFrame", 9}, {"PrnGetPageExtent", 1}, {"PrnSetFont", 1},    {"PrnSetOrientation", 9},
      {"PrnGetCharHeight", 0}, {"PrnGetCharsWidth", 1}, {"PrnSetFontOptions", 0},   {"PrnDrawLogo", 9},
      {"PrnDrawBarCode", 9},   {"PrnGetPrinterStatus", 1}, {"PrnSetOption", 9},     {"PrnSetFontEx", 0},
  };
  EXPECT_EQ(answers.results, expected);
  EXPECT_FALSE(answers.outputsTouched);
}

TEST_F(Oneil8iTest, WhatThePrinterCannotDoIsRefusedWithoutSendingAnything) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  printer.WaitForBytes(kOpenBytes.size());
  const int type = 0;
  EXPECT_EQ(PrnDrawChars(job, u"A", 0, 0), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawLine(job, 0, 0, 10, 10), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawRectangle(job, 0, 0, 10, 10), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawRectangleFrame(job, 0, 0, 10, 10), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnSetOrientation(job, 1), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawLogo(job, 0, 0, 1, 1, u"1"), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawBarCode(job, 0, 0, &type, u"123", 50, 1, 2, 1), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnSetOption(job, 2, 1), PRN_ERR_BAD_OPTION); // the driver's 9, as the print manager reports it
  EXPECT_EQ(PrnGetDeviceContext(job), nullptr);
  EXPECT_EQ(PrnNewPage(job), PRN_OK); // a form feed closes the list
  EXPECT_EQ(After(0, kOpenBytes.size() + 1), kOpenBytes + "\x0C");
}

TEST_F(Oneil8iTest, OpenResults) {
  auto& printer = StartPrinter();
  PrnJob existing = reinterpret_cast<PrnJob>(0x1);
  EXPECT_EQ(PrnOpenByConfig(&existing), PRN_ERR_ALREADY_OPEN);
  EXPECT_EQ(existing, reinterpret_cast<PrnJob>(0x1));

  // A printer nobody answers for: the port does not open, the user is told,
  // and the job is handed back for PrnClose to release.
  const int port = printer.port();
  printer.Stop();
  WriteLoopbackConfig(u"drv-oneil-8i.dll", port);
  PrnJob job = nullptr;
  EXPECT_EQ(PrnOpenByConfig(&job), PRN_ERR_PORT);  // the port failure, never the port library's 3 ("already open")
  ASSERT_NE(job, nullptr);
  const auto boxes = boxes_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error in OutLibOpen");
  EXPECT_NE(PrnClose(job), PRN_OK); // the reset cannot be sent either
  EXPECT_TRUE(sleeps_.sleeps().empty()); // no wake-up for a port that is not open
}

TEST_F(Oneil8iTest, APageOfTextThroughThePageLayerReadsBackAtItsCells) {
  auto& printer = StartPrinter(sim::Oneil8iStatus::Ready, u"8.5 x 7");
  PrnJob job = nullptr;
  ASSERT_EQ(PagOpenByConfig(&job), PRN_OK);
  int columns = 0, lines = 0;
  PagGetPageExtent(job, &columns, &lines);
  EXPECT_EQ(columns, 80);
  EXPECT_EQ(lines, 40);
  EXPECT_EQ(PagPrintLine(job, u"Hello 8i"), PRN_OK);
  EXPECT_EQ(PagSetFontOptions(job, 0, 1, 1), PRN_OK);
  EXPECT_EQ(PagPrintLine(job, u"Bold"), PRN_OK);
  EXPECT_EQ(PagNewPage(job), PRN_OK);
  EXPECT_EQ(PagClose(job), PRN_OK);
  // The page's 28 bytes: the font set twice, both lines with the bold font
  // between them, the form feed and the reset of the close.
  printer.WaitForBytes(kOpenBytes.size() + 28);
  const std::string stream = printer.received();
  EXPECT_NE(stream.find("Hello 8i\r\n\x1B!\x88" "Bold\r\n\x0C"), std::string::npos);

  const decode::DecodeResult page = decode::DecodeOneil8i(stream);
  ASSERT_TRUE(page.ok()) << page.error;
  ASSERT_EQ(page.pages.size(), 1u);
  const int scale = decode::kOneil8iScale;
  const auto& image = page.pages[0];
  EXPECT_EQ(image.width, 480 * scale);
  EXPECT_EQ(image.height, 2 * 9 * scale);
  // Ink in every cell that holds a letter, none in the space or past the text.
  auto inked = [&](int column, int line) {
    return decode::test::InkIn(image, column * 6 * scale, line * 9 * scale, 6 * scale, 9 * scale) > 0;
  };
  for (int column = 0; column < 10; ++column)
    EXPECT_EQ(inked(column, 0), column < 8 && column != 5) << "column " << column;
  for (int column = 0; column < 6; ++column) EXPECT_EQ(inked(column, 1), column < 4) << "column " << column;
  // Underlined: the last row of each cell of the second line is black.
  for (int x = 0; x < 4 * 6 * scale; ++x) EXPECT_TRUE(image.Dot(x, 2 * 9 * scale - 1)) << x;
}

} // namespace
} // namespace quillory::test
