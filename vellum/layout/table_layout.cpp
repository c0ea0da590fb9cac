/*
 * Turns table rows into boxes of display items and rules that each fit a page. LayoutRow settles
 * the column edges from percentages, widens columns too narrow for their longest word, lays out
 * the cells through BlockLayout, and joins the cells' boxes side by side, one slice per page.
 * TableState carries what rows share: a row may fix column widths for the rows after it, so rows
 * must come in document order, and minimums from ColumnMinimums take effect only for rows laid out
 * after they are stored there.
 */
#include "vellum/layout/table_layout.h"

#include "vellum/layout/line_breaks.h"
#include "vellum/layout/paragraph_layout.h"

#include <algorithm>
#include <cmath>

namespace quillory::vellum {

// Percentages become weights, scaled to the room left beside the closing rule. Cells of 50%, none
// and none weigh 50, 25 and 25. When the given widths already fill the table, a cell without one
// weighs 100 / n, so 100% and none weigh 100 and 50 and get two thirds and one third.
std::vector<int> CellEdges(const std::vector<Cell>& cells, int x, int tableWidth, int rule) {
  const size_t n = cells.size();
  std::vector<double> weights(n);
  double given = 0;
  size_t unset = 0;
  for (size_t i = 0; i < n; ++i) {
    weights[i] = cells[i].widthPercent;
    given += weights[i];
    if (cells[i].widthPercent <= 0) ++unset;
  }
  if (given > 100) { // more than the whole table: each keeps its share
    for (auto& w : weights) w = w * 100 / given;
    given = 100;
  }
  if (unset > 0) {
    double share = given < 100 ? (100 - given) / static_cast<double>(unset) : 100.0 / static_cast<double>(n);
    for (size_t i = 0; i < n; ++i)
      if (cells[i].widthPercent <= 0) weights[i] = share;
  }
  double total = 0;
  for (double w : weights) total += w;
  const int span = std::max(0, tableWidth - rule);
  std::vector<int> edges(n + 1);
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    // Each edge is rounded from the running sum, not added up from rounded widths, so rounding
    // errors do not pile up across the row.
    edges[i] = x + static_cast<int>(std::lround(span * (sum / total)));
    sum += weights[i];
  }
  edges[n] = x + span;
  return edges;
}

namespace {

// Only text runs in the cell's own paragraphs count; other blocks set no minimum. Each run is
// measured alone in its own font, without the spaces around a piece, as wrapping drops those.
void WidestPieces(const std::vector<Block>& blocks, const FontStyle& defaultFont, Measurer& measurer, int* widest) {
  for (const Block& block : blocks) {
    const auto* paragraph = std::get_if<Paragraph>(&block.value);
    if (!paragraph) continue;
    for (const Run& run : paragraph->runs) {
      if (run.kind != Run::Kind::kText) continue;
      const FontStyle font = ResolveFont(run.style, defaultFont);
      size_t start = 0;
      for (const size_t boundary : LineBreakOpportunities(run.text)) {
        std::u16string_view piece = std::u16string_view(run.text).substr(start, boundary - start);
        while (!piece.empty() && piece.back() == u' ') piece.remove_suffix(1);
        while (!piece.empty() && piece.front() == u' ') piece.remove_prefix(1);
        if (!piece.empty()) *widest = std::max(*widest, measurer.TextWidth(font, piece));
        start = boundary;
      }
    }
  }
}

} // namespace

std::map<size_t, std::vector<int>> ColumnMinimums(const std::vector<const Row*>& rows, const FontStyle& defaultFont,
                                                  Measurer& measurer) {
  std::map<size_t, std::vector<int>> minimums;
  for (const Row* row : rows) {
    std::vector<int>& shape = minimums[row->cells.size()];
    shape.resize(row->cells.size(), 0);
    for (size_t i = 0; i < row->cells.size(); ++i) WidestPieces(row->cells[i].content, defaultFont, measurer, &shape[i]);
  }
  return minimums;
}

void WidenToMinimums(std::vector<int>* edges, const std::vector<int>& minimums, int extra) {
  const size_t n = edges->size() - 1;
  std::vector<long long> widths(n), needs(n);
  long long deficit = 0, slack = 0;
  for (size_t i = 0; i < n; ++i) {
    widths[i] = (*edges)[i + 1] - (*edges)[i];
    // A column without a minimum needs nothing here, so its whole width counts as spare.
    needs[i] = i < minimums.size() && minimums[i] > 0 ? minimums[i] + extra : 0;
    if (needs[i] > widths[i])
      deficit += needs[i] - widths[i];
    else
      slack += widths[i] - needs[i];
  }
  if (deficit == 0 || slack == 0) return;
  std::vector<long long> next = widths;
  if (deficit <= slack) {
    // Every column gets what it needs; the others give it in proportion to
    // what they can spare, and the rounding a dot at a time from the last.
    long long taken = 0;
    for (size_t i = 0; i < n; ++i) {
      if (needs[i] > widths[i]) next[i] = needs[i];
      if (needs[i] < widths[i]) {
        // Division rounds down, so the sum taken may fall short of the deficit. Widths 100, 100,
        // 20 with needs 40, 80, 50 lack 30 and can spare 80: the first gives 60 * 30 / 80 = 22,
        // the second 20 * 30 / 80 = 7, and the loop below takes the missing dot from the second,
        // leaving 78, 92, 50.
        const long long take = (widths[i] - needs[i]) * deficit / slack;
        next[i] -= take;
        taken += take;
      }
    }
    while (taken < deficit)
      for (size_t i = n; i-- > 0 && taken < deficit;)
        if (needs[i] < next[i]) {
          --next[i];
          ++taken;
        }
  } else {
    // Not all can be whole: the others give all they can spare, and it goes
    // to the narrowest columns first. A short word in a narrow column broken
    // is unreadable ("Q/t/y"); a wide one broken keeps most of a line.
    std::vector<size_t> shortOnes;
    for (size_t i = 0; i < n; ++i) {
      if (needs[i] > widths[i]) shortOnes.push_back(i);
      if (needs[i] < widths[i]) next[i] = needs[i];
    }
    std::stable_sort(shortOnes.begin(), shortOnes.end(),
                     [&](size_t a, size_t b) { return needs[a] < needs[b]; });
    long long left = slack;
    for (const size_t i : shortOnes) {
      // With widths 30, 40, 50 and needs 50, 80, 40 only 10 dots are spare: the column needing 50
      // is served first and grows to 40, and the one needing 80 gets nothing.
      const long long add = std::min(left, needs[i] - widths[i]);
      next[i] += add;
      left -= add;
    }
  }
  // Both branches keep the sum of the widths, so the closing edge needs no update and only the
  // inner ones move.
  int x = (*edges)[0];
  for (size_t i = 0; i < n; ++i) {
    (*edges)[i] = x;
    x += static_cast<int>(next[i]);
  }
}

