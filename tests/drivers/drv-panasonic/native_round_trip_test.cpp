// A receipt printed on drv-panasonic through the page layer, as the simulated
// printer received it, read back from the captured bytes: text in its
// character cells, the bitmap dot for dot, the barcode as a scanner reads it.
#include "tests/drivers/drv-panasonic/native_fixture.h"
#include "tests/support/barcode_reader.h"
#include "tests/tools/decoders/page_ink.h"
#include "tools/decoders/panasonic_native_decoder.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/owned_handles.h"

namespace quillory::test {
namespace {

bool Inked(const decode::PageImage& page, int left, int top, int width, int height) {
  return decode::test::InkIn(page, left, top, width, height) > 0;
}

TEST_F(PanasonicNativeTest, AReceiptReadsBackFromWhatThePrinterReceived) {
  auto& printer = StartPrinter();
  const auto capture = root_.File("received.bin");
  ASSERT_TRUE(printer.CaptureTo(capture.string()));
  PrnJob job = nullptr;
  ASSERT_EQ(PagOpenByConfig(&job), PRN_OK);
  int columns = 0, lines = 0;
  PagGetPageExtent(job, &columns, &lines);
  EXPECT_EQ(columns, 32);  // 384 / 12
  EXPECT_EQ(lines, 5461);  // 65535 / 12
  EXPECT_EQ(PagPrintLine(job, u"Total 9.50"), PRN_OK);
  EXPECT_EQ(PagSetFont(job, 18, u"Courier"), PRN_OK); // size code 4: 24 x 24 cells
  EXPECT_EQ(PagPrintLine(job, u"THANKS"), PRN_OK);
  const int code128 = 2;
  EXPECT_EQ(PagBarCode(job, &code128, u"R-2024-11", 40, 1, 3, 0), PRN_OK);
  OwnedBitmap bitmap(qyCreateBitmap(16, 2, 1, 1));
  qyBitmapRow(bitmap.get(), 0)[0] = 0xC3;
  qyBitmapRow(bitmap.get(), 1)[1] = 0x81;
  EXPECT_EQ(PrnDrawBitmap(job, bitmap.get(), 0, 0), PRN_OK);
  EXPECT_EQ(PagDrawLogo(job, 1, 1, u"2"), PRN_OK);
  EXPECT_EQ(PagClose(job), PRN_OK);
  printer.Stop();

  const auto decoded = decode::DecodePanasonicNative(root_.ReadFile("received.bin"));
  ASSERT_TRUE(decoded.ok()) << decoded.error << " at " << decoded.errorOffset;
  EXPECT_EQ(decoded.packets.handshakes, 1);
  ASSERT_EQ(decoded.pages.size(), 1u);
  const decode::PageImage& page = decoded.pages[0];
  EXPECT_EQ(page.width, 384);

  for (int column = 0; column < 12; ++column)
    EXPECT_EQ(Inked(page, column * 12, 0, 12, 12), column < 10 && column != 5) << "line 1 column " << column;
  for (int column = 0; column < 8; ++column)
    EXPECT_EQ(Inked(page, column * 24, 12, 24, 24), column < 6) << "line 2 column " << column;

  ASSERT_EQ(decoded.barcodes.size(), 1u);
  EXPECT_EQ(decoded.barcodes[0].text, "R-2024-11");
  EXPECT_EQ(decoded.barcodes[0].line, 36);
  EXPECT_EQ(ReadBarcodes(page), std::vector<std::string>{"CODE-128:R-2024-11"});

  // The bitmap's two lines, then the logo's box.
  int bitmapTop = -1;
  for (int y = 36; y + 1 < page.height && bitmapTop < 0; ++y)
    if (page.Row(y)[0] == 0xC3 && page.Row(y)[1] == 0 && page.Row(y + 1)[0] == 0 && page.Row(y + 1)[1] == 0x81)
      bitmapTop = y;
  ASSERT_GT(bitmapTop, 36);
  EXPECT_EQ(decoded.logos, std::vector<int>{2});
  EXPECT_EQ(page.height, bitmapTop + 2 + 48);
}

} // namespace
} // namespace quillory::test
