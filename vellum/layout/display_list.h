#pragma once
// The layout's output: pages of positioned items, in page units (printer
// dots, or characters and lines on a printer that takes text). The painter
// turns them into print-manager calls.
#include "vellum/document/document.h"
#include "vellum/layout/barcode_symbol.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quillory::vellum {

// Text drawn with its top left at (x, y).
struct TextItem {
  int x = 0;
  int y = 0;
  FontStyle font; // face and size filled in
  std::u16string text;
};

// A filled rectangle: a table border.
struct RuleItem {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// An image file drawn at width x height dots.
struct ImageItem {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::string path;
};

// A barcode. On a graphical printer the symbol is drawn as modules of
// `module` dots, the bars `barHeight` tall, the human-readable text under
// them in `textFont`; a printer that draws its own gets the barcode as described in `spec`.
struct BarcodeItem {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  Barcode spec;
  std::shared_ptr<const BarcodeSymbol> symbol; // null on a printer that takes text
  int module = 1;
  int barHeight = 0;
  FontStyle textFont;
};

struct LogoItem {
  int x = 0;
  int y = 0;
  Logo logo;
};

struct RawItem {
  int y = 0;
  std::string bytes;
};

struct DisplayItem {
  std::variant<TextItem, RuleItem, ImageItem, BarcodeItem, LogoItem, RawItem> value;
};

struct Page {
  int number = 1; // from 1
  std::vector<DisplayItem> items;
};

// Receives each page as soon as it is laid out.
class PageSink {
public:
  virtual ~PageSink() = default;
  // 0 to go on; anything else stops the layout and is handed back.
  virtual int Emit(const Page& page) = 0;
};

} // namespace quillory::vellum
