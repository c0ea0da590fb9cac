#pragma once
// Builds the document tree from report markup: the fragments the report
// builder writes and what people write by hand in the same dialect. Tag
// names are read in any case; br, img, barcode, logo, pagebreak and
// pagenumber have no end tag; raw and title hold their text as it stands.
// Damaged markup never stops the reading: a tag cut off at the end is
// dropped, tags left open are closed, unknown tags are skipped and their
// text kept.
#include "vellum/document/document.h"
#include "vellum/markup/byte_reader.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace quillory::vellum {

struct ParseOptions {
  // Turns an image's src into the path the file system takes; without one
  // the text is taken as it stands (UTF-8).
  std::function<std::string(std::u16string_view src)> resolveImagePath;
};

class TreeBuilder;

// Reads the whole markup once for what must be known before the first page:
// the title, the page header and footer (wherever they stand), and whether
// the body holds anything to print.
DocumentFrame ScanDocumentFrame(ByteReader& reader, const ParseOptions& options = {});

// The body of the markup, one block at a time; header and footer are
// skipped.
class MarkupBody : public BlockSource {
public:
  MarkupBody(ByteReader& reader, const ParseOptions& options = {});
  ~MarkupBody() override;
  bool Next(Block* block) override;

private:
  std::unique_ptr<TreeBuilder> builder_;
};

// True when the block puts something on paper.
bool PrintsSomething(const Block& block);

} // namespace quillory::vellum
