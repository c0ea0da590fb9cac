// Writes small MW140 and Canon i70 streams into a folder: the seed corpus of
// their decoders' fuzzers. Usage: raster_stream_seed_writer <folder>
#include "tests/support/seed_files.h"

#include <string>
#include <vector>

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

std::vector<quillory::test::SeedFile> Seeds() {
  const std::string mw140Start = Bytes({0x1B, 0x40, 0x4D, 0x02});
  const std::string mw140Line = Bytes({'G', 0x07, 0x00, 0x9E, 0x00, 0x01, 0xC0, 0x40, 0x00, 0x80});
  std::string mw140Page = mw140Start;
  for (int i = 0; i < 40; ++i) mw140Page += i % 3 ? "Z" : mw140Line;
  mw140Page += "\x0C";

  const std::string canonSetUp = Bytes({0x1B, 0x5B, 0x4B, 0x02, 0x00, 0x00, 0x0F}) +
                                 Bytes({0x1B, 0x28, 0x64, 0x02, 0x00, 0x01, 0x2C}) +
                                 Bytes({0x1B, 0x28, 0x62, 0x01, 0x00, 0x01});
  const std::string canonAdvance = Bytes({0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x01});
  const std::string canonLine = Bytes({0x1B, 0x28, 0x41, 0x07, 0x00, 'K', 0xFF, 0xFF, 0x00, 0x0F, 0xF1, 0x00, 0x0D});
  std::string canonPage = canonSetUp + canonLine;
  for (int i = 0; i < 30; ++i) canonPage += canonAdvance + canonLine;
  canonPage += "\x0C";

  // The MW140 fuzzer's first byte is the chunk size it feeds the reader.
  return {{"mw140-page.bin", "\x05" + mw140Page + mw140Start + "Z\x0C"},
          {"mw140-blank.bin", "\x01" + mw140Start + std::string(1160, 'Z') + "\x0C"},
          {"canon-page.bin", canonPage + canonPage}};
}

} // namespace

int main(int argc, char** argv) { return quillory::test::WriteSeedFiles(argc, argv, Seeds()); }
