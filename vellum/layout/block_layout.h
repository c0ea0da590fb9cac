#pragma once
// Lays out the blocks that stand on their own (paragraphs, images,
// barcodes, logos, raw printer text, empty lines) as boxes: slices of the
// page's width that move to the next page whole. A paragraph gives one box
// per line.
#include "vellum/document/document.h"
#include "vellum/layout/display_list.h"
#include "vellum/layout/measurer.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace quillory::vellum {

struct Box {
  int height = 0;
  std::vector<DisplayItem> items; // y counted from the top of the box
  int table = 0;                  // rows of one table have the same number
  int rule = 0;                   // a row's rule, shared with the row above when both have one

  // How far the box moves up onto the box above it: rows of one table
  // share the rule between them.
  int OverlapWith(int tableAbove, int ruleAbove) const {
    return table != 0 && table == tableAbove ? std::min(rule, ruleAbove) : 0;
  }
};
using BoxSink = std::function<void(Box&&)>;

class BlockLayout {
public:
  BlockLayout(Measurer& measurer, const LayoutSettings& settings) : measurer_(measurer), settings_(settings) {}

  // Lays the block out at [x, x + width). maxHeight is the most a picture
  // may take (the height of a page's body): taller ones are scaled down.
  // Table pieces and page breaks are not blocks of this kind: they give
  // nothing.
  void Layout(const Block& block, int x, int width, int maxHeight, int pageNumber, const BoxSink& sink);

  Measurer& measurer() { return measurer_; }
  const LayoutSettings& settings() const { return settings_; }

private:
  void LayoutImage(const Image& image, int x, int width, int maxHeight, const BoxSink& sink);
  void LayoutBarcode(const Barcode& barcode, int x, int width, int maxHeight, const BoxSink& sink);

  Measurer& measurer_;
  const LayoutSettings& settings_;
};

// The left edge of something `size` wide aligned in [x, x + width).
int AlignedX(Align align, int x, int width, int size);

} // namespace quillory::vellum
