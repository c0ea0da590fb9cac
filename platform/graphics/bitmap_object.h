#pragma once
// The object behind a QyBitmap handle (internal to the graphics library).
#include "platform/graphics/bitmap.h"

#include <cstdint>
#include <vector>

struct QyBitmapObject {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 1;
  int32_t rowBytes = 0;
  int32_t topDown = 1;
  std::vector<uint8_t> bits;
  int32_t handleNumber = 0; // 0 until qyBitmapHandleNumber gives it one
};

// Forgets the bitmap's handle number (when the bitmap is deleted).
void ForgetBitmapHandleNumber(QyBitmapObject* bitmap);
