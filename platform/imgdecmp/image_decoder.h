#pragma once
// The platform image decoder, "imgdecmp.dll" (imgdecmp.so), loaded at run time
// by the print manager. Its one entry, DecompressImageIndirect, decodes a PNG,
// JPEG, GIF (first frame) or BMP image that it pulls through the request's
// read callback into a new 24-bit top-down platform bitmap. Transparent dots
// (PNG alpha, GIF transparency) are composited onto white.
#include "platform/export.h"
#include "platform/graphics/bitmap.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Pulls up to bytesToRead bytes of the image into buffer. Returns the number
// of bytes stored; 0 at the end of the data or on error.
typedef uint32_t (*ImageReadCallback)(uint8_t* buffer, uint32_t bytesToRead, void* userValue);
// Told how far decoding got: complete is 0 once the data has been read and
// recognised as an image, 1 when the bitmap is finished (not called again
// after a failure).
typedef void (*ImageProgressCallback)(void* renderer, int complete, void* userValue);

// One decode request. The caller fills every field, then calls
// DecompressImageIndirect once.
typedef struct ImageDecodeRequest {
  // sizeof(ImageDecodeRequest); a request with any other value is refused.
  uint32_t size;
  // Bytes of the image the caller already holds (may be null when
  // inputBytes is 0): the first inputBytes bytes of inputBuffer come before
  // anything the read callback returns.
  uint8_t* inputBuffer;
  uint32_t inputBufferSize;
  uint32_t inputBytes;
  // Receives the new bitmap (the caller deletes it with qyDeleteBitmap), or
  // null when decoding fails.
  QyBitmap* bitmapOut;
  // Not used by this decoder; handed back to the progress callback.
  void* renderer;
  // Accepted for compatibility; the bitmap is always 24 bits per dot.
  int32_t bitDepth;
  // Handed to both callbacks unchanged (usually the caller's open file).
  void* userValue;
  // The caller's drawing context; opaque here and not used.
  void* drawingContext;
  // Output size in percent of the image's own size (100: own size); other
  // values scale by nearest neighbour. Must be 1 or more.
  int32_t scalePercent;
  // Largest image accepted, in dots, before and after scaling. An image that
  // is wider or taller gives no bitmap; nothing larger is ever allocated.
  int32_t maxWidth;
  int32_t maxHeight;
  // Supplies the image data; may be null when inputBuffer holds all of it.
  ImageReadCallback readData;
  // May be null.
  ImageProgressCallback progress;
  // -1 for none; otherwise a colour 0x00BBGGRR whose dots are treated as
  // transparent (painted white) in addition to the image's own transparency.
  int32_t transparentOverride;
} ImageDecodeRequest;

// Results of DecompressImageIndirect: 0 on success, a negative code otherwise.
#define QY_IMAGE_OK 0
// The request is malformed (wrong size field, missing output pointer, bad
// scale, maximum or buffer counts).
#define QY_IMAGE_E_INVALID_REQUEST ((int32_t)0x80070057)
#define QY_IMAGE_E_OUT_OF_MEMORY ((int32_t)0x8007000E)
// The read callback returned no data at all.
#define QY_IMAGE_E_NO_DATA ((int32_t)0x80040201)
// The data is not a PNG, JPEG, GIF or BMP image.
#define QY_IMAGE_E_UNKNOWN_FORMAT ((int32_t)0x80040202)
// The image is damaged, truncated or uses a variant this decoder lacks.
#define QY_IMAGE_E_CORRUPT ((int32_t)0x80040203)
// The image (or its scaled size) exceeds the request's maximum.
#define QY_IMAGE_E_TOO_LARGE ((int32_t)0x80040204)
// More input than the decoder ever reads (QY_IMAGE_MAX_INPUT_BYTES), or a
// read callback that claimed more bytes than it was asked for.
#define QY_IMAGE_E_INPUT_TOO_LARGE ((int32_t)0x80040205)

// The most input bytes one request may supply.
#define QY_IMAGE_MAX_INPUT_BYTES (256u * 1024u * 1024u)

QY_EXPORT int32_t DecompressImageIndirect(ImageDecodeRequest* request);
typedef int32_t (*DecompressImageIndirectFn)(ImageDecodeRequest* request);

#ifdef __cplusplus
}
#endif
