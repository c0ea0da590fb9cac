// A label printed on drv-paxar-6017 through the page layer, read back from
// the stream: text in its character cells, the bitmap dot for dot, the
// barcode as a scanner reads it, the logo's place.
#include "tests/drivers/drv-paxar-6017/paxar_fixture.h"
#include "tests/support/barcode_reader.h"
#include "tests/tools/decoders/page_ink.h"
#include "tools/decoders/paxar_decoder.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/owned_handles.h"

namespace quillory::test {
namespace {

bool Inked(const decode::PageImage& page, int left, int top, int width, int height) {
  return decode::test::InkIn(page, left, top, width, height) > 0;
}

TEST_F(PaxarTest, ALabelReadsBackFromTheStream) {
  StartPrinter();
  PrnJob job = nullptr;
  ASSERT_EQ(PagOpenByConfig(&job), PRN_OK);
  job_ = job;
  int columns = 0, lines = 0;
  PagGetPageExtent(job, &columns, &lines);
  EXPECT_EQ(columns, 56); // 568 / 10
  EXPECT_EQ(lines, 1523); // 32000 / 21
  EXPECT_EQ(PagPrintLine(job, u"Item 42"), PRN_OK);
  EXPECT_EQ(PagSetFontOptions(job, 0, 1, 0), PRN_OK); // bold: font 2, 12 dots a character
  EXPECT_EQ(PagPrintLine(job, u"PAID"), PRN_OK);
  const int code128 = 2;
  EXPECT_EQ(PagBarCode(job, &code128, u"QUILLORY-11", 40, 1, 3, 1), PRN_OK);
  OwnedBitmap bitmap(qyCreateBitmap(16, 3, 1, 1));
  qyBitmapRow(bitmap.get(), 0)[0] = 0xF0;
  qyBitmapRow(bitmap.get(), 2)[1] = 0x0F;
  EXPECT_EQ(PrnDrawBitmap(job, bitmap.get(), 0, 0), PRN_OK);
  EXPECT_EQ(PagDrawLogo(job, 1, 1, u"0"), PRN_OK);
  EXPECT_EQ(PagNewPage(job), PRN_OK);
  EXPECT_EQ(PagClose(job), PRN_OK);
  job_ = nullptr;

  const std::string stream = printer_->WaitForBytes();
  const decode::PaxarDecodeResult decoded = decode::DecodePaxar(stream);
  ASSERT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
  ASSERT_EQ(decoded.pages.size(), 1u);
  const decode::PageImage& page = decoded.pages[0];
  EXPECT_EQ(page.width, 576);

  // "Item 42" in font 3 cells of 10 x 21, "PAID" in bold font 2 cells of 12 x 21.
  for (int column = 0; column < 9; ++column)
    EXPECT_EQ(Inked(page, column * 10, 0, 10, 21), column < 7 && column != 4) << "line 1 column " << column;
  for (int column = 0; column < 6; ++column)
    EXPECT_EQ(Inked(page, column * 12, 21, 12, 21), column < 4) << "line 2 column " << column;

  ASSERT_EQ(decoded.barcodes.size(), 1u);
  const auto& barcode = decoded.barcodes[0];
  EXPECT_EQ(barcode.digit, '2');
  EXPECT_EQ(barcode.barHeight, 81); // 40 x 2.032
  EXPECT_EQ(barcode.top, 42);
  EXPECT_EQ(ReadBarcodes(page), std::vector<std::string>{"CODE-128:QUILLORY-11"});

  // The bitmap's three rows follow the barcode, dot for dot; then the logo box.
  int bitmapTop = -1;
  for (int y = barcode.top; y < page.height && bitmapTop < 0; ++y)
    if (page.Row(y)[0] == 0xF0 && page.Row(y)[1] == 0 && page.Row(y + 1)[0] == 0 && page.Row(y + 2)[1] == 0x0F)
      bitmapTop = y;
  ASSERT_GT(bitmapTop, barcode.top);
  for (int y = bitmapTop; y < bitmapTop + 3; ++y)
    for (int i = 2; i < page.rowBytes; ++i) EXPECT_EQ(page.Row(y)[i], 0) << "row " << y;
  EXPECT_EQ(page.height, bitmapTop + 3 + decode::kLogoBoxHeight);
  EXPECT_TRUE(Inked(page, 0, bitmapTop + 3, decode::kLogoBoxWidth, 1)); // the box's top edge
}

} // namespace
} // namespace quillory::test
