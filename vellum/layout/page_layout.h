#pragma once
// Fills pages: the page header at the top of every page, the page footer at
// its foot (on a roll, right after the body), the body's boxes in between. A box that does not fit the rest of
// a page starts the next one (a line or a table row is never cut); a page
// break starts a new page when the current one holds anything. Each page
// goes to the sink as soon as it is full, so the layout holds one page at a
// time whatever the document's length.
#include "vellum/layout/block_layout.h"
#include "vellum/layout/display_list.h"
#include "vellum/layout/measurer.h"
#include "vellum/layout/table_layout.h"

namespace quillory::vellum {

class PageLayout {
public:
  PageLayout(Measurer& measurer, const LayoutSettings& settings, const DocumentFrame& frame, PageSink& sink);

  // Lays out the next block of the body. 0, or the sink's result when it
  // stopped the layout (later calls then do nothing and return it again).
  int Add(const Block& block);
  // Hands out the last page. 0 or the sink's result.
  int Finish();

  // Lays the whole body out: Add for every block, then Finish.
  int Run(BlockSource& body);

  int pagesEmitted() const { return pagesEmitted_; }

private:
  void StartPage();
  void EndPage();
  void Place(Box&& box);
  int Height(const std::vector<Block>& blocks, int pageNumber, std::vector<Box>* boxes);
  void PlaceAll(std::vector<Box>& boxes, int top);

  const LayoutSettings& settings_;
  const DocumentFrame& frame_;
  PageSink& sink_;
  BlockLayout blocks_;
  TableLayout tables_;

  Page page_;
  int pageNumber_ = 0;
  int bodyTop_ = 0;
  int bodyBottom_ = 0;
  int y_ = 0;
  bool bodyHasContent_ = false;
  std::vector<Box> rollFooter_; // a roll's footer, placed when the page ends
  int lastTable_ = 0; // table and rule of the last box placed on this page
  int lastRule_ = 0;
  int result_ = 0;
  int pagesEmitted_ = 0;

  TableState table_;
  int tablesSeen_ = 0;
  bool inTable_ = false;
};

} // namespace quillory::vellum
