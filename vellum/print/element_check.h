#pragma once
// The report elements that cannot print, found before the job is sent: a
// picture that is missing or cannot be decoded, barcode data its symbology
// refuses, a symbology no one can draw (unknown, or on a printer that takes
// text, one its driver has no number for). The print leaves them out; a
// caller tells the user about each one, or refuses the job.
#include "vellum/document/document.h"

#include <functional>
#include <string>
#include <vector>

namespace quillory::vellum {

struct UnprintableElement {
  std::string element; // "the image \"/path/logo.png\"", "the CODE128 barcode \"data\""
  std::string reason;  // "it is missing or cannot be decoded"
};

// Whether a picture file can be decoded.
using PictureCheck = std::function<bool(const std::string& hostPath)>;

// Every unprintable element of the blocks (table cells included), in order.
void FindUnprintableElements(const std::vector<Block>& blocks, bool characterCells, const PictureCheck& readable,
                             std::vector<UnprintableElement>* found);

// The same for a whole body, read block by block.
void FindUnprintableElements(BlockSource& body, bool characterCells, const PictureCheck& readable,
                             std::vector<UnprintableElement>* found);

} // namespace quillory::vellum
