#include "vellum/print/sheet_layout.h"

#include "platform/text.h"
#include "vellum/layout/page_layout.h"
#include "vellum/layout/paragraph_layout.h"
#include "vellum/layout/table_layout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace quillory::vellum {

namespace {

// No column is wider than a page, and no page line holds this many
// characters: a longer text is cut here before it is measured.
constexpr size_t kLongestShown = 1024;
// How a column width in points becomes characters on a printer that takes
// text: spreadsheet programs measure columns in digits of their default
// font, about five and a half points wide at ten points.
constexpr double kPointsPerCharacter = 5.5;
// The smallest size fitting a sheet to the page width shrinks text to.
constexpr int kSmallestPoints = 4;

// Stops a layout at its first full page: how many rows fit is found by
// laying them out until one does not.
class FirstPageOnly : public PageSink {
public:
  int Emit(const Page&) override { return 1; }
};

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

int64_t Key(int32_t row, int32_t column) { return (static_cast<int64_t>(row) << 20) | column; }

bool Contains(const std::vector<int32_t>& sorted, int32_t value) {
  return std::binary_search(sorted.begin(), sorted.end(), value);
}

// The columns printed side by side on one page: the title columns, then a
// run of the others.
struct ColumnGroup {
  std::vector<size_t> slots; // indexes into the printed columns
  size_t titleSlots = 0;     // the first this many are title columns
  int tablePercent = 100;
  std::vector<int> cellPercents;  // the row-number cell, then one per slot: their shares of the table
  std::vector<int> contentWidths; // room for each cell's text
};

class SheetTable {
public:
  SheetTable(const Workbook& book, const Sheet& sheet, bool gridlines, Measurer& measurer,
             const LayoutSettings& settings)
      : book_(book), sheet_(sheet), info_(sheet.layout), gridlines_(gridlines), measurer_(measurer),
        settings_(settings) {
    IndexRows();
    ChooseColumns();
    for (const CellRange& merge : info_.merges)
      if (merge.lastColumn > merge.firstColumn && merges_.size() < (1u << 20))
        merges_.emplace(Key(merge.firstRow, merge.firstColumn), merge);
    PlanColumns();
  }

  const std::vector<ColumnGroup>& groups() const { return groups_; }
  const std::vector<int32_t>& rows() const { return rows_; }
  bool empty() const { return rows_.empty() || columns_.empty(); }

  // The title rows printed over a page whose first row is rows()[top]: none
  // when the page starts among them (they stand in their place).
  std::vector<int32_t> TitleRowsOver(size_t top) const {
    std::vector<int32_t> titles;
    if (info_.titleRowFirst < 0 || rows_[top] <= info_.titleRowLast) return titles;
    for (auto it = std::lower_bound(rows_.begin(), rows_.end(), info_.titleRowFirst);
         it != rows_.end() && *it <= info_.titleRowLast; ++it)
      titles.push_back(*it);
    return titles;
  }

  // The groups worth a page for the rows rows()[top..bottom): those that
  // hold a cell beyond the title columns.
  std::vector<size_t> GroupsWithCells(size_t top, size_t bottom) const {
    std::vector<char> holds(groups_.size(), 0);
    bool titleCells = false;
    for (size_t r = top; r < bottom; ++r) {
      const size_t offset = static_cast<size_t>(rows_[r] - sheet_.firstRow);
      for (size_t i = rowStart_[offset]; i < rowStart_[offset + 1]; ++i) {
        const int slot = slotOf_[static_cast<size_t>(sheet_.cells[i].column - sheet_.firstColumn)];
        if (slot < 0) continue;
        if (isTitle_[static_cast<size_t>(slot)]) titleCells = true;
        else holds[groupOf_[static_cast<size_t>(slot)]] = 1;
      }
    }
    std::vector<size_t> groups;
    for (size_t g = 0; g < holds.size(); ++g)
      if (holds[g]) groups.push_back(g);
    if (groups.empty() && titleCells) groups.push_back(0);
    return groups;
  }

