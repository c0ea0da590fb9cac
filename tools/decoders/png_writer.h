#pragma once
// Writes a page bitmap as a black-on-white PNG (1-bit greyscale; the
// resolution goes into the file when the page knows it).
#include "tools/decoders/page_image.h"

#include <string>

namespace quillory::decode {

// False when the page is empty (no rows or no width) or the file cannot be
// written; a partly written file is removed.
bool WritePng(const PageImage& page, const std::string& path);

}  // namespace quillory::decode
