// Bitmaps, stored logos and barcodes on drv-panasonic, byte for byte.
#include "tests/drivers/drv-panasonic/native_fixture.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/owned_handles.h"

#include <cstring>

namespace quillory::test {
namespace {

std::vector<uint8_t> BitmapLinePayload(uint16_t index, std::vector<uint8_t> dots = {}) {
  std::vector<uint8_t> payload(50, 0);
  payload[0] = static_cast<uint8_t>(index & 0xFF);
  payload[1] = static_cast<uint8_t>(index >> 8);
  std::copy(dots.begin(), dots.end(), payload.begin() + 2);
  return payload;
}

TEST_F(PanasonicNativeTest, AWideBitmapPrintsItsLeft384DotsOfAShareOfItsLines) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  // 768 x 200: every row has ink in its first byte and beyond dot 384.
  OwnedBitmap bitmap(qyCreateBitmap(768, 200, 1, 1));
  for (int row = 0; row < 200; ++row) {
    qyBitmapRow(bitmap.get(), row)[0] = static_cast<uint8_t>(row);
    qyBitmapRow(bitmap.get(), row)[60] = 0xFF;
  }
  EXPECT_EQ(PrnDrawBitmap(job, bitmap.get(), 33, 44), PRN_OK);
  const auto packets = printer.packets();
  // Lines 0..99 (384 / 768 x 200); line 0 is white and not the last, so it is skipped.
  ASSERT_EQ(packets.size(), 99u);
  for (int i = 1; i < 100; ++i) {
    SCOPED_TRACE(i);
    const uint16_t index = static_cast<uint16_t>(i | (i == 99 ? 0x8000 : 0));
    ExpectPacket(packets[static_cast<size_t>(i - 1)], "PD", i, BitmapLinePayload(index, {static_cast<uint8_t>(i)}));
  }
}

TEST_F(PanasonicNativeTest, BitmapLinesCountFromEachBitmapsFirstLine) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  OwnedBitmap white(qyCreateBitmap(100, 30, 1, 1));
  EXPECT_EQ(PrnDrawBitmap(job, white.get(), 0, 0), PRN_OK); // only its last line goes out
  // 24 bits: white except one dot of the second row; the first row is skipped.
  OwnedBitmap colour(qyCreateBitmap(16, 2, 24, 1));
  std::memset(qyBitmapRow(colour.get(), 0), 0xFF, 48);
  std::memset(qyBitmapRow(colour.get(), 1), 0xFF, 48);
  qyBitmapRow(colour.get(), 1)[3 * 3] = 0x00;
  EXPECT_EQ(PrnDrawBitmap(job, colour.get(), 0, 0), PRN_OK);
  EXPECT_EQ(PrnDrawBitmap(job, nullptr, 0, 0), PRN_ERR_FAILED);
  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 2u);
  ExpectPacket(packets[0], "PD", 1, BitmapLinePayload(29 | 0x8000));
  ExpectPacket(packets[1], "PD", 2, BitmapLinePayload(1 | 0x8000, {0x10}));
  // The driver does not scale; the print manager scales the bitmap and hands it to PrnDrawBitmap.
  DriverLibrary driver("drv-panasonic");
  EXPECT_EQ(driver.Entry<PFN_PrnDrawBitmapStretch>("PrnDrawBitmapStretch")(job, white.get(), 0, 0, 10, 10),
            PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(printer.packets().size(), 2u);
}

TEST_F(PanasonicNativeTest, LogosAreNumberedByTheirIdentifierAtTheCurrentPosition) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  const struct {
    const char16_t* identifier;
    uint8_t number;
  } cases[] = {{u"3", 3}, {u"abc", 0}, {u"259", 3}, {u" 12x", 12}, {u"", 0}, {u"-1", 255}};
  for (const auto& c : cases) EXPECT_EQ(PrnDrawLogo(job, 50, 60, 2, 2, c.identifier), PRN_OK);
  EXPECT_EQ(PrnDrawChars(job, u"AB", 0, 0), PRN_OK); // 24 dots: 30 tenths of a millimetre
  EXPECT_EQ(PrnDrawLogo(job, 0, 0, 1, 1, u"7"), PRN_OK);
  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), std::size(cases) + 2);
  for (size_t i = 0; i < std::size(cases); ++i)
    ExpectPacket(packets[i], "PG", static_cast<int>(i + 1), {0, 0, 0, 0, 0, cases[i].number});
  ExpectPacket(packets.back(), "PG", static_cast<int>(packets.size()), {0, 30, 0, 0, 0, 7});
}

TEST_F(PanasonicNativeTest, BarcodesArePlacedAtTheCurrentPositionAndYAsGiven) {
  auto& printer = StartPrinter();
  PrnJob job = Open();
  EXPECT_EQ(PrnDrawChars(job, u"ABCD", 0, 0), PRN_OK); // 48 dots: 60 tenths
  const int code39 = 0;
  EXPECT_EQ(PrnDrawBarCode(job, 300, 7, &code39, u"123", 100, 0, 0, 1), PRN_OK);
  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 3u);
  const auto& parameters = packets[1];
  EXPECT_EQ(parameters.command, "PB");
  ASSERT_EQ(parameters.payload.size(), 20u);
  EXPECT_EQ(parameters.payload[1] | (parameters.payload[2] << 8), 60);   // x from the position, not from 300
  EXPECT_EQ(parameters.payload[3] | (parameters.payload[4] << 8), 7);    // y as given
  EXPECT_EQ(parameters.payload[5], 2);                                  // Code 39
  EXPECT_EQ(parameters.payload[12] | (parameters.payload[13] << 8), 254); // 100 x 2.54
  EXPECT_EQ(parameters.payload[17], 1);
  EXPECT_EQ(parameters.payload[19], 5);
  ExpectPacket(packets[2], "PT", 3, {'*', '1', '2', '3', '*'});

  // Types the printer lacks give 10; no data gives 0; neither sends anything.
  for (int type : {6, 7, 8, 12, 13, 15, 19, -1})
    EXPECT_EQ(PrnDrawBarCode(job, 0, 0, &type, u"1", 50, 1, 1, 0), PRN_ERR_BAD_OPTION) << type;
  EXPECT_EQ(PrnDrawBarCode(job, 0, 0, nullptr, u"1", 50, 1, 1, 0), PRN_ERR_BAD_OPTION);
  EXPECT_EQ(PrnDrawBarCode(job, 0, 0, &code39, u"", 50, 1, 1, 0), PRN_OK);
  EXPECT_EQ(printer.packets().size(), 3u);
}

} // namespace
} // namespace quillory::test
