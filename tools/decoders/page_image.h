#pragma once
// The page bitmap every decoder produces, and the common shape of a decode
// result. A page is stored as the printer prints it: one bit per dot, the
// most significant bit of a byte is the leftmost dot, 1 is black, rows top
// to bottom.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillory::decode {

// Largest page bitmap a decoder will allocate; a stream that asks for more is
// reported as malformed instead of exhausting memory.
inline constexpr std::size_t kMaxPageBytes = 64u * 1024u * 1024u;

struct PageImage {
  int width = 0;     // dots per row
  int height = 0;    // rows
  int rowBytes = 0;  // (width + 7) / 8
  std::vector<uint8_t> bits;
  int dpi = 0;       // resolution when the stream states it, else 0

  // A white page; returns false (and leaves *out empty) when the size is
  // negative or larger than kMaxPageBytes.
  static bool Make(int width, int height, PageImage* out, int dpi = 0);

  bool Dot(int x, int y) const;  // false outside the page
  void SetDot(int x, int y);     // ignored outside the page
  uint8_t* Row(int y) { return bits.data() + static_cast<std::size_t>(y) * rowBytes; }
  const uint8_t* Row(int y) const { return bits.data() + static_cast<std::size_t>(y) * rowBytes; }
  bool IsBlank() const;
  int InkedRows() const;  // number of rows holding at least one black dot
};

// Compares two pages dot for dot, treating every dot outside a page as white,
// so a decoded strip without its trailing blank lines or with padded rows
// still matches the canvas it came from. Returns an empty string when they
// match, else a description of the first difference (for test messages).
std::string DescribeInkDifference(const PageImage& a, const PageImage& b);
inline bool SameInk(const PageImage& a, const PageImage& b) { return DescribeInkDifference(a, b).empty(); }

// A command recognised in the stream that does not paint dots (settings,
// paper movement), kept so tests can check what a printer was told.
struct StreamCommand {
  std::size_t offset = 0;  // byte offset of the command in the stream
  int page = 0;            // index of the page being built when it arrived
  std::string text;        // readable form, e.g. "EZ{LP}" or "ESC*rQ1"
};

struct DecodeResult {
  std::vector<PageImage> pages;
  std::vector<StreamCommand> commands;
  // First problem found; empty when the stream decoded cleanly. Pages decoded
  // before a problem (and a page cut short by it) are still returned.
  std::string error;
  std::size_t errorOffset = 0;

  bool ok() const { return error.empty(); }
  // Keeps the first problem only: later ones are usually its consequences.
  void Fail(std::size_t offset, std::string message);
};

std::string HexByte(uint8_t byte);  // "0x1B"

}  // namespace quillory::decode
