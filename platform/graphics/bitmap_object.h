#pragma once
// The object behind a QyBitmap handle (internal to the graphics library).
#include "platform/graphics/bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

struct QyBitmapBitsFree {
  void operator()(uint8_t* bits) const { std::free(bits); }
};

struct QyBitmapObject {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 1;
  int32_t rowBytes = 0;
  int32_t topDown = 1;
  std::unique_ptr<uint8_t[], QyBitmapBitsFree> bits; // rowBytes * height bytes, clear when made
  int32_t handleNumber = 0; // 0 until qyBitmapHandleNumber gives it one
};

// Forgets the bitmap's handle number (when the bitmap is deleted).
void ForgetBitmapHandleNumber(QyBitmapObject* bitmap);
