// Barcodes: the type table, and printed symbols read back by zbar from the
// decoded PCL and Star streams.
#include "platform/text.h"
#include "tests/support/barcode_reader.h"
#include "tests/vellum/report_printing_fixture.h"
#include "vellum/layout/barcode_symbol.h"

#include <zint.h>

using namespace quillory;
using namespace quillory::test;
using namespace quillory::vellum;

namespace {

using Found = std::vector<std::string>;

// Follows a barcode from its type text to a symbology, from its data to an encoded symbol, and
// from markup to a printed page that is scanned again. The first two tests call the lookup and the
// encoder directly; the printing tests go through Print and decode the printer's stream.
// ReadBarcodes gives "symbology:data" strings, and the expected lists are in alphabetical order,
// not in the order of the markup.
TEST(BarcodeKinds, TypeTextsNameASymbologyOrADriverNumber) {
  struct Case {
    const char* type;
    int symbology; // 0: none
    // Empty when the text is neither a known name nor wholly a number. A number passes through
    // even without a symbology: "7" gives 7 and "-1" gives -1, but "12x" gives nothing.
    std::optional<int> driverType;
  } cases[] = {
      {"CODE39", BARCODE_CODE39, 0},     {"code128", BARCODE_CODE128, 2}, {"Code-128", BARCODE_CODE128, 2},
      {"EAN13", BARCODE_EANX, 9},        {"ean-13", BARCODE_EANX, 9},     {"UPCA", BARCODE_UPCA, 10},
      {"UPC-A", BARCODE_UPCA, 10},       {"I25", BARCODE_C25INTER, 5},    {"CODABAR", BARCODE_CODABAR, 11},
      {"QRCODE", BARCODE_QRCODE, 18},    {"qr", BARCODE_QRCODE, 18},      {"2", BARCODE_CODE128, 2},
      {" 18 ", BARCODE_QRCODE, 18},      {"7", 0, 7},                     {"PDF999", 0, std::nullopt},
      {"", 0, std::nullopt},             {"12x", 0, std::nullopt},        {"-1", 0, -1},
  };
  for (const auto& c : cases) {
    const BarcodeKind* kind = FindBarcodeKind(c.type);
    EXPECT_EQ(kind ? kind->zintSymbology : 0, c.symbology) << c.type;
    EXPECT_EQ(DriverBarcodeType(c.type), c.driverType) << c.type;
  }
}

TEST(BarcodeKinds, DataASymbologyCannotCarryGivesNoSymbol) {
  EXPECT_FALSE(EncodeBarcode(*FindBarcodeKind("EAN13"), u"12"));
  EXPECT_FALSE(EncodeBarcode(*FindBarcodeKind("EAN13"), u"40063813339x"));
  EXPECT_FALSE(EncodeBarcode(*FindBarcodeKind("EAN13"), u"4006381333932")); // wrong check digit
  EXPECT_FALSE(EncodeBarcode(*FindBarcodeKind("UPCA"), u"1234"));
  EXPECT_FALSE(EncodeBarcode(*FindBarcodeKind("I25"), u"12AB"));
  EXPECT_FALSE(EncodeBarcode(*FindBarcodeKind("CODE128"), u""));
  // Twelve digits are accepted and the check digit is added. The weighted sum is 20 + 3 * 23 = 89,
  // so 1 completes it to 90, which is why the same number ending in 2 is refused above.
  auto ean = EncodeBarcode(*FindBarcodeKind("EAN13"), u"400638133393");
  ASSERT_TRUE(ean);
  // An EAN-13 symbol is 95 modules wide: 3 + 42 + 5 + 42 + 3.
  EXPECT_EQ(ean->columns, 95);
  EXPECT_EQ(ToUtf8(ean->humanText), "4006381333931");
}

// Has no set-up of its own, so each test must choose its printer before it prints.
class BarcodePrinting : public ReportPrinting {};

TEST_F(BarcodePrinting, PclBarcodesScanBackToTheirData) {
  UsePcl();
  ASSERT_EQ(Print("<barcode type=\"CODE128\" data=\"INV-2024-0042\" height=\"150\" narrow-width=\"3\" wide-width=\"6\" "
                  "text-visible=\"true\"><p>text between</p>"
                  "<barcode type=\"EAN13\" data=\"400638133393\" height=\"150\" narrow-width=\"3\">"
                  "<barcode type=\"QRCODE\" data=\"https://harborlane.example/pay/42\" narrow-width=\"6\" align=\"center\">"
                  "<barcode type=\"CODE39\" data=\"*ABC-123*\" height=\"120\" narrow-width=\"3\" align=\"right\">"
                  "<barcode type=\"bogus\" data=\"nothing\"><p>end</p>"),
            0);
  auto pages = PclPages();
  ASSERT_EQ(pages.size(), 1u);
  // The asterisks around ABC-123 are Code 39's start and stop characters and are not part of what
  // is read back. The barcode of unknown type leaves no symbol, yet the report still prints with
  // result 0.
  EXPECT_EQ(ReadBarcodes(pages[0]), (Found{"CODE-128:INV-2024-0042", "CODE-39:ABC-123", "EAN-13:4006381333931",
                                           "QR-Code:https://harborlane.example/pay/42"}));
}

TEST_F(BarcodePrinting, ReceiptPrinterBarcodesScanBackToTheirData) {
  UseStar();
  ASSERT_EQ(Print("<p align=\"center\">Receipt</p>"
                  "<barcode type=\"code128\" data=\"R-778\" height=\"100\" narrow-width=\"2\" text-visible=\"true\">"
                  "<barcode type=\"UPCA\" data=\"03600029145\" height=\"100\" narrow-width=\"2\">"
                  "<barcode type=\"18\" data=\"receipt 778\" narrow-width=\"4\">"),
            0);
  auto pages = StarPages();
  ASSERT_EQ(pages.size(), 1u);
  // Type "18" is the driver's number for a QR code, as in the table above. The eleven UPC-A digits
  // come back as twelve, with the check digit 2 added.
  EXPECT_EQ(ReadBarcodes(pages[0]), (Found{"CODE-128:R-778", "QR-Code:receipt 778", "UPC-A:036000291452"}));
}

} // namespace
