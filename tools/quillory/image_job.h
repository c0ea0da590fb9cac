#pragma once
// Printing a picture (PNG, JPEG, GIF, BMP) on a page of its own.
#include "pressmark/pressmark.h"

#include <string>
#include <string_view>

namespace quillory::cli {

// True when the bytes start like one of the picture formats the decoder reads.
bool LooksLikeImage(std::string_view head);

struct PictureOptions {
  int width = -1;  // dots; -1 with height -1: the picture's own size, made
  int height = -1; // narrower to fit the page when it is wider
  int halftone = PRN_IMAGE_DITHER;
};

// Decodes the picture without printing it; its size in *width x *height.
// A result code (5 when it cannot be decoded).
int MeasurePicture(const std::string& path, int* width, int* height);

// Prints the picture at the top left of a page of the open job and ends the
// page; adds 1 to *pages when it went out. Returns a result code.
int PrintPicture(PrnJob job, const std::string& path, const PictureOptions& options, int* pages);

} // namespace quillory::cli
