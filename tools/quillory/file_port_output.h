#pragma once
// What a printer on the file port (port type 4) leaves behind: the stream in
// "Testout.txt" under the device root and, for a printer language that has
// a decoder, a PNG preview of each page beside it ("Testout.png", or "Testout-1.png", ...).
#include <string>

namespace quillory::cli {

// Host path of the file port's stream.
std::string FilePortStreamPath();

// Removes the previews an earlier job left, so none stays beside a new stream.
void RemoveStalePreviews();

// How many pages a print previews unless asked for all.
inline constexpr int kPreviewPages = 20;

// Writes the preview of the stream's first `maxPages` pages (0: all) when
// its printer language has a decoder; tells on standard output what was
// written, or on standard error why not.
void WritePreview(int maxPages);

} // namespace quillory::cli
