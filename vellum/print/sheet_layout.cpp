#include "vellum/print/sheet_layout.h"

#include "platform/text.h"
#include "vellum/layout/page_layout.h"
#include "vellum/layout/paragraph_layout.h"
#include "vellum/layout/table_layout.h"

#include <algorithm>
#include <cmath>

namespace quillory::vellum {

namespace {

struct ColumnGroup {
  int32_t first = 0; // sheet columns, inclusive
  int32_t last = 0;
  int tablePercent = 100;
  std::vector<int> cellPercents; // the row-number cell, then one per column: their shares of the table
  std::vector<int> contentWidths; // room for each cell's text
};

// Stops a layout at its first full page: how many rows fit is found by
// laying them out until one does not.
class FirstPageOnly : public PageSink {
public:
  int Emit(const Page&) override { return 1; }
};

// No column is wider than a page, and no page line holds this many
// characters: a longer text is cut here before it is measured.
constexpr size_t kLongestShown = 1024;

// A text of one line: its line breaks and tabs become spaces.
std::u16string OneLine(std::u16string text) {
  if (text.size() > kLongestShown) text.resize(kLongestShown);
  for (char16_t& c : text)
    if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
  return text;
}

// A cell's text as the lines its own line breaks make, tabs as spaces.
std::vector<std::u16string> CellLines(std::u16string_view text) {
  std::vector<std::u16string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
    } else if (lines.back().size() < kLongestShown) {
      lines.back().push_back(c == u'\t' ? u' ' : c);
    }
  }
  return lines;
}

Align ToAlign(CellAlign align) {
  switch (align) {
  case CellAlign::kRight: return Align::kRight;
  case CellAlign::kCenter: return Align::kCenter;
  case CellAlign::kLeft: break;
  }
  return Align::kLeft;
}

class SheetTable {
public:
  SheetTable(const Workbook& book, const Sheet& sheet, bool gridlines, Measurer& measurer,
             const LayoutSettings& settings)
      : book_(book), sheet_(sheet), gridlines_(gridlines), measurer_(measurer), settings_(settings),
        font_(ResolveFont({}, settings.defaultFont)) {
    IndexRows();
    PlanColumns();
  }

  const std::vector<ColumnGroup>& groups() const { return groups_; }

  // The column groups that hold a cell in `count` rows from the used row
  // `top`, in order: the pages of those rows worth printing.
  std::vector<size_t> GroupsWithCells(int32_t top, int32_t count) const {
    std::vector<char> holds(groups_.size(), 0);
    const size_t end = rowStart_[static_cast<size_t>(std::min(top + count, sheet_.rowCount()))];
    for (size_t i = rowStart_[static_cast<size_t>(top)]; i < end; ++i)
      holds[groupOf_[static_cast<size_t>(sheet_.cells[i].column - sheet_.firstColumn)]] = 1;
    std::vector<size_t> groups;
    for (size_t g = 0; g < holds.size(); ++g)
      if (holds[g]) groups.push_back(g);
    return groups;
  }

  Block Start(const ColumnGroup& group) const { return {TableStart{group.tablePercent, gridlines_}}; }

  Block Letters(const ColumnGroup& group) const {
    Row row;
    row.cells.push_back(MakeCell(group, 0, u"", Align::kLeft));
    for (int32_t c = group.first; c <= group.last; ++c)
      row.cells.push_back(MakeCell(group, static_cast<size_t>(c - group.first + 1), FromUtf8(ColumnLetters(c)),
                                   Align::kCenter));
    return {std::move(row)};
  }

  // The row of the used range at `offset` (0 is the first used row).
  Block Data(const ColumnGroup& group, int32_t offset) const {
    Row row;
    row.cells.push_back(MakeCell(group, 0, FromUtf8(std::to_string(sheet_.firstRow + offset + 1)), Align::kRight));
    const auto rowBegin = sheet_.cells.begin() + static_cast<std::ptrdiff_t>(rowStart_[static_cast<size_t>(offset)]);
    const auto rowEnd = sheet_.cells.begin() + static_cast<std::ptrdiff_t>(rowStart_[static_cast<size_t>(offset) + 1]);
    // The row's first cell in the group's columns: a row may hold thousands.
    size_t i = static_cast<size_t>(
        std::lower_bound(rowBegin, rowEnd, group.first,
                         [](const SheetCell& cell, int32_t column) { return cell.column < column; }) -
        sheet_.cells.begin());
    const size_t end = rowStart_[static_cast<size_t>(offset) + 1];
    for (int32_t c = group.first; c <= group.last; ++c) {
      const size_t slot = static_cast<size_t>(c - group.first + 1);
      if (i < end && sheet_.cells[i].column == c) {
        const SheetCell& cell = sheet_.cells[i++];
        row.cells.push_back(MakeCell(group, slot, ShownLines(cell, group.contentWidths[slot]),
                                     ToAlign(book_.Alignment(cell))));
      } else {
        row.cells.push_back(MakeCell(group, slot, u"", Align::kLeft));
      }
    }
    return {std::move(row)};
  }

private:
  // Where each used row's cells begin in the sheet's cells (sorted by row,
  // then column).
  void IndexRows() {
    const size_t rows = static_cast<size_t>(sheet_.rowCount());
    rowStart_.assign(rows + 1, sheet_.cells.size());
    size_t i = 0;
    for (size_t r = 0; r < rows; ++r) {
      const int32_t row = sheet_.firstRow + static_cast<int32_t>(r);
      while (i < sheet_.cells.size() && sheet_.cells[i].row < row) ++i;
      rowStart_[r] = i;
    }
  }

