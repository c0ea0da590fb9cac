/*
 * Encodes barcode data with zint and copies the resulting bitmap dot by dot into a page image.
 * SymbologyForBarcodeType translates the driver's type number for the caller, and DrawBarcode
 * takes the symbology from there, adjusts it for data that includes a check digit, and reports
 * each failure as text in *problem.
 */
#include "tools/decoders/barcode_drawing.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace quillory::decode {
namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// Longest data handed to the encoder: more than any symbology holds.
constexpr std::size_t kMaxData = 4096;

// Retail symbols given with their check digit are checked rather than
// extended by one.
int WithCheckDigit(int symbology, std::size_t length) {
  // Thirteen digits already end in their check digit; twelve stay BARCODE_EANX, and zint adds it.
  if (symbology == BARCODE_EANX && (length == 8 || length == 13)) return BARCODE_EANX_CHK;
  if (symbology == BARCODE_UPCA && length == 12) return BARCODE_UPCA_CHK;
  if (symbology == BARCODE_UPCE && length == 8) return BARCODE_UPCE_CHK;
  return symbology;
}

}  // namespace

int SymbologyForBarcodeType(int type) {
  switch (type) {
    case 0: return BARCODE_CODE39;
    case 1: case 2: case 3: case 4: case 6: return BARCODE_CODE128;
    case 5: return BARCODE_C25INTER;
    case 7: return BARCODE_UPCA;
    case 8: return BARCODE_UPCE;
    // Both share one symbology, as zint tells them apart by the length of the data.
    case 9: case 10: return BARCODE_EANX;
    case 11: return BARCODE_CODABAR;
    case 14: return BARCODE_PDF417;
    case 18: return BARCODE_QRCODE;
    default: return 0;
  }
}

bool DrawBarcode(const BarcodeDrawing& barcode, PageImage* out, std::string* problem) {
  if (barcode.data.empty()) {
    *problem = "barcode without data";
    return false;
  }
  if (barcode.data.size() > kMaxData) {
    *problem = "barcode data too long";
    return false;
  }
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) {
    *problem = "no memory for the barcode";
    return false;
  }
  const int module = std::clamp(barcode.moduleDots, 1, 8);
  symbol->symbology = WithCheckDigit(barcode.symbology, barcode.data.size());
  symbol->input_mode = DATA_MODE;  // the bytes as they are
  // A module of 3 dots gives scale 1.5 and so three pixels.
  symbol->scale = static_cast<float>(module) / 2.0f;  // raster output: two pixels per module at scale 1
  symbol->show_hrt = barcode.showText ? 1 : 0;
  // zint counts height in modules: 50 dots at 2 dots a module are 25. Without a height, zint
  // chooses its own.
  if (barcode.barHeightDots > 0)
    symbol->height = static_cast<float>(std::max(1, barcode.barHeightDots / module));
  const int encoded = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(barcode.data.data()),
                                                 static_cast<int>(barcode.data.size()), 0);
  // Codes below ZINT_ERROR are warnings, and their symbol is still drawn.
  if (encoded >= ZINT_ERROR || !symbol->bitmap) {
    *problem = std::string("barcode not encodable: ") + symbol->errtxt;
    return false;
  }
  if (!PageImage::Make(symbol->bitmap_width, symbol->bitmap_height, out)) {
    *problem = "barcode too large";
    return false;
  }
  const unsigned char* pixels = symbol->bitmap;
  for (int y = 0; y < symbol->bitmap_height; ++y)
    for (int x = 0; x < symbol->bitmap_width; ++x) {
      // The bitmap has three bytes a pixel and no padding: at width 100, x 5 and y 2 start at byte
      // 615.
      const unsigned char* rgb = pixels + (static_cast<std::size_t>(y) * symbol->bitmap_width + x) * 3;
      if (rgb[0] < 128 && rgb[1] < 128 && rgb[2] < 128) out->SetDot(x, y);
    }
  return true;
}

}  // namespace quillory::decode