void TableLayout::LayoutRow(TableState& table, const Row& row, int x, int width, int maxHeight, int pageNumber,
                            const BoxSink& sink) {
  if (row.cells.empty()) return;
  const LayoutSettings& s = blocks_.settings();
  // A row with no frame to draw takes no room for rules.
  bool framed = table.start.border;
  for (const Cell& cell : row.cells) framed = framed || cell.border;
  const int rule = framed ? s.rule : 0;
  const int tableWidth = std::max(1, static_cast<int>(static_cast<long long>(width) * table.start.widthPercent / 100));
  // Columns keep the width the first row that gave one set for them.
  std::vector<Cell> sized(row.cells.size());
  if (table.columnPercents.size() < row.cells.size()) table.columnPercents.resize(row.cells.size(), 0);
  for (size_t i = 0; i < row.cells.size(); ++i) {
    int& known = table.columnPercents[i];
    if (known == 0) known = row.cells[i].widthPercent;
    sized[i].widthPercent = row.cells[i].widthPercent > 0 ? row.cells[i].widthPercent : known;
  }
  std::vector<int> edges = CellEdges(sized, x, tableWidth, rule);
  if (const auto shape = table.columnMinimums.find(row.cells.size()); shape != table.columnMinimums.end())
    WidenToMinimums(&edges, shape->second, rule + 2 * s.cellPaddingX);
  const int frame = 2 * rule + 2 * s.cellPaddingY;
  const int room = std::max(1, maxHeight - frame); // the most a cell's content may take on one page
  const int emptyHeight = blocks_.measurer().LineHeight(ResolveFont({}, s.defaultFont));

  // Each cell's content as boxes, then cut into slices that fit a page.
  const size_t n = row.cells.size();
  std::vector<std::vector<std::vector<Box>>> slices(n); // cell -> slice -> boxes
  size_t sliceCount = 1;
  for (size_t i = 0; i < n; ++i) {
    const int left = edges[i] + rule + s.cellPaddingX;
    const int right = edges[i + 1] - s.cellPaddingX;
    const int contentWidth = std::max(1, right - left);
    std::vector<std::vector<Box>>& cellSlices = slices[i];
    cellSlices.emplace_back();
    int used = 0;
    for (const Block& block : row.cells[i].content) {
      blocks_.Layout(block, left, contentWidth, room, pageNumber, [&](Box&& box) {
        // The test for used > 0 keeps a box taller than the room from leaving an empty slice
        // before it. With room for 100 and lines of 40, two lines fill the first slice and the
        // third, which would reach 120, opens the next.
        if (used > 0 && used + box.height > room) {
          cellSlices.emplace_back();
          used = 0;
        }
        used += box.height;
        cellSlices.back().push_back(std::move(box));
      });
    }
    sliceCount = std::max(sliceCount, cellSlices.size());
  }

  for (size_t slice = 0; slice < sliceCount; ++slice) {
    int content = 0;
    for (size_t i = 0; i < n; ++i) {
      int h = 0;
      if (slice < slices[i].size())
        for (const Box& box : slices[i][slice]) h += box.height;
      content = std::max(content, h);
    }
    // A row without content still has one slice, which stands as tall as a line in the default
    // font.
    if (content == 0) content = emptyHeight;
    Box out;
    out.table = table.id;
    out.rule = rule;
    out.height = frame + content;
    for (size_t i = 0; i < n; ++i) {
      if (slice < slices[i].size()) {
        int y = rule + s.cellPaddingY;
        for (Box& box : slices[i][slice]) {
          for (DisplayItem& item : box.items) {
            std::visit([y](auto& v) { v.y += y; }, item.value);
            out.items.push_back(std::move(item));
          }
          y += box.height;
        }
      }
      if (row.cells[i].border || table.start.border) {
        const int left = edges[i];
        // The frame is drawn on every slice, even where this cell's content has run out, so a cut
        // row is closed on each page. The width includes the closing rule: edges 0 and 50 with a
        // rule of 2 give 52, and the right rule lies where the next cell draws its left one.
        const int spanWidth = edges[i + 1] + rule - left;
        out.items.push_back({RuleItem{left, 0, spanWidth, rule}});
        out.items.push_back({RuleItem{left, out.height - rule, spanWidth, rule}});
        out.items.push_back({RuleItem{left, 0, rule, out.height}});
        out.items.push_back({RuleItem{edges[i + 1], 0, rule, out.height}});
      }
    }
    sink(std::move(out));
  }
}

} // namespace quillory::vellum
