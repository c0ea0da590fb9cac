#pragma once
// Printing an image file (PNG, JPEG, GIF, BMP) on a page of its own.
#include <string>

namespace quillory::cli {

// True when the bytes start like one of the image formats the decoder reads.
bool LooksLikeImage(const std::string& bytes);

// Prints the image at the top left of a page, at its own size or at
// width x height dots (-1: its own). Returns a result code.
int PrintImage(const std::string& path, int width, int height);

} // namespace quillory::cli
