#include "vellum/paint/printer_painter.h"

#include "platform/text.h"

#include <algorithm>

namespace quillory::vellum {

namespace {

void FillRect(PrnJob job, int x, int y, int width, int height) {
  if (width > 0 && height > 0) PrnDrawRectangleFrame(job, x, y, x + width, y + height);
}

} // namespace

void PrinterPainter::PaintBarcode(const BarcodeItem& item) {
  const BarcodeSymbol& symbol = *item.symbol;
  const int m = item.module;
  // Each run of dark modules in a row is one rectangle; a linear symbol's
  // single row is as tall as its bars.
  for (int row = 0; row < symbol.rows; ++row) {
    const int y = item.y + row * m;
    const int height = symbol.linear ? item.barHeight : m;
    for (int column = 0; column < symbol.columns;) {
      if (!symbol.Dark(column, row)) {
        ++column;
        continue;
      }
      int end = column;
      while (end < symbol.columns && symbol.Dark(end, row)) ++end;
      FillRect(job_, item.x + column * m, y, (end - column) * m, height);
      column = end;
    }
  }
  if (symbol.linear && item.spec.textVisible && !symbol.humanText.empty() && item.height > item.barHeight) {
    fonts_.Select(item.textFont);
    int width = 0;
    PrnGetCharsWidth(job_, symbol.humanText.c_str(), static_cast<int>(symbol.humanText.size()), &width);
    const int x = item.x + std::max(0, (item.width - width) / 2);
    PrnDrawChars(job_, symbol.humanText.c_str(), x, item.y + item.barHeight + m);
  }
}

int PrinterPainter::Emit(const Page& page) {
  // Raw text goes to the printer at once; text is drawn on a white box of
  // its own, so it comes before the rules and pictures that may touch it.
  for (const DisplayItem& item : page.items)
    if (auto* raw = std::get_if<RawItem>(&item.value)) {
      int result = PrnWrite(job_, reinterpret_cast<const unsigned char*>(raw->bytes.data()),
                            static_cast<int>(raw->bytes.size()));
      if (result != PRN_OK) return result;
    }
  for (const DisplayItem& item : page.items)
    if (auto* text = std::get_if<TextItem>(&item.value)) {
      fonts_.Select(text->font);
      int result = PrnDrawChars(job_, text->text.c_str(), text->x, text->y);
      if (result != PRN_OK) return result;
    }
  for (const DisplayItem& item : page.items) {
    if (auto* image = std::get_if<ImageItem>(&item.value)) {
      PrnImageSpec spec{};
      std::u16string path = FromUtf8(image->path);
      if (path.size() >= std::size(spec.fileName)) continue;
      spec.size = sizeof spec;
      std::copy(path.begin(), path.end(), spec.fileName);
      spec.x = image->x;
      spec.y = image->y;
      spec.width = image->width;
      spec.height = image->height;
      // Shades of grey and colours as a pattern of dots, as a picture
      // printed on its own.
      spec.bitDepthScaleMethod = PRN_IMAGE_DITHER;
      PrnPrintImage(job_, &spec);
    } else if (auto* rule = std::get_if<RuleItem>(&item.value)) {
      FillRect(job_, rule->x, rule->y, rule->width, rule->height);
    } else if (auto* barcode = std::get_if<BarcodeItem>(&item.value)) {
      if (barcode->symbol) PaintBarcode(*barcode);
    } else if (auto* logo = std::get_if<LogoItem>(&item.value)) {
      PrnDrawLogo(job_, logo->x, logo->y, logo->logo.xScale, logo->logo.yScale, logo->logo.name.c_str());
    }
  }
  const int result = PrnNewPage(job_);
  if (result == PRN_OK) ++pages_;
  return result;
}

} // namespace quillory::vellum
