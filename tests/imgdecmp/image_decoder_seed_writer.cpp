// Writes the sample images into a folder: the image decoder fuzzer's seed
// corpus. Usage: image_decoder_seed_writer <folder>
#include "tests/imgdecmp/sample_images.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s\n", folder.c_str());
    return 1;
  }
  for (const quillory::test::SampleImage& sample : quillory::test::SampleImages()) {
    std::ofstream out(folder / sample.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sample.file.data()), static_cast<std::streamsize>(sample.file.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (folder / sample.name).c_str());
      return 1;
    }
  }
  return 0;
}