  Block Start(const ColumnGroup& group) const { return {TableStart{group.tablePercent, gridlines_}}; }

  Block Letters(const ColumnGroup& group) const {
    Row row;
    row.cells.push_back(MakeCell(group.cellPercents[0], {u""}, Align::kLeft, plainFont_));
    for (size_t k = 0; k < group.slots.size(); ++k)
      row.cells.push_back(MakeCell(group.cellPercents[k + 1], {FromUtf8(ColumnLetters(columns_[group.slots[k]]))},
                                   Align::kCenter, plainFont_));
    return {std::move(row)};
  }

  // The sheet's row `row` (one of rows()).
  Block Data(const ColumnGroup& group, int32_t sheetRow) const {
    Row row;
    row.cells.push_back(MakeCell(group.cellPercents[0], {FromUtf8(std::to_string(sheetRow + 1))}, Align::kRight,
                                 plainFont_));
    const size_t offset = static_cast<size_t>(sheetRow - sheet_.firstRow);
    const auto rowBegin = sheet_.cells.begin() + static_cast<std::ptrdiff_t>(rowStart_[offset]);
    const auto rowEnd = sheet_.cells.begin() + static_cast<std::ptrdiff_t>(rowStart_[offset + 1]);
    for (size_t k = 0; k < group.slots.size(); ++k) {
      const int32_t column = columns_[group.slots[k]];
      // A row may hold thousands of cells: the one in this column, found.
      const auto found = std::lower_bound(rowBegin, rowEnd, column,
                                          [](const SheetCell& cell, int32_t c) { return cell.column < c; });
      const SheetCell* cell = found != rowEnd && found->column == column ? &*found : nullptr;
      int width = group.cellPercents[k + 1];
      int room = group.contentWidths[k + 1];
      // A merged cell takes the columns it spans that stand beside it here.
      if (const auto merge = merges_.find(Key(sheetRow, column)); merge != merges_.end()) {
        const bool title = k < group.titleSlots;
        while (k + 1 < group.slots.size() && columns_[group.slots[k + 1]] <= merge->second.lastColumn &&
               (k + 1 < group.titleSlots) == title) {
          ++k;
          width += group.cellPercents[k + 1];
          room += group.cellPercents[k + 1];
        }
      }
      if (!cell) {
        row.cells.push_back(MakeCell(width, {u""}, Align::kLeft, plainFont_));
        continue;
      }
      const CellLook& look = book_.Look(*cell);
      const FontStyle font = FontOf(look);
      row.cells.push_back(MakeCell(width, ShownLines(*cell, font, room, look.wrap), ToAlign(book_.Alignment(*cell)),
                                   font));
    }
    return {std::move(row)};
  }

private:
  // Where each used row's cells begin in the sheet's cells (sorted by row,
  // then column); the rows printed.
  void IndexRows() {
    const size_t rows = static_cast<size_t>(sheet_.rowCount());
    rowStart_.assign(rows + 1, sheet_.cells.size());
    size_t i = 0;
    for (size_t r = 0; r < rows; ++r) {
      const int32_t row = sheet_.firstRow + static_cast<int32_t>(r);
      while (i < sheet_.cells.size() && sheet_.cells[i].row < row) ++i;
      rowStart_[r] = i;
      const bool inArea = !info_.hasPrintArea || (row >= info_.printArea.firstRow && row <= info_.printArea.lastRow);
      if (inArea && !Contains(info_.hiddenRows, row)) rows_.push_back(row);
    }
  }

