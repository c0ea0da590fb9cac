#pragma once
// What a printer on the file port (port type 4) leaves behind: the stream in
// "Testout.txt" under the device root and, for a printer language that has
// a decoder, a PNG preview of each page beside it ("Testout.png", or "Testout-1.png", ...).
#include <string>

namespace quillory::cli {

// Host path of the file port's stream.
std::string FilePortStreamPath();

// A job on the file port writes its stream to a new file beside the last
// one, and only a job that printed puts it in the stream's place: a job that
// fails leaves the previous stream (and its preview) as they were.
class FilePortJob {
public:
  FilePortJob() = default;
  FilePortJob(const FilePortJob&) = delete;
  FilePortJob& operator=(const FilePortJob&) = delete;
  ~FilePortJob();
  // Sends the file port's stream to the new file; false when there is no room for its name.
  bool Begin();
  // Puts the new stream in the stream's place; false with the reason when it cannot.
  bool Commit(std::string* reason);

private:
  std::string pending_;
};

// Removes the previews an earlier job left, so none stays beside a new stream.
void RemoveStalePreviews();

// How many pages a print previews unless asked for all.
inline constexpr int kPreviewPages = 20;

// Writes the preview of the stream's first `maxPages` pages (0: all) when
// its printer language has a decoder; tells on standard output what was
// written, or on standard error why not.
void WritePreview(int maxPages);

} // namespace quillory::cli