  int Width(std::u16string_view text) const { return measurer_.TextWidth(font_, text); }

  // The longest start of the text that fits the width; a number that does
  // not fit shows as "#" signs, as a spreadsheet program shows it.
  std::u16string Fit(std::u16string text, int width, bool number) const {
    if (Width(text) <= width) return text;
    if (number) {
      std::u16string hashes;
      while (Width(hashes + u'#') <= width) hashes += u'#';
      return hashes;
    }
    size_t low = 0, high = text.size();
    while (low < high) {
      const size_t mid = (low + high + 1) / 2;
      if (Width(std::u16string_view(text).substr(0, mid)) <= width)
        low = mid;
      else
        high = mid - 1;
    }
    if (low > 0 && text[low - 1] >= 0xD800 && text[low - 1] <= 0xDBFF) --low; // never half a character
    text.resize(low);
    return text;
  }

  std::vector<std::u16string> ShownLines(const SheetCell& cell, int width) const {
    const bool number = cell.kind == CellKind::kNumber || cell.kind == CellKind::kDate;
    std::vector<std::u16string> lines = CellLines(FromUtf8(book_.CellText(cell)));
    for (auto& line : lines) line = Fit(std::move(line), width, number);
    return lines;
  }

  // The widest line of the cell's text.
  int TextWidth(const SheetCell& cell) const {
    int widest = 0;
    for (const auto& line : CellLines(FromUtf8(book_.CellText(cell)))) widest = std::max(widest, Width(line));
    return widest;
  }

  Cell MakeCell(const ColumnGroup& group, size_t slot, std::u16string text, Align align) const {
    return MakeCell(group, slot, std::vector<std::u16string>{std::move(text)}, align);
  }

