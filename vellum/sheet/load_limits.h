#pragma once
// How much of a spreadsheet the renderer takes in before it refuses the
// file, so that a damaged or hostile file (a zip bomb, a sheet of a billion
// repeated cells) cannot take the machine's memory or time.
#include <cstddef>
#include <cstdint>

namespace quillory::vellum {

// The largest sheet: rows and columns beyond it are dropped, as
// spreadsheet programs drop them.
inline constexpr int32_t kMaxSheetRows = 1048576;
inline constexpr int32_t kMaxSheetColumns = 16384;

struct LoadLimits {
  uint64_t fileBytes = 64ull << 20;       // the file itself
  uint64_t unpackedBytes = 256ull << 20;  // everything in a zip archive or gzip stream, unpacked
  size_t archiveEntries = 10000;          // parts of a zip archive
  size_t sheets = 1024;
  size_t cells = 2'000'000;               // cells holding something, in the whole book
};

} // namespace quillory::vellum
