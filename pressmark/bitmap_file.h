#pragma once
// Writing a bitmap as a 24-bit BMP file, the form in which an in-memory
// bitmap travels the same path as an image file.
#include "platform/graphics/bitmap.h"

#include <string>

namespace quillory {

// The device path of the temporary file PrnDrawBitmap and
// PrnDrawBitmapStretch write; it is left in place afterwards.
inline constexpr const char* kTemporaryBitmapFile = "\\DBTempConvtx.bmp";

// The BMP bytes of the bitmap: a 54-byte header and the rows of a 24-bit
// bottom-up copy of it. Empty when the copy cannot be made.
std::string EncodeBmp24(QyBitmap bitmap);

// Creates or truncates the file at the device path and writes the bitmap
// into it; false on any failure.
bool WriteBitmapFile(QyBitmap bitmap, const char* devicePath);

} // namespace quillory