  // The used columns that are not hidden, the title columns among them.
  void ChooseColumns() {
    const int32_t count = sheet_.columnCount();
    slotOf_.assign(static_cast<size_t>(std::max(0, count)), -1);
    for (int32_t c = 0; c < count; ++c) {
      const int32_t column = sheet_.firstColumn + c;
      if (Contains(info_.hiddenColumns, column)) continue;
      if (info_.hasPrintArea && (column < info_.printArea.firstColumn || column > info_.printArea.lastColumn)) continue;
      slotOf_[static_cast<size_t>(c)] = static_cast<int>(columns_.size());
      columns_.push_back(column);
      isTitle_.push_back(info_.titleColumnFirst >= 0 && column >= info_.titleColumnFirst &&
                         column <= info_.titleColumnLast);
    }
  }

  int Width(const FontStyle& font, std::u16string_view text) const { return measurer_.TextWidth(font, text); }

  FontStyle FontOf(const CellLook& look) const {
    FontStyle font;
    const double points = look.points > 0 ? look.points : settings_.defaultFont.points;
    font.points = std::max(kSmallestPoints, static_cast<int>(std::lround(points * scale_)));
    font.bold = look.bold;
    font.italic = look.italic;
    return ResolveFont(font, settings_.defaultFont);
  }

  // The longest start of the text that fits the width; a number that does
  // not fit shows as "#" signs, as a spreadsheet program shows it.
  std::u16string Fit(std::u16string text, const FontStyle& font, int width, bool number) const {
    if (Width(font, text) <= width) return text;
    if (number) {
      std::u16string hashes;
      while (Width(font, hashes + u'#') <= width) hashes += u'#';
      return hashes;
    }
    size_t low = 0, high = text.size();
    while (low < high) {
      const size_t mid = (low + high + 1) / 2;
      if (Width(font, std::u16string_view(text).substr(0, mid)) <= width)
        low = mid;
      else
        high = mid - 1;
    }
    if (low > 0 && text[low - 1] >= 0xD800 && text[low - 1] <= 0xDBFF) --low; // never half a character
    text.resize(low);
    return text;
  }

  static bool IsNumber(const SheetCell& cell) { return cell.kind == CellKind::kNumber || cell.kind == CellKind::kDate; }

  // The cell's lines as printed: cut at the column's edge, or whole for the
  // paragraph layout to wrap when the cell wraps.
  std::vector<std::u16string> ShownLines(const SheetCell& cell, const FontStyle& font, int width, bool wrap) const {
    std::vector<std::u16string> lines = CellLines(FromUtf8(book_.CellText(cell)));
    if (wrap && !IsNumber(cell)) return lines;
    for (auto& line : lines) line = Fit(std::move(line), font, width, IsNumber(cell));
    return lines;
  }

  // The widest line of the cell's text.
  int TextWidth(const SheetCell& cell) const {
    const FontStyle font = FontOf(book_.Look(cell));
    int widest = 0;
    for (const auto& line : CellLines(FromUtf8(book_.CellText(cell)))) widest = std::max(widest, Width(font, line));
    return widest;
  }

