#pragma once
// Small printer streams in every language the decoders read, as the drivers
// send them: shared by the decoder tests and the fuzzers' seed corpora. And
// the hostile streams that ask for far more page than they are long.
#include "tools/decoders/stream_language.h"

#include <string>
#include <vector>

namespace quillory::decode::test {

struct SampleStream {
  std::string name;  // a file name for the seed corpus
  StreamLanguage language;
  std::string bytes;
};

// One or more well-formed jobs per language; each decodes without an error.
std::vector<SampleStream> SampleStreams();

// A PCL job of `pages` pages, each announcing a raster graphic of 64 MB and
// sending no row of it (28 bytes a page).
std::string RepeatedRasterStarts(int pages);

// A Star job of one 8000-byte line and then `pages` pages that each feed
// 8000 blank lines (64 MB of page apiece, 13 bytes a page).
std::string RepeatedStarSkips(int pages);

}  // namespace quillory::decode::test
