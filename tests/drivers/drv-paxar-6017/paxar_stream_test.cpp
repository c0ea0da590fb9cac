// What drv-paxar-6017 sends: the open sequence, fonts, bitmap rows, the logo
// and barcodes byte for byte; its answers without a job and to what it does
// not support; PrnRead.
#include "tests/drivers/drv-paxar-6017/paxar_fixture.h"

#include "interfaces/outlib.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/owned_handles.h"

#include <cstring>

namespace quillory::test {
namespace {

std::string Font(char code) { return std::string("\x1Bk") + code; }

TEST_F(PaxarTest, OpenPreparesThePrinterAndCloseSendsNothing) {
  StartPrinter();
  PrnJob job = Open();
  const unsigned char text[] = {'L', 'a', 'b', 'e', 'l', '\r', '\n'};
  EXPECT_EQ(PrnWrite(job, text, sizeof text), PRN_OK);
  EXPECT_EQ(PrnNewPage(job), PRN_OK);
  EXPECT_EQ(CloseAndReceive(), "Label\r\n\x0C");
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(PaxarTest, FontsFollowThePointSizeTheNativeSizeAndBold) {
  StartPrinter();
  PrnJob job = Open();
  std::string expected;
  // PrnSetFont: the font code by point size, then the bold form.
  const struct {
    int points;
    char code;
    int width;
    int boldOn;  // bold option afterwards: 1 on, 0 off, -1 not sent
    char boldCode;
  } fonts[] = {
      {10, '5', 8, 1, '4'}, {12, '3', 10, 1, '2'}, {18, '3', 10, 0, '3'}, {19, '1', 16, 1, 0},
      {-1, '1', 16, 0, 0},  {0, '5', 8, 0, '5'},   {11, '5', 8, -1, 0},
  };
  for (const auto& f : fonts) {
    SCOPED_TRACE(testing::Message() << f.points << " points");
    EXPECT_EQ(PrnSetFont(job, f.points, u"Courier"), PRN_OK);
    expected += Font(f.code);
    int width = 0, height = 0;
    EXPECT_EQ(PrnGetCharsWidth(job, u"0123456789", 20, &width), PRN_OK);
    EXPECT_EQ(width, 10 * f.width);
    EXPECT_EQ(PrnGetCharHeight(job, &height), PRN_OK);
    EXPECT_EQ(height, 21);
    if (f.boldOn >= 0) {
      EXPECT_EQ(PrnSetFontOptions(job, 1, f.boldOn, 1), PRN_OK); // italic and underline do nothing
      if (f.boldCode) expected += Font(f.boldCode);
    }
  }
  // PrnSetFontEx: native sizes pick the code with bold; point sizes go to PrnSetFont.
  const struct {
    int type, size, bold;
    char code;
  } natives[] = {{1, 15, 1, '1'}, {1, 16, 1, '2'}, {1, 21, 0, '3'}, {1, 22, 1, '4'}, {1, 40, 0, '5'}, {0, 10, 1, '5'}};
  for (const auto& n : natives) {
    PrnFontEx font{};
    font.fontSizeType = n.type;
    font.fontSize = n.size;
    font.bold = n.bold;
    EXPECT_EQ(PrnSetFontEx(job, &font), PRN_OK);
    EXPECT_EQ(font.fontSize, n.size); // the record is left as it was
    expected += Font(n.code);
  }
  EXPECT_EQ(CloseAndReceive(), expected);
}

// A one-bit bitmap of width x height dots whose row r holds the byte r + 1
// in every byte (bottom-up storage when asked).
OwnedBitmap RowBitmap(int width, int height, bool topDown = true) {
  OwnedBitmap bitmap(qyCreateBitmap(width, height, 1, topDown ? 1 : 0));
  for (int row = 0; row < height; ++row) {
    QyBitmapInfo info{};
    qyGetBitmapInfo(bitmap.get(), &info);
    std::memset(qyBitmapRow(bitmap.get(), row), row + 1, static_cast<size_t>(info.rowBytes));
  }
  return bitmap;
}

std::string RowCommand(int fill, size_t bytes) {
  std::string row("\x1BV\x01\x00", 4);
  row += std::string(bytes, static_cast<char>(fill));
  row += std::string(72 - bytes, '\0');
  return row;
}

TEST_F(PaxarTest, BitmapRowsAreCutOrPaddedTo72Bytes) {
  StartPrinter();
  PrnJob job = Open();
  const OwnedBitmap wide = RowBitmap(800, 2);    // 100 bytes a row
  const OwnedBitmap narrow = RowBitmap(320, 2);  // 40 bytes a row
  const OwnedBitmap upside = RowBitmap(32, 2, /*topDown=*/false);
  EXPECT_EQ(PrnDrawBitmap(job, wide.get(), 50, 50), PRN_OK);
  EXPECT_EQ(PrnDrawBitmap(job, narrow.get(), 0, 0), PRN_OK);
  EXPECT_EQ(PrnDrawBitmap(job, upside.get(), 0, 0), PRN_OK); // top row first, however stored
  EXPECT_EQ(CloseAndReceive(), RowCommand(1, 72) + RowCommand(2, 72) + RowCommand(1, 40) + RowCommand(2, 40) +
                                   RowCommand(1, 4) + RowCommand(2, 4));
}

TEST_F(PaxarTest, BitmapsOfOtherDepthsAreReducedToOneBit) {
  StartPrinter();
  PrnJob job = Open();
  // 24 bits: a white dot stays blank, any other colour prints.
  OwnedBitmap colour(qyCreateBitmap(16, 1, 24, 1));
  uint8_t* row = qyBitmapRow(colour.get(), 0);
  std::memset(row, 0xFF, 16 * 3);
  row[0] = 0x10;          // dot 0 blue-ish: black
  row[9 * 3 + 2] = 0x00;  // dot 9 without red: black
  EXPECT_EQ(PrnDrawBitmap(job, colour.get(), 0, 0), PRN_OK);
  std::string expected("\x1BV\x01\x00\x80\x40", 6);
  expected += std::string(70, '\0');
  EXPECT_EQ(CloseAndReceive(), expected);
}

TEST_F(PaxarTest, BarcodesSendTheSymbologyDigitLengthAndBarHeight) {
  StartPrinter();
  PrnJob job = Open();
  const struct {
    int type;
    const char16_t* data;
    int height;
    int visible;
    std::string header;
  } cases[] = {
      {7, u"012345678905", 50, 1, std::string("\x1BZ4\x0C\x65", 5)}, // 50 x 2.032 = 101.6
      {0, u"ABC", 5, 0, std::string("\x1Bz1\x03\x14", 5)},         // raised to 20
      {1, u"A", 10, 1, std::string("\x1BZ2\x01\x14", 5)},
      {2, u"B", 20, 1, std::string("\x1BZ2\x01\x28", 5)},           // 40.64
      {3, u"12", 20, 1, std::string("\x1BZ2\x02\x28", 5)},
      {4, u"C", 20, 1, std::string("\x1BZ2\x01\x28", 5)},
      {5, u"1234", 20, 1, std::string("\x1BZ3\x04\x28", 5)},
      {6, u"D", 20, 1, std::string("\x1BZ2\x01\x28", 5)},
      {8, u"0123456", 20, 1, std::string("\x1BZ4\x07\x28", 5)},
      {9, u"5901234123457", 20, 1, std::string("\x1BZ4\x0D\x28", 5)},
      {10, u"96385074", 20, 1, std::string("\x1BZ4\x08\x28", 5)},
      {11, u"A40156B", 20, 0, std::string("\x1Bz5\x07\x28", 5)},
      {0, u"TALL", 200, 1, std::string("\x1BZ1\x04\xFF", 5)},         // 406 dots: as tall as one byte allows
      {0, u"NEG", -30, 1, std::string("\x1BZ1\x03\x14", 5)},
  };
  std::string expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    EXPECT_EQ(PrnDrawBarCode(job, 10, 20, &c.type, c.data, c.height, 3, 7, c.visible), PRN_OK);
    expected += c.header;
    for (const char16_t* p = c.data; *p; ++p) expected += static_cast<char>(*p);
  }
  // Types the printer does not have, and data too long for the length byte,
  // give 10 and send nothing.
  for (int type : {12, 13, 14, 18, -1, 99}) EXPECT_EQ(PrnDrawBarCode(job, 0, 0, &type, u"1", 50, 1, 1, 1), PRN_ERR_BAD_OPTION);
  EXPECT_EQ(PrnDrawBarCode(job, 0, 0, nullptr, u"1", 50, 1, 1, 1), PRN_ERR_BAD_OPTION);
  const int code39 = 0;
  const std::u16string tooLong(256, u'1');
  EXPECT_EQ(PrnDrawBarCode(job, 0, 0, &code39, tooLong.c_str(), 50, 1, 1, 1), PRN_ERR_BAD_OPTION);
  EXPECT_EQ(PrnDrawLogo(job, 5, 5, 2, 2, u"7"), PRN_OK); // always the stored logo 0
  expected += "\x1BLg0";
  EXPECT_EQ(CloseAndReceive(), expected);
}

TEST_F(PaxarTest, TheDriverDescribesItselfAndAnswersWithoutAJob) {
  DriverLibrary driver("drv-paxar-6017");
  ASSERT_TRUE(driver.loaded());
  const DriverInfo info = ReadDriverInfo(driver.Entry<PFN_DrvGetDriverInfo>("DrvGetDriverInfo"));
  EXPECT_EQ(info.name, u"HandiPrint 6017");
  EXPECT_EQ(info.version, u"1.0");
  EXPECT_EQ(info.papers, std::vector<std::u16string>{u"Cont. feed"});
  EXPECT_EQ(info.margins, std::vector<std::u16string>{u"0"});
  EXPECT_EQ(info.modes, std::vector<std::u16string>{u"Standard"});
  PrnPrintCap cap{};
  EXPECT_EQ(driver.Entry<PFN_PrnGetPrintCap>("PrnGetPrintCap")(nullptr, &cap), 0);
  EXPECT_EQ(ValuesOf(cap), (PrintCapValues{0, 0, 0, 203, 203, 1}));
  EXPECT_EQ(ExportedOptionalEntries(driver), (std::vector<std::string>{"PrnGetPrinterStatus", "PrnSetOption",
                                                                       "PrnSetFontEx", "PrnRead", "PrnReadMagCard"}));
  const NullJobAnswers answers = AnswersWithoutAJob(driver);
  const std::map<std::string, int> expected = {
      {"PrnClose", 1},         {"PrnNewPage", 1},       {"PrnDrawBitmap", 0},       {"PrnDrawBitmapStretch", 0},
      {"PrnDrawChars", 9},     {"PrnWrite", 1},         {"PrnDrawLine", 9},         {"PrnDrawRectangle", 9},
      {"PrnDrawRectangleFrame", 9}, {"PrnGetPageExtent", 1}, {"PrnSetFont", 0},    {"PrnSetOrientation", 9},
      {"PrnGetCharHeight", 0}, {"PrnGetCharsWidth", 1}, {"PrnSetFontOptions", 0},   {"PrnDrawLogo", 1},
      {"PrnDrawBarCode", 0},   {"PrnGetPrinterStatus", 9}, {"PrnSetOption", 9},     {"PrnSetFontEx", 0},
      {"PrnRead", 1},          {"PrnReadMagCard", 9},
  };
  EXPECT_EQ(answers.results, expected);
  EXPECT_FALSE(answers.outputsTouched);
}

TEST_F(PaxarTest, WhatThePrinterCannotDoIsRefusedWithoutSendingAnything) {
  StartPrinter();
  PrnJob job = Open();
  int status = -7;
  EXPECT_EQ(PrnDrawChars(job, u"A", 0, 0), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawLine(job, 0, 0, 10, 10), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawRectangle(job, 0, 0, 10, 10), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnDrawRectangleFrame(job, 0, 0, 10, 10), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnSetOrientation(job, 1), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnGetPrinterStatus(job, &status), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnReadMagCard(job, 0, 0, 0, 0, 0, 0, 0, 0), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(PrnSetOption(job, 3, 1), PRN_ERR_BAD_OPTION);
  EXPECT_EQ(status, -7);
  int width = 0, height = 0;
  EXPECT_EQ(PrnGetPageExtent(job, &width, &height), PRN_OK);
  EXPECT_EQ(width, 568);
  EXPECT_EQ(height, 32000);
  EXPECT_EQ(CloseAndReceive(), "");
}

TEST_F(PaxarTest, PrnReadHandsOverWhatThePrinterSends) {
  StartPrinter("OK42");
  PrnJob job = Open(); // the open sequence makes the printer answer
  unsigned char buffer[16] = {};
  int length = sizeof buffer;
  EXPECT_EQ(PrnRead(job, buffer, &length, 2000), PRN_OK);
  ASSERT_GE(length, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "OK42");
  CloseAndReceive();
}

TEST_F(PaxarTest, OpenResults) {
  auto& printer = StartPrinter();
  PrnJob existing = reinterpret_cast<PrnJob>(0x1);
  EXPECT_EQ(PrnOpenByConfig(&existing), PRN_ERR_ALREADY_OPEN);
  EXPECT_EQ(existing, reinterpret_cast<PrnJob>(0x1));
  EXPECT_EQ(printer.connectionCount(), 0);

  // Nothing listens on the configured port: the user is told, the job is
  // handed back and released by PrnClose.
  int unused = 0;
  {
    TcpCapture gone;
    unused = gone.port();
  }
  WriteLoopbackConfig(u"drv-paxar-6017.dll", unused);
  PrnJob job = nullptr;
  EXPECT_EQ(PrnOpenByConfig(&job), PRN_ERR_PORT);  // the port failure, never the port library's 3 ("already open")
  ASSERT_NE(job, nullptr);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "Error in OutLibOpen");
  PrnClose(job);
}

} // namespace
} // namespace quillory::test