  // A cell of one or more lines. Lines kept to their column each stand on
  // a line of their own; a wrapped cell's lines wrap within it.
  static Cell MakeCell(int width, std::vector<std::u16string> lines, Align align, const FontStyle& font) {
    Cell cell;
    cell.widthPercent = width;
    cell.align = align;
    Paragraph paragraph;
    paragraph.align = align;
    paragraph.style = font;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) paragraph.runs.push_back(Run{Run::Kind::kLineBreak, {}, font});
      if (!lines[i].empty()) paragraph.runs.push_back(Run{Run::Kind::kText, std::move(lines[i]), font});
    }
    cell.content.push_back({std::move(paragraph)});
    return cell;
  }

  // Each column as wide as the file says, else as its widest cell (from
  // about four digits to the page width); sheets the file wants to fit the
  // page width scaled down to it. Then the columns parted into groups that
  // fit a page beside the row numbers, each with the title columns first.
  void PlanColumns() {
    const size_t count = columns_.size();
    const int rule = gridlines_ ? settings_.rule : 0;
    const int frame = 2 * settings_.cellPaddingX + rule;
    const double unitsPerPoint = settings_.characterCells ? 1.0 / kPointsPerCharacter : settings_.dotsPerInch / 72.0;
    std::vector<int> content(count, 0);
    std::vector<char> fileWidth(count, 0);
    int numbers = 0;
    for (int pass = 0; pass < 2; ++pass) { // the second with the fonts scaled down to fit
      plainFont_ = FontOf(CellLook{});
      numbers = Width(plainFont_, FromUtf8(std::to_string(sheet_.lastRow + 1))) + frame;
      const int least = Width(plainFont_, u"0000");
      const int widest = std::max(least, settings_.pageWidth - numbers - rule - frame);
      for (size_t s = 0; s < count; ++s) {
        const double points = info_.ColumnWidth(columns_[s]);
        fileWidth[s] = points > 0;
        content[s] = points > 0 ? std::clamp(static_cast<int>(std::lround(points * unitsPerPoint * scale_)) - frame, 1, widest)
                                : std::max(least, Width(plainFont_, FromUtf8(ColumnLetters(columns_[s]))));
      }
      for (const SheetCell& cell : sheet_.cells) {
        const int slot = slotOf_[static_cast<size_t>(cell.column - sheet_.firstColumn)];
        if (slot < 0 || fileWidth[static_cast<size_t>(slot)] || book_.Look(cell).wrap ||
            merges_.count(Key(cell.row, cell.column)))
          continue;
        int& width = content[static_cast<size_t>(slot)];
        if (width < widest) width = std::min(widest, std::max(width, TextWidth(cell)));
      }
      long long total = numbers + rule;
      for (int width : content) total += width + frame;
      if (total <= settings_.pageWidth) break;
      if (pass == 0 && info_.fitToWidth && !settings_.characterCells) {
        // Text and widths shrink alike; a little room is kept for the
        // rounding of font sizes.
        scale_ = std::max(0.1, 0.97 * settings_.pageWidth / static_cast<double>(total));
        continue;
      }
      if (info_.fitToWidth && settings_.characterCells) {
        // Characters cannot shrink: the columns do, and their text is cut.
        const double shrink = (settings_.pageWidth - numbers - rule) / static_cast<double>(total - numbers - rule);
        for (int& width : content) width = std::max(1, static_cast<int>((width + frame) * shrink) - frame);
        break;
      }
      // Columns sized by their cells give way: none wider than two fifths
      // of the page when they do not all fit.
      const int most = std::max(least, std::min(widest, settings_.pageWidth * 2 / 5 - frame));
      for (size_t s = 0; s < count; ++s)
        if (!fileWidth[s]) content[s] = std::min(content[s], most);
      break;
    }

    std::vector<size_t> titles, others;
    for (size_t s = 0; s < count; ++s) (isTitle_[s] ? titles : others).push_back(s);
    groupOf_.assign(count, 0);
    size_t next = 0;
    do {
      ColumnGroup group;
      std::vector<int> widths{numbers};
      int total = numbers + rule;
      for (size_t s : titles) {
        group.slots.push_back(s);
        widths.push_back(content[s] + frame);
        total += content[s] + frame;
      }
      group.titleSlots = titles.size();
      while (next < others.size()) {
        const int width = content[others[next]] + frame;
        if (group.slots.size() > group.titleSlots && total + width > settings_.pageWidth) break;
        group.slots.push_back(others[next]);
        groupOf_[others[next]] = static_cast<uint32_t>(groups_.size());
        widths.push_back(width);
        total += width;
        ++next;
      }
      Size(group, widths, total, rule);
      groups_.push_back(std::move(group));
    } while (next < others.size());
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
  const SheetLayoutInfo& info_;
  bool gridlines_;
  Measurer& measurer_;
  const LayoutSettings& settings_;
  double scale_ = 1;
  FontStyle plainFont_;
  std::vector<size_t> rowStart_;
  std::vector<int32_t> rows_;    // the used rows printed
  std::vector<int32_t> columns_; // the used columns printed
  std::vector<int> slotOf_;      // by used column: its place among the printed ones, or -1
  std::vector<char> isTitle_;    // by printed column
  std::unordered_map<int64_t, CellRange> merges_; // by the cell that spans them
  std::vector<ColumnGroup> groups_;
  std::vector<uint32_t> groupOf_; // by printed column: its group (title columns: every group)
};

