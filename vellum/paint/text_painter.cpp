/*
 * Prints a laid-out page on a line printer by first composing it in a grid of characters, one cell
 * per column and line. Items may come in any order while lines leave from top to bottom, so
 * nothing is sent until the whole page is sorted into rows. Text goes straight into the grid,
 * rules are collected as bits and fill only blank cells, and the remaining items wait in a list
 * for their row. Each row then sends its waiting items, its text and a line end.
 */
#include "vellum/paint/text_painter.h"

#include "platform/text.h"
#include "vellum/layout/barcode_symbol.h"

#include <algorithm>
#include <optional>

namespace quillory::vellum {

namespace {

// Bits, so a cell crossed by both kinds of rule holds 3 and becomes "+".
enum : uint8_t { kHorizontal = 1, kVertical = 2 };

// Clips at both edges and never changes the line's length: "Total" at x = -2 writes "tal" from
// column 0.
void Put(std::u16string* line, int x, std::u16string_view text) {
  if (x < 0) {
    if (static_cast<size_t>(-x) >= text.size()) return;
    text.remove_prefix(static_cast<size_t>(-x));
    x = 0;
  }
  for (size_t i = 0; i < text.size() && static_cast<size_t>(x) + i < line->size(); ++i) (*line)[x + i] = text[i];
}

} // namespace

// Sends what is not text at the line where it stands; a barcode that the
// printer cannot draw may leave its data on the line instead.
int TextPainter::Action(const DisplayItem& item, std::u16string* line) {
  // A raw text failure goes back to the caller and ends the page; results of logos, images and
  // barcodes do not.
  if (auto* raw = std::get_if<RawItem>(&item.value))
    return PagWrite(job_, reinterpret_cast<const unsigned char*>(raw->bytes.data()), static_cast<int>(raw->bytes.size()));
  if (auto* logo = std::get_if<LogoItem>(&item.value)) {
    PagDrawLogo(job_, logo->logo.xScale, logo->logo.yScale, logo->logo.name.c_str());
  } else if (auto* image = std::get_if<ImageItem>(&item.value)) {
    PrnImageSpec spec{};
    std::u16string path = FromUtf8(image->path);
    if (path.size() < std::size(spec.fileName)) {
      spec.size = sizeof spec;
      std::copy(path.begin(), path.end(), spec.fileName);
      spec.width = image->width;
      spec.height = image->height;
      // Shades of grey and colours as a pattern of dots, as a picture
      // printed on its own.
      spec.bitDepthScaleMethod = PRN_IMAGE_DITHER;
      PagPrintImage(job_, &spec);
    }
  } else if (auto* barcode = std::get_if<BarcodeItem>(&item.value)) {
    const Barcode& b = barcode->spec;
    std::optional<int> type = DriverBarcodeType(b.type);
    if (!type) return PRN_OK; // an unknown type prints nothing
    int result = PagBarCode(job_, &*type, b.data.c_str(), b.height, b.narrowWidth, b.wideWidth, b.textVisible ? 1 : 0);
    // The caller sends this line after its actions, so the data still appears in the row, over
    // whatever stood there.
    if (result == PRN_ERR_NOT_SUPPORTED && b.textVisible) Put(line, barcode->x, b.data);
  }
  return PRN_OK;
}

int TextPainter::Emit(const Page& page) {
  // At least one row and one column, so grid[0] exists and the clamp below has a valid range.
  const size_t rows = static_cast<size_t>(std::max(1, lines_));
  std::vector<std::u16string> grid(rows, std::u16string(static_cast<size_t>(std::max(1, columns_)), u' '));
  std::vector<std::vector<uint8_t>> rules(rows, std::vector<uint8_t>(grid[0].size(), 0));
  std::vector<std::vector<const DisplayItem*>> actions(rows);
  // Items other than text and rules are moved to the nearest row when they lie outside: with 60
  // rows, y = 75 lands in row 59.
  auto rowOf = [rows](int y) { return static_cast<size_t>(std::clamp(y, 0, static_cast<int>(rows) - 1)); };

  for (const DisplayItem& item : page.items) {
    if (auto* rule = std::get_if<RuleItem>(&item.value)) {
      // A single cell counts as vertical, and so does a rule more than one row high, whatever its
      // width.
      const uint8_t kind = rule->height == 1 && rule->width > 1 ? kHorizontal : kVertical;
      for (int y = rule->y; y < rule->y + rule->height; ++y)
        for (int x = rule->x; x < rule->x + rule->width; ++x)
          if (y >= 0 && x >= 0 && static_cast<size_t>(y) < rows && static_cast<size_t>(x) < grid[0].size())
            rules[y][x] |= kind;
    } else if (auto* text = std::get_if<TextItem>(&item.value)) {
      if (text->y >= 0 && static_cast<size_t>(text->y) < rows) Put(&grid[text->y], text->x, text->text);
    } else {
      int y = 0;
      std::visit([&y](const auto& v) { y = v.y; }, item.value);
      actions[rowOf(y)].push_back(&item);
    }
  }
  // Runs after all text is placed, so text wins over a rule wherever the two stand in the item
  // list.
  for (size_t y = 0; y < rows; ++y)
    for (size_t x = 0; x < grid[y].size(); ++x)
      if (rules[y][x] && grid[y][x] == u' ')
        grid[y][x] = rules[y][x] == (kHorizontal | kVertical) ? u'+' : rules[y][x] == kHorizontal ? u'-' : u'|';

  // Lines after the last one that holds anything are not printed.
  size_t used = 0;
  for (size_t y = 0; y < rows; ++y)
    if (!actions[y].empty() || grid[y].find_first_not_of(u' ') != std::u16string::npos) used = y + 1;

  for (size_t y = 0; y < used; ++y) {
    for (const DisplayItem* item : actions[y])
      if (int result = Action(*item, &grid[y]); result != PRN_OK) return result;
    std::u16string& line = grid[y];
    // On a blank line the search gives npos, and npos + 1 wraps to 0, so the whole line is erased
    // and only the line end is sent.
    line.erase(line.find_last_not_of(u' ') + 1);
    if (!line.empty())
      if (int result = PagPrintText(job_, line.c_str()); result != PRN_OK) return result;
    if (int result = PagNewLine(job_); result != PRN_OK) return result;
  }
  const int result = PagNewPage(job_);
  if (result == PRN_OK) ++pages_;
  return result;
}

} // namespace quillory::vellum
