#pragma once
// Printing a picture (PNG, JPEG, GIF, BMP) on a page of its own.
#include "pressmark/pressmark.h"

#include <string>
#include <string_view>

namespace quillory::cli {

struct PictureOptions {
  int width = -1;  // dots; -1 with height -1: the picture's own size, made
  int height = -1; // narrower to fit the page when it is wider
  int halftone = PRN_IMAGE_DITHER;
  bool fit = false; // made as large as fits the page, width and height, keeping its proportions
};

// Decodes the picture without printing it; its size in *width x *height.
// A result code (5 when it cannot be decoded).
int MeasurePicture(const std::string& path, int* width, int* height);

// Prints the picture at the top left of a page of the open job and ends the
// page; a picture taller than the page goes on on as many further pages as
// it needs (a sliver of a few rows past the page is left off). Adds the
// pages that went out to *pages. Returns a result code.
int PrintPicture(PrnJob job, const std::string& path, const PictureOptions& options, int* pages);

} // namespace quillory::cli