// The title rows and the rows printed on one page, for every group.
void AddRows(PageLayout& layout, const SheetTable& table, const ColumnGroup& group, const std::vector<int32_t>& titles,
             size_t top, size_t bottom, int* result) {
  for (int32_t row : titles)
    if ((*result = layout.Add(table.Data(group, row))) != 0) return;
  for (size_t r = top; r < bottom; ++r)
    if ((*result = layout.Add(table.Data(group, table.rows()[r]))) != 0) return;
}

// How many rows from rows()[top] fit on one page under the column letters
// and the title rows, in every group of columns: rows differ in height
// (cells of several lines, larger fonts), and a row keeps the same page in
// every group.
size_t RowsOnPage(const SheetTable& table, size_t top, Measurer& measurer, const LayoutSettings& settings,
                  const DocumentFrame& frame) {
  const size_t rows = table.rows().size();
  size_t fewest = rows - top;
  const std::vector<int32_t> titles = table.TitleRowsOver(top);
  for (const ColumnGroup& group : table.groups()) {
    FirstPageOnly stop;
    PageLayout probe(measurer, settings, frame, stop);
    probe.Add(table.Start(group));
    probe.Add(table.Letters(group));
    for (int32_t row : titles) probe.Add(table.Data(group, row));
    size_t fit = 0;
    while (fit < fewest && probe.Add(table.Data(group, table.rows()[top + fit])) == 0) ++fit;
    fewest = std::min(fewest, fit);
  }
  return std::max<size_t>(1, fewest);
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
    Paragraph number;
    number.align = Align::kCenter;
    number.runs.push_back(Run{Run::Kind::kText, u"Page ", {}});
    number.runs.push_back(Run{Run::Kind::kPageNumber, {}, {}});
    frame.footer.push_back({std::move(number)});
  }
  const SheetTable table(book, sheet, options.gridlines, measurer, settings);
  if (table.empty()) return 0;
  PageLayout layout(measurer, settings, frame, sink);
  // The rows of each page, the same in every group of columns.
  std::vector<std::pair<size_t, size_t>> bands;
  for (size_t top = 0; top < table.rows().size();) {
    const size_t bottom = top + RowsOnPage(table, top, measurer, settings, frame);
    bands.emplace_back(top, bottom);
    top = bottom;
  }
  // A page that would hold no cell is left out, so cells far apart print on
  // a few pages, not on every page between them.
  std::vector<std::pair<size_t, size_t>> pages; // band, group
  for (size_t b = 0; b < bands.size(); ++b)
    for (size_t g : table.GroupsWithCells(bands[b].first, bands[b].second)) pages.emplace_back(b, g);
  if (sheet.layout.pageOrder == PageOrder::kDownThenAcross)
    std::stable_sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  bool first = true;
  for (const auto& [b, g] : pages) {
    const ColumnGroup& group = table.groups()[g];
    if (!first && layout.Add({PageBreak{}}) != 0) return layout.Finish();
    first = false;
    layout.Add(table.Start(group));
    layout.Add(table.Letters(group));
    int result = 0;
    AddRows(layout, table, group, table.TitleRowsOver(bands[b].first), bands[b].first, bands[b].second, &result);
    if (result != 0) return layout.Finish();
    layout.Add({TableEnd{}});
  }
  return layout.Finish();
}

} // namespace quillory::vellum
