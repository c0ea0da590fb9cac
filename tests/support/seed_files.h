#pragma once
// The main of a fuzzer's seed writer: writes named files into the folder
// given as its one argument. Header-only, as fuzzing builds link none of
// our libraries.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace quillory::test {

// A seed: its file name and its bytes.
struct SeedFile {
  std::string name;
  std::string bytes;
};

// `seeds` is a range of items with `name` and `bytes` (any contiguous range
// of bytes). Returns the program's exit status.
template <class Seeds> int WriteSeedFiles(int argc, char** argv, const Seeds& seeds) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argc > 0 ? argv[0] : "seed-writer");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s\n", folder.c_str());
    return 1;
  }
  for (const auto& seed : seeds) {
    std::ofstream out(folder / seed.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(std::data(seed.bytes)), static_cast<std::streamsize>(std::size(seed.bytes)));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (folder / seed.name).c_str());
      return 1;
    }
  }
  return 0;
}

} // namespace quillory::test
