#include "vellum/layout/page_layout.h"

#include <algorithm>

namespace quillory::vellum {

namespace {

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
      table = TableState{*start, table.id - 1, {}}; // ids of their own, apart from the body's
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
    table_ = TableState{*start, ++tablesSeen_, {}};
    inTable_ = true;
  } else if (std::holds_alternative<TableEnd>(block.value)) {
    inTable_ = false;
  } else if (auto* row = std::get_if<Row>(&block.value)) {
    if (!inTable_) { // a row without a table start: a table of its own
      table_ = TableState{TableStart{}, ++tablesSeen_, {}};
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
  while (result_ == 0 && body.Next(&block)) Add(block);
  return Finish();
}

} // namespace quillory::vellum
