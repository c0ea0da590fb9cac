#pragma once
// Lays out table rows. Each cell takes its percentage of the table's width
// (a cell without one takes the width an earlier row gave its column, or
// else a share of what is left), holds its content wrapped to its
// width, and is framed when it or its table has a border. Neighbouring
// cells and rows share the rule between them. A row is one box, as tall as
// its tallest cell; only a row taller than a whole page body is cut, between
// lines of its cells, into boxes that each fit a page.
#include "vellum/layout/block_layout.h"

#include <map>
#include <vector>

namespace quillory::vellum {

// The left edges of the cells' rules and, last, the left edge of the rule
// that closes the row: cells + 1 values from x to x + tableWidth - rule.
std::vector<int> CellEdges(const std::vector<Cell>& cells, int x, int tableWidth, int rule);

// A table being laid out: its start and the column widths its rows gave.
struct TableState {
  TableStart start;
  int id = 0;                       // tells the rows of one table from another's
  std::vector<int> columnPercents;  // the first width each column was given; 0 where none was
  // The widest piece of each column's content that a line may not break
  // ("24.50", "Qty"), when the table's rows were seen before it was laid out;
  // by the number of cells in the row, as a row of fewer cells ("Total due")
  // spans the columns of the others.
  std::map<size_t, std::vector<int>> columnMinimums;
};

// The widest unbreakable piece of text in each cell of the rows, per column,
// for each number of cells a row has.
std::map<size_t, std::vector<int>> ColumnMinimums(const std::vector<const Row*>& rows, const FontStyle& defaultFont,
                                                  Measurer& measurer);

// Moves the inner edges so each column holds its minimum (content plus
// padding and rule), taking the room from columns that have more than they
// need, in proportion to what they can spare. When the table is too narrow
// for every minimum, the room goes to the narrowest columns first.
void WidenToMinimums(std::vector<int>* edges, const std::vector<int>& minimums, int extra);

class TableLayout {
public:
  explicit TableLayout(BlockLayout& blocks) : blocks_(blocks) {}

  void LayoutRow(TableState& table, const Row& row, int x, int width, int maxHeight, int pageNumber,
                 const BoxSink& sink);

private:
  BlockLayout& blocks_;
};

} // namespace quillory::vellum
