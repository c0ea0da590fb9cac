/*
 * Implements the one-bit page bitmap and the bookkeeping of a decode result. Make sizes a bitmap,
 * and Dot and SetDot address single dots in it with bounds checks. Finished pages go through
 * AddPage, which tests each one against the limits before counting it and passing it to the sink
 * or the list. Once a limit is hit, limitReached_ stays set and later pages are refused.
 */
#include "tools/decoders/page_image.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace quillory::decode {

bool PageImage::Make(int w, int h, PageImage* out, int resolution) {
  *out = PageImage{};
  if (w < 0 || h < 0) return false;
  // Rounds up to whole bytes: 384 dots take 48 bytes, 385 take 49.
  const std::size_t row = (static_cast<std::size_t>(w) + 7) / 8;
  // Dividing the limit avoids an overflow of row * h; the test for h > 0 keeps the divisor from
  // being zero.
  if (h > 0 && row > kMaxPageBytes / static_cast<std::size_t>(h)) return false;
  out->width = w;
  out->height = h;
  out->rowBytes = static_cast<int>(row);
  out->dpi = resolution;
  out->bits.assign(row * static_cast<std::size_t>(h), 0);
  return true;
}

bool PageImage::Dot(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  // Dot 10 lies in byte 1, shifted right by 5, which is the bit SetDot sets with 0x80 >> 2.
  return (Row(y)[x / 8] >> (7 - x % 8)) & 1;
}

void PageImage::SetDot(int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  Row(y)[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

bool PageImage::IsBlank() const { return InkedRows() == 0; }

int PageImage::InkedRows() const {
  int rows = 0;
  for (int y = 0; y < height; ++y) {
    bool ink = false;
    // Only the dots inside the width count: padding bits of the last byte
    // are not part of the page.
    for (int x = 0; x < width && !ink; x += 8) {
      uint8_t byte = Row(y)[x / 8];
      // With a width of 10, the second byte has 2 valid dots and the mask becomes 0xC0.
      if (width - x < 8) byte &= static_cast<uint8_t>(0xFF << (8 - (width - x)));
      ink = byte != 0;
    }
    rows += ink ? 1 : 0;
  }
  return rows;
}

std::string DescribeInkDifference(const PageImage& a, const PageImage& b) {
  const int w = std::max(a.width, b.width);
  const int h = std::max(a.height, b.height);
  int differences = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (a.Dot(x, y) != b.Dot(x, y)) {
        if (differences == 0) {
          firstX = x;
          firstY = y;
        }
        ++differences;
      }
    }
  }
  if (differences == 0) return {};
  char text[160];
  std::snprintf(text, sizeof text, "%d dots differ; first at x=%d y=%d (first page %s, second page %s)",
                differences, firstX, firstY, a.Dot(firstX, firstY) ? "black" : "white",
                b.Dot(firstX, firstY) ? "black" : "white");
  return text;
}

void DecodeResult::Fail(std::size_t offset, std::string message) {
  // ok() tests whether error is empty, so a message must hold some text to count as a failure.
  if (!error.empty()) return;
  error = std::move(message);
  errorOffset = offset;
}

std::size_t PageBytesAllowedBy(std::size_t offset) {
  // Beyond this offset the product would overflow, so the allowance saturates.
  if (offset > (SIZE_MAX - kMaxPageBytes) / kPageBytesPerStreamByte) return SIZE_MAX;
  return kMaxPageBytes + offset * kPageBytesPerStreamByte;
}

bool DecodeResult::AddPage(PageImage&& page, std::size_t offset) {
  if (limitReached_) return false;
  const std::size_t bytes = page.bits.size();
  // A sink holds one page at a time, the one handed to it now.
  const std::size_t held = (pageSink ? 0 : heldPageBytes) + bytes;
  const std::size_t allowed = PageBytesAllowedBy(offset);
  if (pageCount >= kMaxPages) {
    Fail(offset, "the stream holds more than " + std::to_string(kMaxPages) + " pages; the rest is not decoded");
    limitReached_ = true;
  } else if (held > kMaxHeldPageBytes) {
    Fail(offset, "the stream's pages held at once add up to more than " + std::to_string(kMaxHeldPageBytes >> 20) +
                     " MB of page bitmaps; the rest is not decoded");
    // The size test comes first so that allowed - bytes cannot wrap. At offset 100 the allowance
    // is 64 MB plus 800 KB, which one 64 MB page fits and a second does not.
    limitReached_ = true;
  } else if (bytes > allowed || totalPageBytes > allowed - bytes) {
    Fail(offset, "the stream's pages up to byte " + std::to_string(offset) + " add up to more than " +
                     std::to_string(allowed >> 20) + " MB of page bitmaps, far more than so few bytes describe; " +
                     "the rest is not decoded");
    limitReached_ = true;
  }
  if (limitReached_) return false;
  // The counters change only after every limit has passed, so a refused page leaves them as they
  // were.
  totalPageBytes += bytes;
  const std::size_t index = pageCount++;
  if (pageSink) {
    pageSink(index, std::move(page));
  } else {
    heldPageBytes += bytes;
    pages.push_back(std::move(page));
  }
  return true;
}

void DecodeResult::AddCommand(std::size_t offset, int page, std::string text) {
  if (commands.size() >= kMaxCommands) {
    ++droppedCommands;
    return;
  }
  commands.push_back({offset, page, std::move(text)});
}

std::string HexByte(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

}  // namespace quillory::decode
