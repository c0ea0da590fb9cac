#include "vellum/layout/block_layout.h"

#include "vellum/layout/paragraph_layout.h"

#include <algorithm>

namespace quillory::vellum {

namespace {

// Quiet zones in modules: the white a reader needs beside the bars.
constexpr int kLinearQuietModules = 10;
constexpr int kMatrixQuietModules = 4;
constexpr int kBarcodeTextPoints = 8;

Box Single(int height, DisplayItem item) {
  Box box;
  box.height = height;
  box.items.push_back(std::move(item));
  return box;
}

} // namespace

int AlignedX(Align align, int x, int width, int size) {
  switch (align) {
  case Align::kCenter: return x + std::max(0, width - size) / 2;
  case Align::kRight: return x + std::max(0, width - size);
  case Align::kLeft: break;
  }
  return x;
}

void BlockLayout::Layout(const Block& block, int x, int width, int maxHeight, int pageNumber, const BoxSink& sink) {
  if (auto* paragraph = std::get_if<Paragraph>(&block.value)) {
    LayoutParagraph(*paragraph, x, width, pageNumber, settings_.defaultFont, measurer_, [&](LineBox&& line) {
      Box box;
      box.height = line.height;
      for (auto& item : line.items) box.items.push_back({std::move(item)});
      sink(std::move(box));
    });
  } else if (auto* image = std::get_if<Image>(&block.value)) {
    LayoutImage(*image, x, width, maxHeight, sink);
  } else if (auto* barcode = std::get_if<Barcode>(&block.value)) {
    LayoutBarcode(*barcode, x, width, maxHeight, sink);
  } else if (auto* logo = std::get_if<Logo>(&block.value)) {
    sink(Single(0, {LogoItem{x, 0, *logo}}));
  } else if (auto* raw = std::get_if<Raw>(&block.value)) {
    sink(Single(0, {RawItem{0, raw->bytes}}));
  } else if (std::holds_alternative<LineBreak>(block.value)) {
    Box box;
    box.height = measurer_.LineHeight(ResolveFont({}, settings_.defaultFont));
    sink(std::move(box));
  }
}

void BlockLayout::LayoutImage(const Image& image, int x, int width, int maxHeight, const BoxSink& sink) {
  if (settings_.characterCells) {
    // The printer places the picture itself where the text has got to.
    sink(Single(0, {ImageItem{0, 0, image.width, image.height, image.path}}));
    return;
  }
  int w = 0, h = 0;
  if (!measurer_.ImageSize(image.path, &w, &h) || w <= 0 || h <= 0) return; // missing or unreadable: left out
  if (image.width > 0 && image.height > 0) {
    w = image.width;
    h = image.height;
  }
  // Held to the room there is, keeping the picture's proportions.
  if (w > width) {
    h = static_cast<int>(static_cast<long long>(h) * width / w);
    w = width;
  }
  if (maxHeight > 0 && h > maxHeight) {
    w = static_cast<int>(static_cast<long long>(w) * maxHeight / h);
    h = maxHeight;
  }
  if (w < 1 || h < 1) return;
  sink(Single(h, {ImageItem{AlignedX(image.align, x, width, w), 0, w, h, image.path}}));
}

void BlockLayout::LayoutBarcode(const Barcode& barcode, int x, int width, int maxHeight, const BoxSink& sink) {
  if (settings_.characterCells) {
    // A printer that takes text draws its own barcodes; the barcode takes a
    // line. An unknown type prints nothing.
    if (!DriverBarcodeType(barcode.type)) return;
    BarcodeItem item;
    item.x = x;
    item.spec = barcode;
    item.height = 1;
    sink(Single(1, {std::move(item)}));
    return;
  }
  const BarcodeKind* kind = FindBarcodeKind(barcode.type);
  if (!kind) return; // an unknown type prints nothing
  std::shared_ptr<const BarcodeSymbol> symbol = EncodeBarcode(*kind, barcode.data);
  if (!symbol) return; // data the symbology cannot carry
  int module = barcode.narrowWidth > 0 ? barcode.narrowWidth : std::max(2, settings_.dotsPerInch / 100);
  if (static_cast<long long>(symbol->columns) * module > width) module = width / symbol->columns;
  if (module < 1) return; // wider than the page even with one dot a module
  const int symbolWidth = symbol->columns * module;
  const int quietModules = symbol->linear ? kLinearQuietModules : kMatrixQuietModules;
  const int quiet = std::min(quietModules * module, (width - symbolWidth) / 2);

  BarcodeItem item;
  item.spec = barcode;
  item.symbol = symbol;
  item.module = module;
  int textHeight = 0;
  if (symbol->linear && barcode.textVisible && !symbol->humanText.empty()) {
    item.textFont = ResolveFont({u"Arial", kBarcodeTextPoints}, settings_.defaultFont);
    textHeight = module + measurer_.LineHeight(item.textFont);
  }
  const int gap = module; // white above and below
  item.barHeight = symbol->linear ? (barcode.height > 0 ? barcode.height : settings_.dotsPerInch / 2)
                                  : symbol->rows * module;
  if (maxHeight > 0 && item.barHeight + textHeight + 2 * gap > maxHeight) {
    if (!symbol->linear) return; // a matrix symbol cannot be squeezed
    item.barHeight = std::max(1, maxHeight - textHeight - 2 * gap);
  }
  item.width = symbolWidth;
  item.height = item.barHeight + textHeight;
  item.x = AlignedX(barcode.align, x, width, symbolWidth + 2 * quiet) + quiet;
  item.y = gap;
  const int height = item.height + 2 * gap;
  sink(Single(height, {std::move(item)}));
}

} // namespace quillory::vellum