  // A cell of one or more lines, each kept whole on its own line.
  Cell MakeCell(const ColumnGroup& group, size_t slot, std::vector<std::u16string> lines, Align align) const {
    Cell cell;
    cell.widthPercent = group.cellPercents[slot];
    cell.align = align;
    Paragraph paragraph;
    paragraph.align = align;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) paragraph.runs.push_back(Run{Run::Kind::kLineBreak, {}, {}});
      if (!lines[i].empty()) paragraph.runs.push_back(Run{Run::Kind::kText, std::move(lines[i]), {}});
    }
    cell.content.push_back({std::move(paragraph)});
    return cell;
  }

  // Each column as wide as its widest cell, from about four digits to two
  // fifths of the page; then as many columns on a page as fit beside the
  // row numbers.
  void PlanColumns() {
    const int32_t columns = sheet_.columnCount();
    const int rule = gridlines_ ? settings_.rule : 0;
    const int frame = 2 * settings_.cellPaddingX + rule;
    const int numbers = Width(FromUtf8(std::to_string(sheet_.lastRow + 1))) + frame;
    const int least = Width(u"0000");
    // No column wider than the page beside the row numbers; and when the
    // columns do not all fit the page, none wider than two fifths of it.
    const int widest = std::max(least, settings_.pageWidth - numbers - rule - frame);
    std::vector<int> content(static_cast<size_t>(columns), least);
    for (int32_t c = 0; c < columns; ++c)
      content[static_cast<size_t>(c)] = std::max(least, Width(FromUtf8(ColumnLetters(sheet_.firstColumn + c))));
    for (const SheetCell& cell : sheet_.cells) {
      int& width = content[static_cast<size_t>(cell.column - sheet_.firstColumn)];
      if (width >= widest) continue;
      width = std::min(widest, std::max(width, TextWidth(cell)));
    }
    long long total = numbers + rule;
    for (int width : content) total += width + frame;
    if (total > settings_.pageWidth) {
      const int most = std::max(least, std::min(widest, settings_.pageWidth * 2 / 5 - frame));
      for (int& width : content) width = std::min(width, most);
    }

    int32_t c = 0;
    while (c < columns) {
      ColumnGroup group;
      group.first = sheet_.firstColumn + c;
      std::vector<int> widths{numbers};
      int total = numbers + rule;
      while (c < columns) {
        const int width = content[static_cast<size_t>(c)] + frame;
        if (widths.size() > 1 && total + width > settings_.pageWidth) break;
        widths.push_back(width);
        total += width;
        ++c;
      }
      group.last = sheet_.firstColumn + c - 1;
      groupOf_.resize(static_cast<size_t>(c), static_cast<uint32_t>(groups_.size()));
      Size(group, widths, total, rule);
      groups_.push_back(std::move(group));
    }
  }

  // The table's share of the page, and each cell's width. The layout shares
  // a table's width between its cells in proportion to the numbers they
  // give, so the widths in page units serve as those numbers: each cell
  // gets exactly its width and the last one what the table has over.
  void Size(ColumnGroup& group, const std::vector<int>& widths, int total, int rule) const {
    const int page = std::max(1, settings_.pageWidth);
    group.tablePercent =
        std::clamp(static_cast<int>((static_cast<long long>(total) * 100 + page - 1) / page), 1, 100);
    const int tableWidth = std::max(1, static_cast<int>(static_cast<long long>(page) * group.tablePercent / 100));
    int left = std::max(0, tableWidth - rule);
    std::vector<Cell> sized(widths.size());
    for (size_t i = 0; i < widths.size(); ++i) {
      sized[i].widthPercent = std::max(1, i + 1 == widths.size() ? left : std::min(widths[i], left - 1));
      left -= sized[i].widthPercent;
      group.cellPercents.push_back(sized[i].widthPercent);
    }
    const std::vector<int> edges = CellEdges(sized, 0, tableWidth, rule);
    for (size_t i = 0; i < widths.size(); ++i) {
      const int start = edges[i] + rule + settings_.cellPaddingX;
      const int end = edges[i + 1] - settings_.cellPaddingX;
      group.contentWidths.push_back(std::max(0, end - start));
    }
  }

  const Workbook& book_;
  const Sheet& sheet_;
  bool gridlines_;
  Measurer& measurer_;
  const LayoutSettings& settings_;
  FontStyle font_;
  std::vector<size_t> rowStart_;
  std::vector<ColumnGroup> groups_;
  std::vector<uint32_t> groupOf_; // the group of each used column
};

// How many rows from the used row `top` fit on one page under the column
// letters, in every group of columns: rows differ in height (a cell of
// several lines), and a row keeps the same page in every group.
int32_t RowsOnPage(const SheetTable& table, int32_t top, int32_t rows, Measurer& measurer,
                   const LayoutSettings& settings, const DocumentFrame& frame) {
  int32_t fewest = rows - top;
  for (const ColumnGroup& group : table.groups()) {
    FirstPageOnly stop;
    PageLayout probe(measurer, settings, frame, stop);
    probe.Add(table.Start(group));
    probe.Add(table.Letters(group));
    int32_t fit = 0;
    while (fit < fewest && probe.Add(table.Data(group, top + fit)) == 0) ++fit;
    fewest = std::min(fewest, fit);
  }
  return std::max<int32_t>(1, fewest);
}

} // namespace

int LayoutSheet(const Workbook& book, const Sheet& sheet, const SheetLayoutOptions& options, Measurer& measurer,
                const LayoutSettings& settings, PageSink& sink) {
  if (sheet.empty()) return 0;
  DocumentFrame frame;
  frame.title = FromUtf8(sheet.name);
  frame.hasContent = true;
  if (options.header) {
    Paragraph name;
    name.align = Align::kCenter;
    name.runs.push_back(Run{Run::Kind::kText, OneLine(FromUtf8(sheet.name)), {}});
    frame.header.push_back({std::move(name)});
  }
  const SheetTable table(book, sheet, options.gridlines, measurer, settings);
  PageLayout layout(measurer, settings, frame, sink);
  const int32_t rows = sheet.rowCount();
  // Pages across the columns, then down the rows; a page that would hold
  // no cell is left out, so cells far apart print on a few pages, not on
  // every page between them.
  bool first = true;
  for (int32_t top = 0, bottom = 0; top < rows; top = bottom) {
    bottom = top + RowsOnPage(table, top, rows, measurer, settings, frame);
    for (size_t g : table.GroupsWithCells(top, bottom - top)) {
      const ColumnGroup& group = table.groups()[g];
      if (!first && layout.Add({PageBreak{}}) != 0) return layout.Finish();
      first = false;
      layout.Add(table.Start(group));
      layout.Add(table.Letters(group));
      for (int32_t r = top; r < bottom; ++r)
        if (layout.Add(table.Data(group, r)) != 0) return layout.Finish();
      layout.Add({TableEnd{}});
    }
  }
  return layout.Finish();
}

} // namespace quillory::vellum
