#include "vellum/layout/barcode_symbol.h"

#include "platform/text.h"

#include <zint.h>

#include <charconv>
#include <memory>

namespace quillory::vellum {

namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

std::string Normalized(std::string_view type) {
  std::string out;
  for (char c : type) {
    if (c == '-' || c == '_' || c == ' ') continue;
    out.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

std::optional<int> DecimalNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool AllDigits(const std::string& data) {
  return !data.empty() && data.find_first_not_of("0123456789") == std::string::npos;
}

// What the drivers take and zint wants differ in a few symbologies: Code 39
// data is written without its "*" delimiters, and Codabar data needs its
// start and stop characters, which drivers add themselves. EAN-13 and UPC-A
// take their digits with or without the check digit, nothing shorter (zint
// would make an add-on symbol of a short EAN). Empty: data that does not fit.
std::string PrepareData(const BarcodeKind& kind, std::string data) {
  if (kind.zintSymbology == BARCODE_EANX && !(AllDigits(data) && (data.size() == 12 || data.size() == 13))) return "";
  if (kind.zintSymbology == BARCODE_UPCA && !(AllDigits(data) && (data.size() == 11 || data.size() == 12))) return "";
  if (kind.zintSymbology == BARCODE_CODE39 && data.size() >= 2 && data.front() == '*' && data.back() == '*')
    data = data.substr(1, data.size() - 2);
  if (kind.zintSymbology == BARCODE_CODABAR) {
    auto isStartStop = [](char c) { return (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd'); };
    if (data.empty() || !isStartStop(data.front()) || !isStartStop(data.back())) data = "A" + data + "A";
  }
  return data;
}

} // namespace

const std::vector<BarcodeKind>& BarcodeKinds() {
  // The driver numbers are those of the barcode type argument of
  // PrnDrawBarCode as the native drivers list them.
  static const std::vector<BarcodeKind> kKinds = {
      {"CODE39", BARCODE_CODE39, 0, false},     {"CODE128", BARCODE_CODE128, 2, false},
      {"I25", BARCODE_C25INTER, 5, false},      {"EAN13", BARCODE_EANX, 9, false},
      {"UPCA", BARCODE_UPCA, 10, false},        {"CODABAR", BARCODE_CODABAR, 11, false},
      {"QRCODE", BARCODE_QRCODE, 18, true},
  };
  return kKinds;
}

const BarcodeKind* FindBarcodeKind(std::string_view type) {
  std::string name = Normalized(type);
  if (name == "QR") name = "QRCODE";
  if (name == "ITF" || name == "INTERLEAVED2OF5") name = "I25";
  std::optional<int> number = DecimalNumber(type);
  for (const auto& kind : BarcodeKinds())
    if (name == kind.name || (number && *number == kind.driverType)) return &kind;
  return nullptr;
}

std::optional<int> DriverBarcodeType(std::string_view type) {
  if (std::optional<int> number = DecimalNumber(type)) return number;
  if (const BarcodeKind* kind = FindBarcodeKind(type)) return kind->driverType;
  return std::nullopt;
}

std::shared_ptr<const BarcodeSymbol> EncodeBarcode(const BarcodeKind& kind, std::u16string_view data) {
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol || data.empty()) return nullptr;
  const std::string bytes = PrepareData(kind, ToUtf8(data));
  if (bytes.empty()) return nullptr;
  symbol->symbology = kind.zintSymbology;
  symbol->input_mode = UNICODE_MODE;
  // One pixel per module, no text, no quiet zones: the page gives the room.
  symbol->scale = 0.5f;
  symbol->show_hrt = 0;
  symbol->whitespace_width = 0;
  symbol->border_width = 0;
  symbol->output_options = BARCODE_NO_QUIET_ZONES;
  if (kind.matrix) symbol->option_1 = 2; // QR error correction level M
  const int result = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), 0);
  if (result >= ZINT_ERROR || !symbol->bitmap || symbol->bitmap_width <= 0 || symbol->bitmap_height <= 0)
    return nullptr;
  auto out = std::make_shared<BarcodeSymbol>();
  out->linear = symbol->rows <= 1;
  out->columns = symbol->bitmap_width;
  out->rows = out->linear ? 1 : symbol->bitmap_height;
  out->modules.resize(static_cast<size_t>(out->columns) * out->rows);
  for (int row = 0; row < out->rows; ++row)
    for (int column = 0; column < out->columns; ++column) {
      const unsigned char* pixel = symbol->bitmap + (static_cast<size_t>(row) * symbol->bitmap_width + column) * 3;
      out->modules[static_cast<size_t>(row) * out->columns + column] = pixel[0] < 128 ? 1 : 0;
    }
  if (out->linear) out->humanText = FromUtf8(reinterpret_cast<const char*>(symbol->text));
  return out;
}

} // namespace quillory::vellum
