#pragma once
// Device-independent bitmaps of the platform graphics layer.
//
// A one-bit bitmap has the two-entry colour table white (0), black (1): a set
// bit is a black dot, the most significant bit of a byte is its leftmost dot.
// A 24-bit bitmap stores blue, green, red per dot. Rows are padded to a
// multiple of 4 bytes and are stored top-down or bottom-up as created; the
// dots are always directly addressable through QyBitmapInfo.bits.
#include "platform/export.h"
#include <stdint.h>

typedef struct QyBitmapObject* QyBitmap;

typedef struct QyBitmapInfo {
  int32_t width;        // dots
  int32_t height;       // rows
  int32_t bitsPerPixel; // 1 or 24
  int32_t rowBytes;     // bytes per stored row
  int32_t topDown;      // 1: the first stored row is the top row
  uint8_t* bits;        // rowBytes * height bytes
} QyBitmapInfo;

// Largest width or height a bitmap may have.
#define QY_BITMAP_MAX_SIDE 32767

// Creates a bitmap with every byte 0 (white for one bit, black for 24 bits).
// Null when the size is out of range (width or height < 1 or above the
// maximum) or the memory cannot be had.
QY_EXPORT QyBitmap qyCreateBitmap(int width, int height, int bitsPerPixel, int topDown);
// 0 and the description, or -1 for a null handle.
QY_EXPORT int qyGetBitmapInfo(QyBitmap bitmap, QyBitmapInfo* info);
QY_EXPORT void qyDeleteBitmap(QyBitmap bitmap);
// Row r counted from the top, whatever the storage order; null when out of range.
QY_EXPORT uint8_t* qyBitmapRow(QyBitmap bitmap, int row);

// A bitmap's handle number: a positive 32-bit number that names the bitmap
// while it lives, for interfaces that carry handles as 32-bit integers (an
// automation client's "long hBitmap"). 0 for null.
QY_EXPORT int32_t qyBitmapHandleNumber(QyBitmap bitmap);
// The live bitmap with that handle number, or null.
QY_EXPORT QyBitmap qyBitmapFromHandleNumber(int32_t number);
