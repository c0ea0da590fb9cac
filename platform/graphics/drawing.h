#pragma once
// Drawing into the bitmap selected into a memory context, on one-bit and
// 24-bit bitmaps. Everything is clipped to the bitmap: coordinates far out
// of range are accepted and draw only what falls inside.
//
// Colours on a one-bit bitmap (colour table: 0 white, 1 black): white is the
// bit 0, every other colour the bit 1.
#include "platform/export.h"
#include "platform/graphics/context.h"
#include "platform/graphics/drawing_types.h"
#include "platform/types.h"

// A black line one dot wide from (x1, y1) to (x2, y2), stepped along the
// longer axis (Bresenham); the end point itself is not painted.
QY_EXPORT int qyDrawLine(QyDC dc, int x1, int y1, int x2, int y2);

// A black outline one dot wide around columns left .. right - 1 and rows
// top .. bottom - 1, the inside painted white. Reversed edges are swapped.
QY_EXPORT int qyDrawRectangle(QyDC dc, int left, int top, int right, int bottom);

// Fills columns left .. right - 1 and rows top .. bottom - 1 with a colour;
// no outline. Reversed edges are swapped.
QY_EXPORT int qyFillRectangle(QyDC dc, int left, int top, int right, int bottom, QyColor color);

// Width and height in dots of the first `count` characters of text (count
// -1: up to the terminating NUL) in the selected font: width is the sum of
// the advances, height the font's ascent + descent. 0, or -1 when there is
// no font or no text pointer.
QY_EXPORT int qyGetTextExtent(QyDC dc, const WCHAR* text, int count, int32_t* width, int32_t* height);

// Draws text left and top aligned in rect: the whole rectangle is painted
// white first (opaque background), then the black text starting at its
// top-left corner; nothing is drawn outside the rectangle. Every character
// is drawn as itself ("&" included). Underlined fonts get a line under the
// text. 0, or -1 when there is no font or no text pointer.
QY_EXPORT int qyDrawText(QyDC dc, const WCHAR* text, int count, const QyRect* rect);

// Raster operations of the bitmap copies.
enum {
  QY_SRCCOPY = 0xCC0020,   // destination = source
  QY_SRCPAINT = 0xEE0086,  // destination = destination OR source
  QY_NOTSRCCOPY = 0x330008 // destination = NOT source
};

// Copies width x height dots from (srcX, srcY) of the source context's bitmap
// to (x, y) of the destination's. Between depths:
// - 24-bit into one-bit: a white source dot is the bit 0, any other dot the
//   bit 1 (so an OR copy blackens the page under every non-white dot). A
//   caller that fills a one-bit bitmap with 0xFF, copies with
//   QY_NOTSRCCOPY and inverts every byte ends with a set bit for every
//   non-white dot, the same as a plain QY_SRCCOPY into a cleared bitmap.
// - one-bit into 24-bit: through the colour table, bit 0 white, bit 1 black.
// - OR on 24-bit: each of blue, green, red is ORed.
// 0 on success; -1 when a context is null, the source has no bitmap or the
// operation is unknown. A destination without a bitmap draws nowhere (0).
QY_EXPORT int qyBitBlt(QyDC dst, int x, int y, int width, int height, QyDC src, int srcX, int srcY,
                       uint32_t rop);

// Like qyBitBlt, scaling srcWidth x srcHeight source dots to width x height
// destination dots (nearest neighbour). Sizes of 0 or below copy nothing
// and give 0.
QY_EXPORT int qyStretchBlt(QyDC dst, int x, int y, int width, int height, QyDC src, int srcX, int srcY,
                           int srcWidth, int srcHeight, uint32_t rop);
