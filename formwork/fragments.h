#pragma once
// The pieces of markup the builder writes, as code-page bytes.
#include <string>
#include <string_view>

namespace quillory::formwork {

// " align=\"left\"", " align=\"center\"" or " align=\"right\"" for 0, 1, 2;
// empty for any other value.
std::string AlignAttribute(int alignment);
// The same for the image tags, where any other value is "left".
std::string AlignAttributeOrLeft(int alignment);

// The style runs around a text: the font (when a face is given), bold,
// italic, underline, closed in the same order as opened.
struct TextRuns {
  std::string opening;
  std::string closing;
};
TextRuns MakeTextRuns(const std::string* face, unsigned pointSize, bool bold, bool italic, bool underline);

// " width=\"N%\"" for 1 <= N <= 100, else empty.
std::string WidthPercentAttribute(unsigned widthPercent);

// The size attributes of FormworkAddImage: written as signed 16-bit numbers,
// none when either is -1.
std::string ImageSizeAttributes(int width, int height);

} // namespace quillory::formwork
