#pragma once
// Printing a text document into an open job: on a printer that takes plain
// text through the page layer's paragraphs, on a graphical printer as text
// flowed onto the page. Each document starts on a fresh page and ends its
// last page; a form feed in the text ends a page.
#include "pressmark/pressmark.h"
#include "tools/quillory/text_reader.h"

#include <string>

namespace quillory::cli {

struct TextStyle {
  std::u16string face = u"Courier New";
  int points = 10;
  bool chosen = false; // the user named the face or size
};

// Both return a result code and add the pages they ended to *pages.
// `job` comes from PagOpenByConfig.
int PrintTextOnTextPrinter(PrnJob job, TextReader& text, const TextStyle& style, int* pages);
// `job` comes from PrnOpenByConfig. The text is laid out a window of whole
// lines at a time; where one window ends on a page, the next goes on at the
// next line, so the pages come out the same for any window size.
inline constexpr size_t kTextWindowCharacters = 64 * 1024;
int PrintTextOnGraphicalPrinter(PrnJob job, TextReader& text, const TextStyle& style, int* pages,
                                size_t windowCharacters = kTextWindowCharacters);

} // namespace quillory::cli
