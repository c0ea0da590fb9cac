#pragma once
// The document tree the renderer lays out: what a report (and later a
// spreadsheet or a document) is made of, with no printer in sight.
//
// A document is a page header, a page footer and a body. The body is read
// as a stream of blocks (BlockSource), so a report of any length is laid out
// and printed without ever being held whole: a table arrives as TableStart,
// one Row at a time, then TableEnd.
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quillory::vellum {

enum class Align { kLeft, kCenter, kRight };

// How a piece of text looks. An empty face or a size of 0 means the
// document's default.
struct FontStyle {
  std::u16string face;
  int points = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const FontStyle&) const = default;
};

// A piece of a paragraph: text in one style, a forced line break, or the
// number of the page being printed.
struct Run {
  enum class Kind { kText, kLineBreak, kPageNumber };
  Kind kind = Kind::kText;
  std::u16string text;
  FontStyle style;
};

struct Paragraph {
  Align align = Align::kLeft;
  std::vector<Run> runs; // no runs: an empty line
  FontStyle style;       // the style in force where the paragraph began (its empty-line height)
};

// An image file. width and height are dots; -1 means the image's own size.
struct Image {
  std::string path; // host path, as the file system takes it
  int width = -1;
  int height = -1;
  Align align = Align::kLeft;
};

// type: a symbology name (CODE128, QRCODE, ...) or a driver's barcode type
// number in decimal. Sizes are dots; 0 or less means a default.
struct Barcode {
  std::string type;
  std::u16string data;
  int height = 0;
  int narrowWidth = 0;
  int wideWidth = 0;
  bool textVisible = false;
  Align align = Align::kLeft;
};

// A logo stored in the printer.
struct Logo {
  std::u16string name;
  int xScale = 1;
  int yScale = 1;
};

// Bytes sent to the printer as they are.
struct Raw {
  std::string bytes;
};

struct PageBreak {};
struct LineBreak {}; // an empty line between blocks

struct Block;

struct Cell {
  int widthPercent = 0; // 1..100 of the table's width; 0: a share of what is left
  Align align = Align::kLeft;
  bool border = false;
  std::vector<Block> content; // paragraphs, images, barcodes and line breaks
};

struct TableStart {
  int widthPercent = 100; // of the width available
  bool border = false;    // every cell framed
};
struct Row {
  std::vector<Cell> cells;
};
struct TableEnd {};

struct Block {
  std::variant<Paragraph, Image, Barcode, Logo, Raw, PageBreak, LineBreak, TableStart, Row, TableEnd> value;
};

// The body, one block at a time.
class BlockSource {
public:
  virtual ~BlockSource() = default;
  // The next block; false at the end of the body.
  virtual bool Next(Block* block) = 0;
};

// A body held in memory.
class BlockList : public BlockSource {
public:
  explicit BlockList(std::vector<Block> blocks) : blocks_(std::move(blocks)) {}
  bool Next(Block* block) override {
    if (next_ >= blocks_.size()) return false;
    *block = blocks_[next_++];
    return true;
  }

private:
  std::vector<Block> blocks_;
  size_t next_ = 0;
};

// What is known of a document before its body is read.
struct DocumentFrame {
  std::u16string title;       // the document's name; not printed
  std::vector<Block> header;  // printed at the top of every page
  std::vector<Block> footer;  // printed at the foot of every page
  bool hasContent = false;    // the body holds something to print
};

} // namespace quillory::vellum
