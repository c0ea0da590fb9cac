#pragma once
// The page canvas behind a driver job, copied out of its drawing context so a
// test can compare it with what the printer received: as drawn, turned onto
// the paper for a landscape page, or checked for any ink. Header-only: a test
// that uses it links pressmark, quillory-graphics and quillory-decoders.
#include "platform/graphics/graphics.h"
#include "pressmark/pressmark.h"
#include "tools/decoders/page_image.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillory::test {

// A copy of the one-bit bitmap selected into a drawing context.
inline decode::PageImage SnapshotContext(QyDC dc) {
  decode::PageImage image;
  QyBitmapInfo info{};
  if (!dc || qyGetBitmapInfo(qyGetSelectedBitmap(dc), &info) != 0 || info.bitsPerPixel != 1) {
    ADD_FAILURE() << "no one-bit canvas behind the job";
    return image;
  }
  decode::PageImage::Make(info.width, info.height, &image);
  for (int y = 0; y < info.height; ++y) {
    const uint8_t* row = qyBitmapRow(qyGetSelectedBitmap(dc), y);
    std::copy(row, row + image.rowBytes, image.Row(y));
  }
  return image;
}

// The job's page canvas as drawn (before PrnNewPage turns it for output).
inline decode::PageImage SnapshotCanvas(PrnJob job) {
  return SnapshotContext(static_cast<QyDC>(PrnGetDeviceContext(job)));
}

// What a landscape picture looks like on the paper: turned a quarter turn
// clockwise, so paper line i is picture column i, read from the picture's
// bottom row (left on the paper) to its top row (right). Only the first
// `lineDots` dots of each paper line are kept (0: all).
inline decode::PageImage TurnOntoPaper(const decode::PageImage& picture, int lineDots = 0) {
  decode::PageImage paper;
  const int width = lineDots > 0 && lineDots < picture.height ? lineDots : picture.height;
  decode::PageImage::Make(width, picture.width, &paper);
  for (int j = 0; j < picture.height; ++j)
    for (int i = 0; i < picture.width; ++i)
      if (picture.Dot(i, j)) paper.SetDot(picture.height - 1 - j, i);
  return paper;
}

// True when no dot of the job's canvas is black.
inline bool CanvasIsWhite(PrnJob job) { return SnapshotCanvas(job).IsBlank(); }

} // namespace quillory::test
