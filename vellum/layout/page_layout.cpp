#include "vellum/layout/page_layout.h"

#include <algorithm>

namespace quillory::vellum {

namespace {

// The most rows of a table read before it is laid out; the rows after keep
// the widths these gave.
constexpr size_t kRowsReadAhead = 1000;

void MoveDown(std::vector<DisplayItem>& items, int dy, std::vector<DisplayItem>* into) {
  for (DisplayItem& item : items) {
    std::visit([dy](auto& v) { v.y += dy; }, item.value);
    into->push_back(std::move(item));
  }
}

} // namespace

PageLayout::PageLayout(Measurer& measurer, const LayoutSettings& settings, const DocumentFrame& frame,
                       PageSink& sink)
    : settings_(settings), frame_(frame), sink_(sink), blocks_(measurer, settings),
      tables_(blocks_) {
  StartPage();
}

// The height the blocks take laid out across the whole page width; their
// boxes go into `boxes`.
int PageLayout::Height(const std::vector<Block>& blocks, int pageNumber, std::vector<Box>* boxes) {
  int height = 0;
  int lastTable = 0, lastRule = 0;
  TableState table;
  const BoxSink collect = [&](Box&& box) {
    height += box.height - box.OverlapWith(lastTable, lastRule);
    lastTable = box.table;
    lastRule = box.rule;
    boxes->push_back(std::move(box));
  };
  for (const Block& block : blocks) {
    if (auto* start = std::get_if<TableStart>(&block.value)) {
      table = TableState{*start, table.id - 1, {}, {}}; // ids of their own, apart from the body's
    } else if (auto* row = std::get_if<Row>(&block.value)) {
      if (table.id == 0) table.id = -1;
      tables_.LayoutRow(table, *row, 0, settings_.pageWidth, settings_.pageHeight, pageNumber, collect);
    } else {
      blocks_.Layout(block, 0, settings_.pageWidth, settings_.pageHeight / 2, pageNumber, collect);
    }
  }
  return height;
}

void PageLayout::StartPage() {
  ++pageNumber_;
  page_ = Page{};
  page_.number = pageNumber_;
  bodyHasContent_ = false;
  lastTable_ = 0;
  lastRule_ = 0;
  std::vector<Box> header, footer;
  const int headerHeight = Height(frame_.header, pageNumber_, &header);
  const int footerHeight = Height(frame_.footer, pageNumber_, &footer);
  const int headerRoom = headerHeight > 0 ? headerHeight + settings_.sectionGap : 0;
  const int footerRoom = footerHeight > 0 ? footerHeight + settings_.sectionGap : 0;
  bodyTop_ = 0;
  bodyBottom_ = settings_.pageHeight;
  // A header and footer that leave less than a quarter of the page for the
  // body are left off, so the report itself still prints.
  if (settings_.pageHeight - headerRoom - footerRoom >= settings_.pageHeight / 4) {
    bodyTop_ = headerRoom;
    bodyBottom_ = settings_.pageHeight - footerRoom;
    PlaceAll(header, 0);
    if (settings_.continuous)
      rollFooter_ = std::move(footer);
    else
      PlaceAll(footer, settings_.pageHeight - footerHeight);
  }
  y_ = bodyTop_;
}

void PageLayout::PlaceAll(std::vector<Box>& boxes, int top) {
  int y = top;
  int lastTable = 0, lastRule = 0;
  for (Box& box : boxes) {
    y -= box.OverlapWith(lastTable, lastRule);
    lastTable = box.table;
    lastRule = box.rule;
    MoveDown(box.items, y, &page_.items);
    y += box.height;
  }
}

void PageLayout::EndPage() {
  if (result_ != 0) return;
  if (!rollFooter_.empty()) {
    PlaceAll(rollFooter_, y_ + settings_.sectionGap);
    rollFooter_.clear();
  }
  ++pagesEmitted_;
  result_ = sink_.Emit(page_);
  page_.items.clear();
}

void PageLayout::Place(Box&& box) {
  if (result_ != 0) return;
  if (bodyHasContent_ && y_ - box.OverlapWith(lastTable_, lastRule_) + box.height > bodyBottom_) {
    EndPage();
    StartPage();
  }
  y_ -= box.OverlapWith(lastTable_, lastRule_);
  MoveDown(box.items, y_, &page_.items);
  y_ += box.height;
  bodyHasContent_ = true;
  lastTable_ = box.table;
  lastRule_ = box.rule;
}

int PageLayout::Add(const Block& block) {
  if (result_ != 0) return result_;
  const int bodyHeight = std::max(1, bodyBottom_ - bodyTop_);
  const BoxSink place = [this](Box&& box) { Place(std::move(box)); };
  if (std::holds_alternative<PageBreak>(block.value)) {
    if (bodyHasContent_) {
      EndPage();
      StartPage();
    }
  } else if (auto* start = std::get_if<TableStart>(&block.value)) {
    table_ = TableState{*start, ++tablesSeen_, {}, {}};
    inTable_ = true;
  } else if (std::holds_alternative<TableEnd>(block.value)) {
    inTable_ = false;
  } else if (auto* row = std::get_if<Row>(&block.value)) {
    if (!inTable_) { // a row without a table start: a table of its own
      table_ = TableState{TableStart{}, ++tablesSeen_, {}, {}};
      inTable_ = true;
    }
    tables_.LayoutRow(table_, *row, 0, settings_.pageWidth, bodyHeight, pageNumber_, place);
  } else {
    blocks_.Layout(block, 0, settings_.pageWidth, bodyHeight, pageNumber_, place);
  }
  return result_;
}

int PageLayout::Finish() {
  if (result_ == 0 && bodyHasContent_) EndPage();
  return result_;
}

int PageLayout::Run(BlockSource& body) {
  Block block;
  bool more = body.Next(&block);
  while (result_ == 0 && more) {
    if (!std::holds_alternative<TableStart>(block.value)) {
      Add(block);
      more = body.Next(&block);
      continue;
    }
    // A table's rows are read before it is laid out (up to a bound that
    // keeps memory in hand), so its columns are as wide as their longest
    // unbreakable words and numbers need.
    std::vector<Block> ahead;
    ahead.push_back(std::move(block));
    while ((more = body.Next(&block))) {
      const bool row = std::holds_alternative<Row>(block.value);
      if (!row && !std::holds_alternative<TableEnd>(block.value)) break;
      ahead.push_back(std::move(block));
      if (!row || ahead.size() > kRowsReadAhead) {
        more = body.Next(&block);
        break;
      }
    }
    std::vector<const Row*> rows;
    for (const Block& b : ahead)
      if (const auto* r = std::get_if<Row>(&b.value)) rows.push_back(r);
    for (size_t i = 0; i < ahead.size() && result_ == 0; ++i) {
      Add(ahead[i]);
      if (i == 0) table_.columnMinimums = ColumnMinimums(rows, settings_.defaultFont, blocks_.measurer());
    }
  }
  return Finish();
}

} // namespace quillory::vellum
