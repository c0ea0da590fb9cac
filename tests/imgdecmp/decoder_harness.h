#pragma once
// Calls the decoder the way the print manager does: the library is loaded by
// its platform name and the entry resolved by name; the image is pulled
// through the read callback from memory, in chunks of a chosen size.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/owned_handles.h"
#include "platform/imgdecmp/image_decoder.h"
#include "tests/imgdecmp/image_writers.h"

#include <memory>
#include <vector>

namespace quillory::test {

using BitmapPtr = OwnedBitmap;

struct DecodeOptions {
  int32_t scalePercent = 100;
  int32_t maxWidth = 10000;
  int32_t maxHeight = 10000;
  uint32_t chunk = 1024;     // most bytes the read callback hands out per call
  uint32_t preloaded = 0;    // bytes placed in the request's buffer up front
  int32_t transparentOverride = -1;
};

struct Decoded {
  int32_t result = -1;
  QyBitmap raw = nullptr; // what the decoder stored, success or not
  BitmapPtr bitmap;       // owned only on success
  int width() const;
  int height() const;
  Rgb At(int x, int y) const;
  std::vector<Rgb> Dots() const; // top row first
};

// The entry, resolved once from "imgdecmp.dll"; null if that failed.
DecompressImageIndirectFn DecoderEntry();
Decoded Decode(const Bytes& file, const DecodeOptions& options = {});

} // namespace quillory::test
