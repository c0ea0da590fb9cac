#pragma once
// The "preview" command: writes each page of a captured printer stream as a
// PNG file.
//
//   preview STREAM [-o PAGE.png] [--language NAME] (LanguageNames lists them)
//
// One page goes to PAGE.png, several to PAGE-1.png, PAGE-2.png, ... Without
// -o the name is STREAM with its extension replaced by ".png". Without
// --language the language is recognised from the stream. Pages decoded
// before a damaged part of the stream are still written; the damage is then
// reported. Each page is written as soon as it is decoded, so one page is
// held at a time; a stream that goes on past 10000 pages, or past far more
// page bitmap than its bytes describe (see PageBytesAllowedBy), is reported
// as damaged there. Status 0: every page written;
// 1: unreadable or damaged input, not enough memory, or a page that could not
// be written; 2: bad arguments.
#include <iosfwd>

namespace quillory::decode {

// argv[0] is the command's own name ("preview"); the arguments follow.
int RunPreview(int argc, char** argv);
int RunPreview(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace quillory::decode
