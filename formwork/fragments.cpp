/*
 * Builds the tags and attributes of report markup as plain strings, without touching the report.
 * An attribute carries its own leading space and a left-out one is empty, so callers can join them
 * straight after a tag name.
 */
#include "formwork/fragments.h"

#include <cstdint>
#include <cstdio>

namespace quillory::formwork {

std::string AlignAttribute(int alignment) {
  switch (alignment) {
  case 0: return " align=\"left\"";
  case 1: return " align=\"center\"";
  case 2: return " align=\"right\"";
  default: return "";
  }
}

std::string AlignAttributeOrLeft(int alignment) {
  return alignment == 1 || alignment == 2 ? AlignAttribute(alignment) : AlignAttribute(0);
}

TextRuns MakeTextRuns(const std::string* face, unsigned pointSize, bool bold, bool italic, bool underline) {
  TextRuns runs;
  if (face) {
    runs.opening += "<font face=\"" + *face + "\" pts=\"" + std::to_string(pointSize) + "\">";
    runs.closing += "</font>";
  }
  if (bold) {
    runs.opening += "<b>";
    runs.closing += "</b>";
  }
  if (italic) {
    runs.opening += "<I>";
    runs.closing += "</I>";
  }
  if (underline) {
    runs.opening += "<u>";
    runs.closing += "</u>";
  }
  return runs;
}

std::string WidthPercentAttribute(unsigned widthPercent) {
  if (widthPercent < 1 || widthPercent > 100) return "";
  return " width=\"" + std::to_string(widthPercent) + "%\"";
}

std::string ImageSizeAttributes(int width, int height) {
  if (width == -1 || height == -1) return "";
  char text[64];
  // The sizes wrap to 16 bits, so 40000 is written as -25536. That bounds the result at 31
  // characters, which fits the buffer.
  std::snprintf(text, sizeof text, " width=\"%hd\" height=\"%hd\"", static_cast<int16_t>(width),
                static_cast<int16_t>(height));
  return text;
}

} // namespace quillory::formwork
