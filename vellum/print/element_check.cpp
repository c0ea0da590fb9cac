/*
 * Walks report blocks and records each image or barcode that will not print, with a reason for the
 * user. Check judges a single block and, for a table row, calls the vector overload on every cell,
 * so nested content is reported in document order. Findings are appended to the caller's list.
 */
#include "vellum/print/element_check.h"

#include "platform/text.h"
#include "vellum/layout/barcode_symbol.h"

namespace quillory::vellum {

namespace {

void Check(const Block& block, bool characterCells, const PictureCheck& readable,
           std::vector<UnprintableElement>* found) {
  if (const auto* image = std::get_if<Image>(&block.value)) {
    // The empty path is tested first, so the callback is not asked about it.
    if (image->path.empty() || !readable(image->path))
      found->push_back({"the image \"" + image->path + "\"", "it is missing or cannot be decoded"});
  } else if (const auto* barcode = std::get_if<Barcode>(&block.value)) {
    const std::string element = "the " + barcode->type + " barcode \"" + ToUtf8(barcode->data) + "\"";
    // With character cells only the type is checked against the driver's; the data is not tried
    // against the symbology.
    if (characterCells) {
      if (!DriverBarcodeType(barcode->type))
        found->push_back({element, "the printer takes text and has no barcode of that type"});
      return;
    }
    const BarcodeKind* kind = FindBarcodeKind(barcode->type);
    if (!kind)
      found->push_back({element, "the barcode type is not one that can be drawn"});
    else if (!EncodeBarcode(*kind, barcode->data))
      found->push_back({element, "the symbology does not take that data (its characters or length)"});
  } else if (const auto* row = std::get_if<Row>(&block.value)) {
    for (const Cell& cell : row->cells) FindUnprintableElements(cell.content, characterCells, readable, found);
  }
}

} // namespace

void FindUnprintableElements(const std::vector<Block>& blocks, bool characterCells, const PictureCheck& readable,
                             std::vector<UnprintableElement>* found) {
  for (const Block& block : blocks) Check(block, characterCells, readable, found);
}

void FindUnprintableElements(BlockSource& body, bool characterCells, const PictureCheck& readable,
                             std::vector<UnprintableElement>* found) {
  // Uses the body up, so printing needs a new source.
  for (Block block; body.Next(&block);) Check(block, characterCells, readable, found);
}

} // namespace quillory::vellum
