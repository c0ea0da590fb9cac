#pragma once
// The page bitmap every decoder produces, and the common shape of a decode
// result. A page is stored as the printer prints it: one bit per dot, the
// most significant bit of a byte is the leftmost dot, 1 is black, rows top
// to bottom.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillory::decode {

// Largest page bitmap a decoder will allocate; a stream that asks for more is
// reported as malformed instead of exhausting memory.
inline constexpr std::size_t kMaxPageBytes = 64u * 1024u * 1024u;
// A stream of a few kilobytes can describe thousands of such pages, so the
// whole stream is held to these too: the pages it decodes to; the page
// bitmaps held at once (the pages kept in `pages` and the one being handed
// out: 512 MB is some 560 Letter pages at 300 dpi); and the page bitmaps
// decoded in all, which may grow by one page plus 8 KB for every byte of
// stream up to the end of the page. Honest pages cost far more stream than
// that (the PCL driver sends some 28 KB for a blank Letter page of 936 KB of
// bitmap, and more for a page with text), while a hostile stream that asks
// for a 64 MB page with a few dozen bytes stops at its second page instead of
// being decoded and written out thousands of times. A decoder stops at the
// first page past a limit and reports it.
inline constexpr std::size_t kMaxPages = 10000;
inline constexpr std::size_t kMaxHeldPageBytes = 512u * 1024u * 1024u;
inline constexpr std::size_t kPageBytesPerStreamByte = 8u * 1024u;
// The page bitmaps a stream may have decoded to in all by the end of a page
// at `offset`.
std::size_t PageBytesAllowedBy(std::size_t offset);
// Commands recorded per stream; further ones are counted, not kept.
inline constexpr std::size_t kMaxCommands = 100000;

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

// Takes each page as soon as the decoder has finished it; index counts the
// pages of the stream from 0. A caller that writes pages out this way holds
// one page at a time, however long the stream.
using PageSink = std::function<void(std::size_t index, PageImage&& page)>;

struct DecodeResult {
  // The decoded pages in order, unless a page sink took them.
  std::vector<PageImage> pages;
  std::vector<StreamCommand> commands;  // at most kMaxCommands
  std::size_t droppedCommands = 0;      // recognised beyond kMaxCommands
  // First problem found; empty when the stream decoded cleanly. Pages decoded
  // before a problem (and a page cut short by it) are still returned.
  std::string error;
  std::size_t errorOffset = 0;
  // When set, finished pages go here instead of into `pages`.
  PageSink pageSink;
  std::size_t pageCount = 0;       // pages handed out so far, kept or sunk
  std::size_t totalPageBytes = 0;  // their bitmap bytes, kept or sunk
  std::size_t heldPageBytes = 0;   // the bitmap bytes of the pages kept in `pages`

  bool ok() const { return error.empty(); }
  // Keeps the first problem only: later ones are usually its consequences.
  void Fail(std::size_t offset, std::string message);

  // Hands a finished page that ends at stream byte `offset` out: to the
  // sink, or into `pages`. A page past kMaxPages, kMaxHeldPageBytes or
  // PageBytesAllowedBy(offset) is dropped instead, the problem recorded at
  // `offset`, and false returned: the decoder stops there.
  bool AddPage(PageImage&& page, std::size_t offset);
  bool LimitReached() const { return limitReached_; }
  // Records a command (see kMaxCommands).
  void AddCommand(std::size_t offset, int page, std::string text);

private:
  bool limitReached_ = false;
};

std::string HexByte(uint8_t byte);  // "0x1B"

}  // namespace quillory::decode
