// Writes the sample images into a folder: the image decoder fuzzer's seed
// corpus. Usage: image_decoder_seed_writer <folder>
#include "tests/imgdecmp/sample_images.h"
#include "tests/support/seed_files.h"

#include <vector>

namespace {

struct Seed {
  std::string name;
  quillory::test::Bytes bytes;
};

} // namespace

int main(int argc, char** argv) {
  std::vector<Seed> seeds;
  for (const quillory::test::SampleImage& sample : quillory::test::SampleImages()) seeds.push_back({sample.name, sample.file});
  return quillory::test::WriteSeedFiles(argc, argv, seeds);
}
